// The program's resource table: the three dialog templates and the cursor
// bitmap (131).
#include <windows.h>

#include "resources/cursor_bitmap.h"
#include "resources/product.h"
#include "resources/resource_ids.h"

namespace {

// Every dialog of the program: a fixed, centred pop-up with a caption and no
// system menu, in the small dialog font.
constexpr DWORD dialogStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
// DS_SETFONT in dialogStyle means the template carries a point size and a typeface, so that style
// bit and these two constants belong together. Dialog units are measured from this font: changing
// it resizes every dialog and item below.
constexpr char dialogFont[] = "MS Sans Serif";
constexpr int dialogPointSize = 10;
// The title bar of a dialog before its procedure sets its own.
constexpr const char* dialogCaption = product::caption;

// Rectangles are x, y, width and height in dialog units. The button is centred: 74 + 50 leaves 75
// of the dialog's 199. The texts take -1 because no code addresses them.
constexpr DialogItemTemplate configureItems[] = {
    {-1, DialogItemKind::StaticText, 7, 7, 185, 22,
     "To get access to Screensaver settings press Space key when it's running."},
    {resourceIds::closeButton, DialogItemKind::DefaultPushButton, 74, 43, 50, 14, "&Close"},
    {-1, DialogItemKind::StaticText, 7, 30, 185, 9,
     "The video content is coded with the DivX(tm) video codec."},
};

// The message and the Download button share a right edge, 7 + 224 = 181 + 50 = 231, which leaves a
// margin of 7 in the width of 238.
constexpr DialogItemTemplate directXPromptItems[] = {
    {resourceIds::downloadButton, DialogItemKind::DefaultPushButton, 181, 39, 50, 14, "Download"},
    {resourceIds::exitButton, DialogItemKind::PushButton, 122, 39, 50, 14, "Exit"},
    {resourceIds::promptMessage, DialogItemKind::StaticText, 7, 7, 224, 29,
     "Cannot find appropriate version of Microsoft DirectX. The Screensaver will not run. "
     "Please download and install new version. Click \"Download\" to download it."},
};

// The item ids must match those of the DirectX prompt, because one shared procedure answers the
// buttons of both.
constexpr DialogItemTemplate codecPromptItems[] = {
    {resourceIds::downloadButton, DialogItemKind::DefaultPushButton, 181, 40, 50, 14, "Download"},
    {resourceIds::exitButton, DialogItemKind::PushButton, 122, 40, 50, 14, "Exit"},
    {resourceIds::promptMessage, DialogItemKind::StaticText, 7, 7, 224, 25,
     "Cannot find appropriate version of DivX (tm) v.4 or later  video codec The Screensaver will "
     "not run. Please download and install new version. Click \"Download\" to download it."},
};

// Takes the array by reference so that N is deduced; a plain pointer does not compile here, and
// the counts follow the arrays when items are added.
template <class T, int N>
constexpr int countOf(const T (&)[N]) {
    return N;
}

constexpr DialogTemplateResource dialogs[] = {
    {resourceIds::configureDialog, 199, 67, dialogStyle, dialogFont, dialogPointSize, dialogCaption,
     configureItems, countOf(configureItems)},
    {resourceIds::directXPrompt, 238, 60, dialogStyle, dialogFont, dialogPointSize, dialogCaption,
     directXPromptItems, countOf(directXPromptItems)},
    {resourceIds::codecPrompt, 238, 60, dialogStyle, dialogFont, dialogPointSize, dialogCaption,
     codecPromptItems, countOf(codecPromptItems)},
};

}  // namespace

// Built on the first call and shared by all later ones. The final 1 counts the single bitmap that
// the pointer before it addresses, so a second bitmap needs an array and a new count.
const ProgramResources& programResources() {
    static const ProgramResources table{dialogs, countOf(dialogs), &cursorBitmapResource, 1};
    return table;
}
