// The desktop's own file chooser, asked for through its portal
// (org.freedesktop.portal.FileChooser on the session bus), which GNOME,
// Plasma and most other desktops serve with the chooser their own programs
// show.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "res/file_filter.h"

class QWidget;

namespace purgix {

enum class PortalOutcome {
    Chosen,       // the person chose files: `uris`
    Cancelled,    // the person cancelled or closed the chooser
    Unavailable,  // no portal answered: the program shows its own dialog
};

struct PortalChoice {
    PortalOutcome outcome = PortalOutcome::Unavailable;
    QStringList uris;  // as the chooser gave them
};

// Shows the chooser for existing files, many at once, over `owner`'s
// window, with `title` and `filters` (their patterns as a Linux dialog
// reads them, NativePattern), and waits for the person's answer; the
// window takes no input meanwhile. Without a session bus, or where nothing
// serves the portal, it is Unavailable at once.
PortalChoice ChooseFilesThroughPortal(QWidget* owner, const QString& title, const std::vector<FileFilter>& filters);

}  // namespace purgix
