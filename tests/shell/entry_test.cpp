// The entry point through the real WinMain: run modes, the configure dialog,
// the power guard and the search for Display Properties.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "shell/display_properties.h"
#include "shell/power_guard.h"
#include "sim/sim_machine.h"
#include "support/saver_machine.h"
#include "user/machine_windows.h"

namespace {

using platform::SystemSetting;

// Holds neither a slash nor a hyphen, since the switch is searched for in the whole line and
// either one in the path could be taken for it.
constexpr char program[] = "\"C:\\WINDOWS\\Mireval 2.scr\"";
// Has to match the program's message to the letter, because sessionRan compares the whole text.
constexpr char settingsMessage[] = "Cannot read settings from registry, try to reinstall the Screensaver";

std::string commandLine(const std::string& switches) { return std::string(program) + " " + switches; }

// With no product installed a session that runs ends at once with its
// settings message: that message tells a session ran from one that did not.
bool sessionRan(const platform::sim::SimMachine& sim) {
    // A second message box of any kind also makes this false, so a session counts only when its
    // message is the sole one.
    return sim.dialogs.messageBoxes.size() == 1 && sim.dialogs.messageBoxes[0].text == settingsMessage;
}

// --- Run modes ------------------------------------------------------------------

struct EntryCase {
    const char* name;
    std::string commandLine;
    int exitCode;
    // Kept apart from the exit code, which is 255 both after a session and when nothing ran.
    bool sessionRuns;
    bool configureShown;
};

class EntryModes : public ::testing::TestWithParam<EntryCase> {};

// Runs the whole program on a fresh machine and tells the modes apart by their traces: the
// settings message for a session, dialog 133 for configure, and neither for a preview or an
// unknown letter.
TEST_P(EntryModes, ExitCodeAndWhatRuns) {
    const EntryCase& c = GetParam();
    SaverMachine sim;
    EXPECT_EQ(sim.run(c.commandLine), c.exitCode);
    EXPECT_EQ(sessionRan(sim), c.sessionRuns);
    // Asserted, not merely expected, because the next check reads the first element.
    ASSERT_EQ(sim.dialogs.dialogs.size(), c.configureShown ? 1u : 0u);
    if (c.configureShown) {
        EXPECT_EQ(sim.dialogs.dialogs[0].resourceId, 133);
    }
    if (!c.sessionRuns) {
        EXPECT_TRUE(sim.dialogs.messageBoxes.empty());
    }
}

// The last two rows show the path being taken for a switch. In "C:/Programs" the first slash is
// followed by P, which selects the preview and gives 0; in "Tools-x" the hyphen is followed by x,
// which is no mode, so the real -s is never reached. A hyphen counts only when the line has no
// slash, so "-a /s" runs.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryModes,
    ::testing::Values(EntryCase{"SlashS", commandLine("/s"), 255, true, false},
                      EntryCase{"SlashUpperS", commandLine("/S"), 255, true, false},
                      EntryCase{"HyphenS", commandLine("-s"), 255, true, false},
                      EntryCase{"HyphenABeforeSlashS", commandLine("-a /s"), 255, true, false},
                      EntryCase{"ConfigureWithOwner", commandLine("/c:1234"), 0, false, true},
                      EntryCase{"PreviewWithParent", commandLine("/p 1234"), 0, false, false},
                      EntryCase{"UnknownLetter", commandLine("/x"), 255, false, false},
                      EntryCase{"NoSwitch", program, 255, false, false},
                      EntryCase{"Uninstall", commandLine("/u"), 255, true, false},
                      EntryCase{"Unguarded", commandLine("/r"), 255, true, false},
                      EntryCase{"SlashInProgramPath", "\"C:/Programs/Mireval 2.scr\" /s", 0, false, false},
                      EntryCase{"HyphenInProgramPath", "\"C:\\Tools-x\\Mireval 2.scr\" -s", 255, false, false}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// --- The configure dialog --------------------------------------------------------------

TEST(ConfigureDialog, ShowsItsCaptionAndTextsAndCloseEndsWithZero) {
    SaverMachine sim;
    // Queued before the run, since the dialog opens and closes inside it; 1000 is the id of the
    // Close button checked below.
    sim.dialogs.answers.push_back(1000);
    EXPECT_EQ(sim.run(commandLine("/c:1234")), 0);
    ASSERT_EQ(sim.dialogs.dialogs.size(), 1u);
    const platform::DialogView& dialog = sim.dialogs.dialogs[0];
    EXPECT_EQ(dialog.resourceId, 133);
    EXPECT_EQ(dialog.caption, "\"Mireval 2\" Screensaver v2.1");
    EXPECT_EQ(dialog.texts, (std::vector<std::string>{
                                "To get access to Screensaver settings press Space key when it's running.",
                                "The video content is coded with the DivX(tm) video codec."}));
    ASSERT_EQ(dialog.buttons.size(), 1u);
    EXPECT_EQ(dialog.buttons[0].id, 1000);
    EXPECT_EQ(dialog.buttons[0].text, "&Close");
    EXPECT_TRUE(dialog.buttons[0].isDefault);
    EXPECT_TRUE(sim.dialogs.messageBoxes.empty());
}

// --- The power guard ----------------------------------------------------------------

struct GuardCase {
    const char* name;
    std::optional<int> powerOffActive;  // none: the query fails
    std::optional<int> powerOffTimeout;
    std::optional<int> screenSaveTimeout;
    // The expected answer, which the tests below use for the function itself, for a run and for a
    // preview.
    bool powerOffFirst;
};

// A value is set on the machine; an empty one makes that query fail instead. It has to be called
// before the program runs or the guard is asked.
void applyPowerSettings(platform::sim::SimMachine& sim, const GuardCase& c) {
    auto apply = [&](SystemSetting which, const std::optional<int>& value) {
        if (value) {
            sim.systemSettings.values[which] = *value;
        } else {
            sim.systemSettings.failing.insert(which);
        }
    };
    apply(SystemSetting::PowerOffActive, c.powerOffActive);
    apply(SystemSetting::PowerOffTimeout, c.powerOffTimeout);
    apply(SystemSetting::ScreenSaveTimeout, c.screenSaveTimeout);
}

// Equal times count as power-off first: 600 against 600 is true, 1200 against 600 false. The
// unreadable rows come out as if a failed query had given 0: power-off at 0 precedes 600 and ties
// with 0, 300 does not precede 0, and an unreadable active flag means switched off.
const GuardCase guardCases[] = {
    {"PowerOffSameTime", 1, 600, 600, true},
    {"PowerOffEarlier", 1, 300, 600, true},
    {"PowerOffLater", 1, 1200, 600, false},
    {"PowerOffSwitchedOff", 0, 300, 600, false},
    {"PowerOffActiveUnreadable", std::nullopt, 300, 600, false},
    {"PowerOffTimeoutUnreadable", 1, std::nullopt, 600, true},
    {"ScreenSaveTimeoutUnreadable", 1, 300, std::nullopt, false},
    {"BothTimeoutsUnreadable", 1, std::nullopt, std::nullopt, true},
};

class PowerGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(PowerGuard, PowerOffFirstCompares) {
    SaverMachine sim;
    applyPowerSettings(sim, GetParam());
    EXPECT_EQ(powerOffFirst(), GetParam().powerOffFirst);
}

// The exit code is 255 either way, so only the session's message tells a refused run from one that
// went ahead.
TEST_P(PowerGuard, RunRefusedOnlyWhenPowerOffComesFirst) {
    SaverMachine sim;
    applyPowerSettings(sim, GetParam());
    EXPECT_EQ(sim.run(commandLine("/s")), 255);
    EXPECT_EQ(sessionRan(sim), !GetParam().powerOffFirst);
}

// Here the exit code does tell them apart, 255 for a refusal and 0 for a preview. A refusal shows
// no message box.
TEST_P(PowerGuard, PreviewRefusedOnlyWhenPowerOffComesFirst) {
    SaverMachine sim;
    applyPowerSettings(sim, GetParam());
    EXPECT_EQ(sim.run(commandLine("/p 1234")), GetParam().powerOffFirst ? 255 : 0);
    EXPECT_TRUE(sim.dialogs.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PowerGuard, ::testing::ValuesIn(guardCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

struct GuardSwitchCase {
    const char* name;
    const char* switches;
    bool displayPropertiesOpen;
    bool sessionRuns;
};

class PowerGuardSwitches : public ::testing::TestWithParam<GuardSwitchCase> {};

// Power-off switched on at the same time as the screen saver.
TEST_P(PowerGuardSwitches, UninstallUnguardedAndDisplayPropertiesPassTheGuard) {
    const GuardSwitchCase& c = GetParam();
    SaverMachine sim;
    // The row with both timeouts at 600, for which a plain /s is refused.
    applyPowerSettings(sim, guardCases[0]);
    // Opened after the machine is built, as the window belongs to it, and before the run, which
    // has to find it.
    if (c.displayPropertiesOpen) platform::user::openDisplayPropertiesWindow(RECT{100, 80, 506, 536});
    EXPECT_EQ(sim.run(commandLine(c.switches)), 255);
    EXPECT_EQ(sessionRan(sim), c.sessionRuns);
}

// The first and last rows use the same switch and differ only in the open window, so the window
// alone is what lets the run through.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerGuardSwitches,
    ::testing::Values(GuardSwitchCase{"Run", "/s", false, false}, GuardSwitchCase{"Unguarded", "/r", false, true},
                      GuardSwitchCase{"Uninstall", "/u", false, true},
                      GuardSwitchCase{"RunWithDisplayProperties", "/s", true, true}),
    [](const ::testing::TestParamInfo<GuardSwitchCase>& info) { return std::string(info.param.name); });

// --- Display Properties ---------------------------------------------------------------

TEST(FindDisplayProperties, NothingWhenNoWindowIsOpen) {
    SaverMachine sim;
    EXPECT_EQ(findDisplayProperties(), nullptr);
}

TEST(FindDisplayProperties, FindsTheDialogHoldingThePreviewArea) {
    SaverMachine sim;
    // An unrelated window opened first, which the search has to pass over.
    platform::user::openForeignWindow("Notepad", "Untitled", RECT{0, 0, 300, 200});
    HWND dialog = platform::user::openDisplayPropertiesWindow(RECT{100, 80, 506, 536});
    EXPECT_EQ(findDisplayProperties(), dialog);
}

TEST(FindDisplayProperties, LooksAtEveryDescendantAndTheExactClass) {
    SaverMachine sim;
    HWND lookalike = platform::user::openForeignWindow("#32770", "Lookalike", RECT{0, 0, 300, 200});
    // Differs from the class looked for only in its capitals, so a comparison that ignored case
    // would wrongly accept this dialog.
    platform::user::addForeignChild(lookalike, "ssdemoparent", "", RECT{10, 10, 100, 100});
    EXPECT_EQ(findDisplayProperties(), nullptr);

    // The lookalike stays open, so the search must also go on past a dialog that does not match.
    HWND nested = platform::user::openForeignWindow("#32770", "Nested", RECT{0, 0, 300, 200});
    // The page has the dialog class too, and the preview area sits inside it, two levels below the
    // top. The result still has to be the top-level window, not the page.
    HWND page = platform::user::addForeignChild(nested, "#32770", "Page", RECT{5, 5, 290, 190});
    platform::user::addForeignChild(page, "Button", "OK", RECT{10, 150, 60, 170});
    platform::user::addForeignChild(page, "SSDemoParent", "", RECT{10, 10, 100, 100});
    EXPECT_EQ(findDisplayProperties(), nested);
}

}  // namespace
