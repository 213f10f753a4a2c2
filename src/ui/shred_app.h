// The application: starts the toolkit in the interface language, runs the
// main window modally, and ends the process when that window closes.
#pragma once

#include <string>
#include <vector>

namespace purgix {

class CShredApp {
public:
    // The whole program; returns the process's exit status: 0, or 1 when
    // the command line is wrong, when there is no desktop to show the window
    // on, or when the paths it gave were refused (once the window closes).
    // --help and --version print and end without a desktop.
    int Run(int argc, char** argv);

    // Runs the main window as a modal dialog, recorded as the application's
    // main window while it exists; once it is shown, the job over
    // m_givenPaths starts, if any were given (m_nExitStatus becomes 1 when
    // they are refused), or with m_bFreeSpace the wipe of the free space
    // (1 when it is refused or fails). Returns false: the program then ends.
    bool InitInstance();

    std::vector<std::string> m_givenPaths;  // from the command line, bytes as given
    bool m_bReadBack = true;                // false with --no-verify
    bool m_bTrash = false;                  // --trash: the trash's files are the job's
    bool m_bFreeSpace = false;              // --free-space: the given folder's disk is wiped
    bool m_bBeyondTheFiles = true;          // off only in tests, as the window's
    int m_nExitStatus = 0;                  // 1 once the given paths were refused
};

}  // namespace purgix
