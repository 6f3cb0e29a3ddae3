// Which of the compositor's idle protocols the idle starter uses, from the
// globals the compositor announces: the standard ext-idle-notify-v1 where it
// is offered, else KDE's older org_kde_kwin_idle, else none. Either needs a
// seat, whose input is the one that counts.
#pragma once

#include <span>
#include <string_view>

namespace platform::desktop {

enum class IdleProtocol { extIdleNotify, kdeIdle, none };

// `globals`: the interface names of the compositor's registry.
IdleProtocol chooseIdleProtocol(std::span<const std::string_view> globals);

// The protocol's interface name, or "none".
const char* idleProtocolName(IdleProtocol protocol);

}  // namespace platform::desktop
