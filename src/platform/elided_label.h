// A one-line label that shortens a text too long for it in the middle, so
// both ends of a long path stay readable. The whole text is its tooltip.
#pragma once

#include <QFrame>
#include <QString>

namespace purgix {

class ElidedLabel : public QFrame {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }  // the whole text, never shortened

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace purgix
