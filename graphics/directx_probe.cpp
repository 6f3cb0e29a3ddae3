// probeDirectXVersion: climbs from the oldest interface to the newest and
// reports the last that worked, with fixed debug lines on the way.
#include "graphics/display.h"

namespace {

// Used just as a cast target: the probe tests the entry's address for null and doesn't call
// through it.
typedef HRESULT(WINAPI* DirectInputCreateEntry)(HINSTANCE, DWORD, LPVOID*, LPUNKNOWN);

// The size of OSVERSIONINFOA: five 4-byte fields and a 128-character string, 20 + 128 = 148.
constexpr DWORD versionInfoSize = 148;
constexpr DWORD surfaceDescSize = 108;  // DDSURFACEDESC as the driver knows it

// Everything the probe obtains, given back in one place on every path.
struct ProbeHoldings {
    HMODULE directDrawModule = nullptr;
    HMODULE directInputModule = nullptr;
    LPDIRECTDRAW directDraw = nullptr;
    LPDIRECTDRAW2 directDraw2 = nullptr;
    LPDIRECTDRAWSURFACE surface = nullptr;
    LPDIRECTDRAWSURFACE3 surface3 = nullptr;
    LPDIRECTDRAWSURFACE4 surface4 = nullptr;
    // Set only when CoInitialize succeeded, so that CoUninitialize is called exactly when it is
    // owed.
    bool comInitialized = false;

    // Nulling the pointer makes a repeat call harmless: releaseDirectDraw runs in mid-probe and
    // again from the destructor.
    template <typename T>
    static void release(T*& object) {
        if (object) object->Release();
        object = nullptr;
    }

    static void freeModule(HMODULE& module) {
        if (module) FreeLibrary(module);
        module = nullptr;
    }

    void releaseDirectDraw() {
        release(surface4);
        release(surface3);
        release(surface);
        release(directDraw2);
        release(directDraw);
    }

    // The order matters: the DirectDraw objects' code lives in the loaded module, so they are
    // released before it is freed.
    ~ProbeHoldings() {
        releaseDirectDraw();
        freeModule(directInputModule);
        freeModule(directDrawModule);
        if (comInitialized) CoUninitialize();
    }
};

template <typename Entry>
Entry findEntry(HMODULE module, const char* name) {
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Whether DirectInput can be loaded and has its creation entry; writes the
// probe's line for what is missing. The module is freed either way.
bool directInputPresent(ProbeHoldings& held) {
    held.directInputModule = LoadLibraryA("DINPUT.DLL");
    if (!held.directInputModule) {
        OutputDebugStringA("Couldn't LoadLibrary DInput\r\n");
        return false;
    }
    bool found = findEntry<DirectInputCreateEntry>(held.directInputModule, "DirectInputCreateA") != nullptr;
    ProbeHoldings::freeModule(held.directInputModule);
    if (!found) OutputDebugStringA("Couldn't GetProcAddress DInputCreate\r\n");
    return found;
}

// Windows NT before 5 has at most DirectX 3, which DirectInput tells.
void probeOldNt(const OSVERSIONINFOA& system, DWORD* version, ProbeHoldings& held) {
    // For example, version 3.51 gives directXNone, while 4.0 gives directX2, or directX3 when
    // DirectInput is present.
    if (system.dwMajorVersion < 4) {
        *version = directXNone;
        return;
    }
    *version = directX2;
    if (directInputPresent(held)) *version = directX3;
}

// Steps from DirectDraw 1 to DirectDraw 7 for every other system.
void probeDirectDraw(DWORD* version, DWORD* platform, ProbeHoldings& held) {
    // Stays loaded until the destructor runs, because DirectDrawCreateEx is looked up in it near
    // the end.
    held.directDrawModule = LoadLibraryA("DDRAW.DLL");
    if (!held.directDrawModule) {
        *version = directXNone;
        *platform = platformUnknown;
        return;
    }
    auto directDrawCreate = findEntry<LPDIRECTDRAWCREATE>(held.directDrawModule, "DirectDrawCreate");
    if (!directDrawCreate) {
        *version = directXNone;
        *platform = platformUnknown;
        OutputDebugStringA("Couldn't LoadLibrary DDraw\r\n");
        return;
    }
    if (FAILED(directDrawCreate(nullptr, &held.directDraw, nullptr))) {
        *version = directXNone;
        *platform = platformUnknown;
        OutputDebugStringA("Couldn't create DDraw\r\n");
        return;
    }

    *version = directX1;
    // From here on, a step that merely finds something missing returns with the version reached so
    // far: failing here leaves directX1.
    if (FAILED(held.directDraw->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&held.directDraw2)))) {
        OutputDebugStringA("Couldn't QI DDraw2\r\n");
        return;
    }
    *version = directX2;
    // A missing DirectInput ends the climb at directX2, whatever newer DirectDraw interfaces
    // exist.
    if (!directInputPresent(held)) return;
    *version = directX3;

