// The application: starts the toolkit in the interface language, runs the
// main window modally, and ends the process when that window closes.
#pragma once

namespace purgix {

class CShredApp {
public:
    // The whole program; returns the process's exit status: 0, or 1 when
    // the command line is wrong or there is no desktop to show the window on.
    // --help and --version print and end before looking for a desktop.
    int Run(int argc, char** argv);

    // Runs the main window as a modal dialog, recorded as the application's
    // main window while it exists. Returns false: the program then ends.
    bool InitInstance();
};

}  // namespace purgix
