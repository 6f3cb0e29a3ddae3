/*
 * Decides between GPU and CPU presentation in two stages that read the forced value alike.
 * rendererWorthProbing() says whether a renderer must be made at all, and choosePresentation()
 * then judges what the probe found.
 */
#include "desktop/sdl/presentation_choice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

namespace platform::desktop {

namespace {

// Mesa's CPU rasterisers as their GL_RENDERER strings name them.
constexpr std::array<std::string_view, 4> softwareRasterisers = {"llvmpipe", "softpipe", "swrast",
                                                                  "software rasterizer"};

// The table's names are in lower case, so the renderer's must be too. The unsigned char parameter
// keeps negative values from std::tolower, where they are undefined.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path MIREVAL_RENDERER names, if it names one.
std::optional<Presentation> forcedPresentation(const char* forced) {
    if (!forced) return std::nullopt;
    if (std::strcmp(forced, "gpu") == 0) return Presentation::gpu;
    if (std::strcmp(forced, "cpu") == 0) return Presentation::cpu;
    return std::nullopt;
}

}  // namespace

bool isSoftwareRasteriser(const std::string& glRenderer) {
    const std::string name = lowered(glRenderer);
    return std::any_of(softwareRasterisers.begin(), softwareRasterisers.end(),
                       [&](std::string_view known) { return name.find(known) != std::string::npos; });
}

bool rendererWorthProbing(const char* forced, ServerRendering server) {
    // The forced path comes first, so "gpu" probes even on a softwareOnly server.
    if (auto path = forcedPresentation(forced)) return *path == Presentation::gpu;
    return server != ServerRendering::softwareOnly;
}

Presentation choosePresentation(const char* forced, const RendererFacts& facts) {
    if (auto path = forcedPresentation(forced)) return *path;
    if (!facts.created || !facts.accelerated) return Presentation::cpu;
    // An accelerated renderer without a GL name matches no rasteriser and takes the GPU path.
    return isSoftwareRasteriser(facts.glRenderer) ? Presentation::cpu : Presentation::gpu;
}

}  // namespace platform::desktop
