// The DesignSpace: 800 x 600 units, origin top-left, y downwards, in which
// every menu position, text rectangle and the mouse-move threshold are given.
// At the fixed 800 x 600 mode one unit is one screen pixel; the conversions
// are applied all the same.
#pragma once

#include <windows.h>

constexpr LONG designWidth = 800;
constexpr LONG designHeight = 600;

// The size of the display mode, the saver window and every frame; set once
// by the session start-up.
extern LONG screenWidth;
extern LONG screenHeight;

// Design to screen, for texts and fonts.
constexpr float xScale = 1.0f;
constexpr float yScale = 1.0f;

// Screen to design, for pointer positions: truncating integer arithmetic.
inline LONG toDesignX(LONG screenX) { return screenX * designWidth / screenWidth; }
inline LONG toDesignY(LONG screenY) { return screenY * designHeight / screenHeight; }

// Design to screen: the product truncated toward zero.
inline LONG toScreenX(LONG designX) { return static_cast<LONG>(designX * xScale); }
inline LONG toScreenY(LONG designY) { return static_cast<LONG>(designY * yScale); }
