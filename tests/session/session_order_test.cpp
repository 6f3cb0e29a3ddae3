// What a user can tell of the order of a run's steps, through the real
// WinMain: the settings kept at the end, the links opened only once the
// screen is back, the message shown only once the media have their names
// back, what each failed start-up takes down, and the checks' own order.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "menu/menu_controller.h"
#include "session/session_fixture.h"
#include "shell/links.h"

namespace {

using platform::sim::SimEvents;

const std::set<std::string> storedNames{"screen0.dat", "screen1.dat"};

// --- The end of a run ----------------------------------------------------------

// The system's timeout (7 minutes) is the wait time the run reads; the
// stored "Wait time" (10) and "Sound volume" (8000) differ from it and from
// each other, so that a value saved under the other's name shows.
TEST(EndOfRun, KeepsTheVolumeAndTheWaitTimeEachUnderItsOwnName) {
    SessionFixture machine;
    machine.sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout] = 7 * 60;
    machine.sim.events.at(3, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(machine.sim.storedNumber("Sound volume"), 8000u);
    EXPECT_EQ(machine.sim.storedNumber("Wait time"), 7u);
    EXPECT_EQ(machine.sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout], 7 * 60);
}

// The links are chosen through the menu; the run is given them as the menu
// leaves them, before it starts.
TEST(EndOfRun, OpensTheChosenLinksOnlyOnceTheDisplayModeIsRestored) {
    SessionFixture machine;
    exitActions.openSupportMail = true;
    exitActions.openInfoMail = true;
    exitActions.openWebSite = true;
    std::vector<bool> displayOpenAtLink;
    machine.sim.shell.onOpenAddress = [&](const std::string&) {
        displayOpenAtLink.push_back(machine.sim.display.opened);
    };
    machine.sim.events.at(3, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(machine.sim.shell.openedAddresses,
              (std::vector<std::string>{links::supportMail, links::infoMail, links::webSite}));
    EXPECT_EQ(displayOpenAtLink, (std::vector<bool>{false, false, false}));
}

// The message box comes last: the media files carry their stored names by
// the time the user reads it.
TEST(EndOfRun, ShowsTheFailureMessageOnlyOnceTheMediaHaveTheirNamesBack) {
    SessionFixture machine;
    machine.removeMediaFile("screen1.dat");
    std::vector<std::set<std::string>> filesAtMessage;
    machine.sim.dialogs.onMessageBox = [&](const platform::sim::ShownMessageBox&) {
        filesAtMessage.push_back(machine.mediaFiles());
    };
    EXPECT_EQ(machine.run(), 255);
    EXPECT_EQ(machine.messageTexts(), std::vector<std::string>{sessionMessages::media});
    EXPECT_EQ(filesAtMessage, (std::vector<std::set<std::string>>{{"screen0.dat"}}));
}

// --- Failed start-ups -----------------------------------------------------------------

// The mode was switched, then the flip chain could not be made (the video
// memory ran out once the mode was taken; the DirectX check before it made
// its own surface): the take-down puts the screen back as it was.
TEST(FailedStartUp, ADisplayFailureAfterTheModeChangeRestoresTheMode) {
    SessionFixture machine;
    platform::DisplayAdapter& adapter = machine.sim.machine().service<platform::DisplayAdapter>();
    machine.sim.display.onOpen = [&] { adapter.createSurfaceResult = DDERR_OUTOFVIDEOMEMORY; };
    EXPECT_EQ(machine.run(), 255);
    EXPECT_EQ(machine.sim.display.openCount, 1);
    EXPECT_EQ(machine.sim.display.closeCount, 1);
    EXPECT_FALSE(machine.sim.display.opened);
    EXPECT_TRUE(machine.sim.display.frames.empty());
    EXPECT_EQ(FindWindowA("ScrClass", "SaverWindow"), nullptr);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

// A media file that is there but cannot be played as its track: the open
// got as far as the file, and the take-down must let go of it (and of the
// track opened before it) for the names to come back.
struct UnplayableTrackCase {
    const char* name;
    const char* file;
    const char* generatorArgs;
};

class UnplayableTrack : public ::testing::TestWithParam<UnplayableTrackCase> {};

TEST_P(UnplayableTrack, EndsWithTheMediaMessageAndBothFilesUnderTheirStoredNames) {
    const UnplayableTrackCase& c = GetParam();
    SessionFixture machine;
    machine.replaceMediaFile(c.file, c.generatorArgs);
    EXPECT_EQ(machine.run(), 255);
    EXPECT_EQ(machine.messageTexts(), std::vector<std::string>{sessionMessages::media});
    EXPECT_EQ(machine.sim.display.closeCount, 1);
    EXPECT_TRUE(machine.sim.display.frames.empty());
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

INSTANTIATE_TEST_SUITE_P(
    FailedStartUp, UnplayableTrack,
    ::testing::Values(UnplayableTrackCase{"VideoWithoutAVideoStream", "screen0.dat", "novideo"},
                      UnplayableTrackCase{"SoundWithoutASoundStream", "screen1.dat", "numbered --frames 3"}),
    [](const ::testing::TestParamInfo<UnplayableTrackCase>& info) { return std::string(info.param.name); });

// --- The checks' order ----------------------------------------------------------------

// The uninstall mode ends the checks before DirectX and the video
// decompressor are asked for: an uninstall needs neither.
struct UninstallWithoutCase {
    const char* name;
    bool directX6;
    bool noCodec;
};

class UninstallWithout : public ::testing::TestWithParam<UninstallWithoutCase> {};

TEST_P(UninstallWithout, ShowsNoDownloadPrompt) {
    const UninstallWithoutCase& c = GetParam();
    SessionFixture machine;
    if (c.directX6) machine.installDirectX6();
    if (c.noCodec) machine.removeVideoCodec();
    EXPECT_EQ(machine.run("/u"), 0);
    EXPECT_TRUE(machine.sim.dialogs.dialogs.empty());
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    EXPECT_TRUE(machine.sim.shell.openedAddresses.empty());
    EXPECT_EQ(machine.sim.display.openCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Checks, UninstallWithout,
                         ::testing::Values(UninstallWithoutCase{"DirectX", true, false},
                                           UninstallWithoutCase{"Codec", false, true},
                                           UninstallWithoutCase{"Either", true, true}),
                         [](const ::testing::TestParamInfo<UninstallWithoutCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Frames ------------------------------------------------------------------------

// No installed decompressor takes the video's frames, so no fetch brings a
// frame: every pass still flips, the screen shows what the back buffer held
// (black), and the run goes on and ends on a key as usual.
TEST(Frames, APassWithoutAFrameStillFlips) {
    SessionFixture machine;
    machine.replaceVideo("--frames 6 --size 800x600 --tag MJPG");
    machine.sim.events.at(10, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    ASSERT_GE(machine.sim.display.presentedCount, 10u);
    for (const platform::sim::CapturedFrame& frame : machine.sim.display.frames)
        ASSERT_EQ(frame.rgb(400, 300), (platform::sim::PixelRgb{0, 0, 0}));
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

// Once the window is ready, a repaint (another window uncovering it, say)
// does not bring the GDI surface to the screen: the video plays on, frame
// after frame.
TEST(Frames, ARepaintWhileTheSaverRunsLeavesTheVideoOnTheScreen) {
    SessionFixture machine;
    machine.sim.events.at(3, [] { InvalidateRect(FindWindowA("ScrClass", "SaverWindow"), nullptr, TRUE); });
    machine.sim.events.at(5, [] { InvalidateRect(FindWindowA("ScrClass", "SaverWindow"), nullptr, TRUE); });
    machine.sim.events.at(12, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    std::vector<int> shown = machine.shownFrameNumbers();
    ASSERT_GE(shown.size(), 12u);
    for (size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], static_cast<int>((i + 1) % SessionFixture::videoFrames)) << "frame " << i;
}

}  // namespace
