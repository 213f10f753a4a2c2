// Numbered messages of the catalogue. Every text the program shows is
// loaded by one of these ids; the texts themselves live in catalogue.cpp.
#pragma once

namespace purgix {

enum MessageId : unsigned {
    IDS_MENU_ABOUT = 101,
    IDS_PROGRESS_TITLE = 104,
    IDS_OPEN_FAILED = 107,
    IDS_WRITE_FAILED = 109,
    IDS_CONFIRM_COUNT = 112,
    IDS_EXPLANATION = 113,
    IDS_FILE_FILTER = 114,
    IDS_CONFIRM_STOP = 115,
    IDS_STATUS_FILE = 116,
    IDS_STATUS_PASS = 117,
    IDS_SUMMARY = 118,
    IDS_FOLDER_PROMPT = 119,
    IDS_PATH_MISSING = 120,      // a path given to the program names nothing
    IDS_PATHS_MIXED = 121,       // given paths that are neither files only nor one folder
    IDS_EXPLANATION_NAME = 122,  // the explanation box's name for screen readers
    // Before the confirmation: chosen paths that are no targets, with targets
    // left to destroy or without.
    IDS_NOT_TARGETS = 123,
    IDS_NOTHING_TO_DESTROY = 124,
    // A reason followed by the system's own word for the failure.
    IDS_REASON_SYSTEM = 125,
    IDS_PROGRESS_BAR_NAME = 126,  // the progress bar's name for screen readers
    IDS_STATUS_CHECKING = 127,    // the pass line while the last pass is read back
    // After the summary: the targets that are still on the disk, and why.
    IDS_LEFT_ALONE = 130,
    IDS_LEFT_LINE = 131,
    IDS_LEFT_MORE = 132,
    IDS_REASON_OPEN = 133,
    IDS_REASON_WRITE = 134,
    IDS_REASON_DELETE = 135,
    IDS_REASON_CHANGED = 136,
    IDS_REASON_NOT_REGULAR = 137,
    IDS_REASON_MOUNT_POINT = 138,
    IDS_REASON_NOT_COMMITTED = 139,
    // Where overwriting cannot reach the old data: the box, one reason a
    // kind of storage, the other names of hard-linked files, the check box.
    IDS_STORAGE_WARNING = 140,
    IDS_STORAGE_COPY_ON_WRITE = 141,
    IDS_STORAGE_NETWORK = 142,
    IDS_STORAGE_OVERLAY = 143,
    IDS_STORAGE_MEMORY = 144,
    IDS_STORAGE_FLASH = 145,
    IDS_STORAGE_HARD_LINKS = 146,
    IDS_FLASH_OPT_OUT = 147,
    // One more reason after the summary, past the block of the others.
    IDS_REASON_READ_BACK = 148,
    // The command line: its help, --version, its mistakes, and the lines
    // printed when there is no desktop to show the window on.
    IDS_CL_USAGE = 150,
    IDS_CL_DESCRIPTION = 151,
    IDS_CL_OPTIONS = 152,
    IDS_CL_HELP = 153,
    IDS_CL_VERSION = 154,
    IDS_CL_ARGUMENTS = 155,
    IDS_CL_PATH = 156,
    IDS_CL_QT_OPTIONS = 157,
    IDS_CL_UNKNOWN_OPTION = 158,
    IDS_CL_TRY_HELP = 159,
    IDS_CL_LICENCE = 160,
    IDS_NO_DISPLAY = 161,
    IDS_DISPLAY_UNREACHABLE = 162,
    IDS_CL_PATH_NAME = 163,
    // Before the confirmation: what a job of that size cannot do here.
    IDS_TOO_MANY_FOLDERS = 170,
    IDS_COUNT_OUT_OF_MEMORY = 171,
    IDS_CL_NO_VERIFY = 164,
    // A folder job on a folder no one shreds whole is refused.
    IDS_PROTECTED_FOLDER = 270,
    // The confirmation's first line: the folder of the targets, or how many
    // folders and the first.
    IDS_CONFIRM_IN_FOLDER = 271,
    IDS_CONFIRM_IN_FOLDERS = 272,
    // Chosen by name, a symbolic link is left alone with its own reason.
    IDS_REASON_SYMLINK = 273,
    // After the summary of a stopped job: its files still on the disk, by
    // how far the passes went over them.
    IDS_STOPPED_LEFT = 274,
    IDS_STOPPED_NOT_REACHED = 275,
    IDS_STOPPED_PARTLY = 276,
    IDS_STOPPED_OVERWRITTEN = 277,
    // What a destroyed file left elsewhere: said in the confirmation, and
    // what went with the files told after the summary.
    IDS_CONFIRM_LEFTOVERS = 280,
    IDS_ELSEWHERE = 281,
    IDS_ELSEWHERE_THUMBNAILS = 282,
    IDS_ELSEWHERE_RECENT = 283,
    IDS_ELSEWHERE_TRASH = 284,
    // Shredding the trash: the window menu's entry, --trash, an empty trash.
    IDS_MENU_TRASH = 285,
    IDS_CL_TRASH = 286,
    IDS_TRASH_EMPTY = 287,
    // The journals that may keep the destroyed files' names: the question,
    // one file system, the check box, and after the summary what was done
    // and why a journal was not erased.
    IDS_JOURNAL_QUESTION = 288,
    IDS_JOURNAL_PLACE = 289,
    IDS_JOURNAL_REMEMBER = 290,
    IDS_JOURNALS_ERASED = 291,
    IDS_JOURNAL_LEFT = 292,
    IDS_JOURNAL_KEPT = 293,
    IDS_JOURNAL_NO_ONLINE_ERASE = 294,
    IDS_JOURNAL_DISMISSED = 295,
    IDS_JOURNAL_NOT_AUTHORISED = 296,
    IDS_JOURNAL_NO_PKEXEC = 297,
    IDS_JOURNAL_UNSUPPORTED = 298,
    IDS_JOURNAL_FAILED = 299,
    IDS_CL_WRITE_ERROR = 300,
    // More reasons of the storage warning: files with holes the file system
    // does not tell, and files whose passes need more room than is free.
    IDS_STORAGE_HOLES_UNSEEN = 310,
    IDS_STORAGE_SHORT_OF_ROOM = 311,
    // In the storage warning: the files whose blocks another copy shares.
    IDS_STORAGE_SHARED = 320,
    // The desktop notification of a job that ended out of sight.
    IDS_NOTICE_FINISHED = 330,
    IDS_NOTICE_STOPPED = 331,
    IDS_NOTICE_COUNTS = 332,
    // After the summary: the device told that the destroyed files' blocks are
    // free, or why it was not (with the journal's reasons where they are the same).
    IDS_TRIM_TOLD = 340,
    IDS_TRIM_LEFT = 341,
    IDS_TRIM_UNSUPPORTED = 342,
    IDS_TRIM_FAILED = 343,
    IDS_TRIM_KEPT = 345,
    // Beside the files: the FAT folders whose deleted entries were written over.
    IDS_ELSEWHERE_FAT = 344,
    // The refusal of --trash given with files or folders.
    IDS_CL_TRASH_WITH_PATHS = 350,
    // The refusal of a pass count that is not an unsigned number. It keeps
    // its historical id and exists in French only.
    AFX_IDP_PARSE_UINT = 61719,
};

}  // namespace purgix
