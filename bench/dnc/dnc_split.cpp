// Received text split into one file per program, every program with the same number: the
// worst case for the names (" (2)", " (3)" ...). The time per program must not grow with
// the count: the counter "per_program_us" at 10,000 programs stays within 1.5 times the
// one at 1,000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Store.h"

namespace {

void SplitRepeatedNumbers(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "O0100\r\nG00 X1. Y2.\r\nM30\r\n";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto files = dnc::SplitPrograms(text, "/received/JOB");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(files);
  }
  state.counters["per_program_us"] =
      seconds * 1e6 / static_cast<double>(state.iterations() * count);
}
BENCHMARK(SplitRepeatedNumbers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
