// The words of a job's boxes and progress lines, in both languages, byte
// for byte: they are made in one place, and pinned here.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "res/catalogue.h"
#include "support/scoped_environment.h"
#include "ui/job_words.h"

namespace purgix {
namespace {

// The third field names the file system inside an image file. It stays empty in these five
// findings, and the vfat test further down fills it.
const StorageFinding kBtrfs{StorageKind::CopyOnWrite, "btrfs", {}};
const StorageFinding kNfs{StorageKind::NetworkOrUserSpace, "nfs4", {}};
const StorageFinding kOverlay{StorageKind::Overlay, "overlay", {}};
const StorageFinding kTmpfs{StorageKind::Memory, "tmpfs", {}};
// The same type name under another kind: a target given both this finding and kBtrfs is counted
// once in the copy-on-write line and once in the flash line.
const StorageFinding kFlashBtrfs{StorageKind::Flash, "btrfs", {}};

// Seven targets: four on btrfs on flash (two of them with other names), one
// on nfs4, one on tmpfs, one on an overlay; the nfs4 and tmpfs ones were
// added first, so the order of the text is not the order of the job.
StorageSummary MixedJob() {
    // Returns a fresh summary at each call, so the two language cases cannot influence each other
    // through it.
    StorageSummary summary;
    summary.AddTarget({kNfs}, 1, "/net/n");
    summary.AddTarget({kTmpfs}, 1, "/tmp/t");
    int i = 0;
    // The link counts go to /b/1, /b/2, /b/3 and /b/4 in turn. A count above one means other names
    // exist, so /b/1 (2 links) and /b/3 (3 links) are the two paths the warning has to list.
    for (std::uint64_t links : {2, 1, 3, 1})
        summary.AddTarget({kBtrfs, kFlashBtrfs}, links, "/b/" + std::to_string(++i));
    // Added last, yet its line is expected before the tmpfs one: the text goes by kind, not by the
    // order of the calls.
    summary.AddTarget({kOverlay}, 1, "/o/o");
    return summary;
}

// Compares the whole text, so a change of wording, of the order of the kinds, or of a blank line
// fails here. A new storage kind needs its line in both expected strings if MixedJob is given a
// target of that kind.
TEST(JobWords, StorageWarningNamesEveryKindTypeAndCountInBothLanguages) {
    struct Case {
        Language language;
        const char* expected;
    };
    // The counts add up to more than the seven targets: 4 + 1 + 1 + 1 + 4 is 11, because the four
    // btrfs files appear under copy-on-write and again under flash.
    const Case cases[] = {
        {Language::English,
         "ATTENTION : Overwriting may not destroy all the old data !\n"
         "\n"
         "Copy-on-write or log-structured file system (btrfs), 4 file(s) : old copies of the data may stay "
         "on the disk.\n"
         "Network or user-space file system (nfs4), 1 file(s) : nobody knows where the data is really "
         "written.\n"
         "Overlay file system (overlay), 1 file(s) : the original file of the lower layer stays untouched.\n"
         "File system in memory (tmpfs), 1 file(s) : old data may stay in memory or in swap.\n"
         "Flash storage (btrfs), 4 file(s) : the disk itself may keep old blocks out of reach.\n"
         "2 file(s) with other names (hard links) : the data is destroyed under those names too, but the "
         "names remain.\n"
         "/b/1\n"
         "/b/3\n"
         "\n"
         "Do you want to go on ?"},
        {Language::French,
         "ATTENTION : La réécriture peut ne pas détruire toutes les anciennes données !\n"
         "\n"
         "Système de fichiers en copie sur écriture ou à structure de journal (btrfs), 4 fichier(s) : "
         "d'anciennes copies des données peuvent rester sur le disque.\n"
         "Système de fichiers réseau ou en espace utilisateur (nfs4), 1 fichier(s) : personne ne sait où "
         "les données sont vraiment écrites.\n"
         "Système de fichiers superposé (overlay), 1 fichier(s) : le fichier d'origine de la couche "
         "inférieure reste intact.\n"
         "Système de fichiers en mémoire (tmpfs), 1 fichier(s) : les anciennes données peuvent rester en "
         "mémoire ou dans l'espace d'échange (swap).\n"
         "Mémoire flash (btrfs), 4 fichier(s) : le disque lui-même peut garder d'anciens blocs hors "
         "d'atteinte.\n"
         "2 fichier(s) avec d'autres noms (liens physiques) : les données sont aussi détruites sous ces "
         "noms, mais les noms restent.\n"
         "/b/1\n"
         "/b/3\n"
         "\n"
         "Voulez-vous continuer ?"},
    };
    for (const Case& c : cases) {
        // StorageWarningText takes no language argument: it uses the one in force when it is
        // called. The scope object therefore has to be alive around the call, and it ends with
        // each round of the loop.
        test::ScopedLocale language(c.language);
        EXPECT_EQ(StorageWarningText(MixedJob()), c.expected);
    }
}

// A folder on a vfat image that lies in memory: the warning names both.
TEST(JobWords, StorageWarningNamesTheFolderAndTheFileSystemOfItsImage) {
    // Two targets with the same finding must fold into one line with a count of 2, not give two
    // lines of 1.
    StorageSummary summary;
    // The second field is the file system that holds the image, the third the one inside it. The
    // sentence turns them round: "vfat in an image file on tmpfs".
    summary.AddTarget({{StorageKind::Memory, "tmpfs", "vfat"}}, 1, "/media/stick/a");
    summary.AddTarget({{StorageKind::Memory, "tmpfs", "vfat"}}, 1, "/media/stick/b");
    // clang-format off
    const struct { const char* code; const char* line; } cases[] = {
        {"en", "File system in memory (vfat in an image file on tmpfs), 2 file(s) : "},
        {"fr", "Système de fichiers en mémoire (vfat dans un fichier image sur tmpfs), 2 fichier(s) : "},
        {"de", "Dateisystem im Arbeitsspeicher (vfat in einer Abbilddatei auf tmpfs), 2 Datei(en): "},
        {"es", "Sistema de archivos en memoria (vfat en un archivo de imagen sobre tmpfs), 2 archivo(s): "},
    };
    // clang-format on
    for (const auto& c : cases) {
        test::ScopedLocale language = test::LocaleOf(c.code);
        // Looks for the start of the line alone, since what follows the colon is pinned elsewhere.
        // The German and Spanish lines have no space before the colon, the English and French ones
        // do.
        EXPECT_NE(StorageWarningText(summary).find(c.line), std::string::npos) << c.code;
    }
}

// Walks the message numbers instead of a list of names, so a message added inside one of the
// ranges is checked without touching this test. It relies on the ids of a range being consecutive,
// with a text for each number between the two bounds.
TEST(JobWords, EveryStorageMessageHasBothTexts) {
    std::vector<unsigned> ids;
    for (unsigned id = IDS_STORAGE_WARNING; id <= IDS_FLASH_OPT_OUT; ++id) ids.push_back(id);
    // and those of what the files leave elsewhere
    for (unsigned id = IDS_CONFIRM_LEFTOVERS; id <= IDS_JOURNAL_FAILED; ++id) ids.push_back(id);
    // These two are added by name, so the check covers them wherever their numbers lie.
    ids.push_back(IDS_STORAGE_SHARED);
    ids.push_back(IDS_STORAGE_IMAGE_ON);
    for (const unsigned id : ids) {
        EXPECT_FALSE(MessageText(id, Language::English).empty()) << id;
        EXPECT_FALSE(MessageText(id, Language::French).empty()) << id;
        // Differing texts show that the French entry is not the English one copied or handed back
        // in its place. A message that reads the same in both languages would fail here, so it
        // cannot be given a number inside these ranges.
        EXPECT_NE(MessageText(id, Language::English), MessageText(id, Language::French)) << id;
    }
}

// The boxes of a job, as the person reads them; one file keeps the plural.
TEST(JobWords, QuestionsAndEventsInBothLanguages) {
    // The name holds a percent sign followed by a space, and letters of two bytes each. If a path
    // were ever used as a format pattern instead of an argument, or cut by bytes, the expected
    // "100% été.txt" would come out changed.
    const std::string path = "/home/ann/100% été.txt";
    JobReport report;
    // Larger than 32 bits can hold: a count cut to an unsigned 32-bit number would show 705032704
    // instead of 5000000000.
    report.filesDestroyed = 5'000'000'000;
    report.charactersWritten = 1055;
    // 3.25 has an exact binary form, so the two decimals do not depend on rounding. The French
    // summary is expected to keep the point, "3.25 s", rather than a decimal comma.
    report.seconds = 3.25;
    struct Case {
        Language language;
        std::vector<std::string> expected;
    };
    // The strings stand in the same order as the calls that fill the vector "made" below. A text
    // added to one must be added at the same place in the other, and in both languages.
    const Case cases[] = {
        {Language::English,
         {"In the directory : /home/ann\n\n1 files to delete !\nDo you wish to proceed ?\n\nATTENTION : There is no "
          "way back !!!",
          "Impossible to open : /home/ann/100% été.txt !\nDo you want to go on ?", "Do you realy want to stop ?",
          "Impossible to write to the file :\n/home/ann/100% été.txt !",
          "Number of destroyed files : 5000000000\nNumber of bytes written : 1055\nElapsed time : 3.25 s",
          "Do not warn me again about flash storage", "Process N 12", "File : /home/ann/100% été.txt",
          "Too many directories to hold open at once !\nPlease, choose the files of fewer directories.\nNothing "
          "has been deleted.",
          "Not enough memory to count so many files !\nPlease, choose fewer files.\nNothing has been deleted.",
          "Checking the last pass"}},
        {Language::French,
         {"Dans le répertoire : /home/ann\n\n1 fichiers à détruire !\nVoulez-vous lancer le traitement ?\n\nATTENTION "
          ": Pas de retour en arrière !!!",
          "Impossible d'ouvrir : /home/ann/100% été.txt !\nVoulez-vous continuer ?", "Voulez-vous vraiment arrêter ?",
          "Impossible d'ecrire dans le fichier :\n/home/ann/100% été.txt !",
          "Nombre de fichiers détruis : 5000000000\nNombre d'octets ecrits : 1055\nTemps écoulé : 3.25 s",
          "Ne plus m'avertir pour la mémoire flash", "Passe No 12", "Fichier : /home/ann/100% été.txt",
          "Trop de répertoires à garder ouverts en même temps !\nChoisissez les fichiers de moins de "
          "répertoires.\nRien n'a été effacé.",
          "Pas assez de mémoire pour compter autant de fichiers !\nChoisissez moins de fichiers.\nRien n'a été "
          "effacé.",
          "Vérification de la dernière passe"}},
    };
    for (const Case& c : cases) {
        test::ScopedLocale language(c.language);
        // clang-format off
        const std::vector<std::string> made = {
            ConfirmCountText({1, {path}, 1, "/home/ann"}), OpenFailedText(path),         StopQuestionText(),         WriteFailedText(path),
            SummaryText(report), FlashOptOutText(),            PassLineText({12, path}),   FileLineText({12, path}),
            CountFailureText(CountFailure::TooManyFolders),     CountFailureText(CountFailure::OutOfMemory),
            PassLineText({12, path, JobPosition::Stage::ReadBack})};
        // Comparing whole vectors lets one failure show the index of the first text that differs,
        // and a missing or additional text fails as well.
        EXPECT_EQ(made, c.expected);
        // clang-format on
        EXPECT_EQ(FileLineText({1, ""}), "") << "no file line before the first file";
    }
}

// The box after the summary names at most twenty files, each with its
// reason, and counts the rest.
// After the summary: what went beside the files, only the kinds there were,
// then the files left; nothing when there is neither.
TEST(JobWords, WhatWentBesideTheFilesComesBeforeWhatWasLeft) {
    // This one report is changed step by step through the whole test, so each expected text
    // depends on the assignments made before it.
    JobReport report;
    report.filesDestroyed = 3;
    // Destroyed files alone give no second box: their number belongs to the summary. No language
    // is set yet, as an empty text needs none.
    EXPECT_EQ(AfterSummaryText(report), "");
    // In order: thumbnails, recent-file entries, trash information files, and a fourth count for
    // FAT folders that is left out here and so stays zero. The 0 in the middle must leave no line
    // behind.
    report.elsewhere = {4, 0, 1};
    {
        test::ScopedLocale language(Language::English);
        EXPECT_EQ(AfterSummaryText(report), "Destroyed beside the files :\n4 thumbnails\n1 trash information file");
        report.leftAlone = {{"/d/thumb.png", LeftReason::CouldNotDelete}};
        // The tail is made by LeftAloneText itself, so this checks the order of the two parts and
        // the blank line between them. The wording of the list is pinned in tests of its own.
        EXPECT_EQ(AfterSummaryText(report), "Destroyed beside the files :\n4 thumbnails\n1 trash information file\n\n" +
                                                LeftAloneText(report.leftAlone));
        // Two files, no paths to show, one folder, "/d", and no leftovers to take along. With
        // nothing more to say, the confirmation must equal the bare count question.
        TargetsToConfirm targets{2, {}, 1, "/d", false};
        EXPECT_EQ(ConfirmationText(targets), ConfirmCountText(targets));
        // Turning the flag on adds one paragraph after the question, and nothing in the question
        // itself changes.
        targets.withLeftovers = true;
        EXPECT_EQ(ConfirmationText(targets),
                  ConfirmCountText(targets) +
                      "\n\nTheir thumbnails, their recent-file entries and their trash information go with them.");
        // Switched off again so that the paragraph on refill files is tested by itself. With the
        // flag still on, the leftovers sentence would be in the text too and the comparison would
        // fail.
        targets.withLeftovers = false;
        // The number in the sentence comes from the length of this list: two paths give "2 empty
        // files", followed by one path a line.
        targets.refillLeftovers = {"/d/QZAAAAAA.ZZZ", "/d/QZAAAAAB.ZZZ"};
        EXPECT_EQ(ConfirmationText(targets),
                  ConfirmCountText(targets) +
                      "\n\nAmong them, 2 empty files are not yours : an interrupted Purgix job left them while writing "
                      "over the deleted names of a FAT folder :\n/d/QZAAAAAA.ZZZ\n/d/QZAAAAAB.ZZZ");
    }
    {
        test::ScopedLocale language(Language::French);
        // The list of files left was filled in the English block and would otherwise follow the
        // French text.
        report.leftAlone.clear();
        report.elsewhere = {0, 2, 0};
        // The literal is split after the accented letter on purpose. A hexadecimal escape takes in
        // each hex digit that follows, so the "e" of "es" and the "c" of "cents" would be read as
        // part of \xa9 if they stood in the same literal.
        EXPECT_EQ(AfterSummaryText(report),
                  "D\xc3\xa9truits en plus des fichiers :\n2 entr\xc3\xa9"
                  "es de fichiers r\xc3\xa9"
                  "cents");
        // The fourth count is the FAT folders, here with the singular "1 dossier FAT". The English
        // case below has 2 for the plural, and 1 thumbnail for that singular.
        report.elsewhere = {0, 0, 0, 1};
        EXPECT_EQ(AfterSummaryText(report),
                  "D\xc3\xa9truits en plus des fichiers :\nles anciens noms dans 1 dossier FAT");
    }
    {
        test::ScopedLocale language(Language::English);
        report.elsewhere = {1, 0, 0, 2};
        EXPECT_EQ(AfterSummaryText(report),
                  "Destroyed beside the files :\n1 thumbnail\nthe old names in 2 FAT folders");
    }
}

// Files whose blocks another copy shares are counted and named by name.
TEST(JobWords, SharedFilesAreNamedInTheStorageWarning) {
    test::ScopedLocale language(Language::English);
    // No target is added, so the summary holds shared files and no storage finding. Those files
    // alone are enough to produce a warning.
    StorageSummary summary;
    summary.AddShared("/srv/photo.jpg");
    summary.AddShared("/srv/scan.pdf");
    // The frame of the warning is taken from the catalogue through Format, and the part about
    // shared files is written out. A new wording of the frame therefore leaves this test standing,
    // while a change in the shared part breaks it.
    EXPECT_EQ(
        StorageWarningText(summary),
        Format(IDS_STORAGE_WARNING, {std::string("2 files share their blocks with another copy (a reflink copy or "
                                                 "a snapshot), which keeps their old data :\n/srv/photo.jpg\n"
                                                 "/srv/scan.pdf")}));
}

// The journals: the question names each file system; after the summary,
// those erased are counted and each one left has its line and its reason.
TEST(JobWords, JournalsAskedAboutAndToldOneLineEach) {
    // A journal place is its device, its mount point and its file system type. The lines name the
    // first two, as in "/dev/sda2 (mounted on /home)".
    const JournalPlace home{"/dev/sda2", "/home", "ext4"}, data{"/dev/sdb1", "/srv/data", "xfs"};
    JobReport report;
    report.journalsErased = 1;
    // The xfs place is put first although the question below lists it second: the lines on
    // journals left must follow this list, /dev/sdb1 before /dev/sda2.
    report.journalsLeft = {{data, JournalOutcome::NoOnlineErase}, {home, JournalOutcome::NotAuthorised}};
    {
        test::ScopedLocale language(Language::English);
        // One line for each place in the order given. The question is made from the places alone,
        // without any report.
        EXPECT_EQ(JournalQuestionText({home, data}),
                  "The journals of these file systems may still hold the names of the destroyed files :\n"
                  "/dev/sda2 (mounted on /home)\n/dev/sdb1 (mounted on /srv/data)\n\n"
                  "Do you want to erase them now ? An administrator may have to allow it.");
        // The erased journal is counted under the heading for what went beside the files. After a
        // blank line comes a line for each journal left, so success and failure stay apart.
        EXPECT_EQ(AfterSummaryText(report),
                  "Destroyed beside the files :\n1 file system journal erased\n\n"
                  "The names may remain in the journal of /dev/sdb1 (mounted on /srv/data) : xfs cannot erase its "
                  "log while it is mounted\n"
                  "The names may remain in the journal of /dev/sda2 (mounted on /home) : no authorization was given "
                  "(no authentication agent, or not allowed)");
    }
    // Every outcome but Erased has words of its own, in both languages.
    for (const Language lang : {Language::English, Language::French}) {
        test::ScopedLocale language(lang);
        // A set drops equal texts, so two outcomes that shared their words would leave six lines
        // instead of seven.
        std::set<std::string> lines;
        // The outcomes are listed by hand. One added to this list needs the expected size raised
        // with it.
        for (const JournalOutcome outcome :
             {JournalOutcome::Kept, JournalOutcome::NoOnlineErase, JournalOutcome::Dismissed,
              JournalOutcome::NotAuthorised, JournalOutcome::NoPkexec, JournalOutcome::Unsupported,
              JournalOutcome::Failed}) {
            // A new report for each outcome, with the same place, so that the texts can differ by
            // the reason alone.
            JobReport one;
            one.journalsLeft = {{home, outcome}};
            lines.insert(AfterSummaryText(one));
        }
        EXPECT_EQ(lines.size(), 7u);
    }
}

// Journals the helper could not be started for are told once together,
// with what to install; pkexec's own words where it failed otherwise; and
// btrfs's tree blocks in a line of their own.
TEST(JobWords, AnUnreachableHelperIsToldOnceAndPkexecInItsOwnWords) {
    // Two ext4 journals and a btrfs pool: the first two can be told together, while the third
    // needs a sentence about tree blocks instead of a journal.
    const JournalPlace home{"/dev/sda2", "/home", "ext4"}, data{"/dev/sdb1", "/srv/data", "ext4"},
        pool{"/dev/sdc1", "/pool", "btrfs"};
    JobReport report;
    // The btrfs entry is last in the list but first in the text. The entries that share the cause
    // NoPkexec are held together and told after it, with their places below one sentence.
    report.journalsLeft = {
        {home, JournalOutcome::NoPkexec}, {data, JournalOutcome::NoPkexec}, {pool, JournalOutcome::TreeBlocks}};
    JobReport failed;
    // The third field carries what pkexec itself said. It is shown word for word after "pkexec
    // failed :", which is why the sentence ends with that message's own full stop.
    failed.journalsLeft = {{home, JournalOutcome::PkexecFailed, "No authentication agent found."}};
    {
        test::ScopedLocale language(Language::English);
        EXPECT_EQ(AfterSummaryText(report),
                  "The names, and small files, may remain in the old tree blocks of /dev/sdc1 (mounted on /pool) : "
                  "btrfs keeps them there until it writes over them.\n"
                  "The names may remain in the journals of these file systems : pkexec is not installed, so "
                  "Purgix's helper cannot erase them (install the pkexec and polkitd packages)\n"
                  "/dev/sda2 (mounted on /home)\n/dev/sdb1 (mounted on /srv/data)");
        EXPECT_EQ(AfterSummaryText(failed),
                  "The names may remain in the journal of /dev/sda2 (mounted on /home) : pkexec failed : No "
                  "authentication agent found.");
        // Both journals get the new outcome in one statement. If just one were changed, the two
        // would have different causes and the text would still hold the NoPkexec sentence for the
        // other. The btrfs entry stays as it was.
        report.journalsLeft[1].outcome = report.journalsLeft[0].outcome = JournalOutcome::PkexecNotSetuid;
        EXPECT_NE(AfterSummaryText(report).find("pkexec is not setuid root"), std::string::npos);
        report.journalsLeft[1].outcome = report.journalsLeft[0].outcome = JournalOutcome::NoHelper;
        EXPECT_NE(AfterSummaryText(report).find("reinstall the purgix package"), std::string::npos);
    }
    {
        test::ScopedLocale language(Language::French);
        // The sentence around the message is French, the message itself stays in the words pkexec
        // gave.
        EXPECT_NE(AfterSummaryText(failed).find("pkexec a échoué : No authentication agent found."), std::string::npos);
    }
    // What a kept journal holds besides the names, after its line.
    JobReport kept;
    kept.journalsLeft = {{home, JournalOutcome::Kept}, {data, JournalOutcome::Kept}};
    // The flag chooses the reason: false is for small files whose contents ext4 keeps in their
    // inodes, true for a file system mounted with data=journal, where the contents of larger files
    // are in the journal too.
    kept.journalContents = {{home, false}, {data, true}};
    // This scope lasts to the end of the test. It can be declared here because the English and
    // French ones above ended with their blocks.
    test::ScopedLocale language(Language::English);
    // Both lines on the names come first, then both on the contents. The second kind is not woven
    // in after the journal it belongs to.
    EXPECT_EQ(AfterSummaryText(kept),
              "The names may remain in the journal of /dev/sda2 (mounted on /home) : you chose to keep it\n"
              "The names may remain in the journal of /dev/sdb1 (mounted on /srv/data) : you chose to keep it\n"
              "The journal of /dev/sda2 (mounted on /home) also keeps the contents of the small destroyed files, "
              "not only their names : ext4 stored them in their inodes (inline_data; up to about 150 bytes with "
              "256-byte inodes, 700 with 1 KiB inodes).\n"
              "The journal of /dev/sdb1 (mounted on /srv/data) also keeps the contents of the destroyed files, not "
              "only their names : the file system is mounted with data=journal.");
}

// Follows the trim results from the report to the text, where they form a section of their own
// after the journals, set off by a blank line.
TEST(JobWords, DevicesToldTheBlocksAreFreeOrWhyNotOneLineEach) {
    const JournalPlace home{"/dev/sda2", "/home", "ext4"}, data{"/dev/sdb1", "/srv/data", "xfs"};
    JobReport report;
    report.journalsLeft = {{home, JournalOutcome::Kept}};
    // After the outcome come the paths of files whose blocks could not be located, then how many
    // there were. A device that was told but has one such file gives two entries: what was told,
    // and the file it was not told about.
    report.trims = {{home, TrimOutcome::Told, {"/home/a"}, 1}, {data, TrimOutcome::Dismissed, {}, 0}};
    {
        test::ScopedLocale language(Language::English);
        EXPECT_EQ(AfterSummaryText(report),
                  "The names may remain in the journal of /dev/sda2 (mounted on /home) : you chose to keep it\n\n"
                  "The device of /dev/sda2 (mounted on /home) was told that the destroyed files' blocks are free : "
                  "most flash memory then reads them as zeros, but none promises to erase them.\n"
                  "The device of /dev/sda2 (mounted on /home) was not told that the blocks of these destroyed files "
                  "are free, as where they lie could not be read :\n/home/a\n"
                  "The device of /dev/sdb1 (mounted on /srv/data) was not told that the destroyed files' blocks are "
                  "free : the authorization was cancelled");
        // No map read on a file system: the files alone, the rest counted.
        JobReport unmapped;
        // Two paths are kept but five files are counted, so the text names two and ends with "...
        // and 3 more." The number comes from the count, not from the length of the list.
        unmapped.trims = {{home, TrimOutcome::NothingMapped, {"/home/a", "/home/b"}, 5}};
        EXPECT_EQ(AfterSummaryText(unmapped),
                  "The device of /dev/sda2 (mounted on /home) was not told that the blocks of these destroyed files "
                  "are free, as where they lie could not be read :\n/home/a\n/home/b\n... and 3 more.");
    }
    {
        test::ScopedLocale language(Language::French);
        // Searches for the one sentence instead of the whole box: what matters is that the reason,
        // a cancelled authorization, is translated together with the sentence around it.
        EXPECT_NE(AfterSummaryText(report).find("Le périphérique de /dev/sdb1 (monté sur /srv/data) n'a pas été "
                                                "informé que les blocs des fichiers détruits sont libres : "
                                                "l'autorisation a été annulée"),
                  std::string::npos);
    }
    // Every outcome has words of its own, in every language.
    for (const char* locale : {"en_US.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"}) {
        // Here the language is chosen through the LANG variable instead of a language value, with
        // German added to the two languages used above.
        test::ScopedLocale language(std::map<std::string, std::string>{{"LANG", locale}});
        std::set<std::string> lines;
        // NothingMapped is not in this list: its text is a list of files, pinned above. As with
        // the journals, the number of outcomes here and the 7 below have to change together.
        for (const TrimOutcome outcome :
             {TrimOutcome::Told, TrimOutcome::Kept, TrimOutcome::Dismissed, TrimOutcome::NotAuthorised,
              TrimOutcome::NoPkexec, TrimOutcome::Unsupported, TrimOutcome::Failed}) {
            JobReport one;
            one.trims = {{home, outcome, {}, 0}};
            lines.insert(AfterSummaryText(one));
        }
        // Seven outcomes must leave seven different texts. The locale is printed on failure, since
        // a missing translation may affect one language and not the others.
        EXPECT_EQ(lines.size(), 7u) << locale;
    }
}

// Where the watch lost events, the cause is said once, before the files.
TEST(JobWords, LostEventsAreSaidOnceBeforeTheFilesLeft) {
    // Three changed files and one flag for the whole job. A cause written beside each file would
    // show up three times, which the second search below would catch.
    JobReport report;
    report.changesUnheard = true;
    for (int i = 0; i < 3; ++i) report.leftAlone.push_back({"/d/f" + std::to_string(i), LeftReason::Changed});
    for (const Language lang : {Language::English, Language::French}) {
        test::ScopedLocale language(lang);
        const std::string text = AfterSummaryText(report);
        const std::string cause = lang == Language::English ? "not every change could be noticed"
                                                            : "tous les changements n'ont pas pu être remarqués";
        const std::size_t at = text.find(cause);
        // Must stop the test, not merely record a failure: with nothing found, "at" would be npos,
        // and "at + 1" would wrap round to 0.
        ASSERT_NE(at, std::string::npos) << text;
        // Starts one byte past the first match, so that match is not found again and a second copy
        // of the sentence would be.
        EXPECT_EQ(text.find(cause, at + 1), std::string::npos) << "once";
        // /d/f0 is the first file in the list, so standing before it means standing before the
        // whole list.
        EXPECT_LT(at, text.find("/d/f0")) << text;
    }
}

// Two halves: ten entries pin the words of ten reasons in full, then 23 entries pin where the list
// is cut.
TEST(JobWords, LeftAloneNamesTwentyWithTheirReasonsAndCountsTheRest) {
    // No error number is given with these, so each line ends after the reason. What a number adds
    // is tested separately below.
    std::vector<LeftAlone> left = {{"/d/open", LeftReason::CouldNotOpen},     {"/d/write", LeftReason::WriteFailed},
                                   {"/d/delete", LeftReason::CouldNotDelete}, {"/d/changed", LeftReason::Changed},
                                   {"/d/pipe", LeftReason::NotRegular},       {"/d/lost", LeftReason::ReadBack},
                                   {"/d/link", LeftReason::SymbolicLink},     {"/d/unread", LeftReason::CouldNotRead},
                                   {"/d/list", LeftReason::NotAValidList},    {"/d/latin", LeftReason::NotUtf8}};
    {
        test::ScopedLocale language(Language::English);
        // Ten files are under the limit of twenty, so the text ends with the last reason and no
        // count of further files follows.
        EXPECT_EQ(
            LeftAloneText(left),
            "These files were not destroyed and are still on the disk :\n\n"
            "/d/open : could not be opened\n/d/write : write failed\n/d/delete : could not be deleted\n"
            "/d/changed : changed during the job\n/d/pipe : not a regular file\n"
            "/d/lost : the last pass did not read back\n/d/link : a symbolic link\n/d/unread : could not be read\n"
            "/d/list : not a valid list\n/d/latin : not in UTF-8, left as it is");
    }
    {
        test::ScopedLocale language(Language::French);
        EXPECT_EQ(LeftAloneText(left),
                  "Ces fichiers n'ont pas été détruits et sont toujours sur le disque :\n\n"
                  "/d/open : ouverture impossible\n/d/write : écriture impossible\n/d/delete : suppression "
                  "impossible\n/d/changed : modifié pendant le traitement\n/d/pipe : pas un fichier ordinaire\n"
                  "/d/lost : la dernière passe ne se relit pas à l'identique\n/d/link : lien symbolique\n"
                  "/d/unread : lecture impossible\n/d/list : liste non valide\n/d/latin : pas en UTF-8, laissée telle "
                  "quelle");
    }
    std::vector<LeftAlone> many;
    // Files 0 to 19 make the twenty that are named. The remaining 20, 21 and 22 are the "3 more"
    // at the end.
    for (int i = 0; i < 23; ++i) many.push_back({"/d/missing" + std::to_string(i), LeftReason::CouldNotOpen});
    for (Language lang : {Language::English, Language::French}) {
        test::ScopedLocale language(lang);
        const std::string box = LeftAloneText(many);
        EXPECT_NE(box.find("/d/missing19 : "), std::string::npos);
        // The twenty-first file must not show. The search is exact enough, since /d/missing2 does
        // not contain "missing20".
        EXPECT_EQ(box.find("/d/missing20"), std::string::npos);
        EXPECT_TRUE(box.ends_with(lang == Language::French ? "\n... et 3 autres." : "\n... and 3 more.")) << box;
    }
}

// The system's messages as the C library has them untranslated, for one test.
class UntranslatedSystemMessages {
public:
    // With a null pointer setlocale only reports the current setting. The answer is copied into
    // saved_ before the second call, because the C library may reuse the memory it points to.
    UntranslatedSystemMessages() : saved_(std::setlocale(LC_MESSAGES, nullptr)) { std::setlocale(LC_MESSAGES, "C"); }
    // The setting belongs to the whole process, so without this the tests that run afterwards
    // would get untranslated messages too.
    ~UntranslatedSystemMessages() { std::setlocale(LC_MESSAGES, saved_.c_str()); }

private:
    // Holds the name of the former locale as a copy of its own, valid until the destructor needs
    // it.
    std::string saved_;
};

// A reason from a failed call carries the system's own word for it.
TEST(JobWords, ReasonsCarryTheSystemsWord) {
    // Declared first so that it covers both language blocks. Without it the words after the colon
    // would depend on the translations installed on the machine running the test.
    UntranslatedSystemMessages system;
    // The third field is the errno of the call that failed. The text appends the system's message
    // for it: ENOSPC turns "write failed" into "write failed: No space left on device".
    const std::vector<LeftAlone> left = {{"/d/locked", LeftReason::CouldNotOpen, EACCES},
                                         {"/d/full", LeftReason::WriteFailed, ENOSPC},
                                         {"/d/kept", LeftReason::CouldNotDelete, EPERM},
                                         {"/d/gone", LeftReason::CouldNotOpen, ENOENT}};
    {
        test::ScopedLocale language(Language::English);
        EXPECT_EQ(LeftAloneText(left),
                  "These files were not destroyed and are still on the disk :\n\n"
                  "/d/locked : could not be opened: Permission denied\n"
                  "/d/full : write failed: No space left on device\n"
                  "/d/kept : could not be deleted: Operation not permitted\n"
                  "/d/gone : could not be opened: No such file or directory");
    }
    {
        test::ScopedLocale language(Language::French);
        // One entry is enough to show the French form: a space before the colon, then the system's
        // message, which stays English here because of the C locale set above.
        EXPECT_EQ(LeftAloneText({left[0]}),
                  "Ces fichiers n'ont pas été détruits et sont toujours sur le disque :\n\n"
                  "/d/locked : ouverture impossible : Permission denied");
    }
}

// Chosen paths that are no targets are told before the confirmation; with
// nothing else to destroy, the box says that nothing was.
TEST(JobWords, NotTargetsWithAndWithoutOthersToDestroy) {
    UntranslatedSystemMessages system;
    // One entry without an error number and one with, so both shapes of a line are seen under each
    // heading.
    const std::vector<LeftAlone> chosen = {{"/d/pipe", LeftReason::NotRegular},
                                           {"/d/gone", LeftReason::CouldNotOpen, ENOENT}};
    struct Case {
        Language language;
        // Chooses the heading and the ending. True means other files will still be destroyed.
        // False means none is left, and the text then ends by saying that nothing was deleted.
        bool targetsRemain;
        const char* expected;
    };
    const Case cases[] = {
        {Language::English, true,
         "These files will be left as they are, they will not be destroyed :\n\n"
         "/d/pipe : not a regular file\n/d/gone : could not be opened: No such file or directory"},
        {Language::English, false,
         "These files cannot be destroyed :\n\n"
         "/d/pipe : not a regular file\n/d/gone : could not be opened: No such file or directory\n\n"
         "Nothing has been deleted."},
        {Language::French, true,
         "Ces fichiers seront laissés tels quels, ils ne seront pas détruits :\n\n"
         "/d/pipe : pas un fichier ordinaire\n/d/gone : ouverture impossible : No such file or directory"},
        {Language::French, false,
         "Ces fichiers ne peuvent pas être détruits :\n\n"
         "/d/pipe : pas un fichier ordinaire\n/d/gone : ouverture impossible : No such file or directory\n\n"
         "Rien n'a été effacé."},
    };
    for (const Case& c : cases) {
        test::ScopedLocale language(c.language);
        // The list of files is the same in the two cases of a language, so a difference between
        // them can come from the flag alone.
        EXPECT_EQ(NotTargetsText(chosen, c.targetsRemain), c.expected);
    }
}

// Under the confirmation: the paths given, then how many more there are.
// Each with its size (a file with holes its data too), then the total.
TEST(JobWords, ConfirmationDetailsListThePathsAndCountTheRest) {
    // 1 << 30 still fits in an int, which is why the shift needs no wider type before it is
    // stored.
    constexpr std::uint64_t GiB = 1 << 30;
    TargetsToConfirm few{2, {"/d/a", "/d/b"}, 1, "/d"};
    // Each pair is the length, then the bytes of data. Where the two are equal, one size is shown.
    // The second file is 1 GiB long with 4096 bytes of data, so it gets "(4.0 KiB of data)" as
    // well.
    few.firstSizes = {{1536, 1536}, {GiB, 4096}};
    // The totals are sums of the two columns. The 1536 bytes vanish when the length is rounded to
    // 1.0 GiB, but show in the data: 5632 bytes are 5.5 KiB.
    few.total = {GiB + 1536, 4096 + 1536};
    TargetsToConfirm many{12345, {}, 1, "/d"};
    // Paths and sizes are matched by position, so both lists must grow together. They are filled
    // to the limit the code shares with the dialog text, while the count of 12345 stands for the
    // whole job.
    for (std::size_t i = 0; i < TargetsToConfirm::kPathsShown; ++i) {
        many.firstPaths.push_back("/d/" + std::to_string(i));
        many.firstSizes.push_back({10, 10});
    }
    // 12345 files of 10 bytes. Divided by 1024 that is about 120.6, shown as "121 KiB" because
    // numbers of three digits carry no decimals.
    many.total = {123450, 123450};
    {
        test::ScopedLocale language(Language::English);
        EXPECT_EQ(ConfirmDetailsText(few),
                  "/d/a \u2014 1.5\u00a0KiB\n"
                  "/d/b \u2014 1.0\u00a0GiB (4.0\u00a0KiB of data)\n"
                  "\n"
                  "In all : 1.0\u00a0GiB (5.5\u00a0KiB of data)");
        const std::string details = ConfirmDetailsText(many);
        EXPECT_TRUE(details.starts_with("/d/0 \u2014 10\u00a0B\n/d/1 \u2014 10\u00a0B\n")) << details;
        // The last path shown is number 199, so 200 are listed and 12345 - 200 = 12,145 are
        // counted.
        EXPECT_TRUE(details.ends_with("\n/d/199 \u2014 10\u00a0B\n... and 12,145 more.\n\nIn all : 121\u00a0KiB"))
            << details;
    }
    test::ScopedLocale language(Language::French);
    // French groups the digits with a narrow no-break space, U+202F, and writes the unit as "Kio"
    // after an ordinary no-break space. An editor that normalised spaces in this literal would
    // break the test.
    EXPECT_TRUE(ConfirmDetailsText(many).ends_with(
        "\n/d/199 \u2014 10\u00a0o\n... et 12\u202f145 autres.\n\nEn tout : 121\u00a0Kio"))
        << ConfirmDetailsText(many);
}

// A name may hold a line break or another control character: in a list of
// paths each file stays one line, the character shown as U+FFFD, so that no
// name shows as two files, nor as a line naming another.
TEST(JobWords, ListsShowEachPathOnOneLineWhateverItsName) {
    // Each name is paired with how it must look. The first would otherwise read as a second file,
    // /home/u/thesis.odt. The last shows the limit of the rule: accented letters and even a byte
    // that is not valid UTF-8 pass through unchanged.
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"a\n/home/u/thesis.odt", "a\ufffd/home/u/thesis.odt"},
        {"b\rc", "b\ufffdc"},
        {"tab\there", "tab\ufffdhere"},
        {"esc\x1b[2Kx", "esc\ufffd[2Kx"},
        {"del\x7f", "del\ufffd"},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},  // other bytes as they are
    };
    test::ScopedLocale language(Language::English);
    for (const auto& c : cases) {
        const std::string path = std::string("/d/") + c.name;
        const std::string shown = std::string("/d/") + c.shown;
        TargetsToConfirm targets{1, {path}, 1, "/d"};
        targets.firstSizes = {{10, 10}};
        targets.total = {10, 10};
        // Equality over the whole text proves that the name added no line: one line for the file,
        // a blank one and the total.
        EXPECT_EQ(ConfirmDetailsText(targets), shown + " \u2014 10\u00a0B\n\nIn all : 10\u00a0B") << shown;
        const std::string left = NotTargetsText({{path, LeftReason::NotRegular}}, true);
        // The same rule has to hold in the other list of paths. Searching for the name together
        // with " : " makes sure the reason follows on the same line.
        EXPECT_NE(left.find(shown + " : "), std::string::npos) << left;
    }
}

