// Programs sharing one machine folder, each a real process: none loses the
// registry, system-settings.txt or system.ini changes of another, a lock
// held for good costs one change and no more than a bounded wait, and the
// temporary files a killed save left go with the next program's start, and
// only those.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "desktop/linux/settings_file.h"
#include "desktop/sdl/desktop_machine.h"
#include "kernel/file_lock.h"
#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;
using platform::desktop::DesktopMachine;

constexpr char key[] = "SOFTWARE\\Shared";

class SharedFolder : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mireval-shared-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs body in a child process of its own; its exit code is 0 when the
    // body answered true.
    pid_t start(const std::function<bool()>& body) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(body() ? 0 : 1);
        return child;
    }
    static int exitCodeOf(pid_t child) {
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The exit code of a child that ends within `limit`; one still running
    // then is killed, and answers -1.
    static int exitCodeWithin(pid_t child, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string text(const std::string& name) const {
        std::ifstream in(folder + "/" + name);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool exists(const std::string& name) const { return fs::exists(folder + "/" + name); }
    void put(const std::string& name, const std::string& text = "half") const {
        fs::create_directories(fs::path(folder + "/" + name).parent_path());
        std::ofstream(folder + "/" + name) << text;
    }

    std::string folder;
};

bool setNumber(const std::string& name, DWORD number) {
    HKEY opened = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &opened) != ERROR_SUCCESS) return false;
    const bool set = RegSetValueExA(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                    sizeof number) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return set;
}

std::string read(const DesktopMachine& desktop, const char* name) {
    platform::Registry& registry = platform::machine().service<platform::Registry>();
    auto value = registry.value(HKEY_LOCAL_MACHINE, key, name);
    return value ? std::to_string(value->data[0]) : "<none>";
}

// The saver's case: it loads the registry at its start, a setup changes a
// value while it runs, and its end writes its own values.
TEST_F(SharedFolder, AChangeMadeWhileAnotherProgramRunsSurvivesThatProgramsEnd) {
    { DesktopMachine setup(folder); ASSERT_TRUE(setNumber("Version", 1)); }
    int started[2], goOn[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(goOn), 0);
    const pid_t saver = start([&] {
        DesktopMachine desktop(folder);
        const bool loaded = read(desktop, "Version") == "1";  // loads the whole registry now
        char byte = 1;
        if (::write(started[1], &byte, 1) != 1 || ::read(goOn[0], &byte, 1) != 1) return false;
        return loaded && setNumber("Wait time", 7);
    });
    char byte;
    ASSERT_EQ(::read(started[0], &byte, 1), 1);
    const pid_t setup = start([&] {
        DesktopMachine desktop(folder);
        return setNumber("Version", 2);
    });
    ASSERT_EQ(exitCodeOf(setup), 0);
    ASSERT_EQ(::write(goOn[1], &byte, 1), 1);
    ASSERT_EQ(exitCodeOf(saver), 0);

    DesktopMachine after(folder);
    EXPECT_EQ(read(after, "Version"), "2");
    EXPECT_EQ(read(after, "Wait time"), "7");
}

// Two programs changing the registry, the system settings file and
// system.ini at once, many times each: every change of both is there.
TEST_F(SharedFolder, ProgramsChangingAtOnceKeepEachOthersChanges) {
    constexpr int changes = 40;
    auto program = [&](int which) {
        return [&, which] {
            DesktopMachine desktop(folder);
            platform::desktop::SettingsFile settings(folder + "/system-settings.txt");
            const auto setting = which ? platform::SystemSetting::PowerOffTimeout : platform::SystemSetting::ScreenSaveTimeout;
            for (int n = 0; n < changes; ++n) {
                const std::string name = "p" + std::to_string(which) + "-" + std::to_string(n);
                if (!setNumber(name, static_cast<DWORD>(n)) || !settings.set(setting, 1000 * which + n) ||
                    !WritePrivateProfileStringA("shared", name.c_str(), "1", "system.ini"))
                    return false;
            }
            return true;
        };
    };
    const pid_t first = start(program(0));
    const pid_t second = start(program(1));
    ASSERT_EQ(exitCodeOf(first), 0);
    ASSERT_EQ(exitCodeOf(second), 0);

    DesktopMachine after(folder);
    for (int which = 0; which < 2; ++which)
        for (int n = 0; n < changes; ++n) {
            const std::string name = "p" + std::to_string(which) + "-" + std::to_string(n);
            EXPECT_EQ(read(after, name.c_str()), std::to_string(n)) << name;
            char value[8] = {};
            GetPrivateProfileStringA("shared", name.c_str(), "", value, sizeof value, "system.ini");
            EXPECT_STREQ(value, "1") << name;
        }
    platform::desktop::SettingsFile settings(folder + "/system-settings.txt");
    int timeout = 0, powerOff = 0;
    ASSERT_TRUE(settings.get(platform::SystemSetting::ScreenSaveTimeout, timeout));
    ASSERT_TRUE(settings.get(platform::SystemSetting::PowerOffTimeout, powerOff));
    EXPECT_EQ(timeout, changes - 1);
    EXPECT_EQ(powerOff, 1000 + changes - 1);
}

