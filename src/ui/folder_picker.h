// The folder picker: a browse record for the folder browser, a private copy
// of its title, the chosen path, and the browser's events turned into
// virtual operations. CStatusFolderPicker shows the path of the current
// selection in the browser's status line, from the first selection on.
//
// While the browser is open (from its first event until Browse returns) the
// setters do nothing; SetSelection and SetStatusText reach the browser only
// then. Only the interface thread uses a picker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/folder_browser.h"

class QWidget;

namespace purgix {

class CFolderPicker {
public:
    CFolderPicker(QWidget* owner, const FolderItem* root, int nTitleId);
    virtual ~CFolderPicker() = 0;
    CFolderPicker(const CFolderPicker&) = delete;  // the record points into the picker
    CFolderPicker& operator=(const CFolderPicker&) = delete;

    void SetOwnerWindow(QWidget* owner);
    // `root` must outlive every Browse that uses it; null: the file system's root.
    void SetRoot(const FolderItem* root);
    void SetFlags(unsigned flags);
    void SetTitle(const std::string& text);
    // Loads message `nTitleId` as the title. False when the id is not
    // positive or has no text; true while the browser is open, though the
    // title then stays as it was.
    bool SetTitle(int nTitleId);

    // Shows the browser until the user closes it; true when a folder with a
    // file-system path was chosen. On Cancel the previous path is kept.
    bool Browse();
    // The chosen folder's path, bytes as the file system has them.
    std::string GetFolderPath() const;

    void SetSelection(const std::string& path);
    void SetStatusText(const std::string& text);

    // The browser's callback; `picker` is the CFolderPicker. Always 0.
    static int BrowseCallback(FolderBrowser* window, unsigned message, std::intptr_t argument, std::intptr_t picker);

protected:
    virtual void OnInitialized();
    virtual void OnSelChanged(const FolderItem* item);

private:
    std::unique_ptr<char[]> m_pTitle;  // the title the record points at

protected:
    BrowseInfo m_browseInfo;
    std::string m_szPath;                   // the chosen item's name from the browser, then its path
    FolderBrowser* m_hBrowseWnd = nullptr;  // the open browser; null when closed
};

class CStatusFolderPicker : public CFolderPicker {
public:
    CStatusFolderPicker(QWidget* owner, int nTitleId);
    ~CStatusFolderPicker() override;

protected:
    void OnSelChanged(const FolderItem* item) override;
};

}  // namespace purgix
