#include "desktop/sdl/sdl_display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/sdl/sdl_context.h"
#include "desktop/sdl/sdl_cpu_presenter.h"
#include "desktop/sdl/sdl_gpu_presenter.h"
#include "desktop/server/display_server.h"
#include "desktop/settings/monitor_choice.h"

namespace platform::desktop {

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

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

ServerRendering serverRendering() {
    const std::optional<bool> offered = displayServer().offersDirectRendering();
    if (!offered) return ServerRendering::unknown;
    return *offered ? ServerRendering::directOffered : ServerRendering::softwareOnly;
}

// Where the display server makes no windows, SDL's own covers its first
// display.
constexpr Uint32 sdlWindowFlags = SDL_WINDOW_FULLSCREEN_DESKTOP;

bool sameSize(const Monitor& a, const Monitor& b) { return a.width == b.width && a.height == b.height; }

}  // namespace

DesktopDisplay::DesktopDisplay(std::string machineFolder, std::optional<NativeWindow> givenWindow,
                               const WakeEvent* wake)
    : machineFolder_(std::move(machineFolder)),
      givenWindow_(givenWindow),
      wake_(wake),
      forcedRenderer_(environmentValue("MIREVAL_RENDERER")) {
    if (auto settings = parseFrameDump(std::getenv("MIREVAL_FRAME_DUMP")))
        dumper_ = std::make_unique<FrameDumper>(std::move(*settings));
}

DesktopDisplay::~DesktopDisplay() { close(); }

// The primary's window may get the renderer that decides the path; the
// others get one only on the GPU path.
std::unique_ptr<MonitorWindow> DesktopDisplay::openWindow(const CoveredMonitor& covered, bool takesInput) const {
    const bool forGl = takesInput ? rendererWorthProbing(forcedRenderer_.c_str(), serverRendering())
                                  : covered.role == MonitorRole::picture && presentation_ == Presentation::gpu;
    auto opened = MonitorWindow::open(covered, takesInput, forGl, sdlWindowFlags, width_, height_);
    if (!opened) return nullptr;
    if (covered.role == MonitorRole::picture && !takesInput &&
        !opened->makePresenter([this](SDL_Window* window) { return makePresenter(window); }))
        return nullptr;
    return opened;
}

// The primary's window first: its path is the others' too. A monitor whose
// window cannot be made is left to the desktop, with a line on standard
// error, rather than failing the whole display.
bool DesktopDisplay::openWindows() {
    if (givenWindow_) return openGivenWindow();
    std::vector<CoveredMonitor> covered = coverMonitors(displayServer().monitors(), choice_);
    if (covered.empty()) covered.push_back({Monitor{"display", 0, 0, width_, height_, true}, MonitorRole::picture});
    auto primary = openWindow(covered.front(), true);
    if (!primary) return false;
    setWindow(primary->window());
    if (!choosePresenter(*primary)) return false;
    windows_.push_back(std::move(primary));
    for (size_t i = 1; i < covered.size(); ++i) {
        if (auto other = openWindow(covered[i], false))
            windows_.push_back(std::move(other));
        else
            std::fprintf(stderr, "mireval: the monitor %s is not covered (%s)\n", covered[i].monitor.name.c_str(),
                         SDL_GetError());
    }
    focusPrimary();
    return true;
}

bool DesktopDisplay::openGivenWindow() {
    const std::optional<Monitor> place = displayServer().watchGivenWindow(*givenWindow_);
    if (!place) {
        SDL_SetError("the window 0x%lx to draw into is not there, or is input-only",
                     static_cast<unsigned long>(*givenWindow_));
        return false;
    }
    const bool forGl = rendererWorthProbing(forcedRenderer_.c_str(), serverRendering());
    auto given = MonitorWindow::adoptGiven(CoveredMonitor{*place, MonitorRole::picture}, *givenWindow_, forGl);
    if (!given) return false;
    setWindow(given->window());
    if (!choosePresenter(*given)) return false;
    windows_.push_back(std::move(given));
    return true;
}

// GL is started only where it may be a GPU's: the default renderer is then
// made once, on the window itself, and either kept or let go for the CPU
// path.
bool DesktopDisplay::choosePresenter(MonitorWindow& primary) {
    const char* forced = forcedRenderer_.c_str();
    SDL_Renderer* renderer = nullptr;
    RendererFacts facts;
    if (rendererWorthProbing(forced, serverRendering())) {
        renderer = SDL_CreateRenderer(primary.window(), -1, 0);
        facts = probe(renderer);
    }
    presentation_ = choosePresentation(forced, facts);
    rendererFlags_ = renderer ? 0 : SDL_RENDERER_SOFTWARE;
    if (presentation_ == Presentation::cpu) {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (primary.makePresenter([this](SDL_Window* window) { return makePresenter(window); })) return true;
        // A framebuffer of a format the scaler cannot fill: SDL's software
        // renderer still shows the picture.
        presentation_ = Presentation::gpu;
        rendererFlags_ = SDL_RENDERER_SOFTWARE;
        renderer = nullptr;
    }
    // A display without accelerated rendering (a virtual X server) still has
    // the software renderer.
    if (!renderer) renderer = SDL_CreateRenderer(primary.window(), -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    return primary.makePresenter(
        [&](SDL_Window*) -> std::unique_ptr<Presenter> { return GpuPresenter::create(renderer, width_, height_, bitsPerPixel_); });
}

// The other monitors' presenters, on the path the primary's took.
std::unique_ptr<Presenter> DesktopDisplay::makePresenter(SDL_Window* window) const {
    if (presentation_ == Presentation::cpu) return CpuPresenter::create(window, width_, height_);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, rendererFlags_);
    if (!renderer) return nullptr;
    return GpuPresenter::create(renderer, width_, height_, bitsPerPixel_);
}

