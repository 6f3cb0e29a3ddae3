#include "sound/sound_device.h"

#include <algorithm>
#include <cstdio>

#include "win/kernel.h"

namespace platform {

namespace {
constexpr int defaultRate = 22050;
constexpr int defaultChannels = 2;

HRESULT openError(HostAudio::OpenResult result) {
    switch (result) {
    case HostAudio::OpenResult::Opened: return DS_OK;
    case HostAudio::OpenResult::Busy: return DSERR_ALLOCATED;
    case HostAudio::OpenResult::Refused: return DSERR_BADFORMAT;
    case HostAudio::OpenResult::NoDevice: break;
    }
    return DSERR_NODRIVER;
}
}  // namespace

SoundDevice::SoundDevice() : host_(*machine().host().audio), mixer_(machine().service<WaveMixer>()) {}

SoundDevice::~SoundDevice() {
    joinReopener();
    std::lock_guard<std::mutex> opening(openLock_);
    host_.close();
}

void SoundDevice::signal(const std::vector<HANDLE>& events) {
    for (HANDLE event : events) SetEvent(event);
}

HRESULT SoundDevice::acquire() {
    std::lock_guard<std::mutex> opening(openLock_);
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
    underruns_ = 0;
    ++objects_;
    return DS_OK;
}

void SoundDevice::joinReopener() {
    std::lock_guard<std::mutex> guard(reopenerLock_);
    if (reopener_.joinable()) reopener_.join();
}

void SoundDevice::release() {
    joinReopener();
    std::lock_guard<std::mutex> opening(openLock_);
    if (objects_ == 0 || --objects_ > 0) return;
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
        return DS_OK;
    }
    open_ = host_.open(oldRate, oldChannels, this) == HostAudio::OpenResult::Opened;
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
    if (objects_ == 0 || host_.open(rate, channels, this) != HostAudio::OpenResult::Opened) return false;
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    return true;
}

bool SoundDevice::present() {
    std::lock_guard<std::mutex> opening(openLock_);
    return objects_ > 0 || host_.hasDevice();
}

void SoundDevice::add(const std::shared_ptr<SoundBuffer>& buffer) {
    std::lock_guard<std::mutex> guard(lock_);
    buffers_.push_back(buffer);
}

void SoundDevice::remove(const std::shared_ptr<SoundBuffer>& buffer) {
    std::vector<HANDLE> signals;
    {
        std::lock_guard<std::mutex> guard(lock_);
        buffer->stop(signals);
        buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
    }
    signal(signals);
}

void SoundDevice::pull(int16_t* samples, int frames) {
    std::vector<HANDLE> signals;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const size_t count = static_cast<size_t>(frames) * channels_;
        mix_.assign(count, 0);
        for (auto& buffer : buffers_)
            if (buffer->playing) buffer->mixInto(mix_.data(), frames, channels_, rate_, signals, underruns_);
        for (int ch = 0; ch < channels_; ++ch) {
            const float gain = mixer_.gain(ch, channels_);
            for (size_t i = static_cast<size_t>(ch); i < count; i += static_cast<size_t>(channels_)) {
                const float value = gain == 1.0f ? static_cast<float>(mix_[i]) : static_cast<float>(mix_[i]) * gain;
                samples[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
            }
        }
    }
    signal(signals);
}

int SoundDevice::framesReady() {
    std::lock_guard<std::mutex> guard(lock_);
    uint64_t ready = UINT64_MAX;
    for (auto& buffer : buffers_) {
        if (!buffer->playing || buffer->notifications.empty()) continue;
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
    }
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
    if (reopener_.joinable()) reopener_.join();
    reopener_ = std::thread([this] { reopenAfterLoss(); });
}

}  // namespace platform
