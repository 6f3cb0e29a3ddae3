// The self-uninstall against a sim machine laid out as the installer leaves
// it, and the mend: only the product's own folder is ever cleared.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "system/settings.h"
#include "system/system_machine.h"
#include "system/uninstall.h"

namespace {

// The constructor stores this path as the shell's "Programs" folder. It holds the other programs'
// entries too, so an uninstall may clear below it but must leave it standing.
constexpr char startMenuPrograms[] = "C:\\WINDOWS\\Start Menu\\Programs";
// Three levels below "Programs": Lirapix, Screen Savers, Mireval 2. The installer's two links lie
// in the deepest one, and the tests look at Lirapix to see that the emptied parents went as well.
constexpr char startMenuFolder[] = "C:\\WINDOWS\\Start Menu\\Programs\\Lirapix\\Screen Savers\\Mireval 2";

// The product as its installer leaves it.
class InstalledMachine : public SystemMachine {
public:
    // The base class has built the sim by the time this body runs. That matters because
    // uninstall() and the profile call below take no machine argument and act on the one that is
    // there.
    InstalledMachine() {
        // Plain files directly in the media folder. The tests use screen0.dat as the sign of
        // whether the folder was cleared, and screen1.dat as the one that may be locked.
        for (const char* name : {"screen0.dat", "screen1.dat", "l_0000.dat"})
            makeFile(std::string(mediaFolder) + "\\" + name);
        registry.setString(HKEY_LOCAL_MACHINE, settingsKey, "Media path", mediaFolder);
        registry.setDword(HKEY_LOCAL_MACHINE, settingsKey, "Sound volume", 8000);
        registry.setDword(HKEY_LOCAL_MACHINE, settingsKey, "Wait time", 5);
        // Any value other than "-1" would do for an installed product: "-1" is the mark an
        // uninstall leaves, and its tests tell the two apart by this value.
        registry.setString(HKEY_LOCAL_MACHINE, settingsKey, "Version", "2.1");
        // The uninstall learns from this value where the Start menu lies. Without it the links
        // stay, as AnUnreadableStartMenuLeavesItsFolder shows.
        registry.setString(HKEY_CURRENT_USER, shellFoldersKey, "Programs", startMenuPrograms);
        makeFile(std::string(startMenuFolder) + "\\Mireval 2.lnk");
        makeFile(std::string(startMenuFolder) + "\\Uninstall Mireval 2.lnk");
        registry.setString(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName", "Mireval 2 Screensaver");
        registry.setString(HKEY_LOCAL_MACHINE, uninstallKey, "UninstallString", "\"C:\\WINDOWS\\Mireval 2.scr\" /u");
        // The program file comes before the next line asks for its short path, since Windows gives
        // short names to files that exist.
        makeFile(programPath);
        // The entry holds the short path, not the long one, so comparisons with saverEntry() must
        // go through shortPath() too.
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath(programPath).c_str(), "system.ini");
    }

