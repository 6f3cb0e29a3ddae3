/*
 * Starts the screen saver as a child process and follows it by its process id. startIfDue checks
 * the settings and system.ini afresh, then forks; reap notes the child's end without waiting, and
 * end stops it. They share running_, which is above zero until the child has been collected and -1
 * otherwise, so the owner has to keep calling reap.
 */
#include "saver_launch.h"

#include <windows.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "desktop/linux/settings_file.h"
#include "kernel/drive.h"

namespace starter {

namespace {

constexpr auto endingGrace = std::chrono::seconds(5);
constexpr auto endingPoll = std::chrono::milliseconds(50);

bool isRegularFile(const std::string& hostPath) {
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// A saver still running goes with its launcher, which can take the whole of endingGrace.
SaverLaunch::~SaverLaunch() { end(); }

bool SaverLaunch::screenSavingOn() const {
    // A fresh read each time: the saver's runs change the flag.
    platform::desktop::SettingsFile file(machineFolder_ + "/system-settings.txt");
    int active = 0;
    return file.get(platform::SystemSetting::ScreenSaveActive, active) && active == 1;
}

// entry is filled from system.ini even when the file is not found, so that startIfDue can print
// it.
bool SaverLaunch::namedProgram(std::string& entry, std::string& hostPath) const {
    char value[MAX_PATH + 1] = {};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, sizeof(value), "system.ini");
    entry = value;
    if (entry.empty()) return false;
    const platform::ResolvedPath found = platform::machine().service<platform::Drive>().resolve(entry);
    if (found.status != platform::ResolvedPath::Status::Found || !isRegularFile(found.hostPath)) return false;
    hostPath = found.hostPath;
    return true;
}

void SaverLaunch::startIfDue() {
    // A saver that ended since the last look would otherwise block this start.
    reap();
    if (running_ > 0) return;
    if (!screenSavingOn()) {
        std::fprintf(stderr, "mireval-starter: idle, but screen saving is switched off\n");
        return;
    }
    std::string entry, hostPath;
    if (!namedProgram(entry, hostPath)) {
        std::fprintf(stderr, "mireval-starter: idle, but system.ini names no screen saver file (\"%s\")\n",
                     entry.c_str());
        return;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("mireval-starter: cannot start the screen saver");
        return;
    }
    if (child == 0) {
        ::setenv("MIREVAL_MACHINE", machineFolder_.c_str(), 1);
        char* const arguments[] = {const_cast<char*>(hostPath.c_str()), const_cast<char*>("/s"), nullptr};
        ::execv(hostPath.c_str(), arguments);
        // Reached only when execv fails; _exit then ends the child without running the parent's
        // exit handlers or flushing its buffered output again.
        std::perror("mireval-starter: cannot run the screen saver");
        ::_exit(127);
    }
    running_ = child;
    std::fprintf(stderr, "mireval-starter: started %s /s (process %d)\n", entry.c_str(), static_cast<int>(child));
}

void SaverLaunch::reap() {
    if (running_ <= 0) return;
    int status = 0;
    // WNOHANG gives 0 while the child still runs, so this returns at once.
    if (::waitpid(running_, &status, WNOHANG) != running_) return;
    std::fprintf(stderr, "mireval-starter: the screen saver ended (%s %d)\n",
                 WIFEXITED(status) ? "exit code" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    running_ = -1;
}

void SaverLaunch::end() {
    if (running_ <= 0) return;
    ::kill(running_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + endingGrace;
    while (running_ > 0 && std::chrono::steady_clock::now() < deadline) {
        // reap sets running_ to -1 once the child has gone, which ends the loop before the
        // deadline.
        std::this_thread::sleep_for(endingPoll);
        reap();
    }
    // Past the grace period the saver is killed. SIGKILL cannot be caught or ignored, so the
    // blocking waitpid is acceptable, and it leaves no zombie.
    if (running_ <= 0) return;
    ::kill(running_, SIGKILL);
    ::waitpid(running_, nullptr, 0);
    running_ = -1;
}

}  // namespace starter
