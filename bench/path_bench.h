// The benchmarks of each arithmetic path, built from the same source once
// per path (bench/path_bench.cpp).
#pragma once

namespace bench {
namespace x87 {
void RegisterPathBenchmarks();
}
namespace integer {
void RegisterPathBenchmarks();
}
}  // namespace bench