// Another program holds one of the machine's lock files and does not let go
// (`flock -x registry.txt.lock sleep 60`). A change to that file waits a
// few seconds, is given up, and standard error names the change; the file
// is left as it was; the next change, once the lock is free, is saved.
struct HeldLockCase {
    const char* name;
    const char* lockedFile;  // in the machine folder
    std::function<bool(const std::string& folder, int n)> change;
    const char* said;  // how standard error names the change
};

class HeldLock : public SharedFolder, public testing::WithParamInterface<HeldLockCase> {};

TEST_P(HeldLock, AChangeGivesUpAfterABoundedWaitAndSaysWhichChangeIsLost) {
    const HeldLockCase& c = GetParam();
    { DesktopMachine setup(folder); ASSERT_TRUE(c.change(folder, 1)); }
    const std::string before = text(c.lockedFile);
    const int holder = ::open((folder + "/" + c.lockedFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    const std::string errors = folder + "/stderr.txt";
    const pid_t program = start([&] {
        std::freopen(errors.c_str(), "w", stderr);
        bool failed;
        {
            DesktopMachine desktop(folder);
            failed = !c.change(folder, 2);
        }
        std::fflush(stderr);
        return failed;
    });
    EXPECT_EQ(exitCodeWithin(program, std::chrono::seconds(30)), 0) << "the change did not end, or did not fail";
    std::ifstream said(errors);
    std::string line;
    std::getline(said, line);
    EXPECT_NE(line.find(folder + "/" + c.lockedFile + ".lock has been held by another program"), std::string::npos)
        << line;
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
    EXPECT_NE(line.find("is not saved"), std::string::npos) << line;
    EXPECT_EQ(text(c.lockedFile), before);

    ::close(holder);
    const pid_t later = start([&] {
        DesktopMachine desktop(folder);
        return c.change(folder, 3);
    });
    EXPECT_EQ(exitCodeWithin(later, std::chrono::seconds(30)), 0);
    EXPECT_NE(text(c.lockedFile), before);
}

INSTANTIATE_TEST_SUITE_P(
    LockFiles, HeldLock,
    testing::Values(
        HeldLockCase{"Registry", "registry.txt",
                     [](const std::string&, int n) { return setNumber("Wait time", static_cast<DWORD>(n)); },
                     "the change to HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared \"Wait time\" in "},
        HeldLockCase{"SystemSettings", "system-settings.txt",
                     [](const std::string& folder, int n) {
                         platform::desktop::SettingsFile settings(folder + "/system-settings.txt");
                         return settings.set(platform::SystemSetting::ScreenSaveTimeout, 60 * n);
                     },
                     "the change to ScreenSaveTimeout=120 in "},
        HeldLockCase{"SystemIni", "drive_c/WINDOWS/system.ini",
                     [](const std::string&, int n) {
                         return WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", std::to_string(n).c_str(),
                                                           "system.ini") != 0;
                     },
                     "the change to [boot] SCRNSAVE.EXE=2 in C:\\WINDOWS\\system.ini"}),
    [](const testing::TestParamInfo<HeldLockCase>& info) { return info.param.name; });

// What a kill -9 during each save leaves, and files of other names beside.
TEST_F(SharedFolder, AStartRemovesStaleTemporaryFilesOfItsOwnNamingOnly) {
    const char* stale[] = {"registry.txt.Ab12Cd", "registry.txt.000000", "system-settings.txt.Xy34Zw",
                           "drive_c/WINDOWS/system.ini.new"};
    const char* kept[] = {"registry.txt.keep", "registry.txt.Ab12Cd7", "registry.txt.Ab-2Cd", "notes.txt.Ab12Cd",
                          "drive_c/WINDOWS/notes.new", "drive_c/WINDOWS/my.ini.new", "drive_c/registry.txt.Ab12Cd"};
    for (const char* name : stale) put(name);
    for (const char* name : kept) put(name);
    put("drive_c/WINDOWS/system.ini.lock", "");  // left by the killed writer of system.ini

    {
        DesktopMachine desktop(folder);
        platform::desktop::SettingsFile settings(folder + "/system-settings.txt");
        char value[8];
        GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, sizeof value, "system.ini");
    }
    for (const char* name : stale) EXPECT_FALSE(exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(exists(name)) << name;
}

TEST_F(SharedFolder, ATemporaryFileThatALiveProgramIsWritingStays) {
    const char* live[] = {"registry.txt.Ab12Cd", "system-settings.txt.Xy34Zw", "drive_c/WINDOWS/system.ini.new"};
    for (const char* name : live) put(name);
    // Another program in the middle of its saves holds each file's lock.
    const platform::FileLock registry(folder + "/registry.txt", platform::FileLock::Wait::No);
    const platform::FileLock settingsLock(folder + "/system-settings.txt", platform::FileLock::Wait::No);
    const platform::FileLock profile(folder + "/drive_c/WINDOWS/system.ini", platform::FileLock::Wait::No);
    ASSERT_TRUE(registry.held() && settingsLock.held() && profile.held());
    {
        DesktopMachine desktop(folder);
        platform::desktop::SettingsFile settings(folder + "/system-settings.txt");
        char value[8];
        GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, sizeof value, "system.ini");
    }
    for (const char* name : live) EXPECT_TRUE(exists(name)) << name;
}

}  // namespace
