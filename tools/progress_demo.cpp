// Shows the progress window as a job would at about 42% and saves a picture
// of it: progress_demo <out.png> [percent]. The interface language comes
// from the environment, as in the program. A third argument also saves the
// whole screen there: progress_demo <out.png> <percent> <screen.png>.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "platform/app_window.h"
#include "res/catalogue.h"
#include "ui/job_progress_window.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png> [percent]\n", argv[0]);
        return 2;
    }
    const int percent = argc > 2 ? std::atoi(argv[2]) : 42;
    QApplication app(argc, argv);
    // A plain stand-in for the main window, which owns the progress window.
    QWidget mainWindow;
    mainWindow.setGeometry(200, 150, 880, 560);
    mainWindow.show();
    purgix::SetApplicationMainWindow(&mainWindow);

    std::unique_ptr<purgix::JobProgress> progress = purgix::CreateJobProgressWindow(nullptr);
    if (!progress) return 1;
    progress->SetBarRange(0, 100);
    progress->SetBarStep(1);
    progress->ShowLines(purgix::Format(purgix::IDS_STATUS_PASS, {3}),
                        purgix::Format(purgix::IDS_STATUS_FILE, {"/home/user/report.odt"}));
    for (int i = 0; i < percent; ++i) progress->StepBar();
    progress->DrainMessages();

    auto& window = static_cast<purgix::JobProgressWindow&>(*progress).Window();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
    if (argc > 3 && !window.screen()->grabWindow(0).save(QString::fromLocal8Bit(argv[3]))) return 1;
    return 0;
}
