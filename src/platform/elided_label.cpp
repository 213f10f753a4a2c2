#include "platform/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace purgix {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// The path in a line: from its first "/" on, or the whole text without one.
QString PathIn(const QString& text) {
    const qsizetype start = text.indexOf(QLatin1Char('/'));
    return start < 0 ? text : text.mid(start);
}

}  // namespace

QString ElidePathLine(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const qsizetype start = text.indexOf(QLatin1Char('/'));
    if (start < 0) return metrics.elidedText(text, Qt::ElideMiddle, width);
    const qsizetype last = text.lastIndexOf(QLatin1Char('/'));
    const QString words = text.left(start);                 // "File : "
    const QString folders = text.mid(start, last - start);  // "/srv/a/b"
    const QString name = text.mid(last);                    // "/final_file_name.bin"
    // The least the folders can shrink to is the ellipsis alone.
    const QString least = words + kEllipsis + name;
    if (metrics.horizontalAdvance(least) <= width) {
        // What is left for the folders: at width 200, with words of 40 and a name of 90, room is
        // 70. A room of 0 or less skips the elision and ends in the least form.
        const int room = width - metrics.horizontalAdvance(words) - metrics.horizontalAdvance(name);
        const QString shortened = room > 0 ? metrics.elidedText(folders, Qt::ElideMiddle, room) : QString();
        const QString line = words + shortened + name;
        // Widths measured apart need not add up to the width of the joined text, so the line is
        // measured again before it is used.
        return !shortened.isEmpty() && metrics.horizontalAdvance(line) <= width ? line : least;
    }
    // The name alone does not fit beside the words: its middle goes too.
    const QString before = words + kEllipsis + QLatin1Char('/');
    // The name's slash is already in `before`, hence mid(1). When not even a piece of the name
    // fits, the whole line is elided as plain text.
    const QString shortName =
        metrics.elidedText(name.mid(1), Qt::ElideMiddle, std::max(0, width - metrics.horizontalAdvance(before)));
    return shortName.isEmpty() ? metrics.elidedText(text, Qt::ElideMiddle, width) : before + shortName;
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Ignored lets a layout make the label narrower than its text, so a long path cannot widen the
    // window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

// Hides QLabel's non-virtual setText: a call through a QLabel pointer would leave the tooltip and
// accessible name stale.
void ElidedLabel::setText(const QString& text) {
    if (text == QLabel::text()) return;
    QLabel::setText(text);
    setToolTip(keepsFileName_ ? PathIn(text) : text);
    if (keepsFileName_) setAccessibleName(PathIn(text));
}

void ElidedLabel::SetKeepsFileName(bool keeps) {
    keepsFileName_ = keeps;
    const QString text = QLabel::text();
    setToolTip(keepsFileName_ ? PathIn(text) : text);
    setAccessibleName(keepsFileName_ ? PathIn(text) : QString());
    update();
}

QString ElidedLabel::ShownText() const {
    const int width = contentsRect().width();
    const QFontMetrics metrics(font());
    return keepsFileName_ ? ElidePathLine(text(), metrics, width) : metrics.elidedText(text(), Qt::ElideMiddle, width);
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
    // The line is written in its own direction, that of its first letter,
    // whatever the window's: a path reads left to right in a right-to-left
    // window too. It stands at the window's start edge, on a whole pixel.
    const QString shown = ShownText();
    QRect area = contentsRect();
    if (isRightToLeft()) {
        const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown)));
        area.setLeft(std::max(area.left(), area.right() + 1 - width));
    }
    QPainter painter(this);
    painter.setLayoutDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, palette(), isEnabled(),
                          shown, foregroundRole());
}

}  // namespace purgix
