#include "ui/about_dlg.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "platform/app_window.h"
#include "platform/reading_order.h"
#include "res/resource_ids.h"
#include "ui/help_box.h"
#include "ui/program_icon.h"

namespace purgix {

CAboutDlg::CAboutDlg() : QDialog(SafeOwner(nullptr)) {
    setObjectName(QStringLiteral("about_dialog"));
    // The template lists the paragraphs in another order than they stand:
    // a screen reader reads them as they stand.
    ReadTextsInPlaceOrder(*this);
    m_controls = BuildDialog(*this, AboutDialogTemplate(InterfaceLanguage()), ProgramIcon());
    setWindowIcon(ProgramIcon());
    NameIconPictures(m_controls);
    if (auto* ok = m_controls.Get<QPushButton>(IDOK)) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        ok->setFocus();
    }
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpBox(this); });
}

}  // namespace purgix
