// The warning before the confirmation: its counts, and when it is asked for.
#include <gtest/gtest.h>

#include "engine/confirm/storage_warning.h"
#include "support/scripted_host.h"

namespace purgix {
namespace {

const StorageFinding kBtrfs{StorageKind::CopyOnWrite, "btrfs", {}};
const StorageFinding kFlashExt4{StorageKind::Flash, "ext4", {}};
const StorageFinding kFlashBtrfs{StorageKind::Flash, "btrfs", {}};

// Counts come back in a fixed order, not in the order added: CopyOnWrite before Flash, and btrfs
// before ext4 within Flash, although the flash ext4 finding goes in first.
TEST(StorageSummary, CountsEachTypeApartAndHardLinksAlone) {
    StorageSummary summary;
    EXPECT_TRUE(summary.Empty());
    summary.AddTarget({}, 1, "/d/f");
    EXPECT_TRUE(summary.Empty());
    summary.AddTarget({kFlashExt4}, 1, "/d/f");
    // One target with two findings counts once under each, and btrfs under two kinds makes two
    // entries.
    summary.AddTarget({kFlashBtrfs, kBtrfs}, 1, "/d/f");
    summary.AddTarget({kFlashExt4}, 1, "/d/f");
    // With no finding but a link count of 2, this target raises only HardLinked(), so Counts()
    // stays at three entries.
    summary.AddTarget({}, 2, "/d/f");
    ASSERT_EQ(summary.Counts().size(), 3u);
    EXPECT_EQ(summary.Counts()[0].finding, kBtrfs);
    EXPECT_EQ(summary.Counts()[1].finding, kFlashBtrfs);
    EXPECT_EQ(summary.Counts()[2].finding, kFlashExt4);
    EXPECT_EQ(summary.Counts()[2].targets, 2u);
    EXPECT_EQ(summary.HardLinked(), 1u);
    EXPECT_EQ(summary.HardLinkedPaths(), std::vector<std::string>{"/d/f"});
    EXPECT_TRUE(summary.HasFlash());
    // Both flash entries go, whatever their file system type, and the copy-on-write one stays.
    summary.ForgetFlash();
    EXPECT_FALSE(summary.HasFlash());
    ASSERT_EQ(summary.Counts().size(), 1u);
    EXPECT_EQ(summary.Counts()[0].finding, kBtrfs);
}

// The files with other names are counted, all, and named, the first twenty.
TEST(StorageSummary, NamesTheFirstTwentyFilesWithOtherNames) {
    StorageSummary summary;
    // File 5 has a single name, so 22 of the 23 count. The twenty named are 0 to 4 and 6 to 20,
    // which puts "/d/6" at index 5; 21 and 22 are only counted.
    for (int i = 0; i < 23; ++i) summary.AddTarget({}, i == 5 ? 1 : 2, "/d/" + std::to_string(i));
    EXPECT_EQ(summary.HardLinked(), 22u);
    ASSERT_EQ(summary.HardLinkedPaths().size(), StorageSummary::kHardLinkedNamed);
    EXPECT_EQ(summary.HardLinkedPaths().front(), "/d/0");
    EXPECT_EQ(summary.HardLinkedPaths()[5], "/d/6");
    EXPECT_EQ(summary.HardLinkedPaths().back(), "/d/20");
}

TEST(StorageWarning, ShownWhenThereIsSomethingToSayAndFlashOnlyWhileWanted) {
    StorageSummary flashOnly;
    flashOnly.AddTarget({kFlashExt4}, 1, "/d/f");
    // A copy, so the hard link added next leaves flashOnly without one.
    StorageSummary flashAndLinks = flashOnly;
    flashAndLinks.AddTarget({}, 2, "/d/f");
    StorageSummary linksOnly;
    linksOnly.AddTarget({}, 2, "/d/f");

    struct Case {
        const char* label;
        StorageSummary summary;
        bool wantsFlash;
        bool answer;
        bool expected;
        bool shown;
        bool withFlash;
    };
    // In both rows where nothing is shown the scripted answer is false yet true is expected:
    // without a question, the result must not come from the host's answer.
    const Case cases[] = {
        {"nothing found", StorageSummary(), true, false, true, false, false},
        {"flash, wanted", flashOnly, true, true, true, true, true},
        {"flash, wanted, cancelled", flashOnly, true, false, false, true, true},
        {"flash, no longer wanted", flashOnly, false, false, true, false, false},
        {"flash no longer wanted, hard links still told", flashAndLinks, false, false, false, true, false},
        {"hard links only", linksOnly, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScriptedHost host;
        host.wantsFlashWarnings = c.wantsFlash;
        host.storageAnswer = c.answer;
        EXPECT_EQ(WarnAboutStorage(host, c.summary), c.expected);
        // Asserted, since the checks below index the first summary.
        ASSERT_EQ(host.storageSummaries.size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(host.storageSummaries[0].HasFlash(), c.withFlash);
        EXPECT_EQ(host.storageSummaries[0].HardLinked(), c.summary.HardLinked());
        EXPECT_EQ(host.calls.size(), 1u);
    }
}

}  // namespace
}  // namespace purgix
