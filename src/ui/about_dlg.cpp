/*
 * Builds the About dialog from its template in the current interface language, then connects its
 * behaviour: OK accepts the dialog and takes the focus, and F1 opens the help box. The controls
 * must be built first, because OK is looked up among them.
 */
#include "ui/about_dlg.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "platform/app_window.h"
#include "res/resource_ids.h"
#include "ui/help_box.h"
#include "ui/program_icon.h"

namespace purgix {

CAboutDlg::CAboutDlg() : QDialog(SafeOwner(nullptr)) {
    setObjectName(QStringLiteral("about_dialog"));
    m_controls = BuildDialog(*this, AboutDialogTemplate(InterfaceLanguage()), ProgramIcon());
    setWindowIcon(ProgramIcon());
    if (auto* ok = m_controls.Get<QPushButton>(IDOK)) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        ok->setFocus();
    }
    // The dialog is the shortcut's parent and deletes it, so the captured this stays valid
    // whenever the shortcut fires.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpBox(this); });
}

}  // namespace purgix
