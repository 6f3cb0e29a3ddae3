// Desktop display: an SDL window, fullscreen at the desktop's own size,
// showing the display mode's frames letterboxed with their aspect kept.
//
// Contract (as HostDisplay): open(), present() and close() on the main
// thread. open() starts SDL's video if needed and fails when no display is
// available; it may be called again for another mode. Unless the X server
// rules a GPU out (x11_direct_rendering.h), it probes SDL's default
// renderer and presents through the GPU, or through the CPU where that
// renderer is a software rasteriser (presentation_choice.h);
// MIREVAL_RENDERER=gpu|cpu forces either. On both, mouse events arrive in
// mode coordinates (800x600). With MIREVAL_FRAME_DUMP set, presented frames
// are also saved (desktop/frame_dump.h); with MIREVAL_PRESENT_COUNT naming a
// file, the number of presents so far and SDL's milliseconds are written
// there every half second and when the display closes.
//
// A flipped frame is copied and shown when the program next waits (idle(),
// from the desktop clock's sleep on the main thread), so that its scale and
// its trip to the X server overlap the program's own pacing instead of
// adding to every frame, as a display flips on its own after the flip call.
// It is shown sooner if the program presents again or shows a drawn change
// first, or from the events pump once it has waited queuedPatience.
//
// showDrawn() may come from any thread: SDL draws only on the main thread,
// so the change is copied into a staging frame and shown by
// presentDrawn(), which the desktop events call on the main thread at every
// pump (the main thread pumps at least every 4 ms while it waits, and
// between frames). A flip shows everything drawn before it.
//
// With MIREVAL_STEP_LATENCY naming a file, the time from each relative
// mouse step's SDL time stamp (noteStep) to the return of the present that
// shows the cursor drawn after it is measured, in milliseconds, and written
// there, one figure a line, when the display closes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/host/display.h"
#include "desktop/diagnostics/frame_dump.h"
#include "desktop/sdl/presentation_choice.h"
#include "desktop/sdl/sdl_presenter.h"

struct SDL_Window;

namespace platform::desktop {

class DesktopDisplay : public HostDisplay {
public:
    DesktopDisplay();
    ~DesktopDisplay() override;

    bool open(int width, int height, int bitsPerPixel) override;
    void present(const FrameView& frame) override;
    void showDrawn(const FrameView& frame, const FrameArea& changed) override;
    void close() override;

    // Main thread: shows the flipped frame that waits, if any.
    void presentQueued();
    // Main thread, from every pump: a flipped frame that has waited too
    // long, then what showDrawn staged since the last present.
    void presentDrawn();
    // The SDL time stamp of a relative mouse step that reached DirectInput.
    void noteStep(uint32_t sdlTicks);
    // The path the open display presents through.
    Presentation presentation() const { return presentation_; }

private:
    bool createWindow(int width, int height, int bitsPerPixel);
    bool choosePresenter(int width, int height, int bitsPerPixel);
    void show(const FrameView& frame, const FrameArea& changed);
    void writePresentCount();
    void countPresent();
    void measureShownSteps();
    void writeLatencies();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    Presentation presentation_ = Presentation::gpu;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    std::unique_ptr<FrameDumper> dumper_;

    // The flipped frame not shown yet, main thread only.
    std::vector<uint8_t> queued_;  // rows of width_ * bytes
    bool queuedPending_ = false;
    uint32_t queuedAt_ = 0;                           // SDL ticks
    static constexpr uint32_t queuedPatience = 10;   // ms

    // Staged drawing of other threads, under drawnLock_.
    std::mutex drawnLock_;
    std::vector<uint8_t> staged_;      // the front buffer as drawn, rows of stagedPitch_
    int stagedPitch_ = 0;
    bool drawnPending_ = false;
    FrameArea drawnArea_;              // union of the changes not shown yet
    std::vector<uint32_t> steps_;      // steps not drawn yet
    std::vector<uint32_t> drawnSteps_; // steps drawn, not shown yet
    std::vector<uint32_t> latencies_;  // ms, main thread
    std::string latencyFile_;
    std::string presentCountFile_;
    uint64_t presents_ = 0;
    static constexpr uint32_t presentCountPeriod = 500;  // ms
    uint32_t presentCountWritten_ = 0;                    // SDL ticks
};

}  // namespace platform::desktop
