// Texts drawn onto a device context in the font the caller has selected.
#pragma once

#include <windows.h>

// Draws the zero-terminated text into the rectangle (x, y, x + width,
// y + height) of `dc`, in `colour`, on a transparent background, with a
// DrawTextA format (DT_LEFT, DT_CENTER, DT_RIGHT). Positions are device pixels.
void drawText(HDC dc, const char* text, int x, int y, int width, int height, UINT format, COLORREF colour);
