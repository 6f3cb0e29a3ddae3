/*
 * Finds the machine folder, builds the desktop services over it and ties them to one Machine,
 * which becomes the current one. The folder comes from the environment or from the running
 * program's own path, and the caller prepares its drive before constructing the machine. The
 * services live in one block that the Machine reaches through plain pointers, so that block is
 * made first and freed after it. A process ends either through the destructor, which takes
 * everything down in order, or at once with the machine left standing.
 */
#include "desktop/sdl/desktop_machine.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "desktop/sdl/sdl_audio.h"
#include "desktop/sdl/sdl_clock.h"
#include "desktop/sdl/sdl_dialogs.h"
#include "desktop/sdl/sdl_display.h"
#include "desktop/sdl/sdl_events.h"
#include "desktop/xdg/xdg_shell.h"
#include "desktop/linux/file_store.h"
#include "desktop/settings/desktop_system_settings.h"
#include "desktop/sdl/sdl_context.h"
#include "display/font_engine.h"
#include "kernel/debug_output.h"
#include "kernel/drive.h"

namespace platform::desktop {

namespace {
// MIREVAL_DEBUG set to anything but "" or "0".
bool debugSwitchSet() {
    const char* flag = std::getenv("MIREVAL_DEBUG");
    return flag && *flag && std::string(flag) != "0";
}

// An unreadable link gives an empty path, which machineHoldingProgram turns down as not absolute,
// so the search for a folder goes on.
std::string runningProgramPath() {
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::string() : self.string();
}
}  // namespace

std::string machineHoldingProgram(const std::string& programPath) {
    const std::filesystem::path program(programPath);
    if (!program.is_absolute() || !program.has_filename()) return {};
    const std::filesystem::path windows = program.parent_path();
    const std::filesystem::path drive = windows.parent_path();
    const std::filesystem::path machine = drive.parent_path();
    // For /m/drive_c/windows/a.exe the three parents are /m/drive_c/windows, /m/drive_c and /m.
    // Only the Windows folder's name may differ in case; Drive_C is turned down.
    if (::strcasecmp(windows.filename().c_str(), "WINDOWS") != 0 || drive.filename() != "drive_c")
        return {};
    struct stat registry;
    if (::stat(registryFileIn(machine.string()).c_str(), &registry) != 0 || !S_ISREG(registry.st_mode)) return {};
    return machine.string();
}

std::string defaultMachineFolder() {
    // A variable set to an empty string counts as unset here.
    if (const char* named = std::getenv("MIREVAL_MACHINE"); named && *named) return named;
    if (std::string own = machineHoldingProgram(runningProgramPath()); !own.empty()) return own;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/mireval2/machine";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share/mireval2/machine";
}

bool prepareMachineFolder(const std::string& machineFolder, std::string& why) {
    return prepareDriveFolder(machineFolder + "/drive_c", why);
}

struct DesktopMachine::Parts {
    // What counts is whether a window was given, not its number: an id of 0 still selects the
    // given-window modes.
    Parts(const std::string& folder, std::optional<uint32_t> givenWindow)
        : events(givenWindow ? EventsMode::givenWindow : EventsMode::ownWindows), clock(&events),
          display(folder, givenWindow, &events.wake()),
          dialogs(givenWindow ? DialogsTo::standardError : DialogsTo::user), store(folder),
          systemSettings(folder, givenWindow ? SessionServerSettings::Ignored : SessionServerSettings::Used) {}
    // Stays ahead of clock and display: members are built in this order, and both take pointers
    // into events.
    DesktopEvents events;
    DesktopClock clock;
    DesktopDisplay display;
    DesktopDialogs dialogs;
    DesktopShell shell;
    DesktopStore store;
    DesktopSystemSettings systemSettings;
    SdlAudio audio;
};

DesktopMachine::DesktopMachine(const std::string& machineFolder, std::optional<uint32_t> givenWindow)
    : folder_(machineFolder), parts_(std::make_unique<Parts>(machineFolder, givenWindow)) {
    Host host;
    host.clock = &parts_->clock;
    host.events = &parts_->events;
    host.display = &parts_->display;
    host.dialogs = &parts_->dialogs;
    host.shell = &parts_->shell;
    host.store = &parts_->store;
    host.systemSettings = &parts_->systemSettings;
    host.audio = &parts_->audio;
    machine_ = std::make_unique<Machine>(host);
    setCurrentMachine(machine_.get());
    machine_->service<Drive>().mount(folder_ + "/drive_c");
    machine_->service<FontEngine>().folder = MIREVAL_FONT_DIR;
    machine_->service<DebugOutput>().setEcho(debugSwitchSet());
}

void DesktopMachine::endUnderRunningThreads(int exitCode) {
    parts_->events.endWatch();  // the wind-up bound has nothing left to guard
    std::fprintf(stderr, "mireval: a thread of the program still runs as it ends; the process ends without it\n");
    // _exit flushes no stdio buffers and runs no destructors. An exit code of 256 would reach the
    // parent as 0, and -1 as 255.
    std::fflush(nullptr);
    ::_exit(exitCode & 0xFF);
}

DesktopMachine::~DesktopMachine() {
    parts_->events.endWatch();
    // The machine goes while its services still exist and it is still the current one; video shuts
    // down after the display is gone.
    machine_.reset();
    setCurrentMachine(nullptr);
    parts_.reset();
    shutdownVideo();
}

}  // namespace platform::desktop
