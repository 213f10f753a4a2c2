// Whether the person still wants to be warned that a job's files lie on
// flash storage, remembered per user in ~/.config/Purgix/Purgix.conf.
#pragma once

namespace purgix {

bool FlashWarningsWanted();
// Remembers that the person asked not to be warned about flash storage again.
void StopFlashWarnings();

}  // namespace purgix
