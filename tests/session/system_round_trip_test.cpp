// The system's side of whole runs through WinMain: the icon view repainted
// only without wallpaper, and the round trip of an install, a run, the
// uninstall, a start before the next logon, and that logon.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "registry/registry.h"
#include "session/session_fixture.h"
#include "resources/product.h"

namespace {

namespace fs = std::filesystem;

using platform::sim::SimEvents;

constexpr const char* programPath = product::programPath;
constexpr char shellFoldersKey[] = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char runOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const char* uninstallKey = product::uninstallKey;
constexpr char startMenuFolder[] = "/WINDOWS/Start Menu/Programs/Lirapix/Screen Savers/Mireval 2";

std::string saverEntry() {
    char entry[MAX_PATH + 1];
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", entry, sizeof(entry), "system.ini");
    return entry;
}

// The rest of what the installer leaves beside the settings and the media:
// the program file, the Start-menu folder, the uninstall entry and the
// system.ini entry.
void completeTheInstall(SessionFixture& machine) {
    platform::Registry& registry = machine.sim.machine().service<platform::Registry>();
    std::ofstream(machine.sim.driveFolder() + "/WINDOWS/Mireval 2.scr") << "program";
    registry.setString(HKEY_CURRENT_USER, shellFoldersKey, "Programs", "C:\\WINDOWS\\Start Menu\\Programs");
    fs::create_directories(machine.sim.driveFolder() + startMenuFolder);
    for (const char* shortcut : {"Mireval 2.lnk", "Uninstall Mireval 2.lnk"})
        std::ofstream(machine.sim.driveFolder() + startMenuFolder + "/" + shortcut) << "[Shortcut]\n";
    registry.setString(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName", "Mireval 2 Screensaver");
    registry.setString(HKEY_LOCAL_MACHINE, uninstallKey, "UninstallString", "\"C:\\WINDOWS\\Mireval 2.scr\" /u");
    char shortPath[MAX_PATH + 1];
    ASSERT_NE(GetShortPathNameA(programPath, shortPath, sizeof(shortPath)), 0u);
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath, "system.ini");
}

// Every file and folder on the drive whose name carries the product's or
// the maker's name.
std::vector<std::string> productFilesLeft(const SessionFixture& machine) {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(machine.sim.driveFolder())) {
        const std::string name = entry.path().filename().string();
        if (name.find("Mireval") != std::string::npos || name.find("Lirapix") != std::string::npos ||
            name.find("MIREVA") != std::string::npos)
            left.push_back(entry.path().string());
    }
    return left;
}

TEST(DesktopIconsAtTheEnd, AreRepaintedWithTheDesktopColourOnlyWithoutWallpaper) {
    for (const bool wallpaper : {false, true}) {
        SCOPED_TRACE(wallpaper ? "wallpaper" : "no wallpaper");
        SessionFixture machine;
        platform::Registry& registry = machine.sim.machine().service<platform::Registry>();
        registry.setString(HKEY_CURRENT_USER, "Control Panel\\Colors", "Background", "10 20 30");
        if (wallpaper)
            registry.setString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", "C:\\WINDOWS\\Clouds.bmp");
        machine.sim.progman.open();
        machine.sim.events.at(5, SimEvents::key('Q'));
        ASSERT_EQ(machine.run(), 0);

        const platform::sim::SimListView& view = machine.sim.progman.listViews[0];
        if (wallpaper) {
            EXPECT_TRUE(view.received.empty());
        } else {
            ASSERT_EQ(view.messages(), (std::vector<UINT>{LVM_SETBKCOLOR, LVM_SETTEXTBKCOLOR, WM_PAINT}));
            EXPECT_EQ(view.received[0].lParam, 0x1E140A);
            EXPECT_EQ(view.received[1].lParam, 0x1E140A);
        }
    }
}

