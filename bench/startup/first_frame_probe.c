// Start-up probe, preloaded into the program by scripts/startup_bench.sh:
// prints, in milliseconds since STARTUP_PROBE_T0 (the wall clock in seconds the
// script took just before starting the program), when the loader was done
// (this library's constructor), when main began, when QApplication's
// constructor began, opened the X connection and returned, when the event
// loop began and when the first frame was put on the screen; then ends the
// program, unless STARTUP_PROBE_STAY is set.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double t0;
static int stay;
static int painted;

static double since_t0(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6 - t0;
}

// The library the symbol really lives in: the platform plugin loads the xcb
// libraries privately, so they are not found past this one in the global
// scope.
static void* real_symbol(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    void* symbol = handle != NULL ? dlsym(handle, name) : NULL;
    if (symbol == NULL) {
        fprintf(stderr, "startup-probe: %s not found in %s\n", name, library);
        _exit(70);
    }
    return symbol;
}

static void mark(const char* what) {
    fprintf(stderr, "startup-probe %s %.1f\n", what, since_t0());
}

__attribute__((constructor)) static void probe_init(void) {
    const char* start = getenv("STARTUP_PROBE_T0");
    t0 = start != NULL ? atof(start) * 1e3 : 0.0;
    stay = getenv("STARTUP_PROBE_STAY") != NULL;
    mark("loaded");
}

typedef int (*main_fn)(int, char**, char**);
static main_fn real_main;

static int probed_main(int argc, char** argv, char** envp) {
    mark("main");
    return real_main(argc, argv, envp);
}

int __libc_start_main(main_fn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
    typedef int (*start_fn)(main_fn, int, char**, void (*)(void), void (*)(void), void (*)(void),
                            void*);
    start_fn real = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
    real_main = main;
    return real(probed_main, argc, argv, init, fini, rtld_fini, stack_end);
}

// QApplication's constructor (platform plugin, fonts, style) and the start
// of the event loop.
void _ZN12QApplicationC1ERiPPci(void* self, int* argc, char** argv, int flags) {
    typedef void (*ctor_fn)(void*, int*, char**, int);
    ctor_fn real = (ctor_fn)dlsym(RTLD_NEXT, "_ZN12QApplicationC1ERiPPci");
    mark("qapplication");
    real(self, argc, argv, flags);
    mark("qapplication-done");
}

int _ZN16QCoreApplication4execEv(void) {
    typedef int (*exec_fn)(void);
    exec_fn real = (exec_fn)dlsym(RTLD_NEXT, "_ZN16QCoreApplication4execEv");
    mark("event-loop");
    return real();
}

// The X connection: QApplication's platform plugin opens it.
void* xcb_connect(const char* display, int* screen) {
    typedef void* (*connect_fn)(const char*, int*);
    connect_fn real = (connect_fn)real_symbol("libxcb.so.1", "xcb_connect");
    mark("x-connect");
    return real(display, screen);
}

static void first_frame(void) {
    if (painted)
        return;
    painted = 1;
    mark("first-frame");
    if (!stay)
        _exit(0);
}

// The window's image reaches the server through one of these, shared
// memory first.
typedef struct {
    unsigned int sequence;
} cookie;

cookie xcb_shm_put_image(void* c, uint32_t drawable, uint32_t gc, uint16_t total_width,
                         uint16_t total_height, uint16_t src_x, uint16_t src_y, uint16_t src_width,
                         uint16_t src_height, int16_t dst_x, int16_t dst_y, uint8_t depth,
                         uint8_t format, uint8_t send_event, uint32_t shmseg, uint32_t offset) {
    typedef cookie (*put_fn)(void*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                             uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t,
                             uint32_t, uint32_t);
    put_fn real = (put_fn)real_symbol("libxcb-shm.so.0", "xcb_shm_put_image");
    cookie r = real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height,
                    dst_x, dst_y, depth, format, send_event, shmseg, offset);
    first_frame();
    return r;
}

cookie xcb_put_image(void* c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                     uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad, uint8_t depth,
                     uint32_t data_len, const uint8_t* data) {
    typedef cookie (*put_fn)(void*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t,
                             int16_t, uint8_t, uint8_t, uint32_t, const uint8_t*);
    put_fn real = (put_fn)real_symbol("libxcb.so.1", "xcb_put_image");
    cookie r =
        real(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
    first_frame();
    return r;
}
