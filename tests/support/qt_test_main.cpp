// main() of the widget test binaries: the offscreen platform unless one is
// chosen, a private runtime folder, a private settings folder, no session
// bus (tests of the desktop's services start their own), a UTF-8
// character type as the program chooses it, and the one QApplication of
// the binary.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "res/character_type.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/purgix-test-runtime-XXXXXX";
        if (mkdtemp(dir.data())) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);  // mkdtemp makes it 0700
    }
    // Always private, so no test reads or writes the person's own settings.
    // QSettings reads the variable once, at its first use: set it first.
    std::string config = "/tmp/purgix-test-config-XXXXXX";
    if (mkdtemp(config.data())) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // A job's notification never reaches the desktop of the person running the tests.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/purgix-test-bus", 1);
    purgix::PreferUtf8CharacterType();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return result;
}
