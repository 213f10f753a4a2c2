// Shows one window of the program, as the program shows it, until it is
// closed or killed: the screen-reader walk (screen_reader_walk.py) reads it
// over AT-SPI. The window is in the language of the environment.
//   purgix_show_window main|about|browser|box FOLDER
// FOLDER is a throwaway folder: the box names a file in it, the folder
// browser opens on it (the walk makes it the home folder).
#include <QApplication>
#include <cstdio>
#include <string>

#include "platform/app_window.h"
#include "platform/folder_browser.h"
#include "platform/message_box.h"
#include "res/message_ids.h"
#include "res/resource_ids.h"
#include "ui/about_dlg.h"
#include "ui/folder_picker.h"
#include "ui/job_words.h"
#include "ui/shred_dlg.h"

int main(int argc, char** argv) {
    using namespace purgix;
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: purgix_show_window main|about|browser|box FOLDER\n");
        return 2;
    }
    const std::string window = argv[1], folder = argv[2];
    CShredDlg main;
    SetApplicationMainWindow(&main);
    if (window == "main") return main.DoModal();
    main.show();
    if (window == "about") return CAboutDlg().DoModal();
    if (window == "browser") {
        CStatusFolderPicker picker(&main, IDS_FOLDER_PROMPT);
        picker.SetFlags(BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT);
        return picker.Browse() ? 0 : 1;
    }
    if (window == "box") {
        const TargetsToConfirm targets{1, {folder + "/letter.txt"}, 1, folder, true};
        main.ShowMessage(ConfirmationText(targets), MessageButtons::OkCancel, ConfirmDetailsText(targets));
        return 0;
    }
    std::fprintf(stderr, "purgix_show_window: no window %s\n", window.c_str());
    return 2;
}
