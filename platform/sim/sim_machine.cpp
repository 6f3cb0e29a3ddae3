#include "sim/sim_machine.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/process.h"
#include "kernel/drive.h"

namespace platform::sim {

namespace {
std::string makeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mireval-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a sim drive folder");
    return pattern;
}
}  // namespace

SimMachine::SimMachine() : driveFolder_(makeTempFolder()) {
    Host host;
    host.clock = &clock;
    host.events = &events;
    host.display = &display;
    host.dialogs = &dialogs;
    host.shell = &shell;
    host.store = &store;
    host.systemSettings = &systemSettings;
    machine_ = std::make_unique<Machine>(host);
    setCurrentMachine(machine_.get());
    machine_->service<Process>().resources = &programResources();
    machine_->service<Drive>().mount(driveFolder_);
}

SimMachine::~SimMachine() {
    machine_.reset();
    setCurrentMachine(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(driveFolder_, ignored);
}

int SimMachine::run(const std::string& commandLine, const std::string& modulePath) {
    return startProgram(commandLine, modulePath) & 0xFF;
}

}  // namespace platform::sim
