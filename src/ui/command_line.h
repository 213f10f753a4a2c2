// The command line: purgix [--help] [--version] [--no-verify] [PATH...]. Read before the
// toolkit starts, so --help and --version answer without a display.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace purgix {

struct CommandLine {
    // Set when the program ends at once, after printing `text`: 0 for --help
    // and --version (text for standard output), 1 for a mistake (standard error).
    std::optional<int> exitStatus;
    std::string text;
    // The PATH arguments as the bytes given, so that a name which is not
    // valid UTF-8 arrives whole.
    std::vector<std::string> paths;
    // False with --no-verify: the jobs of this run do not read the last pass
    // back from the device before removing the files.
    bool readBack = true;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace purgix
