// DirectInputCreateA, the DirectInput object that makes the mouse device, and
// the standard mouse data format.
#include "win/dinput.h"
#include "modules/com_object.h"

#include <atomic>
#include <new>

#include "input/mouse_device.h"

namespace {

// Both ends of the version range are accepted: 0x0300 and DIRECTINPUT_VERSION pass, 0x02FF is too
// old, and one above DIRECTINPUT_VERSION is too new.
constexpr DWORD oldestVersion = 0x0300;
constexpr DWORD axisType = 0x00000003;     // a relative or absolute axis, any instance
constexpr DWORD buttonType = 0x0000000C;   // a push or toggle button, any instance
constexpr DWORD optionalObject = 0x80000000;

// A null GUID lets the type alone choose the object. X, Y and the first button are required; the
// entries marked optional may be missing from a mouse.
const DIOBJECTDATAFORMAT mouseObjects[] = {
    {nullptr, DIMOFS_X, axisType, 0},
    {nullptr, DIMOFS_Y, axisType, 0},
    {nullptr, DIMOFS_Z, axisType | optionalObject, 0},
    {nullptr, DIMOFS_BUTTON0, buttonType, 0},
    {nullptr, DIMOFS_BUTTON1, buttonType | optionalObject, 0},
    {nullptr, DIMOFS_BUTTON2, buttonType | optionalObject, 0},
    {nullptr, DIMOFS_BUTTON3, buttonType | optionalObject, 0},
};

class DirectInput final : public IDirectInputA {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
        return platform::answerQuery<IDirectInputA>(this, IID_IDirectInputA, iid, object);
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // The result is cleared before the other checks, so a caller that passed a valid pointer finds
    // null after a failure. A new device starts with one reference, which the caller owns and must
    // release.
    STDMETHOD(CreateDevice)(REFGUID device, LPDIRECTINPUTDEVICEA* made, LPUNKNOWN outer) override {
        if (!made) return DIERR_INVALIDPARAM;
        *made = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // The keyboard and game controllers are not offered.
        if (!(device == GUID_SysMouse)) return DIERR_DEVICENOTREG;
        *made = new (std::nothrow) platform::input::MouseDevice;
        return *made ? DI_OK : DIERR_OUTOFMEMORY;
    }

private:
    ~DirectInput() = default;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

// The 16 bytes are three four-byte axes followed by four one-byte buttons.
// MouseDevice::SetDataFormat compares a program's format with this size.
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 16,
                                  sizeof(mouseObjects) / sizeof(mouseObjects[0]), mouseObjects};

HRESULT WINAPI DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* directInput, LPUNKNOWN outer) {
    if (!directInput) return DIERR_INVALIDPARAM;
    *directInput = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (version < oldestVersion) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    *directInput = new (std::nothrow) DirectInput;
    return *directInput ? DI_OK : DIERR_OUTOFMEMORY;
}
