// A file dragged onto the main window by a real drag, through the X server
// under a real window manager: the mouse is moved by xdotool, the drag is a
// QDrag of another window, as a file manager's is. Run by
// under_window_manager.sh, as an unprivileged user in a throwaway folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/app_window.h"
#include "platform/message_box.h"
#include "res/catalogue.h"
#include "support/scoped_environment.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

namespace fs = std::filesystem;

// A window that starts a drag of one file when pressed, offering a copy or a
// move and proposing the move, as a file manager's plain drag does; it keeps
// the action the drop ended with.
class DragSource : public QWidget {
public:
    explicit DragSource(const QString& path) : path_(path) { resize(120, 120); }
    bool ended = false;
    Qt::DropAction result = Qt::IgnoreAction;

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path_)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        ended = true;
    }

private:
    QString path_;
};

QString Point(const QPoint& at) { return QStringLiteral("%1 %2").arg(at.x()).arg(at.y()); }

TEST(RealDrag, AFileDraggedOntoTheWindowIsTakenAsACopy) {
    auto lang = test::English();
    const char* keys = std::getenv("PURGIX_KEYS_FOLDER");
    QTemporaryDir dir(QString::fromLocal8Bit(keys != nullptr ? keys : PURGIX_BINARY_DIR) +
                      QStringLiteral("/purgix-drag-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const fs::path file = fs::path(dir.path().toStdString()) / "letter.txt";
    std::ofstream(file) << "Dear Ann,";

    CShredDlg dlg;
    dlg.m_bBeyondTheFiles = false;  // the folder lies on whatever disk the machine has
    SetApplicationMainWindow(&dlg);
    dlg.move(400, 300);
    dlg.show();
    DragSource source(ToQt(file.string()));
    source.move(40, 40);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    const QPoint from = source.mapToGlobal(source.rect().center());
    const QPoint to = dlg.mapToGlobal(dlg.rect().center());
    ASSERT_FALSE(source.frameGeometry().contains(to)) << "the source covers the window";

    // The confirmation of the dropped file is answered Cancel.
    QueueMessageBoxAnswers({MessageAnswer::Cancel});
    QProcess mouse;
    mouse.start(QStringLiteral("xdotool"),
                QStringLiteral("mousemove --sync %1 mousedown 1 mousemove --sync %2 mousemove --sync %3 "
                               "mousemove --sync %4 mouseup 1")
                    .arg(Point(from), Point(from + QPoint(30, 30)), Point(to - QPoint(20, 20)), Point(to))
                    .split(QLatin1Char(' ')));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.ended && mouse.state() == QProcess::NotRunning; }, 20'000))
        << "the drag did not end";
    QCoreApplication::processEvents();  // the dropped file's job
    SetApplicationMainWindow(nullptr);

    EXPECT_EQ(mouse.exitCode(), 0);
    EXPECT_EQ(source.result, Qt::CopyAction) << "the drop was answered with " << source.result;
    ASSERT_EQ(ShownMessages().size(), 1u) << "the dropped file's confirmation";
    EXPECT_TRUE(ShownMessages()[0].text.starts_with(Format(IDS_CONFIRM_IN_FOLDER, {dir.path().toStdString()})))
        << ShownMessages()[0].text;
    EXPECT_TRUE(fs::exists(file));
    ClearMessageBoxScript();
}

}  // namespace
}  // namespace purgix
