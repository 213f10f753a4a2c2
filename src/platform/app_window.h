// The application's main window, known to the whole program: the default
// owner of message boxes and of windows made without a parent.
#pragma once

class QWidget;

namespace purgix {

void SetApplicationMainWindow(QWidget* window);  // null when there is none
QWidget* ApplicationMainWindow();

// The window that is to own a popup made for `parent`: `parent` itself, or
// its top-level window when it is a child; with no parent, the active modal
// window over the application's main window, else the main window. May be
// null.
QWidget* SafeOwner(QWidget* parent);

}  // namespace purgix
