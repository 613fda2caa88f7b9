// The FHT tests once more, on the analyser's portable code path: FHT.cpp is
// compiled into this program with FHT_SCALAR defined, which turns its SSE2
// forms off (as on a processor without SSE2). This program's own copy of the
// class stands in for the one in the demo library, which the linker then
// leaves out. Everything the tests check, bit-for-bit agreement with the plain
// recursion first of all, holds for this path as well.

#define FHT_SCALAR 1
#include "FHT.cpp"

#include "FHT_test.cpp"
