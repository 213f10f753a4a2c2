/*
 * Checks folder browsing against real directories on three levels: the plain reading of
 * subfolders, the tree model that reads folders as they are opened, and the browser dialog with
 * its selection, callbacks and texts. Most tests share a fixture that builds a temporary folder
 * with the home directory inside it, fill in a browse request, and only then create the browser
 * from it. For modal runs the answer is registered first, since the call that opens the browser
 * blocks until it closes; recorded events are compared afterwards. Paths are compared byte for
 * byte, so names that are not valid UTF-8 must come through unchanged.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTreeView>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/folder_browser.h"
#include "platform/folder_browser_dialog.h"
#include "platform/folder_listing.h"
#include "platform/folder_tree_model.h"
#include "support/folder_fixture.h"
#include "support/privileges.h"

namespace purgix {
namespace {

using test::LabelledName;

using test::CancelButton;
using test::OkButton;
using test::ScopedEnvironment;
using test::TempFolder;
using test::WhenBrowserOpens;

// Fetches the rows of `parent` first if they are still unread, because rowCount counts only rows
// already in the model. The names keep the model's row order, so comparing the result checks the
// sorting too.
std::vector<std::string> ShownNames(FolderTreeModel& model, const QModelIndex& parent) {
    if (model.canFetchMore(parent)) model.fetchMore(parent);
    std::vector<std::string> names;
    for (int row = 0; row < model.rowCount(parent); ++row) names.push_back(model.NameOf(model.index(row, 0, parent)));
    return names;
}

TEST(FolderListing, ListsFoldersAndLinksToFoldersOnly) {
    TempFolder tree;
    tree.Folder("plain");
    tree.Folder(".hidden");
    tree.File("file.txt");
    tree.Link((tree / "plain"), "to plain");
    tree.Link((tree / "file.txt"), "to file");
    tree.Link((tree / "nowhere"), "dangling");
    // The bytes 0xff and 0xfe never occur in valid UTF-8, so this name survives only if it is
    // carried as raw bytes.
    tree.Folder("bad\xff\xfe name");

    std::vector<SubfolderEntry> entries = ReadSubfolders(tree.path());
    // A directory is read in no particular order, so the entries are sorted by bytes to give the
    // checks below fixed positions; the dot of ".hidden" sorts before the letters.
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    // Seven things were created; the file, the link to it and the dangling link drop out, which
    // leaves four. The check is fatal because the lines below index the entries.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, ".hidden");
    EXPECT_EQ(entries[1].name, "bad\xff\xfe name");
    EXPECT_EQ(entries[2].name, "plain");
    EXPECT_FALSE(entries[2].isLink);
    EXPECT_EQ(entries[3].name, "to plain");
    EXPECT_TRUE(entries[3].isLink);

    // A path that cannot be listed gives an empty result, whether it is missing or is no folder.
    EXPECT_TRUE(ReadSubfolders((tree / "does not exist")).empty());
    EXPECT_TRUE(ReadSubfolders((tree / "file.txt")).empty());
}

// The names of `entries`, sorted, one a line.
std::string SortedNames(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string lines;
    for (const std::string& name : names) lines += name + "\n";
    return lines;
}

// A folder the person may not search (enter) is not offered, nor a link to
// one; one they may enter but not read is. Root enters every folder, so
// the listing is read in a child that, as root, becomes nobody.
TEST(FolderListing, LeavesOutFoldersThePersonCannotEnter) {
    TempFolder tree;
    // The child may run as nobody, who must be able to read and enter the parent folder before the
    // modes of its subfolders matter.
    ASSERT_EQ(::chmod(tree.path().c_str(), 0755), 0);
    // clang-format off
    const struct { const char* name; mode_t mode; bool offered; } folders[] = {
        {"open", 0755, true}, {"enter only", 0711, true}, {"search only", 0311, true},
        {"read only", 0644, false}, {"write only", 0200, false}, {"nothing", 0000, false}};
    // clang-format on
    std::vector<std::string> offered = {"to open"};
    // The search bit decides, and the table gives the same answer for either reader: an owner is
    // judged by the first permission digit, nobody by the last. With 0311 these are 3 and 1, both
    // holding the search bit; with 0644 they are 6 and 4, neither holding it.
    for (const auto& folder : folders) {
        ASSERT_EQ(::chmod(tree.Folder(folder.name).c_str(), folder.mode), 0);
        if (folder.offered) offered.push_back(folder.name);
    }
    // A link is judged by the folder it leads to, so this one is expected to be missing, while "to
    // open" already stands in `offered`.
    tree.Link((tree / "read only"), "to read only");
    tree.Link((tree / "open"), "to open");

    // The child hands back a single string, so failing to become nobody shows up as a readable
    // mismatch below instead of a wrong list.
    const std::string listed = test::OutputOfAChild([&] {
        if (!test::BecomeNobodyIfRoot()) return std::string("could not become nobody");
        std::vector<std::string> names;
        for (const SubfolderEntry& entry : ReadSubfolders(tree.path())) names.push_back(entry.name);
        return SortedNames(names);
    });
    // Not a fatal check, so that the modes are still restored below when the lists differ.
    EXPECT_EQ(listed, SortedNames(offered));
    for (const auto& folder : folders) ::chmod((tree / folder.name).c_str(), 0755);  // for the removal
}

class FolderBrowserTree : public testing::Test {
protected:
    TempFolder tree;
    // Declared after `tree` because its initializer creates a folder there; members are built in
    // order of declaration and destroyed in reverse, so the environment goes before the folder it
    // points into.
    ScopedEnvironment env{{{"HOME", tree.Folder("home/user")}}};
    BrowseInfo info;
};

TEST_F(FolderBrowserTree, StartsAtTheRootWithHomeSelectedAndExpandedDownToIt) {
    FolderBrowser browser(info, nullptr);
    FolderTreeModel& model = *browser.Model();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.PathOf(model.index(0, 0)), "/");
    EXPECT_EQ(browser.SelectedPath(), (tree / "home/user"));
    // Climbs from the parent of the selected folder to the root, whose own parent is an invalid
    // index and ends the loop. The selected folder itself need not be expanded.
    for (QModelIndex up = browser.Tree()->currentIndex().parent(); up.isValid(); up = up.parent())
        EXPECT_TRUE(browser.Tree()->isExpanded(up)) << model.PathOf(up);
}

TEST_F(FolderBrowserTree, ShowsFoldersAndLinksToFoldersButNotFilesNorDotFolders) {
    tree.Folder("pick/b folder");
    tree.Folder("pick/A folder");
    tree.Folder("pick/.secret/inner");
    tree.File("pick/note.txt");
    tree.Link((tree / "pick/A folder"), "pick/c link");
    FolderBrowser browser(info, nullptr);
    FolderTreeModel& model = *browser.Model();

    const QModelIndex pick = model.IndexOfPath((tree / "pick"));
    ASSERT_TRUE(pick.isValid());
    EXPECT_EQ(ShownNames(model, pick), (std::vector<std::string>{"A folder", "b folder", "c link"}));
    // A link keeps the path it was chosen by; it is not resolved elsewhere.
    const QModelIndex link = model.index(2, 0, pick);
    EXPECT_EQ(model.PathOf(link), (tree / "pick/c link"));
    // A folder without subfolders offers no expander, before it is read or after.
    const QModelIndex leaf = model.index(1, 0, pick);
    EXPECT_FALSE(model.hasChildren(leaf));
    EXPECT_TRUE(ShownNames(model, leaf).empty());
    EXPECT_FALSE(model.hasChildren(leaf));

    // Ctrl+H shows dot-folders, as file managers do; the selection stays.
    ASSERT_TRUE(browser.SelectPath((tree / "pick/b folder")));
    browser.show();
    QTest::keyClick(browser.Tree(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(model.ShowsHidden());
    // The index is looked up again instead of reusing `pick`, since a plain QModelIndex must not
    // be kept across changes to the model.
    EXPECT_EQ(ShownNames(model, model.IndexOfPath((tree / "pick"))),
              (std::vector<std::string>{".secret", "A folder", "b folder", "c link"}));
    EXPECT_EQ(browser.SelectedPath(), (tree / "pick/b folder"));

    // Hiding them again moves a selection inside one up to what is still shown.
    ASSERT_TRUE(browser.SelectPath((tree / "pick/.secret/inner")));
    QTest::keyClick(browser.Tree(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(model.ShowsHidden());
    EXPECT_EQ(browser.SelectedPath(), (tree / "pick"));
}

// The expander of a folder never opened says whether it holds a folder to
// show: none for a leaf, nor for one holding only files or dot-folders until
// those are shown.
TEST_F(FolderBrowserTree, AnUnopenedFolderShowsAnExpanderOnlyWhenItHoldsAFolder) {
    tree.Folder("top/branch/twig");
    tree.Folder("top/leaf");
    tree.Folder("top/files");
    tree.File("top/files/note.txt");
    tree.Folder("top/dotted/.inner");
    // The model alone is enough here; its single top row is the folder it was given, and the
    // subfolders are the rows beneath that.
    FolderTreeModel model(tree / "top");
    const QModelIndex top = model.index(0, 0);
    ASSERT_EQ(ShownNames(model, top), (std::vector<std::string>{"branch", "dotted", "files", "leaf"}));
    // Rows follow the sorted names checked above: 0 is branch, 1 dotted, 2 files and 3 leaf.
    const auto expander = [&](int row) { return model.hasChildren(model.index(row, 0, top)); };
    EXPECT_TRUE(expander(0));
    EXPECT_FALSE(expander(1));
    EXPECT_FALSE(expander(2));
    EXPECT_FALSE(expander(3));
    // Finding out whether a folder has children must not load them, so its rows are still waiting
    // to be fetched.
    EXPECT_TRUE(model.canFetchMore(model.index(0, 0, top))) << "asking read nothing into the tree";
    model.SetShowHidden(true);
    EXPECT_TRUE(model.hasChildren(model.IndexOfPath(tree / "top/dotted")));
}

// A folder of many subfolders: each one's expander is known once the folder
// is read (the view asks every row at once), and still says what it holds,
// the same as for a folder of a few.
TEST_F(FolderBrowserTree, EverySubfolderOfALargeFolderKnowsItsExpanderOnceItIsRead) {
    constexpr int kFolders = 500;
    char name[32];
    for (int i = 0; i < kFolders; ++i) {
        // The zero-padded number makes the order of names the order of numbers, so row i of the
        // model is folder i in the loops below.
        std::snprintf(name, sizeof name, "many/f%03d", i);
        tree.Folder(name);
        // The three divisors overlap on purpose of coverage: folder 7 holds a plain subfolder, 11
        // only a dot-folder, 13 only a file, 77 both kinds of folder, and 0 all three.
        if (i % 7 == 0) tree.Folder(std::string(name) + "/inner");
        if (i % 11 == 0) tree.Folder(std::string(name) + "/.hidden");
        if (i % 13 == 0) tree.File(std::string(name) + "/note.txt");
    }
    FolderTreeModel model(tree / "many");
    const QModelIndex many = model.index(0, 0);
    ASSERT_EQ(ShownNames(model, many).size(), static_cast<std::size_t>(kFolders));
    // Read with their folder: what changes on the disk afterwards is not seen.
    for (int i = 0; i < kFolders; i += 7) {
        std::snprintf(name, sizeof name, "many/f%03d/inner", i);
        ASSERT_EQ(::rmdir((tree / name).c_str()), 0);
    }
    // Row 7 still has its expander although its subfolder is now gone from the disk, while row 11
    // has none as long as dot-folders are hidden.
    for (int i = 0; i < kFolders; ++i) EXPECT_EQ(model.hasChildren(model.index(i, 0, many)), i % 7 == 0) << i;
    model.SetShowHidden(true);
    // Row 11 gains its expander now and row 7 keeps its own, so switching dot-folders on also
    // answers from what was read earlier.
    for (int i = 0; i < kFolders; ++i)
        EXPECT_EQ(model.hasChildren(model.index(i, 0, many)), i % 7 == 0 || i % 11 == 0) << i;
}

TEST_F(FolderBrowserTree, SelectingAPathInsideADotFolderShowsDotFolders) {
    const std::string inner = tree.Folder("pick/.cache/inner");
    FolderBrowser browser(info, nullptr);
    // Dot-folders are hidden at this point; the selection succeeds because the browser turns them
    // on for a path that needs them.
    ASSERT_TRUE(browser.SelectPath(inner));
    EXPECT_TRUE(browser.Model()->ShowsHidden());
    EXPECT_EQ(browser.SelectedPath(), inner);
    EXPECT_TRUE(browser.Tree()->isExpanded(browser.Tree()->currentIndex().parent()));
}

TEST_F(FolderBrowserTree, APathThatNamesNoFolderChangesNothing) {
    tree.File("file.txt");
    FolderBrowser browser(info, nullptr);
    const std::string before = browser.SelectedPath();
    // The last two name existing folders, yet paths with "." or ".." are refused, not resolved.
    // "home/./user" would even lead to the folder already selected, so only the returned false
    // tells that it was refused.
    for (const std::string& path : {std::string(), std::string("relative/path"), (tree / "missing"),
                                    (tree / "file.txt"), (tree / "home/../home"), (tree / "home/./user")}) {
        EXPECT_FALSE(browser.SelectPath(path)) << path;
        EXPECT_EQ(browser.SelectedPath(), before) << path;
    }
    // Neither "." nor ".." counts as a dot-folder that has to be shown.
    EXPECT_FALSE(browser.Model()->ShowsHidden());
    // Extra and trailing slashes still name the folder.
    EXPECT_TRUE(browser.SelectPath(tree.path() + "//home/"));
    // The doubled and the trailing slash are gone from the path reported back.
    EXPECT_EQ(browser.SelectedPath(), (tree / "home"));
}

TEST_F(FolderBrowserTree, ARootKeepsTheTreeInsideIt) {
    const FolderItem root{tree.Folder("top")};
    tree.Folder("top/child");
    // The request holds only a pointer, so `root` is declared before the browser and outlives it.
    info.pidlRoot = &root;
    FolderBrowser browser(info, nullptr);
    EXPECT_EQ(browser.SelectedPath(), root.path);  // home lies outside the root
    EXPECT_FALSE(browser.SelectPath((tree / "home")));
    EXPECT_TRUE(browser.SelectPath((tree / "top/child")));
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the fixture's own.
class FolderBrowserNames : public FolderBrowserTree, public testing::WithParamInterface<LabelledName> {};

TEST_P(FolderBrowserNames, KeepThePathBytesAndShowADecoding) {
    // A name may contain a slash: "NestedInvalid" creates two levels, the upper one with the
    // invalid bytes, so that a parent's name is tested as well.
    const std::string path = tree.Folder("names/" + GetParam().name);
    FolderBrowser browser(info, nullptr);
    ASSERT_TRUE(browser.SelectPath(path));
    const QModelIndex index = browser.Tree()->currentIndex();
    EXPECT_EQ(browser.SelectedPath(), path);
    EXPECT_EQ(index.data(FolderTreeModel::PathRole).toByteArray().toStdString(), path);
    // Decoding invalid bytes loses information, so the shown text only has to be there; the path
    // role above carries the exact bytes.
    EXPECT_FALSE(index.data(Qt::DisplayRole).toString().isEmpty());
}

// GoogleTest accepts only letters, digits and underscores in these test names, so each case has a
// label apart from its folder name.
INSTANTIATE_TEST_SUITE_P(
    Names, FolderBrowserNames,
    testing::Values(LabelledName{"Spaces", "two  spaces "}, LabelledName{"Utf8", "caf\xc3\xa9 \xe2\x82\xac"},
                    LabelledName{"InvalidUtf8", "bad\xff\xfe\x80"}, LabelledName{"Latin1", "r\xe9pertoire"},
                    LabelledName{"NestedInvalid", "\xc3(/deep er"}, LabelledName{"Percent", "100% %s"}),
    [](const auto& info) { return std::string(info.param.label); });

// What the browser told its callback.
struct Event {
    unsigned message;
    std::string path;  // of the selection, for BFFM_SELCHANGED
};

// Records the browser's callbacks. The callback is a plain function, so the object travels through
// lParam as an integer and must outlive the browser that calls it.
struct Recorder {
    std::vector<Event> events;
    // Optional, and run after the event is stored.
    std::function<void(FolderBrowser*, unsigned)> react;

    static int Callback(FolderBrowser* window, unsigned message, std::intptr_t argument, std::intptr_t data) {
        auto* self = reinterpret_cast<Recorder*>(data);
        std::string path;
        // Only a selection change carries a folder item in `argument`; for other messages it is
        // not read and the path stays empty.
        if (message == BFFM_SELCHANGED) GetPathFromItemList(reinterpret_cast<const FolderItem*>(argument), path);
        // Stored before reacting, because a reaction that changes the selection can call back in
        // here again; this way the outer event keeps its place before the inner one.
        self->events.push_back({message, path});
        if (self->react) self->react(window, message);
        return 0;
    }
};

TEST_F(FolderBrowserTree, RaisesInitializedThenEverySelectionChangeAndReturnsTheChoice) {
    const std::string a = tree.Folder("pick/a");
    const std::string b = tree.Folder("pick/b");
    Recorder recorder;
    recorder.react = [&](FolderBrowser* window, unsigned message) {
        // Selecting here replaces the home folder as the first selection, so home is never
        // announced.
        if (message == BFFM_INITIALIZED) BrowserSetSelection(window, a);
    };
    std::string displayName = "untouched";
    info.lpfn = &Recorder::Callback;
    info.lParam = reinterpret_cast<std::intptr_t>(&recorder);
    info.pszDisplayName = &displayName;
    info.ulFlags = BIF_RETURNONLYFSDIRS;

    // Has to be set up before BrowseForFolder, which does not return until the browser is closed.
    WhenBrowserOpens([&](FolderBrowser& browser) {
        QTest::keyClick(browser.Tree(), Qt::Key_Down);  // from a to b
        OkButton(browser)->click();
    });
    const std::unique_ptr<FolderItem> chosen = BrowseForFolder(info);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, b);
    EXPECT_EQ(displayName, "b");
    std::string path;
    EXPECT_TRUE(GetPathFromItemList(chosen.get(), path));
    EXPECT_EQ(path, b);

    // The events are the initialization, then a chosen from within the callback, then b reached
    // with the Down key.
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0].message, BFFM_INITIALIZED);
    EXPECT_EQ(recorder.events[1].message, BFFM_SELCHANGED);
    EXPECT_EQ(recorder.events[1].path, a);
    EXPECT_EQ(recorder.events[2].message, BFFM_SELCHANGED);
    EXPECT_EQ(recorder.events[2].path, b);
}

TEST_F(FolderBrowserTree, TheFirstSelectionIsAnnouncedAfterInitializedAndCancelReturnsNothing) {
    Recorder recorder;
    std::string displayName = "untouched";
    info.lpfn = &Recorder::Callback;
    info.lParam = reinterpret_cast<std::intptr_t>(&recorder);
    info.pszDisplayName = &displayName;
    WhenBrowserOpens([](FolderBrowser& browser) { CancelButton(browser)->click(); });
    EXPECT_FALSE(BrowseForFolder(info));
    EXPECT_EQ(displayName, "untouched");
    // With no reaction set, the home folder is the first selection, and cancelling adds no event.
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].message, BFFM_INITIALIZED);
    EXPECT_EQ(recorder.events[1].message, BFFM_SELCHANGED);
    EXPECT_EQ(recorder.events[1].path, (tree / "home/user"));
    std::string path = "kept";
    EXPECT_FALSE(GetPathFromItemList(nullptr, path));
    EXPECT_EQ(path, "kept");
}

struct BrowserLanguage {
    const char* label;
    bool french;
    const char* ok;
    const char* cancel;
    // GoogleTest finds this function by the argument's type and prints the label where it would
    // otherwise dump the bytes of the struct.
    friend void PrintTo(const BrowserLanguage& l, std::ostream* os) { *os << l.label; }
};

class FolderBrowserTexts : public FolderBrowserTree, public testing::WithParamInterface<BrowserLanguage> {};

TEST_P(FolderBrowserTexts, TitleStatusLineAndButtonsInTheInterfaceLanguage) {
    auto language = GetParam().french ? test::French() : test::English();
    info.lpszTitle = "Choisisez le r\xc3\xa9pertoire \xc3\xa0 effacer :";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    FolderBrowser browser(info, nullptr);
    EXPECT_EQ(browser.TitleText(), QString::fromUtf8(info.lpszTitle));
    EXPECT_EQ(OkButton(browser)->text(), GetParam().ok);
    EXPECT_EQ(CancelButton(browser)->text(), GetParam().cancel);
    EXPECT_TRUE(OkButton(browser)->isDefault());
    EXPECT_TRUE(browser.HasStatusLine());
    BrowserSetStatusText(&browser, "/tmp/bad\xff name");
    // The stray 0xff is no valid UTF-8, so both sides show a replacement character in its place.
    EXPECT_EQ(browser.StatusText(), QString::fromUtf8("/tmp/bad\xff name"));

    info.lpszTitle = nullptr;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    FolderBrowser plain(info, nullptr);
    EXPECT_FALSE(plain.HasStatusLine());
    // Asks isHidden because the browser is never shown here, and isVisible would be false even for
    // a label that is meant to appear.
    EXPECT_TRUE(plain.findChild<QLabel*>("browser_title")->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Languages, FolderBrowserTexts,
                         testing::Values(BrowserLanguage{"English", false, "OK", "Cancel"},
                                         BrowserLanguage{"French", true, "OK", "Annuler"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace purgix
