// The settings store against the sim machine's registry and system
// parameters.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "registry/registry.h"
#include "sim/sim_machine.h"
#include "system/settings.h"
#include "resources/product.h"

namespace {

using platform::SystemSetting;

// Each test works under this one key path, and none opens with the key in place: the first value
// stored through the fixture's helpers creates it.
constexpr const char* key = product::settingsKey;

// GoogleTest builds a new fixture for each test, so no stored value, grant or failing query
// carries over to the next. The registry reference is taken from sim, which therefore has to stay
// declared before it.
class SettingsTest : public ::testing::Test {
protected:
    platform::sim::SimMachine sim;
    platform::Registry& registry = sim.machine().service<platform::Registry>();

    // The terminating zero is part of the stored data, so it counts towards the value's size.
    // Passing false leaves exactly the characters of text.
    void storeText(const char* name, const std::string& text, bool terminated = true) {
        std::vector<uint8_t> data(text.begin(), text.end());
        if (terminated) data.push_back(0);
        registry.setValue(HKEY_LOCAL_MACHINE, key, name, REG_SZ, data);
    }
    void storeDword(const char* name, DWORD value) { registry.setDword(HKEY_LOCAL_MACHINE, key, name, value); }
    std::optional<platform::RegistryValue> stored(const char* name) {
        return registry.value(HKEY_LOCAL_MACHINE, key, name);
    }
    // Takes seconds, while the wait time the settings code hands back is in minutes.
    void systemTimeout(int seconds) {
        sim.systemSettings.values[SystemSetting::ScreenSaveTimeout] = seconds;
    }
    void systemTimeoutFails() { sim.systemSettings.failing.insert(SystemSetting::ScreenSaveTimeout); }
};

// --- Media path ----------------------------------------------------------------

TEST_F(SettingsTest, MediaPathIsReadAsStored) {
    storeText("Media path", "C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2");
    char path[mediaPathSize];
    ASSERT_TRUE(readMediaPath(key, path, sizeof(path)));
    EXPECT_STREQ(path, "C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2");
}

TEST_F(SettingsTest, MediaPathStoredWithoutTerminatorIsTerminated) {
    storeText("Media path", "C:\\Media", false);
    char path[mediaPathSize];
    // Filled with a non-zero byte so that a terminator the read failed to add would show in the
    // comparison.
    std::memset(path, 'x', sizeof(path));
    ASSERT_TRUE(readMediaPath(key, path, sizeof(path)));
    EXPECT_STREQ(path, "C:\\Media");
}

TEST_F(SettingsTest, MediaPathOfTheFullBufferFitsOnlyWithItsTerminator) {
    // With its terminator this makes 261 bytes, the largest value the reads below accept.
    std::string longest(260, 'm');
    storeText("Media path", longest);
    char path[mediaPathSize];
    ASSERT_TRUE(readMediaPath(key, path, sizeof(path)));
    EXPECT_EQ(std::string(path), longest);

    storeText("Media path", longest + "m", false);  // 261 bytes, no room for the terminator
    EXPECT_FALSE(readMediaPath(key, path, sizeof(path)));
    storeText("Media path", longest + "m");  // 262 bytes
    EXPECT_FALSE(readMediaPath(key, path, sizeof(path)));
}

TEST_F(SettingsTest, MediaPathFailsWithoutValueKeyOrReadAccess) {
    char path[mediaPathSize];
    EXPECT_FALSE(readMediaPath(key, path, sizeof(path)));  // no key
    // Storing an unrelated value creates the key, so the next read can fail only for want of the
    // media path itself.
    storeDword("Wait time", 5);
    EXPECT_FALSE(readMediaPath(key, path, sizeof(path)));  // no value
    storeText("Media path", "C:\\Media");
    // Set after the value is in place, so the refusal is the one reason left for the read to fail.
    registry.setGrant(HKEY_LOCAL_MACHINE, KEY_SET_VALUE);
    EXPECT_FALSE(readMediaPath(key, path, sizeof(path)));  // access refused
}

// --- Wait time and volume ------------------------------------------------------------

struct WaitTimeCase {
    const char* name;
    std::optional<int> systemSeconds;  // none: the system's query fails
    // Already in minutes and handed back as it stands: a stored 12 gives a wait time of 12.
    std::optional<DWORD> storedWaitTime;
    std::optional<DWORD> storedVolume;
    bool read;
    DWORD waitTime;  // as filled in, even when the read failed
    LONG volume;
};

class WaitTimeRule : public SettingsTest, public ::testing::WithParamInterface<WaitTimeCase> {};

// When the system's query succeeds its seconds are cut to whole minutes, 90 giving 1 and 59 giving
// 0, and the stored 12 is ignored. Only a failing query lets the stored value through.
TEST_P(WaitTimeRule, SystemTimeoutFirstStoredValueOnlyAsFallback) {
    const WaitTimeCase& c = GetParam();
    if (c.systemSeconds) {
        systemTimeout(*c.systemSeconds);
    } else {
        systemTimeoutFails();
    }
    // Makes the key exist whatever else the row stores.
    storeText("Media path", "C:\\Media");
    if (c.storedWaitTime) storeDword("Wait time", *c.storedWaitTime);
    if (c.storedVolume) storeDword("Sound volume", *c.storedVolume);

    DWORD waitTime = 0;
    // No row stores -7, so finding it afterwards means the volume was never filled in.
    LONG volume = -7;
    EXPECT_EQ(readSettings(key, &waitTime, &volume), c.read);
    EXPECT_EQ(waitTime, c.waitTime);
    EXPECT_EQ(volume, c.volume);
}

// Two rows fix the order of the reads. Without a stored volume the wait time is already 1 when the
// call fails; without any wait time the call fails with the volume still -7, although 5000 is
// stored. The last row shows that a volume is passed on without a range check.
INSTANTIATE_TEST_SUITE_P(
    Table, WaitTimeRule,
    ::testing::Values(
        WaitTimeCase{"Ninety", 90, 12, 5000, true, 1, 5000},
        WaitTimeCase{"Thirty", 30, 12, 5000, true, 0, 5000},
        WaitTimeCase{"FiftyNine", 59, 12, 5000, true, 0, 5000},
        WaitTimeCase{"TenMinutes", 600, std::nullopt, 5000, true, 10, 5000},
        WaitTimeCase{"SystemFailsStoredTwelve", std::nullopt, 12, 5000, true, 12, 5000},
        WaitTimeCase{"SystemFailsNothingStored", std::nullopt, std::nullopt, 5000, false, 0, -7},
        WaitTimeCase{"VolumeMissing", 90, 12, std::nullopt, false, 1, -7},
        WaitTimeCase{"VolumeOutOfRangeKept", 90, 12, 20000, true, 1, 20000}),
    [](const ::testing::TestParamInfo<WaitTimeCase>& info) { return std::string(info.param.name); });

// 150 seconds are two whole minutes. Once the query fails nothing is stored yet, not even the key,
// so the call fails until the 7 is written.
TEST_F(SettingsTest, ReadWaitTimeAloneFollowsTheSameRule) {
    systemTimeout(150);
    DWORD waitTime = 0;
    ASSERT_TRUE(readWaitTime(key, &waitTime));
    EXPECT_EQ(waitTime, 2u);
    systemTimeoutFails();
    EXPECT_FALSE(readWaitTime(key, &waitTime));
    storeDword("Wait time", 7);
    ASSERT_TRUE(readWaitTime(key, &waitTime));
    EXPECT_EQ(waitTime, 7u);
}

TEST_F(SettingsTest, AStoredValueOfAnotherSizeIsNotRead) {
    // Lets the wait time succeed, so the failure below comes from the two-byte volume, where a
    // DWORD has four bytes.
    systemTimeout(60);
    registry.setValue(HKEY_LOCAL_MACHINE, key, "Sound volume", REG_BINARY, {1, 2});
    DWORD waitTime = 0;
    LONG volume = -7;
    EXPECT_FALSE(readSettings(key, &waitTime, &volume));
    EXPECT_EQ(volume, -7);
}

// --- Saving -------------------------------------------------------------------

TEST_F(SettingsTest, SaveWritesBothValuesAsDwords) {
    // Saving needs a key that exists already, and this creates it.
    storeText("Media path", "C:\\Media");
    ASSERT_TRUE(saveSettings(key, 7500, 15));
    // 7500 is 0x1D4C, stored with its low byte first.
    EXPECT_EQ(stored("Sound volume"), (platform::RegistryValue{REG_DWORD, {0x4C, 0x1D, 0, 0}}));
    EXPECT_EQ(stored("Wait time"), (platform::RegistryValue{REG_DWORD, {15, 0, 0, 0}}));
}

// Nothing is stored beforehand, so the save has no key to open. It has to fail without leaving an
// empty one behind.
TEST_F(SettingsTest, SaveNeverCreatesTheKey) {
    EXPECT_FALSE(saveSettings(key, 7500, 15));
    EXPECT_FALSE(registry.hasKey(HKEY_LOCAL_MACHINE, key));
}

TEST_F(SettingsTest, SaveIsRefusedWithoutWriteAccessAndChangesNothing) {
    storeDword("Sound volume", 100);
    storeDword("Wait time", 3);
    // The grant limits the code under test but not the fixture's helpers, which is why storeText
    // still works further down.
    registry.setGrant(HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE);
    EXPECT_FALSE(saveSettings(key, 7500, 15));
    EXPECT_EQ(stored("Sound volume"), (platform::RegistryValue{REG_DWORD, {100, 0, 0, 0}}));
    EXPECT_EQ(stored("Wait time"), (platform::RegistryValue{REG_DWORD, {3, 0, 0, 0}}));
    // Reading still works for a user who may only read the machine's hive.
    storeText("Media path", "C:\\Media");
    char path[mediaPathSize];
    EXPECT_TRUE(readMediaPath(key, path, sizeof(path)));
}

// --- Version ---------------------------------------------------------------------

TEST_F(SettingsTest, WrittenVersionHasNoTerminatorAndReadsBack) {
    storeText("Media path", "C:\\Media");
    ASSERT_TRUE(writeVersion(key, "-1"));
    // Two bytes, with no zero after them, so the read below has to add the terminator itself.
    EXPECT_EQ(stored("Version"), (platform::RegistryValue{REG_SZ, {'-', '1'}}));
    char version[versionSize];
    std::memset(version, 'x', sizeof(version));
    ASSERT_TRUE(readVersion(key, version, sizeof(version)));
    EXPECT_STREQ(version, "-1");
}

TEST_F(SettingsTest, VersionAsTheInstallerWritesIt) {
    storeText("Version", "2.1");
    char version[versionSize];
    ASSERT_TRUE(readVersion(key, version, sizeof(version)));
    EXPECT_STREQ(version, "2.1");
}

// The call returns false and still fills the buffer, so a caller may use the text without looking
// at the result. Here the key opens and only the value is missing.
TEST_F(SettingsTest, MissingVersionReadsAsUninstalled) {
    storeText("Media path", "C:\\Media");
    char version[versionSize];
    EXPECT_FALSE(readVersion(key, version, sizeof(version)));
    EXPECT_STREQ(version, "-1");
}

TEST_F(SettingsTest, OverlongVersionReadsAsUninstalled) {
    // 101 bytes with the terminator, more than the version buffer holds. The text is replaced as a
    // whole, not cut to fit.
    storeText("Version", std::string(100, '9'));
    char version[versionSize];
    EXPECT_FALSE(readVersion(key, version, sizeof(version)));
    EXPECT_STREQ(version, "-1");
}

TEST_F(SettingsTest, VersionOfAKeyThatDoesNotOpenIsEmpty) {
    // Starts with text in it to show that the buffer is cleared even when the key does not open.
    // That case gives an empty string, not the -1 of a missing value.
    char version[versionSize] = "junk";
    EXPECT_FALSE(readVersion(key, version, sizeof(version)));
    EXPECT_STREQ(version, "");
}

TEST_F(SettingsTest, WriteVersionIsRefusedWithoutWriteAccess) {
    storeText("Version", "2.1");
    registry.setGrant(HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE);
    EXPECT_FALSE(writeVersion(key, "-1"));
    // The final zero is still there, so this is the value storeText wrote, not one written by
    // writeVersion.
    EXPECT_EQ(stored("Version"), (platform::RegistryValue{REG_SZ, {'2', '.', '1', 0}}));
}

// --- Deleting ---------------------------------------------------------------------

TEST_F(SettingsTest, DeleteRemovesTheThreeValuesEachOnItsOwn) {
    storeText("Media path", "C:\\Media");
    storeDword("Wait time", 5);
    storeText("Version", "2.1");  // "Sound volume" already missing
    // A value that is missing already neither stops the others from being deleted nor turns the
    // result to false.
    EXPECT_TRUE(deleteSettings(key));
    EXPECT_FALSE(stored("Media path"));
    EXPECT_FALSE(stored("Wait time"));
    EXPECT_FALSE(stored("Sound volume"));
    EXPECT_TRUE(stored("Version"));
}

TEST_F(SettingsTest, DeleteFailsWhenTheKeyDoesNotOpen) {
    EXPECT_FALSE(deleteSettings(key));
    storeText("Media path", "C:\\Media");
    // Query and set rights together are not enough: the delete also needs the right to create
    // subkeys, and without it the media path stays.
    registry.setGrant(HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE | KEY_SET_VALUE);  // no KEY_CREATE_SUB_KEY
    EXPECT_FALSE(deleteSettings(key));
    EXPECT_TRUE(stored("Media path"));
}

}  // namespace
