/*
 * Checks how the program's arguments are read, from the raw argv to the paths and switches of a
 * job. One test runs the built program through a shell, to see its exit status and its standard
 * error; the others call the parsing functions in this process. Parse puts a program name before
 * the arguments, as main would get them, and returns a CommandLine whose exitStatus is empty when
 * a job is to follow, 0 after help or version and 1 after a mistake. Tests that compare translated
 * text hold a locale object for their whole length, since the text is made while parsing.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ui/command_line.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

// The program itself, run with `option`, its standard output sent to
// `out`: the status it ends with, and what it says on standard error.
std::pair<int, std::string> RunProgram(const std::string& option, const std::string& out) {
    const test::TempFolder dir;
    const std::string errors = dir / "stderr";
    // The locale variables are set for this one command, so the error text compared later is in
    // English whatever the caller's environment. `option` and `out` go in unquoted and must be
    // plain words to the shell; the two quoted paths must hold no single quote.
    const std::string command = "LANG=C.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= '" PURGIX_BINARY_DIR "/purgix' " + option +
                                " >" + out + " 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    // system() gives a wait status, not an exit code: an exit with 1 arrives as 256 and
    // WEXITSTATUS turns it back into 1. A shell that was killed or could not be started gives -1,
    // which matches no expected status. The errors are read before `dir` goes out of scope.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadFile(errors)};
}

// As GNU programs do, a text that cannot be written (here to a full disk)
// ends the program with status 1 and a line on standard error.
TEST(CommandLineText, AWriteErrorOnStandardOutputIsAFailure) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // The same option with a working output comes first, so that the failure below can only be
        // due to the device. On /dev/full every write fails with ENOSPC.
        EXPECT_EQ(RunProgram(option, "/dev/null"), std::make_pair(0, std::string()));
        EXPECT_EQ(RunProgram(option, "/dev/full"),
                  std::make_pair(1, std::string("purgix: write error: No space left on device\n")));
    }
}

// Whether `text` has the help line of `names`, its description lined up
// with the others after two spaces at least.
bool HasHelpLine(const std::string& text, const std::string& names, const std::string& description) {
    // Both `names` and `description` are pieces of a regular expression, so callers escape the
    // full stops. The leading line break means that the first line of the text can't match, and a
    // space followed by " +" asks for two spaces or more.
    return std::regex_search(text, std::regex("\n  " + names + "  +" + description + "\n"));
}

CommandLine Parse(std::vector<std::string> args) {
    // Inserted before any pointer is taken: growing the vector afterwards would move the strings
    // and leave argv dangling.
    args.insert(args.begin(), "/usr/bin/purgix");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    // Ends the array as main's argv ends; the count passed below comes from `args` and so leaves
    // the null out.
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, PathsArriveAsTheBytesGiven) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> paths;
    };
    // Only the first "--" is dropped: "a", "--", "--" gives the paths "a" and "--". A lone "-" and
    // an empty argument are kept as paths too.
    const Case cases[] = {
        {{}, {}},
        {{"a.txt", "/tmp/b c"}, {"a.txt", "/tmp/b c"}},
        // not UTF-8: Latin-1 "café", and bytes that start no character
        {{"caf\xe9.txt", "\xff\xfe/x"}, {"caf\xe9.txt", "\xff\xfe/x"}},
        {{"-", "dir"}, {"-", "dir"}},
        {{"--", "-rf", "--help"}, {"-rf", "--help"}},
        {{"a", "--", "--"}, {"a", "--"}},
        {{""}, {""}},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.args);
        EXPECT_EQ(line.exitStatus, std::nullopt) << line.text;
        EXPECT_EQ(line.paths, c.paths) << (c.args.empty() ? std::string("(none)") : c.args.front());
    }
}

TEST(CommandLine, HelpAndVersionPrintAndEnd) {
    auto language = test::English();
    for (const char* option : {"--help", "-h"}) {
        // A path stands before the option, to show that help wins over a job already named.
        const CommandLine line = Parse({"file", option});
        EXPECT_EQ(line.exitStatus, 0) << option;
        EXPECT_TRUE(line.text.starts_with("Usage: purgix [options] [PATH...]\n")) << line.text;
        EXPECT_TRUE(HasHelpLine(line.text, "PATH", "files to shred, or one folder")) << line.text;
        EXPECT_TRUE(HasHelpLine(line.text, "-h, --help", "Show this help and exit\\.")) << line.text;
        EXPECT_TRUE(HasHelpLine(line.text, "-v, --version", "Show the version and exit\\.")) << line.text;
        // The four spaces take the place of "-h, ", so that long options line up whether or not
        // they have a short one.
        EXPECT_TRUE(
            HasHelpLine(line.text, "    --no-verify", "Do not read the last pass back before the files are removed\\."))
            << line.text;
        // every description starts in the same column
        std::set<std::size_t> columns;
        std::istringstream lines(line.text);
        for (std::string row; std::getline(lines, row);)
            if (row.starts_with("  "))  // past the names, which an option without a short one indents
                columns.insert(row.find_first_not_of(' ', row.find("  ", row.find_first_not_of(' '))));
        // Exactly one also fails a text with no indented row at all, where the set would be empty.
        EXPECT_EQ(columns.size(), 1u) << line.text;
        EXPECT_TRUE(line.paths.empty()) << "nothing is to be shredded when only help is asked";
    }
    for (const char* option : {"--version", "-v"}) {
        const CommandLine line = Parse({option});
        EXPECT_EQ(line.exitStatus, 0) << option;
        EXPECT_TRUE(std::regex_search(line.text, std::regex("^purgix [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << line.text;
        EXPECT_NE(line.text.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos) << line.text;
        EXPECT_TRUE(line.text.ends_with("There is NO WARRANTY, to the extent permitted by law.\n")) << line.text;
    }
}

TEST(CommandLine, SpeaksTheInterfaceLanguage) {
    auto language = test::French();
    const std::string help = Parse({"--help"}).text;
    EXPECT_TRUE(help.starts_with("Utilisation : purgix [options] [CHEMIN...]\n")) << help;
    EXPECT_TRUE(HasHelpLine(help, "-h, --help", "Afficher cette aide et quitter\\.")) << help;
    EXPECT_TRUE(HasHelpLine(help, "CHEMIN", "fichiers à détruire, ou un seul répertoire")) << help;
    EXPECT_NE(Parse({"-v"}).text.find("\nLicence GPLv3+ : GNU GPL version 3 ou ultérieure"), std::string::npos);
    const CommandLine mistake = Parse({"--tout"});
    EXPECT_EQ(mistake.exitStatus, 1);
    // Compared whole, as the French text has its own spacing before the colon; the option is named
    // without its dashes.
    EXPECT_EQ(mistake.text, "purgix : option inconnue 'tout'\nEssayez 'purgix --help' pour en savoir plus.\n");
}

// Before Qt takes its options out: what decides between a window and a text.
TEST(CommandLine, TextOnlyAndThePlatformAreSeenInTheRawArguments) {
    struct Case {
        std::vector<std::string> args;
        bool textOnly;
        std::string platform;
        int optionsEnd = -1;  // the index of "--" in args, when there is one
    };
    // The last platform given wins, with one dash or two, and one without a value counts as none.
    // "--help-me" must not pass for "--help".
    const Case cases[] = {
        {{}, false, ""},
        {{"a", "--version"}, true, ""},
        {{"-platform", "offscreen", "-h"}, true, "offscreen"},
        {{"--", "--help"}, false, "", 0},
        // after "--" nothing is an option, Qt's included
        {{"-reverse", "--", "-platform", "vnc", "-v"}, false, "", 1},
        {{"--help-me"}, false, ""},
        {{"-platform", "xcb", "-style", "Fusion", "--platform", "wayland", "f"}, false, "wayland"},
        {{"-reverse", "-platform"}, false, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "purgix");
        // Unlike in Parse, no null ends this array, so the count is its only bound.
        std::vector<const char*> argv;
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        EXPECT_EQ(AsksForTextOnly(static_cast<int>(argv.size()), argv.data()), c.textOnly) << args.size();
        EXPECT_EQ(PlatformArgument(static_cast<int>(argv.size()), argv.data()), c.platform) << args.size();
        // OptionsEnd counts the program name, which `optionsEnd` does not: "--" at 1 in args is
        // expected at 2. Without "--" the end is the whole count.
        EXPECT_EQ(OptionsEnd(static_cast<int>(argv.size()), argv.data()),
                  c.optionsEnd < 0 ? static_cast<int>(argv.size()) : c.optionsEnd + 1)
            << args.size();
    }
}

TEST(CommandLine, NoVerifyTurnsTheReadBackOffForTheRun) {
    EXPECT_TRUE(Parse({"file"}).readBack);
    // The option is tried on either side of the path, since its place must not matter.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--no-verify", "file"}, std::vector<std::string>{"file", "--no-verify"}}) {
        const CommandLine line = Parse(args);
        EXPECT_EQ(line.exitStatus, std::nullopt) << line.text;
        EXPECT_FALSE(line.readBack);
        EXPECT_EQ(line.paths, std::vector<std::string>{"file"});
    }
    // After "--" it is a name like any other.
    const CommandLine named = Parse({"--", "--no-verify"});
    EXPECT_TRUE(named.readBack);
    EXPECT_EQ(named.paths, std::vector<std::string>{"--no-verify"});
    EXPECT_NE(Parse({"--help"}).text.find("--no-verify"), std::string::npos);
}

TEST(CommandLine, TrashAsksForTheTrashsFiles) {
    EXPECT_FALSE(Parse({"file"}).trash);
    const CommandLine line = Parse({"--trash"});
    EXPECT_EQ(line.exitStatus, std::nullopt) << line.text;
    EXPECT_TRUE(line.trash);
    // The trash is asked for by the flag alone; no path stands for it.
    EXPECT_TRUE(line.paths.empty());
    EXPECT_FALSE(Parse({"--", "--trash"}).trash) << "after \"--\" it is a name";
}

TEST(CommandLine, FreeSpaceTakesOneFolderOrNone) {
    auto language = test::English();
    EXPECT_FALSE(Parse({"folder"}).freeSpace);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--free-space", "/media/stick"},
                                                 std::vector<std::string>{"/media/stick", "--free-space"}}) {
        const CommandLine line = Parse(args);
        EXPECT_EQ(line.exitStatus, std::nullopt) << line.text;
        EXPECT_TRUE(line.freeSpace);
        EXPECT_EQ(line.paths, std::vector<std::string>{"/media/stick"});
    }
    // None: the folder browser asks for it.
    const CommandLine none = Parse({"--free-space"});
    EXPECT_TRUE(none.freeSpace);
    EXPECT_TRUE(none.paths.empty());
    EXPECT_FALSE(Parse({"--", "--free-space"}).freeSpace) << "after \"--\" it is a name";
    EXPECT_TRUE(HasHelpLine(Parse({"--help"}).text, "    --free-space FOLDER",
                            "Wipe the free space of the disk that holds FOLDER\\."));
}

TEST(CommandLine, AMistakeIsNamedAndEndsWithStatusOne) {
    auto language = test::English();
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    // `named` is the part of the message that tells the mistakes apart. An unknown option is
    // quoted without its dashes, and "--version=3" fails because the option takes no value.
    const Case cases[] = {
        {{"--shred-all"}, "'shred-all'"},
        {{"file", "-x"}, "'x'"},
        {{"--version=3"}, "--version"},
        // The trash with other paths would be two jobs.
        {{"--trash", "file"}, "--trash shreds the trash alone"},
        {{"folder", "--trash"}, "--trash shreds the trash alone"},
        {{"--trash", "--", "-file"}, "--trash shreds the trash alone"},
        // The free space is that of one disk, and a job of its own.
        {{"--free-space", "a", "b"}, "--free-space takes one directory"},
        {{"--free-space", "--trash"}, "--free-space takes one directory"},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.args);
        EXPECT_EQ(line.exitStatus, 1) << c.named;
        EXPECT_TRUE(line.text.starts_with("purgix: ")) << line.text;
        EXPECT_NE(line.text.find(c.named), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("purgix --help"), std::string::npos) << line.text;
        // A refused command line carries no job: "--trash file" leaves neither the path nor the
        // flag set, so nothing could be destroyed on the strength of half an understood request.
        EXPECT_TRUE(line.paths.empty());
        EXPECT_FALSE(line.trash);
        EXPECT_FALSE(line.freeSpace);
    }
}

}  // namespace
}  // namespace purgix
