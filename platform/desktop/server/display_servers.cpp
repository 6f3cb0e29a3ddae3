/*
 * Picks the display server named like SDL's video driver and opens it, or falls back to
 * NoDisplayServer. Preparation runs for the whole table, because it comes before SDL's video has
 * settled on a driver, while opening touches just the chosen entry.
 */
#include <strings.h>

#include "desktop/server/display_server.h"

namespace platform::desktop {

namespace {

// The servers the host can work with, by SDL's name for each.
const DisplayServerCandidate displayServers[] = {
    {"x11", &prepareX11DisplayServer, &openX11DisplayServer},
    {"wayland", &prepareWaylandDisplayServer, &openWaylandDisplayServer},
};

}  // namespace

const DisplayServerCandidate* chooseDisplayServer(std::span<const DisplayServerCandidate> table,
                                                  const char* videoDriver) {
    // SDL names no driver while its video is down, and strcasecmp() must not be handed null.
    if (!videoDriver) return nullptr;
    for (const auto& candidate : table)
        if (strcasecmp(candidate.name, videoDriver) == 0) return &candidate;
    return nullptr;
}

std::unique_ptr<DisplayServer> openDisplayServer(std::span<const DisplayServerCandidate> table,
                                                 const char* videoDriver) {
    // An entry that is chosen but opens as null ends in the fallback too; no other entry is tried.
    if (const DisplayServerCandidate* chosen = chooseDisplayServer(table, videoDriver))
        if (auto server = chosen->open()) return server;
    return std::make_unique<NoDisplayServer>();
}

void prepareDisplayServers() {
    for (const auto& candidate : displayServers) candidate.prepare();
}

std::unique_ptr<DisplayServer> openDisplayServer(const char* videoDriver) {
    return openDisplayServer(displayServers, videoDriver);
}

}  // namespace platform::desktop
