#include "platform/box_text_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace purgix {
namespace {

constexpr qreal kUnbounded = 1e6;  // a line no text fills

struct LaidOutText {
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    qreal height = 0;
    qreal widest = 0;  // the longest line's width
};

// The paragraphs of `text` laid out in lines of `width` pixels, one under
// the other, each in the direction of its first letter and aligned to the
// start edge of a window laid out in `window`'s direction.
LaidOutText LayOut(const QString& text, const QFont& font, qreal width, Qt::LayoutDirection window) {
    LaidOutText laid;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(paragraph.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            // At the start edge, on a whole pixel: the letters look the same
            // in both directions.
            const qreal start = window == Qt::RightToLeft ? std::floor(width - line.naturalTextWidth()) : 0;
            line.setPosition(QPointF(start, laid.height));
            laid.height += line.height();
            laid.widest = std::max(laid.widest, line.naturalTextWidth());
        }
        layout->endLayout();
        laid.paragraphs.push_back(std::move(layout));
    }
    return laid;
}

}  // namespace

BoxTextLabel::BoxTextLabel(const QString& text, QWidget* parent) : QLabel(parent), widest_(QWIDGETSIZE_MAX) {
    setTextFormat(Qt::PlainText);
    setText(text);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BoxTextLabel::SetWidest(int pixels) {
    widest_ = std::max(pixels, 1);
    updateGeometry();
}

QSize BoxTextLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    const qreal natural = LayOut(text(), font(), kUnbounded, layoutDirection()).widest;
    const int width = std::min(static_cast<int>(std::ceil(natural)), widest_) + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize BoxTextLabel::sizeHint() const { return minimumSizeHint(); }

int BoxTextLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const qreal lines = std::max(width - m.left() - m.right(), 1);
    return static_cast<int>(std::ceil(LayOut(text(), font(), lines, layoutDirection()).height)) + m.top() + m.bottom();
}

void BoxTextLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);  // the frame only: the label would draw the text its own way
    const QRect area = contentsRect();
    const LaidOutText laid = LayOut(text(), font(), area.width(), layoutDirection());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    for (const auto& paragraph : laid.paragraphs) paragraph->draw(&painter, area.topLeft());
}

}  // namespace purgix
