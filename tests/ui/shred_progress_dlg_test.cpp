#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <string>
#include <functional>
#include <string>
#include <vector>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "platform/elided_label.h"
#include "res/catalogue.h"
#include "res/resource_ids.h"
#include "support/scoped_environment.h"
#include "ui/progress_scale.h"
#include "ui/shred_progress_dlg.h"

namespace purgix {
namespace {

// A window whose template cannot be found, so Create fails.
class FailingProgressDlg : public CShredProgressDlg {
protected:
    const DialogTemplate* WindowTemplate() const override { return nullptr; }
};

// Records every write of the percentage label.
class CountingProgressDlg : public CShredProgressDlg {
public:
    // The texts in the order they reached the write hook. A text held back because the label
    // already shows it leaves no entry, so the size counts real writes.
    std::vector<QString> writes;

protected:
    // Records first, then passes the text on to the base class; without that second call the label
    // would keep its template text and the checks on it would fail.
    void WritePercentText(QLabel& label, const QString& text) override {
        writes.push_back(text);
        CShredProgressDlg::WritePercentText(label, text);
    }
};

// Finds a control by the object name that ControlName makes from its id. The result is null when
// no child has both that name and type T, which the tests use to prove that controls are gone or
// have the expected class.
template <class T>
T* Control(const QWidget& dlg, int id) {
    return dlg.findChild<T*>(ControlName(id));
}
QLabel* PercentLabel(const QWidget& dlg) { return Control<QLabel>(dlg, IDC_PERCENT); }
QPushButton* CancelButton(const QWidget& dlg) { return Control<QPushButton>(dlg, IDCANCEL); }
QProgressBar* Bar(const QWidget& dlg) { return Control<QProgressBar>(dlg, IDC_BAR); }

// The main window stands in as the owner of every window made here.
class ProgressWindow : public testing::Test {
protected:
    // The owner needs its size and place before a dialog opens, because the dialog centres itself
    // over it, and it must be registered before any Create(nullptr) looks for a main window.
    void SetUp() override {
        owner.setGeometry(100, 80, 800, 600);
        owner.show();
        SetApplicationMainWindow(&owner);
    }
    // Runs before the fixture's members are destroyed, so the registered pointer never outlives
    // the owner it points to.
    void TearDown() override { SetApplicationMainWindow(nullptr); }

