#include "desktop/sdl/sdl_display.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/sdl/sdl_context.h"
#include "desktop/sdl/sdl_cpu_presenter.h"
#include "desktop/sdl/sdl_gpu_presenter.h"
#include "desktop/x11/x11_connection_loss.h"
#include "desktop/x11/x11_direct_rendering.h"
#include "desktop/x11/x11_window_manager.h"

namespace platform::desktop {

DesktopDisplay::DesktopDisplay() {
    if (auto settings = parseFrameDump(std::getenv("MIREVAL_FRAME_DUMP")))
        dumper_ = std::make_unique<FrameDumper>(std::move(*settings));
    if (const char* file = std::getenv("MIREVAL_STEP_LATENCY"); file && *file) latencyFile_ = file;
    if (const char* file = std::getenv("MIREVAL_PRESENT_COUNT"); file && *file) presentCountFile_ = file;
}

DesktopDisplay::~DesktopDisplay() { close(); }

namespace {

// GL_RENDERER, the name the GL driver gives itself ("llvmpipe (LLVM 15.0.6,
// 256 bits)", "Mesa Intel(R) UHD Graphics 620").
constexpr unsigned glRendererName = 0x1F01;

RendererFacts probe(SDL_Renderer* renderer) {
    RendererFacts facts;
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return facts;
    facts.created = true;
    facts.accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    // The GL renderers leave their context current on this thread.
    if (std::strncmp(info.name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned);
        if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* name = getString(glRendererName))
                facts.glRenderer = reinterpret_cast<const char*>(name);
    }
    return facts;
}

// Only an X server can be asked; any other display leaves it to the probe.
ServerRendering serverRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return ServerRendering::unknown;
    return serverOffersDirectRendering(info.info.x11.display) ? ServerRendering::directOffered
                                                              : ServerRendering::softwareOnly;
}

// Full screen is the window manager's to grant; on an X server without one
// an undecorated window over the whole screen is the same picture, without
// SDL's wait for an answer that never comes.
Uint32 fullScreenFlags() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0 && !windowManagerRunning()) return SDL_WINDOW_BORDERLESS;
    return SDL_WINDOW_FULLSCREEN_DESKTOP;
}

}  // namespace

bool DesktopDisplay::createWindow(int width, int height, int bitsPerPixel) {
    SDL_Rect screen{0, 0, width, height};
    if (SDL_GetDisplayBounds(0, &screen) != 0) screen = SDL_Rect{0, 0, width, height};
    window_ = SDL_CreateWindow("Mireval 2", screen.x, screen.y, screen.w, screen.h, fullScreenFlags());
    if (!window_) return false;
    setWindow(window_);
    return choosePresenter(width, height, bitsPerPixel);
}

// GL is started only where it may be a GPU's: the default renderer is then
// made once, on the window itself, and either kept or let go for the CPU
// path.
bool DesktopDisplay::choosePresenter(int width, int height, int bitsPerPixel) {
    const char* forced = std::getenv("MIREVAL_RENDERER");
    SDL_Renderer* renderer = nullptr;
    RendererFacts facts;
    if (rendererWorthProbing(forced, serverRendering(window_))) {
        renderer = SDL_CreateRenderer(window_, -1, 0);
        facts = probe(renderer);
    }
    presentation_ = choosePresentation(forced, facts);
    if (presentation_ == Presentation::cpu) {
        if (renderer) SDL_DestroyRenderer(renderer);
        presenter_ = CpuPresenter::create(window_, width, height, bitsPerPixel);
        if (presenter_) return true;
        // A framebuffer of a format the scaler cannot fill: SDL's software
        // renderer still shows the picture.
        presentation_ = Presentation::gpu;
        renderer = nullptr;
    }
    // A display without accelerated rendering (a virtual X server) still has
    // the software renderer.
    if (!renderer) renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    presenter_ = GpuPresenter::create(renderer, width, height, bitsPerPixel);
    return presenter_ != nullptr;
}

bool DesktopDisplay::open(int width, int height, int bitsPerPixel) {
    close();
    if (!ensureVideo()) {
        std::fprintf(stderr, "mireval: no display is available (%s)\n", SDL_GetError());
        return false;
    }
    if (!createWindow(width, height, bitsPerPixel)) {
        std::fprintf(stderr, "mireval: cannot open the full-screen display (%s)\n", SDL_GetError());
        close();
        return false;
    }
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    return true;
}

void DesktopDisplay::show(const FrameView& frame, const FrameArea& changed) {
    if (connectionLost()) return;  // a dead X server would keep SDL waiting for ever
    presenter_->upload(frame, changed);
    presenter_->present();
    countPresent();
    measureShownSteps();
}

// The frame is only valid during the call: it is copied, to be shown when
// the program waits.
void DesktopDisplay::present(const FrameView& frame) {
    if (!presenter_ || frame.width != width_ || frame.height != height_ || frame.bitsPerPixel != bitsPerPixel_) return;
    {
        // The flip shows everything drawn on the old front before it.
        std::lock_guard<std::mutex> guard(drawnLock_);
        drawnPending_ = false;
    }
    presentQueued();  // a program that never waits still sees every frame
    const size_t rowBytes = static_cast<size_t>(width_) * (bitsPerPixel_ / 8);
    queued_.resize(rowBytes * height_);
    for (int y = 0; y < height_; ++y)
        std::memcpy(queued_.data() + y * rowBytes, frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch, rowBytes);
    queuedPending_ = true;
    queuedAt_ = SDL_GetTicks();
}

