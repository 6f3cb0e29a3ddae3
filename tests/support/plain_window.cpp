/*
 * Registers a window class that leaves every message to the default procedure, then creates a
 * window of it.
 */
#include "support/plain_window.h"

namespace {
LRESULT CALLBACK plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

HWND createPlainWindow(const char* className, const char* title) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = plainProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);  // a second registration of the class fails harmlessly
    // WS_VISIBLE shows the window without a ShowWindow call; destroying it is left to the caller.
    return CreateWindowExA(0, className, title, WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}
