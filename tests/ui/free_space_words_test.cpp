// The words of a wipe of the free space, byte for byte: each refusal, the
// confirmation's variants, the summary of each ending and the box after it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/scoped_environment.h"
#include "ui/free_space_words.h"

namespace purgix {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;
// The type in the third field shows up in the confirmation, "(mounted on /home, ext4)", but not in
// the summary, which stops at the mount point.
const JournalPlace kHome{"/dev/sda2", "/home", "ext4"};
const JournalPlace kStick{"/dev/sdb1", "/media/ann/STICK", "exfat"};

TEST(FreeSpaceWords, EachRefusalSaysWhyInBothLanguages) {
    struct Case {
        FreeSpaceRefusal why;
        const char* en;
        const char* fr;
    };
    const Case cases[] = {
        {FreeSpaceRefusal::NotAFolder, "/x is not a directory !\nNothing has been written.",
         "/x n'est pas un répertoire !\nRien n'a été écrit."},
        {FreeSpaceRefusal::InMemory,
         "/x is in memory (tmpfs or ramfs) : its free space holds nothing to wipe, as the pages that deleted files "
         "freed go back to the memory, where no file can reach them.\nNothing has been written.",
         "/x est en mémoire (tmpfs ou ramfs) : son espace libre ne contient rien à effacer, car les pages libérées "
         "par les fichiers supprimés retournent à la mémoire, où aucun fichier ne peut les atteindre.\nRien n'a été "
         "écrit."},
        {FreeSpaceRefusal::ReadOnly,
         "The disk that holds /x is mounted read-only : its free space cannot be written.\nNothing has been written.",
         "Le disque qui contient /x est monté en lecture seule : son espace libre ne peut pas être écrit.\nRien n'a "
         "été écrit."},
        {FreeSpaceRefusal::TooLittle,
         "Too little space is free on the disk that holds /x : all of it is the reserve kept free for the other "
         "programs.\nNothing has been written.",
         "Trop peu d'espace est libre sur le disque qui contient /x : tout ce qui reste est la réserve laissée libre "
         "pour les autres programmes.\nRien n'a été écrit."},
        {FreeSpaceRefusal::NotWritable,
         "You may not write in /x : please, select a directory of yours on that disk.\nNothing has been written.",
         "Vous ne pouvez pas écrire dans /x : choisissez un de vos répertoires sur ce disque.\nRien n'a été écrit."},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends the English guard before the French one is made, so the two
            // never overlap.
            auto lang = test::English();
            EXPECT_EQ(FreeSpaceRefusalText("/x", c.why), c.en);
        }
        auto lang = test::French();
        EXPECT_EQ(FreeSpaceRefusalText("/x", c.why), c.fr);
    }
}

// What is out of reach follows what the job found; the time is told when the
// device's speed is known, else said to be measured.
TEST(FreeSpaceWords, ConfirmationSaysWhatHowLongAndWhatIsOutOfReach) {
    FreeSpaceToConfirm home;
    home.place = kHome;
    // The ull suffix makes this a 64-bit shift; 30 GiB does not fit in an int.
    home.freeBytes = 30ull << 30;
    // 30 GiB is 30720 MiB, and 30720 / 200 is 153.6 s, which is rounded to 154 and shown as "2 min
    // 34 s".
    home.bytesPerSecond = 200 * kMiB;
    home.reservedForRoot = 5ull << 30;
    // Starts as a copy of home, so the 30 GiB and the names that stay in the folders carry over,
    // and only the fields set below differ.
    FreeSpaceToConfirm flash = home;
    flash.place = {"/dev/nvme0n1p2", "/", "btrfs"};
    // Zero stands for a speed not known yet: the text then says that the time is measured on the
    // first seconds, instead of giving an estimate.
    flash.bytesPerSecond = 0;
    // Zero removes the line about the administrator's reserve from the list.
    flash.reservedForRoot = 0;
    flash.snapshots = flash.flash = true;
    FreeSpaceToConfirm stick;
    stick.place = kStick;
    stick.freeBytes = 700 * kMiB;
    // 700 MiB at 10 MiB/s is 70 s, shown as "1 min 10 s".
    stick.bytesPerSecond = 10 * kMiB;
    stick.namedFill = true;
    stick.leftoverFillFiles = 3;
    // Takes the line about deleted names out of the list. home leaves this field alone and gets
    // the line, so true is the default.
    stick.namesStayInFolders = false;
    const std::string onePass =
        "One pass of random letters, read back from the device : the free space only holds what deleted files left "
        "there, and one pass that reads back is what reaches it. The number of passes is for the files you shred.";
    const std::string end =
        "At the end, for a few seconds, other programs may find the disk full.\n\nDo you wish to "
        "proceed ?";
    struct Case {
        const char* name;
        // A reference, so home, flash and stick have to outlive the table.
        const FreeSpaceToConfirm& what;
        std::string text;
    };
    const Case cases[] = {
        {"reserved for root", home,
         "The free space of /dev/sda2 (mounted on /home, ext4) will be overwritten.\nFree space to overwrite : 30.0"
         "\u00a0GiB\nAt this device's speed, it takes about 2 min 34 s.\n\n" +
             onePass +
             "\n\nOut of reach of the wipe :\n- 5.0\u00a0GiB reserved for the administrator (root), as you are not "
             "one\n- "
             "the file system's own structures\n- the names of files deleted without Purgix : they stay in their "
             "directories' blocks, not in the free space\n\n" +
             end},
        {"snapshots and flash, speed unknown", flash,
         "The free space of /dev/nvme0n1p2 (mounted on /, btrfs) will be overwritten.\nFree space to overwrite : "
         "30.0\u00a0GiB\nHow long it takes is measured on the first seconds, and shown in the progress window.\n\n" +
             onePass +
             "\n\nOut of reach of the wipe :\n- the file system's own structures\n- the old blocks that snapshots "
             "still hold\n- the device's spare blocks, which flash memory keeps beyond every write\n- the names of "
             "files deleted without Purgix : they stay in their directories' blocks, not in the free space\n\n" +
             end},
        {"named fill and leftovers", stick,
         "The free space of /dev/sdb1 (mounted on /media/ann/STICK, exfat) will be overwritten.\nFree space to "
         "overwrite : 700\u00a0MiB\nAt this device's speed, it takes about 1 min 10 s.\n\n" +
             onePass +
             "\n\nOut of reach of the wipe :\n- the file system's own structures\n\nThis file system has no files "
             "without a name : the fill is made of files in a directory of Purgix's own, removed at the end, or at "
             "the next wipe when Purgix was killed.\n3 fill files that an interrupted wipe left here are removed "
             "first.\n" +
             end},
    };
    auto lang = test::English();
    // The case's name is printed on a failure, since the long texts alone hardly tell which
    // variant went wrong.
    for (const Case& c : cases) EXPECT_EQ(FreeSpaceConfirmationText(c.what), c.text) << c.name;
}

