/*
 * Builds the modal window in which a folder is picked from a tree, and reports its opening and its
 * selection to the callback in the browse record. The constructor selects a first folder, but
 * reports wait until the first show, so the callback meets a complete window. From then on,
 * selection changes arrive through the tree's currentChanged signal, which updates the OK button
 * and calls AnnounceSelection. That method compares the path with announced_, so a folder is not
 * reported twice in a row. Selections made from code go through ShowSelected, which sets the
 * tree's current index and so takes the same route as a click.
 */
#include "platform/folder_browser_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <string>

#include "platform/dialog_builder.h"
#include "platform/elided_label.h"
#include "platform/folder_listing.h"
#include "platform/folder_tree_model.h"
#include "platform/qt_text.h"
#include "res/dialog_template.h"
#include "res/language.h"
#include "res/translations.h"
#include "res/window_texts.h"

namespace purgix {
namespace {

struct BrowserTexts {
    std::string caption;
    std::string ok;
    std::string cancel;
    std::string tree;    // the tree's name for screen readers
    std::string column;  // the name of its column
};

// Translated from po/<language>.po under "IDD_BROWSE".
BrowserTexts TextsFor(Language language) {
    const auto text = [&](std::string_view english) {
        return std::string(Translated(language, kBrowseContext, english));
    };
    // The values fill BrowserTexts by position, so their order must match the order of its fields.
    return {text(kBrowseTexts.caption), text(kBrowseTexts.ok), text(kBrowseTexts.cancel), text(kBrowseTexts.tree),
            text(kBrowseTexts.column)};
}

// `path` cut before its first hidden component below `root`, so that hiding
// dot-folders again leaves the selection on the nearest folder still shown.
std::string WithoutHiddenTail(const std::string& path, const std::string& root) {
    // The search starts after the root's own text, so a hidden component within the root is never
    // cut. With root "/home/u/.x", the path "/home/u/.x/a/.b/c" becomes "/home/u/.x/a".
    size_t from = root.size();
    while (from < path.size()) {
        const size_t slash = path.find('/', from);
        if (slash == std::string::npos) break;
        if (slash + 1 < path.size() && path[slash + 1] == '.') return slash == 0 ? "/" : path.substr(0, slash);
        from = slash + 1;
    }
    return path;
}

}  // namespace

FolderBrowser::FolderBrowser(const BrowseInfo& info, QWidget* owner) : QDialog(owner), info_(info) {
    const Language language = InterfaceLanguage();
    const BrowserTexts texts = TextsFor(language);
    setObjectName(QStringLiteral("folder_browser"));
    setWindowTitle(ToQt(texts.caption));
    setModal(true);
    setFont(DialogFont(MainDialogTemplate(language)));
    resize(340, 400);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("browser_title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    if (info.lpszTitle) title_->setText(ToQt(info.lpszTitle));
    title_->setVisible(info.lpszTitle != nullptr);

    const std::string root = info.pidlRoot ? info.pidlRoot->path : std::string("/");
    model_ = new FolderTreeModel(root, this);
    model_->SetColumnName(ToQt(texts.column));
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("folder_tree"));
    tree_->setAccessibleName(ToQt(texts.tree));
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setModel(model_);
    // Must be connected before the first expand below, so that opening the root also asks the
    // model for its subfolders.
    connect(tree_, &QTreeView::expanded, model_, [this](const QModelIndex& index) {
        if (model_->canFetchMore(index)) model_->fetchMore(index);
    });

    status_ = new ElidedLabel(this);
    status_->setObjectName(QStringLiteral("browser_status"));
    status_->setVisible((info.ulFlags & BIF_STATUSTEXT) != 0);

    ok_ = new QPushButton(ToQt(texts.ok), this);
    ok_->setObjectName(QStringLiteral("browser_ok"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(ToQt(texts.cancel), this);
    cancel->setObjectName(QStringLiteral("browser_cancel"));
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (!SelectedPath().empty()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(tree_, 1);
    layout->addWidget(status_);
    layout->addLayout(buttons);

    tree_->expand(model_->index(0, 0));
    const std::string home = HomeFolder();
    // The home folder is tried under a given root too; where the tree does not hold it, the root
    // is selected instead.
    if (!home.empty() && !SelectPath(home)) ShowSelected(model_->index(0, 0));
    if (!tree_->currentIndex().isValid()) ShowSelected(model_->index(0, 0));
    // Connected only after the first selection is made, so building the window does not run this
    // handler.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        ok_->setEnabled(!SelectedPath().empty());
        AnnounceSelection();
    });
    tree_->setFocus();
}

FolderBrowser::~FolderBrowser() = default;

bool FolderBrowser::SelectPath(const std::string& path) {
    const QModelIndex index = model_->IndexOfPath(path);
    if (!index.isValid()) return false;
    ShowSelected(index);
    return true;
}

void FolderBrowser::ShowSelected(const QModelIndex& index) {
    if (!index.isValid()) return;
    // Opens the ancestors from the nearest one up, as a row under a closed parent could not be
    // scrolled to.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
    tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Before the first show the view has no final size: scroll again once laid out.
    QTimer::singleShot(0, tree_,
                       [tree = tree_] { tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtCenter); });
}

void FolderBrowser::SetStatusText(const std::string& text) { status_->setText(ToQt(text)); }

std::string FolderBrowser::SelectedPath() const { return model_->PathOf(tree_->currentIndex()); }

std::string FolderBrowser::SelectedName() const { return model_->NameOf(tree_->currentIndex()); }

QString FolderBrowser::TitleText() const { return title_->text(); }

QString FolderBrowser::StatusText() const { return status_->text(); }

// Asks for the explicit hidden flag rather than isVisible(), which would be false until the dialog
// itself is shown.
bool FolderBrowser::HasStatusLine() const { return !status_->isHidden(); }

void FolderBrowser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimizing, and must
    // not repeat the first event.
    if (initialized_ || event->spontaneous()) return;
    // Set before the event is raised: if the callback selects a folder while handling it,
    // AnnounceSelection already reports that change, and the call below then finds the same path
    // and stays silent.
    initialized_ = true;
    Raise(BFFM_INITIALIZED, 0);
    AnnounceSelection();  // the first selection, unless the callback already moved it
}

