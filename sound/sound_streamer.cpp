#include "sound/sound_streamer.h"

#include <cstring>

#include "sound/sound_decoder.h"
#include "support/log_writer.h"
#include "support/long_range.h"

SoundStreamer soundStreamer;

namespace {

constexpr DWORD streamBufferFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_STICKYFOCUS;
constexpr DWORD lostRetryPause = 200;
constexpr int stopIndex = streamChunks;
constexpr LONG volumeOffset = 10000;

SoundStreamer& streamer = soundStreamer;

HRESULT createStreamBuffer() {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = streamBufferFlags;
    desc.dwBufferBytes = streamer.bufferSize;
    desc.lpwfxFormat = &soundDecoder.pcmFormat;
    return streamer.directSound->CreateSoundBuffer(&desc, &streamer.streamBuffer, nullptr);
}

HRESULT createPrimaryBuffer() {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    return streamer.directSound->CreateSoundBuffer(&desc, &streamer.primaryBuffer, nullptr);
}

HRESULT createEvents() {
    for (int i = 0; i < streamChunks; ++i) {
        streamer.events[i] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!streamer.events[i]) return E_FAIL;
        streamer.notifyPositions[i].dwOffset = uint32_t(i) * soundDecoder.convertedChunkSize;
        streamer.notifyPositions[i].hEventNotify = streamer.events[i];
        ResetEvent(streamer.events[i]);
    }
    streamer.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!streamer.stopEvent) return E_FAIL;
    ResetEvent(streamer.stopEvent);
    streamer.events[stopIndex] = streamer.stopEvent;
    streamer.notifyPositions[stopIndex].dwOffset = DSBPN_OFFSETSTOP;
    streamer.notifyPositions[stopIndex].hEventNotify = streamer.stopEvent;
    return S_OK;
}

// --- The stream loop, on the streaming thread ---------------------------------

// Locks for the chunk, retrying while the buffer is lost, unless asked to stop.
HRESULT lockChunk(DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes) {
    for (;;) {
        HRESULT result = streamer.streamBuffer->Lock(streamer.writePosition, bytes, first, firstBytes, second,
                                                     secondBytes, 0);
        if (result != DSERR_BUFFERLOST || streamer.stopRequested) return result;
        Sleep(lostRetryPause);
    }
}

// Writes the converted chunk at writePosition. Negative only for a failed
// Unlock, which ends the loop; a chunk that cannot be locked is dropped.
HRESULT writeConvertedChunk() {
    const DWORD bytes = soundDecoder.convertHeader.cbDstLengthUsed;
    if (bytes == 0) return S_OK;
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    if (FAILED(lockChunk(bytes, &first, &firstBytes, &second, &secondBytes))) return S_OK;
    std::memcpy(first, soundDecoder.convertedBuffer, firstBytes);
    if (second && secondBytes) std::memcpy(second, soundDecoder.convertedBuffer + firstBytes, secondBytes);
    streamer.writePosition += bytes;
    if (streamer.writePosition >= streamer.bufferSize) streamer.writePosition -= streamer.bufferSize;
    return streamer.streamBuffer->Unlock(first, firstBytes, second, secondBytes);
}

// E_FAIL, which ends the stream loop, for a failed conversion and for data
// that a whole pass showed to give no PCM: the pre-fill and the refills
// would otherwise convert it without end.
HRESULT fillChunk() {
    if (FAILED(convertNextChunk())) return E_FAIL;
    HRESULT result = writeConvertedChunk();
    advanceReadPosition();
    return result;
}

HRESULT playLooping() {
    for (;;) {
        HRESULT result = streamer.streamBuffer->Play(0, 0, DSBPLAY_LOOPING);
        if (result != DSERR_BUFFERLOST || streamer.stopRequested) return result == DSERR_BUFFERLOST ? S_OK : result;
        Sleep(lostRetryPause);
    }
}

// Chunk event k: the play cursor is at chunk k; writes up to chunk k + 2.
HRESULT refill(int chunk) {
    ResetEvent(streamer.events[chunk]);
    // Woken late, the lowest signalled event comes first: chunk 0's fill may
    // already have run when chunk 9's event is seen. Its target then lies
    // behind the write position, and the wrap rule would write a whole ring
    // over what is playing. The write position is two chunks past this one
    // already, so there is nothing to do.
    const uint32_t ahead =
        (streamer.writePosition + streamer.bufferSize - streamer.notifyPositions[chunk].dwOffset) % streamer.bufferSize;
    if (ahead >= 2 * soundDecoder.convertedChunkSize) return S_OK;
    const int target = (chunk + 2) % streamChunks;
    const uint32_t targetOffset = streamer.notifyPositions[target].dwOffset;
    if (targetOffset < streamer.writePosition) {
        const uint32_t before = streamer.writePosition;
        // Up to the wrap: the write position comes out below where it was.
        while (streamer.writePosition >= before) {
            HRESULT result = fillChunk();
            if (FAILED(result)) return result;
            if (streamer.stopRequested) return S_OK;
        }
    }
    while (streamer.writePosition < targetOffset) {
        HRESULT result = fillChunk();
        if (FAILED(result)) return result;
        if (streamer.stopRequested) return S_OK;
    }
    return S_OK;
}

