#pragma once

// Heap allocations made by this process so far (the benchmarks replace the global
// operator new to count them).
namespace bench {
long long Allocations();
}  // namespace bench
