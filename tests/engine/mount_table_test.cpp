// The one reader of /proc/self/mountinfo: fields split on single spaces,
// option lists on commas, and every octal escape undone, so that no byte a
// mount point may hold shifts the fields after it.
#include "engine/sys/mount_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace purgix {
namespace {

struct LineCase {
    const char* label;
    std::string line;  // as the kernel writes it
    std::string point;
    std::string root;
    std::string type;
    std::string source;
    std::vector<std::string> options;
};

TEST(MountTable, EveryEscapeTheKernelWritesIsUndoneAndNoOtherByteShiftsAField) {
    const std::string rest = " - ext4 /dev/sda1 rw,discard";
    const std::vector<std::string> usual = {"rw", "relatime", "rw", "discard"};
    const LineCase cases[] = {
        {"plain", "36 35 8:1 / /mnt rw,relatime shared:1" + rest, "/mnt", "/", "ext4", "/dev/sda1", usual},
        {"space", "36 35 8:1 / /mnt/a\\040b rw,relatime" + rest, "/mnt/a b", "/", "ext4", "/dev/sda1", usual},
        {"tab", "36 35 8:1 / /mnt/a\\011b rw,relatime" + rest, "/mnt/a\tb", "/", "ext4", "/dev/sda1", usual},
        {"new line", "36 35 8:1 / /mnt/a\\012b rw,relatime" + rest, "/mnt/a\nb", "/", "ext4", "/dev/sda1", usual},
        {"backslash", "36 35 8:1 / /mnt/a\\134b rw,relatime" + rest, "/mnt/a\\b", "/", "ext4", "/dev/sda1", usual},
        {"carriage return", "36 35 8:1 / /mnt/a\rb rw,relatime" + rest, "/mnt/a\rb", "/", "ext4", "/dev/sda1", usual},
        {"vertical tab", "36 35 8:1 / /mnt/a\vb rw,relatime" + rest, "/mnt/a\vb", "/", "ext4", "/dev/sda1", usual},
        {"form feed", "36 35 8:1 / /mnt/a\fb rw,relatime" + rest, "/mnt/a\fb", "/", "ext4", "/dev/sda1", usual},
        {"escape at the end", "36 35 8:1 / /mnt/a\\040 rw,relatime" + rest, "/mnt/a ", "/", "ext4", "/dev/sda1", usual},
        {"a backslash that escapes nothing", "36 35 8:1 / /mnt/a\\9b rw,relatime" + rest, "/mnt/a\\9b", "/", "ext4",
         "/dev/sda1", usual},
        {"bind mount of a folder with two optional fields",
         "40 35 8:1 /srv/a\\040b /mnt/x rw shared:2 master:1 - ext4 /dev/sda1 rw",
         "/mnt/x",
         "/srv/a b",
         "ext4",
         "/dev/sda1",
         {"rw", "rw"}},
        {"no optional field, a FUSE server's type",
         "41 35 0:52 / /home/me/remote rw,nosuid - fuse.sshfs me@host:/ rw",
         "/home/me/remote",
         "/",
         "fuse.sshfs",
         "me@host:/",
         {"rw", "nosuid", "rw"}},
        {"a comma in an option's value",
         "42 35 0:53 / /n rw - nfs4 srv:/a\\040b rw,opt=a\\054b",
         "/n",
         "/",
         "nfs4",
         "srv:/a b",
         {"rw", "rw", "opt=a,b"}},
    };
    for (const LineCase& c : cases) {
        const std::optional<MountEntry> entry = ParseMountLine(c.line);
        ASSERT_TRUE(entry) << c.label;
        EXPECT_EQ(entry->point, c.point) << c.label;
        EXPECT_EQ(entry->root, c.root) << c.label;
        EXPECT_EQ(entry->type, c.type) << c.label;
        EXPECT_EQ(entry->source, c.source) << c.label;
        EXPECT_EQ(entry->options, c.options) << c.label;
    }
    const std::optional<MountEntry> numbered = ParseMountLine("36 35 8:1 / /mnt/a\fb rw" + rest);
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->id, 36u);
    EXPECT_EQ(numbered->parent, 35u);
    EXPECT_EQ(numbered->device, "8:1");
    EXPECT_TRUE(numbered->HasOption("discard")) << "the options after a form feed are still its own";
}

TEST(MountTable, LinesThatAreNoMountsAreLeftOut) {
    for (const std::string line :
         {"", "36 35 8:1 / /mnt rw", "36 35 8:1 / /mnt rw shared:1 - ext4", "x 35 8:1 / /mnt rw - ext4 /dev/sda1 rw"})
        EXPECT_FALSE(ParseMountLine(line)) << line;
    test::TempFolder dir;
    test::WriteFile(
        dir / "mountinfo",
        "36 35 8:1 / / rw - ext4 /dev/sda1 rw\nnot a mount\n37 36 0:5 / /mnt/a\\040b rw - tmpfs tmpfs rw\n");
    EXPECT_EQ(MountPointsOf(dir / "mountinfo"), (std::vector<std::string>{"/", "/mnt/a b"}));
}

TEST(MountTable, TheSystemsOwnTableHoldsTheRoot) {
    bool root = false;
    for (const MountEntry& mount : ReadMountTable()) root = root || mount.point == "/";
    EXPECT_TRUE(root);
}

}  // namespace
}  // namespace purgix