void DesktopDisplay::presentQueued() {
    if (!queuedPending_) return;
    queuedPending_ = false;
    const FrameView frame{width_, height_, bitsPerPixel_, width_ * (bitsPerPixel_ / 8), queued_.data()};
    show(frame, FrameArea{0, 0, width_, height_});
    if (dumper_) dumper_->frame(frame);
}

void DesktopDisplay::showDrawn(const FrameView& frame, const FrameArea& changed) {
    std::lock_guard<std::mutex> guard(drawnLock_);
    const int bytes = frame.bitsPerPixel / 8;
    const int rowBytes = frame.width * bytes;
    if (stagedPitch_ != rowBytes || staged_.size() != static_cast<size_t>(rowBytes) * frame.height) {
        stagedPitch_ = rowBytes;
        staged_.assign(static_cast<size_t>(rowBytes) * frame.height, 0);
        drawnArea_ = FrameArea{0, 0, frame.width, frame.height};
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(staged_.data() + static_cast<size_t>(y) * rowBytes,
                        frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch, static_cast<size_t>(rowBytes));
    } else {
        const size_t span = static_cast<size_t>(changed.right - changed.left) * bytes;
        for (int y = changed.top; y < changed.bottom; ++y)
            std::memcpy(staged_.data() + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(changed.left) * bytes,
                        frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch + changed.left * bytes, span);
        if (!drawnPending_) {
            drawnArea_ = changed;
        } else {
            drawnArea_.left = std::min(drawnArea_.left, changed.left);
            drawnArea_.top = std::min(drawnArea_.top, changed.top);
            drawnArea_.right = std::max(drawnArea_.right, changed.right);
            drawnArea_.bottom = std::max(drawnArea_.bottom, changed.bottom);
        }
    }
    drawnPending_ = true;
    drawnSteps_.insert(drawnSteps_.end(), steps_.begin(), steps_.end());
    steps_.clear();
}

void DesktopDisplay::presentDrawn() {
    if (!presenter_ || connectionLost()) return;
    bool drawn = false;
    {
        std::lock_guard<std::mutex> guard(drawnLock_);
        drawn = drawnPending_;
    }
    // A change is drawn over the flipped frame, which must be up first.
    if (drawn || SDL_GetTicks() - queuedAt_ >= queuedPatience) presentQueued();
    {
        std::lock_guard<std::mutex> guard(drawnLock_);
        if (!drawnPending_) return;
        drawnPending_ = false;
        presenter_->upload(FrameView{width_, height_, bitsPerPixel_, stagedPitch_, staged_.data()}, drawnArea_);
    }
    presenter_->present();
    countPresent();
    measureShownSteps();
}

void DesktopDisplay::noteStep(uint32_t sdlTicks) {
    if (latencyFile_.empty()) return;
    std::lock_guard<std::mutex> guard(drawnLock_);
    steps_.push_back(sdlTicks);
}

void DesktopDisplay::measureShownSteps() {
    if (latencyFile_.empty()) return;
    const uint32_t now = SDL_GetTicks();
    std::lock_guard<std::mutex> guard(drawnLock_);
    for (uint32_t stamp : drawnSteps_) latencies_.push_back(now - stamp);
    drawnSteps_.clear();
}

void DesktopDisplay::writeLatencies() {
    if (latencyFile_.empty() || latencies_.empty()) return;
    if (FILE* out = std::fopen(latencyFile_.c_str(), "w")) {
        for (uint32_t ms : latencies_) std::fprintf(out, "%u\n", ms);
        std::fclose(out);
    }
    latencies_.clear();
}

// Written again every half second as well, with SDL's milliseconds, so that
// a benchmark can take the rate of steady play apart from the start-up.
void DesktopDisplay::countPresent() {
    ++presents_;
    if (presentCountFile_.empty()) return;
    const uint32_t now = SDL_GetTicks();
    if (now - presentCountWritten_ < presentCountPeriod) return;
    presentCountWritten_ = now;
    writePresentCount();
}

void DesktopDisplay::writePresentCount() {
    if (presentCountFile_.empty() || presents_ == 0) return;
    if (FILE* out = std::fopen(presentCountFile_.c_str(), "w")) {
        std::fprintf(out, "%llu %u\n", static_cast<unsigned long long>(presents_), SDL_GetTicks());
        std::fclose(out);
    }
}

void DesktopDisplay::close() {
    writeLatencies();
    writePresentCount();
    {
        std::lock_guard<std::mutex> guard(drawnLock_);
        drawnPending_ = false;
        staged_.clear();
        stagedPitch_ = 0;
    }
    queuedPending_ = false;  // the screen is going away
    queued_.clear();
    queued_.shrink_to_fit();
    presenter_.reset();
    // Once the X server has gone, SDL would wait for it for ever to destroy
    // the window; SDL keeps it, and the process ends soon.
    if (window_ && connectionLost()) {
        if (platform::desktop::window() == window_) setWindow(nullptr);
        window_ = nullptr;
    }
    if (window_) {
        if (platform::desktop::window() == window_) setWindow(nullptr);
        SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    width_ = height_ = bitsPerPixel_ = 0;
}

}  // namespace platform::desktop
