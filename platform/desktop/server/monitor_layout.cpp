/*
 * Finds the primary monitor of a layout and lists the monitors to cover, with that one in front.
 * Monitors without a positive width and height are passed over, so a layout made up of nothing
 * else gives -1 and an empty list.
 */
#include "desktop/server/monitor_layout.h"

namespace platform::desktop {

namespace {
// The right and bottom edges are exclusive: a monitor at x = -1920, 1920 wide, ends at 0 and does
// not hold the origin, while its neighbour at x = 0 does.
bool holdsOrigin(const Monitor& m) { return m.x <= 0 && m.y <= 0 && m.x + m.width > 0 && m.y + m.height > 0; }
bool hasSize(const Monitor& m) { return m.width > 0 && m.height > 0; }
}  // namespace

int primaryIndex(const std::vector<Monitor>& layout) {
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].primary && hasSize(layout[i])) return static_cast<int>(i);
    for (size_t i = 0; i < layout.size(); ++i)
        if (holdsOrigin(layout[i])) return static_cast<int>(i);
    for (size_t i = 0; i < layout.size(); ++i)
        if (hasSize(layout[i])) return static_cast<int>(i);
    return -1;
}

std::vector<CoveredMonitor> coverMonitors(const std::vector<Monitor>& layout, MonitorChoice choice) {
    std::vector<CoveredMonitor> covered;
    const int primary = primaryIndex(layout);
    if (primary < 0) return covered;
    covered.push_back({layout[primary], MonitorRole::picture});
    const MonitorRole others = choice == MonitorChoice::all ? MonitorRole::picture : MonitorRole::black;
    for (size_t i = 0; i < layout.size(); ++i)
        if (static_cast<int>(i) != primary && hasSize(layout[i])) covered.push_back({layout[i], others});
    return covered;
}

}  // namespace platform::desktop
