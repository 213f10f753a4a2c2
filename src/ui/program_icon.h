// The program icon (IDI_MAIN): one icon with its 32 x 32 and 16 x 16 images.
#pragma once

#include <QIcon>

#include "platform/dialog_builder.h"

namespace purgix {

QIcon ProgramIcon();

// Names every picture of a built window (the program icon, all it shows)
// for screen readers.
void NameIconPictures(const BuiltDialog& built);

}  // namespace purgix
