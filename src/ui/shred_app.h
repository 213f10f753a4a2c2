// The application: starts the toolkit in the interface language, runs the
// main window modally, and ends the process when that window closes.
#pragma once

namespace purgix {

class CShredApp {
public:
    // The whole program; returns the process's exit status: 0, or 1 when
    // there is no desktop to show the window on.
    int Run(int argc, char** argv);

    // Runs the main window as a modal dialog, recorded as the application's
    // main window while it exists. Returns false: the program then ends.
    bool InitInstance();
};

}  // namespace purgix
