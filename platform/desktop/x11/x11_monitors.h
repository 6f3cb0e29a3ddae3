// The monitors of an X screen: RandR 1.5's monitors (XRRGetMonitors, the
// active ones), which desktops set and users arrange, including those with
// no output of their own (`xrandr --setmonitor`); without RandR 1.5,
// Xinerama's heads; without either, the screen itself.
//
// Kept apart from the Windows-like headers: the X headers define their own
// BOOL.
//
// Contract: the thread that uses the connection; one round trip or two.
#pragma once

#include <vector>

#include "desktop/server/monitor_layout.h"

struct _XDisplay;

namespace platform::desktop {

struct MonitorSources {
    bool randrMonitors = false;  // RandR 1.5 or later
    bool xinerama = false;
};

// What the server offers, asked once per connection.
MonitorSources monitorSourcesOf(_XDisplay* display);

std::vector<Monitor> readMonitors(_XDisplay* display, int screen, const MonitorSources& sources);

}  // namespace platform::desktop
