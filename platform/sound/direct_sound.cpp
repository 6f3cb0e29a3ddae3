// Answers as a machine without a sound device; the DirectSound buffers, wave-out and the mixer join here.
#include "win/dsound.h"

HRESULT WINAPI DirectSoundCreate(const GUID*, LPDIRECTSOUND* directSound, LPUNKNOWN) {
    if (directSound) *directSound = nullptr;
    return DSERR_NODRIVER;
}
