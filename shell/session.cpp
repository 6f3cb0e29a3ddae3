// The session: checks, set-up, the frame loop, the wind-up and the common
// end that every path reaches. The live devices are taken down by the saver
// window on its close request; this file takes down what is left.
#include "shell/session.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "graphics/display.h"
#include "graphics/frame_buffer.h"
#include "graphics/software_cursor.h"
#include "menu/menu_assets.h"
#include "menu/menu_controller.h"
#include "resources/resource_ids.h"
#include "shell/design_space.h"
#include "shell/display_properties.h"
#include "shell/download_prompts.h"
#include "shell/frame_loop.h"
#include "shell/media_names.h"
#include "resources/product.h"
#include "shell/run_state.h"
#include "shell/saver_session.h"
#include "shell/saver_window.h"
#include "shell/session_errors.h"
#include "sound/sound_streamer.h"
#include "sound/sound_track.h"
#include "sound/wave_volume.h"
#include "system/settings.h"
#include "system/system_settings.h"
#include "system/uninstall.h"
#include "shell/media_track.h"
#include "video/track_player.h"
#include "video/video_decoder_probe.h"

SessionState sessionState;

namespace {

using namespace sessionResult;

constexpr int32_t displayBitsPerPixel = 32;
constexpr int displayPropertiesRetries = 20;

bool directXAdequate() {
    DWORD version = 0;
    DWORD platform = 0;
    probeDirectXVersion(&version, &platform);
    return (platform == platformWindows || platform == platformNt) && version >= directX7;
}

bool videoDecoderInstalled() {
    for (const VideoDecoderRow& row : videoDecoderTable)
        if (probeVideoDecoder(row.handler, row.compression)) return true;
    return false;
}

// --- Checks ------------------------------------------------------------------

// The checks before anything is set up. False when the session ends here,
// with `result` set: 0 for the uninstall mode and the prompts, -1 for
// unreadable settings.
bool checkPrerequisites(int& result) {
    SessionState& state = sessionState;
    // Asking swaps the buttons; swapping back with the answer restores them.
    state.buttonsSwapped = SwapMouseButton(TRUE) != 0;
    SwapMouseButton(state.buttonsSwapped);
    bool directX = directXAdequate();
    if (!readWallpaper(state.wallpaper, sizeof(state.wallpaper))) state.wallpaper[0] = '\0';
    state.desktopColor = readDesktopColor();

    if (!readMediaPath(state.settingsKey, state.settings.mediaPath, sizeof(state.settings.mediaPath))) {
        result = settingsFailed;
        return false;
    }
    if (runState.uninstallMode) {
        exitActions.uninstallChosen = true;
        result = ok;
        return false;
    }
    if (!directX) {
        showDirectXPrompt();
        result = ok;
        return false;
    }
    if (!videoDecoderInstalled()) {
        showCodecPrompt();
        result = ok;
        return false;
    }
    if (!readSettings(state.settingsKey, &state.settings.waitTime, &state.settings.soundVolume)) {
        result = settingsFailed;
        return false;
    }
    state.settingsRead = true;
    return true;
}

// --- Set-up --------------------------------------------------------------------

bool registerSaverClass() {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = SaverWindowProc;
    windowClass.hInstance = runState.instance;
    windowClass.lpszClassName = saverClassName;
    return RegisterClassA(&windowClass) != 0;
}

HWND createSaverWindow() {
    return CreateWindowExA(WS_EX_TOOLWINDOW, saverClassName, saverWindowTitle, WS_POPUP | WS_VISIBLE, 0, 0,
                           screenWidth, screenHeight, nullptr, nullptr, runState.instance, nullptr);
}

// What a failure after openDisplay takes down, in this order.
void undoDisplay() {
    closeDisplay();
    restoreWaveVolume(sessionState.saverWindow, sessionState.savedWaveVolume);
    DestroyWindow(sessionState.saverWindow);
}

// What a failure after startCursor takes down, in this order.
void undoCursor() {
    stopCursor();
    DeleteCriticalSection(&screenLock);
    undoDisplay();
}

// Names formed for both tracks before either is moved, so that the common
// end renames back exactly the tracks that were reached.
void formStoredNames() {
    for (int index = 0; index < mediaTrackCount; ++index)
        std::snprintf(mediaTracks[index].storedName, sizeof(mediaTracks[index].storedName), "screen%i.dat", index);
}

// "%s\%s" from the media path and the stored name, as both paths. A path
// that does not fit would name another file: the track then keeps empty
// paths, is not moved, and fails to open.
bool formTrackPaths(MediaTrack& track) {
    // Formed apart first: the stored name lies in the same record as the paths.
    char path[sizeof(track.playPath)];
    int length = std::snprintf(path, sizeof(path), "%s\\%s", sessionState.settings.mediaPath, track.storedName);
    if (length < 0 || length >= static_cast<int>(sizeof(path))) {
        track.playPath[0] = '\0';
        return false;
    }
    std::memcpy(track.playPath, path, sizeof(track.playPath));
    std::memcpy(track.storedPath, path, sizeof(track.storedPath));
    return true;
}

// The sound track first, as the wind-up closes them, then the video track;
// only those up to `last`.
void closeMediaTracks(int last) {
    if (last >= soundTrack) closeSoundTrack(&mediaTracks[soundTrack]);
    closeTrack(&mediaTracks[videoTrack]);
}

// Track 0 (video) then track 1 (sound); track 1 is not touched when track 0
// fails. When one fails, every track reached (the failed one included) is
// closed again, so that no media file is held open while the common end
// renames it back.
bool openMediaTracks() {
    formStoredNames();
    for (int index = 0; index < mediaTrackCount; ++index) {
        MediaTrack& track = mediaTracks[index];
        bool isVideo = index == videoTrack;
        bool opened = false;
        if (formTrackPaths(track)) {
            track.lastFetchTime = 50;
            renameForPlayback(&track, isVideo);
            opened = SUCCEEDED(isVideo ? openTrack(&track) : openSoundTrack(&track));
        }
        if (!opened) {
            closeMediaTracks(index);
            return false;
        }
    }
    return true;
}

// Everything from the FrameBuffer to the logo timer. False with `result` set
// when a step fails; that step's own take-down has then run.
bool setUpSession(int& result) {
    SessionState& state = sessionState;
    state.frameBuffer = new (std::nothrow) FrameBuffer;
    if (!state.frameBuffer) {
        result = settingsFailed;
        return false;
    }
    initFrameBuffer(state.frameBuffer);
    if (!registerSaverClass()) {
        result = windowFailed;
        return false;
    }
    screenWidth = designWidth;
    screenHeight = designHeight;
    state.saverWindow = createSaverWindow();
    if (!state.saverWindow) {
        result = windowFailed;
        return false;
    }
    raiseWaveVolume(state.saverWindow, &state.savedWaveVolume);
    if (FAILED(openDisplay(state.saverWindow, screenWidth, screenHeight, displayBitsPerPixel))) {
        undoDisplay();
        result = displayFailed;
        return false;
    }
    softwareCursor.x = screenWidth / 2;
    softwareCursor.y = screenHeight / 2;
    InitializeCriticalSection(&screenLock);
    if (FAILED(startCursor(runState.instance, state.saverWindow, resourceIds::cursorBitmap, &softwareCursor.width,
                           &softwareCursor.height))) {
        undoCursor();
        result = displayFailed;
        return false;
    }
    SaverSession& session = *runState.session;
    session.window = state.saverWindow;
    GetCursorPos(&session.startPoint);
    session.startTick = GetTickCount();
    if (FAILED(loadMenuAssets(state.settings.mediaPath))) {
        undoCursor();
        result = menuFailed;
        return false;
    }
    if (!openMediaTracks()) {
        undoCursor();
        result = mediaFailed;
        return false;
    }
    initSound();  // without a sound device the screen saver runs silent
    startSound();
    readVolume(&state.startVolume);
    setVolume(state.settings.soundVolume);
    startMenu(state.saverWindow);
    return true;
}

// --- Wind-up and the common end ----------------------------------------------------

// After the frame loop: the live devices are gone already (saver window).
void windUp() {
    SessionState& state = sessionState;
    KillTimer(state.saverWindow, logoTimer);
    saveSettings(state.settingsKey, state.settings.soundVolume, state.settings.waitTime);
    releaseMenuAssets();
    closeMediaTracks(soundTrack);
    delete state.frameBuffer;
    state.frameBuffer = nullptr;
    if (state.wallpaper[0] == '\0') repaintDesktopIcons(state.desktopColor);
}

// Closes an open Display Properties dialog; true with its old window
// rectangle when there was one.
bool closeDisplayProperties(RECT& place) {
    HWND dialog = findDisplayProperties();
    if (!dialog) return false;
    GetWindowRect(dialog, &place);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    return true;
}

// Opens Display Properties on its screen-saver page again and, if the new
// dialog shows up within about two seconds, moves it to the old place.
void reopenDisplayProperties(const RECT& place) {
    char commandLine[] = "control.exe desk.cpl,,1";  // CreateProcessA may write into it
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    HWND dialog = findDisplayProperties();
    for (int retry = 0; !dialog && retry < displayPropertiesRetries; ++retry) {
        Sleep(100);
        dialog = findDisplayProperties();
    }
    if (dialog) SetWindowPos(dialog, nullptr, place.left, place.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

void commonEnd(int result) {
    restoreMediaName(&mediaTracks[videoTrack]);
    restoreMediaName(&mediaTracks[soundTrack]);
    registerAsSystemSaver(waitTimeForSystem());
    RECT place{};
    bool displayPropertiesWasOpen = closeDisplayProperties(place);
    if (exitActions.uninstallChosen) uninstall();
    if (displayPropertiesWasOpen) reopenDisplayProperties(place);
    if (result != ok) showSessionError(result);
}

}  // namespace

// The paths that end before the settings are read (uninstall mode, an
// unreadable media path, the two prompts) or whose settings read failed
// hold no wait time of this run. They hand the system the wait time it has
// now, by the same read rule (its own timeout in whole minutes, else the
// stored "Wait time"), so that a run that never played leaves the system's
// timeout as it found it; 0 only when neither can be read.
DWORD waitTimeForSystem() {
    SessionState& state = sessionState;
    if (state.settingsRead) return state.settings.waitTime;
    DWORD waitTime = 0;  // left as it is when neither source answers
    readWaitTime(state.settingsKey, &waitTime);
    return waitTime;
}

int runSession() {
    std::snprintf(sessionState.settingsKey, sizeof(sessionState.settingsKey), "%s%s", product::settingsRoot,
                  product::name);
    int result = ok;
    if (checkPrerequisites(result) && setUpSession(result)) {
        runFrameLoop();
        windUp();
    }
    commonEnd(result);
    return result;
}
