// The machine's windows and window classes.
//
// Contract: every member locks the table itself, so any thread may call it.
// The table never calls a window procedure and never calls into the message
// queues; callers take a copy of what they need and call procedures after
// the lock is released.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/machine.h"
#include "win/user.h"

namespace platform::user {

// The desktop window's size: the screen the saver's windows are placed on.
constexpr int screenWidth = 800;
constexpr int screenHeight = 600;

struct WindowClass {
    std::string name;   // as registered; looked up without regard to case
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    bool system = false;  // predefined by the platform, never unregistered
};

struct DialogState {
    DLGPROC proc = nullptr;
    int resourceId = 0;
    bool ended = false;
    INT_PTR result = 0;
    LONG_PTR messageResult = 0;  // DWLP_MSGRESULT
};

struct Window {
    HWND handle = nullptr;
    std::string className;
    std::string text;
    DWORD style = 0;        // WS_VISIBLE tells whether it is shown
    DWORD exStyle = 0;
    RECT rect{};            // screen coordinates
    HWND parent = nullptr;  // null for top-level windows
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    WNDPROC proc = nullptr;
    HCURSOR classCursor = nullptr;
    int controlId = 0;
    LONG_PTR userData = 0;
    // The owning thread; another program's window (see machine_windows.h)
    // has none and answers its messages at once.
    std::thread::id thread;
    bool foreign = false;
    bool invalid = false;        // WM_PAINT due
    bool cursorPending = false;  // WM_SETCURSOR due
    bool destroying = false;
    std::vector<HWND> children;  // topmost first: a new child goes below its siblings
    std::optional<DialogState> dialog;
};

class WindowTable : public MachineService {
public:
    WindowTable();

    // Classes.
    ATOM registerClass(WindowClass windowClass);  // 0 if the name is taken
    bool unregisterClass(const char* name);
    std::optional<WindowClass> findClass(const char* nameOrAtom) const;

    // Windows. add() places a top-level window on top of the z-order and a
    // child below its siblings, as dialog controls are placed.
    HWND add(Window window);
    void remove(HWND handle);  // the window only; its parent forgets it
    std::optional<Window> get(HWND handle) const;
    bool exists(HWND handle) const;
    // Runs change on the window under the lock; false if it does not exist.
    bool update(HWND handle, const std::function<void(Window&)>& change);

    HWND desktop() const { return desktop_; }
    std::vector<HWND> topLevel() const;                  // topmost first
    std::vector<HWND> children(HWND parent) const;       // direct children
    std::vector<HWND> descendants(HWND parent) const;    // depth first
    std::vector<HWND> ownedBy(std::thread::id thread) const;
    void raise(HWND handle);                              // to the top of its siblings

    HWND foreground() const;
    void setForeground(HWND handle);

    // The thread that created the program's first window: the one whose
    // queue reads pump host events.
    std::optional<std::thread::id> interfaceThread() const;

private:
    void collectDescendants(HWND parent, std::vector<HWND>& out) const;

    mutable std::mutex lock_;
    std::map<uintptr_t, Window> windows_;
    std::vector<HWND> zOrder_;  // top-level windows, topmost first
    std::vector<WindowClass> classes_;
    uintptr_t nextHandle_ = 0x20010;
    ATOM nextAtom_ = 0xC000;
    HWND desktop_ = nullptr;
    HWND foreground_ = nullptr;
    std::optional<std::thread::id> interfaceThread_;
};

WindowTable& windows();

// Case-insensitive comparison, as Windows compares class and window names.
bool sameName(const std::string& a, const char* b);

}  // namespace platform::user
