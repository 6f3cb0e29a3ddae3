// Whether an X server can give this process hardware OpenGL at all, asked
// of the server's extension list without loading any GL driver.
//
// Direct rendering on a GPU goes through one of the server's DRI3 or DRI2
// extensions (Mesa's drivers) or NV-GLX (NVIDIA's own driver). A server
// without any of them (Xvfb, a remote display) leaves only a software
// rasteriser, and finding that out through a GL context costs the whole of
// Mesa and LLVM loaded and started: tens of megabytes and hundreds of
// milliseconds before the first picture.
//
// Kept apart from the Windows-like headers: the X headers define their own
// BOOL.
//
// Contract: any thread that may use the connection; the connection stays
// the caller's. One round trip per extension asked.
#pragma once

struct _XDisplay;

namespace platform::desktop {

bool serverOffersDirectRendering(_XDisplay* display);

}  // namespace platform::desktop
