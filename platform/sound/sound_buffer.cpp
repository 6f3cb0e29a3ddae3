/*
 * Keeps one buffer's ring of PCM samples and mixes it, resampled and scaled by its volume, into
 * the device's frames. mixInto advances the cursor and tells passed() how far it went, which
 * gathers the events due and counts underruns. The notification offsets cut the ring into
 * stretches: a write marks those it touches, the cursor clears the mark on entry, and entering an
 * unmarked one is an underrun. Events are only collected for the caller to signal, and no lock is
 * taken here.
 */
#include "sound/sound_buffer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr uint32_t phaseOne = 1u << 16;
constexpr float volumeScale = 2000.0f;  // hundredths of a decibel to a power of ten of the gain

// One sample of the buffer, as a 16-bit value.
int32_t sampleAt(const uint8_t* frame, int channel, int bits) {
    // Samples of 8 bits are unsigned around 128: 128 gives 0, 255 gives 32512 and 0 gives -32768.
    if (bits == 8) return (static_cast<int32_t>(frame[channel]) - 128) << 8;
    const uint8_t* at = frame + 2 * channel;
    return static_cast<int16_t>(at[0] | (at[1] << 8));
}

}  // namespace

// The ring starts silent, which is 0x80 for 8 bits and 0 for 16, as a single unwritten stretch.
SoundBuffer::SoundBuffer(const WAVEFORMATEX& format, DWORD bytes, DWORD flags)
    : format(format), flags(flags), data(bytes, format.wBitsPerSample == 8 ? 0x80 : 0), stretches{0}, written{false} {}

bool SoundBuffer::setNotifications(const DSBPOSITIONNOTIFY* positions, DWORD count) {
    // Built aside, so a bad entry leaves the former notifications in force. A count of zero
    // removes them all.
    std::vector<DSBPOSITIONNOTIFY> offsets;
    std::vector<HANDLE> stops;
    for (DWORD i = 0; i < count; ++i) {
        if (positions[i].dwOffset == DSBPN_OFFSETSTOP) {
            stops.push_back(positions[i].hEventNotify);
            continue;
        }
        if (positions[i].dwOffset >= data.size() || !positions[i].hEventNotify) return false;
        offsets.push_back(positions[i]);
    }
    std::stable_sort(offsets.begin(), offsets.end(),
                     [](const DSBPOSITIONNOTIFY& a, const DSBPOSITIONNOTIFY& b) { return a.dwOffset < b.dwOffset; });
    notifications = std::move(offsets);
    stopEvents = std::move(stops);
    // The notification offsets cut the ring into the stretches whose
    // writes the underrun count follows.
    stretches.assign(1, 0);
    // Equal offsets share a stretch: 500, 500 and 800 give stretches at 0, 500 and 800.
    for (const DSBPOSITIONNOTIFY& n : notifications)
        if (n.dwOffset != stretches.back()) stretches.push_back(n.dwOffset);
    written.assign(stretches.size(), false);
    return true;
}

size_t SoundBuffer::stretchAt(DWORD offset) const {
    // Finds the first stretch that begins after the offset, then steps back one. The first begins
    // at 0, so there is one to step back to.
    auto after = std::upper_bound(stretches.begin(), stretches.end(), offset);
    return static_cast<size_t>(after - stretches.begin()) - 1;
}

void SoundBuffer::enter(size_t stretch, unsigned& underruns) {
    if (!written[stretch]) ++underruns;
    written[stretch] = false;
}

void SoundBuffer::markWritten(DWORD offset, DWORD bytes) {
    if (bytes == 0) return;
    const size_t first = stretchAt(offset);
    // The last byte written decides, so a write that ends right at a border does not mark the next
    // stretch.
    const size_t last = stretchAt(offset + bytes - 1);
    for (size_t i = first; i <= last; ++i) written[i] = true;
    writtenAhead = std::min<uint64_t>(writtenAhead + bytes, data.size());
}

