// Host audio: the sound device that DirectSound plays on.
//
// Contract:
// - open() opens the host's default output device for interleaved signed
//   16-bit samples at `rate` frames a second and `channels` channels. It
//   answers NoDevice when there is none, Busy when another program holds
//   it, Refused when it will not play that format; the caller then has no
//   device. At most one device is open at a time: a second open() without a
//   close() answers Refused.
// - Once open() has answered Opened, the host calls `client->pull` on a
//   thread of its own (never the program's) each time the device wants
//   more: it must fill exactly `frames` frames, silence where nothing plays,
//   and return promptly; it never calls back into the host. A host that
//   paces itself by the program (the sim host) may first ask
//   `client->framesReady()` and wait a bounded time for that many frames
//   to be written before it pulls them.
// - `client->notice` tells, on the host's thread and possibly from inside a
//   pull, that the device went away (Lost: it pulls no more; the client
//   closes it and may open() the new default device, from another thread)
//   or that the system stopped the program's playback (Interrupted: the
//   device stays open).
// - `client` is owned by the caller and must outlive the open device.
//   close() stops the device: when it returns, no pull or notice is running
//   and none will start. It is never called from inside `pull` or
//   `notice`; closing a closed device does nothing.
// - periodFrames() is the size of one pull once open, so that the caller can
//   keep its latency small; 0 when closed.
// - hasDevice() tells, without opening anything, whether the host knows an
//   output device (true when it cannot tell); any thread.
#pragma once

#include <climits>
#include <cstdint>

namespace platform {

class HostAudio {
public:
    enum class OpenResult { Opened, NoDevice, Busy, Refused };
    enum class Notice { Lost, Interrupted };

    class Client {
    public:
        virtual ~Client() = default;
        virtual void pull(int16_t* samples, int frames) = 0;
        virtual int framesReady() { return INT_MAX; }
        virtual void notice(Notice notice) = 0;
    };

    virtual ~HostAudio() = default;
    virtual OpenResult open(int rate, int channels, Client* client) = 0;
    virtual void close() = 0;
    virtual int periodFrames() const = 0;
    virtual bool hasDevice() = 0;
};

}  // namespace platform
