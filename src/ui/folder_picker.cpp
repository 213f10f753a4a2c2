/*
 * Wraps one run of the folder browser around a record that the constructor fills and Browse hands
 * over. The browser reports back through BrowseCallback, which finds the picker again from the
 * address stored in lParam and passes the event to a virtual operation. m_hBrowseWnd is the shared
 * mark of an open browser: the callback sets it, Browse clears it, and the setters look at it
 * before they touch the record or the window.
 */
#include "ui/folder_picker.h"

#include <cstring>

#include "res/catalogue.h"

namespace purgix {

CFolderPicker::CFolderPicker(QWidget* owner, const FolderItem* root, int nTitleId) {
    SetOwnerWindow(owner);
    SetRoot(root);
    SetTitle(nTitleId);  // on failure the picker has no title
    m_browseInfo.lpfn = &CFolderPicker::BrowseCallback;
    m_browseInfo.lParam = reinterpret_cast<std::intptr_t>(this);
    m_browseInfo.pszDisplayName = &m_szPath;
}

CFolderPicker::~CFolderPicker() = default;

void CFolderPicker::SetOwnerWindow(QWidget* owner) {
    if (!m_hBrowseWnd) m_browseInfo.hwndOwner = owner;
}

void CFolderPicker::SetRoot(const FolderItem* root) {
    if (!m_hBrowseWnd) m_browseInfo.pidlRoot = root;
}

void CFolderPicker::SetFlags(unsigned flags) {
    if (!m_hBrowseWnd) m_browseInfo.ulFlags = flags;
}

void CFolderPicker::SetTitle(const std::string& text) {
    if (m_hBrowseWnd) return;
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    // The move frees the old title while the record still points at it, so the record must be
    // given the new address straight after.
    m_pTitle = std::move(copy);
    m_browseInfo.lpszTitle = m_pTitle.get();
}

bool CFolderPicker::SetTitle(int nTitleId) {
    if (nTitleId <= 0) return false;
    std::string text;
    if (!LoadString(static_cast<unsigned>(nTitleId), text)) return false;
    SetTitle(text);
    return true;
}

bool CFolderPicker::Browse() {
    bool chosen = false;
    if (const std::unique_ptr<FolderItem> item = BrowseForFolder(m_browseInfo))
        chosen = GetPathFromItemList(item.get(), m_szPath);  // the item is given back here
    // Cleared after Cancel too: otherwise the setters would stay locked and SetSelection would
    // reach for a browser that has closed.
    m_hBrowseWnd = nullptr;
    return chosen;
}

std::string CFolderPicker::GetFolderPath() const { return m_szPath; }

void CFolderPicker::SetSelection(const std::string& path) {
    if (m_hBrowseWnd) BrowserSetSelection(m_hBrowseWnd, path);
}

void CFolderPicker::SetStatusText(const std::string& text) {
    if (m_hBrowseWnd) BrowserSetStatusText(m_hBrowseWnd, text);
}

int CFolderPicker::BrowseCallback(FolderBrowser* window, unsigned message, std::intptr_t argument,
                                  std::intptr_t picker) {
    auto* self = reinterpret_cast<CFolderPicker*>(picker);
    // Stored before the event is passed on, so that a handler calling SetStatusText already finds
    // the browser.
    self->m_hBrowseWnd = window;  // open from the first event on
    switch (message) {
        case BFFM_INITIALIZED: self->OnInitialized(); break;
        case BFFM_SELCHANGED: self->OnSelChanged(reinterpret_cast<const FolderItem*>(argument)); break;
        default: break;
    }
    return 0;
}

void CFolderPicker::OnInitialized() {}

void CFolderPicker::OnSelChanged(const FolderItem*) {}

CStatusFolderPicker::CStatusFolderPicker(QWidget* owner, int nTitleId) : CFolderPicker(owner, nullptr, nTitleId) {}

CStatusFolderPicker::~CStatusFolderPicker() = default;

void CStatusFolderPicker::OnSelChanged(const FolderItem* item) {
    std::string path;
    // An item without a path empties the status line, so the path of the previous selection does
    // not stay there.
    if (!GetPathFromItemList(item, path)) path.clear();
    SetStatusText(path);
}

}  // namespace purgix
