// The DirectDraw entry points.
#include "display/direct_draw_objects.h"
#include "modules/directx_installation.h"

namespace {

// Null is the primary display driver; 1 and 2 are the emulation-only and
// hardware-only pseudo drivers, which are the same one here.
bool knownDriver(const GUID* guid) {
    // The pointer itself is the value and is never dereferenced. The address of a real GUID is
    // therefore refused, whatever it holds.
    const auto value = reinterpret_cast<uintptr_t>(guid);
    return value == 0 || value == 1 || value == 2;
}

// Both entry points need the module to be present and creation not set to fail.
bool directDrawUsable() {
    const platform::DirectXInstallation& installed = platform::machine().service<platform::DirectXInstallation>();
    return installed.hasDirectDrawModule && !installed.directDrawCreateFails;
}

}  // namespace

HRESULT WINAPI DirectDrawCreate(GUID* guid, LPDIRECTDRAW* directDraw, IUnknown* outer) {
    if (!directDraw) return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    // The caller's pointer is already null here, so it stays null on this and the later failures.
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!knownDriver(guid)) return DDERR_INVALIDPARAMS;
    if (!directDrawUsable()) return DDERR_GENERIC;
    *directDraw = (new platform::detail::Device())->asDirectDraw();
    return DD_OK;
}

HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* directDraw, REFIID iid, IUnknown* outer) {
    if (!directDraw) return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Only version 7 can be asked for here; older interfaces come from DirectDrawCreate or
    // QueryInterface.
    if (!knownDriver(guid) || !(iid == IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
    const platform::DirectXInstallation& installed = platform::machine().service<platform::DirectXInstallation>();
    // The installation must offer both the version 7 interface and this entry point. A new device
    // starts with one reference, which the caller owns and must release.
    if (!directDrawUsable() || !installed.hasDirectDraw7 || !installed.hasDirectDrawCreateEx) return DDERR_GENERIC;
    *directDraw = (new platform::detail::Device())->asDirectDraw7();
    return DD_OK;
}
