// Sim events: input scripted by a test, delivered when the saver pumps.
#pragma once

#include <functional>
#include <vector>

#include "core/host/events.h"

namespace platform::sim {

class SimEvents : public HostEvents {
public:
    void pump() override {
        if (onPump) onPump();
    }
    // Called at every pump on the main thread; a test posts its input here.
    std::function<void()> onPump;
};

}  // namespace platform::sim
