// The Reg* calls on a sim machine: values, access, keys, persistence.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "sim/sim_machine.h"
#include "resources/product.h"

namespace {

// Drives the Win32 registry calls on a simulated machine and checks their effect from two more
// sides: the platform::Registry service behind them, and the text in sim.store that the registry
// is saved to and loaded from. Tests often seed a value through the service, act through a key
// handle, and then look at the service or the text. Each test has its own machine, so grants,
// failing saves and stored text do not carry over to the next. The tests that spell the path out
// rely on this constant naming the same key, SOFTWARE\Lirapix\Screen Savers\Mireval 2.
constexpr const char* settingsKey = product::settingsKey;
using Bytes = std::vector<uint8_t>;

// Takes the string's full length, so embedded zeros are kept and no terminator is added: "-1"
// gives two bytes.
Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

class RegistryTest : public ::testing::Test {
protected:
    platform::sim::SimMachine sim;

    platform::Registry& registry() { return sim.machine().service<platform::Registry>(); }

    // Reports a failure with EXPECT because gtest's ASSERT macros need a function returning void;
    // the test goes on with whatever key holds. The caller closes the handle.
    HKEY open(HKEY hive, const char* path, REGSAM access) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(hive, path, 0, access, &key), ERROR_SUCCESS) << path;
        return key;
    }
    // Makes the missing keys along the path too, and opens the key if it is already there. The
    // caller closes the handle.
    HKEY create(HKEY hive, const char* path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyA(hive, path, &key), ERROR_SUCCESS) << path;
        return key;
    }
    // Asks twice: first with a null buffer for the size, then with a buffer of exactly that size.
    // For a value without data the vector is empty and its pointer may be null, so the second call
    // may be another size query, which still succeeds and gives the type.
    LONG read(HKEY key, const char* name, DWORD& type, Bytes& data) {
        DWORD size = 0;
        LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
        if (result != ERROR_SUCCESS) return result;
        data.assign(size, 0);
        return RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    }
    // Every one of valueCases reads back from the key with its type and bytes.
    void expectTheValueCases(HKEY key);
};

// --- Values keep their exact type and bytes --------------------------------------

struct ValueCase {
    const char* name;
    DWORD type;
    // Written and compared as is, with the length taken from the vector and not from the type.
    Bytes data;
};

// The cases go beyond well-formed values: a dword of three bytes, a type number outside the
// defined ones, a value with no data, the key's unnamed default value, and a blob with a quote, a
// backslash, a zero and a newline, which a text store must not confuse with its own syntax. The
// volume's bytes are little-endian: 0x40, 0x1f is 0x1f40, or 8000.
const ValueCase valueCases[] = {
    {"Version", REG_SZ, bytes("-1")},  // written without terminator: stays 2 bytes
    {"Media path", REG_SZ, bytes(std::string("C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2", 49) + '\0')},
    {"Sound volume", REG_DWORD, {0x40, 0x1f, 0, 0}},
    {"Short dword", REG_DWORD, {1, 2, 3}},
    {"Blob", REG_BINARY, {0, 0xff, '"', '\\', 0, '\n'}},
    {"List", REG_MULTI_SZ, bytes(std::string("a\0b\0\0", 5))},
    {"", REG_SZ, bytes(std::string("default\0", 8))},
    {"Empty", REG_NONE, {}},
    {"Odd type", 0x12345678, {9}},
};

