#include "ui/shred_dlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "engine/api/shred_job.h"
#include "platform/desktop_bus.h"
#include "platform/message_box.h"
#include "platform/open_file_dialog.h"
#include "res/catalogue.h"
#include "res/resource_ids.h"
#include "ui/about_dlg.h"
#include "ui/flash_warning_setting.h"
#include "ui/folder_picker.h"
#include "ui/free_space_words.h"
#include "ui/given_paths.h"
#include "ui/help_box.h"
#include "ui/job_progress_window.h"
#include "ui/job_words.h"
#include "ui/journal_erase_setting.h"
#include "ui/pass_count.h"
#include "ui/program_icon.h"
#include "ui/system_menu.h"

namespace purgix {
namespace {

// The explanation's font: "Times New Roman" (fontconfig's Liberation Serif)
// of 16 pixels cell height, that is ascent plus descent.
constexpr int kExplanationCellHeight = 16;

QFont ExplanationFont() {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    int pixels = kExplanationCellHeight;
    for (;;) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (pixels == 1 || metrics.ascent() + metrics.descent() <= kExplanationCellHeight) break;
        --pixels;
    }
    return font;
}

// Every line of the box centred, one cell height apart as in a plain edit
// box (the toolkit would add the font's leading), with a slim margin.
void LayOutLines(QTextEdit& edit) {
    edit.document()->setDocumentMargin(2);
    QTextCursor cursor(edit.document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    format.setLineHeight(kExplanationCellHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

}  // namespace

CShredDlg::CShredDlg(QWidget* parent) : QDialog(parent), m_hIcon(ProgramIcon()) {
    setObjectName(QStringLiteral("main_window"));
    m_controls = BuildDialog(*this, MainDialogTemplate(InterfaceLanguage()), m_hIcon);

    if (auto* quit = m_controls.Get<QPushButton>(IDCANCEL))
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    if (auto* about = m_controls.Get<QPushButton>(IDC_ABOUT))
        connect(about, &QPushButton::clicked, this, &CShredDlg::OnAbout);
    if (auto* files = m_controls.Get<QPushButton>(IDC_SELECT_FILES))
        connect(files, &QPushButton::clicked, this, &CShredDlg::OnSelectFiles);
    if (auto* folder = m_controls.Get<QPushButton>(IDC_SELECT_FOLDER))
        connect(folder, &QPushButton::clicked, this, &CShredDlg::OnSelectFolder);

    // Linux has no help viewer: F1 shows the explanation and the About text.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpBox(this); });

    // Shift+F10 asks for the context menu as the Menu key does: the focused
    // control shows its own (an edit box) or leaves it to the window.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != this) target = this;
        const QPoint at = target->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &request);
    });

    setAcceptDrops(true);
    OnInitDialog();
}

CShredDlg::~CShredDlg() {
    while (m_nWaitCursors > 0) EndWaitCursor();
}

void CShredDlg::OnInitDialog() {
    DoDataExchange(false);

    // The window menu's About entry lives in the window's context menu.
    m_menuSystem = new QMenu(this);
    m_menuSystem->setObjectName(QStringLiteral("system_menu"));
    AppendSystemMenuEntry(*m_menuSystem, ToQt(LoadString(IDS_MENU_ABOUT)), IDM_SYS_ABOUT,
                          [this](unsigned code) { OnSysCommand(code); });
    AppendSystemMenuEntry(*m_menuSystem, ToQt(LoadString(IDS_MENU_TRASH)), IDM_SYS_TRASH,
                          [this](unsigned code) { OnSysCommand(code); });
    AppendSystemMenuEntry(*m_menuSystem, ToQt(LoadString(IDS_MENU_FREE_SPACE)), IDM_SYS_FREE_SPACE,
                          [this](unsigned code) { OnSysCommand(code); });

    // The icon's two images serve as the window's big and small icons.
    setWindowIcon(m_hIcon);

    if (m_editExplanation) {
        m_fontExplanation = ExplanationFont();
        m_editExplanation->setFont(m_fontExplanation);
        m_editExplanation->setLineWrapMode(QTextEdit::WidgetWidth);
        m_editExplanation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QString text = ToQt(LoadString(IDS_EXPLANATION));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_editExplanation->setPlainText(text);
        LayOutLines(*m_editExplanation);
    }

    NameControlsForScreenReaders();

    // The first tab stop, Quit, starts with the focus.
    if (auto* quit = m_controls.Get<QPushButton>(IDCANCEL)) quit->setFocus();
}

