/*
 * Holds message texts in one table built at compile time and looks them up by id. MessageText does
 * the search and chooses between the source text and its translation; both forms of LoadString go
 * through it with the interface language of the moment and hand back a string of their own.
 * CatalogueMessages goes round the translation step and lists the table as it stands. Two macros
 * write the rows, so that one spelling of an id gives both its number and its translation context.
 * The table is constant, so these functions share no changing state through it.
 */
#include "res/catalogue.h"

#include <array>

#include "res/translations.h"

namespace purgix {
namespace {

// The name of a message: its context in the translators' files (po/*.po).
struct Context {
    // Explicit, so that a bare string cannot stand where a context belongs: a row has to spell out
    // Context(...), and a name and a source text given in the wrong order do not compile. It is
    // constexpr because kEntries is built at compile time. In `name(name)` the outer one is the
    // field, the inner one the parameter.
    explicit constexpr Context(std::string_view name) : name(name) {}
    // A view, not a copy. The macros give it a string literal, which lasts as long as the program,
    // so it can be handed out freely.
    std::string_view name;
};

// One row of the table, an aggregate filled in field order by the macros below: a new field in the
// middle would shift what they pass. The context's name and the source are handed to Translate
// together, so a change to either, even to a space or a line break, changes what is looked up for
// a translated message.
struct Entry {
    // The key of the search in MessageText, which stops at the first match. Nothing here checks
    // that ids are unique: with two rows of the same id, the later one would still be listed by
    // CatalogueMessages but not found by id.
    unsigned id;
    Context context;
    std::string_view source;  // the US English text, and the msgid of its translations
    bool frenchOnly = false;  // the source is French, and stays French in every language
};

// `#id` takes the argument as it is written, before any macro expansion: IDS_STATUS_FILE gives its
// number to the first field and the text "IDS_STATUS_FILE" to the context. Renaming an id
// therefore renames its context too, and the po files have to follow. As each row names the type
// Entry, std::array deduces both element type and length, and a new row needs no count changed. A
// source split over several literals is joined into one text.
#define MESSAGE(id, source) \
    Entry { id, Context(#id), source }
// The same row with the fourth field set. The context is still recorded and listed, but
// MessageText returns the source before it would use it.
#define FRENCH_ONLY(id, source) \
    Entry { id, Context(#id), source, true }

// Texts are UTF-8. Message-box texts break lines with "\n"; the explanation,
// shown in a multi-line edit box, with "\r\n". Their translations live in
// po/<language>.po, under the message's name as context.
// clang-format off
constexpr std::array kEntries{
    MESSAGE(IDS_MENU_ABOUT, "&About Purgix..."),
    MESSAGE(IDS_PROGRESS_TITLE, "Purgix : in progress..."),
    MESSAGE(IDS_OPEN_FAILED,
            "Impossible to open : %s !\n"
            "Do you want to go on ?"),
    MESSAGE(IDS_WRITE_FAILED,
            "Impossible to write to the file :\n"
            "%s !"),
    MESSAGE(IDS_CONFIRM_COUNT,
            "%ld files to delete !\n"
            "Do you wish to proceed ?\n"
            "\n"
            "ATTENTION : There is no way back !!!"),
    MESSAGE(IDS_EXPLANATION,
            "This program will let you erase definitively the data inside the selected files.\r\n"
            "\r\n"
            "This is necessary because when you delete a file, the data is still on the disk ! And even replaced "
            "by other data, your old data can still be read on the side of the track because the hard disk heads "
            "never write twice exactly at the same place !\r\n"
            "\r\n"
            "This is why Purgix will completely rewrite the files with random characters X times in a row to "
            "insure that the data is really destroyed, then each file is named \"xxxxxxxx.xxx\" and deleted.\r\n"
            "Please note that subdirectories with not be deleted for safety.\r\n"
            "ATTENTION : there is no way back once the program as started !!!"),
    MESSAGE(IDS_FILE_FILTER, "All (*.*)|*.*||"),
    MESSAGE(IDS_CONFIRM_STOP, "Do you realy want to stop ?"),
    MESSAGE(IDS_STATUS_FILE, "File : %s"),
    MESSAGE(IDS_STATUS_PASS, "Process N %d"),
    MESSAGE(IDS_SUMMARY,
            "Number of destroyed files : %ld\n"
            "Number of bytes written : %ld\n"
            "Elapsed time : %.2f s"),
    MESSAGE(IDS_FOLDER_PROMPT, "Please, select the directory to erase :"),
    MESSAGE(IDS_PATH_MISSING,
            "Impossible to find : %s !\n"
            "Nothing has been deleted."),
    MESSAGE(IDS_PATHS_MIXED,
            "Please, give either some files or one directory !\n"
            "Nothing has been deleted."),
    MESSAGE(IDS_EXPLANATION_NAME, "Explanation"),
    MESSAGE(IDS_NOT_TARGETS,
            "These files will be left as they are, they will not be destroyed :\n"
            "\n"
            "%s"),
    MESSAGE(IDS_NOTHING_TO_DESTROY,
            "These files cannot be destroyed :\n"
            "\n"
            "%s\n"
            "\n"
            "Nothing has been deleted."),
    MESSAGE(IDS_REASON_SYSTEM, "%s: %s"),
    MESSAGE(IDS_PROGRESS_BAR_NAME, "Progress"),
    MESSAGE(IDS_STATUS_CHECKING, "Checking the last pass"),
    MESSAGE(IDS_LEFT_ALONE,
            "These files were not destroyed and are still on the disk :\n"
            "\n"
            "%s"),
    MESSAGE(IDS_LEFT_LINE, "%s : %s"),
    MESSAGE(IDS_LEFT_MORE, "... and %ld more."),
    MESSAGE(IDS_REASON_OPEN, "could not be opened"),
    MESSAGE(IDS_REASON_WRITE, "write failed"),
    MESSAGE(IDS_REASON_DELETE, "could not be deleted"),
    MESSAGE(IDS_REASON_CHANGED, "changed during the job"),
    MESSAGE(IDS_REASON_NOT_REGULAR, "not a regular file"),
    MESSAGE(IDS_REASON_MOUNT_POINT, "a mount point"),
    MESSAGE(IDS_REASON_NOT_COMMITTED, "deletion could not be committed to the disk"),
    MESSAGE(IDS_STORAGE_WARNING,
            "ATTENTION : Overwriting may not destroy all the old data !\n"
            "\n"
            "%s\n"
            "\n"
            "Do you want to go on ?"),
    MESSAGE(IDS_STORAGE_COPY_ON_WRITE,
            "Copy-on-write or log-structured file system (%s), %ld file(s) : old copies of the data may stay on "
            "the disk."),
    MESSAGE(IDS_STORAGE_NETWORK,
            "Network or user-space file system (%s), %ld file(s) : nobody knows where the data is really written."),
    MESSAGE(IDS_STORAGE_OVERLAY,
            "Overlay file system (%s), %ld file(s) : the original file of the lower layer stays untouched."),
    MESSAGE(IDS_STORAGE_MEMORY,
            "File system in memory (%s), %ld file(s) : old data may stay in memory or in swap."),
    MESSAGE(IDS_STORAGE_FLASH,
            "Flash storage (%s), %ld file(s) : the disk itself may keep old blocks out of reach."),
    MESSAGE(IDS_STORAGE_HARD_LINKS,
            "%ld file(s) with other names (hard links) : the data is destroyed under those names too, but the "
            "names remain."),
    MESSAGE(IDS_FLASH_OPT_OUT, "Do not warn me again about flash storage"),
    MESSAGE(IDS_REASON_READ_BACK, "the last pass did not read back"),
    MESSAGE(IDS_CL_USAGE, "Usage: purgix [options] [PATH...]"),
    MESSAGE(IDS_CL_DESCRIPTION, "Overwrites files many times, then renames and deletes them."),
    MESSAGE(IDS_CL_OPTIONS, "Options:"),
    MESSAGE(IDS_CL_HELP, "Show this help and exit."),
    MESSAGE(IDS_CL_VERSION, "Show the version and exit."),
    MESSAGE(IDS_CL_ARGUMENTS, "Arguments:"),
    MESSAGE(IDS_CL_PATH, "files to shred, or one folder"),
    MESSAGE(IDS_CL_QT_OPTIONS, "Qt's own options (-platform, -style, -reverse...) are accepted too."),
    MESSAGE(IDS_CL_UNKNOWN_OPTION, "purgix: unknown option '%s'"),
    MESSAGE(IDS_CL_TRY_HELP, "Try 'purgix --help' for more information."),
    MESSAGE(IDS_CL_LICENCE,
            "Copyright (C) 2026 the Purgix developers\n"
            "License GPLv3+: GNU GPL version 3 or later <https://www.gnu.org/licenses/>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law."),
    MESSAGE(IDS_NO_DISPLAY,
            "Purgix needs a graphical desktop (no display found) : start it from the desktop's menu of "
            "applications, or from a terminal opened on the desktop."),
    MESSAGE(IDS_DISPLAY_UNREACHABLE, "Purgix needs a graphical desktop (the display could not be opened)."),
    MESSAGE(IDS_CL_PATH_NAME, "PATH"),
    MESSAGE(IDS_TOO_MANY_FOLDERS,
            "Too many directories to hold open at once !\n"
            "Please, choose the files of fewer directories.\n"
            "Nothing has been deleted."),
    MESSAGE(IDS_COUNT_OUT_OF_MEMORY,
            "Not enough memory to count so many files !\n"
            "Please, choose fewer files.\n"
            "Nothing has been deleted."),
    MESSAGE(IDS_CL_NO_VERIFY, "Do not read the last pass back before the files are removed."),
    MESSAGE(IDS_PROTECTED_FOLDER,
            "%s is a system directory or your home directory : it is never destroyed as a whole !\n"
            "Please, select the files to be deleted themselves.\n"
            "Nothing has been deleted."),
    MESSAGE(IDS_CONFIRM_IN_FOLDER, "In the directory : %s"),
    MESSAGE(IDS_CONFIRM_IN_FOLDERS, "In %ld directories, the first being : %s"),
    MESSAGE(IDS_REASON_SYMLINK, "a symbolic link"),
    MESSAGE(IDS_STOPPED_LEFT, "The job was stopped : these files are still on the disk :"),
    MESSAGE(IDS_STOPPED_NOT_REACHED, "Not reached by the first pass, their old data is intact (%ld) :"),
    MESSAGE(IDS_STOPPED_PARTLY, "Being written by the first pass, partly overwritten (%ld) :"),
    MESSAGE(IDS_STOPPED_OVERWRITTEN, "Overwritten once or more, letters only (%ld) :"),
    MESSAGE(IDS_CONFIRM_LEFTOVERS,
            "Their thumbnails, their recent-file entries and their trash information go with them."),
    MESSAGE(IDS_ELSEWHERE,
            "Destroyed beside the files :\n"
            "%s"),
    MESSAGE(IDS_ELSEWHERE_THUMBNAILS, "%ld thumbnails"),
    MESSAGE(IDS_ELSEWHERE_RECENT, "%ld recent-file entries"),
    MESSAGE(IDS_ELSEWHERE_TRASH, "%ld trash information files"),
    MESSAGE(IDS_MENU_TRASH, "Shred the &trash..."),
    MESSAGE(IDS_CL_TRASH, "Shred every file in the trash, with its information."),
    MESSAGE(IDS_TRASH_EMPTY,
            "The trash holds no files !\n"
            "Nothing has been deleted."),
    MESSAGE(IDS_JOURNAL_QUESTION,
            "The journals of these file systems may still hold the names of the destroyed files :\n"
            "%s\n"
            "\n"
            "Do you want to erase them now ? An administrator may have to allow it."),
    MESSAGE(IDS_JOURNAL_PLACE, "%s (mounted on %s)"),
    MESSAGE(IDS_JOURNAL_REMEMBER, "Always give this answer"),
    MESSAGE(IDS_JOURNALS_ERASED, "%ld file system journals erased"),
    MESSAGE(IDS_JOURNAL_LEFT, "The names may remain in the journal of %s : %s"),
    MESSAGE(IDS_JOURNAL_KEPT, "you chose to keep it"),
    MESSAGE(IDS_JOURNAL_NO_ONLINE_ERASE, "xfs cannot erase its log while it is mounted"),
    MESSAGE(IDS_JOURNAL_DISMISSED, "the authorization was cancelled"),
    MESSAGE(IDS_JOURNAL_NOT_AUTHORISED, "no authorization was given (no authentication agent, or not allowed)"),
    MESSAGE(IDS_JOURNAL_NO_PKEXEC, "pkexec is not installed"),
    MESSAGE(IDS_JOURNAL_UNSUPPORTED, "this kernel cannot erase it (Linux 5.14 or later is needed)"),
    MESSAGE(IDS_JOURNAL_FAILED, "erasing it failed"),
    MESSAGE(IDS_CL_WRITE_ERROR, "purgix: write error: %s"),
    MESSAGE(IDS_STORAGE_HOLES_UNSEEN,
            "%ld file(s) with holes on a file system that does not tell where their data lies : every pass "
            "writes their whole length and fills the holes, which takes room on the disk."),
    MESSAGE(IDS_STORAGE_SHORT_OF_ROOM,
            "%ld file(s) need more room than is free on their disk : a pass may fail for want of room, and then "
            "the file stays on the disk."),
    MESSAGE(IDS_STORAGE_SHARED,
            "%ld files share their blocks with another copy (a reflink copy or a snapshot), which keeps their "
            "old data :"),
    MESSAGE(IDS_NOTICE_FINISHED, "Purgix : shredding finished"),
    MESSAGE(IDS_NOTICE_STOPPED, "Purgix : shredding stopped"),
    MESSAGE(IDS_NOTICE_COUNTS,
            "Files destroyed : %ld\n"
            "Files left on the disk : %ld"),
    MESSAGE(IDS_TRIM_TOLD,
            "The device of %s was told that the destroyed files' blocks are free : most flash memory then reads "
            "them as zeros, but none promises to erase them."),
    MESSAGE(IDS_TRIM_LEFT, "The device of %s was not told that the destroyed files' blocks are free : %s"),
    MESSAGE(IDS_TRIM_UNSUPPORTED, "the device or the file system does not take it"),
    MESSAGE(IDS_TRIM_FAILED, "telling it failed"),
    MESSAGE(IDS_TRIM_KEPT, "you chose to keep the journals, so no administrator was asked"),
    MESSAGE(IDS_ELSEWHERE_FAT, "the old names in %ld FAT folders"),
    MESSAGE(IDS_CL_TRASH_WITH_PATHS,
            "purgix: --trash shreds the trash alone : give the other files or the folder in a run of their own"),
    FRENCH_ONLY(AFX_IDP_PARSE_UINT, "Veuillez entrer un entier positif."),
};
// clang-format on

#undef MESSAGE
#undef FRENCH_ONLY

}  // namespace

// Returns a view, so no text is copied here. Placeholders such as %s and %ld come back as they
// stand in the text, to be filled in afterwards.
std::string_view MessageText(unsigned id, Language language) {
    // A plain search from the top, so the order of the rows has no meaning for the result as long
    // as the ids differ.
    for (const Entry& entry : kEntries) {
        if (entry.id != id) continue;
        // Decided before any lookup: an English reader gets the source itself, and a French-only
        // message has one wording for everybody. AFX_IDP_PARSE_UINT thus gives "Veuillez entrer un
        // entier positif." even when `language` is English.
        if (entry.frenchOnly || language == Language::English) return entry.source;
        const std::string_view translated = Translate(language.code(), entry.context.name, entry.source);
        // An empty result counts as "no translation", so a gap in a language shows the source and
        // not a blank. If IDS_STATUS_FILE had none in some language, the caller would get "File :
        // %s".
        return translated.empty() ? entry.source : translated;
    }
    // Reached only when no row has this id. Every source in the table has text and an empty
    // translation falls back to it, so an empty result means an unknown id and nothing else.
    return {};
}

// Builds a new vector at each call, in table order. The names and sources in it are views of the
// literals, so they outlive the vector.
std::vector<CatalogueMessage> CatalogueMessages() {
    std::vector<CatalogueMessage> all;
    // The braces fill CatalogueMessage by position: id, name, source, frenchOnly. Both `name` and
    // `source` are string views, so swapping them would compile and mix up contexts and texts.
    for (const Entry& entry : kEntries) all.push_back({entry.id, entry.context.name, entry.source, entry.frenchOnly});
    return all;
}

// The language is asked for at each call and not kept here. The assignment overwrites whatever
// `out` held, also on failure, so a caller that wants to keep its old text must load into another
// string.
bool LoadString(unsigned id, std::string& out) {
    out = MessageText(id, InterfaceLanguage());
    return !out.empty();
}

// For callers that need no success flag: an unknown id gives an empty string.
std::string LoadString(unsigned id) { return std::string(MessageText(id, InterfaceLanguage())); }

}  // namespace purgix
