// The self-uninstall against a sim machine laid out as the installer leaves
// it, and the mend: only the product's own folder is ever cleared.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "system/system_machine.h"
#include "system/uninstall.h"

namespace {

constexpr char startMenuPrograms[] = "C:\\WINDOWS\\Start Menu\\Programs";
// Three levels below startMenuPrograms: the vendor folder, "Screen Savers" and the product.
// Removing the product should empty all three, so the tests look for the vendor folder to be gone
// and Programs itself to stay.
constexpr char startMenuFolder[] = "C:\\WINDOWS\\Start Menu\\Programs\\Lirapix\\Screen Savers\\Mireval 2";

// The product as its installer leaves it.
class InstalledMachine : public SystemMachine {
public:
    // Builds each thing the uninstall has to undo: media files, settings, Start menu shortcuts,
    // the uninstall key, the program and the saver entry. The tests then take away or change one
    // piece at a time, so a new uninstall step needs its starting state added here.
    InstalledMachine() {
        for (const char* name : {"screen0.dat", "screen1.dat", "l_0000.dat"})
            makeFile(std::string(mediaFolder) + "\\" + name);
        registry.setString(HKEY_LOCAL_MACHINE, settingsKey, "Media path", mediaFolder);
        registry.setDword(HKEY_LOCAL_MACHINE, settingsKey, "Sound volume", 8000);
        registry.setDword(HKEY_LOCAL_MACHINE, settingsKey, "Wait time", 5);
        registry.setString(HKEY_LOCAL_MACHINE, settingsKey, "Version", "2.1");
        registry.setString(HKEY_CURRENT_USER, shellFoldersKey, "Programs", startMenuPrograms);
        makeFile(std::string(startMenuFolder) + "\\Mireval 2.lnk");
        makeFile(std::string(startMenuFolder) + "\\Uninstall Mireval 2.lnk");
        registry.setString(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName", "Mireval 2 Screensaver");
        registry.setString(HKEY_LOCAL_MACHINE, uninstallKey, "UninstallString", "\"C:\\WINDOWS\\Mireval 2.scr\" /u");
        makeFile(programPath);
        // The saver is entered by its short path, and saverEntry() is later compared with the same
        // short form. The uninstall must therefore recognise its own saver under that name.
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath(programPath).c_str(), "system.ini");
    }

