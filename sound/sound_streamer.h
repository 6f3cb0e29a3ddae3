// The sound streaming: a DirectSound buffer of ten converted chunks that a
// worker thread keeps filled ahead of the play cursor, woken by one
// notification event per chunk. The session initialises and starts it, the
// menu sets its volume, the saver window's teardown stops it, waits for the
// thread and releases it. Volume scale: 0 (silent) to 10000 (full level);
// volume v sets the buffer to v - 10000 hundredths of a decibel.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

constexpr int streamChunks = 10;

struct SoundStreamer {
    IDirectSound* directSound;
    IDirectSoundBuffer* primaryBuffer;  // only to set the output format
    IDirectSoundBuffer* streamBuffer;
    IDirectSoundNotify* notify;
    uint32_t bufferSize;  // streamChunks x convertedChunkSize
    DSBPOSITIONNOTIFY notifyPositions[streamChunks + 1];  // the chunk starts, then the stop
    HANDLE events[streamChunks + 1];  // the wait list: chunk events, then stopEvent
    HANDLE stopEvent;
    uint32_t writePosition;  // where the next converted bytes go; below bufferSize
    bool initialised;
    std::atomic<bool> stopRequested;  // set by stopSound, read by the streaming thread
    int32_t volumeMinimum;
    int32_t volumeMaximum;
    HANDLE streamThread;
    DWORD threadId;
    bool threadLeftRunning;  // the teardown's wait ran out: nothing it uses is freed
};

// The program's one SoundStreamer; starts zeroed.
extern SoundStreamer soundStreamer;

// Prepares the conversion, the DirectSound object, both buffers, the
// notification positions and the events. A failure is returned with what
// was made left for releaseSound; the screen saver then runs silent.
HRESULT initSound();
// Sets the volume range, clears stopRequested and starts the streaming
// thread, which ends at once when initSound failed.
void startSound();
// The streaming buffer's own volume (hundredths of a decibel); the variable
// is left as it was while there is no sound. Returns 0.
HRESULT readVolume(LONG* volume);
// Sets the streaming buffer to volume - 10000; DirectSound's result, or 0
// while there is no sound. Safe from any thread.
HRESULT setVolume(LONG volume);
// Asks the streaming thread to stop and stops the buffer, without waiting.
HRESULT stopSound();
// Waits up to boundMs for the streaming thread to end and closes its handle.
// A thread still running then is left alone, and releaseSound and the sound
// track's close free nothing it uses.
void waitForSoundThread(DWORD boundMs);
// Releases the device, buffers, events and conversion; nothing while a
// streaming thread was left running. Safe after a partial initSound and
// twice.
void releaseSound();
