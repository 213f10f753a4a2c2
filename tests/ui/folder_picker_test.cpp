/*
 * Drives the folder picker in two ways. Browse() opens a real window, and the code registered
 * beforehand with WhenBrowserOpens plays the user in it until a button closes it. BrowseCallback
 * is also called directly, with a browser built by the test and the picker's address as the last
 * argument, to send single events. ProbePicker passes each event on to the status picker, then
 * runs the test's own hook, so a test can act from inside an event. The expected paths and titles
 * rest on the fixture, which points HOME at a temporary folder and sets English.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeView>
#include <QWidget>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/folder_browser_dialog.h"
#include "res/catalogue.h"
#include "support/folder_fixture.h"
#include "ui/folder_picker.h"

namespace purgix {
namespace {

using test::LabelledName;

using test::CancelButton;
using test::OkButton;
using test::ScopedEnvironment;
using test::TempFolder;
using test::WhenBrowserOpens;

constexpr unsigned kFolderFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;

// A status picker that lets a test look inside and act from its events.
class ProbePicker : public CStatusFolderPicker {
public:
    using CStatusFolderPicker::CStatusFolderPicker;

    const BrowseInfo& Info() const { return m_browseInfo; }
    FolderBrowser* Window() const { return m_hBrowseWnd; }
    // A null title reads "(none)", which keeps it apart from a title that is set but empty.
    std::string Title() const { return m_browseInfo.lpszTitle ? m_browseInfo.lpszTitle : "(none)"; }

    // Called from inside the events, while the window is open. Calling an empty std::function
    // throws, hence the check before each use.
    std::function<void(ProbePicker&)> onInitialized, onSelChanged;
    int initializedCount = 0;
    std::vector<std::string> selections;  // path of every reported selection

protected:
    // The hook runs last, so it sees the picker as the real handler left it.
    void OnInitialized() override {
        ++initializedCount;
        CStatusFolderPicker::OnInitialized();
        if (onInitialized) onInitialized(*this);
    }
    // The path is recorded before the handlers run, and a null item still adds an entry, so the
    // length of selections is the number of events.
    void OnSelChanged(const FolderItem* item) override {
        selections.push_back(item ? item->path : "(none)");
        CStatusFolderPicker::OnSelChanged(item);
        if (onSelChanged) onSelChanged(*this);
    }
};

// The plain base: its events do nothing but record the window.
class BarePicker : public CFolderPicker {
public:
    // No owner, no title and no flags: only the events matter for this one.
    BarePicker() : CFolderPicker(nullptr, nullptr, 0) {}
    FolderBrowser* Window() const { return m_hBrowseWnd; }
};

class FolderPicker : public testing::Test {
protected:
    // The order of these members matters: tree must be built before home, whose initializer makes
    // a folder in it, and as members are destroyed in reverse, the folder outlives the environment
    // that points into it.
    TempFolder tree;
    ScopedEnvironment home{{{"HOME", tree.Folder("home")}}};
    test::ScopedLocale language = test::English();
};

TEST_F(FolderPicker, TitleIdsThatAreNotPositiveOrHaveNoTextGiveNoTitle) {
    // INT_MIN is here because it has no positive counterpart: negating it overflows. The last two
    // ids are positive but have no text.
    for (int id : {0, -1, -119, INT_MIN, 102, 61718}) {
        ProbePicker fresh(nullptr, id);
        EXPECT_EQ(fresh.Info().lpszTitle, nullptr) << id;

        // A refused id must also leave an existing title as it was, not clear it.
        ProbePicker titled(nullptr, IDS_FOLDER_PROMPT);
        EXPECT_FALSE(titled.SetTitle(id)) << id;
        EXPECT_EQ(titled.Title(), "Please, select the directory to erase :") << id;
    }
}

TEST_F(FolderPicker, TitleIsAPrivateCopyReplacedByEachNewTitle) {
    ProbePicker picker(nullptr, 0);
    std::string text = "first title";
    picker.SetTitle(text);
    // A picker that kept the caller's pointer would now read "Xirst title".
    text[0] = 'X';
    EXPECT_EQ(picker.Title(), "first title");
    EXPECT_TRUE(picker.SetTitle(IDS_CONFIRM_STOP));
    EXPECT_EQ(picker.Title(), "Do you realy want to stop ?");
    // An empty string is a title of its own: were it turned into null, Title() would give
    // "(none)".
    picker.SetTitle(std::string());
    EXPECT_EQ(picker.Title(), "");
}

TEST_F(FolderPicker, TitleByIdFollowsTheInterfaceLanguageAndShowsAboveTheTree) {
    // Must come before the picker, whose constructor already loads the text for its id. It
    // overrides the fixture's English until the end of the test.
    auto french = test::French();
    ProbePicker picker(nullptr, IDS_FOLDER_PROMPT);
    EXPECT_EQ(picker.Title(), "Choisisez le r\xc3\xa9pertoire \xc3\xa0 effacer :");
    QString shown;
    WhenBrowserOpens([&](FolderBrowser& browser) {
        shown = browser.TitleText();
        CancelButton(browser)->click();
    });
    EXPECT_FALSE(picker.Browse());
    EXPECT_EQ(shown, QString::fromUtf8("Choisisez le r\xc3\xa9pertoire \xc3\xa0 effacer :"));
}

TEST_F(FolderPicker, SettersAreIgnoredFromInsideTheEventsAndWorkAgainAfterwards) {
    QWidget owner;
    QWidget other;
    // The picker keeps the address, not a copy, as the check on pidlRoot shows, so this is
    // declared first in order to outlive it.
    const FolderItem otherRoot{tree.path()};
    ProbePicker picker(&owner, IDS_FOLDER_PROMPT);
    picker.SetFlags(kFolderFlags);
    // Compared as a pointer as well as by its text, so that swapping the title for an equal copy
    // during an event would be caught too.
    const char* const title = picker.Info().lpszTitle;
    std::vector<bool> titleResults;
    const auto tryEverySetter = [&](ProbePicker& p) {
        p.SetOwnerWindow(&other);
        p.SetRoot(&otherRoot);
        p.SetFlags(0);
        p.SetTitle(std::string("changed"));
        titleResults.push_back(p.SetTitle(IDS_CONFIRM_STOP));  // loads, so true, yet changes nothing
        EXPECT_EQ(p.Info().hwndOwner, &owner);
        EXPECT_EQ(p.Info().pidlRoot, nullptr);
        EXPECT_EQ(p.Info().ulFlags, kFolderFlags);
        EXPECT_EQ(p.Info().lpszTitle, title);
        EXPECT_EQ(p.Title(), "Please, select the directory to erase :");
    };
    picker.onInitialized = tryEverySetter;
    picker.onSelChanged = tryEverySetter;
    WhenBrowserOpens([](FolderBrowser& browser) {
        QTest::keyClick(browser.Tree(), Qt::Key_Up);  // one more selection change, from the user
        CancelButton(browser)->click();
    });
    EXPECT_FALSE(picker.Browse());
    EXPECT_EQ(picker.initializedCount, 1);
    // One selection is reported as the window opens and one comes from the key. With the opening
    // event, that makes three runs of tryEverySetter, hence three results below.
    EXPECT_EQ(picker.selections.size(), 2u);
    EXPECT_EQ(titleResults, std::vector<bool>(3, true));

    EXPECT_EQ(picker.Window(), nullptr);  // closed again
    // The lock ends with the window: the same setters now take effect.
    picker.SetOwnerWindow(&other);
    picker.SetRoot(&otherRoot);
    picker.SetFlags(BIF_STATUSTEXT);
    picker.SetTitle(std::string("changed"));
    EXPECT_EQ(picker.Info().hwndOwner, &other);
    EXPECT_EQ(picker.Info().pidlRoot, &otherRoot);
    EXPECT_EQ(picker.Info().ulFlags, BIF_STATUSTEXT);
    EXPECT_EQ(picker.Title(), "changed");
}

TEST_F(FolderPicker, UnknownEventsOnlyRecordTheWindowAndEveryEventReturnsZero) {
    const std::string folder = tree.Folder("a");
    BrowseInfo info;
    FolderBrowser browser(info, nullptr);
    // A marker: if an event wrote to the status line, this text would be gone.
    BrowserSetStatusText(&browser, "before");
    const std::string selected = browser.SelectedPath();

    ProbePicker picker(nullptr, 0);
    for (unsigned message : {0u, 3u, 4u, 0x464u}) {
        // The selection event carries a FolderItem pointer in the third argument. 12345 is no such
        // pointer, so an unknown event that treated it as one would most likely crash here.
        EXPECT_EQ(CFolderPicker::BrowseCallback(&browser, message, 12345, reinterpret_cast<std::intptr_t>(&picker)), 0);
        EXPECT_EQ(picker.Window(), &browser);
    }
    EXPECT_EQ(picker.initializedCount, 0);
    EXPECT_TRUE(picker.selections.empty());
    EXPECT_EQ(browser.StatusText(), "before");
    EXPECT_EQ(browser.SelectedPath(), selected);

    // The base picker's own events do nothing either.
    BarePicker bare;
    // The selection event is sent with 0 for its item, so this covers a null item as well.
    for (unsigned message : {unsigned(BFFM_INITIALIZED), unsigned(BFFM_SELCHANGED)})
        EXPECT_EQ(CFolderPicker::BrowseCallback(&browser, message, 0, reinterpret_cast<std::intptr_t>(&bare)), 0);
    EXPECT_EQ(bare.Window(), &browser);
    EXPECT_EQ(browser.StatusText(), "before");
    EXPECT_EQ(browser.SelectedPath(), selected);

    // The known ones reach the status picker, and return 0 too.
    const FolderItem item{folder};
    EXPECT_EQ(CFolderPicker::BrowseCallback(&browser, BFFM_INITIALIZED, 0, reinterpret_cast<std::intptr_t>(&picker)),
              0);
    EXPECT_EQ(picker.initializedCount, 1);
    // The item travels as an integer and is read back as a pointer, so it must stay alive during
    // the call.
    EXPECT_EQ(CFolderPicker::BrowseCallback(&browser, BFFM_SELCHANGED, reinterpret_cast<std::intptr_t>(&item),
                                            reinterpret_cast<std::intptr_t>(&picker)),
              0);
    // A single entry: neither the unknown events nor the opening one added a selection.
    EXPECT_EQ(picker.selections, std::vector<std::string>{folder});
    EXPECT_EQ(browser.StatusText(), QString::fromStdString(folder));
}

TEST_F(FolderPicker, AClosedPickerSendsNothing) {
    const std::string folder = tree.Folder("a");
    BrowseInfo info;
    FolderBrowser stale(info, nullptr);
    BrowserSetStatusText(&stale, "before");
    const std::string selected = stale.SelectedPath();

    // This picker has never been given a window, so both calls have nowhere to go and must simply
    // return.
    ProbePicker never(nullptr, 0);
    never.SetSelection(folder);
    never.SetStatusText("sent");

    // A picker that saw a window, then browsed and closed, has let go of it.
    ProbePicker closed(nullptr, 0);
    // An unknown event is enough to make the picker record the window, and it does nothing else to
    // it.
    CFolderPicker::BrowseCallback(&stale, 3, 0, reinterpret_cast<std::intptr_t>(&closed));
    WhenBrowserOpens([](FolderBrowser& browser) { CancelButton(browser)->click(); });
    EXPECT_FALSE(closed.Browse());
    // The window Browse() opened is closed by now. A pointer kept past this point would send the
    // next two calls to it.
    EXPECT_EQ(closed.Window(), nullptr);
    closed.SetSelection(folder);
    closed.SetStatusText("sent");

    EXPECT_EQ(stale.StatusText(), "before");
    EXPECT_EQ(stale.SelectedPath(), selected);
}

// Opening changes nothing by itself: the first selection fills the status line.
TEST_F(FolderPicker, OpeningLeavesTheSelectionAndTheStatusLineAlone) {
    BrowseInfo info;
    info.ulFlags = kFolderFlags;
    FolderBrowser browser(info, nullptr);
    BrowserSetStatusText(&browser, "before");
    ProbePicker picker(nullptr, IDS_FOLDER_PROMPT);
    // Only the opening event is sent, by hand. The home folder found selected below is therefore
    // the browser's own choice, and the status line stays as it was because no selection event
    // followed.
    CFolderPicker::BrowseCallback(&browser, BFFM_INITIALIZED, 0, reinterpret_cast<std::intptr_t>(&picker));
    EXPECT_EQ(browser.SelectedPath(), (tree / "home"));
    EXPECT_EQ(browser.StatusText(), "before");
}

TEST_F(FolderPicker, StatusLineFollowsTheSelectionAndOkGivesTheFolder) {
    const std::string a = tree.Folder("pick/a");
    const std::string b = tree.Folder("pick/b");
    ProbePicker picker(nullptr, IDS_FOLDER_PROMPT);
    picker.SetFlags(kFolderFlags);
    std::vector<QString> statusLines;
    WhenBrowserOpens([&](FolderBrowser& browser) {
        // The selection event is handled before SelectPath returns, so the status line can be read
        // straight away.
        ASSERT_TRUE(browser.SelectPath(a));  // the user goes to a
        statusLines.push_back(browser.StatusText());
        // Down reaches b because a and b are neighbouring rows, the only folders in "pick".
        // Another folder sorting between them would break this step.
        QTest::keyClick(browser.Tree(), Qt::Key_Down);  // the user moves to b
        statusLines.push_back(browser.StatusText());
        OkButton(browser)->click();
    });
    ASSERT_TRUE(picker.Browse());
    EXPECT_EQ(statusLines, (std::vector<QString>{QString::fromStdString(a), QString::fromStdString(b)}));
    EXPECT_EQ(picker.GetFolderPath(), b);
}

TEST_F(FolderPicker, WithoutAnInitialPathTheStatusLineShowsTheFirstSelection) {
    ProbePicker picker(nullptr, IDS_FOLDER_PROMPT);
    picker.SetFlags(kFolderFlags);
    QString status;
    WhenBrowserOpens([&](FolderBrowser& browser) {
        // By the time this runs the first selection has been reported, so the line already shows
        // the home folder without any action from the user.
        status = browser.StatusText();
        OkButton(browser)->click();
    });
    ASSERT_TRUE(picker.Browse());
    EXPECT_EQ(status, QString::fromStdString((tree / "home")));
    EXPECT_EQ(picker.GetFolderPath(), (tree / "home"));
}

TEST_F(FolderPicker, CancelAfterASuccessfulBrowseKeepsTheFirstFolder) {
    const std::string first = tree.Folder("first");
    const std::string second = tree.Folder("second");
    ProbePicker picker(nullptr, IDS_FOLDER_PROMPT);
    picker.SetFlags(kFolderFlags);
    WhenBrowserOpens([&](FolderBrowser& browser) {
        ASSERT_TRUE(browser.SelectPath(first));
        OkButton(browser)->click();
    });
    ASSERT_TRUE(picker.Browse());
    ASSERT_EQ(picker.GetFolderPath(), first);

    // Copied out while the window is open, to prove that the selection had really moved to the
    // second folder when Cancel was pressed. Without it, the first folder could be kept merely
    // because nothing had changed.
    std::string selectedWhenCancelled;
    WhenBrowserOpens([&](FolderBrowser& browser) {
        ASSERT_TRUE(browser.SelectPath(second));
        selectedWhenCancelled = browser.SelectedPath();
        CancelButton(browser)->click();
    });
    EXPECT_FALSE(picker.Browse());
    EXPECT_EQ(selectedWhenCancelled, second);
    EXPECT_EQ(picker.GetFolderPath(), first);
    EXPECT_EQ(picker.Title(), "Please, select the directory to erase :");  // kept between browses
}

// Joins the fixture to the parameter, so each name is tried in a temporary folder of its own.
class FolderPickerPaths : public FolderPicker, public testing::WithParamInterface<LabelledName> {};

TEST_P(FolderPickerPaths, AChosenFolderComesBackWhole) {
    const std::string folder = tree.Folder(GetParam().name);
    ProbePicker picker(nullptr, IDS_FOLDER_PROMPT);
    picker.SetFlags(kFolderFlags);
    QString status;
    WhenBrowserOpens([&](FolderBrowser& browser) {
        ASSERT_TRUE(browser.SelectPath(folder));
        status = browser.StatusText();
        OkButton(browser)->click();
    });
    ASSERT_TRUE(picker.Browse());
    EXPECT_EQ(picker.GetFolderPath(), folder);
    EXPECT_EQ(picker.selections.back(), folder);
    // The picker's path is compared byte for byte, but the status line is text: decoding replaces
    // bytes that are not valid UTF-8, so the expected value goes through the same decoding. Only
    // the former can be used to find the folder again.
    EXPECT_EQ(status, QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())));
}

// The slashes make nested folders. InvalidUtf8 has a bad sequence at each of its three levels:
// bytes that never occur in UTF-8, a lead byte without its continuation, and a continuation byte
// alone. The long name has 200 + 1 + 200 = 401 characters, past the 260 of the classic Windows
// limit, while each part stays under the 255 bytes common file systems allow.
INSTANTIATE_TEST_SUITE_P(
    Names, FolderPickerPaths,
    testing::Values(LabelledName{"Spaces", " lead and  inner spaces "},
                    LabelledName{"NonAscii", "R\xc3\xa9pertoire \xc3\xa0 effacer/\xe6\x97\xa5\xe6\x9c\xac"},
                    LabelledName{"InvalidUtf8", "bad\xff\xfe/\xc3(/\x80tail"},
                    LabelledName{"Latin1", "caf\xe9 cr\xe8me"},
                    LabelledName{"LongerThanWindowsPaths", std::string(200, 'd') + "/" + std::string(200, 'e')}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace purgix
