// The About box (IDD_ABOUT): product name and version, credit, terms of use,
// disclaimer, contact and source lines, and an OK button. Modal over the
// application's main window.
#pragma once

#include <QDialog>

#include "platform/dialog_builder.h"

namespace purgix {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Built in the interface language; made without a parent, it is owned
    // by the application's main window (app_window.h).
    CAboutDlg();

    int DoModal() { return exec(); }

private:
    BuiltDialog m_controls;
};

}  // namespace purgix
