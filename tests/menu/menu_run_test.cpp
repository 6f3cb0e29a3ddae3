// The menu in real runs of the saver on the sim host: what the user sees on
// the presented frames, what the pointer and the keys do, and what the
// settings hold afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "graphics/tga_loader.h"
#include "menu/menu_controller.h"
#include "registry/registry.h"
#include "sim/sim_machine.h"
#include "support/media_fixtures.h"
#include "support/saver_machine.h"
#include "resources/product.h"

namespace fs = std::filesystem;
using platform::sim::CapturedFrame;
using platform::sim::PixelRgb;
using platform::sim::SimEvents;

namespace {

constexpr const char* settingsKey = product::settingsKey;
constexpr const char* mediaPath = product::mediaFolder;
// Frames for a fade (13 ticks of the 50 ms timer; the sim frame loop sees
// one every second frame) and a margin.
constexpr size_t fadeFrames = 30;

class MenuRun : public ::testing::Test {
protected:
    MenuRun() {
        sim.display.keepFrames = 0;
        sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout] = 600;
        platform::Registry& registry = sim.machine().service<platform::Registry>();
        registry.setString(HKEY_LOCAL_MACHINE, settingsKey, "Media path", mediaPath);
        registry.setDword(HKEY_LOCAL_MACHINE, settingsKey, "Sound volume", 8000);
        registry.setDword(HKEY_LOCAL_MACHINE, settingsKey, "Wait time", 10);
        registry.setString(HKEY_LOCAL_MACHINE, settingsKey, "Version", "2.1");
        const std::string kit = mediaFixture("kit --frames 12 --seconds 2");
        EXPECT_FALSE(kit.empty());
        fs::create_directories(mediaFolder());
        for (const fs::directory_entry& file : fs::directory_iterator(kit))
            fs::copy_file(file.path(), mediaFolder() / file.path().filename());
        // A run that goes on long after its script is ended by a deactivation.
        sim.events.onPump = [this] {
            if (sim.events.pumpCount() == 3000) SimEvents::deactivate()();
        };
    }

    fs::path mediaFolder() const { return fs::path(sim.driveFolder()) / "Program Files/Lirapix/Screen Savers/Mireval 2"; }
    int run() { return sim.run("\"C:\\WINDOWS\\Mireval 2.scr\" /s"); }

    const CapturedFrame& frame(size_t index) const { return sim.display.frames.at(index); }

    // Pixels of the wait number's colour in its rectangle.
    static int waitNumberPixels(const CapturedFrame& shown) {
        int count = 0;
        for (int y = 495; y < 511; ++y)
            for (int x = 512; x < 529; ++x) count += shown.rgb(x, y) == PixelRgb{254, 255, 182};
        return count;
    }

    bool stillRunning = false;
    bool fadedOut = false;

    SaverMachine sim;
};

TEST_F(MenuRun, TheWaitNumberShowsOnlyAboveHalfTheFade) {
    // The fade alpha each frame is drawn with: the menu's state at the last
    // pump before that frame is presented.
    std::vector<int> alphaOfFrame;
    auto watch = sim.events.onPump;
    sim.events.onPump = [&, watch] {
        watch();
        alphaOfFrame.resize(sim.display.presentedCount + 1);
        alphaOfFrame[sim.display.presentedCount] = currentMenuView().alpha;
    };
    sim.events.at(2, SimEvents::key(VK_SPACE));
    sim.events.at(2 + fadeFrames, SimEvents::key(VK_ESCAPE));
    sim.events.at(2 + 2 * fadeFrames, [this] { fadedOut = !menuShown(); });
    sim.events.at(2 + 2 * fadeFrames + 1, SimEvents::key('Q'));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fadedOut);
    ASSERT_GE(sim.display.frames.size(), 2 + 2 * fadeFrames);
    int withNumber = 0, fading = 0;
    for (size_t i = 0; i < 2 + 2 * fadeFrames; ++i) {
        const int alpha = alphaOfFrame.at(i);
        const bool number = waitNumberPixels(frame(i)) > 0;
        EXPECT_EQ(number, alpha > 128) << "frame " << i << " at alpha " << alpha;
        withNumber += number;
        fading += alpha > 0 && alpha < 255;
    }
    EXPECT_GT(withNumber, 0);
    EXPECT_GE(fading, 20);
}

TEST_F(MenuRun, ThePointerMovesOnTheMenuAndAClickOpensTheHelpPanel) {
    sim.events.at(2, SimEvents::key(VK_SPACE));
    // From the centre (400, 300) to the help button (about 215, 495).
    const size_t moved = 2 + fadeFrames;
    sim.events.at(moved, SimEvents::mouseStep(-185, 0));
    sim.events.at(moved, SimEvents::mouseStep(0, 195));
    sim.events.at(moved + 2, SimEvents::mouseButton(0, true));
    sim.events.at(moved + 2, SimEvents::mouseButton(0, false));
    sim.events.at(moved + 6, SimEvents::deactivate());
    EXPECT_EQ(run(), 0);
    // The cursor's grey tip sits on the help button, over the menu bar.
    EXPECT_EQ(frame(moved + 1).rgb(215, 495), (PixelRgb{128, 128, 128}));
    // Where the help panel is opaque, the frames after the click show its
    // colours, whatever video lies under it; before the click they do not.
    Image panel;
    ASSERT_EQ(loadTga(&panel, "C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2\\help_window.dat"), S_OK);
    auto showsPanel = [&](size_t index) {
        int matching = 0, opaque = 0;
        for (uint32_t y = 10; y < panel.height - 10; ++y)
            for (uint32_t x = 10; x < panel.width - 10; ++x) {
                const uint32_t p = panel.pixels[y * panel.width + x];
                if ((p & 0xFF) != 255) continue;
                ++opaque;
                const PixelRgb shown = frame(index).rgb(140 + static_cast<int>(x), 20 + static_cast<int>(y));
                matching += std::abs(shown.red - static_cast<int>(p >> 24)) <= 3 &&
                            std::abs(shown.green - static_cast<int>((p >> 16) & 0xFF)) <= 3 &&
                            std::abs(shown.blue - static_cast<int>((p >> 8) & 0xFF)) <= 3;
            }
        return opaque > 200 && matching > opaque * 9 / 10;
    };
    EXPECT_FALSE(showsPanel(moved + 1));
    EXPECT_TRUE(showsPanel(moved + 5));
}

