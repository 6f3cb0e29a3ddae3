// The wave-out level through the mixer: the raise notes every channel of
// the line, however many, and sets the maximum, the restore gives each
// channel its own level back, and nothing is written when nothing could be
// read. Each wave-out open is matched by its close, whatever fails between.
#include "sound/wave_volume.h"

#include <gmock/gmock.h>

#include <numeric>
#include <vector>

#include "sim/sim_machine.h"
#include "sound/wave_mixer.h"
#include "sound/wave_out_handles.h"

namespace {

std::vector<UINT> received;
std::vector<HWAVEOUT> devices;  // the handle of each notice, in order

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_WOM_OPEN || message == MM_WOM_CLOSE) {
        received.push_back(message);
        devices.push_back(reinterpret_cast<HWAVEOUT>(wParam));
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class WaveVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.audio.present = true;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = recordingProc;
        windowClass.lpszClassName = "WaveVolumeTest";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "WaveVolumeTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }

    platform::WaveMixer& mixer() { return platform::machine().service<platform::WaveMixer>(); }
    void configure(const platform::WaveMixerSetup& setup) { mixer().configure(setup); }
    std::vector<DWORD> levels() { return mixer().levels(); }

    platform::sim::SimMachine sim;
    HWND window = nullptr;
    WaveLevels saved = {};
};

platform::WaveMixerSetup line(std::vector<DWORD> levels, DWORD maximum = 65535) {
    platform::WaveMixerSetup setup;
    setup.levels = std::move(levels);
    setup.maximum = maximum;
    return setup;
}

TEST_F(WaveVolumeTest, EachChannelGetsItsOwnLevelBack) {
    configure(line({30000, 20000}));
    EXPECT_EQ(raiseWaveVolume(window, &saved), 1);
    ASSERT_EQ(saved.count, 2u);
    EXPECT_EQ(saved.levels[0], 30000u);
    EXPECT_EQ(saved.levels[1], 20000u);
    EXPECT_THAT(levels(), ::testing::ElementsAre(65535u, 65535u));
    EXPECT_EQ(restoreWaveVolume(window, saved), 1);
    EXPECT_THAT(levels(), ::testing::ElementsAre(30000u, 20000u)) << "the balance is kept";
}

// More channels than a stereo pair, or the eight of a 7.1 line: every one
// is raised and restored, and the writes name the line's own count (the
// mixer takes a single value for all, so a short count would show).
TEST_F(WaveVolumeTest, EveryChannelOfATenChannelLineIsRaisedAndRestored) {
    std::vector<DWORD> ten(10);
    std::iota(ten.begin(), ten.end(), 1000u);
    configure(line(ten));
    EXPECT_EQ(raiseWaveVolume(window, &saved), 1);
    ASSERT_EQ(saved.count, 10u);
    EXPECT_EQ(levels(), std::vector<DWORD>(10, 65535u));
    EXPECT_EQ(restoreWaveVolume(window, saved), 1);
    EXPECT_EQ(levels(), ten);
}

TEST_F(WaveVolumeTest, AMonoLineReadsAndWritesOneValueInItsOwnRange) {
    configure(line({700}, 1000));
    EXPECT_EQ(raiseWaveVolume(window, &saved), 1);
    ASSERT_EQ(saved.count, 1u);
    EXPECT_EQ(saved.levels[0], 700u);
    EXPECT_THAT(levels(), ::testing::ElementsAre(1000u));
    restoreWaveVolume(window, saved);
    EXPECT_THAT(levels(), ::testing::ElementsAre(700u));
}

TEST_F(WaveVolumeTest, AFailedReadRaisesNothingAndRestoresNothing) {
    platform::WaveMixerSetup setup = line({30000, 20000});
    setup.readFails = true;
    configure(setup);
    EXPECT_EQ(raiseWaveVolume(window, &saved), 1);
    EXPECT_EQ(saved.count, 0u);
    EXPECT_THAT(levels(), ::testing::ElementsAre(30000u, 20000u)) << "never left at full";
    EXPECT_EQ(restoreWaveVolume(window, saved), 1);
    EXPECT_THAT(levels(), ::testing::ElementsAre(30000u, 20000u));
}