// Past twenty files with other names, the warning counts the rest.
TEST(JobWords, StorageWarningCountsTheHardLinkedFilesItDoesNotName) {
    StorageSummary summary;
    // No storage finding is given, just a link count of 2: other names by themselves are reason
    // enough for the warning.
    for (int i = 0; i < 25; ++i) summary.AddTarget({}, 2, "/d/" + std::to_string(i));
    test::ScopedLocale language(Language::English);
    const std::string text = StorageWarningText(summary);
    // The count is that of the 25 files, not of the twenty paths listed below it.
    EXPECT_NE(text.find("25 file(s) with other names"), std::string::npos) << text;
    // Numbers 0 to 19 are named, which leaves 25 - 20 = 5. The search runs on into the closing
    // question, so nothing may stand between the count and the question but the blank line.
    EXPECT_NE(text.find("\n/d/19\n... and 5 more.\n\nDo you want to go on ?"), std::string::npos) << text;
    EXPECT_EQ(text.find("/d/20"), std::string::npos) << text;
}

// Files with holes the file system does not tell, and files short of room,
// are named under their reasons, in both languages: the first with their
// length and data, the others with the room needed and free.
TEST(JobWords, StorageWarningNamesFilesWithUnseenHolesAndShortOfRoom) {
    constexpr std::uint64_t MiB = 1 << 20;
    StorageSummary summary;
    // 40960 MiB are exactly 40 GiB. Multiplying before dividing keeps the data at 1.5 MiB, where 3
    // / 2 alone would give 1 in whole numbers.
    summary.AddHolesUnseen("/mnt/win/disk.vhd", 40960 * MiB, 3 * MiB / 2);
    // Length and data are equal here, so the line shows one size and no part in brackets.
    summary.AddHolesUnseen("/mnt/win/db.sqlite", 4096, 4096);
    // The same file as above: one path may stand under both reasons. 39.999 GiB are rounded to
    // 40.0, and 1234567 bytes, about 1.18 MiB, to 1.2.
    summary.AddShortOfRoom("/mnt/win/disk.vhd", 40959 * MiB, 1234567);
    struct Case {
        Language language;
        const char* expected;
    };
    const Case cases[] = {
        {Language::English,
         "ATTENTION : Overwriting may not destroy all the old data !\n"
         "\n"
         "2 file(s) with holes on a file system that does not tell where their data lies : every pass writes "
         "their whole length and fills the holes, which takes room on the disk.\n"
         "/mnt/win/disk.vhd \u2014 40.0\u00a0GiB (1.5\u00a0MiB of data)\n"
         "/mnt/win/db.sqlite \u2014 4.0\u00a0KiB\n"
         "1 file(s) need more room than is free on their disk : a pass may fail for want of room, and then the "
         "file stays on the disk.\n"
         "/mnt/win/disk.vhd \u2014 40.0\u00a0GiB needed, 1.2\u00a0MiB free\n"
         "\n"
         "Do you want to go on ?"},
        {Language::French,
         "ATTENTION : La réécriture peut ne pas détruire toutes les anciennes données !\n"
         "\n"
         "2 fichier(s) à trous sur un système de fichiers qui ne dit pas où sont leurs données : chaque passe "
         "écrit toute leur longueur et remplit les trous, ce qui prend de la place sur le disque.\n"
         "/mnt/win/disk.vhd \u2014 40,0\u00a0Gio (dont 1,5\u00a0Mio de données)\n"
         "/mnt/win/db.sqlite \u2014 4,0\u00a0Kio\n"
         "1 fichier(s) demandent plus de place qu'il n'en reste sur leur disque : une passe peut échouer faute "
         "de place, et le fichier reste alors sur le disque.\n"
         "/mnt/win/disk.vhd \u2014 40,0\u00a0Gio nécessaires, 1,2\u00a0Mio libres\n"
         "\n"
         "Voulez-vous continuer ?"},
    };
    for (const Case& c : cases) {
        test::ScopedLocale language(c.language);
        EXPECT_EQ(StorageWarningText(summary), c.expected);
    }
}

