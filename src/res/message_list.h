// The list of messages: every text the program shows that is not part of a
// window's layout, in US English, by name. It is read several times, with
// these four macros defined each time (res/message_ids.h numbers the names,
// res/catalogue.cpp makes the rows, the template po/purgix.pot is written
// from those rows):
//
//   NUMBERED(name, number, note, text)   a message whose number the program
//                                        has always given it; never renumbered
//   MESSAGE(name, note, text)            a message numbered in list order,
//                                        after the numbered ones
//   PLURAL(name, note, singular, plural) the same, for a text that holds a
//                                        count: its form follows the count
//   FRENCH_ONLY(name, number, text)      a message of the class library, in
//                                        French in every language
//
// `name` is the message's context in po/*.po; `note` is the translators'
// comment of po/purgix.pot, which says what each argument is (empty when the
// text has none). Texts are UTF-8. Message-box texts break lines with "\n";
// the explanation, shown in a multi-line edit box, with "\r\n". A new
// message is one line here, at the end of its group.
//
// This file is included on purpose more than once: it has no include guard,
// and it undefines the four macros at its end.

// clang-format off
NUMBERED(IDS_MENU_ABOUT, 101, "", "&About Purgix...")
NUMBERED(IDS_PROGRESS_TITLE, 104, "", "Purgix : in progress...")
NUMBERED(IDS_OPEN_FAILED, 107, "%s: the file's path",
        "Impossible to open : %s !\n"
        "Do you want to go on ?")
NUMBERED(IDS_WRITE_FAILED, 109, "%s: the file's path",
        "Impossible to write to the file :\n"
        "%s !")
NUMBERED(IDS_CONFIRM_COUNT, 112, "%ld: the number of files to destroy",
        "%ld files to delete !\n"
        "Do you wish to proceed ?\n"
        "\n"
        "ATTENTION : There is no way back !!!")
NUMBERED(IDS_EXPLANATION, 113, "",
        "This program will let you erase definitively the data inside the selected files.\r\n"
        "\r\n"
        "This is necessary because when you delete a file, the data is still on the disk ! And even replaced "
        "by other data, your old data can still be read on the side of the track because the hard disk heads "
        "never write twice exactly at the same place !\r\n"
        "\r\n"
        "This is why Purgix will completely rewrite the files with random characters X times in a row to "
        "insure that the data is really destroyed, then each file is named \"xxxxxxxx.xxx\" and deleted.\r\n"
        "Please note that subdirectories with not be deleted for safety.\r\n"
        "ATTENTION : there is no way back once the program as started !!!")
NUMBERED(IDS_FILE_FILTER, 114, "", "All (*.*)|*.*||")
NUMBERED(IDS_CONFIRM_STOP, 115, "", "Do you realy want to stop ?")
NUMBERED(IDS_STATUS_FILE, 116, "%s: the path of the file being overwritten", "File : %s")
NUMBERED(IDS_STATUS_PASS, 117, "%d: the number of the pass, counted from 1", "Process N %d")
NUMBERED(IDS_SUMMARY, 118, "%ld: the files destroyed; %ld: the bytes written; %.2f: the seconds taken",
        "Number of destroyed files : %ld\n"
        "Number of bytes written : %ld\n"
        "Elapsed time : %.2f s")
NUMBERED(IDS_FOLDER_PROMPT, 119, "", "Please, select the directory to erase :")
// a path given to the program names nothing
MESSAGE(IDS_PATH_MISSING, "%s: the path given on the command line",
        "Impossible to find : %s !\n"
        "Nothing has been deleted.")
// given paths that are neither files only nor one folder
MESSAGE(IDS_PATHS_MIXED, "",
        "Please, give either some files or one directory !\n"
        "Nothing has been deleted.")
// the explanation box's name for screen readers
MESSAGE(IDS_EXPLANATION_NAME, "", "Explanation")
// the name of the program's icon where a window shows it, for screen readers
MESSAGE(IDS_PROGRAM_ICON_NAME, "", "Purgix icon")
// Before the confirmation: chosen paths that are no targets, with targets
// left to destroy or without.
MESSAGE(IDS_NOT_TARGETS, "%s: the files, one a line, each with its reason",
        "These files will be left as they are, they will not be destroyed :\n"
        "\n"
        "%s")
MESSAGE(IDS_NOTHING_TO_DESTROY, "%s: the files, one a line, each with its reason",
        "These files cannot be destroyed :\n"
        "\n"
        "%s\n"
        "\n"
        "Nothing has been deleted.")