// stopEvent without a request: waits until the buffer reports itself lost,
// then plays again. False when the loop is to end (a stop or a failed wait,
// which sets `result`).
bool resumeAfterUnaskedStop(HRESULT& result) {
    DWORD status = 0;
    do {
        if (WaitForSingleObject(streamer.stopEvent, INFINITE) == WAIT_FAILED) {
            result = E_FAIL;
            return false;
        }
        if (streamer.stopRequested) return false;
        ResetEvent(streamer.stopEvent);
        status = 0;
        streamer.streamBuffer->GetStatus(&status);
    } while (!(status & DSBSTATUS_BUFFERLOST));
    if (streamer.stopRequested) return false;
    // Played again as at the start: while the device is still gone the play
    // answers lost and is tried again, or the sound would never come back.
    // Any other answer is not looked at.
    playLooping();
    return true;
}

HRESULT streamLoop() {
    if (!streamer.initialised) return S_OK;
    while (streamer.writePosition < streamer.notifyPositions[2].dwOffset) {
        HRESULT result = fillChunk();
        if (FAILED(result)) return result;
        // A lost buffer drops every chunk: the pre-fill would never end.
        if (streamer.stopRequested) break;
    }
    HRESULT result = playLooping();
    if (result != S_OK || streamer.stopRequested) return result;
    // The start of playback, or a stop: a device that never starts must not
    // keep the thread past the teardown.
    const HANDLE startOrStop[] = {streamer.events[0], streamer.stopEvent};
    const DWORD started = WaitForMultipleObjects(2, startOrStop, FALSE, INFINITE);
    if (started == WAIT_FAILED) return E_FAIL;
    if (started == WAIT_OBJECT_0 + 1) {
        if (streamer.stopRequested || !resumeAfterUnaskedStop(result)) return result;
    } else {
        ResetEvent(streamer.events[0]);
    }
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(streamChunks + 1, streamer.events, FALSE, INFINITE);
        if (woken == WAIT_FAILED) return E_FAIL;
        const int index = int(woken - WAIT_OBJECT_0);
        if (index == stopIndex) {
            if (streamer.stopRequested) return S_OK;
            result = S_OK;
            if (!resumeAfterUnaskedStop(result)) return result;
        } else {
            result = refill(index);
            if (FAILED(result)) return result;
        }
        if (streamer.stopRequested) return S_OK;
    }
}

DWORD WINAPI streamThreadProc(LPVOID) { return FAILED(streamLoop()) ? DWORD(-1) : 0; }

}  // namespace

HRESULT initSound() {
    HRESULT result = prepareConversion();
    if (FAILED(result)) return result;
    streamer.writePosition = 0;
    result = DirectSoundCreate(nullptr, &streamer.directSound, nullptr);
    if (FAILED(result)) return result;
    HWND window = GetForegroundWindow();
    if (!window) window = GetDesktopWindow();
    result = streamer.directSound->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(result)) return result;
    streamer.bufferSize = streamChunks * soundDecoder.convertedChunkSize;
    result = createStreamBuffer();
    if (FAILED(result)) return result;
    result = createPrimaryBuffer();
    if (FAILED(result)) return result;
    result = streamer.primaryBuffer->SetFormat(&soundDecoder.pcmFormat);
    if (FAILED(result)) {
        logLine("AviInitAudio: Primary buffer.SetFormat error %x", unsigned(result));
        return result;
    }
    void* notify = nullptr;
    if (FAILED(streamer.streamBuffer->QueryInterface(IID_IDirectSoundNotify, &notify))) return E_FAIL;
    streamer.notify = static_cast<IDirectSoundNotify*>(notify);
    if (FAILED(createEvents())) return E_FAIL;
    result = streamer.notify->SetNotificationPositions(streamChunks + 1, streamer.notifyPositions);
    if (FAILED(result)) return result;
    streamer.initialised = true;
    return S_OK;
}

void startSound() {
    streamer.volumeMinimum = 0;
    streamer.volumeMaximum = 10000;
    streamer.stopRequested = false;
    streamer.streamThread = CreateThread(nullptr, 0, streamThreadProc, nullptr, 0, &streamer.threadId);
}

HRESULT readVolume(LONG* volume) {
    if (streamer.initialised) streamer.streamBuffer->GetVolume(volume);
    return S_OK;
}

HRESULT setVolume(LONG volume) {
    if (!streamer.initialised) return S_OK;
    return streamer.streamBuffer->SetVolume(longSum(volume, -volumeOffset));
}

HRESULT stopSound() {
    if (!streamer.initialised) return S_OK;
    streamer.stopRequested = true;
    if (streamer.streamBuffer) streamer.streamBuffer->Stop();
    if (streamer.stopEvent) SetEvent(streamer.stopEvent);
    return S_OK;
}

void waitForSoundThread(DWORD boundMs) {
    if (!streamer.streamThread) return;
    if (WaitForSingleObject(streamer.streamThread, boundMs) != WAIT_OBJECT_0) streamer.threadLeftRunning = true;
    CloseHandle(streamer.streamThread);
    streamer.streamThread = nullptr;
}

void releaseSound() {
    if (streamer.threadLeftRunning) return;
    for (HANDLE& event : streamer.events) {
        if (event) CloseHandle(event);
        event = nullptr;
    }
    streamer.stopEvent = nullptr;  // closed as the wait list's last entry
    if (streamer.notify) {
        streamer.notify->Release();
        streamer.notify = nullptr;
    }
    if (streamer.streamBuffer) {
        streamer.streamBuffer->Stop();
        streamer.streamBuffer = nullptr;
    }
    if (streamer.primaryBuffer) {
        streamer.primaryBuffer->Stop();
        streamer.primaryBuffer = nullptr;
    }
    // The buffers made from the object go with it.
    if (streamer.directSound) {
        streamer.directSound->Release();
        streamer.directSound = nullptr;
    }
    closeConversion();
    streamer.initialised = false;
}
