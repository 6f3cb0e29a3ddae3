// Sessions that end before they play: the uninstall mode, the download
// prompts, and each failure with its message and its take-down.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "menu/menu_assets.h"
#include "session/session_fixture.h"
#include "shell/session_state.h"
#include "shell/links.h"

namespace {

using platform::sim::SimEvents;

// Checks sessions that stop before the video plays, judging each by its exit code, its message box
// or prompt, and what it leaves on the machine. A test builds its own SessionFixture, which starts
// as a working installation, spoils something through a fixture method, calls run() and then reads
// what the sim recorded; the fault has to come first because run() returns only when the session
// is over. Two helpers tell the depth of a failure apart: expectNothingSetUp for runs that never
// opened the display, expectTakenDown for runs that opened it and closed it again. The names below
// are the ones the tracks carry at rest, so comparing mediaFiles() with them shows that no playing
// name was left behind.
const std::set<std::string> storedNames{"screen0.dat", "screen1.dat"};

// Nothing of the display or the window was set up.
void expectNothingSetUp(SessionFixture& machine) {
    // The count is checked rather than the opened flag: a display that was opened and closed again
    // would have the flag clear but a count of 1.
    EXPECT_EQ(machine.sim.display.openCount, 0);
    EXPECT_TRUE(machine.sim.display.frames.empty());
    // This probes by registering the class itself, so it belongs after run() and cannot be used in
    // a test that has called takeSaverClass().
    EXPECT_FALSE(machine.saverClassRegistered());
}

// The display was set up and taken down again, and the window is gone.
void expectTakenDown(SessionFixture& machine) {
    // Both counts must be exactly 1, so a second take-down fails here just as a forgotten one
    // does.
    EXPECT_EQ(machine.sim.display.openCount, 1);
    EXPECT_EQ(machine.sim.display.closeCount, 1);
    EXPECT_FALSE(machine.sim.display.opened);
    EXPECT_EQ(FindWindowA("ScrClass", "SaverWindow"), nullptr);
}

// The ASSERT keeps the index below in range when no box was shown. It leaves only this helper, so
// the calling test goes on with its remaining checks.
void expectOneMessage(SessionFixture& machine, const char* text) {
    ASSERT_EQ(machine.sim.dialogs.messageBoxes.size(), 1u);
    const platform::sim::ShownMessageBox& box = machine.sim.dialogs.messageBoxes[0];
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, sessionMessages::caption);
    // The MB_ constants are signed and the recorded flags are compared as unsigned, hence the
    // cast. No button flag is included, which means the box has a single OK button.
    EXPECT_EQ(box.flags, static_cast<unsigned>(MB_TASKMODAL | MB_ICONWARNING));
}

// --- Uninstall mode -------------------------------------------------------------

TEST(UninstallMode, EndsBeforeAnythingIsPlayedWithoutAMessage) {
    SessionFixture machine;
    EXPECT_EQ(machine.run("/u"), 0);
    expectNothingSetUp(machine);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    EXPECT_TRUE(machine.sim.dialogs.dialogs.empty());
    // The uninstall at the end took the media away with their folder.
    EXPECT_FALSE(std::filesystem::exists(machine.mediaHostFolder()));
}

// The marker left by the earlier uninstall takes precedence over the switch: the same "/u" that
// returns 0 on an installed machine returns 255 here.
TEST(UninstallMode, TheRunAfterAnUninstallSaysItWasUninstalled) {
    SessionFixture machine;
    machine.leaveUninstalledSettings();
    EXPECT_EQ(machine.run("/u"), 255);
    expectNothingSetUp(machine);
    expectOneMessage(machine, sessionMessages::uninstalled);
}

// "Media path" and "Sound volume" are gone as well, and either loss alone gives the settings
// message. Getting the uninstalled message instead shows that the marker is looked at before those
// settings are required.
TEST(UninstallMode, AScreenSaverStartAfterAnUninstallSaysSoToo) {
    SessionFixture machine;
    machine.leaveUninstalledSettings();
    EXPECT_EQ(machine.run("/s"), 255);
    expectOneMessage(machine, sessionMessages::uninstalled);
}

// --- The download prompts -----------------------------------------------------------

struct PromptCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters and digits.
    const char* name;
    // True spoils DirectX and expects dialog 139; false removes the codec and expects dialog 140.
    bool directXMissing;
    int answer;  // 1000 Download, 1001 Exit
};

class DownloadPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(DownloadPrompt, ShownInsteadOfPlayingAndEndsWithoutError) {
    const PromptCase& c = GetParam();
    SessionFixture machine;
    // Just one of the two is spoiled in each case, so the dialog that appears can only come from
    // that one.
    if (c.directXMissing) {
        machine.installDirectX6();
    } else {
        machine.removeVideoCodec();
    }
    // On its own this fault ends a run with 255 and a message box; the 0 and the empty message
    // list expected below therefore depend on the prompt coming first.
    machine.removeSetting("Sound volume");  // the settings are not read before the prompt
    // The answer is queued ahead of time because the dialog opens and closes inside run().
    machine.sim.dialogs.answers.push_back(c.answer);
    EXPECT_EQ(machine.run(), 0);

    // Stops the test before the index below would read past an empty list.
    ASSERT_EQ(machine.sim.dialogs.dialogs.size(), 1u);
    const platform::DialogView& dialog = machine.sim.dialogs.dialogs[0];
    EXPECT_EQ(dialog.resourceId, c.directXMissing ? 139 : 140);
    EXPECT_EQ(dialog.texts,
              std::vector<std::string>{
                  c.directXMissing
                      ? "Cannot find appropriate version of Microsoft DirectX. The Screensaver will not run. Please "
                        "download and install new version. Click \"Download\" to download it."
                      : "Cannot find appropriate version of DivX (tm) v.4 or later  video codec The Screensaver will "
                        "not run. Please download and install new version. Click \"Download\" to download it."});
    ASSERT_EQ(dialog.buttons.size(), 2u);
    EXPECT_EQ(dialog.buttons[0].id, 1000);
    EXPECT_EQ(dialog.buttons[0].text, "Download");
    EXPECT_TRUE(dialog.buttons[0].isDefault);
    EXPECT_EQ(dialog.buttons[1].id, 1001);
    EXPECT_EQ(dialog.buttons[1].text, "Exit");

