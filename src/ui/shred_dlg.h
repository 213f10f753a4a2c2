// The main window (IDD_MAIN): the explanation, the pass-count box, the two
// buttons that start a shred job, About and Quit. It is also the host of the
// shred job and of the wipe of the free space: it turns their questions and
// events into boxes (their words come from job_words.h and
// free_space_words.h), and keeps the wait cursor and the progress window.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/free_space_job.h"
#include "engine/api/job_host.h"
#include "engine/api/shred_job.h"
#include "platform/dialog_builder.h"
#include "platform/message_box.h"
#include "res/message_buttons.h"

class QLineEdit;
class QMimeData;
class QMenu;
class QTextEdit;

namespace purgix {

class CShredDlg : public QDialog, public JobHost, public FreeSpaceHost {
    Q_OBJECT
public:
    // Builds the window's widgets from the template in the interface language
    // and prepares them; nothing is shown until DoModal.
    explicit CShredDlg(QWidget* parent = nullptr);
    ~CShredDlg() override;

    // Shows the window modally until it ends; returns how it ended.
    int DoModal() { return exec(); }

    // true: reads the pass-count box into m_nPasses, false when its text is
    // refused (the user was told, the box has the focus and its text is
    // selected, m_nPasses is kept). false: writes m_nPasses into the box.
    bool UpdateData(bool saveAndValidate = true);

    // Commands of the window's context menu. IDM_SYS_ABOUT and the fifteen
    // codes after it open the About box.
    void OnSysCommand(unsigned code);

    // Runs a button handler. An end asked for while it runs (RequestEnd)
    // ends the window once the outermost handler has returned.
    void RunHandler(const std::function<void()>& handler);
    // Ends the window: inside a handler once the handler returns, so the job
    // finishes its own clean-up first; outside one at once.
    void RequestEnd();

    QMenu* SystemMenu() const { return m_menuSystem; }

    // The shred job over chosen files (full paths), or over the files
    // directly in one folder, with m_nPasses passes; m_nPasses keeps the
    // passes the job took (raised to the minimum).
    JobReport ShredFileList(const std::vector<std::string>& paths);
    JobReport ShredFolder(const std::string& folderPath);

    // The job over paths handed to the program (command line, drop): files
    // make the file job, one folder the folder job, with the pass count read
    // as the buttons read it. Anything else is refused with a message, in
    // a box and on standard error, and nothing is touched: false then.
    bool ShredGivenPaths(const std::vector<std::string>& paths);
    // The file job over every file directly in the user's trash folders
    // (their info files go with them); an empty trash is said so.
    void ShredTrash();
    // The wipe of the free space of the disk that holds `folder`.
    FreeSpaceReport WipeFreeSpace(const std::string& folder);
    // The same after the folder browser, for a folder chosen there; nothing
    // when the person closes it.
    std::optional<FreeSpaceReport> ChooseAndWipeFreeSpace();

    // A message box of this window with the warning icon, over the progress
    // window (brought up to date) while it shows, with `details` under "Show
    // Details..." when they are not empty; returns the button used.
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, const std::string& details = {},
                              BoxKeys keys = BoxKeys::RepeatsIgnored);

    // JobHost, and FreeSpaceHost where their calls are the same
    bool ConfirmStorage(const StorageSummary& summary) override;
    bool WantsFlashWarnings() override;
    void TellNotTargets(const std::vector<LeftAlone>& notTargets, bool targetsRemain) override;
    bool ConfirmCount(const TargetsToConfirm& targets) override;
    bool ConfirmJournalErase(const std::vector<JournalPlace>& places) override;
    bool GoOnWithout(const std::string& path) override;
    bool ConfirmStop() override;
    void TellCountFailure(CountFailure failure) override;
    void TellProtectedFolder(const std::string& folderPath) override;
    void TellWriteFailure(const std::string& path) override;
    void TellEnd(const JobReport& report) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    std::unique_ptr<JobProgress> CreateProgress() override;

    // FreeSpaceHost
    void TellFreeSpaceRefused(const std::string& folder, FreeSpaceRefusal why) override;
    bool ConfirmFreeSpace(const FreeSpaceToConfirm& what) override;
    void TellFreeSpaceEnd(const FreeSpaceReport& report) override;

    // The engine's wipe of the free space; tests put another in its place.
    std::function<FreeSpaceReport(FreeSpaceHost& host, FileSystem& fs, const std::string& folder,
                                  const JobOptions& options)>
        m_freeSpaceJob = [](FreeSpaceHost& host, FileSystem& fs, const std::string& folder, const JobOptions& options) {
            return purgix::WipeFreeSpace(host, fs, folder, options);
        };

    std::uint32_t m_nPasses = 10;  // passes of a job; a job raises it to 10
    // Whether a job reads the last pass back before removing anything.
    bool m_bReadBack = true;
    // Whether a job also acts on the file systems it changed: the question
    // about their journals, their devices told of the freed blocks. Off only
    // in tests, whose jobs run on whatever disk the machine has.
    bool m_bBeyondTheFiles = true;

public slots:
    void OnAbout();
    void OnSelectFiles();
    void OnSelectFolder();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Dropped local files or one dropped folder start the job; other local
    // paths are taken and refused with the reason, anything else is refused
    // while it is dragged over the window. A drop is taken as a copy, else
    // as a link; one that offers neither is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool DoDataExchange(bool saveAndValidate);
    // Where a box of this window goes: over the job's progress window while
    // it shows, else over this window; and the keyboard back to it after.
    QWidget* BoxOwner();
    void GiveFocusBack(QWidget* owner);
    JobOptions JobOptionsOfWindow() const;
    void OnInitDialog();
    void NameControlsForScreenReaders();
    // The local paths of a drop, or nothing.
    std::optional<std::vector<std::string>> DroppablePaths(const QMimeData* data) const;

    BuiltDialog m_controls;
    QTextEdit* m_editExplanation = nullptr;  // bound by the first exchange
    QIcon m_hIcon;
    QFont m_fontExplanation;
    QMenu* m_menuSystem = nullptr;
    int m_nHandlerDepth = 0;
    bool m_bEndRequested = false;
    int m_nWaitCursors = 0;
    bool m_bDropPending = false;  // a drop was taken and its job is about to start
    // The wipe of the free space under way, once confirmed: its progress
    // window names the disk.
    bool m_bWipeRunning = false;
    std::optional<JournalPlace> m_wipePlace;
    // Where the desktop keeps what it knows of files: a job destroys there
    // what the destroyed files left.
    LeftoverPlaces m_leftoverPlaces = PlacesOfEnvironment();
};

}  // namespace purgix