// A mount point, and a deletion whose folder commit failed, have words of
// their own.
TEST(JobWords, MountPointAndUncommittedDeletionInBothLanguages) {
    // Neither entry has an error number, so the lines end with the reason's own words.
    const std::vector<LeftAlone> left = {{"/d/bound", LeftReason::MountPoint}, {"/d/gone", LeftReason::NotCommitted}};
    {
        test::ScopedLocale language(Language::English);
        EXPECT_EQ(LeftAloneText(left),
                  "These files were not destroyed and are still on the disk :\n\n"
                  "/d/bound : a mount point\n/d/gone : deletion could not be committed to the disk");
    }
    {
        test::ScopedLocale language(Language::French);
        EXPECT_EQ(LeftAloneText(left),
                  "Ces fichiers n'ont pas été détruits et sont toujours sur le disque :\n\n"
                  "/d/bound : point de montage\n/d/gone : suppression non inscrite sur le disque");
    }
}

// A folder no one shreds whole is named, and the person told to choose its
// files themselves.
TEST(JobWords, ProtectedFolderInBothLanguages) {
    {
        // The scope must be held in a named variable. A bare call to test::English() would put the
        // former language back at the end of its own statement, before the text is made.
        const auto language = test::English();
        EXPECT_EQ(ProtectedFolderText("/etc"),
                  "/etc is a system directory or your home directory : it is never destroyed as a whole !\nPlease, "
                  "select the files to be deleted themselves.\nNothing has been deleted.");
    }
    // Declared after the English block has closed, so the two scopes follow one another instead of
    // nesting.
    const auto language = test::French();
    EXPECT_EQ(ProtectedFolderText("/home/ann"),
              "/home/ann est un répertoire du système ou votre répertoire personnel : il n'est jamais détruit en "
              "entier !\nVeuillez sélectionner les fichiers à effacer eux-mêmes.\nRien n'a été effacé.");
}

