/* Preloaded into the demo by the whole-process tests of a leak-checking build.
 *
 * The demo's exit handler ends with SDL_Quit, which tears down the GL driver
 * and its threads and unloads it. The leak check at process exit would come
 * after that: it then finds the driver's own allocations without a module to
 * name them, and a thread that is still ending can crash its thread walk. This
 * library wraps SDL_Quit: it runs the leak check first, with everything still in
 * place (the demo has already released its own objects by then), then quits SDL
 * as usual. The demo itself is not changed. */

#define _GNU_SOURCE
#include <dlfcn.h>

void SDL_Quit(void)
{
    void (*leakCheck)(void) = (void (*)(void))dlsym(RTLD_DEFAULT, "__lsan_do_leak_check");
    void (*realQuit)(void) = (void (*)(void))dlsym(RTLD_NEXT, "SDL_Quit");
    if (leakCheck)
        leakCheck();
    if (realQuit)
        realQuit();
}