    // Declared before the owner, so the language is set before any widget exists and is put back
    // after the last one is gone. Tests that need another language nest their own scope inside
    // this one.
    test::ScopedLocale english{Language::English};
    QWidget owner;
};

TEST_F(ProgressWindow, ConstructorPicksTheCaptionIdAndMakesNoWindow) {
    CShredProgressDlg byDefault;
    CShredProgressDlg zero(0);
    CShredProgressDlg other(IDS_STATUS_FILE);
    // An id of 0 means the same as no id at all: both end up as 104, while any other value is kept
    // as given.
    EXPECT_EQ(byDefault.TitleId(), 104u);
    EXPECT_EQ(zero.TitleId(), 104u);
    EXPECT_EQ(other.TitleId(), static_cast<unsigned>(IDS_STATUS_FILE));
    // Range 0 to 100 and step 10 hold from construction on, before there is a bar to carry them.
    EXPECT_EQ(zero.RangeLow(), 0);
    EXPECT_EQ(zero.RangeHigh(), 100);
    EXPECT_EQ(zero.StepSize(), 10);
    EXPECT_FALSE(zero.StopRequested());
    EXPECT_FALSE(zero.OwnerDisabled());
    EXPECT_TRUE(zero.m_strPassLine.isEmpty());
    EXPECT_TRUE(zero.m_strFileLine.isEmpty());
    EXPECT_FALSE(zero.HasWindow());
    EXPECT_FALSE(zero.isVisible());
    // Three dialogs exist by now and the owner is still enabled: taking the owner is the work of
    // Create, not of the constructor.
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(ProgressWindow, CaptionComesFromItsStringId) {
    // All three are open at once over one owner. The first Create disables it and the other two
    // find it disabled, so only the first has anything to restore; it is also the last to be
    // destroyed, as locals go in reverse order.
    CShredProgressDlg byDefault(0), other(IDS_STATUS_PASS), missing(9999);
    for (CShredProgressDlg* dlg : {&byDefault, &other, &missing}) ASSERT_TRUE(dlg->Create(nullptr));
    EXPECT_EQ(byDefault.windowTitle(), "Purgix : in progress...");
    EXPECT_EQ(other.windowTitle(), ToQt(LoadString(IDS_STATUS_PASS)));
    EXPECT_EQ(missing.windowTitle(), "");  // an id without text gives an empty caption
}

TEST_F(ProgressWindow, IsBuiltFromTheTemplateInTheInterfaceLanguage) {
    for (Language language : {Language::English, Language::French}) {
        test::ScopedLocale scope(language);
        CShredProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        const bool french = language == Language::French;
        EXPECT_TRUE(dlg.isVisible());  // shown at once
        EXPECT_FALSE(dlg.isModal());
        EXPECT_EQ(dlg.windowTitle(), french ? "Purgix : traitement en cours..." : "Purgix : in progress...");
        EXPECT_EQ(CancelButton(dlg)->text(), french ? "Annuler" : "Cancel");
        EXPECT_TRUE(CancelButton(dlg)->isDefault());
        EXPECT_EQ(CancelButton(dlg)->focusPolicy(), Qt::StrongFocus);  // the only tab stop
        for (int id : {IDC_PERCENT, IDC_FILE_LINE, IDC_PASS_LINE})
            EXPECT_EQ(Control<QWidget>(dlg, id)->focusPolicy(), Qt::NoFocus) << id;
        EXPECT_EQ(PercentLabel(dlg)->text(), " 0 %");
        EXPECT_EQ(Bar(dlg)->value(), 0);
        EXPECT_EQ(Bar(dlg)->maximum(), 100);
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
        // The file line sits above the pass line.
        const QFont font = DialogFont(ProgressDialogTemplate(language));
        EXPECT_EQ(Control<QWidget>(dlg, IDC_FILE_LINE)->geometry(), DialogUnitsToPixels(font, 15, 7, 285, 8));
        EXPECT_EQ(Control<QWidget>(dlg, IDC_PASS_LINE)->geometry(), DialogUnitsToPixels(font, 16, 20, 285, 8));
        EXPECT_EQ(Bar(dlg)->geometry(), DialogUnitsToPixels(font, 14, 50, 290, 13));
        EXPECT_EQ(CancelButton(dlg)->geometry(), DialogUnitsToPixels(font, 134, 70, 50, 14));
        // The window's own line, one line under Cancel: the window grows by
        // the pitch of the lines above, 13 units.
        EXPECT_EQ(dlg.JobLine()->geometry(), DialogUnitsToPixels(font, 5, 88, 307, 8));
        EXPECT_EQ(dlg.JobLine()->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(dlg.size(), DialogUnitsToPixels(font, 0, 0, 317, 103).size());
    }
}

TEST_F(ProgressWindow, PercentLabelHoldsItsWidestTextsOnOneLine) {
    for (Language language : {Language::English, Language::French}) {
        test::ScopedLocale scope(language);
        CShredProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        QLabel* label = PercentLabel(dlg);
        // The longest shapes the label has to hold: three digits, a sign with two digits, two wide
        // digits, and the spaced text of the template.
        for (const char* text : {"100%", "-99%", "88%", " 0 %"}) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(QString::fromLatin1(text)), label->contentsRect().width())
                << text;
            EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height()) << text;
        }
    }
}

TEST_F(ProgressWindow, OpensCentredOverItsOwner) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    // The sum of both distances may be 2, which leaves room for rounding when a size is odd: an
    // offset of 1,1 passes and 2,1 fails.
    const QPoint offset = dlg.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST_F(ProgressWindow, KeepsAnEnabledOwnerDisabledUntilDestroyWindow) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(dlg.Owner(), &owner);
    EXPECT_FALSE(owner.isEnabled());
    // OwnerDisabled records that this dialog did the disabling. It decides later whether the owner
    // may be enabled again.
    EXPECT_TRUE(dlg.OwnerDisabled());
    // A disabled window would take no input, and Cancel could not be pressed.
    EXPECT_TRUE(dlg.isEnabled());  // the owner's state does not reach the window
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.HasWindow());
    // The dialog object outlives its window, so it can still be asked; the lookup now finds no
    // child.
    EXPECT_EQ(PercentLabel(dlg), nullptr);  // the controls went with the window
}

