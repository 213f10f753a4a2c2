// The paths named on the program's command line: `purgix [PATH...]`.
#pragma once

#include <string>
#include <vector>

namespace purgix {

// The arguments after the program's name, as the raw bytes of argv (a name
// that is not valid UTF-8 stays whole), leaving out options: arguments that
// begin with '-', until "--", after which every argument is a path. Read
// after the toolkit has taken its own options out of argv.
std::vector<std::string> StartupPaths(int argc, const char* const* argv);

}  // namespace purgix
