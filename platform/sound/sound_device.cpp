/*
 * Keeps the host device open while DirectSound objects exist and mixes the playing buffers into
 * its 16-bit output. In pull, buffers add into mix_, the wave mixer's gain is applied, the sum is
 * clamped, and then the collected events are set. openLock_ and signalsLock_ are each taken before
 * lock_, and events are set only once lock_ is free. A notice other than Interrupted starts a
 * thread that closes and reopens the host, and the buffers are lost if that fails.
 */
#include "sound/sound_device.h"

#include <algorithm>
#include <cstdio>

#include "win/kernel.h"

namespace platform {

namespace {
constexpr int defaultRate = 22050;
constexpr int defaultChannels = 2;
constexpr size_t mixFrames = 4096;  // before the host tells its period
constexpr size_t mostChannels = 2;

HRESULT openError(HostAudio::OpenResult result) {
    switch (result) {
    case HostAudio::OpenResult::Opened: return DS_OK;
    case HostAudio::OpenResult::Busy: return DSERR_ALLOCATED;
    case HostAudio::OpenResult::Refused: return DSERR_BADFORMAT;
    case HostAudio::OpenResult::NoDevice: break;
    }
    // NoDevice leaves the switch to end here, as would a value outside the enumeration.
    return DSERR_NODRIVER;
}
}  // namespace

SoundDevice::SoundDevice()
    : host_(*machine().host().audio), mixer_(machine().service<WaveMixer>()), mix_(mixFrames * mostChannels) {}

// Under lock_, once the host is open: room for a whole period.
void SoundDevice::sizeMix() {
    // The buffer only grows: a period of 1024 stereo frames needs 2048 samples and keeps the
    // initial 8192. At least one whole frame must fit, or pull would take pieces of 0 frames and
    // loop forever.
    const size_t wanted = static_cast<size_t>(std::max(host_.periodFrames(), 1)) * static_cast<size_t>(channels_);
    if (mix_.size() < wanted) mix_.resize(wanted);
}

SoundDevice::~SoundDevice() {
    // The reopener uses this object and takes openLock_, so it has to finish before that lock is
    // taken here.
    joinReopener();
    std::lock_guard<std::mutex> opening(openLock_);
    host_.close();
}

void SoundDevice::signal(const std::vector<HANDLE>& events) {
    for (HANDLE event : events) SetEvent(event);
}

HRESULT SoundDevice::acquire() {
    std::lock_guard<std::mutex> opening(openLock_);
    // Only the first object opens the host; later ones share the device in whatever format and
    // state it has. A failed open leaves the count at 0, so the next acquire tries again.
    if (objects_ > 0) {
        ++objects_;
        return DS_OK;
    }
    const auto result = host_.open(defaultRate, defaultChannels, this);
    if (result != HostAudio::OpenResult::Opened) return openError(result);
    std::lock_guard<std::mutex> guard(lock_);
    rate_ = defaultRate;
    channels_ = defaultChannels;
    open_ = true;
    sizeMix();
    underruns_ = 0;
    ++objects_;
    return DS_OK;
}

void SoundDevice::joinReopener() {
    std::lock_guard<std::mutex> guard(reopenerLock_);
    if (reopener_.joinable()) reopener_.join();
}

void SoundDevice::release() {
    // Joining under openLock_ would deadlock, as the reopener takes that lock itself.
    joinReopener();
    std::lock_guard<std::mutex> opening(openLock_);
    // A release at a count of 0 is ignored, and one that leaves other objects alive goes no
    // further.
    if (objects_ == 0 || --objects_ > 0) return;
    // lock_ must not be held here: closing waits for a running pull, and pull needs lock_.
    host_.close();
    unsigned counted = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        open_ = false;
        counted = underruns_;
    }
    char line[64];
    std::snprintf(line, sizeof line, "DirectSound: %u underruns\n", counted);
    OutputDebugStringA(line);
}

HRESULT SoundDevice::setFormat(int rate, int channels) {
    std::lock_guard<std::mutex> opening(openLock_);
    int oldRate = 0, oldChannels = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The format alone is not enough to return early: a closed device is opened again even at
        // its present format.
        if (rate == rate_ && channels == channels_ && open_) return DS_OK;
        oldRate = rate_;
        oldChannels = channels_;
    }
    host_.close();
    const auto result = host_.open(rate, channels, this);
    std::lock_guard<std::mutex> guard(lock_);
    if (result == HostAudio::OpenResult::Opened) {
        rate_ = rate;
        channels_ = channels;
        open_ = true;
        sizeMix();
        return DS_OK;
    }
    // Going back to the old format needs no change to rate_ and channels_, which still hold it.
    // The caller gets the first open's error even when this one succeeds.
    open_ = host_.open(oldRate, oldChannels, this) == HostAudio::OpenResult::Opened;
    if (open_) sizeMix();
    return openError(result);
}

bool SoundDevice::reopen() {
    std::lock_guard<std::mutex> opening(openLock_);
    int rate = 0, channels = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (open_) return true;
        rate = rate_;
        channels = channels_;
    }
    // Without a DirectSound object nothing is opened and the answer is false.
    if (objects_ == 0 || host_.open(rate, channels, this) != HostAudio::OpenResult::Opened) return false;
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    sizeMix();
    return true;
}

