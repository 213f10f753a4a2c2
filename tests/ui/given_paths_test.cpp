// Paths handed to the program (command line, drop): which job they make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "ui/given_paths.h"

namespace purgix {
namespace {

using Kind = GivenPaths::Kind;

TEST(ClassifyPaths, FilesOrOneFolderMakeAJobAnythingElseIsRefused) {
    test::TempFolder tree;
    // The second name holds a byte that is not valid UTF-8: paths are plain bytes and must not be
    // decoded on the way.
    const std::string a = tree.File("a"), b = tree.File("bad\xff name");
    const std::string one = tree.Folder("one"), two = tree.Folder("two");
    // A link counts as what it leads to, so a link to a folder makes a folder job. A dangling link
    // still exists itself and counts as a file, not as missing.
    const std::string toFolder = tree.Link(one, "to folder"), toFile = tree.Link(a, "to file");
    const std::string dangling = tree.Link(tree / "nowhere", "dangling"), missing = tree / "missing";
    struct Case {
        std::vector<std::string> paths;
        Kind kind;
        std::string missing;
    };
    // A missing path outweighs a mixture, as in the case with two folders. The same folder twice
    // is still refused. For an empty path only the kind tells, since the missing name is empty
    // too.
    const Case cases[] = {
        {{}, Kind::None, ""},
        {{a}, Kind::Files, ""},
        {{a, b, toFile, dangling}, Kind::Files, ""},
        {{one}, Kind::Folder, ""},
        {{toFolder}, Kind::Folder, ""},
        {{one, a}, Kind::Mixed, ""},
        {{a, one}, Kind::Mixed, ""},
        {{one, two}, Kind::Mixed, ""},
        {{one, one}, Kind::Mixed, ""},
        {{missing}, Kind::Missing, missing},
        {{a, missing, one, two}, Kind::Missing, missing},
        {{a, ""}, Kind::Missing, ""},
    };
    for (const Case& c : cases) {
        const GivenPaths given = ClassifyPaths(c.paths);
        EXPECT_EQ(given.kind, c.kind) << testing::PrintToString(c.paths);
        EXPECT_EQ(given.missing, c.missing) << testing::PrintToString(c.paths);
    }
}

}  // namespace
}  // namespace purgix