TEST_F(ProgressWindow, DestructorDestroysTheWindowAndEnablesTheOwner) {
    {
        CShredProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_TRUE(owner.isEnabled());
    // The owner must survive the dialog as a window of its own, not merely be enabled.
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(&owner));
}

TEST_F(ProgressWindow, RestoresTheOwnerOnlyOnce) {
    {
        CShredProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        // DestroyWindow returns true only when there was a window to destroy, hence the false from
        // the second call below.
        EXPECT_TRUE(dlg.DestroyWindow());
        EXPECT_TRUE(owner.isEnabled());
        // Someone else disables the owner now; neither a second destroy nor
        // the destructor may undo that.
        owner.setEnabled(false);
        EXPECT_FALSE(dlg.DestroyWindow());
        dlg.RestoreOwner();
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_FALSE(owner.isEnabled());
}

TEST_F(ProgressWindow, LeavesAnOwnerThatWasDisabledAlreadyDisabled) {
    owner.setEnabled(false);
    {
        CShredProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        // Create found nothing to disable, so the flag stays false and the later DestroyWindow has
        // nothing to undo.
        EXPECT_FALSE(dlg.OwnerDisabled());
        EXPECT_TRUE(dlg.DestroyWindow());
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_FALSE(owner.isEnabled());
}

TEST_F(ProgressWindow, OwnerIsTheTopLevelWindowOfTheParentGiven) {
    QWidget other;
    // Belongs to the other window, which deletes it. Passing a child shows that Create climbs to
    // the top-level window instead of disabling just the widget it was given.
    auto* child = new QWidget(&other);
    other.show();
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(child));
    EXPECT_EQ(dlg.Owner(), &other);
    EXPECT_FALSE(other.isEnabled());
    // A parent was given, so the registered main window is not used and must not be disabled.
    EXPECT_TRUE(owner.isEnabled());
    dlg.DestroyWindow();
    EXPECT_TRUE(other.isEnabled());
}

TEST_F(ProgressWindow, FailedCreateGivesTheOwnerBackAndReturnsFalse) {
    {
        FailingProgressDlg dlg;
        EXPECT_FALSE(dlg.Create(nullptr));
        // Create has to undo its own work before it returns false, since a caller that gives up
        // would otherwise be left with a dead main window.
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_FALSE(dlg.OwnerDisabled());
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.HasWindow());
        owner.setEnabled(false);  // the destructor must not touch it again
    }
    EXPECT_FALSE(owner.isEnabled());
    {
        // Starts with the owner still disabled from the block above, so this failure must not
        // enable it.
        FailingProgressDlg dlg;
        EXPECT_FALSE(dlg.Create(nullptr));  // an owner disabled before stays so
    }
    EXPECT_FALSE(owner.isEnabled());
}

TEST_F(ProgressWindow, CreateWithNoOwnerAtAll) {
    // Takes away the fallback, so that a null parent really leaves the dialog without an owner.
    SetApplicationMainWindow(nullptr);
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(dlg.Owner(), nullptr);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(ProgressWindow, LinesTravelThroughUpdateData) {
    CShredProgressDlg dlg;
    // Set before there is a label to show it; Create itself carries the member over to the
    // control.
    dlg.m_strFileLine = "File : /tmp/a";
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(Control<QLabel>(dlg, IDC_FILE_LINE)->text(), "File : /tmp/a");  // the first exchange shows it
    dlg.m_strPassLine = "Process N 3";
    dlg.m_strFileLine = "File : /home/user/report.odt";
    EXPECT_EQ(Control<QLabel>(dlg, IDC_PASS_LINE)->text(), "");  // nothing moves before UpdateData
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(Control<QLabel>(dlg, IDC_PASS_LINE)->text(), "Process N 3");
    EXPECT_EQ(Control<QLabel>(dlg, IDC_FILE_LINE)->text(), "File : /home/user/report.odt");
    // Changes the control behind the member's back. UpdateData(true) copies from controls to
    // members, the reverse of UpdateData(false).
    Control<QLabel>(dlg, IDC_PASS_LINE)->setText("Process N 4");
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_strPassLine, "Process N 4");
    EXPECT_EQ(dlg.m_strFileLine, "File : /home/user/report.odt");
}

