/*
 * Holds the program's main window in one weak pointer and offers it as the last-resort owner for
 * popups.
 */
#include "platform/app_window.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace purgix {
namespace {
QPointer<QWidget>& MainWindow() {
    // QPointer turns null once the widget is destroyed, so no dangling owner results.
    static QPointer<QWidget> window;
    return window;
}
}  // namespace

void SetApplicationMainWindow(QWidget* window) { MainWindow() = window; }

QWidget* ApplicationMainWindow() { return MainWindow().data(); }

QWidget* SafeOwner(QWidget* parent) {
    if (parent) return parent->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return ApplicationMainWindow();
}

}  // namespace purgix