// The input goes to the primary's window: without a window manager nobody
// else gives it the focus.
void DesktopDisplay::focusPrimary() {
    if (windows_.empty()) return;
    SDL_Window* primary = windows_.front()->window();
    SDL_RaiseWindow(primary);
    if (!displayServer().windowManagerRunning()) SDL_SetWindowInputFocus(primary);
}

bool DesktopDisplay::open(int width, int height, int bitsPerPixel) {
    close();
    if (!ensureVideo()) {
        std::fprintf(stderr, "mireval: no display is available (%s)\n", SDL_GetError());
        return false;
    }
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    choice_ = monitorChoice(machineFolder_);
    if (!openWindows()) {
        std::fprintf(stderr, "mireval: cannot open the full-screen display (%s)\n", SDL_GetError());
        close();
        return false;
    }
    return true;
}

void DesktopDisplay::followLayout() {
    DisplayServer& server = displayServer();
    // A given window's size is followed by SDL itself (the presenters hear
    // its resize).
    if (windows_.empty() || givenWindow_ || !server.layoutChanged()) return;
    const std::vector<CoveredMonitor> covered = coverMonitors(server.monitors(), choice_);
    if (covered.empty()) return;  // nothing to cover: what is there stays
    std::vector<std::unique_ptr<MonitorWindow>> kept;
    kept.push_back(std::move(windows_.front()));
    if (!(kept.front()->covered().monitor == covered.front().monitor)) kept.front()->place(covered.front().monitor);
    // The others stay where their place and role still are; the new ones
    // are made before the old ones go, so nothing of the desktop shows.
    for (size_t i = 1; i < covered.size(); ++i) {
        auto same = std::find_if(windows_.begin() + 1, windows_.end(), [&](const auto& window) {
            return window && window->covered() == covered[i];
        });
        if (same != windows_.end()) {
            kept.push_back(std::move(*same));
        } else if (auto opened = openWindow(covered[i], false)) {
            kept.push_back(std::move(opened));
        }
    }
    windows_ = std::move(kept);
    focusPrimary();
    // The last frame again, at once, on every window as it is now.
    if (!queued_.empty()) queuedPending_ = true;
}

// The frame is uploaded once per size of monitor: to the first window of
// that size, with the others of that size as its twins.
void DesktopDisplay::uploadAll(const FrameView& frame, const FrameArea& changed) {
    std::vector<bool> done(windows_.size(), false);
    std::vector<Presenter*> twins;
    for (size_t i = 0; i < windows_.size(); ++i) {
        Presenter* presenter = windows_[i]->presenter();
        if (!presenter || done[i]) continue;
        twins.clear();
        for (size_t j = i + 1; j < windows_.size(); ++j)
            if (!done[j] && windows_[j]->presenter() &&
                sameSize(windows_[j]->covered().monitor, windows_[i]->covered().monitor)) {
                twins.push_back(windows_[j]->presenter());
                done[j] = true;
            }
        presenter->upload(frame, changed, twins);
    }
}

void DesktopDisplay::presentAll() {
    for (const auto& window : windows_)
        if (Presenter* presenter = window->presenter()) presenter->present();
}

void DesktopDisplay::show(const FrameView& frame, const FrameArea& changed) {
    if (displayServer().connectionLost()) return;  // a dead server would keep SDL waiting for ever
    uploadAll(frame, changed);
    presentAll();
    countShown();
}

// The frame is only valid during the call: it is copied, to be shown when
// the program waits.
void DesktopDisplay::present(const FrameView& frame) {
    if (windows_.empty() || frame.width != width_ || frame.height != height_ || frame.bitsPerPixel != bitsPerPixel_)
        return;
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
    stepLatency_.drawn();
    if (wake_) wake_->ring();
}

void DesktopDisplay::presentDrawn() {
    if (windows_.empty() || displayServer().connectionLost()) return;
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
        uploadAll(FrameView{width_, height_, bitsPerPixel_, stagedPitch_, staged_.data()}, drawnArea_);
    }
    presentAll();
    countShown();
}

void DesktopDisplay::noteStep(uint32_t sdlTicks) { stepLatency_.noteStep(sdlTicks); }

void DesktopDisplay::countShown() {
    presentCount_.counted(SDL_GetTicks());
    stepLatency_.shown(SDL_GetTicks());
}

void DesktopDisplay::close() {
    stepLatency_.write();
    presentCount_.write(SDL_GetTicks());
    {
        std::lock_guard<std::mutex> guard(drawnLock_);
        drawnPending_ = false;
        staged_.clear();
        stagedPitch_ = 0;
    }
    queuedPending_ = false;  // the screen is going away
    queued_.clear();
    queued_.shrink_to_fit();
    if (!windows_.empty() && platform::desktop::window() == windows_.front()->window()) setWindow(nullptr);
    windows_.clear();
    width_ = height_ = bitsPerPixel_ = 0;
}

}  // namespace platform::desktop
