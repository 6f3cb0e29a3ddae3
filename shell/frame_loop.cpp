#include "shell/frame_loop.h"

#include <windows.h>

#include <cstdio>

#include "graphics/display.h"
#include "graphics/frame_buffer.h"
#include "graphics/software_cursor.h"
#include "menu/menu_controller.h"
#include "shell/design_space.h"
#include "shell/session_state.h"
#include "shell/media_track.h"
#include "video/track_player.h"

namespace {

constexpr int playOrderLength = sizeof(playOrder) / sizeof(playOrder[0]);

struct FrameLoop {
    int playIndex;
    bool skipReported;  // a frame of another layout was named on the debug output
};

MediaTrack& playingTrack(const FrameLoop& loop) { return mediaTracks[playOrder[loop.playIndex]]; }

// One frame on; past the end, the next track of playOrder from its start.
MediaTrack& advanceVideo(FrameLoop& loop) {
    MediaTrack& track = playingTrack(loop);
    track.current += 1;
    if (track.current < track.end) return track;
    loop.playIndex = (loop.playIndex + 1) % playOrderLength;
    MediaTrack& next = playingTrack(loop);
    next.current = next.start;
    return next;
}

// A video whose frames the buffer cannot take would leave the screen black
// without a word; the first such frame says why, once per run.
void reportSkippedFrame(FrameLoop& loop, const BITMAPINFOHEADER* frame) {
    if (loop.skipReported) return;
    loop.skipReported = true;
    char line[192];
    std::snprintf(line, sizeof(line),
                  "frame loop: skipped a %dx%d %u-bit frame (compression 0x%08X, header %u bytes); the frame buffer "
                  "takes %dx%d %u-bit BI_RGB\n",
                  static_cast<int>(frame->biWidth), static_cast<int>(frame->biHeight),
                  static_cast<unsigned>(frame->biBitCount), static_cast<unsigned>(frame->biCompression),
                  static_cast<unsigned>(frame->biSize), static_cast<int>(frameWidth), static_cast<int>(frameHeight),
                  static_cast<unsigned>(frameBitsPerPixel));
    OutputDebugStringA(line);
}

// The decoded frame with the menu over it, onto the back buffer. A frame of
// another layout is not copied: the buffer keeps the last frame that fit.
void composeFrame(FrameLoop& loop, HDC dc, const RECT& destination, const BITMAPINFOHEADER* frame,
                  MediaTrack& track) {
    FrameBuffer* buffer = sessionState.frameBuffer;
    if (!copyFrameIntoBuffer(buffer, frame)) reportSkippedFrame(loop, frame);
    drawMenuPictures(buffer);
    drawFrame(dc, &destination, &buffer->header, &track);
    drawMenuText(dc);
}

// Still drawing: flip again at once. Lost: restore the chain and drop this
// frame; the next one draws everything anew. Anything else: go on.
void flipDisplay() {
    for (;;) {
        HRESULT result = display.primary->Flip(nullptr, 0);
        if (result == DDERR_WASSTILLDRAWING) continue;
        if (result == DDERR_SURFACELOST) display.primary->Restore();
        return;
    }
}

void presentFrame(FrameLoop& loop) {
    SetCursor(nullptr);  // the system's pointer stays hidden
    MediaTrack& track = advanceVideo(loop);
    RECT destination{0, 0, screenWidth, screenHeight};
    BITMAPINFOHEADER* frame = fetchFrame(&track);
    HDC dc = nullptr;
    if (frame && SUCCEEDED(display.backBuffer->GetDC(&dc))) {
        composeFrame(loop, dc, destination, frame, track);
        display.backBuffer->ReleaseDC(dc);
    }
    // No cursor redraw of the input thread may fall between the cursor drawn
    // into the back buffer and the flip.
    EnterCriticalSection(&screenLock);
    if (menuShown())
        drawCursor(display.backBuffer, softwareCursor.x, softwareCursor.y, softwareCursor.width,
                   softwareCursor.height);
    flipDisplay();
    LeaveCriticalSection(&screenLock);
}

}  // namespace

void runFrameLoop() {
    FrameLoop loop{0, false};
    for (;;) {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return;
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }
        presentFrame(loop);
    }
}
