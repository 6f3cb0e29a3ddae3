// Which monitors the desktop display covers, and with what: the primary
// first and always with the picture, the others with the picture or black
// by the choice; the primary where none is marked.
#include <gtest/gtest.h>

#include "desktop/server/monitor_layout.h"

namespace {

using namespace platform::desktop;

// The three share edges without overlapping: right starts at x 1920 where left ends, and above
// ends at y 0 (-768 + 768). So left alone holds the point 0,0.
const Monitor left{"L", 0, 0, 1920, 1080, false};
const Monitor right{"R", 1920, 0, 1280, 1024, false};
const Monitor above{"T", 0, -768, 1024, 768, false};

// Takes its monitor by value, so the shared constants stay unmarked for the other cases.
Monitor marked(Monitor m) {
    m.primary = true;
    return m;
}

TEST(MonitorLayout, ThePrimaryIsTheMarkedOneElseTheOriginsElseTheFirst) {
    struct Case {
        const char* what;
        std::vector<Monitor> layout;
        // An index into layout, or -1 when no monitor can be primary.
        int primary;
    };
    const Monitor empty{"E", 0, 0, 0, 0, true};
    // The origin's monitor is the one whose area contains 0,0, not one whose corner lies there: C
    // spans -100 to 99 on both axes and wins at index 1.
    const Case cases[] = {
        {"marked", {left, marked(right)}, 1},
        {"none marked: the origin's", {right, left}, 1},
        {"none marked, none at the origin: the first", {right, Monitor{"S", 3200, 0, 800, 600, false}}, 0},
        {"one holding the origin from above-left", {right, Monitor{"C", -100, -100, 200, 200, false}}, 1},
        {"a marked one without size does not count", {empty, right, left}, 2},
        {"empty layout", {}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(primaryIndex(c.layout), c.primary) << c.what;
}

TEST(MonitorLayout, CoversThePrimaryFirstAndTheOthersByTheChoice) {
    // The marked monitor stands last here, so the wanted lists show it moved to the front while
    // above and left keep their order.
    const std::vector<Monitor> layout{above, left, marked(right)};
    const std::vector<CoveredMonitor> all = coverMonitors(layout, MonitorChoice::all);
    const std::vector<CoveredMonitor> wantedAll{
        {marked(right), MonitorRole::picture}, {above, MonitorRole::picture}, {left, MonitorRole::picture}};
    EXPECT_EQ(all, wantedAll);

    const std::vector<CoveredMonitor> primary = coverMonitors(layout, MonitorChoice::primary);
    const std::vector<CoveredMonitor> wantedPrimary{
        {marked(right), MonitorRole::picture}, {above, MonitorRole::black}, {left, MonitorRole::black}};
    EXPECT_EQ(primary, wantedPrimary);
}

TEST(MonitorLayout, MonitorsWithoutSizeAreNotCovered) {
    // One zero side is enough to drop a monitor: Z has a height of 1024 but no width.
    const std::vector<Monitor> layout{left, Monitor{"Z", 1920, 0, 0, 1024, false}};
    EXPECT_EQ(coverMonitors(layout, MonitorChoice::all).size(), 1u);
    EXPECT_TRUE(coverMonitors({}, MonitorChoice::all).empty());
}

}  // namespace
