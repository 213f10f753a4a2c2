#include "ui/flash_warning_setting.h"

#include <QSettings>

namespace purgix {
namespace {

// The native format under the organisation and application "Purgix":
// $XDG_CONFIG_HOME/Purgix/Purgix.conf, ~/.config by default.
class UserSettings : public QSettings {
public:
    UserSettings() : QSettings(QStringLiteral("Purgix"), QStringLiteral("Purgix")) {}
};

const QString kFlashKey = QStringLiteral("warnings/flashStorage");

}  // namespace

bool FlashWarningsWanted() { return UserSettings().value(kFlashKey, true).toBool(); }

void StopFlashWarnings() { UserSettings().setValue(kFlashKey, false); }

}  // namespace purgix
