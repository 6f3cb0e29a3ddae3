/*
 * Gives a CPU-drawn picture to an existing Wayland surface through shared memory. acquire lends
 * out the pixels of a buffer the compositor does not hold, and send attaches that buffer, marks
 * what changed and commits it. The buffer then counts as busy until the compositor's release
 * event, which is dispatched when acquire next looks for a free one. The display and surface are
 * borrowed and must outlive the framebuffer.
 */
#include "desktop/wayland/wayland_shm_framebuffer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform::desktop {

namespace {

// One on the screen, one waiting for the compositor's next frame, one to
// draw into.
constexpr size_t mostBuffers = 3;

struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    uint8_t* pixels = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    bool busy = false;   // the compositor holds it
    bool drawn = false;  // drawn once at its size

    // Also runs for a half-made buffer when makeBuffer gives up, hence the null checks.
    ~ShmBuffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (pixels) munmap(pixels, size);
    }
};

void released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
const wl_buffer_listener bufferListener = {&released};

class WaylandShmFramebuffer : public WindowFramebuffer {
public:
    WaylandShmFramebuffer(wl_display* display, wl_surface* surface, WindowSize windowSize)
        : windowSize_(std::move(windowSize)), display_(display), surface_(surface) {
        // A queue of its own keeps these events out of the default queue's dispatch. Objects
        // inherit the queue of the one that made them, so the registry, and through it wl_shm, the
        // pools and the buffers, land here. The wrapper sets this for the registry without moving
        // the display itself to another queue.
        queue_ = wl_display_create_queue(display_);
        displayOnQueue_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(displayOnQueue_), queue_);
        registry_ = wl_display_get_registry(displayOnQueue_);
        wl_registry_add_listener(registry_, &registryListener, this);
        // Brings the globals, so that shm_ is settled when the constructor ends.
        wl_display_roundtrip_queue(display_, queue_);
    }

    // What lives on the queue goes before the queue does.
    ~WaylandShmFramebuffer() override {
        buffers_.clear();
        if (shm_) wl_shm_destroy(shm_);
        wl_registry_destroy(registry_);
        wl_proxy_wrapper_destroy(displayOnQueue_);
        wl_event_queue_destroy(queue_);
    }

    bool offersSharedMemory() const { return shm_ != nullptr; }

    // Called again before send, it lends the same buffer, even if the window has changed size
    // since. Empty memory comes back when the window has no area, when all buffers are busy or
    // when making one fails.
    FramebufferMemory acquire() override {
        if (!current_) current_ = freeBuffer();
        if (!current_) return {};
        // True once per buffer, while its pixels are still the zeros of a new memfd. Later the
        // buffer holds the picture it was last sent with, which may be several frames old.
        const bool fresh = !current_->drawn;
        current_->drawn = true;
        return {{current_->pixels, current_->pitch, current_->width, current_->height}, fresh};
    }

    // A null `part` marks the whole buffer as changed. Without an acquired buffer there is nothing
    // to send.
    void send(const PictureRect* part) override {
        if (!current_) return;
        wl_surface_attach(surface_, current_->buffer, 0, 0);
        if (!part)
            wl_surface_damage(surface_, 0, 0, current_->width, current_->height);
        else
            wl_surface_damage(surface_, part->x, part->y, part->width, part->height);
        wl_surface_commit(surface_);
        // Set at the commit and cleared by released, so that nobody draws into pixels the
        // compositor may be reading.
        current_->busy = true;
        current_ = nullptr;
        wl_display_flush(display_);
    }

private:
    static void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* self = static_cast<WaylandShmFramebuffer*>(data);
        if (!self->shm_ && std::strcmp(interface, wl_shm_interface.name) == 0)
            self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
    static void withdrawn(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener registryListener = {&announced, &withdrawn};

    // A buffer of the window's size the compositor does not hold; buffers
    // of an old size go.
    ShmBuffer* freeBuffer() {
        // The releases SDL's pump has read by now, without waiting for more.
        wl_display_dispatch_queue_pending(display_, queue_);
        int width = 0, height = 0;
        windowSize_(width, height);
        // A buffer without area cannot be mapped or made by the compositor.
        if (width <= 0 || height <= 0) return nullptr;
        // After a resize from 800x600 to 1024x768 the 800x600 buffers all go. acquire calls this
        // with current_ null, so no lent buffer is destroyed under its user.
        std::erase_if(buffers_, [&](const auto& held) { return held->width != width || held->height != height; });
        for (auto& held : buffers_)
            if (!held->busy) return held.get();
        if (buffers_.size() >= mostBuffers) return nullptr;
        auto made = makeBuffer(width, height);
        if (!made) return nullptr;
        buffers_.push_back(std::move(made));
        return buffers_.back().get();
    }

    // Makes one buffer over an anonymous memory file, mapped here and shared with the compositor
    // by descriptor. The descriptor is closed by hand on each failure, since ShmBuffer does not
    // keep it.
    std::unique_ptr<ShmBuffer> makeBuffer(int width, int height) {
        auto made = std::make_unique<ShmBuffer>();
        made->width = width;
        made->height = height;
        // XRGB8888 takes 4 bytes a pixel: 800x600 gives a pitch of 3200 and a size of 1,920,000
        // bytes.
        made->pitch = width * 4;
        made->size = static_cast<size_t>(made->pitch) * static_cast<size_t>(height);
        const int fd = memfd_create("mireval-frame", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        if (ftruncate(fd, static_cast<off_t>(made->size)) != 0) {
            close(fd);
            return nullptr;
        }
        void* pixels = mmap(nullptr, made->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        made->pixels = static_cast<uint8_t*>(pixels);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(made->size));
        made->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, made->pitch, WL_SHM_FORMAT_XRGB8888);
        // The pool and descriptor can go at once: the buffer keeps the compositor's side of the
        // memory alive, the mapping keeps ours, and libwayland sends a duplicate of the
        // descriptor.
        wl_shm_pool_destroy(pool);
        close(fd);
        // The listener keeps the ShmBuffer's address, which holds when buffers_ grows, since the
        // vector moves the pointers and not the buffers.
        wl_buffer_add_listener(made->buffer, &bufferListener, made.get());
        return made;
    }

    WindowSize windowSize_;
    wl_display* display_;
    wl_surface* surface_;
    wl_event_queue* queue_ = nullptr;
    wl_display* displayOnQueue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    ShmBuffer* current_ = nullptr;  // acquired, not sent yet
};

}  // namespace

std::unique_ptr<WindowFramebuffer> makeWaylandShmFramebuffer(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL fills in the info only if the caller has first stated its version there.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    // The size is asked anew whenever a free buffer is sought, so a resize shows at the next
    // acquire. The lambda keeps the bare window pointer, so the window has to outlive the
    // framebuffer.
    return makeWaylandShmFramebuffer(info.info.wl.display, info.info.wl.surface,
                                     [window](int& width, int& height) { SDL_GetWindowSize(window, &width, &height); });
}

std::unique_ptr<WindowFramebuffer> makeWaylandShmFramebuffer(wl_display* display, wl_surface* surface,
                                                             WindowSize windowSize) {
    auto framebuffer = std::make_unique<WaylandShmFramebuffer>(display, surface, std::move(windowSize));
    // Without wl_shm no pool could be made, so the caller gets null rather than a framebuffer that
    // cannot lend memory.
    if (!framebuffer->offersSharedMemory()) return nullptr;
    return framebuffer;
}

}  // namespace platform::desktop
