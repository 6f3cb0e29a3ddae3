// SystemParametersInfoA over the sim host's system settings.
#include <gtest/gtest.h>

#include <windows.h>

#include "sim/sim_machine.h"

namespace {

using platform::SystemSetting;

// One setting with its read and write actions. The name becomes the test's suffix, so it must be
// unique and hold only letters, digits and underscores.
struct ParameterCase {
    const char* name;
    UINT get;
    UINT set;
    SystemSetting setting;
    // Must differ from the -99 the tests preload. For ScreenSaveActive it must be 0 or 1, since a
    // set of 17 is stored as 1 and would not read back equal.
    int value;
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const ParameterCase& c, std::ostream* out) { *out << c.name; }

const ParameterCase parameterCases[] = {
    {"ScreenSaveTimeout", SPI_GETSCREENSAVETIMEOUT, SPI_SETSCREENSAVETIMEOUT, SystemSetting::ScreenSaveTimeout, 420},
    {"ScreenSaveActive", SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE, SystemSetting::ScreenSaveActive, 0},
    {"PowerOffTimeout", SPI_GETPOWEROFFTIMEOUT, SPI_SETPOWEROFFTIMEOUT, SystemSetting::PowerOffTimeout, 900},
    {"PowerOffActive", SPI_GETPOWEROFFACTIVE, SPI_SETPOWEROFFACTIVE, SystemSetting::PowerOffActive, 1},
};

// Each test gets a new fixture object, so values and failures set on one sim do not reach the next
// test.
class SystemParametersTest : public ::testing::TestWithParam<ParameterCase> {
protected:
    platform::sim::SimMachine sim;
};

TEST_P(SystemParametersTest, GetWritesTheValueThroughThePointer) {
    const ParameterCase& c = GetParam();
    // Written straight into the host's settings, so the read is checked without relying on the set
    // action.
    sim.systemSettings.values[c.setting] = c.value;
    int value = -99;
    EXPECT_TRUE(SystemParametersInfoA(c.get, 0, &value, 0));
    EXPECT_EQ(value, c.value);
}

TEST_P(SystemParametersTest, SetTakesTheValueInUiParam) {
    const ParameterCase& c = GetParam();
    EXPECT_TRUE(SystemParametersInfoA(c.set, static_cast<UINT>(c.value), nullptr, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE));
    EXPECT_EQ(sim.systemSettings.values[c.setting], c.value);
    int value = -99;
    SystemParametersInfoA(c.get, 0, &value, 0);
    EXPECT_EQ(value, c.value);
}

TEST_P(SystemParametersTest, HostFailuresFailTheCall) {
    const ParameterCase& c = GetParam();
    // Differs from the 1 that the failing set passes below, so a write that got through would
    // show.
    sim.systemSettings.values[c.setting] = 5;
    sim.systemSettings.failing.insert(c.setting);
    int value = -99;
    // Cleared so that the error checked below comes from this read.
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoA(c.get, 0, &value, 0));
    EXPECT_EQ(value, -99) << "nothing written on failure";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(SystemParametersInfoA(c.set, 1, nullptr, SPIF_UPDATEINIFILE));
    EXPECT_EQ(sim.systemSettings.values[c.setting], 5);
}

TEST_P(SystemParametersTest, GetNeedsAPointer) {
    EXPECT_FALSE(SystemParametersInfoA(GetParam().get, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

INSTANTIATE_TEST_SUITE_P(Actions, SystemParametersTest, ::testing::ValuesIn(parameterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemParameters, ActiveFlagsAreStoredAsZeroOrOne) {
    platform::sim::SimMachine sim;
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 17, nullptr, 0));
    EXPECT_EQ(sim.systemSettings.values[SystemSetting::ScreenSaveActive], 1);
}

TEST(SystemParameters, UnknownActionsFail) {
    platform::sim::SimMachine sim;
    // A valid pointer, because a null one gives the same ERROR_INVALID_PARAMETER on a known get
    // action and would hide which check failed.
    int value = 0;
    EXPECT_FALSE(SystemParametersInfoA(0x51, 0, &value, 0));  // the low-power stage is not kept
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
