// The session: checks, set-up, the frame loop, the wind-up and the common
// end that every path reaches. The live devices are taken down by the saver
// window on its close request; this file takes down what is left.
#include "shell/session.h"

#include <cstdio>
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
#include "shell/track_opening.h"
#include "sound/sound_streamer.h"
#include "sound/wave_volume.h"
#include "system/settings.h"
#include "system/system_settings.h"
#include "system/uninstall.h"
#include "shell/media_track.h"
#include "video/video_decoder_probe.h"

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
        // An uninstall cut off after the media path went is finished at the
        // common end; the message then says the saver was uninstalled.
        if (runState.uninstallMode) exitActions.uninstallChosen = true;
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

// Dispatches the saver window's messages while the tracks open, so that the
// user can end the session meanwhile; the window's teardown then runs as it
// does while playing. True once the open is done, false when the session
// ended first (its WM_QUIT taken). A Space is for the menu, which starts
// only after the tracks: it waits, and is posted again once they opened.
bool dispatchWhileOpening(HANDLE worker, int& heldSpaces) {
    for (;;) {
        // Signalled, or a wait that cannot be made: finishing waits for the
        // worker in either case.
        if (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0 + 1) return true;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return false;
            if (message.message == WM_KEYDOWN && message.wParam == VK_SPACE) {
                ++heldSpaces;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

enum class TracksOutcome {
    opened,  // both tracks are mediaTracks
    failed,  // one failed to open; mediaTracks hold the names, nothing is open
    ended,   // the session ended while they opened; mediaTracks hold the names
};

// Track 0 (video) then track 1 (sound), opened on a worker thread (see
// shell/track_opening.h) while this thread keeps the window answering.
TracksOutcome openMediaTracks() {
    TrackOpening* job = startTrackOpening(sessionState.settings.mediaPath);
    if (!job) return TracksOutcome::failed;
    int heldSpaces = 0;
    if (HANDLE worker = trackOpeningThread(job); worker && !dispatchWhileOpening(worker, heldSpaces)) {
        abandonTrackOpening(job);
        return TracksOutcome::ended;
    }
    if (!finishTrackOpening(job)) return TracksOutcome::failed;
    for (; heldSpaces > 0; --heldSpaces) PostMessageA(sessionState.saverWindow, WM_KEYDOWN, VK_SPACE, 0);
    return TracksOutcome::opened;
}

enum class SetUp {
    failed,  // `result` set; the failed step's own take-down has run
    running,
    ended,   // by the user while the tracks opened: the window's teardown has run
};

// Everything from the FrameBuffer to the logo timer.
SetUp setUpSession(int& result) {
    SessionState& state = sessionState;
    state.frameBuffer = new (std::nothrow) FrameBuffer;
    if (!state.frameBuffer) {
        result = settingsFailed;
        return SetUp::failed;
    }
    initFrameBuffer(state.frameBuffer);
    if (!registerSaverClass()) {
        result = windowFailed;
        return SetUp::failed;
    }
    screenWidth = designWidth;
    screenHeight = designHeight;
    state.saverWindow = createSaverWindow();
    if (!state.saverWindow) {
        result = windowFailed;
        return SetUp::failed;
    }
    raiseWaveVolume(state.saverWindow, &state.savedWaveVolume);
    if (FAILED(openDisplay(state.saverWindow, screenWidth, screenHeight, displayBitsPerPixel))) {
        undoDisplay();
        result = displayFailed;
        return SetUp::failed;
    }
    softwareCursor.x = screenWidth / 2;
    softwareCursor.y = screenHeight / 2;
    InitializeCriticalSection(&screenLock);
    if (FAILED(startCursor(runState.instance, state.saverWindow, resourceIds::cursorBitmap, &softwareCursor.width,
                           &softwareCursor.height))) {
        undoCursor();
        result = displayFailed;
        return SetUp::failed;
    }
    SaverSession& session = *runState.session;
    session.window = state.saverWindow;
    GetCursorPos(&session.startPoint);
    session.startTick = GetTickCount();
    if (FAILED(loadMenuAssets(state.settings.mediaPath))) {
        undoCursor();
        result = menuFailed;
        return SetUp::failed;
    }
    switch (openMediaTracks()) {
        case TracksOutcome::opened:
            break;
        case TracksOutcome::failed:
            undoCursor();
            result = mediaFailed;
            return SetUp::failed;
        case TracksOutcome::ended:
            return SetUp::ended;
    }
    initSound();  // without a sound device the screen saver runs silent
    startSound();
    readVolume(&state.startVolume);
    setVolume(state.settings.soundVolume);
    startMenu(state.saverWindow);
    return SetUp::running;
}

// --- Wind-up and the common end ----------------------------------------------------

// After the frame loop, or after a session ended while its tracks opened
// (their files are then the opening's): the live devices are gone already
// (saver window).
void windUp(bool tracksOpen) {
    SessionState& state = sessionState;
    KillTimer(state.saverWindow, logoTimer);
    saveSettings(state.settingsKey, state.settings.soundVolume, state.settings.waitTime);
    releaseMenuAssets();
    if (tracksOpen) closeMediaTracks(mediaTracks, soundTrack);
    delete state.frameBuffer;
    state.frameBuffer = nullptr;
    if (state.wallpaper[0] == '\0') repaintDesktopIcons(state.desktopColor);
}

// After a failed set-up, whose own steps took its devices down: the memory
// it had allocated, so that nothing of it outlives the session.
void freeFailedSetUp() {
    releaseMenuAssets();
    delete sessionState.frameBuffer;
    sessionState.frameBuffer = nullptr;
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
    if (checkPrerequisites(result)) {
        SetUp setUp = setUpSession(result);
        if (setUp == SetUp::running) runFrameLoop();
        if (setUp == SetUp::failed)
            freeFailedSetUp();
        else
            windUp(setUp == SetUp::running);
    }
    commonEnd(result);
    return result;
}
