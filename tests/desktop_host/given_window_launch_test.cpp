// The window another program gives the saver, as the desktop host reads it
// before the program sees its command line: `-window-id ID` exactly (in
// place of it the program gets /s), or XSCREENSAVER_WINDOW when the line
// asks for /s; every other argument as it was, and a clear refusal of an id
// that is none.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/launch/given_window.h"

namespace {

using platform::desktop::LaunchRequest;
using platform::desktop::parseWindowId;
using platform::desktop::readLaunchRequest;

// Checks how a launch line and an environment value become a window id and the arguments left for
// the program. Single ids go straight to parseWindowId. Whole lines go through read, which builds
// an argv and passes asksForS as the rule deciding whether the variable counts. A request carries
// either an error or the arguments and optional window, so the tests look at the error first.
struct IdCase {
    const char* text;
    std::optional<uint32_t> id;
};

class WindowIds : public testing::TestWithParam<IdCase> {};

TEST_P(WindowIds, AreDecimalOrHexAfter0x) { EXPECT_EQ(parseWindowId(GetParam().text), GetParam().id); }

// The range is 1 to 4294967295, the largest 32-bit value; one more is refused, in decimal or hex,
// and so is zero. The whole text must be the number, so a sign, a leading space or a trailing
// letter refuses it. The last row would be 12 by value but is refused for its fourteen characters.
INSTANTIATE_TEST_SUITE_P(Table, WindowIds,
                         testing::Values(IdCase{"2097153", 2097153u}, IdCase{"0x200001", 0x200001u},
                                         IdCase{"0X2a", 42u}, IdCase{"0xffffffff", 0xffffffffu},
                                         IdCase{"4294967295", 4294967295u}, IdCase{"4294967296", std::nullopt},
                                         IdCase{"0x100000000", std::nullopt}, IdCase{"0", std::nullopt},
                                         IdCase{"0x0", std::nullopt}, IdCase{"", std::nullopt},
                                         IdCase{"0x", std::nullopt}, IdCase{"-5", std::nullopt},
                                         IdCase{"+5", std::nullopt}, IdCase{"12ab", std::nullopt},
                                         IdCase{"0x12g", std::nullopt}, IdCase{" 12", std::nullopt},
                                         IdCase{"00000000000012", std::nullopt}));

// The program's own rule, enough for these lines: the letter after the
// first "/", else the first "-".
bool asksForS(const std::vector<std::string>& arguments) {
    // Each argument gets a space in front, so {"-x", "/s"} becomes " -x /s". The slash is looked
    // for first and wins over the earlier dash, giving "s"; "-root" has no slash and gives "r",
    // which is a no.
    std::string line;
    for (const auto& argument : arguments) line += " " + argument;
    size_t at = line.find('/');
    if (at == std::string::npos) at = line.find('-');
    // The length check covers a line that ends in the slash or dash, with no letter after it.
    return at != std::string::npos && at + 1 < line.size() && (line[at + 1] == 's' || line[at + 1] == 'S');
}

// The arguments are taken by value because argv needs writable pointers, which stay good until
// this function returns.
LaunchRequest read(std::vector<std::string> arguments, const char* variable) {
    // The program's name fills argv[0] and does not appear in the expected arguments. It is a
    // literal, so it must not be written through this pointer.
    std::vector<char*> argv{const_cast<char*>("mireval")};
    for (auto& argument : arguments) argv.push_back(argument.data());
    return readLaunchRequest(static_cast<int>(argv.size()), argv.data(), variable, &asksForS);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. In a refused row the expected arguments and window are not compared.
struct LaunchCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* variable;
    std::vector<std::string> programArguments;
    std::optional<uint32_t> window;
    bool refused;
};

class LaunchLines : public testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchLines, GiveTheProgramItsLineAndTheHostItsWindow) {
    const LaunchCase& c = GetParam();
    const LaunchRequest request = read(c.arguments, c.variable);
    // An empty error is what marks a request as accepted; the text is printed when the outcome
    // differs from the row.
    EXPECT_EQ(!request.error.empty(), c.refused) << request.error;
    if (c.refused) return;
    EXPECT_EQ(request.arguments, c.programArguments);
    EXPECT_EQ(request.givenWindow, c.window);
}

// The switch and its id are replaced by a single /s in the same place: "-x -window-id 7 extra"
// becomes "-x /s extra". It also wins over the variable, 7 against 9. The variable matters when
// the line asks for s; with /c it is ignored, and an empty one counts as unset. A bad id from
// either source refuses the launch instead of running without a window.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchLines,
    testing::Values(
        LaunchCase{"switch_decimal", {"-window-id", "2097153"}, nullptr, {"/s"}, 2097153u, false},
        LaunchCase{"switch_hex", {"-window-id", "0x200001"}, nullptr, {"/s"}, 0x200001u, false},
        LaunchCase{"switch_over_variable", {"-window-id", "7"}, "9", {"/s"}, 7u, false},
        LaunchCase{"switch_among_others", {"-x", "-window-id", "7", "extra"}, nullptr, {"-x", "/s", "extra"}, 7u,
                   false},
        LaunchCase{"variable_with_s", {"/s"}, "0x200001", {"/s"}, 0x200001u, false},
        LaunchCase{"variable_with_dash_s", {"-s"}, "12", {"-s"}, 12u, false},
        LaunchCase{"variable_without_s", {"/c"}, "12", {"/c"}, std::nullopt, false},
        LaunchCase{"variable_with_root", {"-root"}, "12", {"-root"}, std::nullopt, false},
        LaunchCase{"variable_empty", {"/s"}, "", {"/s"}, std::nullopt, false},
        LaunchCase{"nothing_given", {"/s"}, nullptr, {"/s"}, std::nullopt, false},
        LaunchCase{"switch_spelt_otherwise", {"-window", "7"}, nullptr, {"-window", "7"}, std::nullopt, false},
        LaunchCase{"switch_joined", {"-window-id=7"}, nullptr, {"-window-id=7"}, std::nullopt, false},
        LaunchCase{"switch_without_id", {"-window-id"}, nullptr, {}, std::nullopt, true},
        LaunchCase{"switch_with_bad_id", {"-window-id", "root"}, nullptr, {}, std::nullopt, true},
        LaunchCase{"variable_bad_with_s", {"/s"}, "window", {}, std::nullopt, true}),
    [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// The message must quote the variable with its value and show the hex form, or name the switch
// that lacks its id.
TEST(LaunchRefusal, NamesWhatWasWrongAndTheForm) {
    const LaunchRequest bad = read({"/s"}, "lock");
    EXPECT_NE(bad.error.find("XSCREENSAVER_WINDOW=lock"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("0x"), std::string::npos) << bad.error;
    const LaunchRequest missing = read({"-window-id"}, nullptr);
    EXPECT_NE(missing.error.find("-window-id"), std::string::npos) << missing.error;
}

}  // namespace
