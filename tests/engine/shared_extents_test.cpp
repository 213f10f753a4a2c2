// A file whose blocks a reflink copy shares is named in the storage warning,
// before anything is touched; on a file system that shares nothing, no look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/job_fixture.h"
#include "support/mounted_folder.h"

namespace purgix::test {
namespace {

struct SharingCase {
    const char* label;
    const char* mkfs;
    const char* type;
    const char* size;
    bool shares;  // whether `cp --reflink` shares the blocks there
    friend void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.label; }
};

class SharedExtents : public JobTest, public ::testing::WithParamInterface<SharingCase> {};

TEST_P(SharedExtents, AReflinkedFileIsNamedBeforeTheConfirmation) {
    const SharingCase& c = GetParam();
    MountedFolder disk;
    if (!disk.MountImage(c.mkfs, c.type, c.size)) GTEST_SKIP() << disk.refusal();
    const std::string copied = disk.path() + "/copied.jpg", alone = disk.path() + "/alone.jpg";
    WriteFile(copied, std::string(200000, 'c'));
    WriteFile(alone, std::string(200000, 'a'));
    ASSERT_EQ(std::system(("cp --reflink=auto '" + copied + "' '" + disk.path() + "/copy.jpg' && sync").c_str()), 0);
    // Cancel to the warning, or to the confirmation where there is none: nothing touched.
    host.storageAnswer = false;
    host.countAnswer = false;
    RunFiles({copied, alone});
    if (!c.shares) {
        for (const StorageSummary& summary : host.storageSummaries) EXPECT_EQ(summary.Shared().count, 0u);
    } else {
        ASSERT_EQ(host.storageSummaries.size(), 1u);
        EXPECT_EQ(host.storageSummaries[0].Shared().count, 1u);
        EXPECT_EQ(host.storageSummaries[0].Shared().paths, std::vector<std::string>{copied});
    }
    EXPECT_TRUE(ReadFile(copied) == std::string(200000, 'c')) << "Cancel touched nothing";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SharedExtents, ::testing::Values(
    SharingCase{"btrfs", "mkfs.btrfs -q", "btrfs", "128M", true},
    SharingCase{"xfs_with_reflink", "mkfs.xfs -q -m reflink=1", "xfs", "300M", true},
    SharingCase{"ext4", "mkfs.ext4 -q", "ext4", "128M", false}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace
}  // namespace purgix::test
