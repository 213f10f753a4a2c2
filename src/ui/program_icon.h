// The program icon (IDI_MAIN): one icon with its 32 x 32 and 16 x 16 images.
#pragma once

#include <QIcon>

namespace purgix {

QIcon ProgramIcon();

}  // namespace purgix
