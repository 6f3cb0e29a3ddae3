/*
 * Turns a test's script into input. Each static maker returns a closure that has no effect until
 * pump runs it; at() files it under a frame number, and pump compares that number with the
 * display's count of presented frames. Window input goes through the user functions, raw mouse
 * input through the MouseFeed service.
 */
#include "sim/sim_events.h"

#include "core/machine.h"
#include "input/mouse_feed.h"
#include "sim/sim_display.h"
#include "user/input.h"
#include "user/machine_windows.h"

namespace platform::sim {

size_t SimEvents::presentedFrames() const {
    // If the host's display is not a SimDisplay the count stays 0, so only actions for frame 0
    // come due.
    auto* display = dynamic_cast<SimDisplay*>(machine().host().display);
    return display ? static_cast<size_t>(display->presentedCount) : 0;
}

void SimEvents::at(size_t frame, Action action) { scheduled_.push_back({frame, std::move(action)}); }

void SimEvents::pump() {
    ++pumps_;
    const size_t frames = presentedFrames();
    // Due actions are moved out of scheduled_ before the first one runs, because an action may
    // call at(), which could invalidate the iterators of the loop. Whatever it schedules waits for
    // a later pump, even when its frame has already passed.
    std::vector<Action> due;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        // Not an equality test: an action for frame 30 still runs when the count went from 29 to
        // 32 between two pumps.
        if (it->frame <= frames) {
            due.push_back(std::move(it->action));
            it = scheduled_.erase(it);
        } else {
            ++it;
        }
    }
    for (Action& action : due) action();
    if (onPump) onPump();
}

SimEvents::Action SimEvents::key(UINT virtualKey) {
    return [virtualKey] { user::postKeyDown(virtualKey); };
}

SimEvents::Action SimEvents::sysKey(UINT virtualKey) {
    return [virtualKey] { user::postSysKeyDown(virtualKey, true); };
}

SimEvents::Action SimEvents::mouseMove(int x, int y) {
    return [x, y] { user::placePointer(POINT{x, y}); };
}

SimEvents::Action SimEvents::click(user::MouseButton button) {
    return [button] {
        user::pressButton(button, true);
        user::pressButton(button, false);
    };
}

SimEvents::Action SimEvents::deactivate() {
    return [] {
        user::loseFocus();
        machine().service<input::MouseFeed>().lose();  // a foreground mouse device loses its input
    };
}

SimEvents::Action SimEvents::monitorPower(LPARAM state) {
    return [state] { user::postSysCommand(SC_MONITORPOWER, state); };
}

SimEvents::Action SimEvents::powerBroadcast(WPARAM event) {
    return [event] { user::postPowerBroadcast(event); };
}

SimEvents::Action SimEvents::strayClose() {
    return [] { user::postToInputWindow(WM_CLOSE, 0, 0); };
}

SimEvents::Action SimEvents::openDisplayProperties(RECT rect) {
    return [rect] { user::openDisplayPropertiesWindow(rect); };
}

namespace {
// Looked up at each call, so an action made before the machine exists reaches the one that is
// current when it runs.
input::MouseFeed& feed() { return machine().service<input::MouseFeed>(); }
}  // namespace

SimEvents::Action SimEvents::mouseStep(int dx, int dy) {
    return [dx, dy] {
        // The step must be fed before settle, which waits for the program to read it.
        feed().step(dx, dy);
        feed().settle();
    };
}

SimEvents::Action SimEvents::mouseButton(int index, bool down) {
    return [index, down] {
        feed().button(index, down);
        feed().settle();
    };
}

SimEvents::Action SimEvents::mouseWheel(int delta) {
    return [delta] {
        feed().wheel(delta);
        feed().settle();
    };
}

SimEvents::Action SimEvents::inputLost() {
    return [] {
        feed().lose();
        feed().settle();
    };
}

SimEvents::Action SimEvents::swapButtons(bool swapped) {
    return [swapped] { user::mouse().setSwapped(swapped); };
}

}  // namespace platform::sim
