// The display-server seam's choice from its backend table: the entry SDL's
// video driver names, else none, and NoDisplayServer whenever the chosen
// one does not open; the session's own row, the first that claims the
// session, for the settings and the idle watch. Fake rows, no server.
#include <gtest/gtest.h>

#include <string>

#include "desktop/server/backend.h"

namespace {

using platform::desktop::Backend;
using platform::desktop::chooseDisplayServer;
using platform::desktop::DisplayServer;
using platform::desktop::Monitor;
using platform::desktop::NoDisplayServer;
using platform::desktop::openDisplayServer;

int opened = 0;

// A server that answers one monitor, so that it shows apart from none.
class FakeServer : public NoDisplayServer {
public:
    std::vector<Monitor> monitors() override { return {Monitor{"fake", 0, 0, 640, 480, true}}; }
};

void prepareNothing() {}
std::unique_ptr<DisplayServer> openFake() {
    ++opened;
    return std::make_unique<FakeServer>();
}
std::unique_ptr<DisplayServer> openNothing() {
    ++opened;
    return nullptr;
}

const Backend table[] = {
    {.name = "wayland", .prepare = &prepareNothing, .openDisplay = &openNothing},
    {.name = "x11", .prepare = &prepareNothing, .openDisplay = &openFake},
};

TEST(DisplayServerChoice, TakesTheEntrySdlsVideoDriverNames) {
    struct Case {
        const char* driver;
        const char* chosen;  // null: none
    };
    const Case cases[] = {
        {"x11", "x11"},       {"X11", "x11"},  {"wayland", "wayland"}, {"offscreen", nullptr},
        {"dummy", nullptr},   {"", nullptr},   {nullptr, nullptr},     {"x1", nullptr},
    };
    for (const Case& c : cases) {
        const Backend* chosen = chooseDisplayServer(table, c.driver);
        SCOPED_TRACE(c.driver ? c.driver : "(no driver)");
        if (!c.chosen) {
            EXPECT_EQ(chosen, nullptr);
            continue;
        }
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(std::string(chosen->name), c.chosen);
    }
}

TEST(DisplayServerChoice, OpensOnlyTheChosenEntryAndFallsBackToNoServer) {
    opened = 0;
    auto server = openDisplayServer(table, "x11");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(server->monitors().size(), 1u);  // the fake's

    opened = 0;
    auto failed = openDisplayServer(table, "wayland");  // chosen, but does not open
    EXPECT_EQ(opened, 1);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->monitors().empty());

    opened = 0;
    auto none = openDisplayServer(table, "offscreen");
    EXPECT_EQ(opened, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->monitors().empty());
    EXPECT_EQ(none->createWindow(Monitor{}, true), 0u);
    EXPECT_FALSE(none->connectionLost());
    EXPECT_FALSE(none->offersDirectRendering().has_value());
    EXPECT_FALSE(none->monitorPower().has_value());
}

// The session's row: the first whose session test answers yes, so that a
// row placed earlier shadows a later one that claims the session too (a
// Wayland session with an X compatibility server).
bool waylandSession = false;
bool xSession = false;
bool isWayland() { return waylandSession; }
bool isX() { return xSession; }

class FakeSettings : public platform::desktop::SettingsServer {
public:
    bool holds(platform::SystemSetting) const override { return true; }
    bool get(platform::SystemSetting, int& value) override { return value = 1, true; }
    bool set(platform::SystemSetting, int) override { return true; }
};
std::unique_ptr<platform::desktop::SettingsServer> openFakeSettings() { return std::make_unique<FakeSettings>(); }
platform::desktop::OpenedIdleWatch openNoWatch(const char* said) {
    platform::desktop::OpenedIdleWatch opened;
    opened.notice = said;
    return opened;
}
platform::desktop::OpenedIdleWatch openWaylandWatch() { return openNoWatch("wayland"); }
platform::desktop::OpenedIdleWatch openXWatch() { return openNoWatch("x11"); }

const Backend sessionTable[] = {
    {.name = "wayland", .isSession = &isWayland, .openIdleWatch = &openWaylandWatch},
    {.name = "x11", .isSession = &isX, .openSettings = &openFakeSettings, .openIdleWatch = &openXWatch},
};

TEST(SessionBackend, TheFirstRowThatClaimsTheSessionHoldsItsSettingsAndIdleTime) {
    struct Case {
        bool wayland, x;
        const char* row;  // null: none
        bool settings;    // the X row's fake settings server
    };
    const Case cases[] = {
        {true, true, "wayland", false},  // WAYLAND_DISPLAY and DISPLAY: the compositor's
        {true, false, "wayland", false},
        {false, true, "x11", true},
        {false, false, nullptr, false},
    };
    for (const Case& c : cases) {
        waylandSession = c.wayland;
        xSession = c.x;
        SCOPED_TRACE(std::string("wayland ") + (c.wayland ? "yes" : "no") + ", x " + (c.x ? "yes" : "no"));
        const Backend* row = platform::desktop::sessionBackend(sessionTable);
        EXPECT_EQ(row ? std::string(row->name) : "none", c.row ? c.row : "none");
        EXPECT_EQ(platform::desktop::openSessionSettings(sessionTable) != nullptr, c.settings);
        const platform::desktop::OpenedIdleWatch opened = platform::desktop::openSessionIdleWatch(sessionTable);
        EXPECT_EQ(opened.watch, nullptr);
        EXPECT_FALSE(opened.alreadyWatched);
        if (c.row)
            EXPECT_EQ(opened.notice, c.row);
        else
            EXPECT_NE(opened.notice.find("no display server's session"), std::string::npos) << opened.notice;
    }
}

}  // namespace
