// The X server's monitor power: DPMS's levels as the system command's
// parameter that a window is sent.
#include <gtest/gtest.h>

#include "desktop/x11/dpms_monitor_power.h"

using platform::desktop::monitorPowerParam;

TEST(DesktopMonitorPower, LevelsBecomeTheSystemCommandsParameter) {
    EXPECT_EQ(monitorPowerParam(0), -1);  // on
    EXPECT_EQ(monitorPowerParam(1), 1);   // standby: low power
    EXPECT_EQ(monitorPowerParam(2), 1);   // suspend: low power
    EXPECT_EQ(monitorPowerParam(3), 2);   // off
}
