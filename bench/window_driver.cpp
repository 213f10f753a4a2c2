#include "window_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>

#include "platform/app_window.h"
#include "platform/message_box.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

// The main window, with every box answered OK (No to the stop prompt) the
// moment it is asked for: the window's own path up to the box runs, the
// progress window brought up to date included, and the box is recorded.
class AnsweringWindow final : public CShredDlg {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons) override {
        QueueMessageBoxAnswers({buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok});
        return CShredDlg::ShowMessage(text, buttons);
    }
    MessageAnswer ShowStorageWarning(const std::string& text, bool offerFlashOptOut) override {
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        return CShredDlg::ShowStorageWarning(text, offerFlashOptOut);
    }
};

// The toolkit's own notices would mix with the job's prompts on standard
// error; only its critical messages are kept.
void KeepCriticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

WindowRun RunJobInWindow(int argc, char** argv, const std::string& folderPrefix,
                         const std::vector<std::string>& files, std::uint32_t passes, bool readBack) {
    qInstallMessageHandler(KeepCriticalOnly);
    QApplication app(argc, argv);
    AnsweringWindow window;
    SetApplicationMainWindow(&window);
    window.show();
    // The job starts once the window is on the screen, as after a click.
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && !waited.hasExpired(5000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    window.m_nPasses = passes;
    window.m_bReadBack = readBack;
    WindowRun run;
    window.RunHandler([&] {
        run.report = folderPrefix.empty() ? window.ShredFileList(files) : window.ShredFolder(folderPrefix);
    });
    SetApplicationMainWindow(nullptr);
    for (const ShownMessage& box : ShownMessages()) run.messages.push_back(box.text);
    return run;
}

}  // namespace purgix
