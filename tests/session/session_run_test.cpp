// Screen-saver runs end to end on the sim machine: playing, ending, the
// window's messages, the flip's answers, and the common end.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "display/display_adapter.h"
#include "kernel/debug_output.h"
#include "menu/menu_controller.h"
#include "session/session_fixture.h"
#include "shell/display_properties.h"
#include "shell/links.h"
#include "user/input.h"
#include "user/machine_windows.h"

namespace {

using platform::sim::SimEvents;

// Plays whole sessions on the simulated machine and checks which frames reached the screen, what
// ends a run, and what is put back afterwards. A test schedules its actions with sim.events.at()
// before calling run(), because run() blocks until the session is over; one of them, usually a
// key, has to end the run or the fixture's watchdog fails it. Where the question is whether
// something ends the run, a later event sets a flag that stays false if the run was already over.
// The video's frames carry their own numbers, so dropped, repeated or wrapped frames can be read
// from the captured pictures. The names below are the ones the media must have again at the end.
const std::set<std::string> storedNames{"screen0.dat", "screen1.dat"};

// The frame shown at position i of a run: start + 1 first, then the wrap.
int expectedFrame(size_t i) { return static_cast<int>((i + 1) % SessionFixture::videoFrames); }

// Frames n and n + 1 of a run differ by one, modulo the track's length.
int stepBetween(int from, int to) { return (to - from + SessionFixture::videoFrames) % SessionFixture::videoFrames; }

// --- A normal run ---------------------------------------------------------------

TEST(NormalRun, PlaysFromStartPlusOneWrapsAndEndsOnAKey) {
    SessionFixture machine;
    // Long enough to wrap more than once: with 12 frames in the track, 30 presented frames are two
    // full laps and six more.
    machine.sim.events.at(30, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);

    std::vector<int> shown = machine.shownFrameNumbers();
    // Without a minimum, a run that presented nothing would pass the loop below.
    ASSERT_GE(shown.size(), 30u);
    // Position 0 shows frame 1, position 10 shows 11, position 11 wraps to 0 and position 12 shows
    // 1 again.
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], expectedFrame(i)) << "frame " << i;
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    // The sim keeps the last mode's size after the display is closed, so it can still be read
    // here.
    EXPECT_EQ(machine.sim.display.width, 800);
    EXPECT_EQ(machine.sim.display.height, 600);
    EXPECT_EQ(machine.sim.display.bitsPerPixel, 32);
    EXPECT_FALSE(machine.sim.display.opened);
    EXPECT_EQ(FindWindowA("ScrClass", "SaverWindow"), nullptr);
}