// A reason followed by the system's own word for the failure.
MESSAGE(IDS_REASON_SYSTEM, "%s: a reason (IDS_REASON_...); %s: the system's own word for the failure", "%s: %s")
// the progress bar's name for screen readers
MESSAGE(IDS_PROGRESS_BAR_NAME, "", "Progress")
// the pass line while the last pass is read back
MESSAGE(IDS_STATUS_CHECKING, "", "Checking the last pass")
// After the summary: the targets that are still on the disk, and why.
MESSAGE(IDS_LEFT_ALONE, "%s: the files, one a line, each with its reason",
        "These files were not destroyed and are still on the disk :\n"
        "\n"
        "%s")
MESSAGE(IDS_LEFT_LINE, "%s: a file's path; %s: its reason (IDS_REASON_...)", "%s : %s")
PLURAL(IDS_LEFT_MORE, "%ld: the number of files not listed above",
       "... and %ld more.",
       "... and %ld more.")
MESSAGE(IDS_REASON_OPEN, "", "could not be opened")
MESSAGE(IDS_REASON_WRITE, "", "write failed")
MESSAGE(IDS_REASON_DELETE, "", "could not be deleted")
MESSAGE(IDS_REASON_CHANGED, "", "changed during the job")
MESSAGE(IDS_REASON_NOT_REGULAR, "", "not a regular file")
MESSAGE(IDS_REASON_MOUNT_POINT, "", "a mount point")
MESSAGE(IDS_REASON_NOT_COMMITTED, "", "deletion could not be committed to the disk")
// Where overwriting cannot reach the old data: the box, one reason a
// kind of storage, the other names of hard-linked files, the check box.
MESSAGE(IDS_STORAGE_WARNING, "%s: the reasons (IDS_STORAGE_...), one a paragraph",
        "ATTENTION : Overwriting may not destroy all the old data !\n"
        "\n"
        "%s\n"
        "\n"
        "Do you want to go on ?")
MESSAGE(IDS_STORAGE_COPY_ON_WRITE, "%s: the file system's type (btrfs); %ld: the number of files on it",
        "Copy-on-write or log-structured file system (%s), %ld file(s) : old copies of the data may stay on "
        "the disk.")
MESSAGE(IDS_STORAGE_NETWORK, "%s: the file system's type (nfs4); %ld: the number of files on it",
        "Network or user-space file system (%s), %ld file(s) : nobody knows where the data is really written.")
MESSAGE(IDS_STORAGE_OVERLAY, "%s: the file system's type (overlay); %ld: the number of files on it",
        "Overlay file system (%s), %ld file(s) : the original file of the lower layer stays untouched.")
MESSAGE(IDS_STORAGE_MEMORY, "%s: the file system's type (tmpfs); %ld: the number of files on it",
        "File system in memory (%s), %ld file(s) : old data may stay in memory or in swap.")
MESSAGE(IDS_STORAGE_FLASH, "%s: the file system's type (ext4); %ld: the number of files on it",
        "Flash storage (%s), %ld file(s) : the disk itself may keep old blocks out of reach.")
MESSAGE(IDS_STORAGE_HARD_LINKS, "%ld: the number of files",
        "%ld file(s) with other names (hard links) : the data is destroyed under those names too, but the "
        "names remain.")
MESSAGE(IDS_FLASH_OPT_OUT, "", "Do not warn me again about flash storage")
// One more reason after the summary, past the block of the others.
MESSAGE(IDS_REASON_READ_BACK, "", "the last pass did not read back")
// The command line: its help, --version, its mistakes, and the lines
// printed when there is no desktop to show the window on.
MESSAGE(IDS_CL_USAGE, "", "Usage: purgix [options] [PATH...]")
MESSAGE(IDS_CL_DESCRIPTION, "", "Overwrites files many times, then renames and deletes them.")
MESSAGE(IDS_CL_OPTIONS, "", "Options:")
MESSAGE(IDS_CL_HELP, "", "Show this help and exit.")
MESSAGE(IDS_CL_VERSION, "", "Show the version and exit.")
MESSAGE(IDS_CL_ARGUMENTS, "", "Arguments:")
MESSAGE(IDS_CL_PATH, "", "files to shred, or one folder")
MESSAGE(IDS_CL_QT_OPTIONS, "", "Qt's own options (-platform, -style, -reverse...) are accepted too.")
MESSAGE(IDS_CL_UNKNOWN_OPTION, "%s: the option as it was given", "purgix: unknown option '%s'")
MESSAGE(IDS_CL_TRY_HELP, "", "Try 'purgix --help' for more information.")
MESSAGE(IDS_CL_LICENCE, "",
        "Copyright (C) 2026 the Purgix developers\n"
        "License GPLv3+: GNU GPL version 3 or later <https://www.gnu.org/licenses/>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.")