TEST_F(ProgressWindow, StepsOfFortyShowTruncatedPercentagesUpToOneHundred) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.SetBarRange(0, 40);
    dlg.SetBarStep(1);
    std::vector<QString> shown;
    for (int i = 0; i < 40; ++i) {
        // The label is written for the position after the step, so entry i belongs to position i +
        // 1. Position 1 gives 100 / 40 = 2.5, shown as 2%, and position 39 gives 3900 / 40 = 97.5,
        // shown as 97%.
        EXPECT_EQ(dlg.StepBar(), i);  // the position before the step
        shown.push_back(PercentLabel(dlg)->text());
    }
    EXPECT_EQ(std::vector<QString>(shown.begin(), shown.begin() + 5),
              (std::vector<QString>{"2%", "5%", "7%", "10%", "12%"}));
    EXPECT_EQ(shown[19], "50%");
    EXPECT_EQ(shown[38], "97%");
    EXPECT_EQ(shown[39], "100%");
    EXPECT_EQ(Bar(dlg)->value(), 40);
    EXPECT_EQ(Bar(dlg)->maximum(), 40);
}

TEST_F(ProgressWindow, ShowPercentWrapsPastOneHundredAndGoesNegative) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.SetBarRange(0, 10);
    // With an upper bound of 10, position 11 gives 110 and shows 10%, and 20 gives 200 and shows
    // 0%. Exactly 100 is kept and not wrapped to 0. The last pair goes backwards, which is
    // allowed.
    for (auto [pos, text] : {std::pair<int, const char*>{10, "100%"}, {11, "10%"}, {20, "0%"}, {5, "50%"}}) {
        dlg.ShowPercent(pos);
        EXPECT_EQ(PercentLabel(dlg)->text(), text) << pos;
    }
    dlg.SetBarRange(0, 100);
    // Taking the remainder keeps the sign, so a position below the range shows as a negative
    // percentage.
    dlg.ShowPercent(-5);
    EXPECT_EQ(PercentLabel(dlg)->text(), "-5%");
}

TEST_F(ProgressWindow, BarStartsOverPastItsUpperBoundWhileTheLabelCountsTheStep) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.SetBarRange(0, 10);
    // 4 does not divide 10, so the third step overshoots the upper bound instead of landing on it.
    dlg.SetBarStep(4);
    EXPECT_EQ(dlg.StepBar(), 0);
    EXPECT_EQ(dlg.StepBar(), 4);
    EXPECT_EQ(dlg.StepBar(), 8);  // 12 is past 10: the bar starts over
    EXPECT_EQ(Bar(dlg)->value(), 0);
    EXPECT_EQ(PercentLabel(dlg)->text(), "20%");  // 8 + 4 = 12 gives 120, shown as 20
    // The bar went back to the lower bound itself, not to the 2 left over from 12, so this step
    // goes from 0 to 4 and the label shows 40%.
    EXPECT_EQ(dlg.StepBar(), 0);
    EXPECT_EQ(PercentLabel(dlg)->text(), "40%");
}

