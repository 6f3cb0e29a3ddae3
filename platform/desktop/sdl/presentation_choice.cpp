#include "desktop/sdl/presentation_choice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

namespace platform::desktop {

namespace {

// Mesa's CPU rasterisers as their GL_RENDERER strings name them.
constexpr std::array<std::string_view, 4> softwareRasterisers = {"llvmpipe", "softpipe", "swrast",
                                                                  "software rasterizer"};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool isSoftwareRasteriser(const std::string& glRenderer) {
    const std::string name = lowered(glRenderer);
    return std::any_of(softwareRasterisers.begin(), softwareRasterisers.end(),
                       [&](std::string_view known) { return name.find(known) != std::string::npos; });
}

bool rendererWorthProbing(const char* forced, ServerRendering server) {
    if (forced && std::strcmp(forced, "gpu") == 0) return true;
    if (forced && std::strcmp(forced, "cpu") == 0) return false;
    return server != ServerRendering::softwareOnly;
}

Presentation choosePresentation(const char* forced, const RendererFacts& facts) {
    if (forced && std::strcmp(forced, "gpu") == 0) return Presentation::gpu;
    if (forced && std::strcmp(forced, "cpu") == 0) return Presentation::cpu;
    if (!facts.created || !facts.accelerated) return Presentation::cpu;
    return isSoftwareRasteriser(facts.glRenderer) ? Presentation::cpu : Presentation::gpu;
}

}  // namespace platform::desktop
