// The system's screen-saver settings, the desktop colour and wallpaper, and
// the repaint of the desktop's icon view, against the sim machine.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "desktop/sdl/desktop_machine.h"
#include "system/system_machine.h"
#include "user/machine_windows.h"
#include "system/system_settings.h"

namespace {

using platform::SystemSetting;
using Sets = std::vector<std::pair<SystemSetting, int>>;

constexpr auto timeout = SystemSetting::ScreenSaveTimeout;
constexpr auto active = SystemSetting::ScreenSaveActive;

// --- registerAsSystemSaver ---------------------------------------------------------

struct RegisterCase {
    const char* name;
    bool programInstalled;
    DWORD waitTime;
    bool timeoutFails;
    Sets expectedSets;  // in order, failed ones included
    bool entryWritten;
};

class RegisterAsSystemSaver : public ::testing::TestWithParam<RegisterCase> {};

// Runs one registration and compares the recorded sets in order, so a missing, extra or swapped
// call fails the case. The flag starts at 0, so the 1 read at the end must come from the call, and
// every row needs it, even the one whose timeout fails.
TEST_P(RegisterAsSystemSaver, WritesTheEntryOnlyForTheInstalledFileAndAlwaysTheFlagAndTimeout) {
    const RegisterCase& c = GetParam();
    SystemMachine machine;
    if (c.programInstalled) machine.makeFile(SystemMachine::programPath);
    // A setting listed in failing is refused, yet the attempt still lands in sets, which is why
    // the last row expects its 180 twice.
    if (c.timeoutFails) machine.sim.systemSettings.failing.insert(timeout);
    machine.sim.systemSettings.values[active] = 0;

    registerAsSystemSaver(c.waitTime);

    EXPECT_EQ(machine.sim.systemSettings.sets, c.expectedSets);
    if (c.entryWritten)
        EXPECT_EQ(machine.saverEntry(), machine.shortPath(SystemMachine::programPath));
    else
        EXPECT_EQ(machine.saverEntry(), "<none>");
    EXPECT_EQ(machine.sim.systemSettings.values[active], 1);
}

// The wait is in minutes and the setting in seconds: 7 gives 7 * 60 = 420. With the file installed
// there are two rounds, timeout then flag, and flag then timeout; without it only the second is
// made. In the failing row 3 gives 180, the first round stops after its timeout and the second
// still sets the flag, which leaves three sets.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterAsSystemSaver,
    ::testing::Values(
        // First with update and broadcast, then with update only.
        RegisterCase{"SevenMinutesIs420SecondsTwice", true, 7,
                     false, {{timeout, 420}, {active, 1}, {active, 1}, {timeout, 420}}, true},
        RegisterCase{"NoInstalledFileLeavesSystemIniAndSetsTheTimeoutOnce", false, 7,
                     false, {{active, 1}, {timeout, 420}}, false},
        RegisterCase{"WaitTimeZeroIsATimeoutOfZero", true, 0,
                     false, {{timeout, 0}, {active, 1}, {active, 1}, {timeout, 0}}, true},
        // The entry stays written; the broadcast flag is skipped.
        RegisterCase{"AFailedTimeoutSkipsTheFirstFlag", true, 3,
                     true, {{timeout, 180}, {active, 1}, {timeout, 180}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClearSystemSaverEntry, DeletesOnlyTheSaverKey) {
    SystemMachine machine;
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "C:\\WINDOWS\\MIREVA~1.SCR", "system.ini");
    // This key shares the [boot] section, so it would be lost if the whole section were deleted.
    WritePrivateProfileStringA("boot", "shell", "Explorer.exe", "system.ini");
    clearSystemSaverEntry();
    EXPECT_EQ(machine.saverEntry(), "<none>");
    char shell[32];
    GetPrivateProfileStringA("boot", "shell", "", shell, sizeof(shell), "system.ini");
    EXPECT_STREQ(shell, "Explorer.exe");
}

// --- The desktop colour --------------------------------------------------------------

struct ColourCase {
    const char* name;
    const char* userText;     // "Background" of the current user; null: missing
    bool userKey;             // the current user's colour key exists
    const char* defaultText;  // of the ".Default" user; null: missing
    // A COLORREF is laid out as 0x00BBGGRR, with red in the low byte.
    COLORREF expected;
};

class DesktopColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DesktopColour, IsParsedFromTheUsersBackground) {
    const ColourCase& c = GetParam();
    SystemMachine machine;
    // Writing an unrelated value creates the key without a Background, which tells a missing value
    // apart from a missing key.
    if (c.userKey) machine.registry.setString(HKEY_CURRENT_USER, "Control Panel\\Colors", "ButtonFace", "1 1 1");
    if (c.userText) machine.registry.setString(HKEY_CURRENT_USER, "Control Panel\\Colors", "Background", c.userText);
    if (c.defaultText)
        machine.registry.setString(HKEY_USERS, ".Default\\Control Panel\\Colors", "Background", c.defaultText);
    EXPECT_EQ(readDesktopColor(), c.expected);
}

// "10 20 30" is 0A 14 1E in hex and gives 0x1E140A. The low bytes of 256, 257 and -1 are 00, 01
// and FF, hence 0xFF0100. The default colour 0x808000 is red 0, green 128, blue 128. "0100 0200
// 0300" has 14 characters and would give 0x2CC864 if it were parsed, so getting the default shows
// it was refused for its length; "255 255 255" has 11 and fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopColour,
    ::testing::Values(
        ColourCase{"White", "255 255 255", true, nullptr, 0xFFFFFF},
        ColourCase{"RedInTheLowByte", "10 20 30", true, nullptr, 0x1E140A},
        ColourCase{"EachPartTakesItsLowByte", "256 257 -1", true, nullptr, 0xFF0100},
        // The ".Default" key is opened only when the user's key cannot be.
        ColourCase{"MissingValueIsTheDefaultTextNotTheDefaultUsers", nullptr, true, "1 2 3", 0x808000},
        ColourCase{"MissingUserKeyTakesTheDefaultUsers", nullptr, false, "1 2 3", 0x030201},
        ColourCase{"NeitherKeyIsTheDefaultText", nullptr, false, nullptr, 0x808000},
        ColourCase{"TooLongForItsBufferIsTheDefaultText", "0100 0200 0300", true, nullptr, 0x808000},
        // Fewer than two blanks: the parts the text lacks count as 0.
        ColourCase{"OnlyRed", "200", true, nullptr, 0x0000C8},
        ColourCase{"RedAndGreen", "10 20", true, nullptr, 0x00140A},
        ColourCase{"Empty", "", true, nullptr, 0},
        ColourCase{"NoDigits", "a b c", true, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The wallpaper ------------------------------------------------------------------------

TEST(Wallpaper, IsReadWhenSetAndEmptyOtherwise) {
    SystemMachine machine;
    // The old text must be gone after a failed read, so that a caller cannot mistake it for a
    // path.
    char wallpaper[MAX_PATH + 1] = "stale";
    EXPECT_FALSE(readWallpaper(wallpaper, sizeof(wallpaper)));  // no key
    EXPECT_STREQ(wallpaper, "");

    machine.registry.setString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", "C:\\WINDOWS\\Clouds.bmp");
    EXPECT_TRUE(readWallpaper(wallpaper, sizeof(wallpaper)));
    EXPECT_STREQ(wallpaper, "C:\\WINDOWS\\Clouds.bmp");

    // 300 characters exceed the 261 bytes of the buffer, and the path left by the previous read
    // must be cleared as well.
    machine.registry.setString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", std::string(300, 'w'));
    EXPECT_FALSE(readWallpaper(wallpaper, sizeof(wallpaper)));  // too long for its buffer
    EXPECT_STREQ(wallpaper, "");
}

// --- The desktop's icon view ----------------------------------------------------------------

TEST(DesktopIcons, TheLastListViewGetsBothColoursThenIsInvalidatedAndUpdated) {
    SystemMachine machine;
    // With two views open, a search that stopped at the first would repaint the wrong one.
    machine.sim.progman.open(2);
    const uint32_t before = machine.sim.clock.milliseconds();

    repaintDesktopIcons(0x808000);

    EXPECT_GE(machine.sim.clock.milliseconds() - before, 200u);
    const auto& first = machine.sim.progman.listViews[0];
    const auto& last = machine.sim.progman.listViews[1];
    EXPECT_TRUE(first.received.empty());
    ASSERT_EQ(last.messages(), (std::vector<UINT>{LVM_SETBKCOLOR, LVM_SETTEXTBKCOLOR, WM_PAINT}));
    EXPECT_EQ(last.received[0].lParam, 0x808000);
    EXPECT_EQ(last.received[1].lParam, 0x808000);
    // Each received message keeps whether the view was invalid when it arrived: not yet at the
    // second colour, invalid at WM_PAINT, and valid again once that is handled.
    EXPECT_FALSE(last.received[1].invalid);
    EXPECT_TRUE(last.received[2].invalid);  // invalidated before it was updated
    EXPECT_FALSE(last.invalid());
    EXPECT_EQ(SendMessageA(last.window, LVM_GETBKCOLOR, 0, 0), 0x808000);
    EXPECT_EQ(SendMessageA(last.window, LVM_GETTEXTBKCOLOR, 0, 0), 0x808000);
    EXPECT_EQ(findDesktopListView(), last.window);
}

TEST(DesktopIcons, WithoutProgmanNothingIsFoundOrRepainted) {
    SystemMachine machine;
    // A window of another class gives the search something to pass over, and it must still exist
    // afterwards.
    HWND other = platform::user::openForeignWindow("Shell_TrayWnd", "", RECT{0, 560, 800, 600});
    EXPECT_EQ(findDesktopListView(), nullptr);
    const uint32_t before = machine.sim.clock.milliseconds();
    repaintDesktopIcons(0x808000);
    EXPECT_TRUE(IsWindow(other));
    EXPECT_EQ(machine.sim.clock.milliseconds() - before, 200u);  // the desktop settles first, view or not
}

TEST(DesktopIcons, AViewThatAppearsDuringTheWaitIsRepainted) {
    SystemMachine machine;
    // The view is opened from inside the sleep, so it is found only if the search comes after the
    // wait. The empty check keeps a further sleep from opening another.
    machine.sim.clock.onSleep = [&](uint32_t) {
        if (machine.sim.progman.listViews.empty()) machine.sim.progman.open(1);
    };
    repaintDesktopIcons(0x808000);
    machine.sim.clock.onSleep = nullptr;
    ASSERT_EQ(machine.sim.progman.listViews.size(), 1u);
    EXPECT_EQ(machine.sim.progman.listViews[0].messages(),
              (std::vector<UINT>{LVM_SETBKCOLOR, LVM_SETTEXTBKCOLOR, WM_PAINT}));
}

TEST(DesktopIcons, TheDesktopHostHasNoProgman) {
    std::string folder = (std::filesystem::temp_directory_path() / "mireval-desktop-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    {
        // The inner block ends the desktop machine before its folder is removed.
        platform::desktop::DesktopMachine desktop(folder);
        EXPECT_EQ(FindWindowA("Progman", nullptr), nullptr);
        EXPECT_EQ(findDesktopListView(), nullptr);
    }
    std::filesystem::remove_all(folder);
}

TEST(DesktopIcons, AProgmanWithoutListViewHasNone) {
    SystemMachine machine;
    // Progman exists here but holds no view, so finding that window alone must not yield a handle.
    machine.sim.progman.open(0);
    EXPECT_EQ(findDesktopListView(), nullptr);
}

}  // namespace
