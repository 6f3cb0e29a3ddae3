// DirectSound: the sound device and the buffers the saver streams into.
//
// Contract: DirectSoundCreate opens the machine's default sound device (the
// host's audio, core/host/audio.h): DSERR_NODRIVER when there is none,
// DSERR_ALLOCATED when another program holds it, the out parameter cleared
// on failure. The device plays the format set on the primary buffer
// (22050 Hz stereo 16-bit until SetFormat); secondary buffers of 8- or
// 16-bit PCM are mixed into it with their volume, a gain of
// 10^(volume/2000) applied as the samples are mixed, and the wave-out
// mixer's level on top.
//
// - The play cursor of a playing buffer moves as the device takes samples.
//   Each notification offset's event is signalled as the play cursor passes
//   it (the offset where playback starts included); DSBPN_OFFSETSTOP's event
//   when the buffer stops, by Stop or otherwise.
// - Lock hands out one or two regions of the ring (the second across the
//   wrap); the caller writes them and hands them back with Unlock. Writing
//   ahead of the play cursor while the buffer plays is the caller's part.
// - GetVolume, SetVolume, Stop, GetStatus and GetCurrentPosition are safe
//   from any thread while another thread locks, writes and plays the buffer.
// - A device that goes away is reopened on the new default device and the
//   buffers play on. Where that cannot be done, the buffers stop with
//   DSBSTATUS_BUFFERLOST; Lock and Play answer DSERR_BUFFERLOST until the
//   device can be opened again, which each of them tries.
// - The device counts underruns (the play cursor entering a stretch of a
//   buffer not written since it last played there) and prints the count on
//   the debug output when the DirectSound object is released.
#pragma once

#include "win/com.h"
#include "win/mmsystem.h"
#include "win/types.h"

#define DS_OK ((HRESULT)0)
#define DSERR_ALLOCATED ((HRESULT)0x8878000AL)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001EL)
#define DSERR_INVALIDPARAM ((HRESULT)0x80070057L)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032L)
#define DSERR_GENERIC ((HRESULT)0x80004005L)
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046L)
#define DSERR_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define DSERR_BADFORMAT ((HRESULT)0x88780064L)
#define DSERR_UNSUPPORTED ((HRESULT)0x80004001L)
#define DSERR_NODRIVER ((HRESULT)0x88780078L)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082L)
#define DSERR_NOAGGREGATION ((HRESULT)0x80040110L)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096L)
#define DSERR_NOINTERFACE ((HRESULT)0x80004002L)

#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000

#define DSBPLAY_LOOPING 0x00000001

#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004

#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

#define DSBVOLUME_MIN -10000
#define DSBVOLUME_MAX 0

#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

#define DSBPN_OFFSETSTOP 0xFFFFFFFF

typedef struct _DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

typedef struct _DSBPOSITIONNOTIFY {
    DWORD dwOffset;
    HANDLE hEventNotify;
} DSBPOSITIONNOTIFY, *LPDSBPOSITIONNOTIFY;
typedef const DSBPOSITIONNOTIFY* LPCDSBPOSITIONNOTIFY;

struct IDirectSoundBuffer : IUnknown {
    STDMETHOD(GetCurrentPosition)(LPDWORD playCursor, LPDWORD writeCursor) PURE;
    STDMETHOD(GetFormat)(LPWAVEFORMATEX format, DWORD bytes, LPDWORD written) PURE;
    STDMETHOD(GetVolume)(LPLONG volume) PURE;
    STDMETHOD(GetStatus)(LPDWORD status) PURE;
    STDMETHOD(Lock)(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                    LPDWORD secondBytes, DWORD flags) PURE;
    STDMETHOD(Play)(DWORD reserved, DWORD priority, DWORD flags) PURE;
    STDMETHOD(SetCurrentPosition)(DWORD position) PURE;
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX format) PURE;
    STDMETHOD(SetVolume)(LONG volume) PURE;
    STDMETHOD(Stop)() PURE;
    STDMETHOD(Unlock)(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) PURE;
    STDMETHOD(Restore)() PURE;

protected:
    ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSoundNotify : IUnknown {
    STDMETHOD(SetNotificationPositions)(DWORD count, LPCDSBPOSITIONNOTIFY positions) PURE;

protected:
    ~IDirectSoundNotify() = default;
};
typedef IDirectSoundNotify* LPDIRECTSOUNDNOTIFY;

struct IDirectSound : IUnknown {
    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) PURE;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD level) PURE;

protected:
    ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

inline constexpr IID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE,
                                               {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSoundNotify = {0xB0210783, 0x89CD, 0x11D0,
                                               {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

HRESULT WINAPI DirectSoundCreate(const GUID* device, LPDIRECTSOUND* directSound, LPUNKNOWN outer);
