// The text of a message box, shown whole: its lines break between words,
// and a word wider than the line (a long path without a space) breaks where
// the line ends, wherever that falls; no character is added to the text,
// which stays the label's text as given. Each paragraph (a line of the
// text) is written in its own direction, that of its first letter, so that
// a path reads left to right in a right-to-left window; the lines stand at
// the window's start edge. The box's own layout sizes it, as it sizes its
// own label: one line as long as the text's longest, and no wider than
// SetWidest allows. As the box's own label, its text is selected with the
// mouse (Ctrl+A selects it all) and copied with Ctrl+C, as it is.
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

    // The selected part of the text, as it is in the text.
    QString SelectedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The place in the text nearest to `point`, a point of the label.
    int PlaceAt(const QPoint& point) const;

    int widest_;
    int anchor_ = 0, cursor_ = 0;  // the selection, from the anchor to the cursor
};

}  // namespace purgix
