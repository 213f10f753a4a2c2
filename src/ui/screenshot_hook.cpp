/*
 * When the environment names a file, saves a picture of the main window or of the About box there
 * and then rejects the dialog, all from timers that fire in a running event loop.
 */
#include "ui/screenshot_hook.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "ui/shred_dlg.h"

namespace purgix {
namespace {

// Long enough for the X server to map and paint a new window.
constexpr int kSettleMs = 700;

void Save(QWidget& window, const QString& file) {
    QScreen* screen = window.screen();
    const QPixmap shot = screen ? screen->grabWindow(window.winId()) : window.grab();
    if (!shot.save(file, "PNG")) std::fprintf(stderr, "purgix: cannot save %s\n", qPrintable(file));
}

}  // namespace

void ArmScreenshotHook(CShredDlg& dialog) {
    const QString file = qEnvironmentVariable("PURGIX_SCREENSHOT");
    if (file.isEmpty()) return;
    const bool about = qEnvironmentVariable("PURGIX_SCREENSHOT_ABOUT") == QLatin1String("1");
    QTimer::singleShot(kSettleMs, &dialog, [&dialog, file, about] {
        if (!about) {
            Save(dialog, file);
            dialog.reject();
            return;
        }
        // Set before OnAbout, which stays in the modal box until it closes; the box's own event
        // loop fires this timer.
        QTimer::singleShot(kSettleMs, &dialog, [&dialog, file] {
            if (QWidget* box = QApplication::activeModalWidget(); box && box != &dialog) {
                Save(*box, file);
                box->close();
            }
            // Reached even when no box was found, so the dialog still ends.
            dialog.reject();
        });
        dialog.OnAbout();
    });
}

}  // namespace purgix
