// The warning before the confirmation: its counts, its text in both
// languages, and when it is shown.
#include <gtest/gtest.h>

#include "engine/storage_warning.h"
#include "res/catalogue.h"
#include "support/scoped_environment.h"
#include "support/scripted_host.h"

namespace purgix {
namespace {

const StorageFinding kBtrfs{StorageKind::CopyOnWrite, "btrfs"};
const StorageFinding kNfs{StorageKind::NetworkOrUserSpace, "nfs4"};
const StorageFinding kOverlay{StorageKind::Overlay, "overlay"};
const StorageFinding kTmpfs{StorageKind::Memory, "tmpfs"};
const StorageFinding kFlashExt4{StorageKind::Flash, "ext4"};
const StorageFinding kFlashBtrfs{StorageKind::Flash, "btrfs"};

// Seven targets: four on btrfs on flash (two of them with other names), one
// on nfs4, one on tmpfs, one on an overlay; the nfs4 and tmpfs ones were
// added first, so the order of the text is not the order of the job.
StorageSummary MixedJob() {
    StorageSummary summary;
    summary.AddTarget({kNfs}, 1);
    summary.AddTarget({kTmpfs}, 1);
    for (std::uint64_t links : {2, 1, 3, 1}) summary.AddTarget({kBtrfs, kFlashBtrfs}, links);
    summary.AddTarget({kOverlay}, 1);
    return summary;
}

TEST(StorageWarning, TextNamesEveryKindTypeAndCountInBothLanguages) {
    struct Case {
        Language language;
        const char* expected;
    };
    const Case cases[] = {
        {Language::English,
         "ATTENTION : Overwriting may not destroy all the old data !\n"
         "\n"
         "Copy-on-write or log-structured file system (btrfs), 4 file(s) : old copies of the data may stay "
         "on the disk.\n"
         "Network or user-space file system (nfs4), 1 file(s) : nobody knows where the data is really "
         "written.\n"
         "Overlay file system (overlay), 1 file(s) : the original file of the lower layer stays untouched.\n"
         "File system in memory (tmpfs), 1 file(s) : old data may stay in memory or in the swap.\n"
         "Flash storage (btrfs), 4 file(s) : the disk itself may keep old blocks out of reach.\n"
         "2 file(s) with other names (hard links) : the data is destroyed under those names too, but the "
         "names remain.\n"
         "\n"
         "Do you want to go on ?"},
        {Language::French,
         "ATTENTION : La réécriture peut ne pas détruire toutes les anciennes données !\n"
         "\n"
         "Système de fichiers en copie sur écriture ou structuré en journal (btrfs), 4 fichier(s) : "
         "d'anciennes copies des données peuvent rester sur le disque.\n"
         "Système de fichiers réseau ou en espace utilisateur (nfs4), 1 fichier(s) : personne ne sait où "
         "les données sont vraiment écrites.\n"
         "Système de fichiers superposé (overlay), 1 fichier(s) : le fichier d'origine de la couche "
         "inférieure reste intact.\n"
         "Système de fichiers en mémoire (tmpfs), 1 fichier(s) : les anciennes données peuvent rester en "
         "mémoire ou dans le fichier d'échange.\n"
         "Mémoire flash (btrfs), 4 fichier(s) : le disque lui-même peut garder d'anciens blocs hors "
         "d'atteinte.\n"
         "2 fichier(s) avec d'autres noms (liens physiques) : les données sont aussi détruites sous ces "
         "noms, mais les noms restent.\n"
         "\n"
         "Voulez-vous continuer ?"},
    };
    for (const Case& c : cases) {
        test::ScopedLocale language(c.language);
        EXPECT_EQ(StorageWarningText(MixedJob()), c.expected);
    }
}

TEST(StorageWarning, EveryNewMessageHasBothTexts) {
    for (unsigned id = IDS_STORAGE_WARNING; id <= IDS_FLASH_OPT_OUT; ++id) {
        EXPECT_FALSE(MessageText(id, Language::English).empty()) << id;
        EXPECT_FALSE(MessageText(id, Language::French).empty()) << id;
        EXPECT_NE(MessageText(id, Language::English), MessageText(id, Language::French)) << id;
    }
}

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
    test::ScopedLocale language = test::English();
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
        MessageAnswer answer;
        MessageAnswer expected;
        bool shown;
        bool offerFlashOptOut;
    };
    const Case cases[] = {
        {"nothing found", StorageSummary(), true, MessageAnswer::Cancel, MessageAnswer::Ok, false, false},
        {"flash, wanted", flashOnly, true, MessageAnswer::Ok, MessageAnswer::Ok, true, true},
        {"flash, wanted, cancelled", flashOnly, true, MessageAnswer::Cancel, MessageAnswer::Cancel, true, true},
        {"flash, no longer wanted", flashOnly, false, MessageAnswer::Cancel, MessageAnswer::Ok, false, false},
        {"flash no longer wanted, hard links still told", flashAndLinks, false, MessageAnswer::Cancel,
         MessageAnswer::Cancel, true, false},
        {"hard links only", linksOnly, true, MessageAnswer::Ok, MessageAnswer::Ok, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScriptedHost host;
        host.wantsFlashWarnings = c.wantsFlash;
        host.storageAnswer = c.answer;
        EXPECT_EQ(WarnAboutStorage(host, c.summary), c.expected);
        ASSERT_EQ(host.storageWarnings.size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(host.storageWarnings[0].offerFlashOptOut, c.offerFlashOptOut);
        EXPECT_EQ(host.storageWarnings[0].text.find("Flash storage") != std::string::npos, c.offerFlashOptOut);
        EXPECT_TRUE(host.messages.empty());
    }
}

}  // namespace
}  // namespace purgix
