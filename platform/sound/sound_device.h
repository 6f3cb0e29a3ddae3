// The machine's sound device as DirectSound uses it: the host audio device,
// opened at the primary buffer's format while a DirectSound object lives,
// and the secondary buffers it mixes.
//
// The host's audio thread mixes in pull(); the program's threads add,
// remove, lock and play buffers. lock() guards the buffers' state; the host
// device is opened and closed under a lock of its own, never held by pull,
// as closing waits for a running pull. A lost device is reopened on a thread
// of the device's own; where that fails the buffers are lost, and Lock and
// Play try again through reopen().
//
// pull allocates nothing: its mix is sized when the device opens (a request
// longer than that is mixed in pieces), and the list of events it sets is
// reserved, for every notification of every buffer, when a buffer is added
// or its notifications change (reserveSignals).
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/machine.h"
#include "sound/sound_buffer.h"
#include "sound/wave_mixer.h"

namespace platform {

class SoundDevice : public MachineService, public HostAudio::Client {
public:
    SoundDevice();
    ~SoundDevice() override;

    // A DirectSound object comes and goes: the first opens the device at
    // 22050 Hz stereo, the last closes it and prints the underrun count.
    HRESULT acquire();
    void release();
    // Reopens the device at a new format; the old one stays on failure.
    HRESULT setFormat(int rate, int channels);
    // True when the device is open again, or was.
    bool reopen();
    // True when the machine has a sound device (for wave-out).
    bool present();

    void add(const std::shared_ptr<SoundBuffer>& buffer);
    // Makes room for every event the buffers' notifications can set in one
    // pull; call after changing them, outside lock().
    void reserveSignals();
    void remove(const std::shared_ptr<SoundBuffer>& buffer);
    std::mutex& lock() { return lock_; }
    bool deviceOpen() const { return open_; }  // under lock()
    unsigned underruns() const { return underruns_; }
    // Sets the events, outside any lock.
    static void signal(const std::vector<HANDLE>& events);

    void pull(int16_t* samples, int frames) override;
    int framesReady() override;
    void notice(HostAudio::Notice notice) override;

private:
    void sizeMix();
    void reopenAfterLoss();
    void joinReopener();
    void markLost();
    void stopAll(bool lose);

    HostAudio& host_;
    WaveMixer& mixer_;
    std::mutex openLock_;  // host open and close
    std::mutex lock_;      // what follows
    std::vector<std::shared_ptr<SoundBuffer>> buffers_;
    std::vector<int32_t> mix_;  // at least a host period of frames
    std::mutex signalsLock_;     // pull's list of events to set; taken before lock_
    std::vector<HANDLE> signals_;
    int rate_ = 22050;
    int channels_ = 2;
    bool open_ = false;
    int objects_ = 0;
    unsigned underruns_ = 0;
    std::mutex reopenerLock_;  // the reopener thread's handle
    std::thread reopener_;
};

}  // namespace platform
