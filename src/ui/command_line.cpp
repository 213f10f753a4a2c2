#include "ui/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <string_view>

#include "res/version.h"

namespace purgix {
namespace {

constexpr const char* kProgram = "purgix";

// Qt's help starts with a usage line naming the running application, which
// does not exist yet: name the program instead.
std::string HelpText(const QCommandLineParser& parser) {
    const QString text = parser.helpText();
    return std::string("Usage: ") + kProgram + " [options] [PATH...]" +
           text.mid(text.indexOf(QLatin1Char('\n'))).toStdString();
}

// The arguments the parser takes as positional, taken from argv itself:
// the parser only sees them decoded, where a name that is not UTF-8 would
// lose its bytes. There are no options taking a value, so every argument
// that does not start with '-', "-" itself, and all after "--" are paths.
std::vector<std::string> RawPositionals(int argc, const char* const* argv) {
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") optionsEnded = true;
        else if (optionsEnded || arg.size() < 2 || arg[0] != '-') paths.emplace_back(arg);
    }
    return paths;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Overwrites files many times, then renames and deletes them."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and ends."));
    const QCommandLineOption noVerify(
        QStringLiteral("no-verify"),
        QStringLiteral("Does not read the last pass back from the device before the files are removed."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(noVerify);
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("files to shred, or one folder"),
                                 QStringLiteral("[PATH...]"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.exitStatus = 1;
        result.text = std::string(kProgram) + ": " + parser.errorText().toStdString() + "\nTry '" + kProgram +
                      " --help' for more information.\n";
    } else if (parser.isSet(help)) {
        result.exitStatus = 0;
        result.text = HelpText(parser);
    } else if (parser.isSet(version)) {
        result.exitStatus = 0;
        result.text = std::string(kProgram) + " " + ProgramVersion() + "\n";
    } else {
        result.paths = RawPositionals(argc, argv);
        result.readBack = !parser.isSet(noVerify);
    }
    return result;
}

}  // namespace purgix
