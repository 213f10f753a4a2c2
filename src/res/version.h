// The program's version, as the build names it.
#pragma once

namespace purgix {

// "2.1.0": the whole version, as --version and the package give it (the
// About box shows its first two numbers).
const char* ProgramVersion();

}  // namespace purgix