TEST(FreeSpaceWords, SummaryOfEachEndingAndWhatCameAfter) {
    FreeSpaceReport report;
    report.confirmed.place = kHome;
    // Written and checked amounts differ on purpose, 2.0 and 1.5 GiB: a completed wipe tells only
    // the checked one, a stopped or failed one tells both.
    report.bytesWritten = 2048 * kMiB;
    report.bytesChecked = 1536 * kMiB;
    // Set for each ending, yet only the text of a completed wipe mentions the 256 MiB not reached.
    report.bytesNotReached = 256 * kMiB;
    // 3725 s is 62 minutes and 5 seconds, told as "1 h 02 min": from an hour on, seconds are no
    // longer shown.
    report.seconds = 3725;
    // Also present for each ending, but only Failed turns it into words, the system's message for
    // EIO.
    report.failure = EIO;
    const std::string outOfReach =
        "\n\nOut of reach of the wipe :\n- the file system's own structures\n- the names of files deleted without "
        "Purgix : they stay in their directories' blocks, not in the free space";
    struct Case {
        FreeSpaceReport::Ending ending;
        std::string en;
    };
    const Case cases[] = {
        {FreeSpaceReport::Ending::Completed,
         "The free space of /dev/sda2 (mounted on /home) was overwritten, read back and given back.\nOverwritten and "
         "checked : 1.5\u00a0GiB\nElapsed time : 1 h 02 min\n\nNot reached : 256\u00a0MiB, the reserve kept free for "
         "the "
         "other programs and what they wrote meanwhile." +
             outOfReach},
        {FreeSpaceReport::Ending::Stopped,
         "The wipe of the free space of /dev/sda2 (mounted on /home) was stopped : all of the fill was given "
         "back.\nOverwritten before the stop : 2.0\u00a0GiB, of which checked : 1.5\u00a0GiB\nElapsed time : 1 h 02 "
         "min" +
             outOfReach},
        {FreeSpaceReport::Ending::Failed,
         "The wipe of the free space of /dev/sda2 (mounted on /home) failed : Input/output error !\nAll of the fill "
         "was given back.\nOverwritten : 2.0\u00a0GiB, of which checked : 1.5\u00a0GiB\nElapsed time : 1 h 02 min" +
             outOfReach},
        {FreeSpaceReport::Ending::Declined, ""},
        {FreeSpaceReport::Ending::Refused, ""},
    };
    auto lang = test::English();
    for (const Case& c : cases) {
        // Declined and Refused give an empty text although the report holds byte counts and an
        // error, so the ending alone decides whether there is a summary.
        report.ending = c.ending;
        EXPECT_EQ(FreeSpaceSummaryText(report), c.en) << static_cast<int>(c.ending);
    }

    // A fill that could not all be given back is never said to be.
    FreeSpaceReport kept = report;
    // A failure here switches the wording from "all of the fill was given back" to the one that
    // gives the reason and names the folder in fillFolder. It is separate from failure: the Failed
    // case below tells both errors, EIO for the wipe and EROFS for giving back.
    kept.giveBackFailure = EROFS;
    kept.fillFolder = "/media/ann/STICK/.purgix-free-space-fill";
    const Case keptCases[] = {
        {FreeSpaceReport::Ending::Stopped,
         "The wipe of the free space of /dev/sda2 (mounted on /home) was stopped, but not all of the fill could be "
         "given back : Read-only file system !\nWhat is left of it stays in /media/ann/STICK/.purgix-free-space-fill "
         "and takes the free space until the next wipe of this disk removes it.\nOverwritten before the stop : "
         "2.0\u00a0GiB, of which checked : 1.5\u00a0GiB\nElapsed time : 1 h 02 min" +
             outOfReach},
        {FreeSpaceReport::Ending::Failed,
         "The wipe of the free space of /dev/sda2 (mounted on /home) failed : Input/output error !\nNot all of the "
         "fill could be given back : Read-only file system !\nWhat is left of it stays in "
         "/media/ann/STICK/.purgix-free-space-fill and takes the free space until the next wipe of this disk removes "
         "it.\nOverwritten : 2.0\u00a0GiB, of which checked : 1.5\u00a0GiB\nElapsed time : 1 h 02 min" +
             outOfReach},
    };
    for (const Case& c : keptCases) {
        // The copy took over Refused from the last pass of the loop above, so the ending has to be
        // set before each text is asked for.
        kept.ending = c.ending;
        EXPECT_EQ(FreeSpaceSummaryText(kept), c.en) << static_cast<int>(c.ending);
    }
    {
        auto french = test::French();
        kept.ending = FreeSpaceReport::Ending::Stopped;
        // Only a fragment is looked for, enough to show that the French text also admits the
        // incomplete return.
        EXPECT_NE(FreeSpaceSummaryText(kept).find("n'a pas pu être restitué en entier"), std::string::npos);
    }

    // With no leftovers removed, no trims and no journals there is nothing to add, and the text is
    // empty. The changes made to kept do not reach report, since kept is a copy.
    EXPECT_EQ(FreeSpaceAfterSummaryText(report), "");
    // One file checks the singular, "1 fill file ... was removed"; the confirmation test above has
    // the plural with 3.
    report.leftoverFillFilesRemoved = 1;
    // Each place gets a paragraph of its own, in the order of the list, with the wording chosen by
    // its outcome. The paragraphs follow as leftovers, devices, journals, with a blank line
    // between them and none at the end.
    report.trims = {{kHome, TrimOutcome::Told, {}, 0}, {kStick, TrimOutcome::Dismissed, {}, 0}};
    report.journalsLeft = {{kHome, JournalOutcome::Kept, {}}};
    EXPECT_EQ(
        FreeSpaceAfterSummaryText(report),
        "1 fill file that an interrupted wipe had left was removed.\n\nThe device of /dev/sda2 (mounted on /home) "
        "was told that its free space is free : most flash memory then reads it as zeros, but none promises to "
        "erase it.\n\nThe device of /dev/sdb1 (mounted on /media/ann/STICK) was not told that its free space is "
        "free : the authorization was cancelled\n\nThe names may remain in the journal of /dev/sda2 (mounted on "
        "/home) : you chose to keep it");
}

