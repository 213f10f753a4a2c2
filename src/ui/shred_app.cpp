#include "ui/shred_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/open_file_limit.h"
#include "platform/app_window.h"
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
        std::fprintf(stderr, "Purgix needs a graphical desktop (the display could not be opened).\n");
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
    CommandLine commandLine = ParseCommandLine(argc, argv);
    if (commandLine.exitStatus) {
        std::fputs(commandLine.text.c_str(), *commandLine.exitStatus == 0 ? stdout : stderr);
        return *commandLine.exitStatus;
    }
    // A folder job holds its targets open and commits them together.
    RaiseOpenFileLimit();
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s\n", kNoDisplayLine);
        return EXIT_FAILURE;
    }
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    ReplayHeldMessages(previous);
    // Lets a Wayland desktop match the window to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.purgix.Purgix"));
    m_givenPaths = std::move(commandLine.paths);
    m_bReadBack = commandLine.readBack;

    // Qt's own texts (file dialog, standard buttons) in the interface language.
    QTranslator qtTexts;
    if (InterfaceLanguage() == Language::French &&
        qtTexts.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    InitInstance();
    return EXIT_SUCCESS;
}

bool CShredApp::InitInstance() {
    CShredDlg dialog;
    dialog.m_bReadBack = m_bReadBack;
    SetApplicationMainWindow(&dialog);
    // The first turn of the window's own loop comes once it is shown.
    if (!m_givenPaths.empty())
        QTimer::singleShot(0, &dialog, [this, &dialog] { dialog.ShredGivenPaths(m_givenPaths); });
    dialog.DoModal();
    SetApplicationMainWindow(nullptr);
    return false;
}

}  // namespace purgix
