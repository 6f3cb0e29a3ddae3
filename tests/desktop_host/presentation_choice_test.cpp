// The desktop display's choice of presentation path, and where both paths
// put the picture.
#include <gtest/gtest.h>

#include "desktop/sdl/letterbox.h"
#include "desktop/sdl/presentation_choice.h"

namespace {

using platform::desktop::Presentation;
using platform::desktop::RendererFacts;

struct ChoiceCase {
    const char* what;
    // Null stands for no forcing at all; an empty string is a case of its own.
    const char* forced;
    RendererFacts facts;
    Presentation expected;
};

TEST(PresentationChoice, FollowsTheRendererUnlessForced) {
    // The second flag is the renderer's own claim to be accelerated. The software rasterisers
    // below set it too, so only the name tells them from a GPU.
    const RendererFacts gpu{true, true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"};
    const RendererFacts llvmpipe{true, true, "llvmpipe (LLVM 15.0.6, 256 bits)"};
    const RendererFacts softpipe{true, true, "softpipe"};
    const RendererFacts swrast{true, true, "Software Rasterizer"};
    const RendererFacts sdlSoftware{true, false, ""};
    const RendererFacts none{};
    // Only the exact words "gpu" and "cpu" force a path; for other values the facts decide. The
    // last rows pair such a value with facts that show it: "GPU" on llvmpipe still gives cpu, so
    // the word was not taken as a forcing.
    const ChoiceCase cases[] = {
        {"accelerated", nullptr, gpu, Presentation::gpu},
        {"accelerated, not GL (no name)", nullptr, {true, true, ""}, Presentation::gpu},
        {"llvmpipe, reported accelerated", nullptr, llvmpipe, Presentation::cpu},
        {"softpipe", nullptr, softpipe, Presentation::cpu},
        {"classic swrast", nullptr, swrast, Presentation::cpu},
        {"SDL's software renderer", nullptr, sdlSoftware, Presentation::cpu},
        {"no renderer at all", nullptr, none, Presentation::cpu},
        {"forced gpu on llvmpipe", "gpu", llvmpipe, Presentation::gpu},
        {"forced gpu without renderer", "gpu", none, Presentation::gpu},
        {"forced cpu on a GPU", "cpu", gpu, Presentation::cpu},
        {"empty value", "", llvmpipe, Presentation::cpu},
        {"unknown value", "vulkan", gpu, Presentation::gpu},
        {"forcing is lower case", "GPU", llvmpipe, Presentation::cpu},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::desktop::choosePresentation(c.forced, c.facts), c.expected);
    }
}

struct ProbeCase {
    const char* what;
    const char* forced;
    platform::desktop::ServerRendering server;
    // True when starting GL can still change the outcome.
    bool probed;
};

// The probe starts GL, which on a server without direct rendering means the
// whole software rasteriser loaded only to be let go again.
TEST(PresentationChoice, StartsGlOnlyWhereAGpuMayAnswer) {
    using platform::desktop::ServerRendering;
    // A forced word settles it before the server is looked at. Without one, only softwareOnly
    // rules the probe out: unknown still probes, as a GPU may be there. "vulkan" forces nothing,
    // so the server without DRI decides and the answer is false.
    const ProbeCase cases[] = {
        {"X server offering DRI", nullptr, ServerRendering::directOffered, true},
        {"X server without DRI (Xvfb)", nullptr, ServerRendering::softwareOnly, false},
        {"not an X server", nullptr, ServerRendering::unknown, true},
        {"forced gpu without DRI", "gpu", ServerRendering::softwareOnly, true},
        {"forced cpu with DRI", "cpu", ServerRendering::directOffered, false},
        {"unknown forcing without DRI", "vulkan", ServerRendering::softwareOnly, false},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::desktop::rendererWorthProbing(c.forced, c.server), c.probed);
    }
    // Unprobed, the facts are empty: the CPU path, unless forced to the GPU.
    EXPECT_EQ(platform::desktop::choosePresentation(nullptr, RendererFacts{}), Presentation::cpu);
    // Forcing holds even with no renderer reported, so the GPU path can be chosen on empty facts.
    EXPECT_EQ(platform::desktop::choosePresentation("gpu", RendererFacts{}), Presentation::gpu);
}

struct LetterboxCase {
    int windowWidth, windowHeight;
    platform::desktop::PictureRect expected;
};

TEST(Letterbox, CentresTheLargestPictureThatFits) {
    // The scale is the smaller of the two side ratios, and the space left over is halved. For
    // 1920x1080 the ratios are 2.4 and 1.8, so the picture is 1440x1080 with (1920 - 1440) / 2 =
    // 240 on the left. For 1280x1024 the width limits at 1.6, giving 960 rows and 32 above. A
    // window smaller than the picture shrinks it, and one without size gives an empty rectangle.
    const LetterboxCase cases[] = {
        {800, 600, {0, 0, 800, 600}},
        {1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1024, {0, 32, 1280, 960}},
        {1366, 768, {171, 0, 1024, 768}},
        {640, 480, {0, 0, 640, 480}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const LetterboxCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        // The picture is 800x600 throughout; only the window changes.
        const auto rect = platform::desktop::letterbox(800, 600, c.windowWidth, c.windowHeight);
        EXPECT_EQ(rect.x, c.expected.x);
        EXPECT_EQ(rect.y, c.expected.y);
        EXPECT_EQ(rect.width, c.expected.width);
        EXPECT_EQ(rect.height, c.expected.height);
    }
}

}  // namespace
