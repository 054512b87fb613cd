// Leads added by "CAMContour.InOutPath" to an open CAM contour, milled on the contour by
// "NcChainMill.MillChain" with a plunge entry, saved, written by `kcam gcode --control
// LINUXCNC` and read back by LinuxCNC's interpreter: the program runs without an error, its
// arcs at the contour's ends turn about the leads' centres, and it reaches the final depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "Application.h"
#include "ExampleJob.h"
#include "InOutPath.h"
#include "KcamRun.h"
#include "LeadForm.h"
#include "MachiningOracle.h"
#include "MillChain.h"
#include "NcJobStoreRegistration.h"
#include "ScriptedHost.h"

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace kcamleadchain {

using com::Variant;
using namespace kcamtest;

constexpr double kToolDiameter = 6, kFinalZ = -2;
// The contour (0, 50)-(50, 50); its leads on the left turn about these centres.
constexpr double kInCentre[] = {0, 52}, kOutCentre[] = {50, 52};

// Whether a feed arc of the moves turns about `c`.
bool HasArcAbout(const std::vector<machining::Move>& moves, const double (&c)[2]) {
  for (const auto& m : moves)
    if (m.arc && !m.rapid && std::abs(m.cx - c[0]) < 1e-3 && std::abs(m.cy - c[1]) < 1e-3) return true;
  return false;
}

fs::path SaveLeadChain() {
  jobstore::RegisterNcJobStore();
  chainmill::RegisterNcChainMill(com::ObjectFactory::Instance());
  leadcmd::RegisterNcLeadPathCmd();
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  d->Properties().Set("LinearUnitName", "mm");
  examples::UseLayer(*d, "CAMContours");
  const int32_t id = examples::Polyline(*d, "CAMContour", {{0, 50}, {50, 50}}, false)->ID();
  auto store = examples::Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  examples::AddBoxPart(*store, {"Plate", -10.0, 30.0, 70.0, 40.0, -10.0});
  examples::AddEndMillJob(*store, {"D6 flat end mill", "Flat End Mill", kToolDiameter, 6000, 600.0, 200.0, "D6"},
                          1002, "LEAD EXAMPLE");
  {
    host::testing::ScriptedHost host;
    host.AdoptDrawing(d);
    host.SetView(800, 600, 0.1, {25, 50, 0});
    host.Register(leadcmd::kProgId);
    EXPECT_TRUE(host.Run("&CAM|&Contours|&Add Lead In/Lead Out"));
    host.Messages().QueueFormAnswer(ui::IDOK, {{leadcmd::kStyleGroup, leadcmd::kArcOption},
                                               {leadcmd::kRadiusBox, "2"},
                                               {leadcmd::kDistanceBox, "4"},
                                               {leadcmd::kToolDiameterBox, "6"}});
    host.Click(host::Point3{25, 50, 0});
    host.Click(host::Point3{25, 55, 0});
    host.RightClick(host::Point3{25, 40, 0});
    EXPECT_TRUE(host.ChooseLocalMenu(leadcmd::kFinishItem));
  }
  auto contour = d->GraphicByID(id);
  EXPECT_TRUE(contour);
  if (!contour) return {};
  auto engine = examples::Create<chainmill::MillChain>(chainmill::kProgId);
  examples::AddContourOperation(
      *store, *engine, *d, {contour},
      {{"ToolNumber", Variant(int32_t{1})},
       {"Diameter", Variant(kToolDiameter)},
       {"RapidZPlane", Variant(20.0)},
       {"ClearPlaneHeight", Variant(2.0)},
       {"MaterialZTop", Variant(0.0)},
       {"FinalZDepth", Variant(kFinalZ)},
       {"Speed", Variant(6000.0)},
       {"Feed", Variant(600.0)},
       {"CAM_MillDepthOnPass", Variant(3.0)},
       {"CAM_MillFinishThickness", Variant(0.0)},
       {"CAM_MillOffsetAmount", Variant(3.0)},
       {"CAM_ToolSecondFeed", Variant(200.0)},
       {"CAM_MillEntryMethod", Variant("Plunge")},
       {"CAM_MillOffsetDirection", Variant("None")}},
      [&](jobstore::CAMBlockSet& bs) { return engine->DoMillChainOffset(bs); }, "the lead contour");
  fs::path path = Scratch() / "lead-chain.kcd";
  d->Save(path);
  app->CloseDrawing(d);
  return path;
}

TEST(KcamLeadChain, TheLeadArcsAreMilledAndTheInterpreterReadsTheProgram) {
  const fs::path drawing = SaveLeadChain();
  ASSERT_FALSE(drawing.empty());
  const fs::path program = Scratch() / "lead-chain.ngc";
  const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, kToolDiameter}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  ASSERT_FALSE(moves.empty()) << run.canon;
  EXPECT_TRUE(HasArcAbout(moves, kInCentre)) << run.canon;
  EXPECT_TRUE(HasArcAbout(moves, kOutCentre)) << run.canon;
  double lowest = 0;
  for (const auto& m : moves) lowest = std::min(lowest, m.z1);
  EXPECT_NEAR(lowest, kFinalZ, 1e-3);
}

}  // namespace
