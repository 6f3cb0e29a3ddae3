// The desktop host's sound device on SDL's dummy driver: the period it asks
// for is a stretch of time, not a number of frames.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "desktop/sdl/sdl_audio.h"

namespace {

struct SilentClient : platform::HostAudio::Client {
    void pull(int16_t* samples, int frames) override { std::fill(samples, samples + frames * 2, int16_t{0}); }
    void notice(platform::HostAudio::Notice) override {}
};

struct PeriodCase {
    int rate;
    int frames;  // the largest power of two within 12 ms, 128 at least
};

TEST(SdlAudio, APeriodIsAboutTwelveMillisecondsAtEveryRate) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PeriodCase cases[] = {{8000, 128}, {11025, 128}, {22050, 256}, {44100, 512}, {48000, 512}, {96000, 1024}};
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.rate);
        SilentClient client;
        platform::desktop::SdlAudio audio;
        ASSERT_EQ(audio.open(c.rate, 2, &client), platform::HostAudio::OpenResult::Opened) << SDL_GetError();
        EXPECT_EQ(audio.periodFrames(), c.frames);
        audio.close();
        EXPECT_EQ(audio.periodFrames(), 0);
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
