#include "platform/folder_tree_model.h"

#include <QApplication>
#include <QByteArray>
#include <QCollator>
#include <QStyle>
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <string_view>

#include "platform/folder_listing.h"
#include "platform/qt_text.h"

namespace purgix {

struct FolderTreeModel::Node {
    std::string path;  // bytes, absolute
    std::string name;  // bytes; the whole path for the top item
    QString label;     // what is shown: a lossy decoding of `name`
    Node* parent = nullptr;
    int row = 0;  // place among the parent's shown children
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

// Looks into a folder not read yet for the subfolders it would show.
void Peek(bool& shown, bool& hidden, const std::string& path) {
    for (const SubfolderEntry& entry : ReadSubfolders(path)) (IsHiddenName(entry.name) ? hidden : shown) = true;
}

// The view asks every row of an expanded folder whether it can be expanded
// in turn, as soon as the folder's rows are laid out: a folder of thousands
// of subfolders is peeked into, all of them, on a few threads at once.
template <typename Children, typename PeekOne>
void PeekAll(const Children& children, PeekOne peekOne) {
    constexpr std::size_t kThreads = 8;
    constexpr std::size_t kPerThread = 64;  // fewer are peeked here
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < children.size(); i = next++) peekOne(*children[i]);
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < kThreads && t * kPerThread < children.size(); ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers: this thread peeks at the rest.
    }
    work();
    for (std::thread& helper : helpers) helper.join();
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

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return columnName_;
    return {};
}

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
        Peek(node->peekedShown, node->peekedHidden, node->path);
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
    PeekAll(node.all, [](Node& child) {
        Peek(child.peekedShown, child.peekedHidden, child.path);
        child.peeked = true;
    });
    // Sorted as a file manager sorts: by the shown name, digits as numbers,
    // case ignored; the bytes break ties so the order is always the same.
    // Each name's key is made once: comparing keys is cheap, comparing names
    // is not, and a folder may hold a hundred thousand.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(node.all.size());
    for (const auto& child : node.all) keys.push_back(collator.sortKey(child->label));
    std::vector<std::size_t> order(node.all.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : node.all[a]->name < node.all[b]->name;
    });
    std::vector<std::unique_ptr<Node>> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order) sorted.push_back(std::move(node.all[i]));
    node.all = std::move(sorted);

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
        const auto it =
            std::find_if(node->all.begin(), node->all.end(), [&](const auto& child) { return child->name == want[i]; });
        if (it == node->all.end()) return {};
        node = it->get();
        throughHidden = throughHidden || node->hidden;
    }
    if (throughHidden) SetShowHidden(true);
    return IndexOf(node);
}

}  // namespace purgix
