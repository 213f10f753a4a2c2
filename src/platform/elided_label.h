// A one-line label that shortens a text too long for it in the middle, so
// both ends of a long path stay readable. The whole text is its tooltip, and
// what a screen reader reads: to it, this is a label like any other.
//
// A line that keeps the file name ("File : /srv/…/final_file_name.bin")
// shortens only the folders of the path in it, after the words before the
// path; where the name alone is wider than the line, the name's middle goes
// too. Its tooltip and accessible name are then the whole path.
//
// The line is written in the direction of its first letter, not the
// window's: in a right-to-left window (-reverse) a path still reads left to
// right, from its first "/".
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
    void SetKeepsFileName(bool keeps);

    // What the label shows of its text at its width now.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool keepsFileName_ = false;
};

// `text` shortened to `width` pixels of `metrics` as a line that keeps the
// file name of the path in it does (the path begins at its first "/").
QString ElidePathLine(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace purgix
