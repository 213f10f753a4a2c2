#include "platform/open_file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "platform/qt_text.h"
#include "res/dialog_template.h"
#include "res/file_filter.h"
#include "res/language.h"

namespace purgix {

std::optional<std::vector<std::string>> GetOpenFileNames(QWidget* owner, std::string_view filterText) {
    QFileDialog dialog(SafeOwner(owner));
    dialog.setObjectName(QStringLiteral("open_file_dialog"));
    // Qt's own dialog: the same on every desktop, and its filters mean what
    // they say (a platform dialog may read "*.*" as "names with a dot").
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    // "Description (native patterns)": with the details hidden the user sees
    // the description as the catalogue writes it.
    QStringList filters;
    for (const FileFilter& f : ParseFilterList(filterText))
        filters << QStringLiteral("%1 (%2)").arg(ToQt(f.description), ToQt(NativePattern(f.pattern)));
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // The name field starts with the pattern of every file, as the program asks.
    dialog.selectFile(QStringLiteral("*.*"));
    dialog.setFont(DialogFont(MainDialogTemplate(InterfaceLanguage())));

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles()) paths.push_back(PathFromQt(file));
    return paths;
}

}  // namespace purgix
