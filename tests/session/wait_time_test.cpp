// The wait time the common end hands to the system: the run's own once the
// settings were read, else the one the system has now.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "registry/registry.h"
#include "session/session_fixture.h"
#include "shell/session.h"

namespace {

// The three wait times and the expected result are in minutes; only systemSeconds is in seconds,
// so a row's 90 there counts as 1.
struct WaitTimeCase {
    const char* name;
    bool settingsRead;
    DWORD readWaitTime;
    std::optional<int> systemSeconds;  // none: the system cannot say
    std::optional<DWORD> storedWaitTime;
    DWORD handedToSystem;
};

class WaitTimeForSystem : public ::testing::TestWithParam<WaitTimeCase> {};

TEST_P(WaitTimeForSystem, ChoosesTheRunsOwnOrTheSystemsCurrentWaitTime) {
    const WaitTimeCase& c = GetParam();
    SaverMachine sim;
    if (c.systemSeconds) {
        sim.systemSettings.values[platform::SystemSetting::ScreenSaveTimeout] = *c.systemSeconds;
    } else {
        // An empty systemSeconds makes the query itself fail, which is not the same as a system
        // timeout of 0.
        sim.systemSettings.failing.insert(platform::SystemSetting::ScreenSaveTimeout);
    }
    if (c.storedWaitTime)
        sim.machine().service<platform::Registry>().setDword(HKEY_LOCAL_MACHINE, SessionFixture::settingsKey,
                                                             "Wait time", *c.storedWaitTime);
    // waitTimeForSystem() takes no arguments and no run happens here, so the row reaches it
    // through the shared sessionState, including the key under which "Wait time" was stored above.
    std::snprintf(sessionState.settingsKey, sizeof(sessionState.settingsKey), "%s", SessionFixture::settingsKey);
    sessionState.settingsRead = c.settingsRead;
    sessionState.settings.waitTime = c.readWaitTime;
    EXPECT_EQ(waitTimeForSystem(), c.handedToSystem);
}

// Each source would give a different answer, so a wrong choice shows: in the first row 7 is the
// run's, 90 s would give 1, the registry 12. A zero that was read still counts, and 30 s rounds
// down to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, WaitTimeForSystem,
    ::testing::Values(WaitTimeCase{"ReadThisRun", true, 7, 90, 12, 7},
                      WaitTimeCase{"ReadThisRunAsZero", true, 0, 600, 12, 0},
                      WaitTimeCase{"NotReadSystemNinety", false, 0, 90, 12, 1},
                      WaitTimeCase{"NotReadSystemThirty", false, 0, 30, 12, 0},
                      WaitTimeCase{"NotReadSystemFailsStoredTwelve", false, 0, std::nullopt, 12, 12},
                      WaitTimeCase{"NotReadNothingAnswers", false, 0, std::nullopt, std::nullopt, 0}),
    [](const ::testing::TestParamInfo<WaitTimeCase>& info) { return std::string(info.param.name); });

}  // namespace
