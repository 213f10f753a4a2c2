// The main window's context menu, which stands in for the window menu that
// Linux window managers do not let a program extend: a separator and the
// About entry, each entry issuing its command code.
#pragma once

#include <QString>
#include <functional>

class QMenu;

namespace purgix {

// Appends a separator and an entry `text` issuing `code` through `issue`.
// An empty text appends nothing, not even the separator.
void AppendSystemMenuEntry(QMenu& menu, const QString& text, unsigned code, const std::function<void(unsigned)>& issue);

}  // namespace purgix
