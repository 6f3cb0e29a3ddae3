#include "shell/saver_window.h"

#include <cstdlib>

#include "graphics/display.h"
#include "graphics/software_cursor.h"
#include "menu/menu_controller.h"
#include "shell/design_space.h"
#include "shell/links.h"
#include "shell/run_state.h"
#include "shell/saver_session.h"
#include "shell/session_state.h"
#include "sound/sound_streamer.h"
#include "sound/wave_volume.h"

bool windowReady;

namespace {

constexpr DWORD soundThreadBound = 2000;

// The links chosen in the menu, opened once the display is back and the
// sound is gone.
void openChosenLinks() {
    if (exitActions.openSupportMail) openLink(links::supportMail);
    if (exitActions.openInfoMail) openLink(links::infoMail);
    if (exitActions.openWebSite) openLink(links::webSite);
}

// The live devices in their fixed order, then the window itself, whose
// WM_DESTROY ends the frame loop. Results are not looked at: every step runs.
void tearDown(HWND window) {
    setVolume(sessionState.startVolume);  // silences the streaming buffer first
    stopCursor();
    DeleteCriticalSection(&screenLock);
    closeDisplay();
    Sleep(200);
    stopSound();
    waitForSoundThread(soundThreadBound);  // never free what the streaming thread still uses
    releaseSound();
    openChosenLinks();
    restoreWaveVolume(window, sessionState.savedWaveVolume);
    DestroyWindow(window);
}

// Ends the session when the pointer has moved beyond the threshold from
// startPoint, along either axis, while the menu is hidden.
void checkMovement(LPARAM lParam) {
    LONG x = toDesignX(LOWORD(lParam));
    LONG y = toDesignY(HIWORD(lParam));
    if (menuShown()) return;
    const SaverSession& session = *runState.session;
    LONG startX = toDesignX(session.startPoint.x);
    LONG startY = toDesignY(session.startPoint.y);
    if (std::abs(x - startX) > session.moveThreshold || std::abs(y - startY) > session.moveThreshold)
        requestClose();
}

// WM_SYSCOMMAND: the system may neither start a screen saver nor close this
// window; a monitor going to low power or off ends the screen saver.
bool refusesSystemCommand(WPARAM command, LPARAM lParam) {
    if (command == SC_SCREENSAVE || command == SC_CLOSE) return true;
    if (command == SC_MONITORPOWER && (lParam == 1 || lParam == 2)) requestClose();
    return false;
}

}  // namespace

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            break;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            if (LOWORD(wParam) == 0) requestClose();
            break;
        case WM_PAINT:
            if (!windowReady && display.device) display.device->FlipToGDISurface();
            break;
        case WM_CLOSE:
            // Only a close that requestClose asked for, once the window is ready.
            if (runState.session->closing.load() && windowReady) tearDown(window);
            return 0;
        case WM_SETCURSOR:
            windowReady = true;
            SetCursor(nullptr);
            break;
        case WM_KEYDOWN:
            if (!menuShown() && wParam != VK_SPACE)
                requestClose();
            else
                onKeyDown(wParam);
            break;
        case WM_SYSCOMMAND:
            if (refusesSystemCommand(wParam, lParam)) return 0;
            break;
        case WM_TIMER:
            if (wParam == fadeInTimer || wParam == fadeOutTimer || wParam == logoTimer) onTimer(wParam);
            break;
        case WM_MOUSEMOVE:
            checkMovement(lParam);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (!menuShown()) requestClose();
            break;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMSUSPEND) requestClose();
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
