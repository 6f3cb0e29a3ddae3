// The desktop host's sound device: SDL audio on the default output device.
// SDL converts our 16-bit samples to the device's own format, and
// SDL_AUDIODRIVER picks the driver (disk, for runs without a sound card).
#pragma once

#include "core/host/audio.h"

namespace platform::desktop {

class SdlAudio : public HostAudio {
public:
    ~SdlAudio() override;
    bool open(int rate, int channels, Pull pull) override;
    void close() override;
    int periodFrames() const override;

private:
    static void callback(void* self, unsigned char* stream, int bytes);

    Pull pull_;
    unsigned device_ = 0;
    int channels_ = 0;
    int period_ = 0;
};

}  // namespace platform::desktop
