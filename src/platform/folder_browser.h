// The folder browser: a modal dialog of our own that lets the user choose
// one folder from a tree, with an instruction text above the tree and an
// optional status line below it. The caller fills a browse record; the
// browser reports its events to the record's callback on the calling thread,
// and the callback side may ask the open browser to select a folder or to
// change its status line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace purgix {

// One folder, named by its absolute path in bytes as the file system has it.
struct FolderItem {
    std::string path;
};

// Browse flags.
enum BrowseFlags : unsigned {
    BIF_RETURNONLYFSDIRS = 0x0001,  // only file-system folders can be confirmed
    BIF_STATUSTEXT = 0x0004,        // the browser shows a status line
};

// Events raised to the callback.
enum BrowseEvent : unsigned {
    BFFM_INITIALIZED = 1,  // the browser exists; argument 0
    BFFM_SELCHANGED = 2,   // the selection changed; argument: the new selection's const FolderItem*
};

class FolderBrowser;  // the open browser, as the callback sees it

// Called for every event; `data` is the record's lParam. The result is not used.
using BrowseCallbackProc = int (*)(FolderBrowser* window, unsigned message, std::intptr_t argument, std::intptr_t data);

struct BrowseInfo {
    QWidget* hwndOwner = nullptr;           // the window the browser is modal over
    const FolderItem* pidlRoot = nullptr;   // top of the tree; null: the file system's root
    std::string* pszDisplayName = nullptr;  // receives the chosen folder's name; may be null
    const char* lpszTitle = nullptr;        // instruction above the tree (UTF-8); may be null
    unsigned ulFlags = 0;                   // BrowseFlags
    BrowseCallbackProc lpfn = nullptr;
    std::intptr_t lParam = 0;  // handed back to lpfn
};

// Shows the browser and waits until the user closes it. Returns the chosen
// folder, or null when the user cancelled. With no root the tree starts at
// "/" with the user's home folder expanded, selected and scrolled to.
std::unique_ptr<FolderItem> BrowseForFolder(const BrowseInfo& info);

// The file-system path of `item` into `path`. False when the item has none
// (a null item); `path` is then left as it was.
bool GetPathFromItemList(const FolderItem* item, std::string& path);

// Requests to an open browser, sent from the callback side.
// Selects the folder at the absolute `path` (expanding down to it); a path
// that names no folder of the tree changes nothing.
void BrowserSetSelection(FolderBrowser* window, const std::string& path);
// Replaces the status line's text (UTF-8 or any bytes; shown decoded).
void BrowserSetStatusText(FolderBrowser* window, const std::string& text);

}  // namespace purgix
