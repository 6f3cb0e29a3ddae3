// The desktop host's sound device: SDL audio on the default output device.
// SDL converts our 16-bit samples to the device's own format, and
// SDL_AUDIODRIVER picks the driver (disk, for runs without a sound card).
// A device SDL reports stopped (unplugged, its server gone) is told to the
// client as lost, once, from the audio callback.
#pragma once

#include <atomic>

#include "core/host/audio.h"

namespace platform::desktop {

class SdlAudio : public HostAudio {
public:
    ~SdlAudio() override;
    OpenResult open(int rate, int channels, Client* client) override;
    void close() override;
    int periodFrames() const override;
    bool hasDevice() override;

private:
    static void callback(void* self, unsigned char* stream, int bytes);

    Client* client_ = nullptr;
    unsigned device_ = 0;
    int channels_ = 0;
    int period_ = 0;
    std::atomic<bool> lostTold_{false};
};

}  // namespace platform::desktop
