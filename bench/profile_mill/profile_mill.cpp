// The profile-milling engine over long contours: DoMill on a part without a blank (so no
// body is built) along one closed polyline of N vertices on a circle of radius 1,000, every
// second edge 5e-6 long so that half the cuts are short lines the engine drops; 4 levels and
// a plunge. This covers reading the contour, building the path, removing the short lines,
// dropping the home links and writing the "Trajectory" graphic. It reports the time per
// toolpath move at N = 5,000 and N = 20,000 and their ratio, which should stay within 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

#include "Application.h"
#include "MessageSink.h"
#include "Mill.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

struct Job {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
  host::GraphicPtr contour;
};

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

Job MakeJob(int n) {
  jobstore::RegisterNcJobStore();
  profilemill::RegisterNcMilling(com::ObjectFactory::Instance());
  Job j;
  j.drawing = host::Application::Instance()->NewDrawing();
  j.drawing->Properties().Set("LinearUnitName", Variant("mm"));
  j.store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", Variant("Ring"));
  part = j.store->InsertPart(part);
  j.store->SelectPartByID(part->ID(), true);
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  j.store->AddToolSet(ts);
  ts = j.store->GetToolSet();
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  tool->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
  tool->SetPropByName("Diameter", Variant(10.0));
  tool->SetPropByName("Measure", Variant("mm"));
  ts->AddTool(tool);
  // N vertices in pairs: a long chord, then a 5e-6 step along the circle.
  j.contour = j.drawing->Graphics().Add("WFW50Polyline");
  const int pairs = n / 2;
  const double R = 1000, tiny = 5e-6 / R;
  for (int k = 0; k < pairs; ++k) {
    const double a = 2 * M_PI * k / pairs;
    j.contour->Vertices().Add(R * std::cos(a), R * std::sin(a), 0, k != 0);
    j.contour->Vertices().Add(R * std::cos(a + tiny), R * std::sin(a + tiny), 0, true);
  }
  j.contour->Vertices().Close();
  return j;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Seconds per toolpath move of one DoMill, and the moves it made.
double MillOnce(Job& j, int32_t& moves) {
  // The engine and the store work in the active drawing.
  host::Application::Instance()->SetActiveDrawing(j.drawing);
  auto e = Create<profilemill::Mill>(profilemill::kProgId);
  e->SetParameter("ToolNumber", Variant(int32_t{1}));
  e->SetParameter("RapidZPlane", Variant(20.0));
  e->SetParameter("ClearPlaneHeight", Variant(2.0));
  e->SetParameter("MaterialZTop", Variant(0.0));
  e->SetParameter("FinalZDepth", Variant(-8.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(2.0));
  e->SetParameter("CAM_MillEntryMethod", Variant("Plunge"));
  auto set = j.drawing->CreateGraphicSet();
  set->AddGraphic(j.contour);
  auto bs = e->CreateBlockSet(*set);
  if (!bs) return -1;
  const double t0 = ThreadSeconds();
  const bool ok = e->DoMill(*bs);
  const double dt = ThreadSeconds() - t0;
  moves = 0;
  if (auto t = bs->GetGraphic()->Graphics().Find("Trajectory"))
    for (int32_t i = 0; i < t->Graphics().Count(); ++i)
      moves += std::max<int32_t>(0, t->Graphics().Item(i)->Vertices().Count() - 1);
  bs->GetGraphic()->Delete();
  return ok && moves > 0 ? dt / moves : -1;
}

// Both sizes in every iteration; the best time of each counts, so that a run the machine
// interrupted does not.
void BM_ProfileMillPerMove(benchmark::State& state) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  Job small = MakeJob(5000), large = MakeJob(20000);
  double bestSmall = 1e30, bestLarge = 1e30;
  int32_t movesSmall = 0, movesLarge = 0;
  for (auto _ : state) {
    const double a = MillOnce(small, movesSmall), b = MillOnce(large, movesLarge);
    if (a <= 0 || b <= 0) {
      state.SkipWithError("the operation failed");
      break;
    }
    bestSmall = std::min(bestSmall, a);
    bestLarge = std::min(bestLarge, b);
  }
  state.counters["moves_5000"] = movesSmall;
  state.counters["moves_20000"] = movesLarge;
  state.counters["us_per_move_5000"] = bestSmall * 1e6;
  state.counters["us_per_move_20000"] = bestLarge * 1e6;
  state.counters["ratio"] = bestLarge / bestSmall;
  for (auto* j : {&small, &large}) host::Application::Instance()->CloseDrawing(j->drawing);
}
BENCHMARK(BM_ProfileMillPerMove)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