void CShredDlg::NameControlsForScreenReaders() {
    // The pass-count box is named by the label before it; the explanation
    // has no label of its own.
    auto* passes = m_controls.Get<QLineEdit>(IDC_PASSES);
    QLabel* label = nullptr;
    for (QWidget* control : m_controls.inOrder) {
        if (control == passes) break;
        label = qobject_cast<QLabel*>(control);
    }
    if (passes && label) {
        label->setBuddy(passes);
        QString name = label->text();
        name.remove(QLatin1Char('&'));
        passes->setAccessibleName(name.trimmed());
    }
    if (m_editExplanation) m_editExplanation->setAccessibleName(ToQt(LoadString(IDS_EXPLANATION_NAME)));
    NameIconPictures(m_controls);
}

bool CShredDlg::UpdateData(bool saveAndValidate) { return DoDataExchange(saveAndValidate); }

bool CShredDlg::DoDataExchange(bool saveAndValidate) {
    if (!m_editExplanation) m_editExplanation = m_controls.Get<QTextEdit>(IDC_EXPLANATION);

    auto* passes = m_controls.Get<QLineEdit>(IDC_PASSES);
    if (!passes) return false;
    if (!saveAndValidate) {
        const QString text = QString::number(m_nPasses);
        if (passes->text() != text) passes->setText(text);
        return true;
    }
    if (const auto value = ReadPassCount(FromQt(passes->text()))) {
        m_nPasses = *value;
        return true;
    }
    // The refusal keeps its historical id and exists in French only.
    ShowMessageBox(this, ToQt(LoadString(AFX_IDP_PARSE_UINT)), MessageButtons::Ok);
    passes->setFocus(Qt::OtherFocusReason);
    passes->selectAll();
    return false;
}

void CShredDlg::OnSysCommand(unsigned code) {
    if ((code & 0xFFF0u) == IDM_SYS_ABOUT) {
        OnAbout();
        return;
    }
    if (code == IDM_SYS_TRASH) {
        RunHandler([this] { ShredTrash(); });
        return;
    }
    if (code == IDM_SYS_FREE_SPACE) {
        RunHandler([this] { ChooseAndWipeFreeSpace(); });
        return;
    }
    // Default handling: the window manager carries out the window's own
    // commands (move, minimise, close) without telling the program, and only
    // the context menu issues commands here, so there is nothing more to do.
}

void CShredDlg::OnAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CShredDlg::OnSelectFiles() {
    RunHandler([this] {
        UpdateData(true);  // a refused text was reported; the job goes on with the member
        const auto chosen = GetOpenFileNames(this, LoadString(IDS_FILE_FILTER));
        if (!chosen) return;
        // A remote file (sftp://, smb://) cannot be overwritten where it lies:
        // the choice is refused whole, as a drop of one is.
        if (!chosen->notLocal.empty()) {
            ShowMessage(NotLocalChoiceText(chosen->notLocal), MessageButtons::Ok);
            return;
        }
        ShredFileList(chosen->paths);
    });
}

void CShredDlg::OnSelectFolder() {
    RunHandler([this] {
        UpdateData(true);
        CStatusFolderPicker picker(this, IDS_FOLDER_PROMPT);
        picker.SetFlags(BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT);
        if (!picker.Browse()) return;
        ShredFolder(picker.GetFolderPath());
    });
}

JobReport CShredDlg::ShredFileList(const std::vector<std::string>& paths) {
    const JobReport report = purgix::ShredFileList(*this, RealFileSystem(), paths, m_nPasses, JobOptionsOfWindow());
    m_nPasses = report.passes;
    return report;
}

