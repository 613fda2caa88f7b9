/* Preloaded into the demo by the whole-process tests of a leak-checking build.
 *
 * The demo's exit handler quits SDL, which unloads the GL driver. The leak
 * checker runs after that, finds the driver's own start-up allocations without
 * a module to name, and no suppression can match them. This library wraps
 * SDL_Quit: it first keeps every loaded library mapped until the process ends,
 * then quits SDL as usual. The demo itself is not changed. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stddef.h>

static int pinLibrary(struct dl_phdr_info* info, size_t size, void* data)
{
    (void)size;
    (void)data;
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void SDL_Quit(void)
{
    void (*realQuit)(void) = (void (*)(void))dlsym(RTLD_NEXT, "SDL_Quit");
    dl_iterate_phdr(pinLibrary, NULL);
    if (realQuit)
        realQuit();
}
