// The desktop host's persistence: the registry file, the system settings
// file, the program's Windows command line, and the machine a program file
// lies in.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include "desktop/launch/command_line.h"
#include "desktop/sdl/desktop_machine.h"
#include "desktop/linux/file_store.h"
#include "desktop/settings/desktop_system_settings.h"
#include "resources/product.h"

namespace {

namespace fs = std::filesystem;
using platform::SystemSetting;
using platform::desktop::DesktopMachine;

// Gives each test a fresh temporary folder to serve as the machine's folder, so no registry or
// settings file carries over from another test.
class MachineFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mireval-desktop-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string must be writable and holds the real
        // name only after the call succeeds.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // Runs after the test body's locals are destroyed, so a machine or store declared there is
    // gone before its folder is removed.
    void TearDown() override { fs::remove_all(folder); }

    // Reads in binary for exact comparison. A missing file gives an empty string, just as an empty
    // file does.
    std::string fileText(const std::string& name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void putFile(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next line of a test runs. Missing parent folders are not created.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }
    // Counts direct entries only: a subfolder is one, whatever it holds.
    int filesIn() {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
        return count;
    }

    std::string folder;
};

constexpr const char* settingsKey = product::settingsKey;

TEST_F(MachineFolder, RegistrySurvivesARestart) {
    // Two bytes with no terminating null. The second half expects a size of 2, so the stored
    // string must not gain a terminator on the way.
    const BYTE version[] = {'-', '1'};
    {
        // The scope ends this machine before the next one starts, so the values read later must
        // come from the folder and not from memory.
        DesktopMachine desktop(folder);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, settingsKey, &key), ERROR_SUCCESS);
        const DWORD minutes = 12;
        ASSERT_EQ(RegSetValueExA(key, "Wait time", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&minutes), 4),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "Version", 0, REG_SZ, version, sizeof version), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The file holds a dword as eight hexadecimal digits, so 12 minutes appear as 0000000c.
    EXPECT_NE(fileText("registry.txt").find("\"Wait time\"=dword:0000000c"), std::string::npos);
    {
        DesktopMachine desktop(folder);
        HKEY key = nullptr;
        // Opens without creating, so it fails if the key itself was not saved.
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, settingsKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        DWORD minutes = 0, size = 4, type = 0;
        // Asked for in lower case though written as "Wait time": value names must match in any
        // case after a reload too.
        EXPECT_EQ(RegQueryValueExA(key, "wait time", nullptr, &type, reinterpret_cast<BYTE*>(&minutes), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(minutes, 12u);
        BYTE text[8];
        // The size is both input and output. The query before left the length of a dword in it, so
        // it is set to the buffer's capacity again.
        size = sizeof text;
        EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, &type, text, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, 2u);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        RegCloseKey(key);
    }
    std::set<std::string> left;
    // Lock files may stay behind and are left out. Any other extra name, such as an unfinished
    // temporary file, fails the comparison.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() != ".lock") left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"registry.txt", "drive_c"})) << "no temporary files left";
}

TEST_F(MachineFolder, DamagedRegistryFileIsRefusedAndLeftByteForByte) {
    const std::string damaged = "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Good\"=dword:00000001\n\"Bad\"=dword:1\n\xff\x00tail";
    putFile("registry.txt", damaged);
    ::testing::internal::CaptureStderr();
    {
        DesktopMachine desktop(folder);
        HKEY key = nullptr;
        // The section header and a good value precede the damage, yet the open is refused: nothing
        // is served from the readable part.
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_BADDB);
        const DWORD one = 1;
        // Writes to the root key directly, which needs no successful open, so the refusal comes
        // from the damaged registry and not from a bad handle.
        EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
                  ERROR_BADDB);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(folder + "/registry.txt"), std::string::npos) << said;
    EXPECT_NE(said.find("line 3"), std::string::npos) << said;
    // Compared after the machine is destroyed, so a save made while it shuts down would be caught
    // as well.
    EXPECT_EQ(fileText("registry.txt"), damaged);
}

TEST_F(MachineFolder, StoreRefusesToSaveAfterDamage) {
    platform::desktop::DesktopStore store(folder);
    putFile("registry.txt", "garbage");
    std::string text;
    // Loading hands over the text without judging it, so garbage still counts as Loaded. The
    // reader reports damage afterwards through registryDamaged, and the store remembers it.
    ASSERT_EQ(store.loadRegistry(text), platform::HostStore::LoadResult::Loaded);
    ::testing::internal::CaptureStderr();
    store.registryDamaged(1, "a value before the first section");
    ::testing::internal::GetCapturedStderr();
    bool asked = false;
    // The callback receives the current text, fills in the next one and returns true to have it
    // saved. Since asked stays false, the refusal comes before the callback is even called.
    EXPECT_FALSE(store.changeRegistry(
        [&](const std::string&, std::string& next) {
            asked = true;
            next = "; fresh\n";
            return true;
        },
        "a value"));
    EXPECT_FALSE(asked);
    EXPECT_EQ(fileText("registry.txt"), "garbage");
}

