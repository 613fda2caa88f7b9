#pragma once
/* The record of fsync() and rename() calls that SyncOrder.c keeps in a test
 * program, and its switch to make fsync fail. */

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the calls noted so far. With a non-zero errno, every later fsync
 * fails with it (and syncs nothing); with 0 it syncs. */
void syncorder_reset(int failFsyncWith);
/* The calls noted since the last reset, one per line, in order. */
const char* syncorder_calls(void);

#ifdef __cplusplus
}
#endif