    // Reads "2.1" while installed and "-1" once the uninstall has run to its end. The second value
    // is the mark most tests below look for.
    std::string version() const { return text(HKEY_LOCAL_MACHINE, settingsKey, "Version"); }
    std::string runOnce() const { return text(HKEY_CURRENT_USER, runOnceKey, "Del Mireval 2.scr"); }
    // True as soon as one of the three values is left. "Version" is not in the list because the
    // uninstall overwrites it with "-1" instead of deleting it.
    bool settingsLeft() const {
        for (const char* name : {"Media path", "Sound volume", "Wait time"})
            if (registry.value(HKEY_LOCAL_MACHINE, settingsKey, name)) return true;
        return false;
    }
};

TEST(Uninstall, RemovesTheProductAndSchedulesTheProgramsDeletion) {
    InstalledMachine machine;
    // Taken before the uninstall, so the expected command does not depend on the state the
    // uninstall leaves behind.
    const std::string programShortPath = machine.shortPath(SystemMachine::programPath);
    uninstall();

    // The emptied vendor folder has to go along with the product's, while the shared folder above
    // it has to stay. The same pair of checks follows for the Start menu.
    EXPECT_FALSE(machine.exists("C:\\Program Files\\Lirapix"));
    EXPECT_TRUE(machine.exists("C:\\Program Files"));
    EXPECT_FALSE(machine.exists("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix"));
    EXPECT_TRUE(machine.exists(startMenuPrograms));
    EXPECT_FALSE(machine.settingsLeft());
    EXPECT_EQ(machine.version(), "-1");
    // "-1" is two characters, so a size of 2 means the mark is stored without a terminating null;
    // with one the size would be 3.
    EXPECT_EQ(machine.registry.value(HKEY_LOCAL_MACHINE, SystemMachine::settingsKey, "Version")->data.size(), 2u);
    EXPECT_EQ(machine.saverEntry(), "<none>");
    EXPECT_FALSE(machine.registry.hasKey(HKEY_LOCAL_MACHINE, SystemMachine::uninstallKey));
    // The exact run-once value, and the program still there until the logon.
    EXPECT_EQ(machine.runOnce(), "command /c del " + programShortPath);
    EXPECT_EQ(machine.registry.value(HKEY_CURRENT_USER, SystemMachine::runOnceKey, "Del Mireval 2.scr")->type,
              static_cast<DWORD>(REG_SZ));
    // The program cannot go during the uninstall itself, so its removal is left to the run-once
    // command checked above.
    EXPECT_TRUE(machine.exists(SystemMachine::programPath));
    // Three levels above the last folder cleared, the Start menu's.
    EXPECT_EQ(machine.currentDirectory(), "C:\\WINDOWS\\Start Menu\\Programs");
}

// Files lying directly in the media folder are deleted whoever made them, but sub-folders are not
// entered. Here "my notes.txt" goes with "screen0.dat", while "Pictures" keeps its file and so
// keeps the media folder from being empty. The leftover must not stop the later steps: the mark is
// still written.
TEST(Uninstall, AUsersFileGoesButTheirSubFolderKeepsTheMediaFolder) {
    InstalledMachine machine;
    machine.makeFile(std::string(SystemMachine::mediaFolder) + "\\my notes.txt");
    machine.makeFile(std::string(SystemMachine::mediaFolder) + "\\Pictures\\holiday.jpg");
    uninstall();
    EXPECT_FALSE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\my notes.txt"));
    EXPECT_FALSE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\screen0.dat"));
    EXPECT_TRUE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\Pictures\\holiday.jpg"));
    EXPECT_EQ(machine.version(), "-1");
}

TEST(Uninstall, AReadOnlyFileStaysAndKeepsItsFolder) {
    InstalledMachine machine;
    const std::string locked = std::string(SystemMachine::mediaFolder) + "\\screen1.dat";
    // On the host, removing a file depends on the permissions of its folder, not its own. Mode
    // 0444 alone would not stop an unlink, so the refusal has to come from the simulated machine
    // treating the file as read-only.
    ASSERT_EQ(::chmod(machine.hostPath(locked).c_str(), 0444), 0);
    uninstall();
    EXPECT_TRUE(machine.exists(locked));
    // One file that cannot be deleted must not end the clearing of the others.
    EXPECT_FALSE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\screen0.dat"));
}

// Plays the part of an uninstall that got as far as this value. The settings key must exist
// already. A failed assertion returns only from this helper, not from the calling test, and a name
// that is not there passes unnoticed because the result of the deletion is not looked at.
void deleteSetting(const char* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, SystemMachine::settingsKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// Two conditions together make the uninstall do nothing: no "Media path", and a "Version" of "-1".
// With the path gone but "Version" still "2.1", as in InterruptedUninstall below, it carries on.
TEST(Uninstall, WithoutMediaPathOnAnUninstalledMachineChangesNothing) {
    InstalledMachine machine;
    machine.registry.setString(HKEY_LOCAL_MACHINE, SystemMachine::settingsKey, "Media path", "");
    deleteSetting("Media path");
    machine.registry.setString(HKEY_LOCAL_MACHINE, SystemMachine::settingsKey, "Version", "-1");
    // Comparing the registry's whole text catches a value that was added or changed anywhere, not
    // just in the keys named in this test.
    const std::string registryBefore = machine.registry.text();
    const std::string directoryBefore = machine.currentDirectory();

    uninstall();

    EXPECT_EQ(machine.registry.text(), registryBefore);
    // Even the saver entry stays, although it names this very product: the early exit comes before
    // every step.
    EXPECT_EQ(machine.saverEntry(), machine.shortPath(SystemMachine::programPath));
    EXPECT_TRUE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\screen0.dat"));
    EXPECT_TRUE(machine.exists(std::string(startMenuFolder) + "\\Mireval 2.lnk"));
    EXPECT_EQ(machine.currentDirectory(), directoryBefore);
}

// Uses the bare SystemMachine, so none of the values InstalledMachine writes are there. A program
// file lying in place is not enough to count as installed, and another saver's entry must survive.
TEST(Uninstall, OnAMachineNeverInstalledChangesNothing) {
    SystemMachine machine;
    machine.makeFile(SystemMachine::programPath);
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "C:\\WINDOWS\\OTHER.SCR", "system.ini");
    const std::string registryBefore = machine.registry.text();
    uninstall();
    EXPECT_EQ(machine.registry.text(), registryBefore);
    EXPECT_EQ(machine.saverEntry(), "C:\\WINDOWS\\OTHER.SCR");
}

// A kill after "Media path" went, at any of the later values: the next
// uninstall does every step but the media folder's, which it cannot find.
class InterruptedUninstall : public testing::TestWithParam<std::vector<const char*>> {};

// The parameter lists the values already deleted. "Version" is still "2.1" in each case, which
// tells a broken-off uninstall from a finished one, so the remaining steps must run and end with
// the mark.
TEST_P(InterruptedUninstall, IsFinishedWithoutTheMediaPath) {
    InstalledMachine machine;
    const std::string programShortPath = machine.shortPath(SystemMachine::programPath);
    for (const char* name : GetParam()) deleteSetting(name);

    uninstall();

    EXPECT_FALSE(machine.settingsLeft());
    EXPECT_EQ(machine.version(), "-1");
    EXPECT_EQ(machine.saverEntry(), "<none>");
    EXPECT_FALSE(machine.registry.hasKey(HKEY_LOCAL_MACHINE, SystemMachine::uninstallKey));
    EXPECT_EQ(machine.runOnce(), "command /c del " + programShortPath);
    // The Start menu folder is found through the shell folders key, so it can be cleared without
    // the media path.
    EXPECT_FALSE(machine.exists("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix"));
    // Where the media lay is no longer known: they stay.
    EXPECT_TRUE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\screen0.dat"));
}

INSTANTIATE_TEST_SUITE_P(Uninstall, InterruptedUninstall,
                         testing::Values(std::vector<const char*>{"Media path"},
                                         std::vector<const char*>{"Media path", "Sound volume"},
                                         std::vector<const char*>{"Media path", "Sound volume", "Wait time"}),
                         [](const testing::TestParamInfo<std::vector<const char*>>& info) {
                             // The names come from the list lengths 1, 2 and 3. Two lists of equal
                             // length would give the same test name, which GoogleTest rejects.
                             return "AfterTheFirst" + std::to_string(info.param.size()) + "Deletions";
                         });

// Deletion at the next logon is scheduled only when there is a file to delete. The uninstall still
// counts as finished without it.
TEST(Uninstall, WithoutTheProgramFileNoRunOnceValueButTheMark) {
    InstalledMachine machine;
    ASSERT_TRUE(DeleteFileA(SystemMachine::programPath));
    uninstall();
    EXPECT_EQ(machine.runOnce(), "<none>");
    EXPECT_EQ(machine.version(), "-1");
}

TEST(Uninstall, ARunOnceKeyThatCannotBeWrittenStillLeavesTheMark) {
    InstalledMachine machine;
    // With only the query right, the Start menu path under this root can still be read, but
    // writing the run-once value is refused. The mark lies under the other root and is not
    // affected.
    machine.registry.setGrant(HKEY_CURRENT_USER, KEY_QUERY_VALUE);
    uninstall();
    EXPECT_EQ(machine.runOnce(), "<none>");
    EXPECT_EQ(machine.version(), "-1");
}

// Calls clearFolder directly with only the two upper levels present. "Screen Savers" is empty
// here, so a clearing that climbed to the parents without first finding its own folder would
// remove it.
TEST(Uninstall, AMissingStartMenuFolderIsLeftAloneAndTheDirectoryNotMoved) {
    SystemMachine machine;
    machine.makeFolder("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix\\Screen Savers");
    const std::string before = machine.currentDirectory();
    clearFolder(startMenuFolder);
    EXPECT_EQ(machine.currentDirectory(), before);
    EXPECT_TRUE(machine.exists("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix\\Screen Savers"));
}

// Without the "Programs" value there is no way to tell where the shortcuts lie. That step alone is
// skipped, and the media folder and the mark are dealt with as usual.
TEST(Uninstall, AnUnreadableStartMenuLeavesItsFolder) {
    InstalledMachine machine;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SystemMachine::shellFoldersKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, "Programs");
    RegCloseKey(key);
    uninstall();
    EXPECT_TRUE(machine.exists(std::string(startMenuFolder) + "\\Mireval 2.lnk"));
    EXPECT_FALSE(machine.exists("C:\\Program Files\\Lirapix"));
    EXPECT_EQ(machine.version(), "-1");
}