TEST_F(ProgressWindow, FirstStepRewritesTheTemplateTextAndEqualTextsAreNotWritten) {
    CountingProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(PercentLabel(dlg)->text(), " 0 %");
    EXPECT_TRUE(dlg.writes.empty());  // the label is not written when the window opens
    // With 1000 positions the percentage changes once in ten steps, which leaves many steps with a
    // text equal to the one shown.
    dlg.SetBarRange(0, 1000);
    dlg.SetBarStep(1);
    dlg.StepBar();
    EXPECT_EQ(PercentLabel(dlg)->text(), "0%");  // no spaces
    for (int i = 0; i < 20; ++i) dlg.StepBar();  // positions 2..21: 0% up to 9, 1% up to 19, then 2%
    EXPECT_EQ(dlg.writes, (std::vector<QString>{"0%", "1%", "2%"}));
    // Position 21 is still 2%, so a direct call is held back in the same way as a step.
    dlg.ShowPercent(21);
    EXPECT_EQ(dlg.writes.size(), 3u);
}

TEST_F(ProgressWindow, BarHoldsRangesAboveSixteenBits) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    // Cut to sixteen bits, 65,636 would become 100, and the bar would start over long before the
    // job ends.
    dlg.SetBarRange(0, 65'536 + 100);
    dlg.SetBarStep(1000);
    EXPECT_EQ(Bar(dlg)->maximum(), 65'636);
    for (int i = 0; i < 65; ++i) dlg.StepBar();
    EXPECT_EQ(Bar(dlg)->value(), 65'000);
    // 65,000 of 65,636 is just over 99.03 percent, truncated to 99.
    EXPECT_EQ(PercentLabel(dlg)->text(), "99%");
    // The rest of the way: 65,000 + 636 lands exactly on the upper bound. That is not past it, so
    // the bar stays full instead of starting over.
    dlg.SetBarStep(636);
    EXPECT_EQ(dlg.StepBar(), 65'000);
    EXPECT_EQ(Bar(dlg)->value(), 65'636);
    EXPECT_EQ(PercentLabel(dlg)->text(), "100%");
}

TEST_F(ProgressWindow, BarAndLabelHoldRangesPastThirtyOneBits) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    // Above 2,147,483,647, the largest value the int-based QProgressBar can hold, so the widget
    // cannot carry these positions as they are.
    const std::int64_t high = 6'000'000'000;  // e.g. 200,000,000 files x 30 passes
    dlg.SetBarRange(0, high);
    dlg.SetBarStep(high / 4);
    dlg.StepBar();
    dlg.StepBar();
    EXPECT_EQ(dlg.BarPosition(), high / 2);
    EXPECT_EQ(PercentLabel(dlg)->text(), "50%");
    // The widget works on a scale of its own, so only the share of its span can be compared. The
    // true position, 3,000,000,000 here, comes from BarPosition.
    EXPECT_EQ(Bar(dlg)->value() - Bar(dlg)->minimum(), (Bar(dlg)->maximum() - Bar(dlg)->minimum()) / 2);
    dlg.StepBar();
    EXPECT_EQ(dlg.StepBar(), high * 3 / 4);
    EXPECT_EQ(PercentLabel(dlg)->text(), "100%");
    EXPECT_EQ(Bar(dlg)->value(), Bar(dlg)->maximum());
}

TEST_F(ProgressWindow, EmptyRangeShowsOneHundredAndGoesOn) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    // A job with nothing to count. The percentage would need a division by zero, so this range is
    // a case of its own and shows 100%.
    dlg.SetBarRange(0, 0);
    dlg.SetBarStep(1);
    // Both calls return 0: a step to 1 is past the upper bound of 0, so the position starts over
    // each time.
    EXPECT_EQ(dlg.StepBar(), 0);
    EXPECT_EQ(dlg.StepBar(), 0);
    EXPECT_EQ(PercentLabel(dlg)->text(), "100%");
    // Qt draws a bar whose bounds are both 0 as a busy indicator. The widget therefore gets a real
    // span even though the dialog's range is empty, and rests at its start.
    EXPECT_LT(Bar(dlg)->minimum(), Bar(dlg)->maximum());  // not a busy indicator
    EXPECT_EQ(Bar(dlg)->value(), Bar(dlg)->minimum());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ProgressWindow, ThreeCancelClicksMakeOneRequest) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    for (int i = 0; i < 3; ++i) QTest::mouseClick(CancelButton(dlg), Qt::LeftButton);
    // The request is a flag and not a count, so one take clears all three clicks.
    EXPECT_TRUE(dlg.TakeStopRequest());
    EXPECT_FALSE(dlg.TakeStopRequest());
    // Cancel only asks. The window stays and the owner stays disabled until the job itself ends
    // the dialog.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(owner.isEnabled());
}

// One way a user can ask to stop; the name labels the checks that fail for it.
struct StopAction {
    const char* name;
    std::function<void(CShredProgressDlg&)> act;
};

// The file line keeps the name of a long path whole, in both languages, at
// the window's own width; the pointer and screen readers get the whole path.
TEST_F(ProgressWindow, FileLineKeepsTheNameOfALongPath) {
    // 207 characters, far more than the line can show, with the part that matters at the very end.
    const std::string path = "/srv/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/" + std::string(60, 'c') +
                             "/final_file_name.bin";
    for (const Language language : {Language::English, Language::French}) {
        test::ScopedLocale locale(language);
        CShredProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        dlg.m_strFileLine = ToQt(Format(IDS_STATUS_FILE, {path}));
        dlg.UpdateData(false);
        // Asks for the eliding class itself; a plain label under this id would give null and stop
        // the test here.
        auto* line = Control<ElidedLabel>(dlg, IDC_FILE_LINE);
        ASSERT_NE(line, nullptr);
        // What is painted, as opposed to the full text that the label still holds.
        const QString shown = line->ShownText();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("/final_file_name.bin"))) << shown.toStdString();
        // The words before the path and its first folder must survive, so the cut has to fall in
        // the middle of the text.
        EXPECT_TRUE(shown.startsWith(ToQt(Format(IDS_STATUS_FILE, {"/srv/"})))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("\u2026"))) << shown.toStdString();
        // The path alone, without the words that Format put around it.
        EXPECT_EQ(line->toolTip(), ToQt(path));
        EXPECT_EQ(line->accessibleName(), ToQt(path));
    }
}

