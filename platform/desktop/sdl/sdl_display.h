// Desktop display: a window over every monitor of the screen
// (sdl_monitor_window.h), each showing the display mode's frames
// letterboxed with their aspect kept, or, with the monitor choice
// `primary` (settings/monitor_choice.h), black on all but the primary. The
// primary's window is the saver's (window() in sdl_context.h) and takes the
// input; the others pass theirs on as SDL reports it, in mode coordinates
// of their own picture. The frame is scaled once per distinct monitor size.
// followLayout(), from every events pump, follows the display server's
// monitors: a new monitor is covered, a removed one let go, a moved or
// resized one gets its window moved (the primary's window stays the
// saver's, wherever the primary goes).
//
// Given a window of another program (launch/given_window.h), the display
// draws into that window alone, letterboxed at its size as it changes, and
// makes, raises and focuses no window: the window and the input are its
// owner's. The monitors play no part then.
//
// Contract (as HostDisplay): open(), present() and close() on the main
// thread. open() starts SDL's video if needed and fails when no display is
// available; it may be called again for another mode. Unless the display
// server rules a GPU out (server/display_server.h), it probes SDL's default
// renderer and presents through the GPU, or through the CPU where that
// renderer is a software rasteriser (presentation_choice.h);
// MIREVAL_RENDERER=gpu|cpu, read when the display is made, forces either.
// On both, mouse events arrive in mode coordinates (800x600). With
// MIREVAL_FRAME_DUMP set, presented frames are also saved
// (diagnostics/frame_dump.h); every present is counted for the benchmarks
// (diagnostics/present_count.h).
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
// pump (the wake rung for the drawing ends the main thread's wait, and it
// pumps between frames too). A flip shows everything drawn before it.
//
// The time from each relative mouse step (noteStep) to the present that
// shows the cursor drawn after it is measured for a benchmark
// (diagnostics/step_latency.h).
#pragma once

#include <SDL2/SDL_stdinc.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/host/display.h"
#include "desktop/diagnostics/frame_dump.h"
#include "desktop/diagnostics/present_count.h"
#include "desktop/diagnostics/step_latency.h"
#include "desktop/linux/wake_event.h"
#include "desktop/server/display_server.h"
#include "desktop/server/monitor_layout.h"
#include "desktop/sdl/presentation_choice.h"
#include "desktop/sdl/sdl_monitor_window.h"
#include "desktop/sdl/sdl_presenter.h"
#include "kernel/large_page_allocator.h"

struct SDL_Window;

namespace platform::desktop {

class DesktopDisplay : public HostDisplay {
public:
    // The monitor choice is read from `machineFolder` at every open; `wake`,
    // if given, is rung for each drawing staged by another thread.
    explicit DesktopDisplay(std::string machineFolder = {}, std::optional<NativeWindow> givenWindow = {},
                            const WakeEvent* wake = nullptr);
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
    // Main thread, from every pump: follows a change of the monitors.
    void followLayout();
    // The path the open display presents through.
    Presentation presentation() const { return presentation_; }

private:
    bool openWindows();
    bool openGivenWindow();
    bool choosePresenter(MonitorWindow& primary);
    std::unique_ptr<Presenter> makePresenter(SDL_Window* window) const;
    std::unique_ptr<MonitorWindow> openWindow(const CoveredMonitor& covered, bool takesInput) const;
    void focusPrimary();
    void uploadAll(const FrameView& frame, const FrameArea& changed);
    void presentAll();
    void show(const FrameView& frame, const FrameArea& changed);
    void countShown();

    std::string machineFolder_;
    std::optional<NativeWindow> givenWindow_;
    const WakeEvent* wake_;
    const std::string forcedRenderer_;  // MIREVAL_RENDERER's
    MonitorChoice choice_ = MonitorChoice::all;
    std::vector<std::unique_ptr<MonitorWindow>> windows_;  // the primary's first
    Presentation presentation_ = Presentation::gpu;
    Uint32 rendererFlags_ = 0;  // the GPU path's: SDL's default, or its software renderer
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    std::unique_ptr<FrameDumper> dumper_;

    // The flipped frame not shown yet, main thread only.
    FrameBytes queued_;  // rows of width_ * bytes
    bool queuedPending_ = false;
    uint32_t queuedAt_ = 0;                           // SDL ticks
    static constexpr uint32_t queuedPatience = 10;   // ms

    // Staged drawing of other threads, under drawnLock_.
    std::mutex drawnLock_;
    FrameBytes staged_;                // the front buffer as drawn, rows of stagedPitch_
    int stagedPitch_ = 0;
    bool drawnPending_ = false;
    FrameArea drawnArea_;              // union of the changes not shown yet

    StepLatency stepLatency_;
    PresentCount presentCount_;
};

}  // namespace platform::desktop
