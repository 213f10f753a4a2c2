/*
 * Returns PURGIX_VERSION, a macro that must be defined as a string when this is compiled.
 */
#include "res/version.h"

namespace purgix {

const char* ProgramVersion() { return PURGIX_VERSION; }

}  // namespace purgix
