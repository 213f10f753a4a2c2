// The main window's storage warning: a plain OK/Cancel box, or, for flash
// storage, one with the check box whose tick is remembered per user.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <cstdlib>
#include <memory>

#include "platform/message_box.h"
#include "support/modal_windows.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "ui/job_words.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

// Where the settings of the test binary go: its main() gives it a private
// XDG_CONFIG_HOME before the first QSettings is made.
std::string SettingsFile() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Purgix/Purgix.conf"; }

// One target on flash storage, or one with other names only.
StorageSummary Flash() {
    StorageSummary summary;
    summary.AddTarget({{StorageKind::Flash, "ext4", {}}}, 1, "/d/a");
    return summary;
}
StorageSummary HardLinks() {
    StorageSummary summary;
    summary.AddTarget({}, 2, "/d/b");
    return summary;
}

class StorageWarningBox : public testing::TestWithParam<Language> {
protected:
    void SetUp() override { QSettings(QStringLiteral("Purgix"), QStringLiteral("Purgix")).clear(); }
    void TearDown() override {
        QSettings(QStringLiteral("Purgix"), QStringLiteral("Purgix")).clear();
        ClearMessageBoxScript();
    }

    // Shows the warning and answers it: ticks the check box when asked to
    // and there is one, then presses `button`. Keeps what the box showed.
    bool Answer(CShredDlg& dlg, const StorageSummary& summary, bool tick, QMessageBox::StandardButton button) {
        test::WhenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            checkBoxText = box->checkBox() ? box->checkBox()->text() : QString();
            if (tick && box->checkBox()) box->checkBox()->click();
            box->button(button)->click();
        });
        return dlg.ConfirmStorage(summary);
    }

    test::ScopedLocale language{GetParam()};
    QString shownText;
    QString checkBoxText;
};

TEST_P(StorageWarningBox, TickedFlashBoxIsRememberedAcrossWindowsEvenWithCancel) {
    auto dlg = std::make_unique<CShredDlg>();
    EXPECT_TRUE(dlg->WantsFlashWarnings());
    EXPECT_FALSE(Answer(*dlg, Flash(), true, QMessageBox::Cancel));
    EXPECT_EQ(shownText, ToQt(StorageWarningText(Flash())));
    EXPECT_EQ(checkBoxText, GetParam() == Language::French
                                ? QString::fromUtf8("Ne plus m'avertir pour la mémoire flash")
                                : QString("Do not warn me again about flash storage"));
    EXPECT_FALSE(dlg->WantsFlashWarnings());
    dlg = std::make_unique<CShredDlg>();
    EXPECT_FALSE(dlg->WantsFlashWarnings());
    EXPECT_NE(test::ReadFile(SettingsFile()).find("[warnings]\nflashStorage=false\n"), std::string::npos)
        << test::ReadFile(SettingsFile());
}

TEST_P(StorageWarningBox, UntickedOrPlainBoxChangesNothing) {
    CShredDlg dlg;
    EXPECT_TRUE(Answer(dlg, Flash(), false, QMessageBox::Ok));
    EXPECT_FALSE(checkBoxText.isEmpty());
    EXPECT_TRUE(dlg.WantsFlashWarnings());
    EXPECT_FALSE(Answer(dlg, HardLinks(), true, QMessageBox::Cancel));
    EXPECT_EQ(shownText, ToQt(StorageWarningText(HardLinks())));
    EXPECT_TRUE(checkBoxText.isEmpty());  // every other kind is always shown
    EXPECT_TRUE(dlg.WantsFlashWarnings());
    EXPECT_EQ(test::ReadFile(SettingsFile()).find("flashStorage"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, StorageWarningBox, testing::Values(Language::English, Language::French),
                         [](const testing::TestParamInfo<Language>& info) {
                             return info.param == Language::French ? "fr" : "en";
                         });

}  // namespace
}  // namespace purgix