MESSAGE(IDS_NO_DISPLAY, "",
        "Purgix needs a graphical desktop (no display found) : start it from the desktop's menu of "
        "applications, or from a terminal opened on the desktop.")
MESSAGE(IDS_DISPLAY_UNREACHABLE, "", "Purgix needs a graphical desktop (the display could not be opened).")
MESSAGE(IDS_CL_PATH_NAME, "", "PATH")
// Before the confirmation: what a job of that size cannot do here.
MESSAGE(IDS_TOO_MANY_FOLDERS, "",
        "Too many directories to hold open at once !\n"
        "Please, choose the files of fewer directories.\n"
        "Nothing has been deleted.")
MESSAGE(IDS_COUNT_OUT_OF_MEMORY, "",
        "Not enough memory to count so many files !\n"
        "Please, choose fewer files.\n"
        "Nothing has been deleted.")
MESSAGE(IDS_CL_NO_VERIFY, "", "Do not read the last pass back before the files are removed.")
// A folder job on a folder no one shreds whole is refused.
MESSAGE(IDS_PROTECTED_FOLDER, "%s: the folder's path",
        "%s is a system directory or your home directory : it is never destroyed as a whole !\n"
        "Please, select the files to be deleted themselves.\n"
        "Nothing has been deleted.")
// The confirmation's first line: the folder of the targets, or how many
// folders and the first.
MESSAGE(IDS_CONFIRM_IN_FOLDER, "%s: the folder's path", "In the directory : %s")
MESSAGE(IDS_CONFIRM_IN_FOLDERS, "%ld: the number of folders (2 or more); %s: the first folder's path",
        "In %ld directories, the first being : %s")
// Chosen by name, a symbolic link is left alone with its own reason.
MESSAGE(IDS_REASON_SYMLINK, "", "a symbolic link")
// After the summary of a stopped job: its files still on the disk, by
// how far the passes went over them.
MESSAGE(IDS_STOPPED_LEFT, "", "The job was stopped : these files are still on the disk :")
MESSAGE(IDS_STOPPED_NOT_REACHED, "%ld: the number of files listed below",
        "Not reached by the first pass, their old data is intact (%ld) :")
MESSAGE(IDS_STOPPED_PARTLY, "%ld: the number of files listed below",
        "Being written by the first pass, partly overwritten (%ld) :")
MESSAGE(IDS_STOPPED_OVERWRITTEN, "%ld: the number of files listed below",
        "Overwritten once or more, letters only (%ld) :")
// What a destroyed file left elsewhere: said in the confirmation, and
// what went with the files told after the summary.
MESSAGE(IDS_CONFIRM_LEFTOVERS, "",
        "Their thumbnails, their recent-file entries and their trash information go with them.")
MESSAGE(IDS_ELSEWHERE, "%s: what went, one a line (IDS_ELSEWHERE_..., IDS_JOURNALS_ERASED)",
        "Destroyed beside the files :\n"
        "%s")
PLURAL(IDS_ELSEWHERE_THUMBNAILS, "%ld: the number of thumbnails",
       "%ld thumbnail",
       "%ld thumbnails")
PLURAL(IDS_ELSEWHERE_RECENT, "%ld: the number of entries",
       "%ld recent-file entry",
       "%ld recent-file entries")
PLURAL(IDS_ELSEWHERE_TRASH, "%ld: the number of files",
       "%ld trash information file",
       "%ld trash information files")
// Shredding the trash: the window menu's entry, --trash, an empty trash, a
// trash of folders alone.
MESSAGE(IDS_MENU_TRASH, "", "Shred the &trash...")
MESSAGE(IDS_CL_TRASH, "", "Shred every file in the trash, with its information.")
MESSAGE(IDS_TRASH_EMPTY, "",
        "The trash holds no files !\n"
        "Nothing has been deleted.")
PLURAL(IDS_TRASH_ONLY_FOLDERS, "%ld: the number of folders in the trash",
       "The trash holds no files, only %ld folder, and Purgix does not shred folders !\n"
       "Nothing has been deleted.",
       "The trash holds no files, only %ld folders, and Purgix does not shred folders !\n"
       "Nothing has been deleted.")