TEST_F(MachineFolder, AtomicWriteReplacesTheWholeFile) {
    // The old text is longer than the new one, so writing over it in place without truncating
    // would leave a visible tail.
    putFile("x.txt", "old and longer");
    ASSERT_TRUE(platform::desktop::writeFileAtomically(folder + "/x.txt", "new"));
    EXPECT_EQ(fileText("x.txt"), "new");
    // The folder "deeper" does not exist yet; the write has to create it.
    ASSERT_TRUE(platform::desktop::writeFileAtomically(folder + "/deeper/y.txt", "made"));
    EXPECT_EQ(fileText("deeper/y.txt"), "made");
    // x.txt is a file and cannot serve as a folder, so the write must report failure.
    EXPECT_FALSE(platform::desktop::writeFileAtomically(folder + "/x.txt/z", "under a file"));
    // The two entries are x.txt and the folder "deeper". A temporary file left by any of the three
    // writes would raise the count.
    EXPECT_EQ(filesIn(), 2);
}

// --- System settings without an X server ----------------------------------------

TEST_F(MachineFolder, SystemSettingsPersistInTheirFile) {
    using platform::desktop::DesktopSystemSettings;
    using platform::desktop::SessionServerSettings;
    {
        DesktopSystemSettings settings(folder, SessionServerSettings::Ignored);
        int value = 0;
        // No settings file exists yet, so get must succeed with the default instead of failing.
        EXPECT_TRUE(settings.get(SystemSetting::ScreenSaveTimeout, value));
        EXPECT_EQ(value, 600) << "a fresh machine";
        EXPECT_TRUE(settings.set(SystemSetting::ScreenSaveTimeout, 420));
        EXPECT_TRUE(settings.set(SystemSetting::PowerOffActive, 1));
    }
    // The first object is gone by now, so 420 and 1 can only have come through the folder.
    DesktopSystemSettings again(folder, SessionServerSettings::Ignored);
    int value = 0;
    EXPECT_TRUE(again.get(SystemSetting::ScreenSaveTimeout, value));
    EXPECT_EQ(value, 420);
    EXPECT_TRUE(again.get(SystemSetting::PowerOffActive, value));
    EXPECT_EQ(value, 1);
    // This setting was never written. Although the file now exists, an absent entry must still
    // give its default of 1200.
    EXPECT_TRUE(again.get(SystemSetting::PowerOffTimeout, value));
    EXPECT_EQ(value, 1200);
}

TEST_F(MachineFolder, DamagedSystemSettingsFileFailsAndIsKept) {
    using platform::desktop::DesktopSystemSettings;
    const std::string damaged = "ScreenSaveTimeout=600\nScreenSaveTimeout=ten\n";
    putFile("system-settings.txt", damaged);
    DesktopSystemSettings settings(folder, platform::desktop::SessionServerSettings::Ignored);
    ::testing::internal::CaptureStderr();
    int value = 0;
    EXPECT_FALSE(settings.get(SystemSetting::ScreenSaveTimeout, value));
    // 60 is an ordinary value, so the refusal is due to the file. Saving would replace text that a
    // person might still repair.
    EXPECT_FALSE(settings.set(SystemSetting::ScreenSaveTimeout, 60));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("line 2"), std::string::npos) << said;
    EXPECT_EQ(fileText("system-settings.txt"), damaged);
}

// A timeout of 0 would switch the X server's screen saver off; the desktop
// host refuses it wherever the timeout lives, and keeps the one it had.
TEST_F(MachineFolder, ScreenSaveTimeoutOfZeroIsRefusedAndTheTimeoutKept) {
    using platform::desktop::DesktopSystemSettings;
    DesktopSystemSettings settings(folder, platform::desktop::SessionServerSettings::Ignored);
    // 5 differs from the default of 600, so the check below can tell a kept value from one that
    // was reset.
    ASSERT_TRUE(settings.set(SystemSetting::ScreenSaveTimeout, 5));
    // accepts gives the verdict without storing anything, and set must agree with it.
    EXPECT_FALSE(settings.accepts(SystemSetting::ScreenSaveTimeout, 0));
    EXPECT_FALSE(settings.set(SystemSetting::ScreenSaveTimeout, 0));
    int value = 0;
    EXPECT_TRUE(settings.get(SystemSetting::ScreenSaveTimeout, value));
    EXPECT_EQ(value, 5);
    // One is the smallest timeout allowed. The bar on zero belongs to the timeout and not to the
    // on/off setting in the next check.
    EXPECT_TRUE(settings.accepts(SystemSetting::ScreenSaveTimeout, 1));
    EXPECT_TRUE(settings.accepts(SystemSetting::ScreenSaveActive, 0)) << "screen saving may still be switched off";
}

