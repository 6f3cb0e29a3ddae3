// The seam between the generic platform core and a host.
//
// A host is the world a Machine runs in. Two exist: the sim host (platform/sim),
// deterministic and scripted by tests, and the desktop host (platform/desktop),
// built on SDL2, X11 and Wayland. The platform's services call the host only
// through these interfaces, one per concern, each documented in its own header. A host
// fills every pointer; a pointer is never null while a Machine lives, and the
// objects behind it outlive the Machine.
#pragma once

#include "core/host/audio.h"
#include "core/host/clock.h"
#include "core/host/dialogs.h"
#include "core/host/display.h"
#include "core/host/events.h"
#include "core/host/shell.h"
#include "core/host/store.h"
#include "core/host/system_settings.h"

namespace platform {

struct Host {
    HostClock* clock = nullptr;
    HostEvents* events = nullptr;
    HostDisplay* display = nullptr;
    HostDialogs* dialogs = nullptr;
    HostShell* shell = nullptr;
    HostStore* store = nullptr;
    HostSystemSettings* systemSettings = nullptr;
    HostAudio* audio = nullptr;
};

}  // namespace platform