// The journals that may keep the destroyed files' names: the question,
// one file system, the check box, and after the summary what was done
// and why a journal was not erased.
MESSAGE(IDS_JOURNAL_QUESTION, "%s: the file systems, one a line (IDS_JOURNAL_PLACE)",
        "The journals of these file systems may still hold the names of the destroyed files :\n"
        "%s\n"
        "\n"
        "Do you want to erase them now ? An administrator may have to allow it.")
MESSAGE(IDS_JOURNAL_PLACE, "%s: the device (/dev/sda2); %s: where it is mounted (/home)", "%s (mounted on %s)")
MESSAGE(IDS_JOURNAL_REMEMBER, "", "Always give this answer")
PLURAL(IDS_JOURNALS_ERASED, "%ld: the number of journals",
       "%ld file system journal erased",
       "%ld file system journals erased")
MESSAGE(IDS_JOURNAL_LEFT, "%s: the file system (IDS_JOURNAL_PLACE); %s: why (IDS_JOURNAL_...)",
        "The names may remain in the journal of %s : %s")
MESSAGE(IDS_JOURNAL_KEPT, "", "you chose to keep it")
MESSAGE(IDS_JOURNAL_NO_ONLINE_ERASE, "", "xfs cannot erase its log while it is mounted")
MESSAGE(IDS_JOURNAL_DISMISSED, "", "the authorization was cancelled")
MESSAGE(IDS_JOURNAL_NOT_AUTHORISED, "", "no authorization was given (no authentication agent, or not allowed)")
MESSAGE(IDS_JOURNAL_NO_PKEXEC, "", "pkexec is not installed")
MESSAGE(IDS_JOURNAL_UNSUPPORTED, "", "this kernel cannot erase it (Linux 5.14 or later is needed)")
MESSAGE(IDS_JOURNAL_FAILED, "", "erasing it failed")
MESSAGE(IDS_CL_WRITE_ERROR, "%s: the system's own word for the failure", "purgix: write error: %s")
// More reasons of the storage warning: files with holes the file system
// does not tell, and files whose passes need more room than is free.
MESSAGE(IDS_STORAGE_HOLES_UNSEEN, "%ld: the number of files",
        "%ld file(s) with holes on a file system that does not tell where their data lies : every pass "
        "writes their whole length and fills the holes, which takes room on the disk.")
MESSAGE(IDS_STORAGE_SHORT_OF_ROOM, "%ld: the number of files",
        "%ld file(s) need more room than is free on their disk : a pass may fail for want of room, and then "
        "the file stays on the disk.")
// In the storage warning: the files whose blocks another copy shares.
PLURAL(IDS_STORAGE_SHARED, "%ld: the number of files",
       "%ld file shares its blocks with another copy (a reflink copy or a snapshot), which keeps its "
       "old data :",
       "%ld files share their blocks with another copy (a reflink copy or a snapshot), which keeps their "
       "old data :")
// The desktop notification of a job that ended out of sight.
MESSAGE(IDS_NOTICE_FINISHED, "", "Purgix : shredding finished")
MESSAGE(IDS_NOTICE_STOPPED, "", "Purgix : shredding stopped")
MESSAGE(IDS_NOTICE_COUNTS, "%ld: the files destroyed; %ld: the files left",
        "Files destroyed : %ld\n"
        "Files left on the disk : %ld")
// After the summary: the device told that the destroyed files' blocks are
// free, or why it was not (with the journal's reasons where they are the same).
MESSAGE(IDS_TRIM_TOLD, "%s: the file system (IDS_JOURNAL_PLACE)",
        "The device of %s was told that the destroyed files' blocks are free : most flash memory then reads "
        "them as zeros, but none promises to erase them.")
MESSAGE(IDS_TRIM_LEFT, "%s: the file system (IDS_JOURNAL_PLACE); %s: why (IDS_TRIM_..., IDS_JOURNAL_...)",
        "The device of %s was not told that the destroyed files' blocks are free : %s")
MESSAGE(IDS_TRIM_UNSUPPORTED, "", "the device or the file system does not take it")
MESSAGE(IDS_TRIM_FAILED, "", "telling it failed")
MESSAGE(IDS_TRIM_KEPT, "", "you chose to keep the journals, so no administrator was asked")
// Beside the files: the FAT folders whose deleted entries were written over.
PLURAL(IDS_ELSEWHERE_FAT, "%ld: the number of folders",
       "the old names in %ld FAT folder",
       "the old names in %ld FAT folders")
// The refusal of --trash given with files or folders.
MESSAGE(IDS_CL_TRASH_WITH_PATHS, "",
        "purgix: --trash shreds the trash alone : give the other files or the folder in a run of their own")
