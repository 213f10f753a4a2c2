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
    // Built in the interface language; owned by the main window as the
    // dialog framework owns a dialog made without a parent.
    CAboutDlg();

    int DoModal() { return exec(); }

private:
    BuiltDialog m_controls;
};

}  // namespace purgix
