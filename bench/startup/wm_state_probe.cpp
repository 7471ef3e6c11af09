// Starts a program and reports, on one line, the milliseconds from its exec
// until the window manager sets WM_STATE on one of its top-level windows,
// then its resident memory (Rss and Pss, kB, from /proc/PID/smaps_rollup)
// one second later. Ends the program with SIGTERM.
//
// Usage: wm_state_probe PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool HasProperty(Display* display, Window window, Atom property) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data);
    if (data != nullptr) XFree(data);
    return status == Success && type != None;
}

long SmapsField(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string name;
    long value;
    while (in >> name) {
        if (name == std::string(field) + ":" && in >> value) return value;
        in.ignore(1 << 20, '\n');
    }
    return -1;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows may vanish under us

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    double elapsed = -1;
    while (elapsed < 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            const Window w = event.xcreatewindow.window;
            XSelectInput(display, w, PropertyChangeMask);
            if (HasProperty(display, w, wmState)) elapsed = NowMs() - start;  // set before we listened
        } else if (event.type == PropertyNotify && event.xproperty.atom == wmState &&
                   event.xproperty.state == PropertyNewValue) {
            elapsed = NowMs() - start;
        }
    }
    sleep(1);
    const long rss = SmapsField(pid, "Rss"), pss = SmapsField(pid, "Pss");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf("%.1f %ld %ld\n", elapsed, rss, pss);
    XCloseDisplay(display);
    return 0;
}