TEST_F(MenuRun, RightArrowRaisesTheVolumeTheSettingsKeep) {
    sim.events.at(2, SimEvents::key(VK_SPACE));
    sim.events.at(4, SimEvents::key(VK_RIGHT));
    sim.events.at(5, SimEvents::key(VK_RIGHT));
    sim.events.at(2 + fadeFrames, SimEvents::deactivate());
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(sim.storedNumber("Sound volume"), std::optional<DWORD>(9000));
    EXPECT_EQ(sim.storedNumber("Wait time"), std::optional<DWORD>(10));
}

TEST_F(MenuRun, TheWaitSliderSetsTheWaitTimeTheSystemGets) {
    sim.events.at(2, SimEvents::key(VK_SPACE));
    // To the wait track's rightmost column (502, 505).
    sim.events.at(2 + fadeFrames, SimEvents::mouseStep(102, 0));
    sim.events.at(2 + fadeFrames, SimEvents::mouseStep(0, 205));
    sim.events.at(2 + fadeFrames + 1, SimEvents::mouseButton(0, true));
    sim.events.at(2 + fadeFrames + 3, SimEvents::deactivate());
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(sim.storedNumber("Wait time"), std::optional<DWORD>(28));
    EXPECT_EQ(sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout], 28 * 60);
}

TEST_F(MenuRun, SwappedButtonsMakeTheRightButtonPrimary) {
    SimEvents::swapButtons(true)();  // as the user has set it before the saver starts
    sim.events.at(2, SimEvents::key(VK_SPACE));
    // The uninstall button (560, 545).
    sim.events.at(2 + fadeFrames, SimEvents::mouseStep(160, 0));
    sim.events.at(2 + fadeFrames, SimEvents::mouseStep(0, 245));
    sim.events.at(2 + fadeFrames + 1, SimEvents::mouseButton(0, true));
    sim.events.at(2 + fadeFrames + 1, SimEvents::mouseButton(0, false));
    sim.events.at(2 + fadeFrames + 3, [this] { stillRunning = true; });
    sim.events.at(2 + fadeFrames + 4, SimEvents::mouseButton(1, true));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(stillRunning);
    // The uninstall ran: the settings key holds only "Version" = "-1".
    EXPECT_FALSE(sim.storedNumber("Sound volume"));
}

TEST_F(MenuRun, WhileHiddenTheMouseDeviceHearsNothing) {
    sim.events.at(2, SimEvents::mouseStep(30, 0));
    sim.events.at(3, SimEvents::mouseButton(0, true));
    sim.events.at(4, SimEvents::mouseWheel(120));
    sim.events.at(5, [this] { stillRunning = true; });
    sim.events.at(6, SimEvents::key('Q'));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(stillRunning);
}

// A Space or an Esc while the menu fades in changes nothing, with every
// timer of the window delivered by the frame loop: the menu ends fully shown
// and stays so, however long the run goes on.
class KeyDuringTheFadeIn : public MenuRun, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(KeyDuringTheFadeIn, LeavesTheMenuFullyShown) {
    std::vector<MenuView> later;
    sim.events.at(2, SimEvents::key(VK_SPACE));
    sim.events.at(6, SimEvents::key(GetParam()));
    for (size_t at : {2 + 2 * fadeFrames, 2 + 4 * fadeFrames, 2 + 6 * fadeFrames})
        sim.events.at(at, [&later] { later.push_back(currentMenuView()); });
    sim.events.at(3 + 6 * fadeFrames, SimEvents::deactivate());
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(later.size(), 3u);
    for (const MenuView& view : later) {
        EXPECT_TRUE(view.shown);
        EXPECT_EQ(view.alpha, 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyDuringTheFadeIn, ::testing::Values(WPARAM{VK_SPACE}, WPARAM{VK_ESCAPE}),
                         [](const auto& info) { return info.param == VK_SPACE ? "Space" : "Esc"; });

struct MissingCase {
    const char* name;
    const char* file;
};

class MissingPicture : public MenuRun, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingPicture, EndsTheRunWithTheMediaError) {
    fs::remove(mediaFolder() / GetParam().file);
    EXPECT_EQ(run(), 255);
    EXPECT_TRUE(sim.display.frames.empty());
    ASSERT_EQ(sim.dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(sim.dialogs.messageBoxes[0].text, "Screensaver media files not found, try to reinstall it");
}

INSTANTIATE_TEST_SUITE_P(Table, MissingPicture,
                         ::testing::Values(MissingCase{"Base", "base.dat"}, MissingCase{"Authors", "authors.dat"},
                                           MissingCase{"WaitSlider", "regul2.dat"},
                                           MissingCase{"LogoFrame", "l_0000.dat"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