// --- The mend: a media path that names another folder ----------------------------------

struct ForeignFolderCase {
    const char* name;
    // Written over "Media path" before the uninstall, so it stands for a setting that points away
    // from the product's folder.
    const char* mediaPath;
    const char* file;  // a file in it that must survive
};

class UninstallTarget : public ::testing::TestWithParam<ForeignFolderCase> {};

TEST_P(UninstallTarget, AnotherFolderIsLeftUntouchedAndTheOtherStepsRun) {
    const ForeignFolderCase& c = GetParam();
    InstalledMachine machine;
    machine.makeFile(c.file);
    machine.registry.setString(HKEY_LOCAL_MACHINE, SystemMachine::settingsKey, "Media path", c.mediaPath);

    uninstall();

    EXPECT_TRUE(machine.exists(c.file));
    // For the C:\WINDOWS case the program lies in the named folder too, so this also shows that
    // the folder was not cleared.
    EXPECT_TRUE(machine.exists(SystemMachine::programPath));
    EXPECT_TRUE(machine.exists(c.mediaPath));
    // The product's real media folder was not named, so it stays too.
    EXPECT_TRUE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\screen0.dat"));
    EXPECT_FALSE(machine.settingsLeft());
    EXPECT_FALSE(machine.exists(std::string(startMenuFolder)));
    EXPECT_EQ(machine.version(), "-1");
    EXPECT_NE(machine.runOnce(), "<none>");
    EXPECT_FALSE(machine.registry.hasKey(HKEY_LOCAL_MACHINE, SystemMachine::uninstallKey));
}