uint64_t SoundBuffer::bytesReady() const {
    size_t stretch = stretchAt(cursor);
    auto endOf = [&](size_t i) { return i + 1 < stretches.size() ? stretches[i + 1] : data.size(); };
    // The stretch at the cursor was entered already (unless about to be).
    if (entering && !written[stretch]) return 0;
    // The mark here was cleared on entry, so the rest of this stretch counts without it. The loop
    // adds the following ones up to the first unwritten.
    uint64_t ready = endOf(stretch) - cursor;
    for (size_t step = 1; step < stretches.size(); ++step) {
        const size_t i = (stretch + step) % stretches.size();
        if (!written[i]) break;
        ready += endOf(i) - stretches[i];
    }
    // A stretch counts as written from its first write on; the program
    // writes the ring in order, so no more than it wrote ahead is ready.
    return std::min(ready, writtenAhead);
}

void SoundBuffer::start(bool loop) {
    // Play on a running buffer must not count as entering its stretch again.
    if (!playing) entering = true;
    playing = true;
    looping = loop;
}

void SoundBuffer::stop(std::vector<HANDLE>& signals, bool always) {
    if (playing || always) signals.insert(signals.end(), stopEvents.begin(), stopEvents.end());
    playing = false;
}

void SoundBuffer::passed(DWORD from, uint64_t advanced, std::vector<HANDLE>& signals, unsigned& underruns) {
    const uint64_t size = data.size();
    if (entering) {
        entering = false;
        enter(stretchAt(from), underruns);
        for (const DSBPOSITIONNOTIFY& n : notifications)
            if (n.dwOffset == from) signals.push_back(n.hEventNotify);
        if (advanced == 0) return;
        // The start itself is done; what follows is what the cursor passes.
        from = static_cast<DWORD>((from + 1) % size);
        // The start byte is taken out: from 0 with 400 advanced, offsets 1 to 399 remain. Offset
        // 400 belongs to the next mix.
        --advanced;
    }
    for (const DSBPOSITIONNOTIFY& n : notifications) {
        // Distance forward around the ring: from 900 to offset 50 in 1000 bytes is 150. Adding the
        // size first keeps the unsigned value from going below zero.
        const uint64_t distance = (n.dwOffset + size - from) % size;
        if (distance < advanced) signals.push_back(n.hEventNotify);
    }
    for (size_t i = 0; i < stretches.size(); ++i) {
        const uint64_t distance = (stretches[i] + size - from) % size;
        if (distance < advanced) enter(i, underruns);
    }
}

void SoundBuffer::mixInto(int32_t* mix, int frames, int deviceChannels, int deviceRate, std::vector<HANDLE>& signals,
                          unsigned& underruns) {
    // A volume of -2000 gives a gain of 0.1.
    gain.aim(std::pow(10.0f, static_cast<float>(volume.load()) / volumeScale), deviceRate);
    const int channels = format.nChannels;
    const int bits = format.wBitsPerSample;
    const DWORD align = format.nBlockAlign;
    const DWORD size = static_cast<DWORD>(data.size());
    // Buffer frames per device frame in 16.16 fixed point: 22050 Hz on a 44100 Hz device gives
    // 32768, so each frame is used twice.
    const uint32_t step =
        static_cast<uint32_t>((static_cast<uint64_t>(format.nSamplesPerSec) * phaseOne) / static_cast<uint64_t>(deviceRate));
    const DWORD from = cursor;
    uint64_t advanced = 0;
    bool ended = false;
    for (int f = 0; f < frames && !ended; ++f) {
        const uint8_t* frame = data.data() + cursor;
        const float frameGain = gain.next();
        for (int ch = 0; ch < deviceChannels; ++ch) {
            int32_t value = 0;
            if (channels == deviceChannels) value = sampleAt(frame, ch, bits);
            else if (channels == 1) value = sampleAt(frame, 0, bits);
            else if (deviceChannels == 1) value = (sampleAt(frame, 0, bits) + sampleAt(frame, 1, bits)) / 2;
            else value = sampleAt(frame, ch % channels, bits);
            mix[f * deviceChannels + ch] += static_cast<int32_t>(std::lround(static_cast<float>(value) * frameGain));
        }
        phase += step;
        while (phase >= phaseOne) {
            phase -= phaseOne;
            cursor += align;
            advanced += align;
            // Wraps as soon as no whole frame is left, so the next read stays within the ring.
            if (cursor + align > size) {
                cursor = 0;
                if (!looping) {
                    ended = true;
                    break;
                }
            }
        }
    }
    writtenAhead -= std::min(writtenAhead, advanced);
    // Comes before stop(), so the events of passed offsets precede the stop events.
    passed(from, advanced, signals, underruns);
    if (ended) stop(signals);
}

}  // namespace platform