    // Stays empty for answer 1001, so the comparison also proves that Exit opens no address; for
    // 1000 it holds exactly one.
    std::vector<std::string> opened;
    if (c.answer == 1000) opened.push_back(c.directXMissing ? links::directXDownload : links::codecDownload);
    EXPECT_EQ(machine.sim.shell.openedAddresses, opened);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    expectNothingSetUp(machine);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

// Two missing parts times two answers give the four rows.
INSTANTIATE_TEST_SUITE_P(Table, DownloadPrompt,
                         ::testing::Values(PromptCase{"DirectXDownload", true, 1000},
                                           PromptCase{"DirectXExit", true, 1001},
                                           PromptCase{"CodecDownload", false, 1000},
                                           PromptCase{"CodecExit", false, 1001}),
                         [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// A plain TEST beside the parameterized class of the same name: the instantiated suite is called
// Table/DownloadPrompt, so the two do not collide.
TEST(DownloadPrompt, DirectXIsAskedForBeforeTheCodec) {
    SessionFixture machine;
    machine.installDirectX6();
    machine.removeVideoCodec();
    EXPECT_EQ(machine.run(), 0);
    // Both parts are missing, yet one dialog is expected: the first prompt ends the run and the
    // codec is not asked about afterwards.
    ASSERT_EQ(machine.sim.dialogs.dialogs.size(), 1u);
    EXPECT_EQ(machine.sim.dialogs.dialogs[0].resourceId, 139);
}

// --- Failures ----------------------------------------------------------------------

// A setting the session needs before it sets anything up.
struct UnreadableSettingCase {
    const char* name;
    // The registry value's name exactly as installSettings() writes it, spaces included.
    const char* setting;
};

class UnreadableSetting : public ::testing::TestWithParam<UnreadableSettingCase> {};

TEST_P(UnreadableSetting, EndsWithTheSettingsMessage) {
    SessionFixture machine;
    machine.removeSetting(GetParam().setting);
    EXPECT_EQ(machine.run(), 255);
    expectNothingSetUp(machine);
    expectOneMessage(machine, sessionMessages::settings);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

INSTANTIATE_TEST_SUITE_P(Failure, UnreadableSetting,
                         ::testing::Values(UnreadableSettingCase{"SoundVolume", "Sound volume"},
                                           UnreadableSettingCase{"MediaPath", "Media path"}),
                         [](const ::testing::TestParamInfo<UnreadableSettingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Failure, AWindowClassThatCannotBeRegisteredEndsWithTheWindowMessage) {
    SessionFixture machine;
    machine.takeSaverClass();
    EXPECT_EQ(machine.run(), 255);
    // expectNothingSetUp() would not do here: the class is registered by the test itself, so its
    // last check would fail whatever the run did.
    EXPECT_EQ(machine.sim.display.openCount, 0);
    EXPECT_EQ(FindWindowA("ScrClass", "SaverWindow"), nullptr);
    expectOneMessage(machine, sessionMessages::window);
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

TEST(Failure, ADisplayThatCannotBeSetUpEndsWithoutAMessage) {
    SessionFixture machine;
    machine.removeSaverDisplayMode();
    EXPECT_EQ(machine.run(), 255);
    // Only the final state is checked, not how often the display was opened, so the test holds
    // whether or not an attempt was counted.
    EXPECT_FALSE(machine.sim.display.opened);
    EXPECT_TRUE(machine.sim.display.frames.empty());
    EXPECT_EQ(FindWindowA("ScrClass", "SaverWindow"), nullptr);
    // Unlike the settings, window and media failures, this one is reported by the exit code alone.
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    EXPECT_EQ(machine.mediaFiles(), storedNames);
}

// A missing track: the display is taken down again and the track that is
// there is left under its own name.
struct MissingTrackCase {
    const char* name;
    const char* removed;
    const char* left;
};

class MissingTrack : public ::testing::TestWithParam<MissingTrackCase> {};

TEST_P(MissingTrack, EndsWithTheMediaMessageAndTheOtherTrackUnderItsName) {
    const MissingTrackCase& c = GetParam();
    SessionFixture machine;
    machine.removeMediaFile(c.removed);
    EXPECT_EQ(machine.run(), 255);
    // The tracks are opened after the display, so a missing one is noticed with the screen already
    // switched and there is something to take down.
    expectTakenDown(machine);
    EXPECT_TRUE(machine.sim.display.frames.empty());
    expectOneMessage(machine, sessionMessages::media);
    // mediaFiles() lists whatever begins with "screen", so a track still called screen0.avi or
    // screen1.wav would show up here and fail the comparison.
    EXPECT_EQ(machine.mediaFiles(), std::set<std::string>{c.left});
}

INSTANTIATE_TEST_SUITE_P(Failure, MissingTrack,
                         ::testing::Values(MissingTrackCase{"SoundTrack", "screen1.dat", "screen0.dat"},
                                           MissingTrackCase{"VideoTrack", "screen0.dat", "screen1.dat"}),
                         [](const ::testing::TestParamInfo<MissingTrackCase>& info) {
                             return std::string(info.param.name);
                         });

// A failed start-up frees what it allocated before the common end: the
// frame buffer and the menu pictures it had loaded.
struct SetUpFailureCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // with a capture would not convert.
    void (*fault)(SessionFixture&);
};

class SetUpFailure : public ::testing::TestWithParam<SetUpFailureCase> {};

TEST_P(SetUpFailure, LeavesNoFrameBufferOrPicturesBehind) {
    SessionFixture machine;
    GetParam().fault(machine);
    EXPECT_EQ(machine.run(), 255);
    // sessionState and menuAssets are global and outlive the session, which is why they can be
    // read after run() has returned.
    EXPECT_EQ(sessionState.frameBuffer, nullptr);
    for (Sprite* sprite : menuAssets.mainMenu) EXPECT_EQ(sprite, nullptr);
    for (Sprite* sprite : menuAssets.helpPanel) EXPECT_EQ(sprite, nullptr);
    EXPECT_EQ(menuAssets.logo, nullptr);
}

// The rows stop the start-up at different depths: a taken class ends it before the display is
// opened, a missing screen1.dat only after that. The clean-up has to cope with whatever part had
// been allocated by then.
INSTANTIATE_TEST_SUITE_P(
    Failure, SetUpFailure,
    ::testing::Values(
        SetUpFailureCase{"WindowClass", [](SessionFixture& m) { m.takeSaverClass(); }},
        SetUpFailureCase{"Display", [](SessionFixture& m) { m.removeSaverDisplayMode(); }},
        SetUpFailureCase{"LastMenuPicture", [](SessionFixture& m) { m.removeMediaFile("l_0000.dat"); }},
        SetUpFailureCase{"SoundTrack", [](SessionFixture& m) { m.removeMediaFile("screen1.dat"); }}),
    [](const ::testing::TestParamInfo<SetUpFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