// The last case ends in the vendor's folders but lacks the product's own level, so a match on part
// of the ending would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallTarget,
    ::testing::Values(ForeignFolderCase{"WindowsFolder", "C:\\WINDOWS", "C:\\WINDOWS\\win.ini"},
                      ForeignFolderCase{"UsersFolder", "C:\\My Documents", "C:\\My Documents\\letter.doc"},
                      ForeignFolderCase{"ProductFolderWithin", "C:\\My Documents\\Lirapix\\Screen Savers",
                                        "C:\\My Documents\\Lirapix\\Screen Savers\\a.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// The path must end in the three product levels, compared without case, and what stands before
// them does not matter, so "C:\Games" passes. A trailing backslash, "Mireval 22" and
// "OtherLirapix" fail because each level has to match whole. A bare "Mireval 2" lacks the two
// levels above it.
TEST(UninstallTarget, TheProductFolderIsRecognisedIgnoringCaseAnywhere) {
    EXPECT_TRUE(isProductFolder("C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2"));
    EXPECT_TRUE(isProductFolder("c:\\progra~1\\LIRAPIX\\screen savers\\mireval 2"));
    EXPECT_TRUE(isProductFolder("C:\\Games\\Lirapix\\Screen Savers\\Mireval 2"));
    EXPECT_FALSE(isProductFolder("C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2\\"));
    EXPECT_FALSE(isProductFolder("C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 22"));
    EXPECT_FALSE(isProductFolder("C:\\Program Files\\OtherLirapix\\Screen Savers\\Mireval 2"));
    EXPECT_FALSE(isProductFolder("Mireval 2"));
}

}  // namespace
