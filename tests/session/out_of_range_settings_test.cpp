// Stored settings at the ends of the 32-bit range, used as read: a run with
// them plays, steps the volume with the arrow keys, ends on a key and saves
// what the menu left, without leaving the range on the way (the sanitizer
// build stops at any signed overflow).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "registry/registry.h"
#include "session/session_fixture.h"

namespace {

using platform::sim::SimEvents;

struct RangeEndCase {
    const char* name;
    DWORD storedVolume;
    DWORD storedWait;     // read only when the system cannot say its timeout
    DWORD savedVolume;    // after Space and one Right
};

class StoredRangeEnds : public ::testing::TestWithParam<RangeEndCase> {};

TEST_P(StoredRangeEnds, PlayStepAndSaveWithoutOverflow) {
    const RangeEndCase& c = GetParam();
    SessionFixture machine;
    platform::Registry& registry = machine.sim.machine().service<platform::Registry>();
    registry.setDword(HKEY_LOCAL_MACHINE, SessionFixture::settingsKey, "Sound volume", c.storedVolume);
    registry.setDword(HKEY_LOCAL_MACHINE, SessionFixture::settingsKey, "Wait time", c.storedWait);
    machine.sim.systemSettings.failing.insert(platform::SystemSetting::ScreenSaveTimeout);
    machine.sim.audio.present = true;  // so that the volume reaches the streaming buffer
    machine.sim.events.at(3, SimEvents::key(VK_SPACE));
    machine.sim.events.at(5, SimEvents::key(VK_RIGHT));
    machine.sim.events.at(40, SimEvents::key(VK_ESCAPE));
    machine.sim.events.at(100, SimEvents::key('Q'));
    EXPECT_EQ(machine.run(), 0);
    EXPECT_TRUE(machine.sim.dialogs.messageBoxes.empty());
    EXPECT_EQ(machine.sim.storedNumber("Sound volume"), c.savedVolume);
    EXPECT_EQ(machine.sim.storedNumber("Wait time"), c.storedWait);
    EXPECT_EQ(machine.mediaFiles(), (std::set<std::string>{"screen0.dat", "screen1.dat"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredRangeEnds,
    ::testing::Values(RangeEndCase{"LowestVolume", 0x80000000u, 10, 0x800001F4u},
                      RangeEndCase{"LowestVolumeThatOverflowedItsGain", 0x8000270Fu, 10, 0x80002903u},
                      RangeEndCase{"HighestVolume", 0x7FFFFFFFu, 10, 10000},
                      RangeEndCase{"LongestWait", 8000, 0xFFFFFFFFu, 8500},
                      RangeEndCase{"EveryEndAtOnce", 0x80000000u, 0xFFFFFFFFu, 0x800001F4u}),
    [](const ::testing::TestParamInfo<RangeEndCase>& info) { return std::string(info.param.name); });

}  // namespace
