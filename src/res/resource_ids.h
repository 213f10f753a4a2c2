// Control ids and command codes of the program's windows.
#pragma once

namespace purgix {

enum ControlId : int {
    IDOK = 1,
    IDCANCEL = 2,
    // main window
    IDC_SELECT_FILES = 1001,
    IDC_EXPLANATION = 1002,
    IDC_SELECT_FOLDER = 1003,
    IDC_ABOUT = 1004,
    IDC_PASSES = 1005,
    // progress window
    IDC_BAR = 1003,
    IDC_PERCENT = 1004,
    IDC_FILE_LINE = 1005,
    IDC_PASS_LINE = 1006,
};

// Command code of the About entry of the main window's context menu.
inline constexpr unsigned IDM_SYS_ABOUT = 0x0010;
// Command code of the entry that shreds the files in the trash.
inline constexpr unsigned IDM_SYS_TRASH = 0x0030;
// Command code of the entry that wipes the free space of a disk.
inline constexpr unsigned IDM_SYS_FREE_SPACE = 0x0040;

// The program icon.
inline constexpr int IDI_MAIN = 128;

}  // namespace purgix
