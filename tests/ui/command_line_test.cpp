#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ui/command_line.h"

namespace purgix {
namespace {

CommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/purgix");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, PathsArriveAsTheBytesGiven) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> paths;
    };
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
    for (const char* option : {"--help", "-h"}) {
        const CommandLine line = Parse({"file", option});
        EXPECT_EQ(line.exitStatus, 0) << option;
        EXPECT_TRUE(line.text.starts_with("Usage: purgix [options] [PATH...]\n")) << line.text;
        EXPECT_NE(line.text.find("files to shred, or one folder"), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("--version"), std::string::npos) << line.text;
        EXPECT_TRUE(line.paths.empty()) << "nothing is to be shredded when only help is asked";
    }
    for (const char* option : {"--version", "-v"}) {
        const CommandLine line = Parse({option});
        EXPECT_EQ(line.exitStatus, 0) << option;
        EXPECT_TRUE(std::regex_match(line.text, std::regex("purgix [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << line.text;
    }
}

TEST(CommandLine, NoVerifyTurnsTheReadBackOffForTheRun) {
    EXPECT_TRUE(Parse({"file"}).readBack);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--no-verify", "file"},
                                                 std::vector<std::string>{"file", "--no-verify"}}) {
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

TEST(CommandLine, AMistakeIsNamedAndEndsWithStatusOne) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const Case cases[] = {
        {{"--shred-all"}, "'shred-all'"},
        {{"file", "-x"}, "'x'"},
        {{"--version=3"}, "--version"},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.args);
        EXPECT_EQ(line.exitStatus, 1) << c.named;
        EXPECT_TRUE(line.text.starts_with("purgix: ")) << line.text;
        EXPECT_NE(line.text.find(c.named), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("purgix --help"), std::string::npos) << line.text;
        EXPECT_TRUE(line.paths.empty());
    }
}

}  // namespace
}  // namespace purgix
