// A lazy tree of folders for the folder browser. Each item keeps its path
// as the exact bytes the file system gave; what is shown is only a decoding
// of them, so a name that is not valid UTF-8 still comes back whole.
// Folders are read when first expanded. Hidden (dot) folders are left out
// until ShowHidden is turned on, as a file manager does by default.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <memory>
#include <string>
#include <vector>

namespace purgix {

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1 };  // QByteArray: the folder's path bytes

    // A tree with the one top item `rootPath` (an absolute folder path).
    explicit FolderTreeModel(std::string rootPath, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column's name: a view may hide its header, a screen reader still reads it.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void SetColumnName(const QString& name) { columnName_ = name; }
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The path bytes of an item; empty for an invalid index.
    std::string PathOf(const QModelIndex& index) const;
    // The name bytes of an item (the root's whole path for the top item).
    std::string NameOf(const QModelIndex& index) const;

    // The item of the shown folder at the absolute `path`, reading folders on
    // the way down; invalid when no such folder is in the tree. A path that
    // passes through a hidden folder turns ShowHidden on.
    QModelIndex IndexOfPath(const std::string& path);

    bool ShowsHidden() const { return showHidden_; }
    // Resets the model: views lose their expanded state.
    void SetShowHidden(bool show);

private:
    struct Node;
    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Node* node) const;
    void Load(Node& node);
    void ChooseShown(Node& node) const;

    std::unique_ptr<Node> root_;
    bool showHidden_ = false;
    QString columnName_;
    std::string home_;
    QIcon folderIcon_, linkIcon_, homeIcon_, rootIcon_;
};

}  // namespace purgix
