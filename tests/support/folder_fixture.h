// Test support for the folder browser and picker: a fresh temporary folder
// tree with byte-exact names, the environment set for one test, and a way
// to act on the browser once its modal loop runs, so no test blocks in exec().
#pragma once

#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <cerrno>
#include <cstdlib>
#include <ftw.h>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_browser_dialog.h"

namespace purgix::testing_support {

// A temporary folder under $TMPDIR (else /tmp), removed with all it holds
// (links are not followed).
class TempTree {
public:
    TempTree() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/purgix-folders-XXXXXX";
        if (mkdtemp(pattern.data())) root_ = pattern;
        EXPECT_FALSE(root_.empty()) << "mkdtemp failed";
    }
    ~TempTree() {
        if (root_.empty()) return;
        nftw(root_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // Makes every folder of `relative` ("a/b/c") that does not exist yet.
    std::string Folder(const std::string& relative) const {
        std::string path = root_;
        size_t from = 0;
        while (from <= relative.size()) {
            size_t slash = relative.find('/', from);
            if (slash == std::string::npos) slash = relative.size();
            path += "/" + relative.substr(from, slash - from);
            if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) ADD_FAILURE() << "mkdir " << path;
            from = slash + 1;
        }
        return path;
    }
    std::string File(const std::string& relative) const {
        const std::string path = Path(relative);
        if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
        else ADD_FAILURE() << "create " << path;
        return path;
    }
    std::string Link(const std::string& target, const std::string& relative) const {
        const std::string path = Path(relative);
        if (symlink(target.c_str(), path.c_str()) != 0) ADD_FAILURE() << "symlink " << path;
        return path;
    }

private:
    std::string root_;
};

using ScopedEnv = ::purgix::test::ScopedEnvironment;

// A folder name given as bytes, with a label for the test's name.
struct LabelledName {
    const char* label;
    std::string name;
    friend void PrintTo(const LabelledName& n, std::ostream* os) { *os << n.label; }
};

inline ScopedEnv EnglishEnv() {
    return ScopedEnv({{"LANGUAGE", std::nullopt}, {"LC_ALL", "C"}, {"LC_MESSAGES", std::nullopt}, {"LANG", "C"}});
}
inline ScopedEnv FrenchEnv() {
    return ScopedEnv(
        {{"LANGUAGE", std::nullopt}, {"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", std::nullopt}, {"LANG", "C"}});
}

inline QPushButton* OkButton(FolderBrowser& b) { return b.findChild<QPushButton*>("browser_ok"); }
inline QPushButton* CancelButton(FolderBrowser& b) { return b.findChild<QPushButton*>("browser_cancel"); }

// Runs `action` on the open browser once its modal loop is running. The
// action should close it (OK or Cancel); one that does not fails the test,
// and the browser is cancelled so the test goes on.
inline void WhenBrowserOpens(std::function<void(FolderBrowser&)> action) {
    QTimer::singleShot(0, qApp, [action = std::move(action)] {
        QPointer<FolderBrowser> browser = qobject_cast<FolderBrowser*>(QApplication::activeModalWidget());
        if (!browser) {
            ADD_FAILURE() << "no folder browser is open";
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        action(*browser);
        if (browser && browser->isVisible()) {
            ADD_FAILURE() << "the browser was left open";
            browser->reject();
        }
    });
}

}  // namespace purgix::testing_support