// What the desktop's chooser gave that is no local file is named, one a
// line, in every shipped language.
TEST(JobWords, NotLocalChoiceNamesEveryAddressInEveryLanguage) {
    // The second address holds an escaped space, and %20 must appear as it was given, neither
    // decoded nor taken for a format mark.
    const std::vector<std::string> uris = {"sftp://host/report.txt", "smb://server/share/a%20b.odt"};
    // Shared by the four languages: the addresses are not translated, so what differs between the
    // cases is the sentence before them and the one after.
    const std::string lines = "\n\nsftp://host/report.txt\nsmb://server/share/a%20b.odt\n\n";
    // clang-format off
    const struct { const char* code; std::string text; } cases[] = {
        {"en", "These are not files of this computer, Purgix cannot destroy them :" + lines + "Nothing has been deleted."},
        {"fr", "Ce ne sont pas des fichiers de cet ordinateur, Purgix ne peut pas les détruire :" + lines + "Rien n'a été effacé."},
        {"de", "Dies sind keine Dateien dieses Computers, Purgix kann sie nicht vernichten:" + lines + "Es wurde nichts gelöscht."},
        {"es", "No son archivos de este ordenador, Purgix no puede destruirlos:" + lines + "No se ha eliminado nada."},
    };
    // clang-format on
    for (const auto& c : cases) {
        test::ScopedLocale language = test::LocaleOf(c.code);
        EXPECT_EQ(NotLocalChoiceText(uris), c.text) << c.code;
    }
}

