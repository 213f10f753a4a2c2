// A whole job through the windows, with the person in the job's window or in
// another program's, which keeps the activation as a desktop's focus rules
// keep it from a program in the background: what the desktop is told at the
// job's end follows from that.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/app_window.h"
#include "ui/shred_dlg.h"
#include "support/window_script.h"

namespace purgix::test {

struct OutOfSightJob {
    bool finished = false;   // both boxes came and were answered
    bool destroyed = false;  // the file is gone
    QString confirmation, summary;
    std::chrono::steady_clock::time_point summaryShown;
};

// Runs `job` in `dlg`, shown as the application's main window; `away`
// keeps another window active meanwhile.
inline void RunInSightOrNot(CShredDlg& dlg, bool away, const std::function<void()>& job) {
    SetApplicationMainWindow(&dlg);
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("another program"));
    if (away) {
        elsewhere.show();
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &elsewhere, [&](QWindow* focus) {
            if (focus != elsewhere.windowHandle()) elsewhere.activateWindow();
        });
        elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
    job();
    SetApplicationMainWindow(nullptr);
}

// Shreds one small file of a fresh folder, answering the confirmation and
// the summary with OK; `away` keeps another window active meanwhile.
inline OutOfSightJob RunJobOfOneFile(bool away) {
    OutOfSightJob job;
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "letter.txt";
    std::ofstream(file) << std::string(100, 'a');

    CShredDlg dlg;
    dlg.m_bBeyondTheFiles = false;  // the folder lies on whatever disk the machine has
    RunInSightOrNot(dlg, away, [&] {
        WindowScript script({AnswerBox(job.confirmation, QMessageBox::Ok), AnswerBox(job.summary, QMessageBox::Ok, [&] {
                                 job.summaryShown = std::chrono::steady_clock::now();
                             })});
        EXPECT_TRUE(dlg.ShredGivenPaths({file.string()}));
        job.finished = script.Finished();
    });
    job.destroyed = !std::filesystem::exists(file);
    return job;
}

// Whether a message box or any other modal window is up.
inline bool AnyBoxShown() {
    if (QApplication::activeModalWidget() != nullptr) return true;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) return true;
    return false;
}

}  // namespace purgix::test
