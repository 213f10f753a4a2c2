#include "platform/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace purgix {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setText(const QString& text) {
    if (text == QLabel::text()) return;
    QLabel::setText(text);
    setToolTip(text);
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(text()) + m.left() + m.right(), metrics.height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {0, QFontMetrics(font()).height() + m.top() + m.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);  // the frame only: the label would draw the whole text
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          foregroundRole());
}

}  // namespace purgix
