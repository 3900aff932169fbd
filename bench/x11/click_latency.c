// Times what a user sees under X: sends one pointer or key event through the
// XTest extension, then polls a watched screen rectangle until it changes.
// Prints the milliseconds from the event to the first change (-1: none within
// the wait). A small rectangle keeps each poll near 0.1 ms; polling the whole
// screen costs about 90 ms per frame under Xvfb and would hide the latency.
//
//   click_latency click X Y | move X Y | key KEYSYM [ctrl]
//   environment: WATCH=x,y,w,h (default: the whole screen), WAIT_MS (1500)
//
// libXtst is opened at run time, so only libX11's headers are needed to build.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*fake_button_fn)(Display*, unsigned int, Bool, unsigned long);
typedef int (*fake_motion_fn)(Display*, int, int, int, unsigned long);
typedef int (*fake_key_fn)(Display*, unsigned int, Bool, unsigned long);

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static unsigned long hash_rect(Display* d, Window root, int x, int y, int w, int h) {
    XImage* im = XGetImage(d, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!im)
        return 0;
    unsigned long s = 1469598103934665603UL;
    const unsigned char* p = (const unsigned char*)im->data;
    size_t n = (size_t)im->bytes_per_line * (size_t)h;
    for (size_t i = 0; i < n; ++i)
        s = (s ^ p[i]) * 1099511628211UL;
    XDestroyImage(im);
    return s;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s click X Y | move X Y | key KEYSYM [ctrl]\n", argv[0]);
        return 2;
    }
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!xtst) {
        fprintf(stderr, "cannot open libXtst.so.6: %s\n", dlerror());
        return 2;
    }
    fake_button_fn fake_button = (fake_button_fn)dlsym(xtst, "XTestFakeButtonEvent");
    fake_motion_fn fake_motion = (fake_motion_fn)dlsym(xtst, "XTestFakeMotionEvent");
    fake_key_fn fake_key = (fake_key_fn)dlsym(xtst, "XTestFakeKeyEvent");
    Display* d = XOpenDisplay(NULL);
    if (!d || !fake_button || !fake_motion || !fake_key) {
        fprintf(stderr, "no display or no XTest\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    int x = 0, y = 0, w = DisplayWidth(d, 0), h = DisplayHeight(d, 0);
    const char* watch = getenv("WATCH");
    if (watch && sscanf(watch, "%d,%d,%d,%d", &x, &y, &w, &h) != 4) {
        fprintf(stderr, "WATCH must be x,y,w,h\n");
        return 2;
    }
    const char* wait_env = getenv("WAIT_MS");
    double wait_ms = wait_env ? atof(wait_env) : 1500.0;

    unsigned long before = hash_rect(d, root, x, y, w, h);
    double t0 = now_ms();
    if (!strcmp(argv[1], "click") || !strcmp(argv[1], "move")) {
        if (argc < 4)
            return 2;
        fake_motion(d, 0, atoi(argv[2]), atoi(argv[3]), 0);
        if (!strcmp(argv[1], "click")) {
            fake_button(d, 1, True, 0);
            fake_button(d, 1, False, 0);
        }
    } else if (!strcmp(argv[1], "key")) {
        KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
        KeyCode key = XKeysymToKeycode(d, XStringToKeysym(argv[2]));
        int with_ctrl = argc > 3 && !strcmp(argv[3], "ctrl");
        if (with_ctrl)
            fake_key(d, ctrl, True, 0);
        fake_key(d, key, True, 0);
        fake_key(d, key, False, 0);
        if (with_ctrl)
            fake_key(d, ctrl, False, 0);
    } else {
        return 2;
    }
    XFlush(d);
    double first = -1;
    while (now_ms() - t0 < wait_ms) {
        if (hash_rect(d, root, x, y, w, h) != before) {
            first = now_ms() - t0;
            break;
        }
        usleep(200);
    }
    printf("%.1f\n", first);
    XCloseDisplay(d);
    return 0;
}
