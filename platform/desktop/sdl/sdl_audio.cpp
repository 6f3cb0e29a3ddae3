#include "desktop/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <cstdint>

namespace platform::desktop {

namespace {
// Small, so that a volume change is heard within a few milliseconds.
constexpr int requestedPeriod = 512;
}  // namespace

SdlAudio::~SdlAudio() { close(); }

bool SdlAudio::open(int rate, int channels, Pull pull) {
    if (device_ || rate <= 0 || channels <= 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    pull_ = std::move(pull);
    channels_ = channels;
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = requestedPeriod;
    wanted.callback = &SdlAudio::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device_) {
        pull_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    period_ = obtained.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    period_ = 0;
    pull_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::periodFrames() const { return period_; }

void SdlAudio::callback(void* self, unsigned char* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const int frames = bytes / (2 * audio->channels_);
    audio->pull_(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace platform::desktop
