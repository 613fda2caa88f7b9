/* Linked into OutputFile_test in place of the C library's fsync() and rename():
 * a definition in the program itself wins over the shared C library's, for the
 * capture's code linked into the same program. Each call is noted, in order, as
 * one line: "fsync <path of the descriptor>" or "rename <from> <to>", and then
 * passed on to the C library; fsync can be made to fail instead, without
 * syncing, with a chosen errno. Single-threaded use. */

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "SyncOrder.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static char calls[8192];
static int fsyncError;

static void note(const char* format, ...)
{
    const size_t used = strlen(calls);
    va_list args;
    va_start(args, format);
    vsnprintf(calls + used, sizeof calls - used, format, args);
    va_end(args);
}

void syncorder_reset(int failFsyncWith)
{
    calls[0] = '\0';
    fsyncError = failFsyncWith;
}

const char* syncorder_calls(void) { return calls; }

int fsync(int fd)
{
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length < 0 ? 0 : length] = '\0';
    note("fsync %s\n", path);
    if (fsyncError != 0) {
        errno = fsyncError;
        return -1;
    }
    int (*next)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return next(fd);
}

int rename(const char* from, const char* to)
{
    note("rename %s %s\n", from, to);
    int (*next)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    return next(from, to);
}
