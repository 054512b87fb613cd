// The join-polyline command end to end: a 40 x 30 rectangle drawn as four lines and a
// rounded corner, joined by one scripted click into one closed CAM contour, pocketed with
// T1 (a 6 mm flat end mill) of the example job, saved, written by
// `kcam gcode --control LINUXCNC`, read back by LinuxCNC's interpreter and judged by the
// machining check: no gouge, final depth reached.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostBuilders.h"
#include "KcamRun.h"
#include "PocketJob.h"
#include "PocketProgram.h"
#include "JoinBuild.h"
#include "Polyline.h"

namespace {

using namespace kcamtest;
using namespace cmdkit::testing;

inline constexpr double kCornerRadius = 5;

// The example job with its rectangle redrawn as loose lines and an arc at (x1, y1).
struct JoinDriver {
  JoinDriver() : job(MakePocketJob()) {
    job.rectangle->Delete();
    auto& g = job.drawing->Graphics();
    host::testing::AddLine(g, {kPocketX0, kPocketY0}, {kPocketX1, kPocketY0});
    host::testing::AddLine(g, {kPocketX1, kPocketY0}, {kPocketX1, kPocketY1 - kCornerRadius});
    host::testing::AddArc(g, kPocketX1 - kCornerRadius, kPocketY1 - kCornerRadius, kCornerRadius, 0, M_PI / 2);
    host::testing::AddLine(g, {kPocketX1 - kCornerRadius, kPocketY1}, {kPocketX0, kPocketY1});
    host::testing::AddLine(g, {kPocketX0, kPocketY1}, {kPocketX0, kPocketY0});
    host.RecordPaletteEvents();
    job.drawing->Properties().Set("PaperLinearUnitName3", "mm");
    job.drawing->Properties().Set("TileMode", int16_t{1});
    host.AdoptDrawing(job.drawing);
    host.SetView(800, 600, 0.1, {50, 25, 0});
    joincmd::RegisterNcContourJoinCmd();
    host.Register(joincmd::kProgId);
  }
  ~JoinDriver() { job.app->CloseDrawing(job.drawing); }

  std::vector<host::GraphicPtr> Contours() const {
    std::vector<host::GraphicPtr> out;
    for (const auto& g : job.drawing->Graphics().Live())
      if (g->Name() == joincmd::kContourName) out.push_back(g);
    return out;
  }

  host::testing::ScriptedHost host;
  PocketJob job;
};

fs::path SaveJoinedPocket() {
  JoinDriver run;
  EXPECT_TRUE(run.host.Run(joincmd::kMenuPath));
  run.host.Click(host::Point3{50, kPocketY0, 0});
  const auto contours = run.Contours();
  EXPECT_EQ(contours.size(), 1u);
  if (contours.size() != 1) return {};
  const auto& v = contours[0]->Vertices().Data();
  EXPECT_DOUBLE_EQ(v.front().x, v.back().x);
  EXPECT_DOUBLE_EQ(v.front().y, v.back().y);
  auto engine = std::dynamic_pointer_cast<engines::OperationEngine>(
      com::ObjectFactory::Instance().Create(pocketmill::kProgId));
  auto result = cmdkit::CommitOperation(run.job.drawing, *engine, *run.job.store, run.host.AppPtr(),
                                        PocketRequest(contours[0]));
  EXPECT_TRUE(std::holds_alternative<cmdkit::CommittedOperation>(result));
  fs::path path = Scratch() / "join-pocket.kcd";
  run.job.drawing->Save(path);
  return path;
}

// The moves are held to the rectangle; its rounded corner is not cut square, so material
// left there is not judged.
TEST(KcamJoinPocket, TheJoinedRectangleIsPocketedAndTheProgramRunsInTheInterpreter) {
  const fs::path drawing = SaveJoinedPocket();
  ASSERT_FALSE(drawing.empty());
  ExpectPocketProgramCuts(drawing, machining::RectRing(kPocketX0, kPocketY0, kPocketX1, kPocketY1),
                          kPocketToolDiameter, kPocketFinalZ, "join-out.ngc", false);
}

}  // namespace
