#include "platform/folder_tree_model.h"

#include <QApplication>
#include <QByteArray>
#include <QCollator>
#include <QStyle>
#include <algorithm>
#include <string_view>

#include "platform/folder_listing.h"
#include "platform/qt_text.h"

namespace purgix {

struct FolderTreeModel::Node {
    std::string path;   // bytes, absolute
    std::string name;   // bytes; the whole path for the top item
    QString label;      // what is shown: a lossy decoding of `name`
    Node* parent = nullptr;
    int row = 0;        // place among the parent's shown children
    bool isLink = false;
    bool hidden = false;
    bool loaded = false;
    // Before it is read: whether it holds shown and hidden subfolders, asked
    // once when the view first wants its expander.
    bool peeked = false;
    bool peekedShown = false;
    bool peekedHidden = false;
    std::vector<std::unique_ptr<Node>> all;  // every subfolder, sorted
    std::vector<Node*> shown;                // those on view
};

namespace {

// Path components; false for a relative path or one with "." or "..".
bool SplitPath(std::string_view path, std::vector<std::string_view>& parts) {
    if (path.empty() || path.front() != '/') return false;
    parts.clear();
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return false;
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return true;
}

}  // namespace

FolderTreeModel::FolderTreeModel(std::string rootPath, QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>()), home_(HomeFolder()) {
    // root_ is an unseen holder whose one child is the top folder.
    auto top = std::make_unique<Node>();
    top->path = std::move(rootPath);
    top->name = top->path;
    top->label = ToQt(top->name);
    top->parent = root_.get();
    root_->shown.push_back(top.get());
    root_->all.push_back(std::move(top));
    root_->loaded = true;

    QStyle* style = QApplication::style();
    folderIcon_ = style->standardIcon(QStyle::SP_DirIcon);
    linkIcon_ = style->standardIcon(QStyle::SP_DirLinkIcon);
    homeIcon_ = style->standardIcon(QStyle::SP_DirHomeIcon);
    rootIcon_ = style->standardIcon(QStyle::SP_DriveHDIcon);
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex FolderTreeModel::IndexOf(const Node* node) const {
    if (!node || node == root_.get()) return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->shown.size())) return {};
    return createIndex(row, 0, node->shown[static_cast<size_t>(row)]);
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return IndexOf(NodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return static_cast<int>(NodeOf(parent)->shown.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* node = NodeOf(index);
    switch (role) {
        case Qt::DisplayRole: return node->label;
        case Qt::ToolTipRole: return ToQt(node->path);
        case Qt::DecorationRole:
            if (node->parent == root_.get()) return rootIcon_;
            if (node->isLink) return linkIcon_;
            if (node->path == home_) return homeIcon_;
            return folderIcon_;
        case PathRole: return QByteArray(node->path.data(), static_cast<qsizetype>(node->path.size()));
        default: return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    Node* node = NodeOf(parent);
    if (node->loaded) return !node->shown.empty();
    // An unread folder offers to expand only when it holds a folder to show.
    if (!node->peeked) {
        node->peeked = true;
        for (const SubfolderEntry& entry : ReadSubfolders(node->path))
            (IsHiddenName(entry.name) ? node->peekedHidden : node->peekedShown) = true;
    }
    return node->peekedShown || (showHidden_ && node->peekedHidden);
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const { return !NodeOf(parent)->loaded; }

void FolderTreeModel::fetchMore(const QModelIndex& parent) { Load(*NodeOf(parent)); }

std::string FolderTreeModel::PathOf(const QModelIndex& index) const {
    return index.isValid() ? NodeOf(index)->path : std::string();
}

std::string FolderTreeModel::NameOf(const QModelIndex& index) const {
    return index.isValid() ? NodeOf(index)->name : std::string();
}

void FolderTreeModel::ChooseShown(Node& node) const {
    node.shown.clear();
    for (const auto& child : node.all)
        if (showHidden_ || !child->hidden) {
            child->row = static_cast<int>(node.shown.size());
            node.shown.push_back(child.get());
        }
}

void FolderTreeModel::Load(Node& node) {
    if (node.loaded) return;
    node.loaded = true;
    for (SubfolderEntry& entry : ReadSubfolders(node.path)) {
        auto child = std::make_unique<Node>();
        child->path = JoinPath(node.path, entry.name);
        child->hidden = IsHiddenName(entry.name);
        child->isLink = entry.isLink;
        child->name = std::move(entry.name);
        child->label = ToQt(child->name);
        child->parent = &node;
        node.all.push_back(std::move(child));
    }
    // Sorted as a file manager sorts: by the shown name, digits as numbers,
    // case ignored; the bytes break ties so the order is always the same.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(node.all.begin(), node.all.end(), [&](const auto& a, const auto& b) {
        const int order = collator.compare(a->label, b->label);
        return order != 0 ? order < 0 : a->name < b->name;
    });

    // A folder out of view (inside a hidden one) is read without notice.
    bool inView = true;
    for (const Node* n = &node; n != root_.get(); n = n->parent)
        if (n->hidden && !showHidden_) inView = false;
    size_t count = 0;
    for (const auto& child : node.all) count += (showHidden_ || !child->hidden) ? 1 : 0;
    if (!inView || count == 0) {
        ChooseShown(node);
        if (inView) emit dataChanged(IndexOf(&node), IndexOf(&node));  // no expander any more
        return;
    }
    beginInsertRows(IndexOf(&node), 0, static_cast<int>(count) - 1);
    ChooseShown(node);
    endInsertRows();
}

void FolderTreeModel::SetShowHidden(bool show) {
    if (show == showHidden_) return;
    beginResetModel();
    showHidden_ = show;
    std::vector<Node*> pending{root_.get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node != root_.get()) ChooseShown(*node);
        for (const auto& child : node->all) pending.push_back(child.get());
    }
    endResetModel();
}

QModelIndex FolderTreeModel::IndexOfPath(const std::string& path) {
    Node* node = root_->all.front().get();
    std::vector<std::string_view> want, base;
    if (!SplitPath(path, want) || !SplitPath(node->path, base)) return {};
    if (want.size() < base.size() || !std::equal(base.begin(), base.end(), want.begin())) return {};

    bool throughHidden = false;
    for (size_t i = base.size(); i < want.size(); ++i) {
        Load(*node);
        const auto it = std::find_if(node->all.begin(), node->all.end(),
                                     [&](const auto& child) { return child->name == want[i]; });
        if (it == node->all.end()) return {};
        node = it->get();
        throughHidden = throughHidden || node->hidden;
    }
    if (throughHidden) SetShowHidden(true);
    return IndexOf(node);
}

}  // namespace purgix