TEST(SystemRoundTrip, AfterTheLogonOnlyTheUninstalledMarkAndTheRewrittenEntryAreLeft) {
    SessionFixture machine;
    completeTheInstall(machine);
    platform::Registry& registry = machine.sim.machine().service<platform::Registry>();
    const std::string programShortPath = saverEntry();
    ASSERT_FALSE(programShortPath.empty());

    // A run: the system keeps the saver and its timeout.
    machine.sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout] = 420;
    machine.sim.events.at(5, SimEvents::key('Q'));
    ASSERT_EQ(machine.run(), 0);
    EXPECT_EQ(saverEntry(), programShortPath);
    EXPECT_EQ(machine.sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout], 420);
    EXPECT_EQ(machine.sim.systemSettings.values[platform::SystemSetting::ScreenSaveActive], 1);

    // The uninstall: no message, the file stays until the logon.
    ASSERT_EQ(machine.run("/u"), 0);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    EXPECT_EQ(saverEntry(), "");
    EXPECT_NE(GetFileAttributesA(programPath), INVALID_FILE_ATTRIBUTES);
    auto command = registry.value(HKEY_CURRENT_USER, runOnceKey, "Del Mireval 2.scr");
    ASSERT_TRUE(command);
    EXPECT_EQ(std::string(command->data.begin(), command->data.end()),
              std::string("command /c del ") + programShortPath + '\0');

    // A start before the logon says it was uninstalled, and its common end
    // names the file in system.ini again, while the file is still there.
    ASSERT_EQ(machine.run("/s"), 255);
    ASSERT_EQ(machine.messageTexts(), std::vector<std::string>{sessionMessages::uninstalled});
    EXPECT_EQ(saverEntry(), programShortPath);

    // The next logon deletes the program file.
    const platform::LogonReport logon = machine.sim.logon();
    EXPECT_EQ(logon.ran, std::vector<std::string>{"Del Mireval 2.scr"});
    EXPECT_EQ(GetFileAttributesA(programPath), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(saverEntry().c_str()), INVALID_FILE_ATTRIBUTES);  // names the deleted file

    EXPECT_EQ(productFilesLeft(machine), std::vector<std::string>{});
    const auto settings = registry.values(HKEY_LOCAL_MACHINE, SessionFixture::settingsKey);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].first, "Version");
    EXPECT_EQ(std::string(settings[0].second.data.begin(), settings[0].second.data.end()), "-1");
    EXPECT_FALSE(registry.hasKey(HKEY_LOCAL_MACHINE, uninstallKey));
    EXPECT_TRUE(registry.values(HKEY_CURRENT_USER, runOnceKey).empty());
    // Nothing else in the registry names the product.
    std::string text = registry.text();
    for (size_t at = text.find("Mireval"); at != std::string::npos; at = text.find("Mireval", at + 1)) {
        const size_t lineStart = text.rfind('\n', at) + 1;
        const std::string line = text.substr(lineStart, text.find('\n', at) - lineStart);
        EXPECT_NE(line.find("Lirapix\\Screen Savers\\Mireval 2"), std::string::npos) << line;
    }
}

// A /u killed after it removed "Media path": the next /u finishes it, and
// says what a start after an uninstall says.
TEST(SystemRoundTrip, ASecondUninstallFinishesOneCutOffAfterTheMediaPath) {
    SessionFixture machine;
    completeTheInstall(machine);
    platform::Registry& registry = machine.sim.machine().service<platform::Registry>();
    machine.removeSetting("Media path");

    ASSERT_EQ(machine.run("/u"), 255);
    EXPECT_EQ(machine.messageTexts(), std::vector<std::string>{sessionMessages::uninstalled});
    EXPECT_EQ(saverEntry(), "");
    EXPECT_FALSE(registry.hasKey(HKEY_LOCAL_MACHINE, uninstallKey));
    EXPECT_TRUE(registry.value(HKEY_CURRENT_USER, runOnceKey, "Del Mireval 2.scr"));
    EXPECT_FALSE(fs::exists(machine.sim.driveFolder() + startMenuFolder));
    const auto settings = registry.values(HKEY_LOCAL_MACHINE, SessionFixture::settingsKey);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].first, "Version");

    // And the logon then deletes the program file, as after a whole uninstall.
    machine.sim.logon();
    EXPECT_EQ(GetFileAttributesA(programPath), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
