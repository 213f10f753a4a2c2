// A one-line label that shortens a text too long for it in the middle, so
// both ends of a long path stay readable. The whole text is its tooltip, and
// what a screen reader reads: to it, this is a label like any other.
#pragma once

#include <QLabel>
#include <QString>

namespace purgix {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text, never shortened, is the label's text.
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace purgix