// The confirmation says where: the one folder, or how many and the first,
// then a blank line and the count's own sentence.
TEST(JobWords, ConfirmationNamesWhereInBothLanguages) {
    struct Case {
        Language language;
        // The fields are the number of files, the paths to show (none here), the number of folders
        // and the first folder. The third one picks the sentence: 1 gives "In the directory", 2
        // gives "In 2 directories, the first being".
        TargetsToConfirm targets;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {Language::English, {3, {}, 1, "/srv/été"},
         "In the directory : /srv/été\n\n3 files to delete !\nDo you wish to proceed ?\n\nATTENTION : There is no way back !!!"},
        {Language::English, {4, {}, 2, "/home/ann"},
         "In 2 directories, the first being : /home/ann\n\n4 files to delete !\nDo you wish to proceed ?\n\nATTENTION : There is no way back !!!"},
        {Language::French, {3, {}, 1, "/srv/été"},
         "Dans le répertoire : /srv/été\n\n3 fichiers à détruire !\nVoulez-vous lancer le traitement ?\n\nATTENTION : Pas de retour en arrière !!!"},
        {Language::French, {4, {}, 2, "/home/ann"},
         "Dans 2 répertoires, dont le premier : /home/ann\n\n4 fichiers à détruire !\nVoulez-vous lancer le traitement ?\n\nATTENTION : Pas de retour en arrière !!!"},
    };
    // clang-format on
    for (const Case& c : cases) {
        test::ScopedLocale language(c.language);
        // Passes through the part of the confirmation that has no leftovers sentence, so a change
        // to those sentences does not touch this test.
        EXPECT_EQ(ConfirmCountText(c.targets), c.expected);
    }
}