JobReport CShredDlg::ShredFolder(const std::string& folderPath) {
    const JobReport report = purgix::ShredFolder(*this, RealFileSystem(), folderPath, m_nPasses, JobOptionsOfWindow());
    m_nPasses = report.passes;
    return report;
}

void CShredDlg::ShredTrash() {
    UpdateData(true);
    const TrashContents trash = TrashedFiles(RealFileSystem(), m_leftoverPlaces);
    if (trash.files.empty()) {
        // Folders are never entered: a trash of folders has nothing to shred either.
        ShowMessage(trash.folders > 0 ? FormatCount(IDS_TRASH_ONLY_FOLDERS, trash.folders, {trash.folders})
                                      : LoadString(IDS_TRASH_EMPTY),
                    MessageButtons::Ok);
        return;
    }
    ShredFileList(trash.files);
}

FreeSpaceReport CShredDlg::WipeFreeSpace(const std::string& folder) {
    m_bWipeRunning = true;
    m_wipePlace.reset();
    const FreeSpaceReport report = m_freeSpaceJob(*this, RealFileSystem(), folder, JobOptionsOfWindow());
    m_bWipeRunning = false;
    m_wipePlace.reset();
    return report;
}

std::optional<FreeSpaceReport> CShredDlg::ChooseAndWipeFreeSpace() {
    CStatusFolderPicker picker(this, IDS_FREE_SPACE_PROMPT);
    picker.SetFlags(BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT);
    if (!picker.Browse()) return std::nullopt;
    return WipeFreeSpace(picker.GetFolderPath());
}

JobOptions CShredDlg::JobOptionsOfWindow() const {
    JobOptions options;
    options.readBack = m_bReadBack;
    options.journals = m_bBeyondTheFiles;
    options.tellFreedBlocks = m_bBeyondTheFiles;
    options.leftovers = &m_leftoverPlaces;
    return options;
}

bool CShredDlg::ShredGivenPaths(const std::vector<std::string>& paths) {
    bool taken = true;
    // A refusal is told on standard error too: a caller from a script or a
    // file manager learns of it, with the exit status.
    const auto refuse = [&](const std::string& text) {
        taken = false;
        std::fprintf(stderr, "purgix: %s\n", text.c_str());
        ShowMessage(text, MessageButtons::Ok);
    };
    RunHandler([&] {
        const GivenPaths given = ClassifyPaths(paths);
        switch (given.kind) {
            case GivenPaths::Kind::None: return;
            case GivenPaths::Kind::Missing: refuse(Format(IDS_PATH_MISSING, {given.missing})); return;
            case GivenPaths::Kind::Mixed: refuse(LoadString(IDS_PATHS_MIXED)); return;
            case GivenPaths::Kind::Files:
                UpdateData(true);
                ShredFileList(paths);
                return;
            case GivenPaths::Kind::Folder:
                UpdateData(true);
                ShredFolder(paths.front());
                return;
        }
    });
    return taken;
}

std::optional<std::vector<std::string>> CShredDlg::DroppablePaths(const QMimeData* data) const {
    // One job at a time: while one runs (or a dropped one is about to start)
    // nothing more is taken.
    if (m_nHandlerDepth > 0 || m_bDropPending || !data || !data->hasUrls()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return std::nullopt;
        paths.push_back(PathFromQt(url.toLocalFile()));
    }
    // Local paths that make no job are taken too: the drop then says why,
    // as the command line does.
    if (ClassifyPaths(paths).kind == GivenPaths::Kind::None) return std::nullopt;
    return paths;
}

namespace {

// A drop leaves the dropped files where they are until the person confirms:
// taken as a copy, else as a link, never as a move, after which the program
// they came from may remove or hide its own copy even when the job is
// cancelled. Whether it is taken at all: false when neither is offered.
bool TakeAsCopyOrLink(QDropEvent& event) {
    const Qt::DropActions offered = event.possibleActions();
    const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                     : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event.ignore();
        return false;
    }
    event.setDropAction(action);
    event.accept();
    return true;
}

}  // namespace

void CShredDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppablePaths(event->mimeData())) TakeAsCopyOrLink(*event);
    else event->ignore();
}

void CShredDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppablePaths(event->mimeData())) TakeAsCopyOrLink(*event);
    else event->ignore();
}

