// Whether the toolkit can find a desktop to show windows on, told from the
// environment before the toolkit starts (it aborts the process when it
// cannot open a display).
#pragma once

#include "res/language.h"

namespace purgix {

// True when QT_QPA_PLATFORM names first a platform that needs no display
// (offscreen, minimal, vnc, the framebuffer ones), or when DISPLAY or
// WAYLAND_DISPLAY is set.
bool HasDisplay(const EnvLookup& env);
bool HasDisplay();

}  // namespace purgix
