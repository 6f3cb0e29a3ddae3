#include "graphics/mouse_input.h"

#include <windows.h>

#include "graphics/software_cursor.h"
#include "menu/menu_controller.h"
#include "shell/session_state.h"

namespace {

constexpr DWORD pressedBit = 0x80;

// A press of the primary button reaches the menu; its release, and any
// event of the other button, clear the held flag.
void dispatchButton(bool primary, DWORD data) {
    SoftwareCursor& cursor = softwareCursor;
    if (primary && (data & pressedBit)) {
        onPointerPressed();
        cursor.buttonHeld.store(true);
    } else {
        cursor.buttonHeld.store(false);
    }
}

void dispatch(const DIDEVICEOBJECTDATA& record) {
    SoftwareCursor& cursor = softwareCursor;
    const bool swapped = sessionState.buttonsSwapped;
    const LONG step = static_cast<LONG>(record.dwData);
    switch (record.dwOfs) {
        case DIMOFS_X:
            moveCursor(cursor.buttonHeld.load(), step, 0);
            onPointerMoved(cursor.buttonHeld.load());
            break;
        case DIMOFS_Y:
            moveCursor(cursor.buttonHeld.load(), 0, step);
            onPointerMoved(cursor.buttonHeld.load());
            break;
        case DIMOFS_BUTTON0: dispatchButton(!swapped, record.dwData); break;
        case DIMOFS_BUTTON1: dispatchButton(swapped, record.dwData); break;
        default: break;  // the wheel and the other buttons
    }
}

// Reads the device's records one at a time until none is left. False when
// the device is gone.
bool drainMouse() {
    for (;;) {
        LPDIRECTINPUTDEVICEA mouse = softwareCursor.mouse;
        if (!mouse) return false;
        DIDEVICEOBJECTDATA record{};
        DWORD count = 1;
        HRESULT result = mouse->GetDeviceData(sizeof(record), &record, &count, 0);
        if (result == DIERR_INPUTLOST) {
            mouse->Acquire();
            return true;
        }
        // An overflow still hands over a record, and more may be waiting
        // behind it; only a failure or an empty buffer ends the draining.
        if (FAILED(result) || count == 0) return true;
        dispatch(record);
    }
}

DWORD WINAPI mouseInputThread(LPVOID) {
    const HANDLE waits[2] = {softwareCursor.stopEvent, softwareCursor.mouseEvent};
    for (;;) {
        DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (woken != WAIT_OBJECT_0 + 1) return 0;
        if (!drainMouse()) return 0;
    }
}

}  // namespace

void startMouseInput() {
    SoftwareCursor& cursor = softwareCursor;
    cursor.inputThread = CreateThread(nullptr, 0, mouseInputThread, nullptr, CREATE_SUSPENDED, nullptr);
    if (!cursor.inputThread) return;
    SetThreadPriority(cursor.inputThread, THREAD_PRIORITY_HIGHEST);
    ResumeThread(cursor.inputThread);
}

void stopMouseInput() {
    SoftwareCursor& cursor = softwareCursor;
    if (!cursor.inputThread) return;
    SetEvent(cursor.stopEvent);
    WaitForSingleObject(cursor.inputThread, INFINITE);
    CloseHandle(cursor.inputThread);
    cursor.inputThread = nullptr;
}
