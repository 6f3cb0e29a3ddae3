// The CPU path's shared-memory framebuffer on Wayland against a compositor
// of the test's own (libwayland-server, in a thread of its own), which
// holds each committed buffer until it chooses to release it, as a
// compositor may: no buffer is attached again before it was released, a
// frame with every buffer held is left out, and a released buffer is drawn
// into again.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-server.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "desktop/wayland/wayland_shm_framebuffer.h"

namespace {

using platform::desktop::FramebufferMemory;
using platform::desktop::makeWaylandShmFramebuffer;
using platform::desktop::WindowFramebuffer;

// The compositor's side. Its state is touched only on its own thread;
// the test reaches it through run().
class HoldingCompositor {
public:
    // Whether a commit releases the buffer committed before it (a
    // compositor that copies each picture), or every buffer stays held
    // until released().
    explicit HoldingCompositor(bool releasesThePreviousAtCommit) : releasesPrevious_(releasesThePreviousAtCommit) {
        server_ = wl_display_create();
        wl_display_init_shm(server_);
        wl_global_create(server_, &wl_compositor_interface, 4, this, &bindCompositor);
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        wl_client_create(server_, ends[0]);
        clientEnd_ = ends[1];
        thread_ = std::thread([this] { serve(); });
    }
    ~HoldingCompositor() {
        stopping_ = true;
        thread_.join();
        wl_display_destroy_clients(server_);
        wl_display_destroy(server_);
    }

    int clientEnd() const { return clientEnd_; }

    // Runs `step` on the compositor's thread and waits until it has run.
    void run(const std::function<void()>& step) {
        std::unique_lock<std::mutex> held(lock_);
        steps_.push_back(step);
        const size_t wanted = ++asked_;
        ran_.wait(held, [&] { return done_ >= wanted; });
    }

    // What the client attached, in order (buffer ids), and how often one
    // was attached while the compositor still held it.
    std::vector<uint32_t> attached() {
        std::vector<uint32_t> copy;
        run([&] { copy = attached_; });
        return copy;
    }
    int attachedWhileHeld() {
        int count = 0;
        run([&] { count = attachedWhileHeld_; });
        return count;
    }
    // Releases the buffer committed first of those still held.
    void releaseTheOldest() {
        run([&] {
            ASSERT_FALSE(held_.empty());
            wl_buffer_send_release(held_.front());
            held_.erase(held_.begin());
        });
    }

private:
    void serve() {
        while (!stopping_) {
            wl_event_loop_dispatch(wl_display_get_event_loop(server_), 5);
            std::vector<std::function<void()>> now;
            {
                std::lock_guard<std::mutex> held(lock_);
                now.swap(steps_);
            }
            for (auto& step : now) step();
            wl_display_flush_clients(server_);
            if (!now.empty()) {
                std::lock_guard<std::mutex> held(lock_);
                done_ += now.size();
                ran_.notify_all();
            }
        }
    }

    bool isHeld(wl_resource* buffer) const { return std::find(held_.begin(), held_.end(), buffer) != held_.end(); }

    static HoldingCompositor& of(wl_resource* resource) {
        return *static_cast<HoldingCompositor*>(wl_resource_get_user_data(resource));
    }

    static void attach(wl_client*, wl_resource* surface, wl_resource* buffer, int32_t, int32_t) {
        HoldingCompositor& self = of(surface);
        if (!buffer) return;
        self.attached_.push_back(wl_resource_get_id(buffer));
        if (self.isHeld(buffer)) ++self.attachedWhileHeld_;
        self.pending_ = buffer;
    }
    static void commit(wl_client*, wl_resource* surface) {
        HoldingCompositor& self = of(surface);
        if (!self.pending_) return;
        if (self.releasesPrevious_) {
            for (wl_resource* previous : self.held_) wl_buffer_send_release(previous);
            self.held_.clear();
        }
        if (!self.isHeld(self.pending_)) self.held_.push_back(self.pending_);
        self.pending_ = nullptr;
    }
    static void destroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
    static void damage(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
    static void frame(wl_client* client, wl_resource* surface, uint32_t id) {
        wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
        wl_resource_set_implementation(callback, nullptr, nullptr, nullptr);
        (void)surface;
    }
    static void region(wl_client*, wl_resource*, wl_resource*) {}
    static void transform(wl_client*, wl_resource*, int32_t) {}
    static void offset(wl_client*, wl_resource*, int32_t, int32_t) {}
    static constexpr struct wl_surface_interface surfaceRequests = {
        &destroy, &attach, &damage, &frame, &region, &region, &commit, &transform, &transform, &damage, &offset};

    static void createSurface(wl_client* client, wl_resource* compositor, uint32_t id) {
        wl_resource* surface = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(compositor), id);
        wl_resource_set_implementation(surface, &surfaceRequests, &of(compositor), nullptr);
    }
    static void createRegion(wl_client*, wl_resource*, uint32_t) { ADD_FAILURE() << "no region is asked for"; }
    static constexpr struct wl_compositor_interface compositorRequests = {&createSurface, &createRegion};

