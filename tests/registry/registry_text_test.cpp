// The registry's persisted text: exact round trips and clear refusals.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "registry/registry_text.h"

namespace {

using platform::Hive;
using platform::RegistryParseError;
using platform::RegistryTree;
using platform::RegistryValue;

// A deterministic generator, so a failure repeats.
struct Bytes {
    uint32_t state = 12345;
    uint8_t next() {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run and
        // platform.
        state = state * 1103515245u + 12345u;
        // Bits 16 to 23 are used because the low bits of a generator with a power-of-two modulus
        // repeat after very few steps.
        return static_cast<uint8_t>(state >> 16);
    }
    std::string text(size_t length) {
        std::string out;
        for (size_t i = 0; i < length; ++i) out += static_cast<char>(next());
        return out;
    }
};

// Walks both trees in step and recurses into the subkeys, with `where` growing into the path that
// a failure prints. A failed ASSERT leaves only the current call, so the caller still goes on to
// the sibling keys.
void expectSameTree(const platform::RegistryKey& a, const platform::RegistryKey& b, const std::string& where) {
    // The loop below tests only `ia` against its end, so unequal sizes must stop here or `ib`
    // would run past its own.
    ASSERT_EQ(a.values.size(), b.values.size()) << where;
    for (auto ia = a.values.begin(), ib = b.values.begin(); ia != a.values.end(); ++ia, ++ib) {
        // Compares the spelling itself; a lookup by name ignores case and would let a changed
        // letter case through.
        EXPECT_EQ(ia->first, ib->first) << where;
        EXPECT_EQ(ia->second, ib->second) << where << " value " << ia->first;
    }
    ASSERT_EQ(a.subkeys.size(), b.subkeys.size()) << where;
    for (auto ia = a.subkeys.begin(), ib = b.subkeys.begin(); ia != a.subkeys.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first) << where;
        expectSameTree(ia->second, ib->second, where + "\\" + ia->first);
    }
}

TEST(RegistryText, ArbitraryContentRoundTripsExactly) {
    Bytes random;
    RegistryTree tree;
    for (int k = 0; k < 40; ++k) {
        std::string keyName = random.text(1 + k % 9);
        // Key names are kept free of zero bytes; the value names and data below may hold them.
        for (char& c : keyName)
            if (c == 0) c = '%';
        bool fresh;
        // The hive and parent pair repeats every 20 rounds, so k = 0 and k = 20 put their keys
        // under the same parent, which gives parents with several subkeys.
        platform::RegistryKey& key = tree.create(static_cast<Hive>(k % 4), {"Base " + std::to_string(k % 5), keyName}, fresh);
        for (int v = 0; v < 6; ++v) {
            RegistryValue value;
            // Types 0 to 4 are the ordinary ones, here mostly with data that does not suit them.
            // The sixth value repeats one byte across the whole type, so 0x2d gives 0x2d2d2d2d, a
            // number with no type name of its own.
            value.type = v == 5 ? random.next() * 0x01010101u : static_cast<DWORD>(v);
            // Lengths run from 0 to 39, so empty data can occur as well.
            const std::string data = random.text(static_cast<size_t>(random.next() % 40));
            value.data.assign(data.begin(), data.end());
            if (v == 1) value.data.push_back(0);  // some well-formed strings too
            // The name is v bytes long: v = 0 gives the unnamed default value, and the differing
            // lengths keep the six names of a key from colliding.
            key.values[random.text(static_cast<size_t>(v))] = value;
        }
    }
    bool created;
    // A key without values or subkeys has nothing but its own header line to carry it through the
    // text.
    tree.create(Hive::Users, {".Default", "Empty key"}, created);

    const std::string text = platform::formatRegistry(tree);
    RegistryTree parsed;
    RegistryParseError error;
    ASSERT_TRUE(platform::parseRegistry(text, parsed, error)) << "line " << error.line << ": " << error.reason;
    for (size_t h = 0; h < platform::hiveCount; ++h) expectSameTree(tree.hives[h], parsed.hives[h], "hive");
    // Formatting the parsed tree must give the same bytes again, so repeated saves do not drift.
    EXPECT_EQ(platform::formatRegistry(parsed), text);
}

// Texts that load: saved and loaded again, each gives the same tree, with
// every key and value name spelt exactly as it was loaded.
struct LoadedNames {
    const char* name;
    const char* text;
    Hive hive;
    std::vector<std::string> keyPath;  // a key the text holds
    // Left empty when the case has no such key to rule out.
    std::vector<std::string> notKeyPath;  // a key it must not come to hold
};

class RegistryNames : public testing::TestWithParam<LoadedNames> {};

TEST_P(RegistryNames, SurviveASaveExactly) {
    const LoadedNames& names = GetParam();
    RegistryTree loaded;
    RegistryParseError error;
    ASSERT_TRUE(platform::parseRegistry(names.text, loaded, error)) << error.reason;
    // Checks the first load by itself: if both loads misread the name alike, the trees would still
    // compare equal.
    ASSERT_NE(loaded.find(names.hive, names.keyPath), nullptr);

    const std::string saved = platform::formatRegistry(loaded);
    RegistryTree reloaded;
    ASSERT_TRUE(platform::parseRegistry(saved, reloaded, error)) << "line " << error.line << ": " << error.reason << "\n" << saved;
    EXPECT_TRUE(reloaded == loaded) << saved;
    EXPECT_NE(reloaded.find(names.hive, names.keyPath), nullptr) << saved;
    if (!names.notKeyPath.empty()) {
        EXPECT_EQ(reloaded.find(names.hive, names.notKeyPath), nullptr) << saved;
    }
}

