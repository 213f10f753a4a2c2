// Builds a dialog template into Qt widgets at its dialog-unit geometry.
//
// Controls become children of the dialog in template order, which is also
// the tab order of the controls with a tab stop; the template's default
// button becomes the dialog's default button. Controls are named
// "control_<id>" (or "static_<index>" for id -1) so tests find them by name.
#pragma once

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <map>
#include <vector>

#include "platform/qt_text.h"
#include "res/dialog_template.h"

class QDialog;
class QPushButton;
class QWidget;

namespace purgix {

struct BuiltDialog {
    std::map<int, QWidget*> byId;   // controls with an id other than -1
    std::vector<QWidget*> inOrder;  // every control, template order
    QPushButton* defaultButton = nullptr;

    template <class T>
    T* Get(int id) const {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : qobject_cast<T*>(it->second);
    }
};

// The dialog font of a template. "MS Sans Serif" is drawn with its metric
// relative on Linux (Liberation Sans), sized in pixels as at 96 dpi so the
// layout does not depend on the screen's reported resolution.
QFont DialogFont(const DialogTemplate& tpl);

// Converts a rectangle in dialog units of `font` into pixels.
QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width, int height);

// Builds `tpl` into `dialog`: caption, fixed client size, font, controls,
// tab order and default button. `icon` is shown by the static icon controls.
BuiltDialog BuildDialog(QDialog& dialog, const DialogTemplate& tpl, const QIcon& icon);

// Name of a control's widget: "control_<id>".
QString ControlName(int id);

}  // namespace purgix
