/*
 * Presets that overwrite the fields from which the machine's version and DirectX answers are made.
 * Two of them start from the header's defaults; the third only switches feature flags off.
 */
#include "modules/directx_installation.h"

namespace platform {

void DirectXInstallation::windows2000WithDirectX7() { *this = DirectXInstallation{}; }

void DirectXInstallation::windowsNt4WithDirectInput() {
    *this = DirectXInstallation{};
    majorVersion = 4;
    buildNumber = 1381;
    servicePack = "Service Pack 6";
    hasDirectDrawCreateEx = false;
    hasDirectDraw7 = false;
    hasSurface3 = false;
    hasSurface4 = false;
    hasDirectMusic = false;
}

void DirectXInstallation::nothingInstalled() {
    // Nothing is reset first, so the version fields and directDrawCreateFails keep what an earlier
    // set-up left.
    hasDirectDrawModule = false;
    hasDirectDrawCreate = false;
    hasDirectDrawCreateEx = false;
    hasDirectInputModule = false;
    hasDirectInputCreate = false;
    hasDirectDraw2 = false;
    hasDirectDraw7 = false;
    hasSurface3 = false;
    hasSurface4 = false;
    hasDirectMusic = false;
}

}  // namespace platform
