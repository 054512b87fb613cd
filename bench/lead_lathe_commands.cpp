// The lead command on a long open contour: one pick (the style form answered) and one side
// click through the scripted host on a zig-zag of 1,000 and of 10,000 lines. The command
// reads the contour, adds both leads and writes it back under its ID; its time per segment
// must not grow with the contour: the run prints both times and the ratio of the times per
// segment, which must stay at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "CommandDrawing.h"
#include "HostBuilders.h"
#include "InOutPath.h"
#include "LeadForm.h"
#include "ScriptedHost.h"

namespace {

using Clock = std::chrono::steady_clock;

inline constexpr int kSmallSegments = 1000, kLargeSegments = 10000;
inline constexpr const char* kLeadPath = "&CAM|&Contours|&Add Lead In/Lead Out";

// Seconds for one pick and side click on a zig-zag of `segments` lines.
double LeadAdditionSeconds(int segments) {
  leadcmd::RegisterNcLeadPathCmd();
  host::testing::ScriptedHost host;
  auto d = host::testing::NewMillimetreDrawing(host);
  host::testing::PolylineBuilder zigzag(d->Graphics());
  zigzag.MoveTo(0, 0);
  for (int i = 1; i <= segments; ++i) zigzag.LineTo(i, i % 2);
  const int32_t id = zigzag.Graphic()->ID();
  host.SetView(800, 600, 0.01, {0, 0, 0});
  host.Register(leadcmd::kProgId);
  host.Run(kLeadPath);
  host.Messages().QueueFormAnswer(ui::IDOK, {{leadcmd::kStyleGroup, leadcmd::kArcOption}});
  const auto start = Clock::now();
  host.Click(host::Point3{0.5, 0.5, 0});
  host.Click(host::Point3{0, 1, 0});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (d->GraphicByID(id)->Vertices().Count() != segments + 7) throw std::runtime_error("no leads were added");
  host.Escape();
  return seconds;
}

void BM_LeadAddition(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small = LeadAdditionSeconds(kSmallSegments);
    large = LeadAdditionSeconds(kLargeSegments);
  }
  const double ratio = (large / kLargeSegments) / (small / kSmallSegments);
  state.counters["ms_1000"] = small * 1e3;
  state.counters["ms_10000"] = large * 1e3;
  state.counters["per_segment_ratio"] = ratio;
  if (ratio > 2) state.SkipWithError("the lead addition's time per segment grows with the contour: ratio above 2");
}

BENCHMARK(BM_LeadAddition)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
