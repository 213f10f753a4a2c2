// The warning before the confirmation: its counts, and when it is asked for.
#include <gtest/gtest.h>

#include "engine/storage_warning.h"
#include "support/scripted_host.h"

namespace purgix {
namespace {

const StorageFinding kBtrfs{StorageKind::CopyOnWrite, "btrfs"};
const StorageFinding kFlashExt4{StorageKind::Flash, "ext4"};
const StorageFinding kFlashBtrfs{StorageKind::Flash, "btrfs"};

TEST(StorageSummary, CountsEachTypeApartAndHardLinksAlone) {
    StorageSummary summary;
    EXPECT_TRUE(summary.Empty());
    summary.AddTarget({}, 1);
    EXPECT_TRUE(summary.Empty());
    summary.AddTarget({kFlashExt4}, 1);
    summary.AddTarget({kFlashBtrfs, kBtrfs}, 1);
    summary.AddTarget({kFlashExt4}, 1);
    summary.AddTarget({}, 2);
    ASSERT_EQ(summary.Counts().size(), 3u);
    EXPECT_EQ(summary.Counts()[0].finding, kBtrfs);
    EXPECT_EQ(summary.Counts()[1].finding, kFlashBtrfs);
    EXPECT_EQ(summary.Counts()[2].finding, kFlashExt4);
    EXPECT_EQ(summary.Counts()[2].targets, 2u);
    EXPECT_EQ(summary.HardLinked(), 1u);
    EXPECT_TRUE(summary.HasFlash());
    summary.ForgetFlash();
    EXPECT_FALSE(summary.HasFlash());
    ASSERT_EQ(summary.Counts().size(), 1u);
    EXPECT_EQ(summary.Counts()[0].finding, kBtrfs);
}

TEST(StorageWarning, ShownWhenThereIsSomethingToSayAndFlashOnlyWhileWanted) {
    StorageSummary flashOnly;
    flashOnly.AddTarget({kFlashExt4}, 1);
    StorageSummary flashAndLinks = flashOnly;
    flashAndLinks.AddTarget({}, 2);
    StorageSummary linksOnly;
    linksOnly.AddTarget({}, 2);

    struct Case {
        const char* label;
        StorageSummary summary;
        bool wantsFlash;
        bool answer;
        bool expected;
        bool shown;
        bool withFlash;
    };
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
        ASSERT_EQ(host.storageSummaries.size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(host.storageSummaries[0].HasFlash(), c.withFlash);
        EXPECT_EQ(host.storageSummaries[0].HardLinked(), c.summary.HardLinked());
        EXPECT_EQ(host.calls.size(), 1u);
    }
}

}  // namespace
}  // namespace purgix
