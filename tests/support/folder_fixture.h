// Test support for the folder browser and picker: folder names as bytes with
// a label for the test's name, the browser's buttons, and a way to act on the
// browser once its modal loop runs, so no test blocks in exec().
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>

#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "platform/folder_browser_dialog.h"

namespace purgix::test {

// A folder name given as bytes, with a label for the test's name.
struct LabelledName {
    const char* label;
    std::string name;
    friend void PrintTo(const LabelledName& n, std::ostream* os) { *os << n.label; }
};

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

}  // namespace purgix::test
