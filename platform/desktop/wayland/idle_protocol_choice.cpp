/*
 * Picks the idle protocol from the names of the globals a compositor offers. Both protocols report
 * idleness for a seat, so without wl_seat neither is taken; where both are offered,
 * ext_idle_notifier_v1 wins.
 */
#include "desktop/wayland/idle_protocol_choice.h"

#include <algorithm>

namespace platform::desktop {

namespace {

constexpr std::string_view extIdleNotifier = "ext_idle_notifier_v1";
constexpr std::string_view kdeIdle = "org_kde_kwin_idle";
constexpr std::string_view seat = "wl_seat";

bool offered(std::span<const std::string_view> globals, std::string_view name) {
    return std::find(globals.begin(), globals.end(), name) != globals.end();
}

}  // namespace

IdleProtocol chooseIdleProtocol(std::span<const std::string_view> globals) {
    if (!offered(globals, seat)) return IdleProtocol::none;
    if (offered(globals, extIdleNotifier)) return IdleProtocol::extIdleNotify;
    if (offered(globals, kdeIdle)) return IdleProtocol::kdeIdle;
    return IdleProtocol::none;
}

const char* idleProtocolName(IdleProtocol protocol) {
    // There is no default case, so compilers that check switches over enums can point out a
    // protocol added without a name here.
    switch (protocol) {
        case IdleProtocol::extIdleNotify:
            return "ext_idle_notifier_v1";
        case IdleProtocol::kdeIdle:
            return "org_kde_kwin_idle";
        case IdleProtocol::none:
            break;
    }
    return "none";
}

}  // namespace platform::desktop
