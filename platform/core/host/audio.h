// Host audio: the sound device that DirectSound plays on.
//
// Contract:
// - open() opens the host's default output device for interleaved signed
//   16-bit samples at `rate` frames a second and `channels` channels, and
//   answers false when there is no device or it cannot be had; the machine
//   then has no sound device. At most one device is open at a time: a second
//   open() without a close() answers false.
// - Once open() has answered true, the host calls `pull` on a thread of its
//   own (never the program's) each time the device wants more: it must fill
//   exactly `frames` frames, silence where nothing plays, and return
//   promptly; it never calls back into the host. `pull` is owned by the host
//   until close() returns.
// - close() stops the device: when it returns, no `pull` is running and none
//   will start. It is called from the thread that opened the device, never
//   from inside `pull`, and closing a closed device does nothing.
// - periodFrames() is the size of one pull once open, so that the caller can
//   keep its latency small; 0 when closed.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

class HostAudio {
public:
    using Pull = std::function<void(int16_t* samples, int frames)>;

    virtual ~HostAudio() = default;
    virtual bool open(int rate, int channels, Pull pull) = 0;
    virtual void close() = 0;
    virtual int periodFrames() const = 0;
};

}  // namespace platform
