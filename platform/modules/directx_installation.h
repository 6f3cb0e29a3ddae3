// The DirectX a machine has installed, and the Windows version it reports.
//
// Contract: a host (or a test) configures this before the program starts;
// the module table (LoadLibraryA / GetProcAddress), GetVersionExA,
// DirectDrawCreate(Ex), the interfaces' QueryInterface and CoCreateInstance
// read it. The defaults are a Windows 2000 machine with DirectX 7 complete,
// which is what the desktop host reports.
#pragma once

#include <atomic>
#include <string>

#include "core/machine.h"
#include "win/modules.h"

namespace platform {

struct DirectXInstallation : MachineService {
    // GetVersionExA.
    bool versionQueryFails = false;
    DWORD majorVersion = 5;
    DWORD minorVersion = 0;
    DWORD buildNumber = 2195;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    std::string servicePack;

    // Modules and their entries.
    bool hasDirectDrawModule = true;      // "DDRAW.DLL"
    bool hasDirectDrawCreate = true;      // "DirectDrawCreate"
    bool hasDirectDrawCreateEx = true;    // "DirectDrawCreateEx"
    bool hasDirectInputModule = true;     // "DINPUT.DLL"
    bool hasDirectInputCreate = true;     // "DirectInputCreateA"

    // What the objects answer.
    bool directDrawCreateFails = false;   // DirectDrawCreate and DirectDrawCreateEx
    bool hasDirectDraw2 = true;           // IID_IDirectDraw2
    bool hasDirectDraw7 = true;           // IID_IDirectDraw7, and DirectDrawCreateEx succeeds
    bool hasSurface3 = true;              // IID_IDirectDrawSurface3
    bool hasSurface4 = true;              // IID_IDirectDrawSurface4
    bool hasDirectMusic = true;           // CoCreateInstance(CLSID_DirectMusic)

    // Convenience set-ups for the systems the saver's probe tells apart.
    void windows2000WithDirectX7();
    void windowsNt4WithDirectInput();     // 4.0, NT, DirectDraw 3 level only
    void nothingInstalled();              // no DirectDraw, no DirectInput
};

}  // namespace platform

namespace platform {

// What a program holds of DirectX right now, for tests that check that
// everything obtained was given back.
struct DirectXUsage : MachineService {
    std::atomic<int> devices{0};          // DirectDraw objects alive
    std::atomic<int> surfaces{0};         // surfaces alive (back buffers included)
    std::atomic<int> musicObjects{0};     // DirectMusic objects alive
    std::atomic<int> comInitializations{0};  // CoInitialize calls not yet undone
};

// How many LoadLibraryA calls on the module are not yet freed.
int loadedModuleCount(const char* fileName);

}  // namespace platform
