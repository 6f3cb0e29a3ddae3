#include "desktop/linux/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::desktop {

namespace {
constexpr char addressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// Never a socket: connecting fails at once, without a process started.
constexpr char failingAddress[] = "unix:path=/dev/null";

// libdbus takes $XDG_RUNTIME_DIR/bus when it is a socket of this user's.
bool runtimeBusThere() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat facts {};
    const std::string bus = std::string(runtime) + "/bus";
    return stat(bus.c_str(), &facts) == 0 && S_ISSOCK(facts.st_mode) && facts.st_uid == getuid();
}

bool sessionBusWouldAutolaunch() {
    const char* address = std::getenv(addressVariable);
    return (!address || !*address) && !runtimeBusThere();
}
}  // namespace

WithoutBusAutolaunch::WithoutBusAutolaunch() {
    if (!sessionBusWouldAutolaunch()) return;
    if (const char* address = std::getenv(addressVariable)) before_ = address;
    pointedAway_ = setenv(addressVariable, failingAddress, 1) == 0;
}

WithoutBusAutolaunch::~WithoutBusAutolaunch() {
    if (!pointedAway_) return;
    if (before_)
        setenv(addressVariable, before_->c_str(), 1);
    else
        unsetenv(addressVariable);
}

}  // namespace platform::desktop
