// The system settings that an X server holds: the screen-saver timeout is
// the server's, seen by every machine on it, and DPMS's values where the
// server has it. On a private Xvfb; each value is put back afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/sdl/desktop_machine.h"
#include "desktop/settings/desktop_system_settings.h"
#include "support/private_x_server.h"

namespace {

namespace fs = std::filesystem;
using platform::SystemSetting;
using platform::desktop::DesktopMachine;
using platform::desktop::DesktopSystemSettings;

// A machine's folder, on a private X server of the case's own.
class XServerSettings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xServer.running()) GTEST_SKIP() << "no X server (Xvfb) to run under";
        std::string pattern = (fs::temp_directory_path() / "mireval-x-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }

    std::string fileText(const std::string& name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    testing_support::PrivateXServer xServer;
    std::string folder;
};

TEST_F(XServerSettings, HoldTheTimeoutsWhenThereIsOne) {
    DesktopSystemSettings settings(folder, platform::desktop::SessionServerSettings::Used);
    for (SystemSetting which : {SystemSetting::ScreenSaveTimeout, SystemSetting::PowerOffTimeout,
                                SystemSetting::PowerOffActive, SystemSetting::ScreenSaveActive}) {
        int original = 0;
        ASSERT_TRUE(settings.get(which, original));
        const int changed = which == SystemSetting::ScreenSaveTimeout || which == SystemSetting::PowerOffTimeout
                                ? 420
                                : !original;
        EXPECT_TRUE(settings.set(which, changed));
        DesktopSystemSettings other(folder + "/elsewhere", platform::desktop::SessionServerSettings::Used);
        int seen = -1;
        // The timeout is the server's, so another machine sees it; the rest
        // is DPMS's where the server has it, else this machine's file.
        EXPECT_TRUE((which == SystemSetting::ScreenSaveTimeout ? other : settings).get(which, seen));
        EXPECT_EQ(seen, changed) << static_cast<int>(which);
        EXPECT_TRUE(settings.set(which, original));
    }
    EXPECT_EQ(fileText("system-settings.txt").find("ScreenSaveTimeout=420"), std::string::npos)
        << "the timeout lives in the X server";
}

// A timeout of 0 would switch the X server's screen saver off: refused, and
// the server keeps the one it had.
TEST_F(XServerSettings, SystemParametersRefuseATimeoutOfZero) {
    DesktopMachine desktop(folder);
    struct Case {
        UINT seconds;
        BOOL result;
        DWORD error;
        int timeoutAfter;
    } cases[] = {
        {5, TRUE, 0, 5},
        {0, FALSE, ERROR_INVALID_PARAMETER, 5},
        {59, TRUE, 0, 59},
        {0, FALSE, ERROR_INVALID_PARAMETER, 59},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, c.seconds, nullptr, SPIF_UPDATEINIFILE), c.result)
            << c.seconds;
        EXPECT_EQ(GetLastError(), c.error) << c.seconds;
        // Another connection's view: the server's own timeout.
        int timeout = -1;
        EXPECT_TRUE(DesktopSystemSettings(folder + "/elsewhere").get(SystemSetting::ScreenSaveTimeout, timeout));
        EXPECT_EQ(timeout, c.timeoutAfter) << c.seconds;
    }
}

}  // namespace
