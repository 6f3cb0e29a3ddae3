/*
 * Hears the login manager's sleep signal on a system bus connection of its own. The first poll
 * connects and subscribes; later polls read what has arrived and empty the queue. state_ keeps a
 * failed connect from being tried again, so poll answers false from then on. Without D-Bus in the
 * build the methods are stubs.
 */
#include "desktop/linux/logind_sleep_notice.h"

#ifdef MIREVAL_HAVE_DBUS

#include <dbus/dbus.h>

namespace platform::desktop {

namespace {
constexpr const char* manager = "org.freedesktop.login1.Manager";
constexpr const char* rule =
    "type='signal',sender='org.freedesktop.login1',interface='org.freedesktop.login1.Manager',"
    "member='PrepareForSleep'";

DBusConnection* asConnection(void* c) { return static_cast<DBusConnection*>(c); }

bool announcesSleep(DBusMessage* message) {
    if (!dbus_message_is_signal(message, manager, "PrepareForSleep")) return false;
    DBusError error;
    dbus_error_init(&error);
    dbus_bool_t starting = FALSE;
    const bool read = dbus_message_get_args(message, &error, DBUS_TYPE_BOOLEAN, &starting, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    // The same signal comes with false on waking, which must not count as sleep.
    return read && starting;
}
}  // namespace

SleepNotice::~SleepNotice() {
    if (!connection_) return;
    // A private connection has to be closed by its owner before the last reference goes.
    dbus_connection_close(asConnection(connection_));
    dbus_connection_unref(asConnection(connection_));
}

bool SleepNotice::connect() {
    // Set first so that each early return below leaves the failure recorded.
    state_ = State::Unavailable;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (!bus) {
        dbus_error_free(&error);
        return false;
    }
    // A lost bus must not end the screen saver's process.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    dbus_bus_add_match(bus, rule, &error);
    if (dbus_error_is_set(&error)) {
        dbus_error_free(&error);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return false;
    }
    connection_ = bus;
    state_ = State::Listening;
    return true;
}

bool SleepNotice::poll() {
    if (state_ == State::Unavailable) return false;
    if (state_ == State::NotTried && !connect()) return false;
    DBusConnection* bus = asConnection(connection_);
    if (!dbus_connection_read_write(bus, 0)) return false;
    bool sleeping = false;
    while (DBusMessage* message = dbus_connection_pop_message(bus)) {
        // A true lasts for the rest of the loop, so a sleep and a waking read in one poll still
        // answer true.
        sleeping = announcesSleep(message) || sleeping;
        dbus_message_unref(message);
    }
    return sleeping;
}

}  // namespace platform::desktop

#else  // built without D-Bus: the system's sleep is not heard of

namespace platform::desktop {
SleepNotice::~SleepNotice() = default;
bool SleepNotice::connect() { return false; }
bool SleepNotice::poll() { return false; }
}  // namespace platform::desktop

#endif