// Shared by the test on the live registry and the one on a reloaded copy. A failed ASSERT leaves
// only this helper, skipping the remaining cases; the calling test runs on.
void RegistryTest::expectTheValueCases(HKEY key) {
    for (const auto& c : valueCases) {
        DWORD type = 0;
        Bytes data;
        ASSERT_EQ(read(key, c.name, type, data), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
}

TEST_F(RegistryTest, ValuesReadBackWithTheTypeAndBytesWritten) {
    HKEY key = create(HKEY_LOCAL_MACHINE, settingsKey);
    for (const auto& c : valueCases)
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    // Reading starts only after all the values are written, so one that overwrote another would
    // show.
    expectTheValueCases(key);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesSurviveTheStoreIntoAFreshMachine) {
    HKEY key = create(HKEY_LOCAL_MACHINE, settingsKey);
    for (const auto& c : valueCases)
        RegSetValueExA(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    RegCloseKey(key);
    // The saved text is all that passes to the second machine, so types, lengths and odd bytes
    // must all be expressed in it. It is put in place before that machine's first registry call.
    const std::string saved = sim.store.text;

    platform::sim::SimMachine later;
    later.store.text = saved;
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, settingsKey, 0, KEY_READ, &again), ERROR_SUCCESS);
    expectTheValueCases(again);
}

TEST_F(RegistryTest, TooSmallBufferCopiesNothingAndAnswersTheSize) {
    registry().setString(HKEY_LOCAL_MACHINE, settingsKey, "Version", "2.1");
    HKEY key = open(HKEY_LOCAL_MACHINE, settingsKey, KEY_QUERY_VALUE);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // "2.1" with its terminator takes 4 bytes, so a size of 3 is one short. The call must still
    // give the type and the needed size, and leave all eight x's alone rather than copy a part.
    DWORD type = 0, size = 3;
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, 'x'));

    // With a null buffer even a size of 0 is no error: the call succeeds instead of answering
    // ERROR_MORE_DATA.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u) << "a null buffer asks for the size";
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "version", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(buffer, "2.1");
    // A buffer without a size is refused, since the call could not tell how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, settingsKey, 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    // The key now exists but holds no values, so the same error code below is about the value and
    // no longer about the key.
    key = create(HKEY_LOCAL_MACHINE, settingsKey);
    DWORD size = 4;
    DWORD number;
    EXPECT_EQ(RegQueryValueExA(key, "Wait time", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "Wait time"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // No handle is opened between the two closes, so the old number cannot have been given out
    // again.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    registry().setDword(HKEY_LOCAL_MACHINE, settingsKey, "Wait time", 5);
    // The key was made with the spelling of settingsKey; this path differs from it only in case
    // and must reach the same key.
    HKEY key = open(HKEY_LOCAL_MACHINE, "software\\LIRAPIX\\screen savers\\MIREVAL 2", KEY_ALL_ACCESS);
    const DWORD seven = 7;
    EXPECT_EQ(RegSetValueExA(key, "WAIT TIME", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    const auto value = registry().value(HKEY_LOCAL_MACHINE, settingsKey, "wait time");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, (Bytes{7, 0, 0, 0}));
    // The text shows which spelling was kept: the key and the value as first written, with the new
    // number 7 as eight hex digits.
    EXPECT_NE(sim.store.text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lirapix\\Screen Savers\\Mireval 2]"),
              std::string::npos);
    EXPECT_NE(sim.store.text.find("\"Wait time\"=dword:00000007"), std::string::npos);
}

// --- Access ---------------------------------------------------------------------

struct AccessCase {
    // The rights passed to RegOpenKeyExA, alone or combined.
    REGSAM asked;
    LONG result;
};

TEST_F(RegistryTest, AccessBeyondTheHiveGrantIsRefused) {
    registry().setDword(HKEY_LOCAL_MACHINE, settingsKey, "Wait time", 5);
    // The value is seeded before the grant is narrowed to reading.
    registry().setGrant(HKEY_LOCAL_MACHINE, KEY_READ);
    // A request is granted whole or refused whole. KEY_ALL_ACCESS contains the read rights, yet it
    // fails because of the write rights in it instead of being cut down to what the hive allows.
    const AccessCase cases[] = {
        {KEY_QUERY_VALUE, ERROR_SUCCESS},      {KEY_READ, ERROR_SUCCESS},
        {KEY_SET_VALUE, ERROR_ACCESS_DENIED},  {KEY_CREATE_SUB_KEY | KEY_SET_VALUE, ERROR_ACCESS_DENIED},
        {KEY_WRITE, ERROR_ACCESS_DENIED},      {KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, settingsKey, 0, c.asked, &key), c.result) << std::hex << c.asked;
        if (key) RegCloseKey(key);
    }
    HKEY created = nullptr;
    EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", &created), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, settingsKey), ERROR_ACCESS_DENIED);
    const DWORD one = 1;
    // The predefined hive handle is used here without opening anything, and the grant binds it as
    // well.
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    // The other hives keep their own grants.
    HKEY user = create(HKEY_CURRENT_USER, "Control Panel\\Desktop");
    EXPECT_NE(user, nullptr);
    RegCloseKey(user);
}

TEST_F(RegistryTest, EachCallChecksTheHandlesOwnAccess) {
    registry().setDword(HKEY_LOCAL_MACHINE, settingsKey, "Wait time", 5);
    // Two handles on one key, each with a single right. The hive's grant allows both, so a refusal
    // below comes from the handle.
    HKEY reading = open(HKEY_LOCAL_MACHINE, settingsKey, KEY_QUERY_VALUE);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(reading, "Wait time", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reading, "Wait time"), ERROR_ACCESS_DENIED);
    HKEY writing = open(HKEY_LOCAL_MACHINE, settingsKey, KEY_SET_VALUE);
    DWORD size = 4, number;
    EXPECT_EQ(RegQueryValueExA(writing, "Wait time", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_ACCESS_DENIED);
    // Deleting a value needs KEY_SET_VALUE. It comes last so that the value still exists during
    // the refused calls, which therefore cannot fail for want of it.
    EXPECT_EQ(RegDeleteValueA(writing, "Wait time"), ERROR_SUCCESS);
    RegCloseKey(reading);
    RegCloseKey(writing);
}