bool SoundDevice::present() {
    std::lock_guard<std::mutex> opening(openLock_);
    return objects_ > 0 || host_.hasDevice();
}

void SoundDevice::add(const std::shared_ptr<SoundBuffer>& buffer) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        buffers_.push_back(buffer);
    }
    // Called after lock_ is released, because reserveSignals takes signalsLock_ first and then
    // lock_, which is not recursive.
    reserveSignals();
}

void SoundDevice::reserveSignals() {
    std::lock_guard<std::mutex> scratch(signalsLock_);
    size_t most = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A notification at the start of playback can fire again as the
        // cursor comes round within the same pull; a buffer that ends sets
        // its stop events.
        for (const auto& buffer : buffers_) most += 2 * buffer->notifications.size() + buffer->stopEvents.size();
    }
    // A single buffer with 2 notifications and 1 stop event needs room for 5 handles. Holding
    // signalsLock_ keeps pull away from the list while its storage may move.
    signals_.reserve(most);
}

void SoundDevice::remove(const std::shared_ptr<SoundBuffer>& buffer) {
    std::vector<HANDLE> signals;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Stopped while still under lock_, so that no pull can mix the buffer between its stop and
        // its removal.
        buffer->stop(signals);
        buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
    }
    signal(signals);
}

void SoundDevice::pull(int16_t* samples, int frames) {
    std::lock_guard<std::mutex> scratch(signalsLock_);
    for (int done = 0; done < frames;) {
        signals_.clear();
        int piece = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            const int channels = channels_;
            // With 8192 samples of stereo mix, a request for 10000 frames is done in pieces of
            // 4096, 4096 and 1808.
            piece = std::min(frames - done, static_cast<int>(mix_.size() / static_cast<size_t>(channels)));
            const size_t count = static_cast<size_t>(piece) * channels;
            std::fill_n(mix_.begin(), count, 0);
            for (auto& buffer : buffers_)
                if (buffer->playing) buffer->mixInto(mix_.data(), piece, channels, rate_, signals_, underruns_);
            int16_t* out = samples + static_cast<size_t>(done) * channels;
            for (int ch = 0; ch < channels; ++ch) {
                // The gain is read once per channel and piece, so a new level takes effect at the
                // next piece at the latest.
                const float gain = mixer_.gain(ch, channels);
                for (size_t i = static_cast<size_t>(ch); i < count; i += static_cast<size_t>(channels)) {
                    const float value =
                        gain == 1.0f ? static_cast<float>(mix_[i]) : static_cast<float>(mix_[i]) * gain;
                    // Clamping comes after the gain: a sum of 40000 becomes 20000 at gain 0.5 but
                    // 32767 at full. It must precede the cast, since converting a float outside
                    // the target's range is undefined.
                    out[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
                }
            }
        }
        // Set for each piece, after lock_ is released, so a woken thread can lock the buffers at
        // once.
        signal(signals_);
        done += piece;
    }
}

int SoundDevice::framesReady() {
    std::lock_guard<std::mutex> guard(lock_);
    uint64_t ready = UINT64_MAX;
    for (auto& buffer : buffers_) {
        // Only playing buffers with notifications limit the answer; with none of them it stays at
        // its maximum and is returned as INT32_MAX.
        if (!buffer->playing || buffer->notifications.empty()) continue;
        // Converts bytes to buffer frames and those to device frames: 4410 bytes in 2-byte blocks
        // at 11025 Hz are 2205 frames, or 4410 at a device rate of 22050. Multiplying before
        // dividing keeps the precision.
        const uint64_t frames = buffer->bytesReady() / buffer->format.nBlockAlign * static_cast<uint64_t>(rate_) /
                                buffer->format.nSamplesPerSec;
        ready = std::min(ready, frames);
    }
    return ready > INT32_MAX ? INT32_MAX : static_cast<int>(ready);
}

void SoundDevice::stopAll(bool lose) {
    std::vector<HANDLE> signals;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& buffer : buffers_) {
            // A lost buffer tells so through its stop event, also when it
            // had stopped before: a waiting program then finds it lost.
            buffer->stop(signals, lose);
            if (lose) buffer->lost = true;
        }
        if (lose) open_ = false;
    }
    signal(signals);
}

void SoundDevice::reopenAfterLoss() {
    bool reopened = false;
    {
        std::lock_guard<std::mutex> opening(openLock_);
        host_.close();
        int rate = 0, channels = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            rate = rate_;
            channels = channels_;
        }
        reopened = objects_ > 0 && host_.open(rate, channels, this) == HostAudio::OpenResult::Opened;
        if (reopened) {
            std::lock_guard<std::mutex> guard(lock_);
            sizeMix();
        }
    }
    // Runs after openLock_ is released. A successful reopen leaves the buffers' playing state and
    // cursors alone.
    if (!reopened) stopAll(true);
}

void SoundDevice::notice(HostAudio::Notice notice) {
    if (notice == HostAudio::Notice::Interrupted) {
        stopAll(false);
        return;
    }
    // Called on the host's thread, maybe inside a pull: the device is
    // closed and opened again from a thread of our own.
    std::lock_guard<std::mutex> guard(reopenerLock_);
    // Assigning to a std::thread that is still joinable ends the process, so the earlier reopener
    // is joined first.
    if (reopener_.joinable()) reopener_.join();
    reopener_ = std::thread([this] { reopenAfterLoss(); });
}

}  // namespace platform
