// Where the screen-saver timeout lives: in a Wayland session the machine's
// file, also while an X server is reachable (the idle starter reads it
// there); in an X11 session the X server.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/settings/desktop_system_settings.h"
#include "support/private_x_server.h"

namespace {

namespace fs = std::filesystem;
using platform::SystemSetting;
using platform::desktop::DesktopSystemSettings;

// Checks which store a screen-saver timeout lands in by writing it through the settings object and
// then looking in both places, the folder's file and the X server. Each test gets its own
// temporary folder and starts with both session variables unset, so the ones it sets itself choose
// the kind of session. Those variables belong to the whole process, so the helper that asks the
// server clears them and puts them back.
class SessionSettings : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mireval-session-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the
        // real path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
    }
    void TearDown() override { fs::remove_all(folder); }

    // A file that does not exist reads as an empty string, so a search in it finds nothing.
    std::string fileText() const {
        std::ifstream in(folder + "/system-settings.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The X server's own timeout, as an X11 session's machine sees it.
    int serverTimeout() {
        // Copied into strings because unsetenv may invalidate what getenv returned.
        const std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
        const std::string type = getenv("XDG_SESSION_TYPE") ? getenv("XDG_SESSION_TYPE") : "";
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
        int timeout = -1;
        EXPECT_TRUE(DesktopSystemSettings(folder + "/elsewhere").get(SystemSetting::ScreenSaveTimeout, timeout));
        if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
        if (!type.empty()) setenv("XDG_SESSION_TYPE", type.c_str(), 1);
        return timeout;
    }

    std::string folder;
};

TEST_F(SessionSettings, TheTimeoutLivesInTheFileInAWaylandSessionEvenWithAnXServer) {
    testing_support::PrivateXServer xServer;
    if (!xServer.running()) GTEST_SKIP() << "no X server (Xvfb) to run under";
    struct Case {
        const char* what;
        const char* waylandDisplay;
        const char* sessionType;
        bool inFile;
    } cases[] = {
        {"WAYLAND_DISPLAY and DISPLAY", "wayland-1", nullptr, true},
        {"XDG_SESSION_TYPE=wayland and DISPLAY", nullptr, "wayland", true},
        {"an X11 session", nullptr, "x11", false},
    };
    int seconds = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = serverTimeout();
        if (c.waylandDisplay) setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
        if (c.sessionType) setenv("XDG_SESSION_TYPE", c.sessionType, 1);
        // The cases share one folder and one server, so each writes a new value: 360, 420, then
        // 480. The 420 left in the file by the second case cannot pass for the third's 480.
        seconds += 60;
        DesktopSystemSettings settings(folder);
        ASSERT_TRUE(settings.set(SystemSetting::ScreenSaveTimeout, seconds));
        int seen = -1;
        EXPECT_TRUE(settings.get(SystemSetting::ScreenSaveTimeout, seen));
        EXPECT_EQ(seen, seconds);
        // Zero is refused wherever the timeout lives.
        EXPECT_FALSE(settings.set(SystemSetting::ScreenSaveTimeout, 0));
        const bool inFile = fileText().find("ScreenSaveTimeout=" + std::to_string(seconds)) != std::string::npos;
        EXPECT_EQ(inFile, c.inFile);
        // Read after the refused zero, so this also shows that the refusal left the server's value
        // alone.
        EXPECT_EQ(serverTimeout(), c.inFile ? before : seconds);
        // Without this, the second case would still see the first one's WAYLAND_DISPLAY and not
        // test XDG_SESSION_TYPE by itself.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
    }
}

}  // namespace
