// The command line: purgix [options] [PATH...], or purgix --free-space [FOLDER], with Qt's own options
// (-platform, -style, -reverse...) anywhere among them. It is read once the
// application object exists, which takes Qt's options out of argv; --help,
// --version and a mistake need no display, the toolkit then starting
// offscreen only to read them.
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
    // --trash: the job over every file in the user's trash.
    bool trash = false;
    // --free-space: the wipe of the free space of the disk that holds the
    // one path (chosen in the folder browser when none is given).
    bool freeSpace = false;
};

// Reads argv as the application object left it (Qt's options taken out).
// Texts are in the interface language.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// Whether argv, before Qt has seen it, asks for a text only (--help,
// --version): the program then needs no display.
bool AsksForTextOnly(int argc, const char* const* argv);

// The platform named by Qt's -platform option in argv before "--" (the
// last one, as Qt takes it), or an empty text when there is none.
std::string PlatformArgument(int argc, const char* const* argv);

// The index of the first "--" in argv, or argc: where the options end.
int OptionsEnd(int argc, const char* const* argv);

}  // namespace purgix