// After a stop, the box after the summary names each state on a line of
// its own with its files: what still holds its old data, what was being
// written, what holds letters only; a state with no file says nothing.
TEST(JobWords, StopStatesEachOnALineWithTheirFilesInBothLanguages) {
    using State = JobReport::StopStates::State;
    JobReport report;
    // The report is marked as a job that started and was then stopped, the situation
    // AfterSummaryText is asked about here. The French case calls StopStatesText directly and
    // needs neither field.
    report.started = true;
    report.ending = JobReport::Ending::Stopped;
    // Added in the reverse of the order expected: the text begins with the files whose old data is
    // intact and ends with those already overwritten, whichever was added first.
    report.stopStates.Add(State::Overwritten, "/d/a");
    report.stopStates.Add(State::PartlyWritten, "/d/b");
    // 22 files against twenty names shown: the heading gives the full 22, and the list ends with
    // "... and 2 more."
    for (int i = 0; i < 22; ++i) report.stopStates.Add(State::NotReached, "/d/n" + std::to_string(i));
    std::string notReached;
    for (int i = 0; i < 20; ++i) notReached += "/d/n" + std::to_string(i) + "\n";
    {
        test::ScopedLocale language(Language::English);
        EXPECT_EQ(AfterSummaryText(report),
                  "The job was stopped : these files are still on the disk :\n\n"
                  "Not reached by the first pass, their old data is intact (22) :\n" +
                      notReached +
                      "... and 2 more.\n\n"
                      "Being written by the first pass, partly overwritten (1) :\n/d/b\n\n"
                      "Overwritten once or more, letters only (1) :\n/d/a");
        // The stop is told in the second box, and the summary must not mention it.
        EXPECT_EQ(SummaryText(report).find("stopped"), std::string::npos) << "the summary's own text is unchanged";
    }
    {
        test::ScopedLocale language(Language::French);
        JobReport once;
        // With one state filled, the headings of the two others must be missing altogether, not
        // shown with a count of 0.
        once.stopStates.Add(State::Overwritten, "/d/a");
        EXPECT_EQ(StopStatesText(once.stopStates),
                  "Le traitement a été arrêté : ces fichiers sont toujours sur le disque :\n\n"
                  "Réécrits une fois ou plus, des lettres seulement (1) :\n/d/a");
    }
    // No files in any state gives an empty text, without even the opening sentence about the stop.
    EXPECT_EQ(StopStatesText(JobReport::StopStates()), "");
}

