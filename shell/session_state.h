// The run-wide record of one screen-saver run, which the session fills as
// it starts and the other parts read while it runs, and the run's result codes.
#pragma once

#include <windows.h>

#include "sound/wave_volume.h"
#include "system/settings.h"

struct FrameBuffer;

// Session result codes; runSession returns one, showSessionError reports it.
namespace sessionResult {
constexpr int ok = 0;              // also uninstall mode and the download prompts
constexpr int settingsFailed = -1; // media path or settings unreadable, no FrameBuffer
constexpr int windowFailed = -5;   // window class or window
constexpr int displayFailed = -6;  // display or software cursor; no message
constexpr int mediaFailed = -7;    // a media track did not open
constexpr int menuFailed = -8;     // a menu picture did not load
// These two have a message but are never returned: the start-up shows the
// download prompts instead.
constexpr int directXMissing = -9;
constexpr int codecMissing = -10;
}  // namespace sessionResult

// Zeroed at process start like all run-wide state (one test case, one process).
struct SessionState {
    char settingsKey[MAX_PATH + 1];  // the product's key under HKEY_LOCAL_MACHINE
    bool buttonsSwapped;             // for the mouse input
    char wallpaper[MAX_PATH + 1];    // only its emptiness matters
    COLORREF desktopColor;
    SaverSettings settings;
    bool settingsRead;               // the wait time and volume came from readSettings
    FrameBuffer* frameBuffer;
    HWND saverWindow;
    WaveLevels savedWaveVolume;      // the wave-out levels before the session raised them
    LONG startVolume;                // the streaming buffer's own volume at the start
};

extern SessionState sessionState;