TEST(NormalRun, TheMediaCarryTheirPlayingNamesWhileTheSaverRuns) {
    SessionFixture machine;
    std::set<std::string> whilePlaying;
    // Has to be sampled from inside the run, as the names are changed back before run() returns;
    // the key comes one step later so that the sample is taken first.
    machine.sim.events.at(3, [&] { whilePlaying = machine.mediaFiles(); });
    machine.sim.events.at(4, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(whilePlaying, (std::set<std::string>{"screen0.avi", "screen1.wav"}));
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

TEST(NormalRun, ALeftoverPlayingNamePlaysAndGetsItsStoredNameBack) {
    SessionFixture machine;
    // Only the video starts under its playing name while the sound still has its stored one, so
    // the run has to handle each track by itself.
    machine.renameMediaFile("screen0.dat", "screen0.avi");
    machine.sim.events.at(5, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    std::vector<int> shown = machine.shownFrameNumbers();
    ASSERT_GE(shown.size(), 5u);
    // Frame 1 in first place shows that the renamed file was really opened and played from its
    // usual start.
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
}

TEST(NormalRun, AFrameOfAnotherSizeIsNotCopiedAndTheRunGoesOn) {
    SessionFixture machine;
    // The display runs at 800 x 600, so none of these frames fits the frame buffer.
    machine.replaceVideo("--frames 6 --size 640x480");
    machine.sim.events.at(8, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    // Presenting must go on although no frame is copied; this also keeps the loop below from
    // passing on an empty list.
    ASSERT_GE(machine.sim.display.frames.size(), 8u);
    // The frame buffer keeps its black start: nothing of the foreign frames.
    for (const platform::sim::CapturedFrame& frame : machine.sim.display.frames)
        ASSERT_EQ(frame.rgb(400, 300), (platform::sim::PixelRgb{0, 0, 0}));
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    // The black screen is explained once on the debug output, not per frame.
    int skipLines = 0;
    // Only this part of the line is matched, so the text around it may change, but the size and
    // depth in it are fixed by the test.
    for (const std::string& text : platform::machine().service<platform::DebugOutput>().texts())
        if (text.find("skipped a 640x480 24-bit frame") != std::string::npos) ++skipLines;
    // At least eight frames were presented, so a line for each frame would give a count well above
    // 1.
    EXPECT_EQ(skipLines, 1);
}

TEST(NormalRun, AOneFrameVideoShowsFrameZeroAlways) {
    SessionFixture machine;
    // The size is given explicitly so that the frames fit the screen and are copied; the picture
    // must come from the video for its number to be readable.
    machine.replaceVideo("--frames 1 --size 800x600");
    machine.sim.events.at(5, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    std::vector<int> shown = machine.shownFrameNumbers();
    ASSERT_GE(shown.size(), 5u);
    // expectedFrame() is of no use here since it counts modulo 12. With one frame the same rule
    // gives (i + 1) % 1, which is 0 at every position.
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], 0) << "frame " << i;
}

// The parameter is the user's setting before the run: true for swapped buttons.
class MouseButtons : public ::testing::TestWithParam<bool> {};

TEST_P(MouseButtons, TheUsersSettingIsLeftAsItWas) {
    SessionFixture machine;
    SwapMouseButton(GetParam());
    machine.sim.events.at(2, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    // SwapMouseButton returns the previous setting, so this one call reads what the run left and
    // also puts the buttons back to normal for later tests.
    EXPECT_EQ(SwapMouseButton(FALSE) != 0, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Swapped, MouseButtons, ::testing::Bool());

// --- The mouse-move threshold ------------------------------------------------------

struct MoveCase {
    const char* name;
    // Offsets from the start point (400, 300), not screen positions.
    int dx, dy;
    bool ends;
};

class MoveThreshold : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveThreshold, MoreThanFiftyFromTheStartPointEndsTheRun) {
    const MoveCase& c = GetParam();
    SessionFixture machine;
    // The trailing parentheses move the pointer right now, before the run starts, so that the
    // distance is measured from a known point.
    SimEvents::mouseMove(400, 300)();  // where the session finds the pointer
    bool stillRunning = false;
    machine.sim.events.at(3, SimEvents::mouseMove(400 + c.dx, 300 + c.dy));
    // Reached only if the move at 3 did not end the run. The steps between leave the session time
    // to act on the move.
    machine.sim.events.at(8, [&] { stillRunning = true; });
    // Ends the runs that survived the move. Both outcomes return 0, so the flag alone tells them
    // apart.
    machine.sim.events.at(9, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(stillRunning, !c.ends);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

// The limit applies to each axis separately: 50 and 50 lie about 70 apart in a straight line and
// still do not end the run, while -50 and -51 do because of the second value. The pairs of 50 and
// 51 pin the comparison to "more than 50".
INSTANTIATE_TEST_SUITE_P(Table, MoveThreshold,
                         ::testing::Values(MoveCase{"RightBy50", 50, 0, false}, MoveCase{"RightBy51", 51, 0, true},
                                           MoveCase{"LeftBy51", -51, 0, true}, MoveCase{"DownBy50", 0, 50, false},
                                           MoveCase{"UpBy50", 0, -50, false}, MoveCase{"DownBy51", 0, 51, true},
                                           MoveCase{"DiagonalBy50", 50, 50, false},
                                           MoveCase{"DiagonalBy50And51", -50, -51, true}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// --- The window's messages -------------------------------------------------------------

struct MessageCase {
    const char* name;
    // A std::function rather than a plain pointer, because the table mixes lambdas with the
    // callable objects that SimEvents returns.
    std::function<void()> action;
    bool ends;
};

void sysCommand(WPARAM command, LPARAM lParam) { platform::user::postSysCommand(command, lParam); }
// For the activation messages the table sends, which differ in message and first parameter only;
// the second parameter is 0 throughout.
void activate(UINT message, WPARAM wParam) { platform::user::postToInputWindow(message, wParam, 0); }

class WindowMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(WindowMessages, EndTheRunOrNot) {
    const MessageCase& c = GetParam();
    SessionFixture machine;
    bool stillRunning = false;
    machine.sim.events.at(3, c.action);
    machine.sim.events.at(8, [&] { stillRunning = true; });
    // A deactivation ends the run whatever the menu is doing (a key would
    // not while the menu that Space opened is shown).
    machine.sim.events.at(9, SimEvents::deactivate());
    EXPECT_EQ(machine.run(), 0);
    // The deactivation at 9 also returns 0, so the exit code cannot show which of the two events
    // ended the run.
    EXPECT_EQ(stillRunning, !c.ends);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
}

// Each message that ends a run has near relatives that must not: monitor power -1 beside 1 and 2,
// a resume beside the suspends, activation beside deactivation. MAKEWPARAM(WA_INACTIVE, TRUE) is
// 0x10000, which is not zero although its low word is, so comparing the whole parameter with
// WA_INACTIVE would miss that deactivation. The system's close commands are among those that leave
// the saver running.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowMessages,
    ::testing::Values(
        MessageCase{"LetterKey", SimEvents::key('Q'), true},
        MessageCase{"EscapeKey", SimEvents::key(VK_ESCAPE), true},
        MessageCase{"SpaceGoesToTheMenu", SimEvents::key(VK_SPACE), false},
        MessageCase{"AltWithALetter", SimEvents::sysKey('Q'), false},
        MessageCase{"AltF4", SimEvents::sysKey(VK_F4), false},
        MessageCase{"ScreenSaveCommand", [] { sysCommand(SC_SCREENSAVE, 0); }, false},
        MessageCase{"CloseCommand", [] { sysCommand(SC_CLOSE, 0); }, false},
        MessageCase{"MonitorLowPower", SimEvents::monitorPower(1), true},
        MessageCase{"MonitorPowerOff", SimEvents::monitorPower(2), true},
        MessageCase{"MonitorPowerOn", SimEvents::monitorPower(-1), false},
        MessageCase{"SuspendQuery", SimEvents::powerBroadcast(PBT_APMQUERYSUSPEND), true},
        MessageCase{"Suspend", SimEvents::powerBroadcast(PBT_APMSUSPEND), true},
        MessageCase{"ResumeIsNoReason", SimEvents::powerBroadcast(PBT_APMRESUMESUSPEND), false},
        MessageCase{"Deactivation", SimEvents::deactivate(), true},
        // Only the low word of the first parameter tells a deactivation.
        MessageCase{"DeactivationWhileMinimized", [] { activate(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, TRUE)); }, true},
        MessageCase{"ActivationWhileMinimized", [] { activate(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, TRUE)); }, false},
        MessageCase{"ActivationByAClick", [] { activate(WM_ACTIVATE, WA_CLICKACTIVE); }, false},
        MessageCase{"CaptionDeactivated", [] { activate(WM_NCACTIVATE, FALSE); }, true},
        MessageCase{"CaptionActivated", [] { activate(WM_NCACTIVATE, TRUE); }, false},
        MessageCase{"ProgramDeactivated", [] { activate(WM_ACTIVATEAPP, FALSE); }, true},
        MessageCase{"ProgramActivated", [] { activate(WM_ACTIVATEAPP, TRUE); }, false},
        MessageCase{"LeftClick", SimEvents::click(platform::user::MouseButton::Left), true},
        MessageCase{"RightClick", SimEvents::click(platform::user::MouseButton::Right), true},
        MessageCase{"MiddleClick", SimEvents::click(platform::user::MouseButton::Middle), true},
        MessageCase{"StrayClose", SimEvents::strayClose(), false},
        MessageCase{"OtherTimer", [] { platform::user::postToInputWindow(WM_TIMER, 3, 0); }, false}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// --- Closing ------------------------------------------------------------------

TEST(Closing, TwoCloseRequestsTearDownOnce) {
    SessionFixture machine;
    exitActions.openSupportMail = true;  // as the menu leaves them
    exitActions.openInfoMail = true;
    exitActions.openWebSite = true;
    // Key and click are issued in the same step, so the second request is already there when the
    // first one is acted on.
    machine.sim.events.at(3, [] {
        SimEvents::key('Q')();
        SimEvents::click()();
    });
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(machine.sim.display.openCount, 1);
    // A teardown for each request would close the display twice and open each address twice; the
    // exact counts and the exact list rule out both.
    EXPECT_EQ(machine.sim.display.closeCount, 1);
    // The chosen links, once each, in the teardown's order.
    EXPECT_EQ(machine.sim.shell.openedAddresses,
              (std::vector<std::string>{links::supportMail, links::infoMail, links::webSite}));
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

// The test does not touch exitActions, so it also depends on the three flags being clear when the
// run starts, even after a test that has set them.
TEST(Closing, NoLinkIsOpenedWhenNoneWasChosen) {
    SessionFixture machine;
    machine.sim.events.at(3, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    EXPECT_TRUE(machine.sim.shell.openedAddresses.empty());
}

// --- The flip's answers -----------------------------------------------------------

TEST(Flip, ALostSurfaceIsRestoredAndOnlyThatFrameIsDropped) {
    SessionFixture machine;
    platform::DisplayAdapter& adapter = machine.sim.machine().service<platform::DisplayAdapter>();
    // The adapter is captured by reference and told in mid-run, so that the loss strikes a flip
    // with good frames before and after it.
    machine.sim.events.at(5, [&] { adapter.loseSurfacesOnNextFlip(); });
    machine.sim.events.at(20, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);

    std::vector<int> shown = machine.shownFrameNumbers();
    ASSERT_GE(shown.size(), 20u);  // presenting went on after the loss
    EXPECT_EQ(shown[0], 1);
    int skipped = 0;
    // Starts at 1 because each frame is compared with the one before it. The plain position rule
    // would fail for everything after the dropped frame.
    for (size_t i = 1; i < shown.size(); ++i) {
        // The wrap is taken care of: from 11 to 0 is (0 - 11 + 12) % 12 = 1, a normal step, and
        // from 11 to 1 is 2, one frame missed.
        int step = stepBetween(shown[i - 1], shown[i]);
        ASSERT_TRUE(step == 1 || step == 2) << "frame " << i;
        // Adds nothing for a normal step and 1 for a missed frame, so the sum is the number of
        // frames lost over the whole run.
        skipped += step - 1;
    }
    EXPECT_EQ(skipped, 1);
}

TEST(Flip, StillDrawingIsFlippedAgainUntilItGoesThrough) {
    SessionFixture machine;
    platform::DisplayAdapter& adapter = machine.sim.machine().service<platform::DisplayAdapter>();
    // Four refusals in a row, so that trying a second time just once would not be enough.
    machine.sim.events.at(5, [&] { adapter.stillDrawingOnNextFlips(4); });
    machine.sim.events.at(20, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);

    std::vector<int> shown = machine.shownFrameNumbers();
    ASSERT_GE(shown.size(), 20u);
    // The full sequence is required here, unlike after a lost surface: a frame given up while the
    // flip was refused would shift all later positions by one.
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], expectedFrame(i)) << "frame " << i;
}

// --- Display Properties --------------------------------------------------------------

TEST(DisplayProperties, ClosedAndReopenedAtItsPlace) {
    SessionFixture machine;
    // The window is opened before the run, away from the corner at (120, 90), so that a reopened
    // one at the system's own choice of place would be noticed.
    HWND old = platform::user::openDisplayPropertiesWindow(RECT{120, 90, 526, 546});
    machine.sim.events.at(3, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);

    EXPECT_EQ(machine.sim.shell.startedProcesses, (std::vector<std::string>{"control.exe desk.cpl,,1"}));
    // The old handle must be dead; otherwise the window found below could be the original one that
    // was never closed.
    EXPECT_FALSE(IsWindow(old));
    HWND reopened = findDisplayProperties();
    // GetWindowRect needs a window, so the test stops here if none was reopened.
    ASSERT_NE(reopened, nullptr);
    RECT place{};
    GetWindowRect(reopened, &place);
    const RECT& placement = platform::user::defaultDisplayPropertiesPlacement;
    EXPECT_EQ(place.left, 120);
    EXPECT_EQ(place.top, 90);
    // Only the corner is compared with the old window; width and height are compared with the
    // default placement.
    EXPECT_EQ(place.right - place.left, placement.right - placement.left);
    EXPECT_EQ(place.bottom - place.top, placement.bottom - placement.top);
}

TEST(DisplayProperties, NotReopenedWhenItWasNotOpen) {
    SessionFixture machine;
    machine.sim.events.at(3, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    // Covers the case where a process was started but no window came of it, which the search for
    // the window alone would miss.
    EXPECT_TRUE(machine.sim.shell.startedProcesses.empty());
    EXPECT_EQ(findDisplayProperties(), nullptr);
}

TEST(DisplayProperties, AControlPanelThatCannotStartLeavesItClosed) {
    SessionFixture machine;
    machine.sim.shell.controlPanelInstalled = false;
    platform::user::openDisplayPropertiesWindow(RECT{120, 90, 526, 546});
    machine.sim.events.at(3, SimEvents::key('Q'));
    // Failing to bring the dialog back does not count as a failure of the session, so the exit
    // code stays 0.
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(findDisplayProperties(), nullptr);
}

TEST(DisplayProperties, ANewDialogThatDoesNotShowUpIsLeftAlone) {
    SessionFixture machine;
    platform::user::openDisplayPropertiesWindow(RECT{120, 90, 526, 546});
    machine.sim.shell.onStartProcess = [](const std::string&) { return true; };  // starts, opens nothing
    machine.sim.events.at(3, SimEvents::key('Q'));
    DWORD before = 0;
    // Taken inside the run, one step before the key, so that the start-up is not counted in the
    // time measured below.
    machine.sim.events.at(2, [&] { before = GetTickCount(); });
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(findDisplayProperties(), nullptr);
    // The search for the new window gives up after a while instead of hanging the end of the run.
    // The subtraction is unsigned, so it stays correct if the tick counter wraps in between.
    EXPECT_GE(GetTickCount() - before, 2000u);  // about two seconds of looking
}

}  // namespace
