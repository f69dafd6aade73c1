#include <benchmark/benchmark.h>

// Every benchmark file registers its own cases; this is the one entry point.
BENCHMARK_MAIN();
