// The idle starter's choice among the compositor's idle protocols, from the
// globals a compositor announces.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "desktop/wayland/idle_protocol_choice.h"

namespace {

using platform::desktop::chooseIdleProtocol;
using platform::desktop::IdleProtocol;

struct Case {
    // Printed when the expectation fails, to tell which row of the table went wrong.
    const char* what;
    std::vector<std::string_view> globals;
    IdleProtocol chosen;
};

TEST(IdleProtocolChoice, TakesTheStandardProtocolFirstAndNeedsASeat) {
    // In the first row the KDE global comes before the standard one, so a choice by order of
    // announcement would fail. The row without a seat offers both protocols and still expects
    // none. The last row appends text to both names, which a prefix match would wrongly accept.
    const Case cases[] = {
        {"both offered", {"wl_compositor", "wl_seat", "org_kde_kwin_idle", "ext_idle_notifier_v1"},
         IdleProtocol::extIdleNotify},
        {"standard only", {"wl_seat", "ext_idle_notifier_v1"}, IdleProtocol::extIdleNotify},
        {"KDE's only (sway 1.7)", {"wl_shm", "wl_seat", "org_kde_kwin_idle", "zwlr_screencopy_manager_v1"},
         IdleProtocol::kdeIdle},
        {"neither", {"wl_compositor", "wl_seat", "zwp_idle_inhibit_manager_v1"}, IdleProtocol::none},
        {"no seat to watch", {"ext_idle_notifier_v1", "org_kde_kwin_idle"}, IdleProtocol::none},
        {"nothing announced", {}, IdleProtocol::none},
        {"a name that only starts alike", {"wl_seat", "ext_idle_notifier_v1_x", "org_kde_kwin_idle_timeout"},
         IdleProtocol::none},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseIdleProtocol(c.globals), c.chosen) << c.what;
}

TEST(IdleProtocolChoice, NamesTheProtocolForTheStartersLine) {
    // For the two real protocols the name is the very global that the compositor announces, so the
    // strings here must match those in the table above.
    EXPECT_STREQ(platform::desktop::idleProtocolName(IdleProtocol::extIdleNotify), "ext_idle_notifier_v1");
    EXPECT_STREQ(platform::desktop::idleProtocolName(IdleProtocol::kdeIdle), "org_kde_kwin_idle");
    EXPECT_STREQ(platform::desktop::idleProtocolName(IdleProtocol::none), "none");
}

}  // namespace
