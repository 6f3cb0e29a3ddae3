// mireval-setup run as a program against a temporary machine folder, then
// the machine read back through the platform's own calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/sdl/desktop_machine.h"
#include "kernel/drive.h"
#include "resources/product.h"
#include "support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;

// The setup program is built next to the test programs.
std::string setupProgram() {
#ifdef MIREVAL_SETUP
    // A build that defines the macro gives the path outright, so it has to expand to something a
    // std::string can be made from.
    return MIREVAL_SETUP;
#else
    // Resolving the link to the running test binary makes the result independent of the working
    // directory; it needs Linux's /proc.
    return (fs::canonical("/proc/self/exe").parent_path() / "mireval-setup").string();
#endif
}

struct SetupRun {
    int code;
    std::string output;
};

// Each test gets its own temporary root. The setup runs there as a separate process; the test then
// opens a DesktopMachine on the same folder and reads the result back with text(), number() and
// the Win32 calls.
class SetupTest : public ::testing::Test {
protected:
    // The machine folder is only named here, not created, so a plain install also has to create
    // it.
    void SetUp() override {
        if (!fs::exists(setupProgram())) GTEST_SKIP() << "mireval-setup is not built: " << setupProgram();
        // mkdtemp writes the chosen name over the X's in place, so it needs a modifiable string;
        // root is set only once the folder exists.
        std::string pattern = (fs::temp_directory_path() / "mireval-setup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        machine = root + "/machine";
        media = root + "/media";
        program = root + "/mireval";
        // A folder the saver can play: the setup checks it before it installs.
        const std::string kit = mediaFixture("kit --frames 2 --seconds 1");
        ASSERT_FALSE(kit.empty()) << "the media generator failed";
        // The tests work on a copy, so links added to the media by one test never reach the
        // generated kit.
        fs::copy(kit, media);
        // An ofstream creates the file without execute permission, so the bit checked on the
        // installed program has to come from the setup.
        std::ofstream(program) << "#!/bin/sh\n";
    }
    void TearDown() override {
        // gtest calls TearDown after a skipped or failed SetUp too; root is then still empty and
        // there is nothing to remove.
        if (!root.empty()) fs::remove_all(root);
    }

    // The arguments go to the shell as they are, so callers quote their own paths. The machine
    // folder is read at each call, which lets a test point it elsewhere first. Error output is
    // merged into the captured text.
    SetupRun setup(const std::string& arguments) {
        const std::string command = "MIREVAL_MACHINE='" + machine + "' '" + setupProgram() + "' " + arguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        const int status = ::pclose(pipe);
        // pclose gives a wait status, not the exit code: on Linux exit 1 arrives as 256, and
        // WEXITSTATUS turns it back into 1. An end by signal becomes -1, which no test expects.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }
    std::string install() { return "--program '" + program + "' --media '" + media + "'"; }

    // The two markers tell a missing key from a key without such a text value, and tests rely on
    // the difference: "<no key>" shows the key was never made, "<no text>" also fits a key that
    // stayed while its value went.
    std::string text(HKEY hive, const char* key, const char* name) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(hive, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return "<no key>";
        char buffer[MAX_PATH + 1] = {};
        // One byte less than the zeroed buffer is offered, so the text ends properly even when the
        // value was stored without its terminating zero.
        DWORD size = MAX_PATH, type = 0;
        const LONG result = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(opened);
        if (result != ERROR_SUCCESS || type != REG_SZ) return "<no text>";
        return buffer;
    }
    DWORD number(HKEY hive, const char* key, const char* name) {
        HKEY opened = nullptr;
        // 0xDEAD (57005) equals none of the numbers the tests expect, so a key that cannot be
        // opened fails the comparison.
        DWORD value = 0xDEAD, size = 4;
        if (RegOpenKeyExA(hive, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return value;
        RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(opened);
        return value;
    }

    std::string root, machine, media, program;
};

constexpr const char* settingsKey = product::settingsKey;
constexpr const char* uninstallKey = product::uninstallKey;

TEST_F(SetupTest, InstallsTheProductIntoTheMachine) {
    const SetupRun run = setup(install());
    ASSERT_EQ(run.code, 0) << run.output;

    // Opened only after the setup process has ended, and kept alive for all the reads below.
    platform::desktop::DesktopMachine desktop(machine);
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, settingsKey, "Media path"), "C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2");
    EXPECT_EQ(number(HKEY_LOCAL_MACHINE, settingsKey, "Sound volume"), 9400u);
    EXPECT_EQ(number(HKEY_LOCAL_MACHINE, settingsKey, "Wait time"), 5u);
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, settingsKey, "Version"), "2.1");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, uninstallKey, "UninstallString"), "\"C:\\WINDOWS\\Mireval 2.scr\" /u");
    EXPECT_NE(text(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName"), "<no text>");

    // The files are looked up through short names, so the long folder names must map to them:
    // "Screen Savers" loses its space, keeps six letters and becomes SCREEN~1.
    for (const char* file : {"screen0.dat", "screen1.dat", "l_0000.dat"})
        EXPECT_NE(GetFileAttributesA((std::string("C:\\PROGRA~1\\LIRAPIX\\SCREEN~1\\MIREVA~1\\") + file).c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << file;
    // The execute bit does not show in Win32 file attributes, so the host file is examined
    // directly.
    struct stat info;
    ASSERT_EQ(::stat((machine + "/drive_c/WINDOWS/Mireval 2.scr").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR) << "the program stays executable";

    const std::string programs =
        text(HKEY_CURRENT_USER, "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs");
    // Equality demands a plain folder with no further attribute, and it also fails on
    // INVALID_FILE_ATTRIBUTES.
    EXPECT_EQ(GetFileAttributesA((programs + "\\Lirapix\\Screen Savers\\Mireval 2").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    char saver[MAX_PATH];
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", saver, sizeof saver, "system.ini");
    EXPECT_STREQ(saver, "C:\\WINDOWS\\MIREVA~1.SCR");
}

TEST_F(SetupTest, RunningAgainRepairsAnUninstalledProduct) {
    ASSERT_EQ(setup(install()).code, 0);
    {
        // What the product's own uninstall leaves behind.
        platform::desktop::DesktopMachine desktop(machine);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, settingsKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        RegDeleteValueA(key, "Media path");
        // Length 2 stores "-1" without its terminating zero.
        RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("-1"), 2);
        RegCloseKey(key);
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", &key),
                  ERROR_SUCCESS);
        // An array rather than a pointer, so that sizeof counts the whole command with its
        // terminating zero.
        const char command[] = "command /c del C:\\WINDOWS\\MIREVA~1.SCR";
        RegSetValueExA(key, "Del Mireval 2.scr", 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof command);
        RegCloseKey(key);
        DeleteFileA("C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2\\screen0.dat");
    }
    // The block above has closed its DesktopMachine by now, so the second setup works on the
    // folder alone.
    const SetupRun again = setup(install());
    ASSERT_EQ(again.code, 0) << again.output;
    platform::desktop::DesktopMachine desktop(machine);
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, settingsKey, "Version"), "2.1");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, settingsKey, "Media path"), "C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2");
    // A deletion command left here would remove the freshly installed program at the next logon.
    EXPECT_EQ(text(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "Del Mireval 2.scr"),
              "<no text>");
    EXPECT_NE(GetFileAttributesA("C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2\\screen0.dat"),
              INVALID_FILE_ATTRIBUTES);
}