// A reason after the summary: a list beside the files could not be read.
MESSAGE(IDS_REASON_READ, "", "could not be read")
// After the summary: the destroyed files whose blocks the device was not told of,
// as where they lie could not be read.
MESSAGE(IDS_TRIM_UNMAPPED, "%s: the file system (IDS_JOURNAL_PLACE); %s: the files, one a line",
        "The device of %s was not told that the blocks of these destroyed files are free, as where they lie could not be read :\n"
        "%s")
// After the summary, once: the watch of the files' folders lost events.
MESSAGE(IDS_CHANGES_UNHEARD, "", "Other programs changed so much in the folders of these files during the job that not every change could be noticed : the files whose state could not show that they were unchanged were left alone, as changed during the job.")
// In the storage warning, a folder's file system over the one its image
// file lies on.
MESSAGE(IDS_STORAGE_IMAGE_ON, "%s: the folder's file-system type (vfat); %s: that of the image file's (tmpfs)",
        "%s in an image file on %s")
// Why a recent-file list was left as it is: not a list it can read, or in
// another encoding than UTF-8.
MESSAGE(IDS_REASON_NOT_VALID_LIST, "", "not a valid list")
MESSAGE(IDS_REASON_NOT_UTF8, "", "not in UTF-8, left as it is")
// In the confirmation: the empty files an interrupted job left in a FAT
// folder while writing over its free entries, then their paths.
PLURAL(IDS_CONFIRM_REFILL_LEFT, "%ld: the number of files",
       "Among them, %ld empty file is not yours : an interrupted Purgix job left it while writing over the "
       "deleted names of a FAT folder :",
       "Among them, %ld empty files are not yours : an interrupted Purgix job left them while writing over the "
       "deleted names of a FAT folder :")
// After the summary: the journals the helper could not be started for at
// all, once, with why and what to install; pkexec's own words where it
// failed; btrfs's tree blocks; the device not told as the helper could not
// be started.
MESSAGE(IDS_JOURNALS_UNREACHABLE, "%s: why (IDS_HELPER_...); %s: the file systems, one a line (IDS_JOURNAL_PLACE)",
        "The names may remain in the journals of these file systems : %s\n"
        "%s")
MESSAGE(IDS_HELPER_NO_PKEXEC, "", "pkexec is not installed, so Purgix's helper cannot erase them (install the pkexec and polkitd packages)")
MESSAGE(IDS_HELPER_NOT_SETUID, "", "pkexec is not setuid root, so Purgix's helper cannot erase them (reinstall the pkexec package)")
MESSAGE(IDS_HELPER_MISSING, "", "Purgix's helper is not installed, so it cannot erase them (reinstall the purgix package)")
MESSAGE(IDS_PKEXEC_SAID, "%s: what pkexec wrote, as it wrote it", "pkexec failed : %s")
MESSAGE(IDS_TREE_BLOCKS_LEFT, "%s: the file system (IDS_JOURNAL_PLACE)",
        "The names, and small files, may remain in the old tree blocks of %s : btrfs keeps them there until it writes over them.")
MESSAGE(IDS_TRIM_NO_HELPER, "", "Purgix's helper could not be started")
// After the summary: what a kept ext4 journal holds besides the names.
MESSAGE(IDS_JOURNAL_EVERY_FILE, "%s: the file system (IDS_JOURNAL_PLACE)",
        "The journal of %s also keeps the contents of the destroyed files, not only their names : the file system is mounted with data=journal.")
MESSAGE(IDS_JOURNAL_SMALL_FILES, "%s: the file system (IDS_JOURNAL_PLACE)",
        "The journal of %s also keeps the contents of the small destroyed files, not only their names : ext4 stored them in their inodes (inline_data; up to about 150 bytes with 256-byte inodes, 700 with 1 KiB inodes).")
