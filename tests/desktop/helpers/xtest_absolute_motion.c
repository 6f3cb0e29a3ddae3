/* Moves the X pointer to an absolute position with XTest, as a remote
 * desktop server or a virtual machine's pointer integration does:
 *
 *   xtest_absolute_motion X Y
 *
 * Unlike a warp (xdotool mousemove), this is device motion, which clients
 * hear as input. Exits with 1 when the display does not open, 2 on bad
 * arguments. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdio.h>
#include <stdlib.h>

static int coordinate(const char* text, int* value) {
    char* end = NULL;
    long parsed = strtol(text, &end, 10);
    if (end == text || *end || parsed < 0 || parsed > 32767) return 0;
    *value = (int)parsed;
    return 1;
}

int main(int argc, char** argv) {
    int x, y, event, error, major, minor;
    if (argc != 3 || !coordinate(argv[1], &x) || !coordinate(argv[2], &y)) {
        fprintf(stderr, "usage: xtest_absolute_motion X Y\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xtest_absolute_motion: cannot open the display\n");
        return 1;
    }
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "xtest_absolute_motion: the X server has no XTest\n");
        XCloseDisplay(display);
        return 1;
    }
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
