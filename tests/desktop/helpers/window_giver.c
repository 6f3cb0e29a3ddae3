/* Plays the program that gives a screen saver its window (a screen-saver
 * daemon, a screen locker):
 *
 *   window_giver X Y WIDTH HEIGHT [input-only]
 *       creates a top-level window there (an InputOnly one, which nothing
 *       can be drawn into, with input-only) and maps it, gives the keyboard
 *       focus to a small window of its own beside it (as a daemon keeps the
 *       input on a window of its own), prints the given window's id
 *       (decimal) and a newline, then takes commands
 *       from standard input, one a line, answering each with "ok":
 *         resize WIDTH HEIGHT    resizes the window
 *         destroy                destroys it
 *         destroy-grabbed        destroys it under a server grab of
 *                                300 ms, so that a drawing the saver
 *                                sends meanwhile reaches the server only
 *                                after the window has gone: its error is
 *                                the first the saver hears of the end
 *         focus                  prints "given" or "own" or the id of the
 *                                window with the focus, and how often the
 *                                own window has lost it
 *       and exits with 0 at the end of its input.
 *   window_giver grab
 *       grabs the keyboard and the pointer on the root window, prints
 *       "keyboard N pointer N" (0 is a grab taken), lets both go, and exits
 *       with 0 when both were taken, else 3.
 *
 * Exits with 1 when the display does not open, 2 on bad arguments. */
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int number(const char* text, int low, int high, int* value) {
    char* end = NULL;
    long parsed = strtol(text, &end, 10);
    if (end == text || *end || parsed < low || parsed > high) return 0;
    *value = (int)parsed;
    return 1;
}

static int grab(Display* display) {
    Window root = DefaultRootWindow(display);
    int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int pointer = XGrabPointer(display, root, False, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                               GrabModeAsync, None, None, CurrentTime);
    printf("keyboard %d pointer %d\n", keyboard, pointer);
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return keyboard == GrabSuccess && pointer == GrabSuccess ? 0 : 3;
}

static int focusLosses = 0;

/* Takes in what the server sent about the windows: the losses of the
 * focus are counted, the rest only waited for. */
static void settle(Display* display) {
    XEvent event;
    XSync(display, False);
    while (XCheckMaskEvent(display, StructureNotifyMask | FocusChangeMask, &event))
        if (event.type == FocusOut && event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyPointer)
            ++focusLosses;
}

static int give(Display* display, int x, int y, int width, int height, int inputOnly) {
    Window window = inputOnly ? XCreateWindow(display, DefaultRootWindow(display), x, y, (unsigned)width,
                                              (unsigned)height, 0, 0, InputOnly, CopyFromParent, 0, NULL)
                              : XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, (unsigned)width,
                                                    (unsigned)height, 0, 0,
                                                    WhitePixel(display, DefaultScreen(display)));
    Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0,
                                     BlackPixel(display, DefaultScreen(display)));
    XSelectInput(display, window, StructureNotifyMask);
    XSelectInput(display, own, StructureNotifyMask);
    XMapWindow(display, own);
    XMapWindow(display, window);
    for (int mapped = 0; mapped < 2;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) ++mapped;
    }
    XSelectInput(display, own, StructureNotifyMask | FocusChangeMask);
    XSetInputFocus(display, own, RevertToPointerRoot, CurrentTime);
    settle(display);
    focusLosses = 0;
    printf("%lu\n", (unsigned long)window);
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        int w = 0, h = 0;
        if (sscanf(line, "resize %d %d", &w, &h) == 2 && w > 0 && h > 0) {
            XResizeWindow(display, window, (unsigned)w, (unsigned)h);
            settle(display);
        } else if (strncmp(line, "destroy-grabbed", 15) == 0) {
            XGrabServer(display);
            XSync(display, False);
            usleep(300 * 1000);
            XDestroyWindow(display, window);
            XUngrabServer(display);
            XSync(display, False);
        } else if (strncmp(line, "destroy", 7) == 0) {
            XDestroyWindow(display, window);
            XSync(display, False);
        } else if (strncmp(line, "focus", 5) == 0) {
            Window focus = None;
            int revert = 0;
            settle(display);
            XGetInputFocus(display, &focus, &revert);
            if (focus == own)
                printf("own %d\n", focusLosses);
            else if (focus == window)
                printf("given %d\n", focusLosses);
            else
                printf("%lu %d\n", (unsigned long)focus, focusLosses);
        } else {
            printf("unknown command\n");
            fflush(stdout);
            continue;
        }
        printf("ok\n");
        fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    int x = 0, y = 0, width = 0, height = 0;
    int grabbing = argc == 2 && strcmp(argv[1], "grab") == 0;
    int inputOnly = argc == 6 && strcmp(argv[5], "input-only") == 0;
    if (!grabbing && ((argc != 5 && !inputOnly) || !number(argv[1], -32768, 32767, &x) ||
                      !number(argv[2], -32768, 32767, &y) || !number(argv[3], 1, 32767, &width) ||
                      !number(argv[4], 1, 32767, &height))) {
        fprintf(stderr, "usage: window_giver X Y WIDTH HEIGHT [input-only] | window_giver grab\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window_giver: cannot open the display\n");
        return 1;
    }
    int result = grabbing ? grab(display) : give(display, x, y, width, height, inputOnly);
    XCloseDisplay(display);
    return result;
}