// Numbers and sizes as the language writes them: the mark between groups of
// three digits, the decimal mark, each unit of bytes (a no-break space
// before it), and a file with holes.
MESSAGE(IDS_DIGIT_GROUP_MARK, "", ",")
MESSAGE(IDS_DECIMAL_MARK, "", ".")
MESSAGE(IDS_SIZE_BYTES, "%s: a number of bytes", "%s\u00a0B")
MESSAGE(IDS_SIZE_KIB, "%s: a number of kibibytes (1,024 bytes)", "%s\u00a0KiB")
MESSAGE(IDS_SIZE_MIB, "%s: a number of mebibytes (1,024 KiB)", "%s\u00a0MiB")
MESSAGE(IDS_SIZE_GIB, "%s: a number of gibibytes (1,024 MiB)", "%s\u00a0GiB")
MESSAGE(IDS_SIZE_TIB, "%s: a number of tebibytes (1,024 GiB)", "%s\u00a0TiB")
MESSAGE(IDS_SIZE_PIB, "%s: a number of pebibytes (1,024 TiB)", "%s\u00a0PiB")
MESSAGE(IDS_SIZE_EIB, "%s: a number of exbibytes (1,024 PiB)", "%s\u00a0EiB")
MESSAGE(IDS_SIZE_WITH_HOLES, "%s: the file's length (IDS_SIZE_...); %s: how much of it holds data (IDS_SIZE_...)",
        "%s (%s of data)")
// Speeds, in the units of the sizes.
MESSAGE(IDS_SPEED_BYTES, "%s: a number of bytes a second", "%s\u00a0B/s")
MESSAGE(IDS_SPEED_KIB, "%s: a number of kibibytes a second", "%s\u00a0KiB/s")
MESSAGE(IDS_SPEED_MIB, "%s: a number of mebibytes a second", "%s\u00a0MiB/s")
MESSAGE(IDS_SPEED_GIB, "%s: a number of gibibytes a second", "%s\u00a0GiB/s")
MESSAGE(IDS_SPEED_TIB, "%s: a number of tebibytes a second", "%s\u00a0TiB/s")
MESSAGE(IDS_SPEED_PIB, "%s: a number of pebibytes a second", "%s\u00a0PiB/s")
MESSAGE(IDS_SPEED_EIB, "%s: a number of exbibytes a second", "%s\u00a0EiB/s")
// The progress window's own line under the others, its pieces apart: which
// file, which pass, the bytes, the speed (IDS_SPEED_...) and the time left;
// and its name for screen readers.
MESSAGE(IDS_LINE_FILE, "%s: the file's number, from 1; %s: how many files", "File %s of %s")
MESSAGE(IDS_LINE_PASS, "%s: the pass's number, from 1; %s: how many passes", "Pass %s of %s")
MESSAGE(IDS_LINE_BYTES, "%s: the bytes done (IDS_SIZE_...); %s: the bytes of the whole (IDS_SIZE_...)", "%s of %s")
MESSAGE(IDS_TIME_LEFT, "%s: a duration (IDS_DURATION_...)", "%s left")
MESSAGE(IDS_JOB_LINE_NAME, "", "Progress details")
// The desktop's file chooser gave what is no file of this computer (a
// remote or network address): the whole choice is refused.
MESSAGE(IDS_CHOSEN_NOT_LOCAL, "%s: the addresses the file chooser gave, one a line",
        "These are not files of this computer, Purgix cannot destroy them :\n"
        "\n"
        "%s\n"
        "\n"
        "Nothing has been deleted.")
// Wiping the free space: the window menu's entry, --free-space and its
// mistake, the folder browser's prompt.
MESSAGE(IDS_MENU_FREE_SPACE, "", "Wipe the &free space...")
MESSAGE(IDS_CL_FREE_SPACE, "", "Wipe the free space of the disk that holds FOLDER.")
MESSAGE(IDS_CL_FOLDER_NAME, "", "FOLDER")
MESSAGE(IDS_CL_FREE_SPACE_PATHS, "",
        "purgix: --free-space takes one directory, on the disk whose free space is to be wiped, and nothing else")
MESSAGE(IDS_FREE_SPACE_PROMPT, "", "Please, select a directory on the disk whose free space is to be wiped :")
// Why a wipe of the free space does not start.
MESSAGE(IDS_FILL_NOT_A_FOLDER, "%s: the path chosen",
        "%s is not a directory !\n"
        "Nothing has been written.")
MESSAGE(IDS_FILL_IN_MEMORY, "%s: the folder's path",
        "%s is in memory (tmpfs or ramfs) : its free space holds nothing to wipe, as the pages that deleted files "
        "freed go back to the memory, where no file can reach them.\n"
        "Nothing has been written.")
MESSAGE(IDS_FILL_READ_ONLY, "%s: the folder's path",
        "The disk that holds %s is mounted read-only : its free space cannot be written.\n"
        "Nothing has been written.")
MESSAGE(IDS_FILL_TOO_LITTLE, "%s: the folder's path",
        "Too little space is free on the disk that holds %s : all of it is the reserve kept free for the other "
        "programs.\n"
        "Nothing has been written.")
