// Which way the desktop display puts frames on the screen, from what the
// machine's renderer is. A hardware renderer scales on the GPU; a software
// rasteriser (Mesa's llvmpipe or softpipe, which SDL still reports as
// accelerated) spends more on drawing one textured quad than the whole rest
// of the frame, so there the picture is scaled by the CPU straight into the
// window's framebuffer.
//
// Contract: pure; any thread.
#pragma once

#include <string>

namespace platform::desktop {

enum class Presentation { gpu, cpu };

// What the display server tells before any renderer exists: on X11, a
// server that offers no direct-rendering extension can give this process
// nothing but a software rasteriser.
enum class ServerRendering { unknown, softwareOnly, directOffered };

// What a probe of SDL's default renderer found.
struct RendererFacts {
    bool created = false;      // SDL made a renderer at all
    bool accelerated = false;  // SDL_RENDERER_ACCELERATED in its flags
    std::string glRenderer;    // GL_RENDERER of its context; empty when not GL
};

// `forced` is MIREVAL_RENDERER: "gpu" or "cpu" decide alone; anything else
// (null, empty, unknown) leaves the choice to the facts.
Presentation choosePresentation(const char* forced, const RendererFacts& facts);

// Whether SDL's default renderer must be made to decide: not when forced to
// the CPU path, nor when the server already rules a GPU out (making it
// would load and start the software rasteriser only to read its name).
bool rendererWorthProbing(const char* forced, ServerRendering server);

// True when a GL_RENDERER string names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(const std::string& glRenderer);

}  // namespace platform::desktop
