// The Wayland compositor as the desktop host's display server
// (server/display_server.h), where SDL's video driver is SDL's Wayland one.
//
// A connection of its own lists the compositor's outputs (wl_output), at
// the logical places and sizes xdg-output gives them (the places SDL's
// displays have too), and hears outputs come, go or change. A Wayland
// client cannot place a window itself and SDL adopts no surface it did not
// make, so the server makes no windows: SDL makes one full screen on the
// display of each monitor. SDL's Wayland driver has no window framebuffer,
// so the server gives the CPU path one of shared memory on SDL's surface
// (wayland_shm_framebuffer.h). The compositor manages every window;
// whether the GPU is direct is left to SDL's renderer to show.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "desktop/server/backend.h"
#include "desktop/wayland/wayland_dispatch.h"
#include "desktop/wayland/wayland_shm_framebuffer.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace platform::desktop {

namespace {

struct Output {
    uint32_t global = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* logical = nullptr;
    Monitor monitor;
    bool* changed = nullptr;

    ~Output() {
        if (logical) zxdg_output_v1_destroy(logical);
        if (output && wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(output);
        else if (output)
            wl_output_destroy(output);
    }
};

// wl_output's own events: its mode's size stands until xdg-output says
// better; its name (version 4) until xdg-output's.
void geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
              int32_t) {
    auto* out = static_cast<Output*>(data);
    if (!out->logical) {
        out->monitor.x = x;
        out->monitor.y = y;
    }
}
void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* out = static_cast<Output*>(data);
    if ((flags & WL_OUTPUT_MODE_CURRENT) && !out->logical) {
        out->monitor.width = width;
        out->monitor.height = height;
    }
}
void outputDone(void* data, wl_output*) { *static_cast<Output*>(data)->changed = true; }
void scale(void*, wl_output*, int32_t) {}
void name(void* data, wl_output*, const char* name) {
    auto* out = static_cast<Output*>(data);
    if (out->monitor.name.empty()) out->monitor.name = name;
}
void description(void*, wl_output*, const char*) {}
const wl_output_listener outputListener = {&geometry, &mode, &outputDone, &scale, &name, &description};

void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* out = static_cast<Output*>(data);
    out->monitor.x = x;
    out->monitor.y = y;
}
void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* out = static_cast<Output*>(data);
    out->monitor.width = width;
    out->monitor.height = height;
}
void logicalDone(void* data, zxdg_output_v1*) { *static_cast<Output*>(data)->changed = true; }
void logicalName(void* data, zxdg_output_v1*, const char* name) { static_cast<Output*>(data)->monitor.name = name; }
void logicalDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener logicalListener = {&logicalPosition, &logicalSize, &logicalDone, &logicalName,
                                                 &logicalDescription};

class WaylandDisplayServer : public DisplayServer {
public:
    explicit WaylandDisplayServer(wl_display* display) : display_(display) {
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registryListener, this);
        // The globals, then the outputs' first events.
        wl_display_roundtrip(display_);
        wl_display_roundtrip(display_);
        changed_ = false;
    }
    ~WaylandDisplayServer() override {
        outputs_.clear();
        if (logicalOutputs_) zxdg_output_manager_v1_destroy(logicalOutputs_);
        wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
    }

    std::vector<Monitor> monitors() override {
        std::vector<Monitor> layout;
        for (const auto& out : outputs_) layout.push_back(out->monitor);
        return layout;
    }

    bool layoutChanged() override {
        takeInWhatCame();
        const bool changed = changed_;
        changed_ = false;
        return changed;
    }

    NativeWindow createWindow(const Monitor&, bool) override { return 0; }
    void placeWindow(NativeWindow, const Monitor&) override {}
    void adopt(SDL_Window*, NativeWindow) override {}
    void destroyWindow(NativeWindow) override {}
    std::unique_ptr<WindowFramebuffer> framebufferOf(SDL_Window* window) override {
        return makeWaylandShmFramebuffer(window);
    }
    // SDL's own connection hears a compositor that goes, and ends the run.
    bool connectionLost() const override { return false; }
    bool windowManagerRunning() override { return true; }
    // A client hears the pointer's place only as it enters its surface.
    bool tellsPointerPlace() const override { return false; }
    std::optional<bool> offersDirectRendering() override { return std::nullopt; }
    std::optional<long> monitorPower() override { return std::nullopt; }

    // libwayland's order for a reader beside others: a prepared read on
    // each connection, refused while its queue holds events (SDL's pump,
    // or ours, then takes them), and cancelled after the poll, whose input
    // the next pump reads.
    bool prepareWait(SDL_Window* window, std::vector<pollfd>& waits) override {
        takeInWhatCame();
        for (wl_display* connection : {sdlConnection(window), display_}) {
            if (!connection || wl_display_get_error(connection)) continue;
            if (wl_display_prepare_read(connection) != 0) {
                endWait();
                return false;
            }
            wl_display_flush(connection);
            prepared_.push_back(connection);
            waits.push_back({wl_display_get_fd(connection), POLLIN, 0});
        }
        return true;
    }
    void endWait() override {
        for (wl_display* connection : prepared_) wl_display_cancel_read(connection);
        prepared_.clear();
    }

private:
    static wl_display* sdlConnection(SDL_Window* window) {
        if (!window) return nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
        return info.info.wl.display;
    }

    static void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<WaylandDisplayServer*>(data);
        const std::string offered = interface;
        if (offered == wl_output_interface.name) {
            auto out = std::make_unique<Output>();
            out->global = name;
            out->changed = &self->changed_;
            out->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 4)));
            wl_output_add_listener(out->output, &outputListener, out.get());
            self->outputs_.push_back(std::move(out));
            self->describeLogically(*self->outputs_.back());
            self->changed_ = true;
        } else if (offered == zxdg_output_manager_v1_interface.name && !self->logicalOutputs_) {
            self->logicalOutputs_ = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
                registry, name, &zxdg_output_manager_v1_interface, std::min<uint32_t>(version, 3)));
            for (auto& out : self->outputs_) self->describeLogically(*out);
        }
    }
    static void withdrawn(void* data, wl_registry*, uint32_t name) {
        auto* self = static_cast<WaylandDisplayServer*>(data);
        auto& outs = self->outputs_;
        const auto gone = std::remove_if(outs.begin(), outs.end(), [&](const auto& out) { return out->global == name; });
        if (gone == outs.end()) return;
        outs.erase(gone, outs.end());
        self->changed_ = true;
    }
    static constexpr wl_registry_listener registryListener = {&announced, &withdrawn};

    void describeLogically(Output& out) {
        if (!logicalOutputs_ || out.logical) return;
        out.logical = zxdg_output_manager_v1_get_xdg_output(logicalOutputs_, out.output);
        zxdg_output_v1_add_listener(out.logical, &logicalListener, &out);
    }

    // What the compositor sent, without waiting for more.
    void takeInWhatCame() { dispatchWithin(display_, 0); }

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    zxdg_output_manager_v1* logicalOutputs_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    bool changed_ = false;
    std::vector<wl_display*> prepared_;  // reads prepared for the wait
};

}  // namespace

void prepareWaylandDisplayServer() {}

std::unique_ptr<DisplayServer> openWaylandDisplayServer() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    return std::make_unique<WaylandDisplayServer>(display);
}

}  // namespace platform::desktop