MESSAGE(IDS_FILL_NOT_WRITABLE, "%s: the folder's path",
        "You may not write in %s : please, select a directory of yours on that disk.\n"
        "Nothing has been written.")
// The confirmation: where, how much, how long, why one pass, what is out of
// reach, then the question.
MESSAGE(IDS_FILL_CONFIRM_WHERE, "%s: the device (/dev/sda2); %s: where it is mounted (/home); %s: its type (ext4)",
        "The free space of %s (mounted on %s, %s) will be overwritten.")
MESSAGE(IDS_FILL_CONFIRM_SIZE, "%s: a size (IDS_SIZE_...)", "Free space to overwrite : %s")
MESSAGE(IDS_FILL_CONFIRM_TIME, "%s: a duration (IDS_DURATION_...)", "At this device's speed, it takes about %s.")
MESSAGE(IDS_FILL_CONFIRM_TIME_UNKNOWN, "",
        "How long it takes is measured on the first seconds, and shown in the progress window.")
MESSAGE(IDS_FILL_ONE_PASS, "",
        "One pass of random letters, read back from the device : the free space only holds what deleted files "
        "left there, and one pass that reads back is what reaches it. The number of passes is for the files you "
        "shred.")
MESSAGE(IDS_FILL_OUT_OF_REACH, "%s: what is out of reach, one a line (IDS_FILL_RESERVED...)",
        "Out of reach of the wipe :\n"
        "%s")
MESSAGE(IDS_FILL_RESERVED, "%s: a size (IDS_SIZE_...)",
        "- %s reserved for the administrator (root), as you are not one")
MESSAGE(IDS_FILL_STRUCTURES, "", "- the file system's own structures")
MESSAGE(IDS_FILL_SNAPSHOTS, "", "- the old blocks that snapshots still hold")
MESSAGE(IDS_FILL_SPARE_BLOCKS, "", "- the device's spare blocks, which flash memory keeps beyond every write")
MESSAGE(IDS_FILL_NAMES, "",
        "- the names of files deleted without Purgix : they stay in their directories' blocks, not in the free "
        "space")
MESSAGE(IDS_FILL_NAMED, "",
        "This file system has no files without a name : the fill is made of files in a directory of Purgix's own, "
        "removed at the end, or at the next wipe when Purgix was killed.")
PLURAL(IDS_FILL_LEFTOVERS, "%ld: the number of files",
       "%ld fill file that an interrupted wipe left here is removed first.",
       "%ld fill files that an interrupted wipe left here are removed first.")
MESSAGE(IDS_FILL_DISK_FULL, "", "At the end, for a few seconds, other programs may find the disk full.")
MESSAGE(IDS_FILL_PROCEED, "", "Do you wish to proceed ?")
// The journal question of a wipe: the journals hold the names of files
// deleted on those disks.
MESSAGE(IDS_FILL_JOURNAL_QUESTION, "%s: the file systems, one a line (IDS_JOURNAL_PLACE)",
        "The journals of these file systems may still hold the names of deleted files :\n"
        "%s\n"
        "\n"
        "Do you want to erase them now ? An administrator may have to allow it.")
// The progress window of a wipe: its first line, whose free space, and
// its second, the phase (the window's own line says how far it is).
MESSAGE(IDS_FILL_PLACE_LINE, "%s: the file system (IDS_JOURNAL_PLACE)", "Free space of %s")
MESSAGE(IDS_FILL_WRITING, "", "Writing over the free space")
MESSAGE(IDS_FILL_CHECKING, "", "Checking the free space")
MESSAGE(IDS_FILL_GIVING_BACK, "", "Giving the space back")
MESSAGE(IDS_FILL_TELLING, "", "Telling the device the space is free")
// The summary of a wipe, and the box after it.
MESSAGE(IDS_FILL_SUMMARY, "%s: the file system (IDS_JOURNAL_PLACE); %s: a size; %s: a duration",
        "The free space of %s was overwritten, read back and given back.\n"
        "Overwritten and checked : %s\n"
        "Elapsed time : %s")
MESSAGE(IDS_FILL_STOPPED, "%s: the file system (IDS_JOURNAL_PLACE); %s: a size; %s: a size; %s: a duration",
        "The wipe of the free space of %s was stopped : all of the fill was given back.\n"
        "Overwritten before the stop : %s, of which checked : %s\n"
        "Elapsed time : %s")