void FolderBrowser::keyPressEvent(QKeyEvent* event) {
    // File managers show and hide dot-folders with Ctrl+H.
    if (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier) {
        ToggleHidden();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FolderBrowser::Raise(BrowseEvent event, std::intptr_t argument) {
    if (info_.lpfn) info_.lpfn(this, event, argument, info_.lParam);
}

void FolderBrowser::AnnounceSelection() {
    if (!initialized_) return;
    const std::string path = SelectedPath();
    // Before the first report announced_ holds no value, which differs even from an empty path, so
    // the first selection is reported whatever it is.
    if (announced_ == path) return;
    // Recorded before the callback runs, because the callback may select another folder and
    // re-enter this method; storing it afterwards would overwrite the newer path.
    announced_ = path;
    if (path.empty()) {
        Raise(BFFM_SELCHANGED, 0);
        return;
    }
    // Lives only until Raise returns: a callback that wants the path later must copy it, not keep
    // the pointer.
    const FolderItem item{path};
    Raise(BFFM_SELCHANGED, reinterpret_cast<std::intptr_t>(&item));
}

void FolderBrowser::ToggleHidden() {
    // Taken before the model changes, since the selection is found again by path and not by index.
    const std::string selected = SelectedPath();
    const bool show = !model_->ShowsHidden();
    model_->SetShowHidden(show);
    const std::string root = model_->PathOf(model_->index(0, 0));
    tree_->expand(model_->index(0, 0));
    if (!SelectPath(show ? selected : WithoutHiddenTail(selected, root))) ShowSelected(model_->index(0, 0));
}

}  // namespace purgix
