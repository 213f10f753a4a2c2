#include "ui/journal_erase_setting.h"

#include <QSettings>

namespace purgix {
namespace {

// As the flash warning's setting: $XDG_CONFIG_HOME/Purgix/Purgix.conf,
// "always" or "never"; anything else asks.
const QString kJournalKey = QStringLiteral("journal/erase");

}  // namespace

std::optional<bool> RememberedJournalErase() {
    const QString value = QSettings(QStringLiteral("Purgix"), QStringLiteral("Purgix")).value(kJournalKey).toString();
    if (value == QStringLiteral("always")) return true;
    if (value == QStringLiteral("never")) return false;
    return std::nullopt;
}

void RememberJournalErase(bool erase) {
    QSettings(QStringLiteral("Purgix"), QStringLiteral("Purgix"))
        .setValue(kJournalKey, erase ? QStringLiteral("always") : QStringLiteral("never"));
}

}  // namespace purgix
