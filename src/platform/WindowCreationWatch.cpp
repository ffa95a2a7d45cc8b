#include "platform/WindowCreationWatch.h"

#include <QSocketNotifier>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace {
Display* Dpy(void* display)
{
    return static_cast<Display*>(display);
}

// A watched window may be gone before we ask about it; such errors are
// expected here and must not end the program.
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
int IgnoreGoneWindows(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadMatch)
        return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}
} // namespace

TWindowCreationWatch::TWindowCreationWatch(QObject* parent) : QObject(parent) {}

TWindowCreationWatch::~TWindowCreationWatch()
{
    Stop();
    if (display_)
        XCloseDisplay(Dpy(display_));
}

bool TWindowCreationWatch::Start()
{
    if (!display_) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        display_ = display;
        pidAtom_ = XInternAtom(display, "_NET_WM_PID", False);
        static bool handlerSet = false;
        if (!handlerSet) {
            previousHandler = XSetErrorHandler(IgnoreGoneWindows);
            handlerSet = true;
        }
        notifier_ = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TWindowCreationWatch::ReadEvents);
    }
    Display* display = Dpy(display_);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XFlush(display);
    notifier_->setEnabled(true);
    watching_ = true;
    return true;
}

void TWindowCreationWatch::Stop()
{
    if (!display_ || !watching_)
        return;
    Display* display = Dpy(display_);
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    XFlush(display);
    watching_ = false;
}

void TWindowCreationWatch::ReadEvents()
{
    Display* display = Dpy(display_);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (!watching_)
            continue;
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display))
            WindowCreated(event.xcreatewindow.window);
        else if (event.type == PropertyNotify && event.xproperty.state == PropertyNewValue)
            PropertyChanged(event.xproperty.window, event.xproperty.atom);
    }
}

void TWindowCreationWatch::WindowCreated(unsigned long window)
{
    if (ReportPid(window))
        return;
    // Most programs set their pid just after creating the window.
    XSelectInput(Dpy(display_), window, PropertyChangeMask);
    XFlush(Dpy(display_));
}

void TWindowCreationWatch::PropertyChanged(unsigned long window, unsigned long atom)
{
    if (atom != pidAtom_)
        return;
    XSelectInput(Dpy(display_), window, NoEventMask);
    ReportPid(window);
}

bool TWindowCreationWatch::ReportPid(unsigned long window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(Dpy(display_), window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                                          &count, &after, &data);
    pid_t pid = 0;
    if (status == Success && data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    if (pid <= 0)
        return false;
    if (pid != getpid() && onWindowProcess)
        onWindowProcess(pid);
    return true;
}