// In key names a percent sign and two hex digits stand for one byte, so `a%25%5d]b%0d` loads as
// `a%]]b` and a carriage return; the bare `]` inside does not end the name. Value names use
// backslash escapes instead: once C++ has read the literal, `"\\"` in the text names a single
// backslash.
INSTANTIATE_TEST_SUITE_P(
    RegistryText, RegistryNames,
    testing::Values(
        // A logon runs the values of the real run-once key only; a key whose
        // name merely holds a backslash must stay that one key.
        LoadedNames{"BackslashInAKeyName",
                    "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion%5cRunOnce]\n"
                    "\"Del x.scr\"=sz:\"command /c del C:\\\\x.scr\"\n",
                    Hive::CurrentUser,
                    {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion\\RunOnce"},
                    {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "RunOnce"}},
        LoadedNames{"DoubledBackslashInAKeyName", "[HKEY_LOCAL_MACHINE\\a%5c%5cb]\n\"v\"=dword:00000001\n",
                    Hive::LocalMachine, {"a\\\\b"}, {"a"}},
        LoadedNames{"BackslashAtTheEndsOfAKeyName", "[HKEY_USERS\\%5cfront\\back%5c]\n", Hive::Users,
                    {"\\front", "back\\"}, {"front"}},
        LoadedNames{"BackslashesInValueNames",
                    "[HKEY_LOCAL_MACHINE\\k]\n\"\\\\\"=sz:\"\"\n\"a\\\\\\\\b\"=sz:\"\\\\\"\n",
                    Hive::LocalMachine, {"k"}, {}},
        LoadedNames{"SeparatorsAndEscapesInAKeyName", "[HKEY_CLASSES_ROOT\\a%25%5d]b%0d]\n", Hive::ClassesRoot,
                    {"a%]]b\r"}, {}}),
    [](const testing::TestParamInfo<LoadedNames>& info) { return std::string(info.param.name); });

TEST(RegistryText, CommonValuesReadPlainly) {
    RegistryTree tree;
    bool created;
    auto& key = tree.create(Hive::LocalMachine, {"SOFTWARE", "Lirapix", "Screen Savers", "Mireval 2"}, created);
    const std::string path = "C:\\Program Files\\\"Q\"";
    // The extra byte copies the terminating zero, which the plain sz form needs.
    key.values["Media path"] = {REG_SZ, std::vector<uint8_t>(path.c_str(), path.c_str() + path.size() + 1)};
    // Stored low byte first: 2c 01 00 00 is 0x0000012c, or 300.
    key.values["Wait time"] = {REG_DWORD, {0x2c, 0x01, 0, 0}};
    // Without a terminating zero the string cannot be written as sz, so it falls back to hex with
    // its type number, hex(1). The same two bytes as REG_BINARY below need no number.
    key.values["Version"] = {REG_SZ, {'-', '1'}};
    key.values["Blob"] = {REG_BINARY, {0x2d, 0x31}};
    // The empty name is written as @, and the tab as \x09.
    key.values[""] = {REG_SZ, {'\t', 0}};
    const std::string text = platform::formatRegistry(tree);
    for (const char* line : {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lirapix\\Screen Savers\\Mireval 2]\n",
                             "\"Media path\"=sz:\"C:\\\\Program Files\\\\\\\"Q\\\"\"\n",
                             "\"Wait time\"=dword:0000012c\n", "\"Version\"=hex(1):2d,31\n",
                             "\"Blob\"=hex:2d,31\n", "@=sz:\"\\x09\"\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
}

TEST(RegistryText, DamagedTextsNameTheirLine) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"\"a\"=sz:\"x\"\n", 1},
        {"; fine\n[HKEY_NOWHERE\\x]\n", 2},
        {"[HKEY_CURRENT_USER\\a]\n\"v\"=sz:\"open\n", 2},
        {"[HKEY_CURRENT_USER\\a]\n\"v\"=sz:\"x\"junk\n", 2},
        {"[HKEY_CURRENT_USER\\a]\n\"v\"=sz:\"\\q\"\n", 2},
        {"[HKEY_CURRENT_USER\\a]\n\"v\"=dword:123\n", 2},
        {"[HKEY_CURRENT_USER\\a]\n\"v\"=hex:1,2\n", 2},
        {"[HKEY_CURRENT_USER\\a]\n\"v\"=hex(zz):00\n", 2},
        {"[HKEY_CURRENT_USER\\a]\n\"v\"=text\n", 2},
        {"[HKEY_CURRENT_USER\\a]\n\n\"v\"=hex:00\n\"V\"=hex:01\n", 4},
        {"[HKEY_CURRENT_USER\\\\a]\n", 1},
        {"[HKEY_CURRENT_USER\\a%g0]\n", 1},
        {"[HKEY_CURRENT_USER\\a\n", 1},
        {"[HKEY_CURRENT_USER\\a]\n\"v\"\n", 2},
    };
    for (const auto& c : cases) {
        // A new tree and error for each case, so that nothing left by an earlier refusal can
        // satisfy the checks.
        RegistryTree tree;
        RegistryParseError error;
        EXPECT_FALSE(platform::parseRegistry(c.text, tree, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_FALSE(error.reason.empty());
    }
}

TEST(RegistryText, WindowsLineEndsAndCommentsAreAccepted) {
    RegistryTree tree;
    RegistryParseError error;
    ASSERT_TRUE(platform::parseRegistry("; c\r\n\r\n[HKEY_USERS\\.Default]\r\n\"v\"=dword:00000001\r\n", tree, error));
    // Both lookups use a different letter case from the text, and the dword 1 comes back low byte
    // first.
    EXPECT_EQ(tree.find(Hive::Users, {".DEFAULT"})->values.at("V").data, (std::vector<uint8_t>{1, 0, 0, 0}));
}

}  // namespace
