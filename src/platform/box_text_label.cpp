#include "platform/box_text_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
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
    setFocusPolicy(Qt::ClickFocus);  // the keys that copy come to it once it is clicked
    setCursor(Qt::IBeamCursor);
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
    QTextLayout::FormatRange selected;
    selected.format.setBackground(palette().brush(QPalette::Highlight));
    selected.format.setForeground(palette().brush(QPalette::HighlightedText));
    const int from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    int start = 0;  // of the paragraph in the text
    for (const auto& paragraph : laid.paragraphs) {
        const int length = static_cast<int>(paragraph->text().size());
        selected.start = std::max(from - start, 0);
        selected.length = std::min(to - start, length) - selected.start;
        QList<QTextLayout::FormatRange> selections;
        if (selected.length > 0) selections << selected;
        paragraph->draw(&painter, area.topLeft(), selections);
        start += length + 1;  // and its line break
    }
}

int BoxTextLabel::PlaceAt(const QPoint& point) const {
    const QRect area = contentsRect();
    const LaidOutText laid = LayOut(text(), font(), area.width(), layoutDirection());
    const QPointF at = point - area.topLeft();
    int start = 0;
    for (const auto& paragraph : laid.paragraphs) {
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            const QTextLine line = paragraph->lineAt(i);
            if (at.y() < line.y() + line.height()) return start + line.xToCursor(at.x() - line.x());
        }
        start += static_cast<int>(paragraph->text().size()) + 1;
    }
    return static_cast<int>(text().size());
}

QString BoxTextLabel::SelectedText() const {
    const int from = std::min(anchor_, cursor_);
    return text().mid(from, std::abs(cursor_ - anchor_));
}

void BoxTextLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    anchor_ = cursor_ = PlaceAt(event->position().toPoint());
    update();
}

void BoxTextLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QLabel::mouseMoveEvent(event);
    cursor_ = PlaceAt(event->position().toPoint());
    update();
}

void BoxTextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
    cursor_ = PlaceAt(event->position().toPoint());
    update();
}

void BoxTextLabel::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        anchor_ = 0;
        cursor_ = static_cast<int>(text().size());
        update();
    } else if (event == QKeySequence::Copy && anchor_ != cursor_) {
        QGuiApplication::clipboard()->setText(SelectedText());
    } else {
        QLabel::keyPressEvent(event);  // the box's keys: Escape, Enter
    }
}

}  // namespace purgix