TEST_F(ProgressWindow, CancelEscapeEnterAndCloseRaiseTheRequestAndTheWindowStays) {
    // Keys go both to Cancel, which holds the focus in normal use, and to the window itself, so
    // neither route may close the dialog. The close box must also report false from close(), as
    // the window refuses to go.
    const std::vector<StopAction> actions = {
        {"Cancel click", [](CShredProgressDlg& d) { QTest::mouseClick(CancelButton(d), Qt::LeftButton); }},
        {"Space on Cancel", [](CShredProgressDlg& d) { QTest::keyClick(CancelButton(d), Qt::Key_Space); }},
        {"Escape on Cancel", [](CShredProgressDlg& d) { QTest::keyClick(CancelButton(d), Qt::Key_Escape); }},
        {"Escape on window", [](CShredProgressDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Return on Cancel", [](CShredProgressDlg& d) { QTest::keyClick(CancelButton(d), Qt::Key_Return); }},
        {"Enter on window", [](CShredProgressDlg& d) { QTest::keyClick(&d, Qt::Key_Enter); }},
        {"close box", [](CShredProgressDlg& d) { EXPECT_FALSE(d.close()); }},
    };
    for (const StopAction& action : actions) {
        // A new dialog for each action, so that no request carries over. The previous one has
        // enabled the owner again by now, which makes the check on the disabled owner below
        // meaningful.
        CShredProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        action.act(dlg);
        EXPECT_TRUE(dlg.StopRequested()) << action.name;
        EXPECT_TRUE(dlg.isVisible()) << action.name;
        EXPECT_TRUE(dlg.HasWindow()) << action.name;
        EXPECT_FALSE(owner.isEnabled()) << action.name;
        EXPECT_TRUE(dlg.TakeStopRequest()) << action.name;
        EXPECT_FALSE(dlg.TakeStopRequest()) << action.name;
    }
}

// A key held down from the box before (the confirmation's Return) repeats
// into the progress window: its repeats raise no stop request, and a fresh
// press still does.
TEST_F(ProgressWindow, RepeatsOfAHeldKeyRaiseNoStopRequest) {
    const std::vector<std::pair<const char*, int>> keys = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}, {"Space", Qt::Key_Space}};
    for (const auto& [name, key] : keys) {
        CShredProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        for (QWidget* target : {static_cast<QWidget*>(CancelButton(dlg)), static_cast<QWidget*>(&dlg)})
            for (int i = 0; i < 4; ++i) {
                // The last argument marks the event as an auto-repeat, which is all that tells it
                // from a fresh press. sendEvent delivers at once and takes no ownership, so the
                // events can live on the stack.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(target, &press);
                QApplication::sendEvent(target, &release);
            }
        EXPECT_FALSE(dlg.TakeStopRequest()) << name;
        // keyClick sends a press and a release without the repeat mark, which shows that repeats
        // are filtered by that mark and the key is not simply ignored.
        QTest::keyClick(CancelButton(dlg), static_cast<Qt::Key>(key));
        EXPECT_TRUE(dlg.TakeStopRequest()) << name << ": a fresh press asks to stop";
    }
}

