#include "window_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/app_window.h"
#include "platform/message_box.h"
#include "ui/job_words.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

// Writes the calendar time of `moment` in nanoseconds on standard error, at once.
void Stamp(const char* moment) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "%s at %lld\n", moment,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stderr);
}

// The main window, with every box answered by its kind the moment it is
// asked for, as the headless driver answers it: the window's own path up to
// the box runs, the progress window brought up to date included, and the
// box is recorded. The summary is told apart as the box the end shows first.
class AnsweringWindow final : public CShredDlg {
public:
    explicit AnsweringWindow(unsigned yesAtStop) : yesAtStop_(yesAtStop) {}

    bool ConfirmStorage(const StorageSummary& summary) override {
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        return CShredDlg::ConfirmStorage(summary);
    }
    void TellNotTargets(const std::vector<LeftAlone>& notTargets, bool targetsRemain) override {
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        CShredDlg::TellNotTargets(notTargets, targetsRemain);
    }
    bool ConfirmJournalErase(const std::vector<JournalPlace>& places) override {
        QueueMessageBoxAnswers({MessageAnswer::Yes});
        return CShredDlg::ConfirmJournalErase(places);
    }
    bool ConfirmCount(const TargetsToConfirm& targets) override {
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        return CShredDlg::ConfirmCount(targets);
    }
    bool GoOnWithout(const std::string& path) override {
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        return CShredDlg::GoOnWithout(path);
    }
    bool ConfirmStop() override {
        Stamp("stop question");
        QueueMessageBoxAnswers({++stops_ == yesAtStop_ ? MessageAnswer::Yes : MessageAnswer::No});
        const bool stop = CShredDlg::ConfirmStop();
        if (stop) Stamp("stop confirmed");
        stopped_ = stopped_ || stop;
        return stop;
    }
    void TellCountFailure(CountFailure failure) override {
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        CShredDlg::TellCountFailure(failure);
    }
    void TellWriteFailure(const std::string& path) override {
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        CShredDlg::TellWriteFailure(path);
    }
    void TellEnd(const JobReport& report) override {
        if (stopped_) Stamp("job ended");
        if (report.started) {
            summaryAt = ShownMessages().size();
            QueueMessageBoxAnswers({MessageAnswer::Ok});
            if (!AfterSummaryText(report).empty()) QueueMessageBoxAnswers({MessageAnswer::Ok});
        }
        CShredDlg::TellEnd(report);
    }

    std::optional<std::size_t> summaryAt;  // the index of the summary among the boxes

private:
    unsigned yesAtStop_;
    unsigned stops_ = 0;
    bool stopped_ = false;  // Yes was given: the end is stamped too
};

// The toolkit's own notices would mix with the job's prompts on standard
// error; only its critical messages are kept.
void KeepCriticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

WindowRun RunJobInWindow(int argc, char** argv, const std::string& folder, const std::vector<std::string>& files,
                         std::uint32_t passes, bool readBack, unsigned yesAtStop, bool fileSystems) {
    qInstallMessageHandler(KeepCriticalOnly);
    QApplication app(argc, argv);
    AnsweringWindow window(yesAtStop);
    SetApplicationMainWindow(&window);
    window.show();
    // The job starts once the window is on the screen, as after a click.
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && !waited.hasExpired(5000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    window.m_nPasses = passes;
    window.m_bReadBack = readBack;
    window.m_bBeyondTheFiles = fileSystems;
    WindowRun run;
    window.RunHandler([&] { run.report = folder.empty() ? window.ShredFileList(files) : window.ShredFolder(folder); });
    SetApplicationMainWindow(nullptr);
    const std::vector<ShownMessage>& shown = ShownMessages();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i == window.summaryAt) run.summary = shown[i].text;
        else run.messages.push_back(shown[i].text);
    }
    return run;
}

}  // namespace purgix
