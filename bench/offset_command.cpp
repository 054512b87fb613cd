// The offset command on a large contour: one pick and one side click through the scripted
// host on the closed ring of the offset benchmark, of 1,000 and of 10,000 segments (sides of
// equal length). The command reads the contour, offsets it and writes the offset; its time
// per segment must not grow with the contour: the run prints both times and the ratio of
// the times per segment, which must stay at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "ContourGraphic.h"
#include "InitOffset.h"
#include "RingFixture.h"
#include "ScriptedHost.h"

namespace {

using Clock = std::chrono::steady_clock;

inline constexpr int kSmallSegments = 1000, kLargeSegments = 10000;
inline constexpr const char* kPath = "&CAM|&Contours|&Offset";

// Seconds for one pick and side click on the ring of `segments` segments.
double PickAndSideSeconds(int segments) {
  offsetcmd::RegisterNcContourOffsetCmd();
  host::testing::ScriptedHost host;
  auto d = host.NewDrawing();
  d->Properties().Set("TileMode", int16_t{1});
  d->Properties().Set("LinearUnitName", "mm");
  // Each side is a line and a half circle; the radius grows with the sides, so every side
  // keeps its length.
  const int sides = segments / 2;
  const double radius = sides;
  geometry::Contour ring = geometry::bench::MakeRing(0, 0, sides, radius);
  cmdkit::WriteContourGraphic(ring, d->Graphics(), cmdkit::ContourGraphicPreset::ForContourOffsetCmd());
  host.SetView(800, 600, 0.01, {radius, 0, 0});
  host.Register(offsetcmd::kProgId);
  host.Run(kPath);
  host.Messages().QueueFormAnswer(ui::IDOK, {{offsetcmd::kValueBox, "2"}});
  const auto start = Clock::now();
  host.Click(host::Point3{radius, 0, 0});
  host.Click(host::Point3{radius + 1, 0, 0});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  auto& command = dynamic_cast<offsetcmd::InitOffset&>(*host.App().Tools().Find(kPath)->Command());
  if (command.PendingOffsets().size() != 1) throw std::runtime_error("no offset was made");
  host.Escape();
  return seconds;
}

void BM_OffsetCommandPickAndSide(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small = PickAndSideSeconds(kSmallSegments);
    large = PickAndSideSeconds(kLargeSegments);
  }
  const double ratio = (large / kLargeSegments) / (small / kSmallSegments);
  state.counters["ms_1000"] = small * 1e3;
  state.counters["ms_10000"] = large * 1e3;
  state.counters["per_segment_ratio"] = ratio;
  if (ratio > 2) state.SkipWithError("the command's time per segment grows with the contour: ratio above 2");
}

BENCHMARK(BM_OffsetCommandPickAndSide)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
