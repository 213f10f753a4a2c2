#include "ui/shred_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTimer>
#include <QTranslator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/api/shred_job.h"
#include "platform/app_window.h"
#include "platform/qt_text.h"
#include "res/catalogue.h"
#include "res/character_type.h"
#include "res/format.h"
#include "res/language.h"
#include "ui/command_line.h"
#include "ui/display_check.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

// While the toolkit starts: a display that cannot be opened is a fatal error
// for Qt, which would abort. Say it in one line and end instead; other
// messages wait until the start is over, so the failure prints that line only.
std::vector<std::pair<QtMsgType, QString>>& HeldMessages() {
    static std::vector<std::pair<QtMsgType, QString>> held;
    return held;
}

void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", LoadString(IDS_DISPLAY_UNREACHABLE).c_str());
        std::_Exit(EXIT_FAILURE);
    }
    HeldMessages().emplace_back(type, message);
}

void ReplayHeldMessages(QtMessageHandler previous) {
    for (const auto& [type, message] : HeldMessages())
        if (previous) previous(type, QMessageLogContext(), message);
        else std::fprintf(stderr, "%s\n", qPrintable(message));
    HeldMessages().clear();
}

}  // namespace

int CShredApp::Run(int argc, char** argv) {
    // Qt's -platform beats QT_QPA_PLATFORM, as Qt itself takes them.
    const std::string platform = PlatformArgument(argc, argv);
    const bool display = HasDisplay([&](const char* name) {
        return !platform.empty() && std::string_view(name) == "QT_QPA_PLATFORM" ? platform.c_str()
                                                                                : ProcessEnvironment(name);
    });
    // The application object takes Qt's own options out of argv, so the
    // command line is read after it exists. For a text only (--help,
    // --version), or with no display to show the window on, it starts
    // offscreen: a -platform given last is the one Qt takes.
    static char platformOption[] = "-platform", offscreen[] = "offscreen";
    // Qt takes its options wherever they stand, even after "--": it is
    // shown only what comes before, so every argument after "--" stays a path.
    const int optionsEnd = OptionsEnd(argc, argv);
    std::vector<char*> args(argv, argv + optionsEnd);
    const bool textOnly = !display || AsksForTextOnly(argc, argv);
    if (textOnly) args.insert(args.end(), {platformOption, offscreen});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    PreferUtf8CharacterType();
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    QApplication app(count, args.data());
    qInstallMessageHandler(previous);
    // Started offscreen only to read the command line, the toolkit's own
    // warnings (a missing runtime folder...) concern no window: only the
    // text asked for is printed.
    if (textOnly) HeldMessages().clear();
    ReplayHeldMessages(previous);
    // Lets a Wayland desktop match the window to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.purgix.Purgix"));

    // Qt's own texts (file dialog, standard buttons, some command-line
    // mistakes) in the interface language.
    QTranslator qtTexts;
    if (const Language language = InterfaceLanguage();
        language != Language::English && qtTexts.load(QStringLiteral("qtbase_") + ToQt(language.code()),
                                                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    std::vector<const char*> ours(args.begin(), args.begin() + count);  // what Qt left
    ours.insert(ours.end(), argv + optionsEnd, argv + argc);
    CommandLine commandLine = ParseCommandLine(static_cast<int>(ours.size()), ours.data());
    if (commandLine.exitStatus) {
        std::FILE* out = *commandLine.exitStatus == 0 ? stdout : stderr;
        std::fputs(commandLine.text.c_str(), out);
        // A text that could not be written (a full disk, a closed pipe) is
        // a failure, said on standard error, as GNU programs say it.
        if (std::fflush(out) != 0 || std::ferror(out)) {
            const int error = errno != 0 ? errno : EIO;
            if (out == stdout) std::fprintf(stderr, "%s\n", Format(IDS_CL_WRITE_ERROR, {std::strerror(error)}).c_str());
            return EXIT_FAILURE;
        }
        return *commandLine.exitStatus;
    }
    if (textOnly) {
        std::fprintf(stderr, "%s\n", LoadString(IDS_NO_DISPLAY).c_str());
        return EXIT_FAILURE;
    }
    // A folder job holds its targets open and commits them together.
    RaiseOpenFileLimit();
    m_givenPaths = std::move(commandLine.paths);
    m_bReadBack = commandLine.readBack;
    m_bTrash = commandLine.trash;
    m_bFreeSpace = commandLine.freeSpace;
    InitInstance();
    return m_nExitStatus;
}

bool CShredApp::InitInstance() {
    CShredDlg dialog;
    dialog.m_bReadBack = m_bReadBack;
    dialog.m_bBeyondTheFiles = m_bBeyondTheFiles;
    SetApplicationMainWindow(&dialog);
    // The first turn of the window's own loop comes once it is shown.
    if (m_bFreeSpace)
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            dialog.RunHandler([this, &dialog] {
                const std::optional<FreeSpaceReport> report =
                    m_givenPaths.empty() ? dialog.ChooseAndWipeFreeSpace() : dialog.WipeFreeSpace(m_givenPaths.front());
                if (report && (report->ending == FreeSpaceReport::Ending::Refused ||
                               report->ending == FreeSpaceReport::Ending::Failed))
                    m_nExitStatus = EXIT_FAILURE;
            });
        });
    else if (!m_givenPaths.empty())
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            if (!dialog.ShredGivenPaths(m_givenPaths)) m_nExitStatus = EXIT_FAILURE;
        });
    if (m_bTrash) QTimer::singleShot(0, &dialog, [&dialog] { dialog.RunHandler([&dialog] { dialog.ShredTrash(); }); });
    dialog.DoModal();
    SetApplicationMainWindow(nullptr);
    return false;
}

}  // namespace purgix
