// DirectInput 7: the system mouse as a buffered device.
//
// Contract: DirectInputCreateA (found through LoadLibraryA("DINPUT.DLL") and
// GetProcAddress, or called directly) takes versions 0x0300 to 0x0700 and
// hands out an IDirectInputA whose CreateDevice knows GUID_SysMouse only.
// The mouse device, in the order a program uses it:
// - SetDataFormat(&c_dfDIMouse), the standard relative mouse layout;
// - SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND): the
//   window keeps its ordinary mouse messages (exclusive levels are refused);
// - SetProperty(DIPROP_BUFFERSIZE, DIPROPDWORD) for the record buffer;
// - SetEventNotification(event): the event is set whenever records arrive
//   and when the input is lost;
// - Acquire / Unacquire: records are gathered only while acquired; Acquire
//   empties the buffer and fails with DIERR_OTHERAPPHASPRIO while the
//   window is not in the foreground;
// - GetDeviceData(sizeof(DIDEVICEOBJECTDATA), ...) hands out the oldest
//   records: one per axis step (X at DIMOFS_X, Y at DIMOFS_Y, the wheel at
//   DIMOFS_Z, data the signed step) and one per button change (DIMOFS_BUTTON0
//   + n, data 0x80 pressed, 0 released). DI_BUFFEROVERFLOW when records were
//   dropped on a full buffer; DIERR_INPUTLOST once after the foreground was
//   lost (the device is then unacquired; DIERR_NOTACQUIRED after that).
// - Release.
// Every method may be called from any thread; the records arrive on whatever
// thread the host reports the mouse from.
#pragma once

#include "win/com.h"
#include "win/types.h"

#define DIRECTINPUT_VERSION 0x0700

#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DI_BUFFEROVERFLOW S_FALSE
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047EL)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481L)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154L)
#define DIERR_INPUTLOST ((HRESULT)0x8007001EL)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000CL)
#define DIERR_ACQUIRED ((HRESULT)0x800700AAL)
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005L)
#define DIERR_NOTBUFFERED ((HRESULT)0x80040207L)
#define DIERR_UNSUPPORTED ((HRESULT)0x80004001L)

#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008

#define DIPH_DEVICE 0
#define DIGDD_PEEK 0x00000001

#define DIMOFS_X 0
#define DIMOFS_Y 4
#define DIMOFS_Z 8
#define DIMOFS_BUTTON0 12
#define DIMOFS_BUTTON1 13
#define DIMOFS_BUTTON2 14
#define DIMOFS_BUTTON3 15

#define DIDF_RELAXIS 0x00000001

inline constexpr GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr IID IID_IDirectInputA = {0x89521360, 0xAA8A, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr IID IID_IDirectInputDeviceA = {
    0x5944E680, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

struct DIOBJECTDATAFORMAT {
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};

struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// The standard mouse layout: X, Y and wheel as relative LONGs at 0, 4 and 8,
// four buttons as bytes at 12 to 15.
extern const DIDATAFORMAT c_dfDIMouse;

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
static_assert(sizeof(DIPROPHEADER) == 16);
typedef const DIPROPHEADER* LPCDIPROPHEADER;
typedef DIPROPHEADER* LPDIPROPHEADER;

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
static_assert(sizeof(DIPROPDWORD) == 20);

// Properties are named by small numbers in the place of a GUID's address.
#define MAKEDIPROP(prop) (reinterpret_cast<const GUID*>(prop))
#define DIPROP_BUFFERSIZE MAKEDIPROP(1)

struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
};
static_assert(sizeof(DIDEVICEOBJECTDATA) == 16);
typedef DIDEVICEOBJECTDATA* LPDIDEVICEOBJECTDATA;

struct IDirectInputDeviceA : IUnknown {
    STDMETHOD(SetProperty)(const GUID* property, LPCDIPROPHEADER header) PURE;
    STDMETHOD(Acquire)() PURE;
    STDMETHOD(Unacquire)() PURE;
    STDMETHOD(GetDeviceData)(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) PURE;
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT format) PURE;
    STDMETHOD(SetEventNotification)(HANDLE event) PURE;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) PURE;

protected:
    ~IDirectInputDeviceA() = default;
};
typedef IDirectInputDeviceA* LPDIRECTINPUTDEVICEA;
typedef IDirectInputDeviceA* LPDIRECTINPUTDEVICE;

struct IDirectInputA : IUnknown {
    STDMETHOD(CreateDevice)(REFGUID device, LPDIRECTINPUTDEVICEA* made, LPUNKNOWN outer) PURE;

protected:
    ~IDirectInputA() = default;
};
typedef IDirectInputA* LPDIRECTINPUTA;
typedef IDirectInputA* LPDIRECTINPUT;

HRESULT WINAPI DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* directInput, LPUNKNOWN outer);
