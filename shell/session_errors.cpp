/*
 * Turns a session result code into one warning box, or into silence when the code has no text.
 * Most codes map straight to a fixed text, but a settings failure has two possible meanings, told
 * apart by reading the stored version again. That read uses the settings key in sessionState, so
 * the key must be formed before an error is shown.
 */
#include "shell/session_errors.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "resources/product.h"
#include "shell/session_state.h"
#include "system/settings.h"

namespace {

constexpr char uninstalledText[] =
    "Screensaver was uninstalled. It will be deleted from the list of screensavers after reboot.";
constexpr char settingsText[] = "Cannot read settings from registry, try to reinstall the Screensaver";
constexpr char windowText[] = "Cannot create application window, try to restart Windows and try again";
constexpr char mediaText[] = "Screensaver media files not found, try to reinstall it";
constexpr char directXText[] =
    "Cannot find an appropriate version of DirectX, please install the DirectX 7.0 or later";
constexpr char codecText[] =
    "Cannot find an appropriate video-codec, please install the "
    "DivX MPEG-4 Video Codec v 4.x and later";

// After an uninstall the key keeps only "Version" = "-1".
const char* settingsFailureText() {
    // The version is read afresh here because the result code alone cannot tell a finished
    // uninstall from a damaged installation.
    char version[versionSize];
    readVersion(sessionState.settingsKey, version, sizeof(version));
    return std::strcmp(version, "-1") == 0 ? uninstalledText : settingsText;
}

// Null for the codes that show nothing.
const char* errorText(int code) {
    switch (code) {
        case sessionResult::settingsFailed: return settingsFailureText();
        case sessionResult::windowFailed: return windowText;
        case sessionResult::mediaFailed:
        // Menu pictures and tracks are loaded from the same media path, so both failures share one
        // text.
        case sessionResult::menuFailed: return mediaText;
        case sessionResult::directXMissing: return directXText;
        case sessionResult::codecMissing: return codecText;
        default: return nullptr;
    }
}

}  // namespace

void showSessionError(int code) {
    const char* text = errorText(code);
    if (!text) return;
    char caption[256];
    std::snprintf(caption, sizeof(caption), "\"%s\" Screensaver v%s  error", product::name, product::version);
    // There is no owner window to disable, so MB_TASKMODAL makes the box modal to the thread's
    // other windows.
    MessageBoxA(nullptr, text, caption, MB_TASKMODAL | MB_ICONWARNING);
}
