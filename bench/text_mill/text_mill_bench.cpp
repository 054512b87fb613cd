// Engraving a laid-out text: its strokes read from the letters, the toolpath over three
// levels after a zig-zag ramp, and the "Trajectory" graphic written, for the line
// "Kelvor CAM engraves this line." twice and eight times, 5 high. The time per segment of
// the long text should stay within 1.5 times that of the short one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Drawing.h"
#include "HostText.h"
#include "TextPath.h"
#include "TrajectoryGraphic.h"

namespace {

struct Fixture {
  std::shared_ptr<host::Drawing> drawing = host::Drawing::Create();
  host::GraphicPtr text;

  explicit Fixture(int repeats) {
    hosttext::Register();
    std::string line;
    for (int i = 0; i < repeats; ++i) line += "Kelvor CAM engraves this line. ";
    text = drawing->Graphics().Add("TEXT");
    text->Vertices().Add(0, 0, 0, false);
    text->SetProperty("Text", line);
    text->SetProperty("TextHeight", 5.0);
    text->SetProperty("TextMode", int32_t{hosttext::kLettersMode});
    text->Update();
  }
};

Fixture& Text(int repeats) {
  static Fixture shortText(2), longText(8);
  return repeats == 2 ? shortText : longText;
}

textmill::TextPathValues Values() {
  textmill::TextPathValues v;
  v.rapidZ = 5;
  v.clearZ = 1;
  v.toolDiameter = 0.5;
  v.levels = {-0.2, -0.4, -0.6};
  v.zigZag = true;
  return v;
}

struct Run {
  double seconds = 0;
  int32_t segments = 0;
};

// One engraving: strokes, path and graphic, timed together.
Run Engrave(int repeats) {
  Fixture& f = Text(repeats);
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<geometry::Contour> strokes(1);
  textmill::ReadTextContour(*f.text, strokes[0]);
  geometry::Contour path;
  benchmark::DoNotOptimize(textmill::MakeTextPath(strokes, Values(), path));
  host::GraphicPtr graphic = enginekit::WriteTrajectoryGraphic(path, *f.drawing, {});
  const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
  if (graphic) graphic->Delete();
  return {dt.count(), path.NumSegm};
}

void BM_Engrave(benchmark::State& state) {
  const int repeats = static_cast<int>(state.range(0));
  Run run;
  for (auto _ : state) run = Engrave(repeats);
  state.counters["segments"] = run.segments;
  state.counters["us_per_segment"] = run.seconds / run.segments * 1e6;
}
BENCHMARK(BM_Engrave)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// The parts alone.
void BM_ReadTextContour(benchmark::State& state) {
  Fixture& f = Text(static_cast<int>(state.range(0)));
  geometry::Contour strokes;
  for (auto _ : state) textmill::ReadTextContour(*f.text, strokes);
  state.counters["segments"] = strokes.NumSegm;
}
BENCHMARK(BM_ReadTextContour)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_MakeTextPath(benchmark::State& state) {
  Fixture& f = Text(static_cast<int>(state.range(0)));
  std::vector<geometry::Contour> strokes(1);
  textmill::ReadTextContour(*f.text, strokes[0]);
  geometry::Contour path;
  for (auto _ : state) benchmark::DoNotOptimize(textmill::MakeTextPath(strokes, Values(), path));
  state.counters["segments"] = path.NumSegm;
}
BENCHMARK(BM_MakeTextPath)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// Both texts in one run, and the ratio of their times per segment (the target is at most 1.5).
void BM_PerSegmentRatio(benchmark::State& state) {
  double ratio = 0;
  Run small, large;
  for (auto _ : state) {
    small = Engrave(2);
    large = Engrave(8);
    ratio = (large.seconds / large.segments) / (small.seconds / small.segments);
  }
  state.counters["segments_short"] = small.segments;
  state.counters["segments_long"] = large.segments;
  state.counters["ratio_long_to_short"] = ratio;
}
BENCHMARK(BM_PerSegmentRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
