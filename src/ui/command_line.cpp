#include "ui/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <string_view>

#include "res/catalogue.h"
#include "res/version.h"

namespace purgix {
namespace {

// The program's own options, in the order the help lists them. A new one
// is a row here (its help text in the catalogue) and what it sets in
// ParseCommandLine.
struct OptionSpec {
    const char* shortName;  // "" when there is none
    const char* longName;
    MessageId help;
    bool endsWithText;  // --help, --version: print, and end, needing no display
    // The argument the help shows after the option's name (the path it
    // works on, given as a path is), or 0.
    MessageId argumentName = MessageId{};
};
constexpr OptionSpec kOptions[] = {
    {"h", "help", IDS_CL_HELP, true},
    {"v", "version", IDS_CL_VERSION, true},
    {"", "no-verify", IDS_CL_NO_VERIFY, false},
    {"", "trash", IDS_CL_TRASH, false},
    {"", "free-space", IDS_CL_FREE_SPACE, false, IDS_CL_FOLDER_NAME},
};

QStringList Names(const OptionSpec& spec) {
    QStringList names;
    if (*spec.shortName) names << QString::fromLatin1(spec.shortName);
    names << QString::fromLatin1(spec.longName);
    return names;
}

// "  -h, --help     Show this help and exit.": the usual layout, the
// descriptions lined up after the longest names.
std::string HelpText() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OptionSpec& spec : kOptions) {
        std::string names = *spec.shortName ? std::string("-") + spec.shortName + ", " : std::string("    ");
        if (spec.argumentName != MessageId{})
            names += std::string("--") + spec.longName + " " + LoadString(spec.argumentName);
        else names += std::string("--") + spec.longName;
        rows.emplace_back(names, LoadString(spec.help));
    }
    rows.emplace_back(LoadString(IDS_CL_PATH_NAME), LoadString(IDS_CL_PATH));
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    const auto line = [&](const std::pair<std::string, std::string>& row) {
        return "  " + row.first + std::string(width - row.first.size() + 2, ' ') + row.second + "\n";
    };
    std::string text =
        LoadString(IDS_CL_USAGE) + "\n" + LoadString(IDS_CL_DESCRIPTION) + "\n\n" + LoadString(IDS_CL_OPTIONS) + "\n";
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) text += line(rows[i]);
    text += "\n" + LoadString(IDS_CL_ARGUMENTS) + "\n" + line(rows.back());
    return text + "\n" + LoadString(IDS_CL_QT_OPTIONS) + "\n";
}

std::string MistakeText(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    const std::string first = unknown.isEmpty() ? std::string("purgix: ") + parser.errorText().toStdString()
                                                : Format(IDS_CL_UNKNOWN_OPTION, {unknown.front().toStdString()});
    return first + "\n" + LoadString(IDS_CL_TRY_HELP) + "\n";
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
    for (const OptionSpec& spec : kOptions) parser.addOption(QCommandLineOption(Names(spec)));
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.exitStatus = 1;
        result.text = MistakeText(parser);
    } else if (parser.isSet(QStringLiteral("help"))) {
        result.exitStatus = 0;
        result.text = HelpText();
    } else if (parser.isSet(QStringLiteral("version"))) {
        result.exitStatus = 0;
        result.text = std::string("purgix ") + ProgramVersion() + "\n" + LoadString(IDS_CL_LICENCE) + "\n";
    } else {
        result.paths = RawPositionals(argc, argv);
        result.readBack = !parser.isSet(QStringLiteral("no-verify"));
        result.trash = parser.isSet(QStringLiteral("trash"));
        result.freeSpace = parser.isSet(QStringLiteral("free-space"));
        // One run is one job: the trash and other paths together would be
        // two, each with its own confirmation, so the mistake is said instead;
        // the free space is that of one disk, named by one folder on it.
        const auto mistake = [&](MessageId id) {
            result.exitStatus = 1;
            result.text = LoadString(id) + "\n" + LoadString(IDS_CL_TRY_HELP) + "\n";
            result.paths.clear();
            result.trash = result.freeSpace = false;
        };
        if (result.trash && !result.paths.empty()) mistake(IDS_CL_TRASH_WITH_PATHS);
        else if (result.freeSpace && (result.trash || result.paths.size() > 1)) mistake(IDS_CL_FREE_SPACE_PATHS);
    }
    return result;
}

int OptionsEnd(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--") return i;
    return argc;
}

bool AsksForTextOnly(int argc, const char* const* argv) {
    for (int i = 1; i < OptionsEnd(argc, argv); ++i) {
        const std::string_view arg = argv[i];
        for (const OptionSpec& spec : kOptions)
            if (spec.endsWithText && ((*spec.shortName && arg == std::string("-") + spec.shortName) ||
                                      arg == std::string("--") + spec.longName))
                return true;
    }
    return false;
}

std::string PlatformArgument(int argc, const char* const* argv) {
    std::string platform;
    for (int i = 1; i + 1 < OptionsEnd(argc, argv); ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform") platform = argv[++i];
    }
    return platform;
}

}  // namespace purgix
