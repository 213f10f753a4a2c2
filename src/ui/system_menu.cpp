/*
 * Ties a menu action to a callback through a Qt connection.
 */
#include "ui/system_menu.h"

#include <QAction>
#include <QMenu>

namespace purgix {

void AppendSystemMenuEntry(QMenu& menu, const QString& text, unsigned code,
                           const std::function<void(unsigned)>& issue) {
    if (text.isEmpty()) return;
    menu.addSeparator();
    QAction* entry = menu.addAction(text);
    entry->setData(code);
    // Captures copies, because the caller's `issue` may be gone when the entry fires.
    QObject::connect(entry, &QAction::triggered, &menu, [issue, code] { issue(code); });
}

}  // namespace purgix
