# The X server straight through libX11, for the end-to-end scripts and the present benchmark:
# reading the screen's pixels far quicker than a screenshot tool per sample, and plain windows
# that cover the program's.
import ctypes

_x = ctypes.cdll.LoadLibrary("libX11.so.6")
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XGetImage.restype = ctypes.c_void_p
_x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                         ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x.XDestroyImage.argtypes = [ctypes.c_void_p]
_x.XCreateSimpleWindow.restype = ctypes.c_ulong
_x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

_display = _x.XOpenDisplay(None)
_root = _x.XDefaultRootWindow(_display)


def grab(x0, y0, w, h):
    """The root window's pixels in the rectangle, 4 bytes a pixel."""
    img = _x.XGetImage(_display, _root, x0, y0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
    data = ctypes.cast(img + 16, ctypes.POINTER(ctypes.c_void_p))[0]
    out = ctypes.string_at(data, w * h * 4)
    _x.XDestroyImage(img)
    return out


def cover(x0, y0, w, h, colour):
    """A plain window of one colour over the rectangle, shown at once; returns its id."""
    win = _x.XCreateSimpleWindow(_display, _root, x0, y0, w, h, 0, 0, colour)
    _x.XMapRaised(_display, win)
    _x.XSync(_display, 0)
    return win


def uncover(win):
    _x.XDestroyWindow(_display, win)
    _x.XSync(_display, 0)
