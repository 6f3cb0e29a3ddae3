/*
 * Reads the layout of one X screen by falling through up to three sources, from the most detailed
 * to the plain root window. monitorSourcesOf() finds out which of the first two the server has,
 * and readMonitors() moves on whenever a source is missing or gives an empty list. The result is
 * empty only when the root window's size cannot be read either.
 */
#include "desktop/x11/x11_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace platform::desktop {

namespace {

std::vector<Monitor> randrMonitors(Display* display, Window root) {
    std::vector<Monitor> layout;
    int count = 0;
    // True asks for active monitors only. The array belongs to Xlib and goes back through
    // XRRFreeMonitors once copied.
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (!monitors) return layout;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& info = monitors[i];
        Monitor monitor{"", info.x, info.y, info.width, info.height, info.primary != 0};
        // The name arrives as an atom; a monitor without one keeps an empty name.
        if (char* name = info.name != None ? XGetAtomName(display, info.name) : nullptr) {
            monitor.name = name;
            XFree(name);
        }
        layout.push_back(monitor);
    }
    XRRFreeMonitors(monitors);
    return layout;
}

std::vector<Monitor> xineramaHeads(Display* display) {
    std::vector<Monitor> layout;
    if (!XineramaIsActive(display)) return layout;
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    if (!heads) return layout;
    // Xinerama marks no primary head, so the flag stays false for each of them, unlike the single
    // whole screen, which is flagged primary.
    for (int i = 0; i < count; ++i)
        layout.push_back(Monitor{"head " + std::to_string(heads[i].screen_number), heads[i].x_org, heads[i].y_org,
                                 heads[i].width, heads[i].height, false});
    XFree(heads);
    return layout;
}

// Asked of the server: Xlib's own idea of the screen's size changes only
// with the events it is given.
std::vector<Monitor> wholeScreen(Display* display, Window root) {
    Window parent = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, root, &parent, &x, &y, &width, &height, &border, &depth)) return {};
    return {Monitor{"screen", 0, 0, static_cast<int>(width), static_cast<int>(height), true}};
}

}  // namespace

MonitorSources monitorSourcesOf(Display* display) {
    MonitorSources sources;
    int event = 0, error = 0, major = 0, minor = 0;
    // RandR 1.4 leaves the flag false, while 1.5 and 2.0 set it. The version is asked only once
    // the extension is known to be there.
    if (XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor))
        sources.randrMonitors = major > 1 || (major == 1 && minor >= 5);
    sources.xinerama = XineramaQueryExtension(display, &event, &error) != 0;
    return sources;
}

std::vector<Monitor> readMonitors(Display* display, int screen, const MonitorSources& sources) {
    const Window root = RootWindow(display, screen);
    std::vector<Monitor> layout;
    if (sources.randrMonitors) layout = randrMonitors(display, root);
    // Xinerama spans the screens of a server as one; with several screens
    // its heads are not this screen's.
    if (layout.empty() && sources.xinerama && ScreenCount(display) == 1) layout = xineramaHeads(display);
    if (layout.empty()) layout = wholeScreen(display, root);
    return layout;
}

}  // namespace platform::desktop