TEST_F(ProgressWindow, OkDoesNothing) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    // QDialog would hide the window on accept; here it has to stay open, and no stop may be
    // requested.
    dlg.accept();
    EXPECT_FALSE(dlg.StopRequested());
    EXPECT_TRUE(dlg.isVisible());
}

// Puts a left click in the event queue instead of delivering it as QTest::mouseClick does, so a
// test can see when it is handled. The queue owns the posted events and deletes them.
void PostClick(QWidget* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons held after the event: the left one on the press, none on the
        // release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(button, new QMouseEvent(type, at, global, Qt::LeftButton, held, Qt::NoModifier));
    }
}

TEST_F(ProgressWindow, QueuedInputIsHandledOnlyWhenTheJobDrains) {
    CShredProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.SetBarRange(0, 10);
    dlg.SetBarStep(1);

    PostClick(CancelButton(dlg));
    EXPECT_FALSE(dlg.StopRequested());  // nothing is handled between drains
    // TakeStopRequest handles the waiting events before it reads the flag, so it sees a click that
    // StopRequested, which only looks, did not.
    EXPECT_TRUE(dlg.TakeStopRequest());

    // Two different ways to stop wait in the queue together, and still make one request.
    QCoreApplication::postEvent(&dlg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(&dlg, new QCloseEvent);
    EXPECT_FALSE(dlg.StopRequested());
    dlg.StepBar();  // drains too
    EXPECT_TRUE(dlg.StopRequested());
    // The StopRequested call above did not clear the flag, so it is still there to be taken.
    EXPECT_TRUE(dlg.TakeStopRequest());
    EXPECT_FALSE(dlg.TakeStopRequest());
    EXPECT_TRUE(dlg.isVisible());
}

// Posts a second event while the first is being handled.
class ChainPoster : public QObject {
public:
    // The numbers of the custom events in the order handled, counted from QEvent::User.
    std::vector<int> seen;

protected:
    bool event(QEvent* e) override {
        if (e->type() < QEvent::User) return QObject::event(e);
        const int n = e->type() - QEvent::User;
        seen.push_back(n);
        // Event 0 posts 1, 1 posts 2 and 2 posts 3, where the chain ends. Without that limit a
        // drain that runs until the queue is empty would never return.
        if (n < 3) QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(QEvent::User + n + 1)));
        return true;
    }
};

TEST_F(ProgressWindow, DrainMessagesHandsOnEventsPostedDuringTheDrain) {
    CShredProgressDlg dlg;
    ChainPoster poster;
    // The poster is no part of the dialog, and the dialog has no window yet: a drain serves the
    // whole application's queue and needs no Create first.
    QCoreApplication::postEvent(&poster, new QEvent(QEvent::User));
    dlg.DrainMessages();
    EXPECT_EQ(poster.seen, (std::vector<int>{0, 1, 2, 3}));
    dlg.DrainMessages();  // an empty queue returns at once
    EXPECT_EQ(poster.seen.size(), 4u);
}

}  // namespace
}  // namespace purgix
