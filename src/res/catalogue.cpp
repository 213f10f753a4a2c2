#include "res/catalogue.h"

#include <array>

namespace purgix {
namespace {

struct Entry {
    unsigned id;
    std::string_view english;  // empty when the message exists in French only
    std::string_view french;
};

// Texts are UTF-8. Message-box texts break lines with "\n"; the explanation,
// shown in a multi-line edit box, with "\r\n".
// clang-format off
constexpr Entry kEntries[] = {
    {IDS_MENU_ABOUT, "&About Purgix...", "&A propos de Purgix..."},
    {IDS_PROGRESS_TITLE, "Purgix : in progress...", "Purgix : traitement en cours..."},
    {IDS_OPEN_FAILED, "Impossible to open : %s !\nDo you want to go on ?",
     "Impossible d'ouvrir : %s !\nVoulez-vous continuer ?"},
    {IDS_WRITE_FAILED, "Impossible to write to the file :\n%s !", "Impossible d'ecrire dans le fichier :\n%s !"},
    {IDS_CONFIRM_COUNT, "%ld files to delete !\nDo you wish to proceed ?\n\nATTENTION : There is no way back !!!",
     "%ld fichiers à détruire !\nVoulez-vous lancer le traitement ?\n\nATTENTION : Pas de retour en arrière !!!"},
    {IDS_EXPLANATION,
     "This program will let you erase definitively the data inside the selected files.\r\n"
     "\r\n"
     "This is necessary because when you delete a file, the data is still on the disk ! And even replaced by "
     "other data, your old data can still be read on the side of the track because the hard disk heads never "
     "write twice exactly at the same place !\r\n"
     "\r\n"
     "This is why Purgix will completely rewrite the files with random characters X times in a row to insure "
     "that the data is really destroyed, then each file is named \"xxxxxxxx.xxx\" and deleted.\r\n"
     "Please note that subdirectories with not be deleted for safety.\r\n"
     "ATTENTION : there is no way back once the program as started !!!",
     "Ce programme vous permet d'effacer définitivement les données contenues dans les fichiers choisis.\r\n"
     "\r\n"
     "Ceci est rendu nécessaire car quand vous effacez un fichier, son contenu est toujours sur le disque ! De "
     "plus, même remplacées par d'autres données, vos anciennes données peuvent toujours être lues sur le bord "
     "de la piste car les têtes des disques durs n'écrivent jamais deux fois exactement au même endroit !\r\n"
     "C'est pourquoi les fichiers sont réécrits entièrement avec des caractères aléatoires X fois de suite pour "
     "s'assurer que les données contenues sont bien détruites, puis chaque fichier est renommé \"xxxxxxxx.xxx\" "
     "puis supprimé.\r\n"
     "Les sous répertoires ne sont pas effacés par sécurité.\r\n"
     "ATTENTION : il n'y a pas de retour en arrière une fois le programme lancé !!!"},
    {IDS_FILE_FILTER, "All (*.*)|*.*||", "Tous (*.*)|*.*||"},
    {IDS_CONFIRM_STOP, "Do you realy want to stop ?", "Voulez-vous vraiment arrêter ?"},
    {IDS_STATUS_FILE, "File : %s", "Fichier : %s"},
    {IDS_STATUS_PASS, "Process N %d", "Passe No %d"},
    {IDS_STATUS_CHECKING, "Checking the last pass", "Vérification de la dernière passe"},
    {IDS_SUMMARY, "Number of destroyed files : %ld\nNumber of bytes written : %ld\nElapsed time : %.2f s",
     "Nombre de fichiers détruis : %ld\nNombre d'octets ecrits : %ld\nTemps écoulé : %.2f s"},
    {IDS_FOLDER_PROMPT, "Please, select the directory to erase :", "Choisisez le répertoire à effacer :"},
    {IDS_PATH_MISSING, "Impossible to find : %s !\nNothing has been deleted.",
     "Impossible de trouver : %s !\nRien n'a été effacé."},
    {IDS_PATHS_MIXED, "Please, give either some files or one directory !\nNothing has been deleted.",
     "Donnez soit des fichiers, soit un seul répertoire !\nRien n'a été effacé."},
    {IDS_EXPLANATION_NAME, "Explanation", "Explication"},
    {IDS_NOT_TARGETS, "These files will be left as they are, they will not be destroyed :\n\n%s",
     "Ces fichiers seront laissés tels quels, ils ne seront pas détruits :\n\n%s"},
    {IDS_NOTHING_TO_DESTROY, "These files cannot be destroyed :\n\n%s\n\nNothing has been deleted.",
     "Ces fichiers ne peuvent pas être détruits :\n\n%s\n\nRien n'a été effacé."},
    {IDS_REASON_SYSTEM, "%s: %s", "%s : %s"},
    {IDS_PROGRESS_BAR_NAME, "Progress", "Progression"},
    {IDS_LEFT_ALONE, "These files were not destroyed and are still on the disk :\n\n%s",
     "Ces fichiers n'ont pas été détruits et sont toujours sur le disque :\n\n%s"},
    {IDS_LEFT_LINE, "%s : %s", "%s : %s"},
    {IDS_LEFT_MORE, "... and %ld more.", "... et %ld autres."},
    {IDS_REASON_OPEN, "could not be opened", "ouverture impossible"},
    {IDS_REASON_WRITE, "write failed", "écriture impossible"},
    {IDS_REASON_DELETE, "could not be deleted", "suppression impossible"},
    {IDS_REASON_CHANGED, "changed during the job", "modifié pendant le traitement"},
    {IDS_REASON_NOT_REGULAR, "not a regular file", "pas un fichier ordinaire"},
    {IDS_REASON_MOUNT_POINT, "a mount point", "point de montage"},
    {IDS_REASON_NOT_COMMITTED, "deletion could not be committed to the disk",
     "suppression non inscrite sur le disque"},
    {IDS_REASON_READ_BACK, "the last pass did not read back", "la dernière passe ne se relit pas à l'identique"},
    {IDS_STORAGE_WARNING,
     "ATTENTION : Overwriting may not destroy all the old data !\n\n%s\n\nDo you want to go on ?",
     "ATTENTION : La réécriture peut ne pas détruire toutes les anciennes données !\n\n%s\n\nVoulez-vous continuer ?"},
    {IDS_STORAGE_COPY_ON_WRITE,
     "Copy-on-write or log-structured file system (%s), %ld file(s) : old copies of the data may stay on the disk.",
     "Système de fichiers en copie sur écriture ou à structure de journal (%s), %ld fichier(s) : d'anciennes copies "
     "des données peuvent rester sur le disque."},
    {IDS_STORAGE_NETWORK,
     "Network or user-space file system (%s), %ld file(s) : nobody knows where the data is really written.",
     "Système de fichiers réseau ou en espace utilisateur (%s), %ld fichier(s) : personne ne sait où les données "
     "sont vraiment écrites."},
    {IDS_STORAGE_OVERLAY,
     "Overlay file system (%s), %ld file(s) : the original file of the lower layer stays untouched.",
     "Système de fichiers superposé (%s), %ld fichier(s) : le fichier d'origine de la couche inférieure reste "
     "intact."},
    {IDS_STORAGE_MEMORY, "File system in memory (%s), %ld file(s) : old data may stay in memory or in swap.",
     "Système de fichiers en mémoire (%s), %ld fichier(s) : les anciennes données peuvent rester en mémoire ou dans "
     "l'espace d'échange (swap)."},
    {IDS_STORAGE_FLASH, "Flash storage (%s), %ld file(s) : the disk itself may keep old blocks out of reach.",
     "Mémoire flash (%s), %ld fichier(s) : le disque lui-même peut garder d'anciens blocs hors d'atteinte."},
    {IDS_STORAGE_HARD_LINKS,
     "%ld file(s) with other names (hard links) : the data is destroyed under those names too, but the names "
     "remain.",
     "%ld fichier(s) avec d'autres noms (liens physiques) : les données sont aussi détruites sous ces noms, mais "
     "les noms restent."},
    {IDS_FLASH_OPT_OUT, "Do not warn me again about flash storage", "Ne plus m'avertir pour la mémoire flash"},
    {IDS_TOO_MANY_FOLDERS,
     "Too many directories to hold open at once !\nPlease, choose the files of fewer directories.\nNothing has been "
     "deleted.",
     "Trop de répertoires à garder ouverts en même temps !\nChoisissez les fichiers de moins de répertoires.\nRien "
     "n'a été effacé."},
    {IDS_COUNT_OUT_OF_MEMORY, "Not enough memory to count so many files !\nPlease, choose fewer files.\nNothing has been deleted.",
     "Pas assez de mémoire pour compter autant de fichiers !\nChoisissez moins de fichiers.\nRien n'a été effacé."},
    {IDS_CL_USAGE, "Usage: purgix [options] [PATH...]", "Utilisation : purgix [options] [CHEMIN...]"},
    {IDS_CL_DESCRIPTION, "Overwrites files many times, then renames and deletes them.",
     "Réécrit des fichiers plusieurs fois, puis les renomme et les supprime."},
    {IDS_CL_OPTIONS, "Options:", "Options :"},
    {IDS_CL_HELP, "Show this help and exit.", "Afficher cette aide et quitter."},
    {IDS_CL_VERSION, "Show the version and exit.", "Afficher la version et quitter."},
    {IDS_CL_NO_VERIFY, "Do not read the last pass back before the files are removed.",
     "Ne pas relire la dernière passe avant de supprimer les fichiers."},
    {IDS_CL_ARGUMENTS, "Arguments:", "Arguments :"},
    {IDS_CL_PATH_NAME, "PATH", "CHEMIN"},
    {IDS_CL_PATH, "files to shred, or one folder", "fichiers à détruire, ou un seul répertoire"},
    {IDS_CL_QT_OPTIONS, "Qt's own options (-platform, -style, -reverse...) are accepted too.",
     "Les options de Qt (-platform, -style, -reverse...) sont acceptées aussi."},
    {IDS_CL_UNKNOWN_OPTION, "purgix: unknown option '%s'", "purgix : option inconnue '%s'"},
    {IDS_CL_TRY_HELP, "Try 'purgix --help' for more information.", "Essayez 'purgix --help' pour en savoir plus."},
    {IDS_CL_LICENCE,
     "Copyright (C) 2026 the Purgix developers\n"
     "License GPLv3+: GNU GPL version 3 or later <https://www.gnu.org/licenses/>.\n"
     "This is free software: you are free to change and redistribute it.\n"
     "There is NO WARRANTY, to the extent permitted by law.",
     "Copyright (C) 2026 les développeurs de Purgix\n"
     "Licence GPLv3+ : GNU GPL version 3 ou ultérieure <https://www.gnu.org/licenses/>.\n"
     "Ceci est un logiciel libre : vous êtes libre de le modifier et de le redistribuer.\n"
     "Il n'y a AUCUNE GARANTIE, dans la mesure permise par la loi."},
    {IDS_NO_DISPLAY,
     "Purgix needs a graphical desktop (no display found) : start it from the desktop's menu of applications, or "
     "from a terminal opened on the desktop.",
     "Purgix a besoin d'un bureau graphique (aucun affichage trouvé) : lancez-le depuis le menu des applications "
     "du bureau, ou depuis un terminal ouvert sur le bureau."},
    {IDS_DISPLAY_UNREACHABLE, "Purgix needs a graphical desktop (the display could not be opened).",
     "Purgix a besoin d'un bureau graphique (l'affichage n'a pas pu être ouvert)."},
    {AFX_IDP_PARSE_UINT, "", "Veuillez entrer un entier positif."},
    {IDS_PROTECTED_FOLDER, "%s is a system directory or your home directory : it is never destroyed as a whole !\nPlease, select the files to be deleted themselves.\nNothing has been deleted.",
     "%s est un répertoire du système ou votre répertoire personnel : il n'est jamais détruit en entier !\nVeuillez sélectionner les fichiers à effacer eux-mêmes.\nRien n'a été effacé."},
    {IDS_CONFIRM_IN_FOLDER, "In the directory : %s", "Dans le répertoire : %s"},
    {IDS_CONFIRM_IN_FOLDERS, "In %ld directories, the first being : %s", "Dans %ld répertoires, dont le premier : %s"},
    {IDS_REASON_SYMLINK, "a symbolic link", "lien symbolique"},
    {IDS_STOPPED_LEFT, "The job was stopped : these files are still on the disk :", "Le traitement a été arrêté : ces fichiers sont toujours sur le disque :"},
    {IDS_STOPPED_NOT_REACHED, "Not reached by the first pass, their old data is intact (%ld) :", "Pas encore atteints par la première passe, leurs anciennes données sont intactes (%ld) :"},
    {IDS_STOPPED_PARTLY, "Being written by the first pass, partly overwritten (%ld) :", "En cours d'écriture par la première passe, en partie réécrit (%ld) :"},
    {IDS_STOPPED_OVERWRITTEN, "Overwritten once or more, letters only (%ld) :", "Réécrits une fois ou plus, des lettres seulement (%ld) :"},
    {IDS_CONFIRM_LEFTOVERS, "Their thumbnails, their recent-file entries and their trash information go with them.",
     "Leurs vignettes, leurs entrées de fichiers récents et leurs informations de corbeille partent avec eux."},
    {IDS_ELSEWHERE, "Destroyed beside the files :\n%s", "Détruits en plus des fichiers :\n%s"},
    {IDS_ELSEWHERE_THUMBNAILS, "%ld thumbnails", "%ld vignettes"},
    {IDS_ELSEWHERE_RECENT, "%ld recent-file entries", "%ld entrées de fichiers récents"},
    {IDS_ELSEWHERE_TRASH, "%ld trash information files", "%ld fichiers d'information de la corbeille"},
    {IDS_MENU_TRASH, "Shred the &trash...", "Détruire la &corbeille..."},
    {IDS_CL_TRASH, "Shred every file in the trash, with its information.",
     "Détruire tous les fichiers de la corbeille, avec leurs informations."},
    {IDS_TRASH_EMPTY, "The trash holds no files !\nNothing has been deleted.",
     "La corbeille ne contient aucun fichier !\nRien n'a été effacé."},
    {IDS_JOURNAL_QUESTION,
     "The journals of these file systems may still hold the names of the destroyed files :\n%s\n\nDo you want to "
     "erase them now ? An administrator may have to allow it.",
     "Les journaux de ces systèmes de fichiers peuvent encore contenir les noms des fichiers détruits :\n%s\n\n"
     "Voulez-vous les effacer maintenant ? Un administrateur devra peut-être l'autoriser."},
    {IDS_JOURNAL_PLACE, "%s (mounted on %s)", "%s (monté sur %s)"},
    {IDS_JOURNAL_REMEMBER, "Always give this answer", "Toujours donner cette réponse"},
    {IDS_JOURNALS_ERASED, "%ld file system journals erased", "%ld journaux de systèmes de fichiers effacés"},
    {IDS_JOURNAL_LEFT, "The names may remain in the journal of %s : %s",
     "Les noms peuvent rester dans le journal de %s : %s"},
    {IDS_JOURNAL_KEPT, "you chose to keep it", "vous avez choisi de le garder"},
    {IDS_JOURNAL_NO_ONLINE_ERASE, "xfs cannot erase its log while it is mounted",
     "xfs ne peut pas effacer son journal tant qu'il est monté"},
    {IDS_JOURNAL_DISMISSED, "the authorization was cancelled", "l'autorisation a été annulée"},
    {IDS_JOURNAL_NOT_AUTHORISED, "no authorization was given (no authentication agent, or not allowed)",
     "aucune autorisation n'a été donnée (pas d'agent d'authentification, ou pas permis)"},
    {IDS_JOURNAL_NO_PKEXEC, "pkexec is not installed", "pkexec n'est pas installé"},
    {IDS_JOURNAL_UNSUPPORTED, "this kernel cannot erase it (Linux 5.14 or later is needed)",
     "ce noyau ne sait pas l'effacer (il faut Linux 5.14 ou plus récent)"},
    {IDS_JOURNAL_FAILED, "erasing it failed", "son effacement a échoué"},
    {IDS_CL_WRITE_ERROR, "purgix: write error: %s", "purgix : erreur d'écriture : %s"},
    {IDS_STORAGE_HOLES_UNSEEN,
     "%ld file(s) with holes on a file system that does not tell where their data lies : every pass writes their "
     "whole length and fills the holes, which takes room on the disk.",
     "%ld fichier(s) à trous sur un système de fichiers qui ne dit pas où sont leurs données : chaque passe écrit "
     "toute leur longueur et remplit les trous, ce qui prend de la place sur le disque."},
    {IDS_STORAGE_SHORT_OF_ROOM,
     "%ld file(s) need more room than is free on their disk : a pass may fail for want of room, and then the file "
     "stays on the disk.",
     "%ld fichier(s) demandent plus de place qu'il n'en reste sur leur disque : une passe peut échouer faute de "
     "place, et le fichier reste alors sur le disque."},
    {IDS_STORAGE_SHARED,
     "%ld files share their blocks with another copy (a reflink copy or a snapshot), which keeps their old data :",
     "%ld fichiers partagent leurs blocs avec une autre copie (copie reflink ou instantané), qui garde leurs "
     "anciennes données :"},
};
// clang-format on

}  // namespace

std::string_view MessageText(unsigned id, Language language) {
    for (const Entry& entry : kEntries) {
        if (entry.id != id) continue;
        if (entry.english.empty()) return entry.french;
        if (entry.french.empty()) return entry.english;
        return language == Language::French ? entry.french : entry.english;
    }
    return {};
}

bool LoadString(unsigned id, std::string& out) {
    out = MessageText(id, InterfaceLanguage());
    return !out.empty();
}

std::string LoadString(unsigned id) { return std::string(MessageText(id, InterfaceLanguage())); }

}  // namespace purgix