void CShredDlg::dropEvent(QDropEvent* event) {
    auto paths = DroppablePaths(event->mimeData());
    if (!paths || !TakeAsCopyOrLink(*event)) {
        event->ignore();
        return;
    }
    // The job starts once the drop is over, so the program the files came
    // from is not kept waiting through the confirmation and the job.
    m_bDropPending = true;
    QTimer::singleShot(0, this, [this, paths = std::move(*paths)] {
        m_bDropPending = false;
        ShredGivenPaths(paths);
    });
}

void CShredDlg::RunHandler(const std::function<void()>& handler) {
    ++m_nHandlerDepth;
    handler();
    --m_nHandlerDepth;
    if (m_nHandlerDepth == 0 && m_bEndRequested) {
        m_bEndRequested = false;
        reject();
    }
}

void CShredDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (m_menuSystem->actions().isEmpty()) {
        event->ignore();
        return;
    }
    m_menuSystem->exec(event->globalPos());
}

MessageAnswer CShredDlg::ShowMessage(const std::string& text, MessageButtons buttons, const std::string& details,
                                     BoxKeys keys) {
    // The progress window behind the box shows where the job is: the last
    // file and the final 100 % under the summary.
    FlushJobProgressWindows();
    QWidget* owner = BoxOwner();
    const MessageAnswer answer = ShowMessageBoxWithDetails(owner, ToQt(text), buttons, ToQt(details), keys);
    GiveFocusBack(owner);
    return answer;
}

QWidget* CShredDlg::BoxOwner() {
    // While the job's progress window shows, the person is in it: its boxes
    // are centred over it, not over this window, which it keeps disabled.
    QWidget* progress = ShownJobProgressWindow();
    return progress ? progress : this;
}

void CShredDlg::GiveFocusBack(QWidget* owner) {
    // A closed box leaves the keyboard where it was, so that Escape and
    // Enter reach the progress window's Cancel again.
    if (owner == this || !owner->isVisible()) return;
    owner->raise();
    owner->activateWindow();
}

void CShredDlg::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_nWaitCursors;
}

void CShredDlg::EndWaitCursor() {
    if (m_nWaitCursors == 0) return;  // an unmatched end must not pop another's cursor
    --m_nWaitCursors;
    QApplication::restoreOverrideCursor();
}

std::unique_ptr<JobProgress> CShredDlg::CreateProgress() {
    std::unique_ptr<JobProgress> progress = CreateJobProgressWindow(this);
    if (progress && m_wipePlace) static_cast<JobProgressWindow&>(*progress).SetFillPlace(*m_wipePlace);
    return progress;
}

void CShredDlg::RequestEnd() {
    if (m_nHandlerDepth > 0) m_bEndRequested = true;
    else reject();
}

// A ticked box is remembered whichever button closes it: the person asked
// not to be warned again, and Cancel only says not to go on this time.
bool CShredDlg::ConfirmStorage(const StorageSummary& summary) {
    const std::string text = StorageWarningText(summary);
    if (!summary.HasFlash()) return ShowMessage(text, MessageButtons::OkCancel) == MessageAnswer::Ok;
    FlushJobProgressWindows();
    QWidget* owner = BoxOwner();
    const CheckedAnswer answer =
        ShowMessageBoxWithCheckBox(owner, ToQt(text), MessageButtons::OkCancel, ToQt(FlashOptOutText()));
    GiveFocusBack(owner);
    if (answer.checked) StopFlashWarnings();
    return answer.answer == MessageAnswer::Ok;
}

void CShredDlg::TellNotTargets(const std::vector<LeftAlone>& notTargets, bool targetsRemain) {
    ShowMessage(NotTargetsText(notTargets, targetsRemain), MessageButtons::Ok);
}

bool CShredDlg::ConfirmCount(const TargetsToConfirm& targets) {
    return ShowMessage(ConfirmationText(targets), MessageButtons::OkCancel, ConfirmDetailsText(targets)) ==
           MessageAnswer::Ok;
}

