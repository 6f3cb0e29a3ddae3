/*
 * Finds rows of a fixed server table in two independent ways: by SDL's video driver name for the
 * display, and by the first row that claims the session for settings and idle time. The two can
 * land on different rows, as when SDL runs its x11 driver inside a Wayland session.
 */
#include <strings.h>

#include "desktop/server/backend.h"

namespace platform::desktop {

namespace {

// The servers this build speaks to, in the order the session is claimed;
// each is optional in the build (MIREVAL_HAVE_X11, MIREVAL_HAVE_WAYLAND).
const Backend table[] = {
#if MIREVAL_HAVE_WAYLAND
    {"wayland", &isWaylandSession, &prepareWaylandDisplayServer, &openWaylandDisplayServer, nullptr,
     &openWaylandIdleWatch},
#endif
#if MIREVAL_HAVE_X11
    {"x11", &isX11Session, &prepareX11DisplayServer, &openX11DisplayServer, &openX11SaverSettings,
     &openX11IdleWatch},
#endif
};

}  // namespace

std::span<const Backend> backends() { return std::span<const Backend>(table, std::size(table)); }

const Backend* chooseDisplayServer(std::span<const Backend> rows, const char* videoDriver) {
    // strcasecmp() must not be given null, so a missing driver name counts as no match.
    if (!videoDriver) return nullptr;
    for (const auto& row : rows)
        if (strcasecmp(row.name, videoDriver) == 0) return &row;
    return nullptr;
}

std::unique_ptr<DisplayServer> openDisplayServer(std::span<const Backend> rows, const char* videoDriver) {
    // Only the named row is tried: when its server cannot be reached, the answer is
    // NoDisplayServer, not another row's server.
    if (const Backend* chosen = chooseDisplayServer(rows, videoDriver))
        if (auto server = chosen->openDisplay()) return server;
    return std::make_unique<NoDisplayServer>();
}

void prepareDisplayServers() {
    for (const auto& row : backends()) row.prepare();
}

std::unique_ptr<DisplayServer> openDisplayServer(const char* videoDriver) {
    return openDisplayServer(backends(), videoDriver);
}

const Backend* sessionBackend(std::span<const Backend> rows) {
    for (const auto& row : rows)
        if (row.isSession()) return &row;
    return nullptr;
}

std::unique_ptr<SettingsServer> openSessionSettings(std::span<const Backend> rows) {
    const Backend* session = sessionBackend(rows);
    // The Wayland row's openSettings is null, so a Wayland session gives null here; the search
    // does not go on to the X row.
    return session && session->openSettings ? session->openSettings() : nullptr;
}

OpenedIdleWatch openSessionIdleWatch(std::span<const Backend> rows) {
    if (const Backend* session = sessionBackend(rows)) return session->openIdleWatch();
    OpenedIdleWatch none;
    none.notice = "no display server's session to watch (neither $DISPLAY nor $WAYLAND_DISPLAY is set)";
    return none;
}

}  // namespace platform::desktop