    static void bindCompositor(wl_client* client, void* data, uint32_t version, uint32_t id) {
        wl_resource* compositor = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
        wl_resource_set_implementation(compositor, &compositorRequests, data, nullptr);
    }

    const bool releasesPrevious_;
    wl_display* server_ = nullptr;
    int clientEnd_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::condition_variable ran_;
    std::vector<std::function<void()>> steps_;
    size_t asked_ = 0, done_ = 0;
    // The compositor thread's own.
    std::vector<wl_resource*> held_;
    wl_resource* pending_ = nullptr;
    std::vector<uint32_t> attached_;
    int attachedWhileHeld_ = 0;
};

// The client's side: a surface of the compositor's, and the framebuffer on
// it. sync() reads what the compositor sent, as SDL's pump does.
struct Client {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_surface* surface = nullptr;
    std::unique_ptr<WindowFramebuffer> framebuffer;

    explicit Client(int end) {
        display = wl_display_connect_to_fd(end);
        wl_registry* registry = wl_display_get_registry(display);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* from, uint32_t name, const char* interface, uint32_t) {
                if (std::strcmp(interface, wl_compositor_interface.name) == 0)
                    static_cast<Client*>(data)->compositor =
                        static_cast<wl_compositor*>(wl_registry_bind(from, name, &wl_compositor_interface, 4));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
        surface = wl_compositor_create_surface(compositor);
        framebuffer = makeWaylandShmFramebuffer(display, surface, [](int& width, int& height) {
            width = 64;
            height = 48;
        });
    }
    ~Client() {
        framebuffer.reset();
        wl_surface_destroy(surface);
        wl_compositor_destroy(compositor);
        wl_display_roundtrip(display);
        wl_display_disconnect(display);
    }
    void sync() { wl_display_roundtrip(display); }

    // One frame: draws and sends the whole window; false when the
    // framebuffer had nothing to draw into.
    bool frame() {
        const FramebufferMemory memory = framebuffer->acquire();
        if (!memory.target.pixels) return false;
        std::memset(memory.target.pixels, 0x40, static_cast<size_t>(memory.target.pitch) * memory.target.height);
        framebuffer->send(nullptr);
        sync();
        return true;
    }
};

TEST(ShmFramebuffer, NoBufferIsAttachedAgainBeforeTheCompositorReleasedIt) {
    HoldingCompositor compositor(false);
    Client client(compositor.clientEnd());
    ASSERT_NE(client.framebuffer, nullptr);
    for (int frame = 1; frame <= 3; ++frame) EXPECT_TRUE(client.frame()) << "frame " << frame;
    EXPECT_FALSE(client.frame()) << "a frame with every buffer held is left out";
    EXPECT_EQ(compositor.attachedWhileHeld(), 0);
    const std::vector<uint32_t> first = compositor.attached();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(std::set<uint32_t>(first.begin(), first.end()).size(), 3u) << "three buffers, none twice";

    // The compositor lets the first go: the next frame draws into it.
    compositor.releaseTheOldest();
    client.sync();
    EXPECT_TRUE(client.frame());
    EXPECT_FALSE(client.frame());
    const std::vector<uint32_t> after = compositor.attached();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[3], first[0]);
    EXPECT_EQ(compositor.attachedWhileHeld(), 0);
}

TEST(ShmFramebuffer, PlaysOnWithACompositorThatReleasesEachBufferAtTheNextCommit) {
    HoldingCompositor compositor(true);
    Client client(compositor.clientEnd());
    ASSERT_NE(client.framebuffer, nullptr);
    for (int frame = 1; frame <= 20; ++frame) EXPECT_TRUE(client.frame()) << "frame " << frame;
    const std::vector<uint32_t> attached = compositor.attached();
    EXPECT_EQ(attached.size(), 20u);
    EXPECT_LE(std::set<uint32_t>(attached.begin(), attached.end()).size(), 3u);
    EXPECT_EQ(compositor.attachedWhileHeld(), 0);
}

}  // namespace
