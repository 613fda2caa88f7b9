/* Preloaded into the capture by its tests, to stand for an FFmpeg built
 * without one of the encoders the capture needs: avcodec_find_encoder_by_name
 * finds nothing for the name in CAPTURE_TEST_HIDDEN_ENCODER and asks FFmpeg
 * for every other name. The capture itself is not changed. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

const void* avcodec_find_encoder_by_name(const char* name)
{
    const char* hidden = getenv("CAPTURE_TEST_HIDDEN_ENCODER");
    if (hidden && name && strcmp(hidden, name) == 0)
        return NULL;
    const void* (*find)(const char*)
        = (const void* (*)(const char*))dlsym(RTLD_NEXT, "avcodec_find_encoder_by_name");
    return find ? find(name) : NULL;
}