    std::string version() const { return text(HKEY_LOCAL_MACHINE, settingsKey, "Version"); }
    // Read from the current user's hive, while the settings and the uninstall entry lie in the
    // local machine's. A test can therefore close one hive to writing and leave the other open.
    std::string runOnce() const { return text(HKEY_CURRENT_USER, runOnceKey, "Del Mireval 2.scr"); }
    // True as soon as one of the three values is found, so a false answer proves that all three
    // are gone. "Version" is left out on purpose: it outlives the uninstall as its mark.
    bool settingsLeft() const {
        for (const char* name : {"Media path", "Sound volume", "Wait time"})
            if (registry.value(HKEY_LOCAL_MACHINE, settingsKey, name)) return true;
        return false;
    }
};

TEST(Uninstall, RemovesTheProductAndSchedulesTheProgramsDeletion) {
    InstalledMachine machine;
    // Taken before the uninstall, so the expected command does not depend on the state the
    // uninstall leaves.
    const std::string programShortPath = machine.shortPath(SystemMachine::programPath);
    uninstall();

    EXPECT_FALSE(machine.exists("C:\\Program Files\\Lirapix"));
    // The climb through emptied parents has to stop here: Lirapix goes, the shared folder above it
    // stays.
    EXPECT_TRUE(machine.exists("C:\\Program Files"));
    EXPECT_FALSE(machine.exists("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix"));
    EXPECT_TRUE(machine.exists(startMenuPrograms));
    EXPECT_FALSE(machine.settingsLeft());
    EXPECT_EQ(machine.version(), "-1");
    // The data is the two characters "-" and "1" with no terminating zero counted; with one the
    // size would be 3. Comparing the text alone would not show the difference.
    EXPECT_EQ(machine.registry.value(HKEY_LOCAL_MACHINE, SystemMachine::settingsKey, "Version")->data.size(), 2u);
    EXPECT_EQ(machine.saverEntry(), "<none>");
    EXPECT_FALSE(machine.registry.hasKey(HKEY_LOCAL_MACHINE, SystemMachine::uninstallKey));
    // The exact run-once value, and the program still there until the logon.
    EXPECT_EQ(machine.runOnce(), "command /c del " + programShortPath);
    // The text comparison above says nothing of the value's type, so the type is checked by
    // itself.
    EXPECT_EQ(machine.registry.value(HKEY_CURRENT_USER, SystemMachine::runOnceKey, "Del Mireval 2.scr")->type,
              static_cast<DWORD>(REG_SZ));
    EXPECT_TRUE(machine.exists(SystemMachine::programPath));
    // Three levels above the last folder cleared, the Start menu's.
    EXPECT_EQ(machine.currentDirectory(), "C:\\WINDOWS\\Start Menu\\Programs");
}

// Files directly in the media folder are deleted whoever made them, but sub-folders are not
// entered. Pictures therefore survives with its file, the media folder is not empty and cannot be
// removed, and the uninstall still goes on to write its mark.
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
    // The sim's drive is made of host files, so the write permission is taken away on the host.
    // Mode 0444 leaves the file readable by all and writable by none.
    ASSERT_EQ(::chmod(machine.hostPath(locked).c_str(), 0444), 0);
    uninstall();
    EXPECT_TRUE(machine.exists(locked));
    // One file that cannot be deleted does not save the others from deletion.
    EXPECT_FALSE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\screen0.dat"));
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves this helper only, not
// the test that called it, though the test is still marked as failed.
void deleteSetting(const char* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, SystemMachine::settingsKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

void deleteUninstallValue(const char* name) {
    HKEY key = nullptr;
    // This open needs the uninstall key to be there, so the steps that use it must stand before
    // "UninstallEntry", which deletes the key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, SystemMachine::uninstallKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// The persisted steps of an uninstall, in its order, each done as it does
// it: a run killed after the first k of them leaves the machine as the
// first k leave it.
struct UninstallStep {
    // Becomes part of a generated test name, where GoogleTest takes letters, digits and
    // underscores: "MediaPath", not "Media path".
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need of the machine comes in as the argument.
    void (*done)(SystemMachine& machine);
};

// The order is part of the test: the parameterised test runs the first k entries. "Media path"
// stands first, so after one step or more the media folder can no longer be found. No step clears
// that folder, so the media files stay on the drive after all of them. A change to the order of
// the uninstall's own steps has to be made here too.
const UninstallStep uninstallSteps[] = {
    {"MediaPath", [](SystemMachine&) { deleteSetting("Media path"); }},
    {"SoundVolume", [](SystemMachine&) { deleteSetting("Sound volume"); }},
    {"WaitTime", [](SystemMachine&) { deleteSetting("Wait time"); }},
    {"StartMenuFolder", [](SystemMachine&) { clearFolder(startMenuFolder); }},
    {"SaverEntry", [](SystemMachine&) { WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", nullptr, "system.ini"); }},
    {"RunOnceValue",
     [](SystemMachine& machine) {
         machine.registry.setString(HKEY_CURRENT_USER, SystemMachine::runOnceKey, "Del Mireval 2.scr",
                                    "command /c del " + machine.shortPath(SystemMachine::programPath));
     }},
    {"TheMark", [](SystemMachine&) { writeVersion(SystemMachine::settingsKey, "-1"); }},
    {"DisplayName", [](SystemMachine&) { deleteUninstallValue("DisplayName"); }},
    {"UninstallString", [](SystemMachine&) { deleteUninstallValue("UninstallString"); }},
    {"UninstallEntry", [](SystemMachine&) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, SystemMachine::uninstallKey); }},
};
// Ten steps now. It is also the end of the range of kill points, which leaves the end out, so a
// new step brings a new kill point with it.
constexpr size_t uninstallStepCount = sizeof(uninstallSteps) / sizeof(uninstallSteps[0]);

// The registry an uninstall that was not cut off leaves.
std::string registryAfterAWholeUninstall() {
    // This machine is gone when the function returns. Callers ask for the text before they build
    // their own machine, so two sims do not exist at the same time.
    InstalledMachine machine;
    uninstall();
    return machine.registry.text();
}

TEST(Uninstall, WithoutMediaPathOnAnUninstalledMachineChangesNothing) {
    const std::string finished = registryAfterAWholeUninstall();
    InstalledMachine machine;
    // Done by hand and not through uninstall(), so the media files are still there. They show
    // below that the second uninstall did not clear them.
    for (const UninstallStep& step : uninstallSteps) step.done(machine);
    // The steps above are the whole uninstall.
    ASSERT_EQ(machine.registry.text(), finished);
    // Started again before the logon, the saver made itself the system's
    // screen saver once more.
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", machine.shortPath(SystemMachine::programPath).c_str(),
                               "system.ini");
    // Taken after the steps and the saver's return, so the comparison covers just what the call to
    // uninstall() does.
    const std::string registryBefore = machine.registry.text();
    const std::string directoryBefore = machine.currentDirectory();

    uninstall();

    EXPECT_EQ(machine.registry.text(), registryBefore);
    // The saver entry is in system.ini and not in the registry, so it needs a check of its own. A
    // run that did its steps again would have removed it.
    EXPECT_EQ(machine.saverEntry(), machine.shortPath(SystemMachine::programPath));
    EXPECT_TRUE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\screen0.dat"));
    // Clearing a folder moves the current directory, as the first test shows, so an unmoved
    // directory means that no folder was cleared.
    EXPECT_EQ(machine.currentDirectory(), directoryBefore);
}

TEST(Uninstall, OnAMachineNeverInstalledChangesNothing) {
    // The bare base class: a program file, but no settings, no mark and no uninstall entry.
    SystemMachine machine;
    machine.makeFile(SystemMachine::programPath);
    // Another program's saver is the selected one, and an uninstall with nothing to remove must
    // not take it away.
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "C:\\WINDOWS\\OTHER.SCR", "system.ini");
    const std::string registryBefore = machine.registry.text();
    uninstall();
    EXPECT_EQ(machine.registry.text(), registryBefore);
    EXPECT_EQ(machine.saverEntry(), "C:\\WINDOWS\\OTHER.SCR");
}

// A kill after "Media path" went, at any later step, the uninstalled mark's
// and those after it included: the next uninstall does every step but the
// media folder's, which it cannot find, and leaves the registry as a whole
// uninstall does.
class InterruptedUninstall : public testing::TestWithParam<size_t> {};

TEST_P(InterruptedUninstall, IsFinishedWithoutTheMediaPath) {
    const std::string finished = registryAfterAWholeUninstall();
    InstalledMachine machine;
    const std::string programShortPath = machine.shortPath(SystemMachine::programPath);
    // With a parameter of 7 the entries 0 to 6 run, the last being "TheMark": the version is "-1"
    // already, but the uninstall entry is still there, so the next run has work to do. With 9 just
    // the emptied uninstall key is left.
    for (size_t k = 0; k < GetParam(); ++k) uninstallSteps[k].done(machine);

    uninstall();

    EXPECT_FALSE(machine.settingsLeft());
    EXPECT_EQ(machine.version(), "-1");
    EXPECT_EQ(machine.saverEntry(), "<none>");
    EXPECT_FALSE(machine.registry.hasKey(HKEY_LOCAL_MACHINE, SystemMachine::uninstallKey));
    EXPECT_EQ(machine.runOnce(), "command /c del " + programShortPath);
    EXPECT_FALSE(machine.exists("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix"));
    // Comparing the whole text also catches a value left over or added that the single checks
    // above do not name.
    EXPECT_EQ(machine.registry.text(), finished);
    // Where the media lay is no longer known: they stay.
    EXPECT_TRUE(machine.exists(std::string(SystemMachine::mediaFolder) + "\\screen0.dat"));
}

// Every kill point but the last: after the uninstall entry's removal there
// is nothing left to finish.
INSTANTIATE_TEST_SUITE_P(Uninstall, InterruptedUninstall, testing::Range(size_t(1), uninstallStepCount),
                         [](const testing::TestParamInfo<size_t>& info) {
                             // The parameter counts the steps done, so the last one done is at one
                             // less: 1 gives "KilledAfterMediaPath", 9 gives
                             // "KilledAfterUninstallString". The range starts at 1, so the index
                             // does not go below 0.
                             return std::string("KilledAfter") + uninstallSteps[info.param - 1].name;
                         });

// Marked and without its uninstall entry, but with the Start-menu folder
// still there (its "Programs" value could not be read then): that folder is
// what is left to do.
TEST(Uninstall, AStartMenuFolderLeftAfterTheMarkIsCleared) {
    // The same state as the test where nothing changes, but for this one folder: the mark alone
    // does not stop an uninstall.
    InstalledMachine machine;
    for (const UninstallStep& step : uninstallSteps)
        if (std::string(step.name) != "StartMenuFolder") step.done(machine);

    uninstall();

    EXPECT_FALSE(machine.exists("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix"));
    EXPECT_EQ(machine.version(), "-1");
}

TEST(Uninstall, WithoutTheProgramFileNoRunOnceValueButTheMark) {
    InstalledMachine machine;
    // With no program file there is nothing to delete at the next logon, so no command may be
    // scheduled, yet the mark must follow all the same.
    ASSERT_TRUE(DeleteFileA(SystemMachine::programPath));
    uninstall();
    EXPECT_EQ(machine.runOnce(), "<none>");
    EXPECT_EQ(machine.version(), "-1");
}

TEST(Uninstall, ARunOnceKeyThatCannotBeWrittenStillLeavesTheMark) {
    InstalledMachine machine;
    // The current user's hive can still be read, so "Programs" is found, but the run-once value
    // cannot be written. The mark goes to the local machine's hive, which this grant does not
    // touch.
    machine.registry.setGrant(HKEY_CURRENT_USER, KEY_QUERY_VALUE);
    uninstall();
    EXPECT_EQ(machine.runOnce(), "<none>");
    EXPECT_EQ(machine.version(), "-1");
}

TEST(Uninstall, AMissingStartMenuFolderIsLeftAloneAndTheDirectoryNotMoved) {
    SystemMachine machine;
    // The parents exist and are empty, so a clear that went on to them without finding the folder
    // itself would remove them.
    machine.makeFolder("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix\\Screen Savers");
    const std::string before = machine.currentDirectory();
    clearFolder(startMenuFolder);
    EXPECT_EQ(machine.currentDirectory(), before);
    EXPECT_TRUE(machine.exists("C:\\WINDOWS\\Start Menu\\Programs\\Lirapix\\Screen Savers"));
}

TEST(Uninstall, AnUnreadableStartMenuLeavesItsFolder) {
    InstalledMachine machine;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SystemMachine::shellFoldersKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    // Takes away just the value that leads to the Start menu; the links themselves are still on
    // the drive.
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
    // Stored as "Media path" in place of the product's own folder. It must exist after the
    // uninstall too.
    const char* mediaPath;
    const char* file;  // a file in it that must survive
};

class UninstallTarget : public ::testing::TestWithParam<ForeignFolderCase> {};

TEST_P(UninstallTarget, AnotherFolderIsLeftUntouchedAndTheOtherStepsRun) {
    const ForeignFolderCase& c = GetParam();
    InstalledMachine machine;
    // Makes the foreign folder as well, since the folders of a file are created on the way.
    machine.makeFile(c.file);
    // Replaces the path the constructor stored; the rest of the installation stays as it was.
    machine.registry.setString(HKEY_LOCAL_MACHINE, SystemMachine::settingsKey, "Media path", c.mediaPath);

    uninstall();

    EXPECT_TRUE(machine.exists(c.file));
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

// The third case is the closest miss: it has the product's two parent folders but lacks the last
// one, "Mireval 2".
INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallTarget,
    ::testing::Values(ForeignFolderCase{"WindowsFolder", "C:\\WINDOWS", "C:\\WINDOWS\\win.ini"},
                      ForeignFolderCase{"UsersFolder", "C:\\My Documents", "C:\\My Documents\\letter.doc"},
                      ForeignFolderCase{"ProductFolderWithin", "C:\\My Documents\\Lirapix\\Screen Savers",
                                        "C:\\My Documents\\Lirapix\\Screen Savers\\a.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// What counts is the end of the path, "\Lirapix\Screen Savers\Mireval 2", in any case and under
// any parent, so the short name "progra~1" does no harm. The end must match whole: a trailing
// backslash, "Mireval 22" and "OtherLirapix" all fail, and so does a path shorter than that end.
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
