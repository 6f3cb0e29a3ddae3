// The run mode read from the whole command line, program path included.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "shell/run_mode.h"

namespace {

struct RunModeCase {
    const char* commandLine;
    RunMode expected;
};

class ParseRunMode : public ::testing::TestWithParam<RunModeCase> {};

TEST_P(ParseRunMode, TakesTheLetterAfterTheFirstSwitchCharacter) {
    EXPECT_EQ(parseRunMode(GetParam().commandLine), GetParam().expected) << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseRunMode,
    ::testing::Values(
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /s", RunMode::Run},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /S", RunMode::Run},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" -s", RunMode::Run},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /c:1234", RunMode::Configure},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /C", RunMode::Configure},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /p 1234", RunMode::Preview},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /u", RunMode::Uninstall},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" -U", RunMode::Uninstall},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /r", RunMode::RunUnguarded},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /x", RunMode::None},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /", RunMode::None},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\"", RunMode::None},
        RunModeCase{"", RunMode::None},
        // The slash is searched first, wherever the hyphen stands.
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" -a /s", RunMode::Run},
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" -c /p", RunMode::Preview},
        // Only one letter is looked at.
        RunModeCase{"\"C:\\WINDOWS\\Mireval 2.scr\" /sx", RunMode::Run},
        // A slash in the program's own path is taken for the switch.
        RunModeCase{"\"C:/Programs/Mireval 2.scr\" /s", RunMode::Preview},
        RunModeCase{"\"C:/Savers/Mireval 2.scr\" /c", RunMode::Run},
        // So is a hyphen in it when the line holds no slash.
        RunModeCase{"\"C:\\Tools-x\\Mireval 2.scr\" -s", RunMode::None},
        RunModeCase{"\"C:\\Lira-pix\\Mireval 2.scr\" -s", RunMode::Preview},
        // A hyphen in the path does not matter when there is a slash.
        RunModeCase{"\"C:\\Tools-x\\Mireval 2.scr\" /s", RunMode::Run}),
    [](const ::testing::TestParamInfo<RunModeCase>& info) {
        // The row number, then the command line with its punctuation as "_".
        std::string name = "Row" + std::to_string(info.index) + "_";
        for (const char* c = info.param.commandLine; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
