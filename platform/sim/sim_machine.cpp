/*
 * Assembles a Machine from the sim objects, installs it as the current one and sets up its
 * services for a test. The host is filled in before the Machine is built from it, and the
 * destructor undoes the setup.
 */
#include "sim/sim_machine.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "kernel/process.h"
#include "display/font_engine.h"
#include "kernel/debug_output.h"
#include "kernel/drive.h"

namespace platform::sim {

namespace {
// MIREVAL_DEBUG set to anything but "" or "0".
bool debugSwitchSet() {
    const char* flag = std::getenv("MIREVAL_DEBUG");
    return flag && *flag && std::string(flag) != "0";
}

std::string makeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mireval-sim-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the XXXXXX in place, so pattern then holds the
    // real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a sim drive folder");
    return pattern;
}
}  // namespace

SimMachine::SimMachine(Program program) : program_(program), driveFolder_(makeTempFolder()) {
    Host host;
    host.clock = &clock;
    host.events = &events;
    host.display = &display;
    host.dialogs = &dialogs;
    host.shell = &shell;
    host.store = &store;
    host.systemSettings = &systemSettings;
    host.audio = &audio;
    audio.useClock(clock);
    machine_ = std::make_unique<Machine>(host);
    setCurrentMachine(machine_.get());
    machine_->service<Process>().resources = program_.resources;
    machine_->service<Drive>().mount(driveFolder_);
    machine_->service<FontEngine>().folder = MIREVAL_FONT_DIR;
    machine_->service<DebugOutput>().setEcho(debugSwitchSet());
}

SimMachine::~SimMachine() {
    // The machine goes first, while it is still current and its drive folder and the sim objects
    // its host points to still exist.
    machine_.reset();
    setCurrentMachine(nullptr);
    // Taking an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(driveFolder_, ignored);
}

int SimMachine::run(const std::string& commandLine, const std::string& modulePath) {
    // Only the low byte survives: -1 becomes 255 and 256 becomes 0.
    return startProgram(program_, commandLine, modulePath) & 0xFF;
}

LogonReport SimMachine::logon() { return runLogon(); }

}  // namespace platform::sim