struct MissingCase {
    const char* name;
    bool hasMixer, opens, hasControl, disabled;
    int opened;  // what both calls return
};

class MissingPart : public WaveVolumeTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    // The sim mixer with the case's part missing, over a line at 30000, 20000.
    void configureCase() {
        const MissingCase& c = GetParam();
        platform::WaveMixerSetup setup = line({30000, 20000});
        setup.hasMixer = c.hasMixer;
        setup.opens = c.opens;
        setup.hasVolumeControl = c.hasControl;
        setup.controlDisabled = c.disabled;
        configure(setup);
    }
};

TEST_P(MissingPart, ChangesNothing) {
    const MissingCase& c = GetParam();
    configureCase();
    EXPECT_EQ(raiseWaveVolume(window, &saved), c.opened);
    EXPECT_EQ(saved.count, 0u);
    EXPECT_EQ(restoreWaveVolume(window, saved), c.opened);
    EXPECT_THAT(levels(), ::testing::ElementsAre(30000u, 20000u));
}

// Whatever the mixer does, each call's wave-out device is closed again
// before it returns: its window hears the open, then the close of the same
// device, and the device is no longer open.
TEST_P(MissingPart, EachWaveOutOpenIsMatchedByItsClose) {
    configureCase();
    received.clear();
    devices.clear();
    raiseWaveVolume(window, &saved);
    restoreWaveVolume(window, saved);
    EXPECT_THAT(received, ::testing::ElementsAre(MM_WOM_OPEN, MM_WOM_CLOSE, MM_WOM_OPEN, MM_WOM_CLOSE));
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0], devices[1]);
    EXPECT_EQ(devices[2], devices[3]);
    for (HWAVEOUT device : devices) EXPECT_FALSE(platform::waveOutIsOpen(device));
}

INSTANTIATE_TEST_SUITE_P(Mixer, MissingPart,
                         ::testing::Values(MissingCase{"NoMixer", false, true, true, false, 0},
                                           MissingCase{"MixerCannotOpen", true, false, true, false, 0},
                                           MissingCase{"NoVolumeControl", true, true, false, false, 1},
                                           MissingCase{"DisabledControl", true, true, true, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveVolumeTest, WithoutADeviceNothingOpens) {
    sim.audio.present = false;
    configure(line({30000, 20000}));
    EXPECT_EQ(raiseWaveVolume(window, &saved), 0);
    EXPECT_EQ(restoreWaveVolume(window, saved), 0);
    EXPECT_THAT(levels(), ::testing::ElementsAre(30000u, 20000u));
}

TEST_F(WaveVolumeTest, TheCallbackWindowHearsTheDeviceOpenAndCloseEachTime) {
    received.clear();
    raiseWaveVolume(window, &saved);
    restoreWaveVolume(window, saved);  // the mixer window's class exists by now
    EXPECT_THAT(received, ::testing::ElementsAre(MM_WOM_OPEN, MM_WOM_CLOSE, MM_WOM_OPEN, MM_WOM_CLOSE));
}

// On every host the line is the program's own level: a gain on what its
// buffers play, per channel.
TEST_F(WaveVolumeTest, TheLineIsAGainOnTheProgramsOwnOutput) {
    configure(line({65535, 0}));
    EXPECT_FLOAT_EQ(mixer().gain(0, 2), 1.0f);
    EXPECT_FLOAT_EQ(mixer().gain(1, 2), 0.0f);
    configure(line({32768}));
    EXPECT_NEAR(mixer().gain(1, 2), 0.5f, 0.001f) << "a mono line sets every channel";
}

}  // namespace