// Purgix's own texts group their counts as the language groups digits; the
// summary the program has always shown keeps its exact figures.
TEST(JobWords, OwnTextsGroupTheirCountsAndTheSummaryKeepsItsFigures) {
    JobReport report;
    // The same figure as the thumbnails below, so the one number is seen grouped in one text and
    // plain in the other.
    report.filesDestroyed = 12345;
    report.charactersWritten = 1234567890;
    report.elsewhere.thumbnails = 12345;
    StorageSummary summary;
    // Together with the 1233 in the loop this makes 1234, enough for a group separator. The
    // repeated /d/b is counted at each call, so equal paths are not merged. One byte needed and
    // none free is the smallest shortage.
    summary.AddShortOfRoom("/d/a", 1, 0);
    for (int i = 0; i < 1233; ++i) summary.AddShortOfRoom("/d/b", 1, 0);
    struct Case {
        Language language;
        const char* thumbnails;
        const char* files;
    };
    // The separator differs by language: a comma, a narrow no-break space (U+202F), a point. The
    // German strings stop after the number and its space, so they pin the grouping without pinning
    // the words.
    for (const Case& c : {Case{Language::English, "12,345 thumbnails", "1,234 file(s) need more room"},
                          Case{Language::French, "12\u202f345 vignettes", "1\u202f234 fichier(s) demandent"},
                          Case{Language{"de"}, "12.345 ", "1.234 "}}) {
        // The language is set from its code, which works the same for German, built here from
        // "de", as for the two named constants.
        test::ScopedLocale language = test::LocaleOf(std::string(c.language.code()));
        EXPECT_NE(AfterSummaryText(report).find(c.thumbnails), std::string::npos) << AfterSummaryText(report);
        EXPECT_NE(StorageWarningText(summary).find(c.files), std::string::npos) << StorageWarningText(summary);
        // A grouped "12,345" does not contain "12345", so these two searches fail as soon as the
        // summary starts to group its digits in one of the three languages.
        EXPECT_NE(SummaryText(report).find("12345"), std::string::npos) << SummaryText(report);
        EXPECT_NE(SummaryText(report).find("1234567890"), std::string::npos) << SummaryText(report);
    }
}

}  // namespace
}  // namespace purgix
