// The machine's logon: RunOnce values of the one deletion form are run and
// removed; anything else is left alone and never reaches the host.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "kernel/debug_output.h"
#include "system/system_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr char valueName[] = "Del Mireval 2.scr";

struct LogonCase {
    const char* name;
    // {host} stands for the host path of a file beside the drive's folder,
    // {name} for its name.
    std::string command;
    bool run;             // the value is removed (its command ran)
    bool programDeleted;
};

class Logon : public ::testing::TestWithParam<LogonCase> {};

// Stores one command as a RunOnce value, logs on once, then compares the registry, the report, the
// drive and the host. A command that ran is gone from the key and counted in ran. One that did not
// is still there word for word, counted in leftAlone, and gives one line of debug output.
TEST_P(Logon, RunsOnlyAFileDeletionInsideTheDrive) {
    const LogonCase& c = GetParam();
    SystemMachine machine;
    machine.makeFile(SystemMachine::programPath);
    machine.makeFolder("C:\\WINDOWS\\Folder");
    // A file beside the drive's folder on the host, and a marker a host
    // shell would leave.
    const fs::path outside = fs::path(machine.sim.driveFolder()).parent_path() /
                             (fs::path(machine.sim.driveFolder()).filename().string() + "-outside");
    // This file lies next to the drive's folder, so a deletion that escaped the drive could reach
    // it.
    std::ofstream(outside) << "keep";
    std::string command = c.command;
    // Both placeholders are 6 characters long, which is the length replaced here and below.
    if (auto at = command.find("{host}"); at != std::string::npos) command.replace(at, 6, outside.string());
    if (auto at = command.find("{name}"); at != std::string::npos) command.replace(at, 6, outside.filename().string());
    machine.registry.setString(HKEY_CURRENT_USER, SystemMachine::runOnceKey, valueName, command);

    const platform::LogonReport report = machine.sim.logon();

    EXPECT_EQ(machine.text(HKEY_CURRENT_USER, SystemMachine::runOnceKey, valueName), c.run ? "<none>" : command);
    EXPECT_EQ(report.ran.size(), c.run ? 1u : 0u);
    EXPECT_EQ(report.leftAlone.size(), c.run ? 0u : 1u);
    // Running and deleting are checked apart, because a command can run and remove nothing, as
    // when its path names a missing file or a folder.
    EXPECT_EQ(machine.exists(SystemMachine::programPath), !c.programDeleted);
    EXPECT_TRUE(machine.exists("C:\\WINDOWS\\Folder"));
    EXPECT_TRUE(fs::exists(outside));
    fs::remove(outside);
    const auto lines = machine.sim.machine().service<platform::DebugOutput>().texts();
    EXPECT_EQ(lines.size(), c.run ? 0u : 1u);
    // The marker would exist if a touch command from one of the rows had reached a host shell.
    EXPECT_FALSE(fs::exists("/tmp/mireval-logon-marker"));
}

// The form that runs is "command /c del" in any letter case, then one unquoted full path on C:
// without wildcards. "Folder\..\MIREVA~1.SCR" comes out as the program's own short path, so the
// program goes. "C:\..\..\{name}" stops at the root of C:, where no such file exists, so the value
// is removed while the host file of that name stays. In the rows that do not run, both the value
// and the program must survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, Logon,
    ::testing::Values(
        LogonCase{"ShortPathDeletion", "command /c del C:\\WINDOWS\\MIREVA~1.SCR", true, true},
        LogonCase{"LongPathWithoutBlanks", "command /c del C:\\WINDOWS\\Folder\\..\\MIREVA~1.SCR", true, true},
        LogonCase{"AnyCase", "COMMAND /C DEL c:\\windows\\mireva~1.scr", true, true},
        LogonCase{"MissingFileStillGoes", "command /c del C:\\WINDOWS\\GONE.SCR", true, false},
        LogonCase{"AFolderStays", "command /c del C:\\WINDOWS\\Folder", true, false},
        // ".." never climbs above the drive's root.
        LogonCase{"DotsStayOnTheDrive", "command /c del C:\\..\\..\\{name}", true, false},
        LogonCase{"Wildcards", "command /c del C:\\WINDOWS\\*.*", false, false},
        LogonCase{"AnotherDrive", "command /c del D:\\WINDOWS\\MIREVA~1.SCR", false, false},
        LogonCase{"AHostPath", "command /c del {host}", false, false},
        LogonCase{"ARelativePath", "command /c del MIREVA~1.SCR", false, false},
        LogonCase{"QuotedPath", "command /c del \"C:\\WINDOWS\\Mireval 2.scr\"", false, false},
        LogonCase{"ASecondCommand", "command /c del C:\\WINDOWS\\MIREVA~1.SCR & touch /tmp/mireval-logon-marker", false,
                  false},
        LogonCase{"AHostShellCommand", "touch /tmp/mireval-logon-marker", false, false},
        LogonCase{"AnotherVerb", "command /c copy C:\\WINDOWS\\MIREVA~1.SCR", false, false},
        LogonCase{"AProgram", "C:\\WINDOWS\\Mireval 2.scr /s", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogonRuns, EveryValueOnceAndAReadOnlyFileStays) {
    SystemMachine machine;
    machine.makeFile("C:\\WINDOWS\\ONE.TXT");
    machine.makeFile("C:\\WINDOWS\\TWO.TXT");
    // On a POSIX host the folder's permissions decide whether a file can be unlinked, not the
    // file's own, so TWO.TXT stays only if the machine itself honours the read-only mode.
    ASSERT_EQ(::chmod(machine.hostPath("C:\\WINDOWS\\TWO.TXT").c_str(), 0444), 0);
    machine.registry.setString(HKEY_CURRENT_USER, SystemMachine::runOnceKey, "one", "command /c del C:\\WINDOWS\\ONE.TXT");
    machine.registry.setString(HKEY_CURRENT_USER, SystemMachine::runOnceKey, "two", "command /c del C:\\WINDOWS\\TWO.TXT");
    // A DWORD holds no command text, so it must be left alone.
    machine.registry.setDword(HKEY_CURRENT_USER, SystemMachine::runOnceKey, "number", 7);

    // Both deletions count as run, though the second one removes no file, and neither value is
    // kept for another try.
    EXPECT_EQ(machine.sim.logon().ran.size(), 2u);
    EXPECT_FALSE(machine.exists("C:\\WINDOWS\\ONE.TXT"));
    EXPECT_TRUE(machine.exists("C:\\WINDOWS\\TWO.TXT"));
    EXPECT_EQ(machine.registry.values(HKEY_CURRENT_USER, SystemMachine::runOnceKey).size(), 1u);  // the number

    // A second logon finds only the number, which is reported again because it was not removed.
    const platform::LogonReport again = machine.sim.logon();
    EXPECT_TRUE(again.ran.empty());
    EXPECT_EQ(again.leftAlone, std::vector<std::string>{"number"});
}

TEST(LogonRuns, WithoutARunOnceKeyDoesNothing) {
    SystemMachine machine;
    const platform::LogonReport report = machine.sim.logon();
    EXPECT_TRUE(report.ran.empty());
    EXPECT_TRUE(report.leftAlone.empty());
}

}  // namespace
