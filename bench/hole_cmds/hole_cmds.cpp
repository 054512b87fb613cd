// Drilling Finish over 100 and over 1,000 picked centres, in one run: the time per centre
// at 1,000 divided by that at 100 is printed as "ratio", which should stay at most 2. A
// Finish that visits every centre once per centre (a search of the picks for each pick,
// say) grows the ratio with the count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "Drill.h"
#include "DrillingCmd.h"
#include "HoleJob.h"

namespace {

constexpr const char* kDrillingPath = "&CAM|&Functions|&Drilling";
// The centres stand on a grid of this pitch inside the 80 x 60 view.
constexpr double kGridPitch = 1.5;
constexpr int32_t kGridColumns = 40;

void RegisterDrilling() {
  drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
  drillingcmd::RegisterNcDrillingCmd();
}

// Seconds of one Finish over `count` centres picked by clicks.
double FinishSeconds(int32_t count) {
  cmdkit::testing::HoleDriver run(kDrillingPath, drillingcmd::kProgId, RegisterDrilling);
  run.host.Run(kDrillingPath);
  for (int32_t i = 0; i < count; ++i) {
    const double x = -30 + (i % kGridColumns) * kGridPitch, y = -20 + (i / kGridColumns) * kGridPitch;
    run.host.Click(host::Point3{x, y, 0}, host::kButtonLeft, 0, true);
  }
  const auto start = std::chrono::steady_clock::now();
  run.Choose("Finish");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (run.Operations() != 1) throw std::runtime_error("the drilling Finish made no operation");
  return seconds;
}

void BM_DrillingFinishPerCentre(benchmark::State& state) {
  for (auto _ : state) {
    const double small = FinishSeconds(100), large = FinishSeconds(1000);
    const double perSmall = small / 100, perLarge = large / 1000;
    state.counters["finish_ms_N100"] = small * 1e3;
    state.counters["finish_ms_N1000"] = large * 1e3;
    state.counters["us_per_centre_N100"] = perSmall * 1e6;
    state.counters["us_per_centre_N1000"] = perLarge * 1e6;
    state.counters["ratio"] = perLarge / perSmall;
  }
}
BENCHMARK(BM_DrillingFinishPerCentre)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
