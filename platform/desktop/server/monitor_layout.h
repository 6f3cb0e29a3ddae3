// The monitors of the screen the program opened, and which of them show
// the picture.
//
// A display server lists the monitors as the user arranged them; the
// desktop display covers each with a window of its own. With the choice
// `primary`, only the primary monitor shows the picture and the others are
// covered in black. A layout may mark no monitor primary (a virtual X
// server's own monitor is not): the primary is then the one that holds the
// screen's origin, or else the first listed.
//
// Contract: pure; any thread.
#pragma once

#include <string>
#include <vector>

namespace platform::desktop {

struct Monitor {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;  // as the display server marks it

    bool operator==(const Monitor&) const = default;
};

enum class MonitorChoice { all, primary };

// What one monitor shows.
enum class MonitorRole { picture, black };

struct CoveredMonitor {
    Monitor monitor;
    MonitorRole role = MonitorRole::picture;

    bool operator==(const CoveredMonitor&) const = default;
};

// The index of the primary monitor in `layout`; -1 for an empty layout.
int primaryIndex(const std::vector<Monitor>& layout);

// Every monitor of `layout` with a size, the primary first (the one whose
// window the program's input goes to), the rest in the layout's order.
std::vector<CoveredMonitor> coverMonitors(const std::vector<Monitor>& layout, MonitorChoice choice);

}  // namespace platform::desktop