// A duration in whole seconds, minutes or hours; what a wipe took to a
// tenth below a minute, with the language's decimal mark.
TEST(FreeSpaceWords, DurationsInSecondsMinutesOrHours) {
    // DurationText() rounds to whole seconds before it picks the unit, so 59.6 becomes 60 and
    // reads "1 min 00 s", while ElapsedText() keeps tenths below a minute and gives "59.6 s". From
    // an hour on, minutes are rounded as well: 7290 s is 121.5 minutes, shown as "2 h 02 min". A
    // negative duration counts as zero.
    struct Case {
        double seconds;
        const char* duration;
        const char* en;
        const char* de;
    };
    const Case cases[] = {
        {0, "0 s", "0.0 s", "0,0 s"},
        {0.42, "0 s", "0.4 s", "0,4 s"},
        {59.4, "59 s", "59.4 s", "59,4 s"},
        {59.6, "1 min 00 s", "59.6 s", "59,6 s"},
        {3599, "59 min 59 s", "59 min 59 s", "59 min 59 s"},
        {3600, "1 h 00 min", "1 h 00 min", "1 h 00 min"},
        {7290, "2 h 02 min", "2 h 02 min", "2 h 02 min"},
        {-1, "0 s", "0.0 s", "0,0 s"},
    };
    for (const Case& c : cases) {
        {
            auto lang = test::English();
            EXPECT_EQ(DurationText(c.seconds), c.duration) << c.seconds;
            EXPECT_EQ(ElapsedText(c.seconds), c.en) << c.seconds;
        }
        // German shows the decimal comma. It only matters below a minute, as the longer forms have
        // no fraction and read the same in both languages.
        auto lang = test::LocaleOf("de");
        EXPECT_EQ(ElapsedText(c.seconds), c.de) << c.seconds;
    }
}

}  // namespace
}  // namespace purgix
