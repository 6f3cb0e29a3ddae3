// A change of a buffer's volume on the sim's virtual device: the level moves
// over about 10 ms, so no step between neighbouring samples is larger than
// the ramp's slope allows, and it then holds the new level exactly; the
// volume reads back as it was set.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sim/sim_machine.h"

namespace {

constexpr int rate = 44100;
constexpr int level = 20000;  // the buffer holds this one value throughout
constexpr int rampFrames = rate / 100;

double gainOf(LONG volume) { return std::pow(10.0, volume / 2000.0); }

struct RampCase {
    const char* name;
    LONG from;
    LONG to;
};

class VolumeRamp : public testing::TestWithParam<RampCase> {
protected:
    void SetUp() override {
        sim.audio.present = true;
        ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
        ASSERT_EQ(sound->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY), DS_OK);
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
        DSBUFFERDESC primaryDesc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
        ASSERT_EQ(sound->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
        ASSERT_EQ(primary->SetFormat(&format), DS_OK);
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, rate * 4, 0, &format};
        ASSERT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        void* region = nullptr;
        void* second = nullptr;
        DWORD bytes = 0, secondBytes = 0;
        ASSERT_EQ(buffer->Lock(0, rate * 4, &region, &bytes, &second, &secondBytes, 0), DS_OK);
        std::fill_n(static_cast<int16_t*>(region), bytes / 2, int16_t(level));
        ASSERT_EQ(buffer->Unlock(region, bytes, second, secondBytes), DS_OK);
    }
    void TearDown() override {
        if (buffer) buffer->Release();
        if (primary) primary->Release();
        if (sound) sound->Release();
    }

    void play(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 5) {
            sim.clock.advance(5);
            ASSERT_TRUE(sim.audio.catchUp());
        }
    }

    platform::sim::SimMachine sim;
    IDirectSound* sound = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
};

TEST_P(VolumeRamp, MovesOverTenMillisecondsWithoutAStepBeyondItsSlope) {
    const RampCase& c = GetParam();
    ASSERT_EQ(buffer->SetVolume(c.from), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    play(100);
    const size_t before = sim.audio.heard().size();
    ASSERT_EQ(buffer->SetVolume(c.to), DS_OK);
    LONG read = 1;
    ASSERT_EQ(buffer->GetVolume(&read), DS_OK);
    EXPECT_EQ(read, c.to) << "the volume reads back as set";
    play(100);
    const std::vector<int16_t> heard = sim.audio.heard();
    ASSERT_GT(heard.size(), before + 2 * size_t(rate) / 20);

    const double oldLevel = level * gainOf(c.from), newLevel = level * gainOf(c.to);
    // A sample may round either way on each side of a step.
    const double slope = std::fabs(newLevel - oldLevel) / rampFrames + 1.0;
    int largest = 0;
    // The ramp runs from the last sample at the old level, at most the one
    // before the change, to the first of those at the new level.
    size_t lastOld = 0, firstNew = heard.size();
    for (size_t i = 2; i < heard.size(); i += 2) {
        largest = std::max(largest, std::abs(heard[i] - heard[i - 2]));
        EXPECT_EQ(heard[i], heard[i + 1]) << "the channels move together";
        if (i <= before && std::abs(heard[i] - oldLevel) <= 1) lastOld = i;
    }
    for (size_t i = heard.size(); i > before; i -= 2)
        if (std::abs(heard[i - 2] - newLevel) > 1) {
            firstNew = i;
            break;
        }
    EXPECT_LE(largest, slope) << "a step of " << largest << " where the ramp allows " << slope;
    EXPECT_NEAR(heard.back(), newLevel, 1.0) << "the new level is reached";
    const double rampMs = (double(firstNew) - double(lastOld)) / 2 * 1000.0 / rate;
    EXPECT_GE(rampMs, 8.0);
    EXPECT_LE(rampMs, 12.0);

}

INSTANTIATE_TEST_SUITE_P(Changes, VolumeRamp,
                         testing::Values(RampCase{"FullToSilent", 0, -10000}, RampCase{"SilentToFull", -10000, 0},
                                         RampCase{"OneMenuStepDownFromFull", 0, -100},
                                         RampCase{"SixDecibelsUp", -1200, -600}),
                         [](const testing::TestParamInfo<RampCase>& info) { return std::string(info.param.name); });

}  // namespace
