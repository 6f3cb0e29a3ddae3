// A sound buffer's gain as the mixer applies it. A change of the buffer's
// volume moves the applied gain in a straight line over about 10 ms of
// device frames, not at once, so that a volume step does not tick; the
// volume the program set and reads back stays what it set.
//
// Contract: used by the mixer alone (the device thread, under the device's
// lock): aim() once per mix with the volume's gain, next() once per device
// frame. The first aim starts at that gain without a ramp, so a buffer
// plays at its volume from its first frame.
#pragma once

namespace platform {

class GainRamp {
public:
    static constexpr int rampsPerSecond = 100;  // 10 ms

    void aim(float target, int deviceRate);
    // The gain for the next device frame.
    float next();

private:
    float applied_ = -1.0f;  // none yet
    float target_ = 0.0f;
    float step_ = 0.0f;
};

}  // namespace platform
