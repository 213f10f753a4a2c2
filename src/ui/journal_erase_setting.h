// Whether the journals a job changed are erased without asking, kept
// without asking, or asked about, remembered per user in Purgix.conf.
#pragma once

#include <optional>

namespace purgix {

// The remembered answer: true "always", false "never"; nothing to ask.
std::optional<bool> RememberedJournalErase();
void RememberJournalErase(bool erase);

}  // namespace purgix
