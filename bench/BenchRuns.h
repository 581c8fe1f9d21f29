#pragma once
// Every benchmark also runs in the normal test run, briefly (KV_BENCH_QUICK set by its test):
// there it only has to prove it still builds and works, so its counts shrink to a few.
#include <cstdlib>

namespace kv::bench {

inline bool QuickRun() { return std::getenv("KV_BENCH_QUICK") != nullptr; }

// full by hand, quick in the test run.
inline int Runs(int full, int quick = 2) { return QuickRun() ? quick : full; }

}  // namespace kv::bench
