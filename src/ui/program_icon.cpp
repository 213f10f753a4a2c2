#include "ui/program_icon.h"

#include <QLabel>

#include "res/catalogue.h"

// The images are compiled into the static UI library, whose resource object
// the linker keeps only when something names it.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace purgix {

QIcon ProgramIcon() {
    static const bool loaded = (InitIconResources(), true);
    (void)loaded;
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/purgix-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/purgix-16.png"), QSize(16, 16));
    return icon;
}

void NameIconPictures(const BuiltDialog& built) {
    for (QWidget* control : built.inOrder)
        if (auto* picture = qobject_cast<QLabel*>(control); picture && !picture->pixmap().isNull())
            picture->setAccessibleName(ToQt(LoadString(IDS_PROGRAM_ICON_NAME)));
}

}  // namespace purgix
