// A window that reaches past the engine's seam does not build: the file
// system layer is not on the windows' include roots.
#include "engine/sys/file_system.h"
