#pragma once
// DEMO_CHECK(condition, "how to fix it"): a precondition that a caller can
// break. Unlike assert() it stays in every build type (the demo is built with
// NDEBUG): a broken precondition prints where and how to fix it, then aborts,
// instead of crashing somewhere further on.

#include <cstdio>
#include <cstdlib>

#define DEMO_CHECK(condition, message)                                                                       \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: %s: %s\n", __FILE__, __LINE__, #condition, message);                \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