MESSAGE(IDS_FILL_FAILED,
        "%s: the file system (IDS_JOURNAL_PLACE); %s: the system's own word for the failure; %s: a size; %s: a "
        "size; %s: a duration",
        "The wipe of the free space of %s failed : %s !\n"
        "All of the fill was given back.\n"
        "Overwritten : %s, of which checked : %s\n"
        "Elapsed time : %s")
// A stopped or failed wipe whose fill could not all be given back.
MESSAGE(IDS_FILL_STOPPED_KEPT,
        "%s: the file system (IDS_JOURNAL_PLACE); %s: the system's own word for the failure; %s: a folder; %s: a "
        "size; %s: a size; %s: a duration",
        "The wipe of the free space of %s was stopped, but not all of the fill could be given back : %s !\n"
        "What is left of it stays in %s and takes the free space until the next wipe of this disk removes it.\n"
        "Overwritten before the stop : %s, of which checked : %s\n"
        "Elapsed time : %s")
MESSAGE(IDS_FILL_FAILED_KEPT,
        "%s: the file system (IDS_JOURNAL_PLACE); %s: the system's own word for the failure; %s: the same for the "
        "giving back; %s: a folder; %s: a size; %s: a size; %s: a duration",
        "The wipe of the free space of %s failed : %s !\n"
        "Not all of the fill could be given back : %s !\n"
        "What is left of it stays in %s and takes the free space until the next wipe of this disk removes it.\n"
        "Overwritten : %s, of which checked : %s\n"
        "Elapsed time : %s")
MESSAGE(IDS_FILL_NOT_REACHED, "%s: a size",
        "Not reached : %s, the reserve kept free for the other programs and what they wrote meanwhile.")
MESSAGE(IDS_FILL_TRIM_TOLD, "%s: the file system (IDS_JOURNAL_PLACE)",
        "The device of %s was told that its free space is free : most flash memory then reads it as zeros, but "
        "none promises to erase it.")
MESSAGE(IDS_FILL_TRIM_LEFT, "%s: the file system (IDS_JOURNAL_PLACE); %s: why (IDS_TRIM_..., IDS_JOURNAL_...)",
        "The device of %s was not told that its free space is free : %s")
PLURAL(IDS_FILL_LEFTOVERS_REMOVED, "%ld: the number of files",
       "%ld fill file that an interrupted wipe had left was removed.",
       "%ld fill files that an interrupted wipe had left were removed.")
// The desktop notification of a wipe that ended out of sight.
MESSAGE(IDS_NOTICE_FILL_FINISHED, "", "Purgix : free space wiped")
MESSAGE(IDS_NOTICE_FILL_STOPPED, "", "Purgix : wipe of the free space stopped")
MESSAGE(IDS_NOTICE_FILL_FAILED, "", "Purgix : wipe of the free space failed")
MESSAGE(IDS_NOTICE_FILL_BODY, "%s: the file system (IDS_JOURNAL_PLACE); %s: a size", "%s : %s overwritten")
// Durations: the time a wipe takes or took, in the units of the time left
// of the progress window's own line.
MESSAGE(IDS_DURATION_HOURS, "%ld: the hours; %02ld: the minutes", "%ld h %02ld min")
MESSAGE(IDS_DURATION_MINUTES, "%ld: the minutes; %02ld: the seconds", "%ld min %02ld s")
MESSAGE(IDS_DURATION_SECONDS, "%ld: the seconds", "%ld s")
MESSAGE(IDS_DURATION_TENTHS, "%s: the seconds, to a tenth, with the language's decimal mark", "%s s")
// A file named with its size (IDS_SIZE_..., IDS_SIZE_WITH_HOLES): under the
// confirmation with their total, under the files with holes unseen, and
// under the files short of room with the room they need and the room free.
MESSAGE(IDS_SIZED_LINE, "%s: a file's path; %s: its size (IDS_SIZE_..., IDS_SIZE_WITH_HOLES)", "%s \u2014 %s")
MESSAGE(IDS_DETAILS_TOTAL, "%s: the size of all the files (IDS_SIZE_..., IDS_SIZE_WITH_HOLES)", "In all : %s")
MESSAGE(IDS_ROOM_LINE,
        "%s: a file's path; %s: the room its passes need (IDS_SIZE_...); %s: the room free on its disk (IDS_SIZE_...)",
        "%s \u2014 %s needed, %s free")
// The refusal of a pass count that is not an unsigned number. It keeps
// its historical id and exists in French only.
FRENCH_ONLY(AFX_IDP_PARSE_UINT, 61719, "Veuillez entrer un entier positif.")
// clang-format on

#undef NUMBERED
#undef MESSAGE
#undef PLURAL
#undef FRENCH_ONLY
