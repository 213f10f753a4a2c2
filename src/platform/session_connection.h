// The program's one connection to the desktop's session bus, shared by
// what it tells the desktop and what it asks of it.
#pragma once

class QDBusConnection;

namespace purgix {

// Made at its first use from the environment of that moment, and kept.
// Connecting is local and prompt; where the environment names no bus that
// may answer, or it cannot be reached, the connection is unconnected.
QDBusConnection& SessionBus();

}  // namespace purgix