TEST_F(SetupTest, PrintProgramNamesTheInstalledHostFile) {
    const SetupRun before = setup("--print-program");
    EXPECT_NE(before.code, 0);
    EXPECT_NE(before.output.find("not installed"), std::string::npos) << before.output;
    ASSERT_EQ(setup(install()).code, 0);
    const SetupRun after = setup("--print-program");
    ASSERT_EQ(after.code, 0) << after.output;
    // Error output is captured too, so equality means the path and one newline are all that was
    // printed.
    EXPECT_EQ(after.output, machine + "/drive_c/WINDOWS/Mireval 2.scr\n");
}

TEST_F(SetupTest, BadRequestsFailClearlyAndChangeNothing) {
    // Code 2 stands for a command line that cannot be used as given, code 1 for a well-formed one
    // whose paths do not fit.
    struct Case {
        std::string arguments;
        int code;
        const char* says;
    } cases[] = {
        {"", 2, "usage"},
        {"--program '" + program + "'", 2, "both"},
        {"--bogus", 2, "unknown"},
        {"--program '" + root + "/missing' --media '" + media + "'", 1, "not a file"},
        {"--program '" + program + "' --media '" + root + "/missing'", 1, "not a folder"},
    };
    for (const auto& c : cases) {
        const SetupRun run = setup(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    // All the cases share one machine folder, so a single look at the end covers every one of
    // them.
    EXPECT_FALSE(fs::exists(machine + "/registry.txt"));
}

TEST_F(SetupTest, DamagedRegistryStopsTheInstallBeforeAnyFileMoves) {
    fs::create_directories(machine);
    std::ofstream(machine + "/registry.txt") << "[HKEY_LOCAL_MACHINE\\SOFTWARE]\nnot a value\n";
    const SetupRun run = setup(install());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.output.find("damaged"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(machine + "/drive_c/WINDOWS/Mireval 2.scr"));
    std::ifstream in(machine + "/registry.txt");
    std::ostringstream kept;
    kept << in.rdbuf();
    // The damaged file must survive unchanged, not be replaced by a fresh registry.
    EXPECT_EQ(kept.str(), "[HKEY_LOCAL_MACHINE\\SOFTWARE]\nnot a value\n");
}

}  // namespace

namespace {

// A run ended by force left the old video under its playing name; beside the
// new stored file it would keep playing.
TEST_F(SetupTest, ReinstallingRemovesPlayingNameLeftovers) {
    ASSERT_EQ(setup(install()).code, 0);
    const std::string folder = machine + "/drive_c/Program Files/Lirapix/Screen Savers/Mireval 2";
    // Two kinds of leftover: the video exists only under its playing name, the sound under both
    // names.
    fs::rename(folder + "/screen0.dat", folder + "/screen0.avi");
    fs::copy_file(folder + "/screen1.dat", folder + "/screen1.wav");
    const SetupRun run = setup(install());
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(fs::exists(folder + "/screen0.dat"));
    EXPECT_FALSE(fs::exists(folder + "/screen0.avi"));
    EXPECT_FALSE(fs::exists(folder + "/screen1.wav"));
}

// A copy that fails (here the program's place is taken by a folder, as a
// full disk would fail it) says why and leaves no half install: no media,
// no settings.
TEST_F(SetupTest, AFailedCopyLeavesTheMachineAsItWas) {
    // The folder sits at the program's staging name and is not empty, so a plain remove cannot
    // clear it away.
    fs::create_directories(machine + "/drive_c/WINDOWS/Mireval 2.scr.setup-new/in the way");
    const SetupRun run = setup(install());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.output.find("cannot copy"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("("), std::string::npos) << "the system's reason: " << run.output;
    const std::string folder = machine + "/drive_c/Program Files/Lirapix/Screen Savers/Mireval 2";
    // The list includes a staging name, so a half-finished copy counts as a leftover too.
    for (const char* file : {"screen0.dat", "screen0.dat.setup-new", "l_0000.dat"})
        EXPECT_FALSE(fs::exists(folder + "/" + file)) << file;
    platform::desktop::DesktopMachine desktop(machine);
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, settingsKey, "Media path"), "<no key>");
}

