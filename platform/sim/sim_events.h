// Sim events: input scripted by a test, delivered when the program pumps.
//
// Contract: at() schedules an action for the first pump after the sim
// display has presented that many frames (frame 0: the first pump). Actions
// run on the main thread inside PeekMessageA (or a wait that pumps), in the
// order they were scheduled; an action may schedule more. The action makers
// below post to the program's input window (see user/input.h) when they run.
//
//   sim.events.at(0, SimEvents::key(VK_SPACE));
//   sim.events.at(30, SimEvents::mouseMove(460, 300));
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "core/host/events.h"
#include "user/mouse_state.h"
#include "win/user.h"

namespace platform::sim {

class SimEvents : public HostEvents {
public:
    using Action = std::function<void()>;

    void pump() override;
    void at(size_t frame, Action action);
    size_t pumpCount() const { return pumps_; }

    // Called at every pump, after the due actions.
    std::function<void()> onPump;

    static Action key(UINT virtualKey);
    // With Alt held: WM_SYSKEYDOWN, as Alt+letter or Alt+F4 arrive.
    static Action sysKey(UINT virtualKey);
    // Pointer to a screen position: WM_SETCURSOR and WM_MOUSEMOVE.
    static Action mouseMove(int x, int y);
    // Press and release of a physical button at the pointer.
    static Action click(user::MouseButton button = user::MouseButton::Left);
    // The program loses the foreground to another application (and its
    // acquired mouse devices their input).
    static Action deactivate();
    static Action monitorPower(LPARAM state);
    static Action powerBroadcast(WPARAM event);
    // A WM_CLOSE that does not come from the program.
    static Action strayClose();
    // Another program opens Display Properties (and takes the foreground).
    static Action openDisplayProperties(RECT rect);

    // The physical mouse as DirectInput hears it (input/mouse_feed.h): a
    // relative step, a button (0 left, 1 right, 2 middle), the wheel, and
    // the input lost while the program keeps the foreground. Each waits
    // (boundedly, in real time) until the program has read out what its
    // acquired mouse devices gathered, so that a script's next step sees
    // its effect. The system's pointer does not move.
    static Action mouseStep(int dx, int dy);
    static Action mouseButton(int index, bool down);
    static Action mouseWheel(int delta);
    static Action inputLost();
    // The system's primary and secondary buttons traded (SwapMouseButton).
    static Action swapButtons(bool swapped);

private:
    size_t presentedFrames() const;

    struct Scheduled {
        size_t frame;
        Action action;
    };
    std::vector<Scheduled> scheduled_;
    size_t pumps_ = 0;
};

}  // namespace platform::sim
