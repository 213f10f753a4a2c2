// The words of a job's boxes and progress lines, in both languages, byte
// for byte: they are made in one place, and pinned here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/catalogue.h"
#include "support/scoped_environment.h"
#include "ui/job_words.h"

namespace purgix {
namespace {

const StorageFinding kBtrfs{StorageKind::CopyOnWrite, "btrfs"};
const StorageFinding kNfs{StorageKind::NetworkOrUserSpace, "nfs4"};
const StorageFinding kOverlay{StorageKind::Overlay, "overlay"};
const StorageFinding kTmpfs{StorageKind::Memory, "tmpfs"};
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

TEST(JobWords, StorageWarningNamesEveryKindTypeAndCountInBothLanguages) {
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

TEST(JobWords, EveryStorageMessageHasBothTexts) {
    for (unsigned id = IDS_STORAGE_WARNING; id <= IDS_FLASH_OPT_OUT; ++id) {
        EXPECT_FALSE(MessageText(id, Language::English).empty()) << id;
        EXPECT_FALSE(MessageText(id, Language::French).empty()) << id;
        EXPECT_NE(MessageText(id, Language::English), MessageText(id, Language::French)) << id;
    }
}

// The boxes of a job, as the person reads them; one file keeps the plural.
TEST(JobWords, QuestionsAndEventsInBothLanguages) {
    const std::string path = "/home/ann/100% été.txt";
    JobReport report;
    report.filesDestroyed = 5'000'000'000;
    report.charactersWritten = 1055;
    report.seconds = 3.25;
    struct Case {
        Language language;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Language::English,
         {"1 files to delete !\nDo you wish to proceed ?\n\nATTENTION : There is no way back !!!",
          "Impossible to open : /home/ann/100% été.txt !\nDo you want to go on ?",
          "Do you realy want to stop ?", "Impossible to write to the file :\n/home/ann/100% été.txt !",
          "Number of destroyed files : 5000000000\nNumber of bytes written : 1055\nElapsed time : 3.25 s",
          "Do not warn me again about flash storage", "Process N 12", "File : /home/ann/100% été.txt",
          "Too many directories to hold open at once !\nPlease, choose the files of fewer directories.\nNothing "
          "has been deleted.",
          "Not enough memory to count so many files !\nPlease, choose fewer files.\nNothing has been deleted."}},
        {Language::French,
         {"1 fichiers à détruire !\nVoulez-vous lancer le traitement ?\n\nATTENTION : Pas de retour en arrière !!!",
          "Impossible d'ouvrir : /home/ann/100% été.txt !\nVoulez-vous continuer ?",
          "Voulez-vous vraiment arrêter ?", "Impossible d'ecrire dans le fichier :\n/home/ann/100% été.txt !",
          "Nombre de fichiers détruis : 5000000000\nNombre d'octets ecrits : 1055\nTemps écoulé : 3.25 s",
          "Ne plus m'avertir pour la mémoire flash", "Passe No 12", "Fichier : /home/ann/100% été.txt",
          "Trop de répertoires à garder ouverts en même temps !\nChoisissez les fichiers de moins de "
          "répertoires.\nRien n'a été effacé.",
          "Pas assez de mémoire pour compter autant de fichiers !\nChoisissez moins de fichiers.\nRien n'a été "
          "effacé."}},
    };
    for (const Case& c : cases) {
        test::ScopedLocale language(c.language);
        const std::vector<std::string> made = {
            ConfirmCountText(1), OpenFailedText(path),         StopQuestionText(),         WriteFailedText(path),
            SummaryText(report), FlashOptOutText(),            PassLineText({12, path}),   FileLineText({12, path}),
            CountFailureText(CountFailure::TooManyFolders),     CountFailureText(CountFailure::OutOfMemory)};
        EXPECT_EQ(made, c.expected);
        EXPECT_EQ(FileLineText({1, ""}), "") << "no file line before the first file";
    }
}

// The box after the summary names at most twenty files, each with its
// reason, and counts the rest.
TEST(JobWords, LeftAloneNamesTwentyWithTheirReasonsAndCountsTheRest) {
    std::vector<LeftAlone> left = {{"/d/open", LeftReason::CouldNotOpen},
                                   {"/d/write", LeftReason::WriteFailed},
                                   {"/d/delete", LeftReason::CouldNotDelete},
                                   {"/d/changed", LeftReason::Changed},
                                   {"/d/pipe", LeftReason::NotRegular}};
    {
        test::ScopedLocale language(Language::English);
        EXPECT_EQ(LeftAloneText(left),
                  "These files were not destroyed and are still on the disk :\n\n"
                  "/d/open : could not be opened\n/d/write : write failed\n/d/delete : could not be deleted\n"
                  "/d/changed : changed during the job\n/d/pipe : not a regular file");
    }
    {
        test::ScopedLocale language(Language::French);
        EXPECT_EQ(LeftAloneText(left),
                  "Ces fichiers n'ont pas été détruits et sont toujours sur le disque :\n\n"
                  "/d/open : ouverture impossible\n/d/write : écriture impossible\n/d/delete : suppression "
                  "impossible\n/d/changed : modifié pendant le traitement\n/d/pipe : pas un fichier ordinaire");
    }
    std::vector<LeftAlone> many;
    for (int i = 0; i < 23; ++i) many.push_back({"/d/missing" + std::to_string(i), LeftReason::CouldNotOpen});
    for (Language lang : {Language::English, Language::French}) {
        test::ScopedLocale language(lang);
        const std::string box = LeftAloneText(many);
        EXPECT_NE(box.find("/d/missing19 : "), std::string::npos);
        EXPECT_EQ(box.find("/d/missing20"), std::string::npos);
        EXPECT_TRUE(box.ends_with(lang == Language::French ? "\n... et 3 autres." : "\n... and 3 more.")) << box;
    }
}

}  // namespace
}  // namespace purgix