// Links among the media are copied as the files they lead to, never as
// links; a link left at a staging name on the drive is not written through.
TEST_F(SetupTest, MediaLinksArriveAsTheFilesTheyLeadTo) {
    std::ofstream(root + "/elsewhere.dat") << "linked picture";
    fs::create_directories(root + "/a folder");
    // One link of each kind: to a file, to a folder and to nothing. Only the first has content to
    // copy.
    fs::create_symlink(root + "/elsewhere.dat", media + "/about.dat");
    fs::create_symlink(root + "/a folder", media + "/folder.dat");
    fs::create_symlink(root + "/nothing", media + "/dangling.dat");
    std::ofstream(root + "/outside.txt") << "outside";
    const std::string folder = machine + "/drive_c/Program Files/Lirapix/Screen Savers/Mireval 2";
    fs::create_directories(folder);
    fs::create_symlink(root + "/outside.txt", folder + "/screen0.dat.setup-new");

    const SetupRun run = setup(install());
    ASSERT_EQ(run.code, 0) << run.output;
    // is_regular_file follows links and would accept one, so the link itself is ruled out first.
    EXPECT_FALSE(fs::is_symlink(folder + "/about.dat"));
    EXPECT_TRUE(fs::is_regular_file(folder + "/about.dat"));
    std::ifstream copied(folder + "/about.dat");
    std::string content;
    std::getline(copied, content);
    EXPECT_EQ(content, "linked picture");
    // exists() on the path alone follows links and would miss a copied dangling one;
    // symlink_status looks at the entry itself.
    for (const char* skipped : {"folder.dat", "dangling.dat"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/" + skipped))) << skipped;
    for (const auto& entry : fs::directory_iterator(folder)) EXPECT_FALSE(entry.is_symlink()) << entry.path();
    std::ifstream outside(root + "/outside.txt");
    // If the outside file could not be read, content would keep "linked picture" and the check
    // would still fail.
    std::getline(outside, content);
    EXPECT_EQ(content, "outside");
}

struct UnmakeableCase {
    const char* name;
    const char* machineBelow;  // below a plain file at root/blocker
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside SetupTest's.
class UnmakeableMachine : public SetupTest, public ::testing::WithParamInterface<UnmakeableCase> {};

// Said with the folder and the reason, exit 1; never an uncaught exception
// (exit 134).
TEST_P(UnmakeableMachine, IsReportedAndTheSetupEnds) {
    std::ofstream(root + "/blocker") << "a file";
    // With "/machine" the folder would lie inside a plain file; with an empty suffix the machine
    // path is that file itself.
    machine = root + "/blocker" + GetParam().machineBelow;
    const SetupRun run = setup(install());
    // An abort would show as 134, the shell's 128 plus signal 6.
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("cannot create the folder"), std::string::npos) << run.output;
    // Both machine paths begin with the blocker's path, so one check serves both cases.
    EXPECT_NE(run.output.find(root + "/blocker"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Setup, UnmakeableMachine,
                         ::testing::Values(UnmakeableCase{"ParentIsAFile", "/machine"},
                                           UnmakeableCase{"MachineIsAFile", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
