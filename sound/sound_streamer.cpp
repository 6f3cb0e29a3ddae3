#include "sound/sound_streamer.h"

// Until the sound streaming exists these answer as a streamer that never
// found a sound device: nothing to start, stop or set.

HRESULT initSound() { return E_NOTIMPL; }

void startSound() {}

HRESULT readVolume(LONG*) { return S_OK; }

HRESULT setVolume(LONG) { return S_OK; }

HRESULT stopSound() { return S_OK; }

void releaseSound() {}