// --- Keys -----------------------------------------------------------------------

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeys) {
    // One call makes the whole chain of keys. The handle stays open across the deletion for the
    // check at the end.
    HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Lirapix\\Screen Savers\\Mireval 2");
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Lirapix\\Screen Savers"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(registry().hasKey(HKEY_LOCAL_MACHINE, settingsKey));
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "software\\lirapix\\screen savers\\mireval 2"), ERROR_SUCCESS);
    EXPECT_FALSE(registry().hasKey(HKEY_LOCAL_MACHINE, settingsKey));
    // Deleting the last subkey leaves its parent in place.
    EXPECT_TRUE(registry().hasKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Lirapix\\Screen Savers"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, settingsKey), ERROR_FILE_NOT_FOUND);
    // The handle still open on the deleted key no longer works.
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_KEY_DELETED);
    // A handle to a deleted key is still a valid handle, and it has to be closed like any other.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, CreateKeyExTellsNewFromExisting) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // The first handle is closed by now, so it is the stored key that is found, and in another
    // case than it was created with.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\microsoft\\windows\\currentversion\\runonce", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SubkeysOpenRelativeToAnOpenKey) {
    HKEY software = create(HKEY_LOCAL_MACHINE, "SOFTWARE");
    HKEY settings = nullptr;
    // The path is relative to the open handle and makes three levels at once; the check by full
    // path shows they landed under SOFTWARE.
    ASSERT_EQ(RegCreateKeyA(software, "Lirapix\\Screen Savers\\Mireval 2", &settings), ERROR_SUCCESS);
    EXPECT_TRUE(registry().hasKey(HKEY_LOCAL_MACHINE, settingsKey));
    RegCloseKey(settings);
    RegCloseKey(software);
}

// --- Persistence ----------------------------------------------------------------

TEST_F(RegistryTest, EveryChangeIsSaved) {
    const int before = sim.store.saves;
    HKEY key = create(HKEY_LOCAL_MACHINE, settingsKey);
    const DWORD five = 5;
    RegSetValueExA(key, "Wait time", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
    RegDeleteValueA(key, "Wait time");
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, settingsKey);
    // Creating the key, setting the value, deleting the value and deleting the key make one save
    // each, 4 in all. The create counts once although it makes several levels, and closing the
    // handle saves nothing.
    EXPECT_EQ(sim.store.saves - before, 4);
}

TEST_F(RegistryTest, AChangeThatCannotBeSavedIsUndone) {
    registry().setDword(HKEY_LOCAL_MACHINE, settingsKey, "Wait time", 5);
    // Set after the seeding, so the 5 is already saved. Opening the key still works because it
    // changes nothing.
    sim.store.failSaves = true;
    HKEY key = open(HKEY_LOCAL_MACHINE, settingsKey, KEY_ALL_ACCESS);
    const DWORD seven = 7;
    EXPECT_EQ(RegSetValueExA(key, "Wait time", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4), ERROR_CANTWRITE);
    EXPECT_EQ(RegDeleteValueA(key, "Wait time"), ERROR_CANTWRITE);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyA(key, "Sub", &sub), ERROR_CANTWRITE);
    RegCloseKey(key);
    // Had the failed set stayed in memory this would be 7, and had the failed delete stayed there
    // would be no value to read.
    EXPECT_EQ(registry().value(HKEY_LOCAL_MACHINE, settingsKey, "Wait time")->data, (Bytes{5, 0, 0, 0}));
    EXPECT_FALSE(registry().hasKey(HKEY_LOCAL_MACHINE, std::string(settingsKey) + "\\Sub"));
}

TEST(RegistryDamaged, ADamagedTextIsRefusedAndNeverOverwritten) {
    platform::sim::SimMachine sim;
    // The third line is the damaged one: a dword is stored as eight hex digits, as in
    // dword:00000007, and here it has a single digit. The two lines before it are accepted.
    const std::string damaged = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lirapix]\n\"Version\"=sz:\"2.1\"\n\"Wait time\"=dword:5\n";
    sim.store.text = damaged;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Lirapix", 0, KEY_READ, &key), ERROR_BADDB);
    // One bad line closes the whole registry, including a hive the text does not mention.
    // Otherwise a change there would save a new text over the damaged one.
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Anything", &key), ERROR_BADDB);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_BADDB);
    EXPECT_FALSE(sim.machine().service<platform::Registry>().setDword(HKEY_CURRENT_USER, "a", "b", 1));
    EXPECT_TRUE(sim.machine().service<platform::Registry>().damaged());
    EXPECT_EQ(sim.store.damagedLine, 3);
    EXPECT_EQ(sim.store.text, damaged);
    EXPECT_EQ(sim.store.saves, 0);
}

}  // namespace
