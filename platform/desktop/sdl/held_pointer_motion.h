// The motion SDL's relative mode reports while the desktop host holds the
// pointer (the menu's cursor), turned into DirectInput steps.
//
// A mouse reports steps, which pass unchanged, one by one. Absolute
// pointing devices (tablets, a virtual machine's pointer integration, a
// remote desktop's XTest motion) report positions, which SDL 2.26 passes on
// as steps that are wrong:
// - XTest motion to (600, 384) arrives as the step (600, 384), from a device
//   that SDL takes for relative;
// - a device whose axes are absolute arrives as its previous position less
//   the current one, in device units: the wrong way, and at its first
//   motion as minus its whole position.
// A batch of motion is taken as absolute when its last step lies where the
// real pointer is, when its steps and the pointer's own movement go
// opposite ways on an axis, or when they add up to more than the mode's
// width or height. It then becomes one step: the pointer's change since its
// last known position, which is where it was when the hold began and then
// after each batch. The real pointer is as SDL last heard of it, so a warp
// that no input followed may stay unseen.
//
// Contract: one thread (the desktop events' main thread). Positions and
// steps in the display mode's units (the window's renderer or mode mapping
// scales the steps SDL reports). begin() before the first add(); settle()
// hands out the batch, each step with the SDL time stamp of the motion it
// came from (an absolute step: the last one's), and forgets it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::desktop {

struct ModePosition {
    double x = 0;
    double y = 0;
};

struct MotionStep {
    int dx = 0;
    int dy = 0;
    uint32_t sdlTicks = 0;
};

class HeldPointerMotion {
public:
    HeldPointerMotion();

    // The hold begins with the real pointer at `pointer`, in a mode of the
    // size given.
    void begin(ModePosition pointer, int modeWidth, int modeHeight);
    void add(int dx, int dy, uint32_t sdlTicks);
    bool pending() const { return !batch_.empty(); }
    // The batch's steps, given where the real pointer is now, which becomes
    // its last known position. Valid until the next call.
    const std::vector<MotionStep>& settle(ModePosition pointer);

private:
    bool isAbsolute(ModePosition pointer) const;

    std::vector<MotionStep> batch_;
    std::vector<MotionStep> settled_;
    ModePosition known_;
    int modeWidth_ = 0;
    int modeHeight_ = 0;
};

}  // namespace platform::desktop
