// DirectSound: the sound device and the buffers the saver streams into.
//
// Contract: DirectSoundCreate opens the machine's default sound device (the
// host's audio, core/host/audio.h). Until the buffers exist it answers as a
// machine without a sound device: DSERR_NODRIVER, with the out parameter
// cleared.
#pragma once

#include "win/com.h"
#include "win/types.h"

#define DSERR_NODRIVER ((HRESULT)0x88780078L)

struct IDirectSound;
typedef IDirectSound* LPDIRECTSOUND;

HRESULT WINAPI DirectSoundCreate(const GUID* device, LPDIRECTSOUND* directSound, LPUNKNOWN outer);