    // Creating a surface requires a cooperative level first; DDSCL_NORMAL permits a null window.
    // Unlike a missing interface, a failure here or in CreateSurface drops the result from
    // directX3 back to directXNone, while the platform keeps its value.
    if (FAILED(held.directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) {
        *version = directXNone;
        OutputDebugStringA("Couldn't Set coop level\r\n");
        return;
    }
    DDSURFACEDESC desc = {};
    desc.dwSize = surfaceDescSize;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(held.directDraw->CreateSurface(&desc, &held.surface, nullptr))) {
        *version = directXNone;
        OutputDebugStringA("Couldn't CreateSurface\r\n");
        return;
    }
    // Both newer interfaces are asked of the same primary surface, and each success adds a
    // reference of its own to release. Failing here leaves directX3, failing on the next leaves
    // directX5.
    if (FAILED(held.surface->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&held.surface3))))
        return;
    *version = directX5;
    if (FAILED(held.surface->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&held.surface4))))
        return;
    *version = directX6;
    held.releaseDirectDraw();

    // S_FALSE, meaning COM was already initialised on this thread, also counts as success and
    // needs its own CoUninitialize. A failure does not stop the probe; CoCreateInstance decides.
    held.comInitialized = SUCCEEDED(CoInitialize(nullptr));
    LPDIRECTMUSIC music = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectMusic, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectMusic,
                                reinterpret_cast<LPVOID*>(&music)))) {
        OutputDebugStringA("Couldn't create CLSID_DirectMusic\r\n");
        return;
    }
    *version = directX61;
    // Not part of the holdings, so it is released here, before their destructor can shut COM down.
    ProbeHoldings::release(music);

    // Looked up by name because an older DDRAW.DLL lacks this entry; the result then stays at
    // directX61.
    auto directDrawCreateEx = findEntry<LPDIRECTDRAWCREATEEX>(held.directDrawModule, "DirectDrawCreateEx");
    if (!directDrawCreateEx) return;
    LPDIRECTDRAW7 directDraw7 = nullptr;
    if (FAILED(directDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw7), IID_IDirectDraw7, nullptr)))
        return;
    *version = directX7;
    // Must precede the return, after which the destructor frees the module holding this object's
    // code.
    ProbeHoldings::release(directDraw7);
}

}  // namespace

void probeDirectXVersion(DWORD* version, DWORD* platform) {
    *version = directXNone;
    *platform = platformUnknown;
    OSVERSIONINFOA system = {};
    system.dwOSVersionInfoSize = versionInfoSize;
    // On failure the caller sees directXNone and platformUnknown, set above.
    if (!GetVersionExA(&system)) return;

    ProbeHoldings held;
    if (system.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        *platform = platformNt;
        if (system.dwMajorVersion <= 4) {
            probeOldNt(system, version, held);
            return;
        }
    } else {
        *platform = platformWindows;
    }
    // Runs after the platform is set because it puts platformUnknown back when DirectDraw cannot
    // be loaded or created.
    probeDirectDraw(version, platform, held);
}
