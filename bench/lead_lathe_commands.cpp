// Two commands on large inputs, each time per piece checked not to grow with the input (the
// run prints both times and their ratio per piece, which must stay at most 2):
// - the lead command: the side click that adds both leads to a picked zig-zag of 1,000 and
//   of 10,000 lines and writes it back under its ID (the pick before it is not timed);
// - the lathe polyline edit command: "Polyline Setup" on a lathe polyline of 100 and of
//   1,000 rows (lines and arcs) whose grid is confirmed unchanged, read and rewritten.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "CommandDrawing.h"
#include "HostBuilders.h"
#include "InOutPath.h"
#include "KitJob.h"
#include "LatheProfileEdit.h"
#include "LeadForm.h"
#include "ObjectFactory.h"
#include "ScriptedHost.h"
#include "SetupLink.h"
#include "StatusPolls.h"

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
  host.Click(host::Point3{0.5, 0.5, 0});
  const auto start = Clock::now();
  host.Click(host::Point3{0, 1, 0});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (d->GraphicByID(id)->Vertices().Count() != segments + 9) throw std::runtime_error("no leads were added");
  host.Escape();
  return seconds;
}

// Times `run` on the small and the large input and reports both and the ratio of the times
// per piece, failing the run when it is above 2.
// Times `run` on the small and the large input (the best of the iterations, so a cold
// start or another process does not count) and reports both and the ratio of the times per
// piece, failing the run when it is above 2.
void TimeTwoSizes(benchmark::State& state, double (*run)(int), int small, int large, const char* what) {
  double smallSeconds = 1e9, largeSeconds = 1e9;
  for (auto _ : state) {
    smallSeconds = std::min(smallSeconds, run(small));
    largeSeconds = std::min(largeSeconds, run(large));
  }
  const double ratio = (largeSeconds / large) / (smallSeconds / small);
  state.counters["ms_" + std::to_string(small)] = smallSeconds * 1e3;
  state.counters["ms_" + std::to_string(large)] = largeSeconds * 1e3;
  state.counters["per_piece_ratio"] = ratio;
  std::printf("%s: %.3f ms for %d, %.3f ms for %d, ratio per piece %.2f\n", what, smallSeconds * 1e3, small,
              largeSeconds * 1e3, large, ratio);
  if (ratio > 2) state.SkipWithError((std::string(what) + ": the time per piece grows with the input").c_str());
}

void BM_LeadAddition(benchmark::State& state) {
  TimeTwoSizes(state, LeadAdditionSeconds, kSmallSegments, kLargeSegments, "lead addition");
}

BENCHMARK(BM_LeadAddition)->Unit(benchmark::kMillisecond)->Iterations(3);

inline constexpr int kSmallRows = 100, kLargeRows = 1000;
inline constexpr const char* kEditPath = "&CAM|&Contours|&Edit Lathe Polyline";

// The setup object with a grid that the user confirms unchanged.
class ConfirmingGrid : public com::Object {
 public:
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override {
    if (name != "DoLathePolylineSetup") return com::Object::Invoke(name, kind, args);
    args[3] = com::Variant(true);
    return {};
  }
};

// Seconds for one "Polyline Setup" on a lathe polyline of `rows` rows: lines and
// counter-clockwise quarter arcs in turn.
double EditRewriteSeconds(int rows) {
  com::ObjectFactory::ScopedRegistration grid(cmdkit::kSetupProgId, "",
                                              [] { return std::make_shared<ConfirmingGrid>(); });
  latheedit::RegisterNcLatheProfileEditCmd();
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  d->Properties().Set("TileMode", int16_t{1});
  cmdkit::testing::BuildKitJob(*d, {.controlKind = cmdkit::kLatheControlKind});
  auto polyline = d->Graphics().Add("WFW50Polyline");
  auto& v = polyline->Vertices();
  v.Add(0, 0, 0);
  for (int i = 1; i < rows; ++i) {
    const double x = 2.0 * i;
    if (i % 2) {
      v.Add(x, 0, 0);
    } else {
      v.Add(x - 2, 2, 0, true, true, true);  // centre of the quarter arc from (x - 2, 0)
      v.Add(x, 2, 0, true, true, true);      // its quarter point, which is its end
      v.Add(x, 2, 0);
    }
  }
  double seconds = 0;
  {
    host::testing::ScriptedHost host;
    host.AdoptDrawing(d);
    host.SetView(800, 600, 0.01, {1, 0, 0});
    host.Register(latheedit::kProgId);
    host.Run(kEditPath);
    host.Click(host::Point3{1, 0, 0});
    host.RightClick(host::Point3{1, -2, 0});
    const auto start = Clock::now();
    host.ChooseLocalMenu(latheedit::kPolylineSetupItem);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (d->UndoName() != "Edit Lathe Polyline Contour") throw std::runtime_error("the polyline was not rewritten");
    host.Escape();
  }
  app->CloseDrawing(d);
  return seconds;
}

void BM_LathePolylineEdit(benchmark::State& state) {
  TimeTwoSizes(state, EditRewriteSeconds, kSmallRows, kLargeRows, "lathe polyline edit");
}

BENCHMARK(BM_LathePolylineEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
