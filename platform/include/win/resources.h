// The program's resources: dialog templates and bitmaps, compiled into the
// program (resources/) and handed to the platform at start-up.
//
// Contract: the host's entry point (or a test fixture) passes the program's
// table to the Machine before WinMain runs; DialogBoxParamA and LoadImageA
// look resources up in it by number. The table and everything it points to
// are constant and live for the whole process.
#pragma once

#include "win/gdi.h"
#include "win/types.h"

enum class DialogItemKind { StaticText, PushButton, DefaultPushButton };

struct DialogItemTemplate {
    int id;               // -1 for items that are never addressed
    DialogItemKind kind;
    int x, y, cx, cy;     // dialog units
    const char* text;
};

struct DialogTemplateResource {
    int id;
    int cx, cy;           // dialog units
    DWORD style;
    const char* fontName;
    int pointSize;
    const char* caption;  // as in the template; the program may set another
    const DialogItemTemplate* items;
    int itemCount;
};

struct BitmapResource {
    int id;
    int width, height;    // pixels
    int bitsPerPixel;     // 8 or 24: rows bottom-up, each padded to 4 bytes (a DIB)
    const BYTE* bits;
    const RGBQUAD* colours = nullptr;  // 8 bits: the colour table
    int colourCount = 0;               // its entries, at most 256
};

struct ProgramResources {
    const DialogTemplateResource* dialogs;
    int dialogCount;
    const BitmapResource* bitmaps;
    int bitmapCount;
};

// Defined by the program (resources/).
const ProgramResources& programResources();
