/*
 * Builds the desktop host's objects, hands a Machine plain pointers to them, makes it current and
 * sets up its Process and Drive services. Because the Machine does not own those objects, they
 * have to outlive it, which fixes the order of teardown.
 */
#include "desktop/desktop_machine.h"

#include <cstdlib>

#include "core/process.h"
#include "desktop/desktop_clock.h"
#include "desktop/desktop_dialogs.h"
#include "desktop/desktop_display.h"
#include "desktop/desktop_events.h"
#include "desktop/desktop_shell.h"
#include "desktop/desktop_store.h"
#include "desktop/desktop_system_settings.h"
#include "desktop/sdl_context.h"
#include "kernel/drive.h"

namespace platform::desktop {

std::string defaultMachineFolder() {
    // An empty MIREVAL_MACHINE or XDG_DATA_HOME counts as unset. With HOME unset too, the folder
    // is relative: ./.local/share/mireval2/machine.
    if (const char* named = std::getenv("MIREVAL_MACHINE"); named && *named) return named;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/mireval2/machine";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share/mireval2/machine";
}

struct DesktopMachine::Parts {
    explicit Parts(const std::string& folder)
        : clock(&events), store(folder), systemSettings(folder) {}
    // Stands before clock, which is given its address; members are destroyed in reverse, so the
    // clock goes first.
    DesktopEvents events;
    DesktopClock clock;
    DesktopDisplay display;
    DesktopDialogs dialogs;
    DesktopShell shell;
    DesktopStore store;
    DesktopSystemSettings systemSettings;
};

DesktopMachine::DesktopMachine(const std::string& machineFolder)
    : folder_(machineFolder), parts_(std::make_unique<Parts>(machineFolder)) {
    Host host;
    host.clock = &parts_->clock;
    host.events = &parts_->events;
    host.display = &parts_->display;
    host.dialogs = &parts_->dialogs;
    host.shell = &parts_->shell;
    host.store = &parts_->store;
    host.systemSettings = &parts_->systemSettings;
    machine_ = std::make_unique<Machine>(host);
    // Comes before the first service<T>() call, so that a service may use machine() while it is
    // set up.
    setCurrentMachine(machine_.get());
    machine_->service<Process>().resources = &programResources();
    machine_->service<Drive>().mount(folder_ + "/drive_c");
}

DesktopMachine::~DesktopMachine() {
    // Services may still call machine() or the host as they are destroyed, so the current pointer
    // and the parts go only afterwards.
    machine_.reset();
    setCurrentMachine(nullptr);
    parts_.reset();
    shutdownVideo();
}

}  // namespace platform::desktop
