// Desktop events: SDL input, signals and system notices become the
// program's window messages. The input is translated here; the ends of a
// run from outside (run_end.h), the system's notices (system_notices.h)
// and the wait between pumps (input_wait.h) are parts the pump calls.
//
// Contract: pump() on the main thread (see core/host/events.h). What becomes
// what:
// - keys: WM_KEYDOWN with the virtual key; with Alt held, or F10, WM_SYSKEYDOWN;
// - the pointer: WM_SETCURSOR and WM_MOUSEMOVE, at one place on the screen
//   whichever of the saver's windows SDL reports it in, given in the
//   primary window's display units (800x600: SDL reports each window's own
//   once its renderer has that logical size, or its mode mapping puts them
//   there, and they are taken back to the screen). A window appearing or
//   going, or the primary's window moved by a change of the monitors, is no
//   motion: the known place is put into the new units without a message.
//   While the pointer is held the place is the real pointer's;
//   buttons: WM_xBUTTONDOWN / UP, at the place as a motion puts it;
// - the focus leaving the saver's windows for longer than focusPatience
//   (focus moving between them, as when a window is mapped for a new
//   monitor, is none), or the window manager closing one: the program's
//   deactivation;
// - SIGTERM, SIGINT, SIGHUP and the other requests to end, and the display
//   server's connection lost: the same deactivation (run_end.h);
// - the monitors powering down: WM_SYSCOMMAND SC_MONITORPOWER; the system
//   going to sleep: WM_POWERBROADCAST PBT_APMSUSPEND (system_notices.h).
// The system's mouse pointer is hidden while the display's window exists.
// When that window appears the machine's pointer is put where the real one
// is, so that the first motion SDL reports is no movement; where the server
// tells the pointer's place only as it enters a window (a Wayland
// compositor), that waits a moment for the pointer to enter the new window.
// Without a display only signals and the sleep notice are heard.
//
// Drawing into a window another program gave (EventsMode::givenWindow),
// the program hears none of the user: no keys, pointer or buttons, no
// focus change, no monitor power-down, no sleep notice, and the pointer is
// neither hidden nor held; that program owns them and ends the run with a
// signal. The signals end it as above, and so does the given window going
// away (run_end.h).
//
// The DirectInput mouse (input/mouse_feed.h) hears SDL's relative motion,
// buttons, wheel and the focus loss from an SDL event watch, as SDL reads
// them from the display server inside pump(), before they are translated
// into window messages; it hears the focus loss once it is a deactivation.
// While the mouse device is held (holdPointer) SDL's
// relative mode keeps the real pointer inside the window and reports raw
// steps; the change is applied at the next pump. Leaving the hold leaves
// the real pointer where it is (SDL would warp it to its own belief of its
// place). Those steps reach DirectInput at the end of each pump, or before
// a button, the wheel or the focus loss that follows them, with absolute
// motion made into steps (held_pointer_motion.h). Each pump follows a change of the monitors
// (DesktopDisplay::followLayout) and shows what
// other threads drew on the front buffer since (DesktopDisplay::presentDrawn),
// and idle() the frame flipped last (DesktopDisplay::presentQueued).
//
// waitForInput() sleeps until input or wake() (input_wait.h).
#pragma once

#include <SDL2/SDL_stdinc.h>

#include <atomic>
#include <chrono>

#include "core/host/events.h"
#include "desktop/linux/wake_event.h"
#include "desktop/sdl/held_pointer_motion.h"
#include "desktop/sdl/input_wait.h"
#include "desktop/sdl/run_end.h"
#include "desktop/sdl/system_notices.h"

union SDL_Event;
struct SDL_Window;

namespace platform::desktop {

enum class EventsMode { ownWindows, givenWindow };

// A place on the screen, in SDL's global pixels (the display server's).
struct ScreenPlace {
    int x = 0;
    int y = 0;
};

// A window's place and size as SDL knows them.
struct WindowGeometry {
    SDL_Window* window = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowGeometry&) const = default;
};

// Where the machine's pointer is on the screen, and the primary window it
// was put into mode units for.
struct KnownPointer {
    ScreenPlace place;
    WindowGeometry primary;
};

class DesktopEvents : public HostEvents {
public:
    explicit DesktopEvents(EventsMode mode = EventsMode::ownWindows);
    ~DesktopEvents() override;
    void pump() override;
    void idle() override;
    void refreshPointer() override;
    void holdPointer(bool held) override;
    void waitForInput(std::chrono::milliseconds most) override;
    // Rung by whatever leaves the main thread something to do at once.
    const WakeEvent& wake() const { return wait_.wake(); }
    // Ends the wind-up bound's watch; before the machine goes.
    void endWatch();

private:
    void pumpSdl();
    void followWindow();
    void translate(const SDL_Event& event);
    void placePointer(Uint32 windowId, int modeX, int modeY);
    void placeHeldPointer();
    void putPointerAt(ScreenPlace place);
    void applyPointerHold();
    void settleHeldMotion();
    void settleFocus();
    static int watchMouse(void* self, SDL_Event* event);

    bool hearsUser() const { return mode_ == EventsMode::ownWindows; }

    EventsMode mode_;
    InputWait wait_;  // before the run's end, whose signals ring its wake
    RunEnd runEnd_;
    SystemNotices notices_;
    SDL_Window* knownWindow_ = nullptr;  // the display's window the pointer was synced for
    KnownPointer known_;                 // main thread
    std::atomic<bool> holdWanted_{false};
    bool held_ = false;                  // relative mode as applied, main thread
    bool heldMoved_ = false;             // a motion while held in the current pump
    HeldPointerMotion heldMotion_;       // the steps SDL reported in the current pump
    bool watching_ = false;
    bool focusLeaving_ = false;          // a saver window lost the focus, none has it yet
    Uint32 focusLeftAt_ = 0;             // SDL ticks
    static constexpr Uint32 focusPatience = 150;  // ms: a focus round trip on a loaded server
};

}  // namespace platform::desktop
