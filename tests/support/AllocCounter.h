#pragma once
// Counts the calls of operator new made by the calling thread while a counter
// is alive, to prove that a code path allocates nothing.
//
//   AllocCounter counter;
//   fht.spectrum(block);
//   EXPECT_EQ(counter.count(), 0u);

#include <cstddef>

class AllocCounter {
public:
    AllocCounter();
    ~AllocCounter();
    // Allocations made by this thread since the counter was made.
    std::size_t count() const;

private:
    std::size_t start;
};