// --- Command line ---------------------------------------------------------------

TEST_F(MachineFolder, ProgramLineNamesTheProgramByItsWindowsPath) {
    // argv needs writable strings, hence arrays. The name in argv[0] does not reach the result;
    // the program's path is taken from the host path.
    char name[] = "mireval";
    char s[] = "/s";
    char extra[] = "-x";
    char* argv[] = {name, s, extra};
    fs::create_directories(folder + "/drive_c/WINDOWS");
    struct Case {
        std::string host;
        // Paths below drive_c map onto C: with their folders kept. A program elsewhere is placed
        // in C:\WINDOWS under its bare file name, so /usr/local/bin/mireval becomes
        // C:\WINDOWS\mireval.
        const char* windows;
    } cases[] = {
        {folder + "/drive_c/WINDOWS/Mireval 2.scr", "C:\\WINDOWS\\Mireval 2.scr"},
        {folder + "/drive_c/Program Files/x.scr", "C:\\Program Files\\x.scr"},
        {"/usr/local/bin/mireval", "C:\\WINDOWS\\mireval"},
    };
    for (const auto& c : cases) {
        const auto line = platform::desktop::programLineFor(c.host, 3, argv, folder);
        EXPECT_EQ(line.modulePath, c.windows);
        // The quotes keep a path with spaces, such as "Mireval 2.scr", together as one argument;
        // the remaining arguments follow, separated by spaces.
        EXPECT_EQ(line.commandLine, "\"" + std::string(c.windows) + "\" /s -x");
    }
}

// An installed program started by its path, without MIREVAL_MACHINE, uses
// the machine whose Windows folder holds it: a folder holding drive_c and a
// registry file, and nothing that merely looks like one.
TEST_F(MachineFolder, AProgramInAMachinesWindowsFolderBelongsToThatMachine) {
    const std::string machine = folder + "/my machine";
    fs::create_directories(machine + "/drive_c/WINDOWS/System");
    // On a case-sensitive file system this is a second folder beside WINDOWS, and a program in
    // either must find the same machine.
    fs::create_directories(machine + "/drive_c/windows");
    fs::create_directories(machine + "/drive_c.old/WINDOWS");
    fs::create_directories(folder + "/bare/drive_c/WINDOWS");
    fs::create_directories(folder + "/folder registry/drive_c/WINDOWS");
    // Here registry.txt is itself a folder, so checking that the name exists is not enough.
    fs::create_directories(folder + "/folder registry/registry.txt");
    fs::create_directories(folder + "/linked/drive_c/WINDOWS");
    std::ofstream(machine + "/registry.txt") << "";
    // The link leads into another machine's folder, yet the expected answer is the folder that
    // holds the link, so the result must not be resolved through it.
    fs::create_symlink(machine + "/registry.txt", folder + "/linked/registry.txt");
    struct Case {
        std::string program;
        std::string wanted;  // "" for none
    };
    // The program files are never created, so the answer must follow from the path and from the
    // folders and registry files made above.
    const Case cases[] = {
        {machine + "/drive_c/WINDOWS/Mireval 2.scr", machine},
        {machine + "/drive_c/windows/Mireval 2.scr", machine},  // the drive's names in any case
        {machine + "/drive_c/WINDOWS/Mireval 2.scr (deleted)", machine},  // replaced while it runs
        {folder + "/linked/drive_c/WINDOWS/Mireval 2.scr", folder + "/linked"},  // a registry written through a link
        {machine + "/drive_c/Mireval 2.scr", ""},
        {machine + "/drive_c/WINDOWS/System/Mireval 2.scr", ""},
        {machine + "/drive_c.old/WINDOWS/Mireval 2.scr", ""},
        {machine + "/Mireval 2.scr", ""},
        {folder + "/bare/drive_c/WINDOWS/Mireval 2.scr", ""},  // no registry: no machine
        {folder + "/folder registry/drive_c/WINDOWS/Mireval 2.scr", ""},
        {"drive_c/WINDOWS/Mireval 2.scr", ""},
        {"/drive_c/WINDOWS/Mireval 2.scr", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::desktop::machineHoldingProgram(c.program), c.wanted) << c.program;
}

}  // namespace
