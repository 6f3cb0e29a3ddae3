/*
 * Puts together a simulated machine on which the saver works, lets a test spoil it, runs the saver
 * and reads back what it left. The constructor writes the registry values, copies generated media
 * into a real host folder behind the simulated drive, and hangs a watchdog on the message pump.
 * The fault methods then change that same state, partly through the machine's services and partly
 * as plain file operations, so they must be called before run() to affect its start-up. The
 * reading methods look at the folder and at the sim's recordings, and some tests also call them
 * from an event in the middle of a run.
 */
#include "session/session_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kernel/process.h"
#include "modules/directx_installation.h"
#include "display/display_adapter.h"
#include "media/installed_codecs.h"
#include "registry/registry.h"
#include "support/frame_number.h"
#include "support/media_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Long after every scripted end (a pass of the frame loop pumps once or
// twice): the run is ended by a key, then given up. Counted in pumps, so
// that a run that no longer presents anything is caught too.
constexpr size_t runawayPumps = 1000;
// Counted from the same start as runawayPumps, so the key has another 1000 pumps to work. It must
// stay the larger of the two, or the process would be aborted before the key was tried.
constexpr size_t hopelessPumps = 2000;

}  // namespace

SessionFixture::SessionFixture() {
    sim.display.keepFrames = 60;
    // In seconds: 600 is 10 minutes, the same as the stored "Wait time". A test that must tell the
    // two apart has to set another timeout.
    sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout] = 600;
    installSettings();
    installMedia();
    // Nothing here installs the codec; this checks that the sim brings it, since otherwise each
    // ordinary run would stop at the download prompt.
    EXPECT_TRUE(sim.machine().service<platform::InstalledCodecs>().installed("divx"));
    watchTheRun();
}

void SessionFixture::installSettings() {
    platform::Registry& registry = sim.machine().service<platform::Registry>();
    registry.setString(HKEY_LOCAL_MACHINE, settingsKey, "Media path", mediaPath);
    registry.setDword(HKEY_LOCAL_MACHINE, settingsKey, "Sound volume", 8000);
    registry.setDword(HKEY_LOCAL_MACHINE, settingsKey, "Wait time", 10);
    registry.setString(HKEY_LOCAL_MACHINE, settingsKey, "Version", "2.1");
}

void SessionFixture::installMedia() {
    std::string kit = mediaFixture("kit --frames " + std::to_string(videoFrames) + " --seconds 2");
    // Returns from this method only; the constructor carries on, with the failure recorded and the
    // media folder left unfilled.
    ASSERT_FALSE(kit.empty()) << "the media generator failed";
    // copy_file does not create folders, so the whole path has to exist before the copying starts.
    fs::create_directories(mediaHostFolder());
    // The two tracks and the menu's pictures.
    for (const fs::directory_entry& file : fs::directory_iterator(kit))
        fs::copy_file(file.path(), fs::path(mediaHostFolder()) / file.path().filename());
}

void SessionFixture::watchTheRun() {
    // The callback keeps a pointer to this object, so a fixture has to stay where it was
    // constructed.
    sim.events.onPump = [this] {
        size_t pumps = sim.events.pumpCount();
        // abort() takes down the whole test program, including tests still to come, so the failure
        // is reported first.
        if (pumps > hopelessPumps) {
            ADD_FAILURE() << "the run did not end";
            std::abort();
        }
        // The flag makes this happen once, at pump 1001; without it each later pump would add
        // another failure and another key.
        if (pumps > runawayPumps && !endedByWatch_) {
            endedByWatch_ = true;
            ADD_FAILURE() << "the run was still going after " << runawayPumps << " pumps";
            // key() only builds the action; the second pair of parentheses carries it out at once.
            platform::sim::SimEvents::key('Q')();
        }
    };
}

std::string SessionFixture::mediaHostFolder() const {
    return sim.driveFolder() + "/Program Files/Lirapix/Screen Savers/Mireval 2";
}

// The program's path contains spaces, so it is quoted to remain one argument in front of the
// switches.
int SessionFixture::run(const std::string& switches) { return sim.run("\"C:\\WINDOWS\\Mireval 2.scr\" " + switches); }

