// The diagnostic log writer on the sim machine: lines reach the file in
// order, unchanged, with the UTC stamp and the thread id, CR LF ended.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/debug_output.h"
#include "sim/sim_machine.h"
#include "support/saver_machine.h"
#include "support/log_writer.h"

namespace {

namespace fs = std::filesystem;

class LogWriterTest : public ::testing::Test {
protected:
    SaverMachine sim;

    fs::path hostPath(const std::string& name) { return fs::path(sim.driveFolder()) / name; }

    // Opened in binary so that the CR LF line ends reach the comparison as they are in the file.
    std::string fileText(const std::string& name) {
        std::ifstream in(hostPath(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The time is fixed, so a test that expects this prefix must first set the clock to
    // 1015164309. The id is that of the calling thread, and so fits lines logged from the test's
    // own thread.
    std::string prefix() {
        return "[03.03.2002 14:05:09] [" + std::to_string(GetCurrentThreadId()) + "] ";
    }
};

// All three calls must be harmless without an open log. The drive may contain folders, but a
// single file anywhere on it fails the test.
TEST_F(LogWriterTest, NothingIsWrittenWhileNoLogIsOpen) {
    logLine("AviInitAudio: Primary buffer.SetFormat error %x", 0x80004005u);
    postLog("dropped");
    closeLog();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sim.driveFolder()))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

// The file is read as soon as closeLog returns, so closing has to finish every waiting line first.
// Posted lines get the line end but no stamp or thread id.
TEST_F(LogWriterTest, PostedLinesAreWrittenInOrderBeforeTheClose) {
    openLog("C:\\mireval.log");
    postLog("first");
    postLog("second");
    postLog("third");
    closeLog();
    EXPECT_EQ(fileText("mireval.log"), "first\r\nsecond\r\nthird\r\n");
}

// The file must be created by opening the log, not by its first line.
TEST_F(LogWriterTest, CloseRightAfterOpenLeavesAnEmptyFile) {
    openLog("C:\\mireval.log");
    closeLog();
    ASSERT_TRUE(fs::exists(hostPath("mireval.log")));
    EXPECT_EQ(fileText("mireval.log"), "");
}

TEST_F(LogWriterTest, OpeningEmptiesAnEarlierLog) {
    std::ofstream(hostPath("mireval.log")) << "old contents\n";
    openLog("C:\\mireval.log");
    closeLog();
    EXPECT_EQ(fileText("mireval.log"), "");
}

TEST_F(LogWriterTest, ALineCarriesTheUtcStampAndTheThreadId) {
    sim.clock.setCalendarEpoch(1015164309);  // 03.03.2002 14:05:09 UTC
    openLog("C:\\mireval.log");
    logLine("AviInitAudio: Primary buffer.SetFormat error %x", 0x80004005u);
    closeLog();
    EXPECT_EQ(fileText("mireval.log"), prefix() + "AviInitAudio: Primary buffer.SetFormat error 80004005\r\n");
}

// Advancing by 1000 milliseconds moves the stamp one second, across the change of day, month and
// year. Each line must carry the time of its own call.
TEST_F(LogWriterTest, TheStampFollowsTheClock) {
    sim.clock.setCalendarEpoch(946684799);  // 31.12.1999 23:59:59 UTC
    openLog("C:\\mireval.log");
    logLine("before");
    sim.clock.advance(1000);
    logLine("after");
    closeLog();
    std::string thread = std::to_string(GetCurrentThreadId());
    EXPECT_EQ(fileText("mireval.log"), "[31.12.1999 23:59:59] [" + thread + "] before\r\n[01.01.2000 00:00:00] [" +
                                           thread + "] after\r\n");
}

TEST_F(LogWriterTest, APercentSignIsWrittenUnchanged) {
    sim.clock.setCalendarEpoch(1015164309);
    openLog("C:\\posted.log");
    // Posted text is not a format string, so %d stays as it is.
    postLog("volume at 100% now %d");
    closeLog();
    EXPECT_EQ(fileText("posted.log"), "volume at 100% now %d\r\n");

    openLog("C:\\formatted.log");
    // Formatting happens once: %% becomes a single percent sign, while the %d that arrives inside
    // the argument must not be expanded in a second pass.
    logLine("%s and 100%%", "50% of %d");
    closeLog();
    EXPECT_EQ(fileText("formatted.log"), prefix() + "50% of %d and 100%\r\n");
}

// The limit covers the formatted message alone. The prefix and the line end are added in full
// around the 1023 characters, and the tail is lost.
TEST_F(LogWriterTest, AnOverlongMessageIsCutAt1023Characters) {
    sim.clock.setCalendarEpoch(1015164309);
    openLog("C:\\mireval.log");
    std::string longText(3000, 'x');
    logLine("%s%s", longText.c_str(), "tail");
    closeLog();
    EXPECT_EQ(fileText("mireval.log"), prefix() + std::string(1023, 'x') + "\r\n");
}

// Opening does not create missing folders. Two lines are dropped but one debug text is expected,
// so the failure is reported for the log and not for each line.
TEST_F(LogWriterTest, ALogThatCannotBeOpenedDropsItsLinesAndSaysSoOnce) {
    openLog("C:\\no such folder\\mireval.log");
    logLine("lost");
    postLog("lost too");
    closeLog();
    EXPECT_FALSE(fs::exists(hostPath("no such folder")));
    std::vector<std::string> debug = sim.machine().service<platform::DebugOutput>().texts();
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_NE(debug[0].find("cannot open the log file"), std::string::npos);
}

}  // namespace

namespace {

// The entry point opens the log named by MIREVAL_LOG for the whole run.
TEST(LogAtEntry, MirevalLogNamesTheFileOfTheRun) {
    // Set before the machine is made and run. The variable belongs to the whole test process and
    // outlasts this test.
    setenv("MIREVAL_LOG", "C:\\WINDOWS\\mireval.log", 1);
    SaverMachine sim;
    EXPECT_EQ(sim.run("\"C:\\WINDOWS\\Mireval 2.scr\" /x"), 255);
    EXPECT_TRUE(fs::exists(fs::path(sim.driveFolder()) / "WINDOWS" / "mireval.log"));
}

TEST(LogAtEntry, WithoutMirevalLogNoLogIsOpened) {
    // The variable may still be set, by the test above or by the shell that started the tests, so
    // it is removed first.
    unsetenv("MIREVAL_LOG");
    SaverMachine sim;
    EXPECT_EQ(sim.run("\"C:\\WINDOWS\\Mireval 2.scr\" /x"), 255);
    EXPECT_FALSE(fs::exists(fs::path(sim.driveFolder()) / "WINDOWS" / "mireval.log"));
}

}  // namespace
