// Purgix: overwrites chosen files many times, then renames and deletes them.
#include <QGuiApplication>
#include <cstdio>

#include "res/catalogue.h"

int main(int argc, char** argv) {
    // Until the main window exists: show that the catalogue loads.
    (void)argc;
    (void)argv;
    for (unsigned id : {purgix::IDS_MENU_ABOUT, purgix::IDS_PROGRESS_TITLE, purgix::IDS_FOLDER_PROMPT})
        std::printf("%u: %s\n", id, purgix::LoadString(id).c_str());
    return 0;
}
