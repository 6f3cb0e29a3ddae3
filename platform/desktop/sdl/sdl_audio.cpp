#include "desktop/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

#include "desktop/sdl/sdl_context.h"

namespace platform::desktop {

namespace {
// About 12 ms of sound whatever the rate (the largest power of two of frames
// within it, as SDL's drivers prefer): a volume change is heard within a few
// milliseconds, and a close, which waits out the device thread's current
// periods, is as quick at 22050 Hz as at 44100 Hz.
constexpr int periodMilliseconds = 12;
constexpr int smallestPeriod = 128;
constexpr int largestPeriod = 8192;  // fits SDL's 16-bit count at any rate

int periodFor(int rate) {
    const int64_t within = static_cast<int64_t>(rate) * periodMilliseconds / 1000;
    int frames = smallestPeriod;
    while (frames < largestPeriod && frames * 2 <= within) frames *= 2;
    return frames;
}
}  // namespace

SdlAudio::~SdlAudio() { close(); }

HostAudio::OpenResult SdlAudio::open(int rate, int channels, Client* client) {
    if (device_ || rate <= 0 || channels <= 0 || channels > 8 || !client) return OpenResult::Refused;
    if (startSubsystems(SDL_INIT_AUDIO) != 0) return OpenResult::NoDevice;
    client_ = client;
    channels_ = channels;
    lostTold_ = false;
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(periodFor(rate));
    wanted.callback = &SdlAudio::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Without "allowed changes" SDL converts to the device's own format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device_) {
        client_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return OpenResult::NoDevice;
    }
    period_ = obtained.samples;
    SDL_PauseAudioDevice(device_, 0);
    return OpenResult::Opened;
}

void SdlAudio::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    period_ = 0;
    client_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::periodFrames() const { return period_; }

bool SdlAudio::hasDevice() {
    if (startSubsystems(SDL_INIT_AUDIO) != 0) return false;
    // -1: the driver cannot list its devices (the disk driver, for one).
    const bool found = SDL_GetNumAudioDevices(0) != 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return found;
}

void SdlAudio::callback(void* self, unsigned char* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    // A disconnected device still runs its callback at the device's pace;
    // it is silence from then on, and the client hears of it once.
    if (SDL_GetAudioDeviceStatus(audio->device_) == SDL_AUDIO_STOPPED) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        if (!audio->lostTold_.exchange(true)) audio->client_->notice(Notice::Lost);
        return;
    }
    const int frames = bytes / (2 * audio->channels_);
    audio->client_->pull(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace platform::desktop
