/*
 * Runs the browser dialog modally and turns the selected path into a FolderItem the caller owns;
 * callback requests are forwarded to the open dialog, and a null window is ignored.
 */
#include "platform/folder_browser.h"

#include "platform/app_window.h"
#include "platform/folder_browser_dialog.h"

namespace purgix {

std::unique_ptr<FolderItem> BrowseForFolder(const BrowseInfo& info) {
    FolderBrowser browser(info, SafeOwner(info.hwndOwner));
    if (browser.exec() != QDialog::Accepted) return nullptr;
    // Path and name are read while the dialog still exists; the display name is written only on
    // success.
    std::string path = browser.SelectedPath();
    if (path.empty()) return nullptr;
    if (info.pszDisplayName) *info.pszDisplayName = browser.SelectedName();
    return std::make_unique<FolderItem>(FolderItem{std::move(path)});
}

bool GetPathFromItemList(const FolderItem* item, std::string& path) {
    if (!item || item->path.empty()) return false;
    path = item->path;
    return true;
}

void BrowserSetSelection(FolderBrowser* window, const std::string& path) {
    if (window) window->SelectPath(path);
}

void BrowserSetStatusText(FolderBrowser* window, const std::string& text) {
    if (window) window->SetStatusText(text);
}

}  // namespace purgix
