// The text of a message box, shown whole: its lines break between words,
// and a word wider than the line (a long path without a space) breaks where
// the line ends, wherever that falls; no character is added to the text,
// which stays the label's text as given. Each paragraph (a line of the
// text) is written in its own direction, that of its first letter, so that
// a path reads left to right in a right-to-left window; the lines stand at
// the window's start edge. The box's own layout sizes it, as it sizes its
// own label: one line as long as the text's longest, and no wider than
// SetWidest allows.
#pragma once

#include <QLabel>
#include <QString>

namespace purgix {

class BoxTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit BoxTextLabel(const QString& text, QWidget* parent = nullptr);

    // The widest the label asks to be, in pixels: a longer text wraps.
    void SetWidest(int pixels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int widest_;
};

}  // namespace purgix
