// purgix-browserbench: how long the folder browser takes to answer in a
// folder of many entries. Makes FOLDER/big with SUBFOLDERS subfolders and
// FILES files (unless it exists), opens the browser on FOLDER (off screen),
// and prints the seconds of: opening it, expanding "big" until the view has painted, and
// each of a few moves of the selection (Down, End, Home) until painted.
//
//   QT_QPA_PLATFORM=offscreen purgix-browserbench FOLDER [SUBFOLDERS FILES]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/folder_browser.h"
#include "platform/folder_browser_dialog.h"
#include "platform/folder_tree_model.h"

namespace {

using namespace purgix;

void MakeBig(const std::string& big, long subfolders, long files) {
    if (::mkdir(big.c_str(), 0755) != 0) return;  // made by an earlier run
    char name[32];
    for (long i = 0; i < subfolders; ++i) {
        std::snprintf(name, sizeof name, "/d%06ld", i);
        (void)::mkdir((big + name).c_str(), 0755);
    }
    for (long i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "/f%06ld", i);
        const int fd = ::open((big + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
}

// Seconds from `act` to the view painted after it.
template <typename Act>
double Timed(QTreeView& tree, Act act) {
    QElapsedTimer timer;
    timer.start();
    act();
    tree.repaint();
    QApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void Key(QTreeView& tree, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&tree, &press);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fputs("usage: purgix-browserbench FOLDER [SUBFOLDERS FILES]\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const long subfolders = argc == 4 ? std::strtol(argv[2], nullptr, 10) : 50000;
    const long files = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 50000;
    MakeBig(folder + "/big", subfolders, files);

    const FolderItem root{folder};
    BrowseInfo info;
    info.pidlRoot = &root;
    QElapsedTimer opening;
    opening.start();
    FolderBrowser browser(info, nullptr);
    browser.show();
    QApplication::processEvents();
    std::printf("open %.3f\n", static_cast<double>(opening.nsecsElapsed()) / 1e9);
    auto* tree = browser.findChild<QTreeView*>(QStringLiteral("folder_tree"));
    auto* model = qobject_cast<FolderTreeModel*>(tree->model());
    const QModelIndex big = model->index(0, 0, model->index(0, 0));
    std::printf("expand %.3f\n", Timed(*tree, [&] {
                    tree->setCurrentIndex(big);
                    tree->expand(big);
                }));
    std::printf("down %.3f\n", Timed(*tree, [&] { Key(*tree, Qt::Key_Down); }));
    std::printf("down %.3f\n", Timed(*tree, [&] { Key(*tree, Qt::Key_Down); }));
    std::printf("end %.3f\n", Timed(*tree, [&] { Key(*tree, Qt::Key_End); }));
    std::printf("up %.3f\n", Timed(*tree, [&] { Key(*tree, Qt::Key_Up); }));
    std::printf("home %.3f\n", Timed(*tree, [&] { Key(*tree, Qt::Key_Home); }));
    std::printf("collapse %.3f\n", Timed(*tree, [&] { tree->collapse(big); }));
    std::printf("expand-again %.3f\n", Timed(*tree, [&] { tree->expand(big); }));
    return 0;
}
