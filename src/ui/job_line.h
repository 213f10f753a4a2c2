// The progress window's own line, under the controls of its template: which
// file of how many, the pass of how many, the bytes, the speed and the time
// left (ui/job_words.h). The window grows by one line at its bottom for it;
// the template's controls keep their places.
//
// A screen reader reads the line when asked, by its name and description
// (the line as it stands), and hears of no change to it: it changes many
// times a second.
#pragma once

class QDialog;
class QLabel;

namespace purgix {

struct DialogTemplate;

// Where the line lies, in the template's dialog units (the window's width
// within its margins: the line is long), and by how much the
// window grows: the pitch of the template's two lines (7 and 20).
inline constexpr int kJobLineX = 5, kJobLineY = 88, kJobLineWidth = 307, kJobLineHeight = 8;
inline constexpr int kJobLineGrowth = 13;

// Adds the line to `dialog`, built from `tpl`, growing it; the line is
// empty until it is told.
QLabel* AddJobLine(QDialog& dialog, const DialogTemplate& tpl);

}  // namespace purgix
