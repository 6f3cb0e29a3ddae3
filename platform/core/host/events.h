// Host events: the source of user and system input.
//
// Contract: pump() is called only on the thread that created the program's
// first window (the main thread): by PeekMessageA (and so GetMessageA) each
// time it looks at that thread's queue, and by the desktop host's sleeps on
// the main thread. It turns whatever the host has gathered (SDL events,
// signals, system notices, a test's script) into window messages through
// platform/user/input.h, and returns at once; it never blocks. It may run
// window procedures (messages that Windows sends rather than posts, such as
// the activation messages), as a Windows queue read does.
//
// idle() is called by a host's own sleep on the main thread, as the sleep
// begins and before its first pump: the program has nothing to do for a
// while, so the host does what it put off for such a moment (the desktop
// shows the frame flipped last). It never blocks for long.
//
// refreshPointer() is called by GetCursorPos on the same thread, before it
// reads the machine's pointer: a host whose real pointer can be somewhere
// the machine has not heard of yet (the desktop, when its window has just
// appeared) puts the machine's pointer there, silently. It never posts.
// Where the display server tells the pointer's place only once the pointer
// enters the window (a Wayland compositor), the first call for a new window
// waits up to 300 ms for that.
//
// holdPointer() is called by the DirectInput mouse device when it is acquired
// (true) and when it lets go (false): on the main thread, or on the thread
// that reads the device when it acquires it again after a loss. While held,
// the host keeps its real pointer inside the program's window. A host
// applies the change on its own thread and returns at once.
//
// Whatever it hears of the physical mouse (relative steps, buttons, the
// wheel, the loss of the foreground) the host reports to input/mouse_feed.h
// the moment it reads it, ahead of the window messages made from the same
// input and without waiting for the program to read its queue; the window
// still gets its ordinary mouse messages. The desktop host reads the mouse
// inside pump(), which its main thread calls as input arrives while it
// waits (SDL delivers events only to the thread that runs its video).
//
// waitForInput() is called by a host's own sleep on the main thread,
// between pumps: it returns after `most`, or sooner once the host has
// something for the next pump (input from the display server, a drawing
// or a pointer hold of another thread, a signal). The default only sleeps.
#pragma once

#include <chrono>
#include <thread>

namespace platform {

class HostEvents {
public:
    virtual ~HostEvents() = default;
    virtual void pump() = 0;
    virtual void idle() {}
    virtual void refreshPointer() {}
    virtual void holdPointer(bool held) {}
    virtual void waitForInput(std::chrono::milliseconds most) { std::this_thread::sleep_for(most); }
};

}  // namespace platform
