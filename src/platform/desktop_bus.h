// What the desktop is told over the session bus while Purgix works: a
// notification when a job ends out of sight, and the job's progress on the
// program's taskbar entry. Nothing here waits for the desktop: on a desktop
// without these services, or without a session bus, nothing is shown and
// the job goes on.
#pragma once

#include <QString>
#include <chrono>

namespace purgix {

// The name the desktop knows the program by: its desktop entry and icon.
inline constexpr char kDesktopId[] = "org.purgix.Purgix";

// How long a notification may wait for its service. A service that is not
// running may first be started by the bus, which can take it 25 s to give
// up on: the notification is dropped long before.
inline constexpr std::chrono::milliseconds kNotificationTimeout{3000};

// Sends one notification through org.freedesktop.Notifications, with the
// program's icon, and returns at once; the answer is not waited for.
void NotifyDesktop(const QString& summary, const QString& body);

// Shows `fraction` (0 to 1) of the work done on the taskbar entry, through
// the com.canonical.Unity.LauncherEntry signal that Plasma's and dock-style
// task managers read.
void ShowTaskbarProgress(double fraction);
// Takes the progress off the taskbar entry.
void HideTaskbarProgress();

}  // namespace purgix