// A ticked box remembers the answer: "always" or "never" from then on.
bool CShredDlg::ConfirmJournalErase(const std::vector<JournalPlace>& places) {
    if (const std::optional<bool> remembered = RememberedJournalErase()) return *remembered;
    FlushJobProgressWindows();
    QWidget* owner = BoxOwner();
    // A wipe asks about the names of files deleted there, not destroyed.
    const std::string question = m_bWipeRunning ? FreeSpaceJournalQuestionText(places) : JournalQuestionText(places);
    const CheckedAnswer answer =
        ShowMessageBoxWithCheckBox(owner, ToQt(question), MessageButtons::YesNo, ToQt(JournalRememberText()));
    GiveFocusBack(owner);
    const bool erase = answer.answer == MessageAnswer::Yes;
    if (answer.checked) RememberJournalErase(erase);
    return erase;
}

bool CShredDlg::GoOnWithout(const std::string& path) {
    return ShowMessage(OpenFailedText(path), MessageButtons::OkCancel) == MessageAnswer::Ok;
}

// The stop question and the end's boxes come while the person may still be
// typing at the window before: a key pressed just before they show is not
// taken as their answer.
bool CShredDlg::ConfirmStop() {
    return ShowMessage(StopQuestionText(), MessageButtons::YesNo, {}, BoxKeys::SettleFirst) == MessageAnswer::Yes;
}

void CShredDlg::TellCountFailure(CountFailure failure) { ShowMessage(CountFailureText(failure), MessageButtons::Ok); }

void CShredDlg::TellProtectedFolder(const std::string& folderPath) {
    ShowMessage(ProtectedFolderText(folderPath), MessageButtons::Ok);
}

void CShredDlg::TellWriteFailure(const std::string& path) { ShowMessage(WriteFailedText(path), MessageButtons::Ok); }

void CShredDlg::TellEnd(const JobReport& report) {
    if (report.started) {
        // A job that ended while the person was in another window is told
        // to the desktop too, as the window's events left it.
        FlushJobProgressWindows();
        const QWidget* progress = ShownJobProgressWindow();
        if (progress && !progress->isActiveWindow())
            NotifyDesktop(ToQt(EndNoticeSummary(report)), ToQt(EndNoticeBody(report)));
        ShowMessage(SummaryText(report), MessageButtons::Ok, {}, BoxKeys::SettleFirst);
        if (const std::string after = AfterSummaryText(report); !after.empty())
            ShowMessage(after, MessageButtons::Ok, {}, BoxKeys::SettleFirst);
    }
    if (report.ending == JobReport::Ending::Cancelled) RequestEnd();
}

void CShredDlg::TellFreeSpaceRefused(const std::string& folder, FreeSpaceRefusal why) {
    // Said on standard error too, for a caller from a script.
    const std::string text = FreeSpaceRefusalText(folder, why);
    std::fprintf(stderr, "purgix: %s\n", text.c_str());
    ShowMessage(text, MessageButtons::Ok);
}

bool CShredDlg::ConfirmFreeSpace(const FreeSpaceToConfirm& what) {
    if (ShowMessage(FreeSpaceConfirmationText(what), MessageButtons::OkCancel) != MessageAnswer::Ok) return false;
    m_wipePlace = what.place;
    return true;
}

void CShredDlg::TellFreeSpaceEnd(const FreeSpaceReport& report) {
    const std::string summary = FreeSpaceSummaryText(report);
    if (summary.empty()) return;  // refused or declined: told already, or nothing to tell
    FlushJobProgressWindows();
    const QWidget* progress = ShownJobProgressWindow();
    if (progress && !progress->isActiveWindow())
        NotifyDesktop(ToQt(FreeSpaceNoticeSummary(report)), ToQt(FreeSpaceNoticeBody(report)));
    ShowMessage(summary, MessageButtons::Ok, {}, BoxKeys::SettleFirst);
    if (const std::string after = FreeSpaceAfterSummaryText(report); !after.empty())
        ShowMessage(after, MessageButtons::Ok, {}, BoxKeys::SettleFirst);
}

bool CShredDlg::WantsFlashWarnings() { return FlashWarningsWanted(); }

}  // namespace purgix