void SessionFixture::removeSetting(const char* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, settingsKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

void SessionFixture::leaveUninstalledSettings() {
    for (const char* name : {"Media path", "Sound volume", "Wait time"}) removeSetting(name);
    platform::Registry& registry = sim.machine().service<platform::Registry>();
    // Written as two raw bytes with no terminating zero, so the run must go by the value's length
    // when it reads this string.
    registry.setValue(HKEY_LOCAL_MACHINE, settingsKey, "Version", REG_SZ, {'-', '1'});
}

void SessionFixture::removeMediaFile(const char* name) { fs::remove(fs::path(mediaHostFolder()) / name); }

void SessionFixture::replaceVideo(const std::string& numberedOptions) {
    std::string video = mediaFixture("numbered " + numberedOptions);
    ASSERT_FALSE(video.empty()) << "the media generator failed";
    // screen0.dat is already there from the constructor, and copy_file would throw without
    // overwrite_existing.
    fs::copy_file(video, fs::path(mediaHostFolder()) / "screen0.dat", fs::copy_options::overwrite_existing);
}

void SessionFixture::replaceMediaFile(const char* name, const std::string& generatorArgs) {
    std::string file = mediaFixture(generatorArgs);
    ASSERT_FALSE(file.empty()) << "the media generator failed";
    fs::copy_file(file, fs::path(mediaHostFolder()) / name, fs::copy_options::overwrite_existing);
}

void SessionFixture::renameMediaFile(const char* from, const char* to) {
    fs::rename(fs::path(mediaHostFolder()) / from, fs::path(mediaHostFolder()) / to);
}

void SessionFixture::installDirectX6() {
    platform::DirectXInstallation& directX = sim.machine().service<platform::DirectXInstallation>();
    directX.hasDirectDraw7 = false;
    directX.hasDirectMusic = false;
}

void SessionFixture::removeVideoCodec() { sim.machine().service<platform::InstalledCodecs>().uninstall("divx"); }

void SessionFixture::takeSaverClass() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    // A class is identified by its name together with its module, so this has to be the instance
    // the saver registers under for the second registration to fail.
    windowClass.hInstance = platform::programInstance();
    windowClass.lpszClassName = "ScrClass";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
}

void SessionFixture::removeSaverDisplayMode() {
    // Replaces the whole list, leaving 1024 x 768 as the one mode on offer.
    sim.machine().service<platform::DisplayAdapter>().modes = {{1024, 768, 32, 60}};
}

// The prefix matches stored and playing names alike, so a track that was not renamed back is seen.
// The set sorts the names, which makes the folder's own order irrelevant.
std::set<std::string> SessionFixture::mediaFiles() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(mediaHostFolder()))
        if (entry.path().filename().string().starts_with("screen")) names.insert(entry.path().filename().string());
    return names;
}

std::vector<int> SessionFixture::shownFrameNumbers() const {
    // The row length passed along is in bytes: a frame 800 wide at 32 bits gives 800 * 32 / 8 =
    // 3200.
    std::vector<int> numbers;
    for (const platform::sim::CapturedFrame& frame : sim.display.frames)
        numbers.push_back(readFrameNumber(frame.pixels.data(), frame.width, frame.height,
                                          frame.width * frame.bitsPerPixel / 8, frame.bitsPerPixel, false));
    return numbers;
}

// There is no lookup here: the method tries to register the same name for the same module and
// takes a refusal to mean that the class exists.
bool SessionFixture::saverClassRegistered() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = platform::programInstance();
    windowClass.lpszClassName = "ScrClass";
    if (RegisterClassA(&windowClass) != 0) {
        // Undoes the probe; otherwise the next call would find the probe's own class and answer
        // true.
        UnregisterClassA("ScrClass", platform::programInstance());
        return false;
    }
    return true;
}

std::vector<std::string> SessionFixture::messageTexts() const {
    std::vector<std::string> texts;
    for (const platform::sim::ShownMessageBox& box : sim.dialogs.messageBoxes) texts.push_back(box.text);
    return texts;
}
