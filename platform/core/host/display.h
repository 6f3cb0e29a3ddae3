// Host display: where presented frames go.
//
// Contract: open() is called by SetDisplayMode with the mode's size and depth
// (16 or 32 bits), possibly again for another mode without a close() between;
// it answers false when the host has no display, and SetDisplayMode then
// fails. present() is called by Flip and FlipToGDISurface with the new front
// buffer, only between open() and close(); close() by RestoreDisplayMode (or
// the release of the device that set the mode). open(), present() and
// close() come from the thread that flips, the program's main thread.
//
// showDrawn() is called by Blt and BltFast whose destination is the front
// buffer (a program's cursor drawn between flips, often from a thread of its
// own), with the whole front buffer and the rectangle that changed in it,
// only between open() and close(). It comes from the drawing thread while
// that thread holds the DirectDraw device's lock, so it never overlaps a
// present() or another showDrawn(). The host puts the change on the screen
// within one display refresh, without waiting for the next flip, and returns
// quickly: it copies what it needs and shows it on a thread of its own if
// it must.
//
// The frame's pixels are only valid during the call; a host that keeps them
// copies them.
#pragma once

#include <cstdint>

namespace platform {

// A rectangle of a frame, left and top inclusive, right and bottom exclusive.
struct FrameArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct FrameView {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // 16 (5-6-5) or 32 (X8R8G8B8)
    int pitch = 0;         // bytes per row, top row first
    const uint8_t* pixels = nullptr;
};

class HostDisplay {
public:
    virtual ~HostDisplay() = default;
    virtual bool open(int width, int height, int bitsPerPixel) = 0;
    virtual void present(const FrameView& frame) = 0;
    virtual void showDrawn(const FrameView& frame, const FrameArea& changed) = 0;
    virtual void close() = 0;
};

}  // namespace platform
