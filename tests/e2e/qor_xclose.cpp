// Asks an X window to close the way a desktop's close button does: a WM_DELETE_WINDOW message.
// (xdotool's windowclose destroys the window instead, which no program sees as a close request.)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qor_xclose WINDOW-ID\n");
        return 2;
    }
    const Window w = Window(std::strtoul(argv[1], nullptr, 0));
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "qor_xclose: cannot open the display\n");
        return 1;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status s = XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    return s ? 0 : 1;
}
