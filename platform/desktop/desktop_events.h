// Desktop events: SDL input, signals and system notices become window messages.
#pragma once

#include "core/host/events.h"

namespace platform::desktop {

class DesktopEvents : public HostEvents {
public:
    void pump() override {}
};

}  // namespace platform::desktop
