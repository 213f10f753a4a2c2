#include "platform/open_file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "platform/portal_file_chooser.h"
#include "platform/qt_text.h"
#include "res/dialog_template.h"
#include "res/file_filter.h"
#include "res/language.h"

namespace purgix {

std::optional<FileChoice> GetOpenFileNames(QWidget* owner, std::string_view filterText) {
    QFileDialog dialog(SafeOwner(owner));
    dialog.setObjectName(QStringLiteral("open_file_dialog"));
    // Where the desktop has no chooser, Qt's own dialog: never a platform
    // dialog through Qt, whose filters may not mean what they say (one may
    // read "*.*" as "names with a dot").
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    // "Description (native patterns)": with the details hidden the user sees
    // the description as the catalogue writes it.
    const std::vector<FileFilter> filters = ParseFilterList(filterText);
    QStringList nameFilters;
    for (const FileFilter& f : filters)
        nameFilters << QStringLiteral("%1 (%2)").arg(ToQt(f.description), ToQt(NativePattern(f.pattern)));
    if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
    // The name field starts with the pattern of every file, as the program asks.
    dialog.selectFile(QStringLiteral("*.*"));
    dialog.setFont(DialogFont(MainDialogTemplate(InterfaceLanguage())));

    // The desktop's own chooser, where there is one, gets the title this
    // dialog bears and the filters as the catalogue writes them. (Qt's
    // platform dialogs would not carry them as they are: its GTK dialog names
    // a filter by the text before its first parenthesis, "All ", and its
    // portal dialog shows nothing where no portal answers.)
    const PortalChoice portal = ChooseFilesThroughPortal(SafeOwner(owner), dialog.windowTitle(), filters);
    switch (portal.outcome) {
        case PortalOutcome::Chosen: return FilesOfUris(portal.uris);
        case PortalOutcome::Cancelled: return std::nullopt;
        case PortalOutcome::Unavailable: break;
    }

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    FileChoice choice;
    for (const QString& file : dialog.selectedFiles()) choice.paths.push_back(PathFromQt(file));
    return choice;
}

}  // namespace purgix
