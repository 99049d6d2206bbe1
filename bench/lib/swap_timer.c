// Measuring aid, not part of the game: preloaded into a windowed run, it notes when each
// SDL_GL_SwapWindow returns and writes the times (ms, one a line) to $SWAP_OUT at exit. It times
// any build the same way, one without --frame-stats' present interval too:
//   cc -O2 -shared -fPIC -o swap_timer.so bench/lib/swap_timer.c -ldl
//   SWAP_OUT=swaps.txt LD_PRELOAD=./swap_timer.so build/release/crumble --autoplay ...
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static double* ts;
static size_t n, cap;
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
void SDL_GL_SwapWindow(void* w) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(w);
    if (n == cap) {
        cap = cap ? cap * 2 : 4096;
        ts = realloc(ts, cap * sizeof *ts);
    }
    ts[n++] = now();
}
__attribute__((destructor)) static void dump(void) {
    const char* o = getenv("SWAP_OUT");
    if (!o || !n) return;
    FILE* f = fopen(o, "w");
    if (!f) return;
    for (size_t i = 0; i < n; i++) fprintf(f, "%.3f\n", ts[i]);
    fclose(f);
}
