// The folder browser's window. BrowseForFolder shows it modally; tests may
// build one directly to look at it. Its parts are named for their role:
// "folder_browser" (the dialog), "browser_title", "folder_tree",
// "browser_status", "browser_ok", "browser_cancel".
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "platform/folder_browser.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace purgix {

class ElidedLabel;
class FolderTreeModel;

class FolderBrowser : public QDialog {
    Q_OBJECT
public:
    // Builds the browser for `info` over `owner`. No event is raised before
    // the browser is first shown.
    FolderBrowser(const BrowseInfo& info, QWidget* owner);
    ~FolderBrowser() override;

    // Selects the folder at `path`; false, changing nothing, when the tree
    // has no such folder.
    bool SelectPath(const std::string& path);
    void SetStatusText(const std::string& text);

    // The selected folder's path; empty when nothing is selected.
    std::string SelectedPath() const;
    // The selected folder's name as the file system has it.
    std::string SelectedName() const;

    QString TitleText() const;
    QString StatusText() const;
    bool HasStatusLine() const;
    FolderTreeModel* Model() const { return model_; }
    QTreeView* Tree() const { return tree_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Raise(BrowseEvent event, std::intptr_t argument);
    void AnnounceSelection();
    void ShowSelected(const QModelIndex& index);
    void ToggleHidden();

    BrowseInfo info_;
    FolderTreeModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLabel* title_ = nullptr;
    ElidedLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool initialized_ = false;
    std::optional<std::string> announced_;  // the selection last reported to the callback
};

}  // namespace purgix
