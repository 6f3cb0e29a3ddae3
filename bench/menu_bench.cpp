// Menu frame: one frame of the frame loop's work (the decode of the next
// video frame, its copy into the FrameBuffer, the menu's pictures, DrawDib
// onto the back buffer and the wait number), with the menu bar, both sliders
// and the largest panel (help) shown, against the same frame with the menu
// hidden. The pacing wait is not part of it. The figure is the ratio (at
// most 1.5). And the load of the menu's pictures at the start.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>
#include <filesystem>

#include "graphics/display.h"
#include "graphics/frame_buffer.h"
#include "graphics/software_cursor.h"
#include "menu/menu_assets.h"
#include "menu/menu_controller.h"
#include "shell/design_space.h"
#include "shell/run_state.h"
#include "shell/saver_session.h"
#include "shell/session_state.h"
#include "sound/sound_streamer.h"
#include "support/media_fixtures.h"
#include "support/saver_machine.h"
#include "support/plain_window.h"

namespace fs = std::filesystem;

namespace {

// The demo media with the menu's pictures, the display, the menu started.
struct MenuFrames {
    MenuFrames() {
        const std::string demo = mediaFixture("demo");
        if (demo.empty()) return;
        const fs::path folder = fs::path(sim.driveFolder()) / "media";
        fs::create_directories(folder);
        for (const fs::directory_entry& file : fs::directory_iterator(demo))
            fs::copy_file(file.path(), folder / file.path().filename());
        window = createPlainWindow("MenuBench", "Menu");
        screenWidth = designWidth;
        screenHeight = designHeight;
        sim.display.keepFrames = 1;
        runState.session = createSaverSession();
        runState.session->window = window;
        InitializeCriticalSection(&screenLock);
        if (FAILED(openDisplay(window, 800, 600, 32)) || FAILED(loadMenuAssets("C:\\media"))) return;
        AVIFileInit();
        if (AVIFileOpenA(&avi, "C:\\media\\screen0.dat", OF_READ, nullptr) != 0) return;
        if (AVIFileGetStream(avi, &stream, streamtypeVIDEO, 0) != 0) return;
        length = AVIStreamLength(stream);
        frames = AVIStreamGetFrameOpen(stream, nullptr);
        buffer = new FrameBuffer;
        initFrameBuffer(buffer);
        drawDib = DrawDibOpen();
        soundStreamer.volumeMinimum = 0;  // as startSound sets the range
        soundStreamer.volumeMaximum = 10000;
        sessionState.settings.soundVolume = 6000;
        sessionState.settings.waitTime = 10;
        startMenu(window);
        ready = frames != nullptr;
    }
    ~MenuFrames() {
        if (drawDib) DrawDibClose(drawDib);
        delete buffer;
        if (frames) AVIStreamGetFrameClose(frames);
        if (stream) AVIStreamRelease(stream);
        if (avi) AVIFileRelease(avi);
        AVIFileExit();
        releaseMenuAssets();
        closeDisplay();
        DeleteCriticalSection(&screenLock);
        if (window) DestroyWindow(window);
        freeSaverSession(runState.session);
        runState.session = nullptr;
    }

    // Space, the whole fade-in, and a press on the help button.
    void showMenuWithHelp() {
        onKeyDown(VK_SPACE);
        for (int i = 0; i < 13; ++i) onTimer(fadeInTimer);
        softwareCursor.x = 210;
        softwareCursor.y = 490;
        onPointerPressed();
    }

    bool frame() {
        position = (position + 1) % length;
        auto* decoded = static_cast<BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, position));
        if (!decoded) return false;
        HDC dc = nullptr;
        if (FAILED(display.backBuffer->GetDC(&dc))) return false;
        copyFrameIntoBuffer(buffer, decoded);
        drawMenuPictures(buffer);
        DrawDibDraw(drawDib, dc, 0, 0, 800, 600, &buffer->header, buffer->pixels, 0, 0, 800, 600, 0);
        drawMenuText(dc);
        display.backBuffer->ReleaseDC(dc);
        return true;
    }

    SaverMachine sim;
    HWND window = nullptr;
    PAVIFILE avi = nullptr;
    PAVISTREAM stream = nullptr;
    PGETFRAME frames = nullptr;
    LONG length = 0;
    LONG position = 0;
    FrameBuffer* buffer = nullptr;
    HDRAWDIB drawDib = nullptr;
    bool ready = false;
};

double millisecondsPer(int rounds, MenuFrames& menu, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds && ok; ++i) ok = menu.frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Blocks of frames taken in turn with the menu hidden and shown, so that
// both see the same mix of key frames and of the video's content.
void MenuFrameShownAgainstHidden(benchmark::State& state) {
    MenuFrames menu;
    if (!menu.ready) {
        state.SkipWithError("no demo media or display");
        return;
    }
    constexpr int blockFrames = 20;
    constexpr int blocks = 16;
    double hiddenMs = 0, shownMs = 0;
    bool ok = true;
    for (auto _ : state) {
        hiddenMs = shownMs = 0;
        for (int block = 0; block < blocks && ok; ++block) {
            hiddenMs += millisecondsPer(blockFrames, menu, ok);
            menu.showMenuWithHelp();
            shownMs += millisecondsPer(blockFrames, menu, ok);
            onKeyDown(VK_ESCAPE);
            for (int i = 0; i < 13; ++i) onTimer(fadeOutTimer);
        }
    }
    if (!ok) state.SkipWithError("a frame failed");
    state.counters["hidden_ms"] = hiddenMs / (blocks * blockFrames);
    state.counters["shown_ms"] = shownMs / (blocks * blockFrames);
    state.counters["ratio"] = shownMs / hiddenMs;
}
BENCHMARK(MenuFrameShownAgainstHidden)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The session start-up's load of the menu's pictures from the demo media:
// about 4.6 MB of TGA, read a byte at a time through the C runtime's
// buffered stream.
void LoadMenuPictures(benchmark::State& state) {
    MenuFrames menu;
    if (!menu.ready) {
        state.SkipWithError("no demo media or display");
        return;
    }
    for (auto _ : state) {
        releaseMenuAssets();
        if (FAILED(loadMenuAssets("C:\\media"))) {
            state.SkipWithError("the pictures did not load");
            return;
        }
    }
}
BENCHMARK(LoadMenuPictures)->Unit(benchmark::kMillisecond);
