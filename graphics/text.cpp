/*
 * Draws a string with DrawTextA; the colour and background mode stay set on the caller's device
 * context.
 */
#include "graphics/text.h"

#include <cstring>

void drawText(HDC dc, const char* text, int x, int y, int width, int height, UINT format, COLORREF colour) {
    RECT rect = {x, y, x + width, y + height};
    SetBoundsRect(dc, &rect, DCB_ENABLE);
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, int(std::strlen(text)), &rect, format);
}
