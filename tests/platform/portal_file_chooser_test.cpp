// The desktop's own file chooser, asked through a portal of the tests' own
// (fake_file_chooser.py) on a private session bus: what it is given, what
// becomes of its answers, and the program's own dialog where no portal
// answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <optional>
#include <sys/prctl.h>

#include "platform/open_file_dialog.h"
#include "support/case_names.h"
#include "support/session_bus.h"

namespace purgix {
namespace {

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new test::SessionBusEnvironment);

// The portal, answering every call with `code` (0 chosen, 1 cancelled, 2
// ended otherwise) and `uris`, for the life of the object.
class FakePortal {
public:
    FakePortal(int code, const QStringList& uris) {
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // Debian's own Python, which its python3-dbus serves.
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(PURGIX_SOURCE_DIR "/tests/platform/fake_file_chooser.py"),
                                   record_.filePath(QStringLiteral("call.json")), QString::number(code)} +
                           uris);
        ready_ = process_.waitForReadyRead(10'000) && process_.readLine().trimmed() == "ready";
    }
    ~FakePortal() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool ready() const { return ready_; }
    QString Failure() { return QString::fromUtf8(process_.readAllStandardError()); }

    // The last call the portal took, as it came; empty before any.
    QJsonObject Call() const {
        QFile file(record_.filePath(QStringLiteral("call.json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

private:
    QTemporaryDir record_;
    QProcess process_;
    bool ready_ = false;
};

// Whether the program's own dialog showed during `run`; it is cancelled
// at once, and its title and first filter are kept.
struct OwnDialog {
    bool shown = false;
    QString title, filter;
};
// The dialog is looked for until it shows: the portal's call runs an event
// loop of its own first.
template <typename Run>
OwnDialog OwnDialogDuring(Run run) {
    OwnDialog own;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        own = {true, dialog->windowTitle(), {}};
        if (auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); box && box->count() > 0)
            own.filter = box->itemText(0);
        dialog->reject();
    });
    look.start(10);
    run();
    return own;
}

bool BusStarted() { return test::bus && !test::bus->address().isEmpty(); }
constexpr char kNoBus[] = "dbus-daemon could not be started (scripts/install-deps)";
constexpr char kNoFake[] = "the fake portal needs python3-dbus and python3-gi (scripts/install-deps): ";

// Without a portal the program's own dialog shows; with one, the portal
// gets the title of that dialog and its filter as the catalogue writes it,
// for many existing files, and the program's dialog does not show.
TEST(PortalFileChooser, GetsTheTitleAndFilterOfTheProgramsOwnDialog) {
    if (!BusStarted()) GTEST_SKIP() << kNoBus;
    const char* filter = "Tous (*.*)|*.*||";
    const OwnDialog own = OwnDialogDuring([&] { EXPECT_FALSE(GetOpenFileNames(nullptr, filter).has_value()); });
    ASSERT_TRUE(own.shown) << "no portal: the program's own dialog";
    EXPECT_EQ(own.filter, "Tous (*.*)");
    ASSERT_FALSE(own.title.isEmpty());

    FakePortal portal(1, {});
    if (!portal.ready()) GTEST_SKIP() << kNoFake << portal.Failure().toStdString();
    const OwnDialog during = OwnDialogDuring([&] { EXPECT_FALSE(GetOpenFileNames(nullptr, filter).has_value()); });
    EXPECT_FALSE(during.shown);
    const QJsonObject call = portal.Call();
    EXPECT_EQ(call.value("title").toString(), own.title);
    const QJsonObject options = call.value("options").toObject();
    const QJsonArray expected{QJsonArray{QStringLiteral("Tous (*.*)"), QJsonArray{QJsonArray{0, QStringLiteral("*")}}}};
    EXPECT_EQ(options.value("filters").toArray(), expected);
    EXPECT_EQ(options.value("current_filter").toArray(), expected.first().toArray());
    EXPECT_EQ(options.value("multiple"), QJsonValue(true));
    EXPECT_EQ(options.value("modal"), QJsonValue(true));
    EXPECT_FALSE(options.contains("directory"));
}

struct AnswerCase {
    const char* name;
    int code;
    QStringList uris;
    std::optional<FileChoice> expected;
};

class PortalAnswers : public testing::TestWithParam<AnswerCase> {};

// What the portal answers is what the program takes: local files as paths,
// anything else apart to be named, and a cancel as nothing; the window it
// belongs to takes input again afterwards.
TEST_P(PortalAnswers, BecomeTheChoice) {
    if (!BusStarted()) GTEST_SKIP() << kNoBus;
    const AnswerCase& c = GetParam();
    FakePortal portal(c.code, c.uris);
    if (!portal.ready()) GTEST_SKIP() << kNoFake << portal.Failure().toStdString();
    QWidget owner;
    owner.show();
    std::optional<FileChoice> chosen;
    const OwnDialog own = OwnDialogDuring([&] { chosen = GetOpenFileNames(&owner, "All (*.*)|*.*||"); });
    EXPECT_FALSE(own.shown);
    EXPECT_FALSE(portal.Call().isEmpty());
    ASSERT_EQ(chosen.has_value(), c.expected.has_value());
    if (chosen) {
        EXPECT_EQ(chosen->paths, c.expected->paths);
        EXPECT_EQ(chosen->notLocal, c.expected->notLocal);
    }
    EXPECT_TRUE(owner.isEnabled());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, PortalAnswers, testing::Values(
    AnswerCase{"local files", 0, {"file:///tmp/a/report.txt", "file:///tmp/a/two%20words.odt"},
               FileChoice{{"/tmp/a/report.txt", "/tmp/a/two words.odt"}, {}}},
    AnswerCase{"a remote file among them", 0, {"file:///tmp/a/report.txt", "sftp://host/home/ann/b.txt"},
               FileChoice{{"/tmp/a/report.txt"}, {"sftp://host/home/ann/b.txt"}}},
    AnswerCase{"cancelled", 1, {}, std::nullopt},
    AnswerCase{"ended otherwise", 2, {}, std::nullopt}), test::CaseName{});
// clang-format on

}  // namespace
}  // namespace purgix
