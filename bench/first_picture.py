# Waits for the first picture with anything brighter than near-black in the
# screen's centre, polling the X server directly; prints the milliseconds
# from the start time given (ms of the Unix clock) to the first such poll.
import ctypes, sys, time

started_ms = int(sys.argv[1])
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
width, height = 400, 300
left, top = int(sys.argv[2]) // 2 - width // 2, int(sys.argv[3]) // 2 - height // 2
threshold = int(0.15 * 255)
z_pixmap, all_planes = 2, 0xFFFFFFFF
deadline = time.time() + 20
while time.time() < deadline:
    image = x11.XGetImage(display, root, left, top, width, height, all_planes, z_pixmap)
    if image:
        bright = any(max((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255) > threshold
                     for pixel in (x11.XGetPixel(image, x, y) for y in range(0, height, 10) for x in range(0, width, 10)))
        x11.XDestroyImage(image)
        if bright:
            print(int(time.time() * 1000) - started_ms)
            sys.exit(0)
    time.sleep(0.002)
print(-1)
