// What F1 shows. Linux has no viewer for the program's help file, so F1
// shows what the program does (the main window's explanation) and what the
// About box says (version, credit, terms, where the source lives).
#pragma once

#include <QString>

class QWidget;

namespace purgix {

// The help text in the interface language.
QString HelpText();

// Shows HelpText() in a modal box over `owner`.
void ShowHelpBox(QWidget* owner);

}  // namespace purgix
