// A stepped lathe profile drawn with "NcLatheProfileCmd.WFTool" (a line down the shoulder,
// a counter-clockwise fillet of radius 2, a line along the turned diameter), turned by
// "NcTurning.Turning" on the bar (0, 0)-(100, 25) with the 55° insert T1, saved, written by
// `kcam gcode --control LINUXCNC-LATHE` and read back by LinuxCNC's interpreter: the program
// runs without an error and the nose never enters the drawn profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "KcamRun.h"
#include "LatheCommandFixture.h"
#include "LatheOracle.h"
#include "LatheProfile.h"
#include "MachiningOracle.h"
#include "ScriptedHost.h"
#include "Turning.h"

namespace {

using com::Variant;
using host::Point3;
using namespace kcamtest;

constexpr const char* kProfileEntry = "&CAM|&Contours|&Lathe Polyline";
// The shoulder at Z 40 comes down from above the bar to the fillet; the turned diameter is
// radius 15 up to beyond the bar's end.
constexpr double kShoulderZ = 40, kTurnedRadius = 15, kFillet = 2, kAbove = 30, kBeyond = 110;
constexpr double kBarRadius = 25, kBarEnd = 100;

oracle::Ring LatheRing(const geometry::Contour& c) {
  oracle::Ring ring;
  for (const auto& p : machining::RingOf(c)) ring.emplace_back(p.x, p.y);
  return ring;
}

// The part as drawn: the bar left of the shoulder, the fillet about (Z 42, X 17), the turned
// diameter to the bar's end, closed along the axis.
oracle::Ring DrawnPart() {
  oracle::LatheMove fillet;
  fillet.arc = true;
  fillet.x0 = kShoulderZ;
  fillet.y0 = kTurnedRadius + kFillet;
  fillet.x1 = kShoulderZ + kFillet;
  fillet.y1 = kTurnedRadius;
  fillet.cx = kShoulderZ + kFillet;
  fillet.cy = kTurnedRadius + kFillet;
  fillet.rot = 1;
  oracle::Ring ring{{0, 0}, {0, kBarRadius}, {kShoulderZ, kBarRadius}};
  const auto arc = oracle::SampleMove(fillet, 0.01);
  ring.insert(ring.end(), arc.begin(), arc.end());
  ring.insert(ring.end(), {{kBarEnd, kTurnedRadius}, {kBarEnd, 0}});
  return ring;
}

class LatheProfileAcceptance : public lathecmd::testing::LatheCommandTest {
 protected:
  void SetUp() override {
    LatheCommandTest::SetUp();
    lathepoly::RegisterNcLatheProfileCmd();
    turning::RegisterNcTurning(com::ObjectFactory::Instance());
    host_.AdoptDrawing(d_);
    host_.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight, lathecmd::testing::kViewScale,
                  {lathecmd::testing::kViewCentreX, 0, 0});
    host_.Register(lathepoly::kProgId);
  }

  bool Menu(int32_t item) {
    return host_.RightClick(Point3{50, 60, 0}, true).has_value() && host_.ChooseLocalMenu(item);
  }
  void ClickAt(double x, double y) {
    host_.Move(Point3{x, y, 0}, 0, true);
    host_.Click(Point3{x, y, 0}, host::kButtonLeft, 0, true);
  }

  // Draws the profile with the command and answers its graphic.
  host::GraphicPtr DrawProfile() {
    const int32_t before = d_->Graphics().Count();
    EXPECT_TRUE(host_.Run(kProfileEntry));
    host_.App().Tools().Find(kProfileEntry)->Properties().Find("Radius")->SetValue(Variant("2"));
    ClickAt(kShoulderZ, kAbove);
    ClickAt(kShoulderZ, kTurnedRadius + kFillet);
    EXPECT_TRUE(Menu(lathepoly::kCCWItem));
    ClickAt(kShoulderZ + kFillet, kTurnedRadius);
    EXPECT_TRUE(Menu(lathepoly::kLineItem));
    ClickAt(kBeyond, kTurnedRadius);
    EXPECT_TRUE(Menu(lathepoly::kCreateContour));
    EXPECT_TRUE(Menu(lathepoly::kCancelItem));
    EXPECT_EQ(d_->Graphics().Count(), before + 1);
    return d_->Graphics().Count() > before ? d_->Graphics().Item(before) : nullptr;
  }

  host::testing::ScriptedHost host_;
};

TEST_F(LatheProfileAcceptance, AProfileDrawnWithTheCommandIsTurnedWithoutEnteringIt) {
  const host::GraphicPtr profile = DrawProfile();
  ASSERT_TRUE(profile);
  // Start, shoulder, the fillet's centre and quarter point, its end, the far end.
  const auto& v = profile->Vertices();
  ASSERT_EQ(v.Count(), 6);
  EXPECT_NEAR(v.Point(2).x, kShoulderZ + kFillet, 1e-9);
  EXPECT_NEAR(v.Point(2).y, kTurnedRadius + kFillet, 1e-9);

  // The turning operation turns the graphic of this name, as the turning command marks it.
  profile->SetName("WorkContour");
  auto engine = com::ObjectFactory::Instance().CreateAs<turning::Turning>(turning::kProgId);
  ASSERT_TRUE(engine);
  engine->SetParameter("CAM_TurningDepthOnPass", Variant(3.0));
  engine->SetParameter("CAM_TurningFinishThickness", Variant(0.2));
  engine->SetParameter("CAM_TurningSemiFinishThickness", Variant(0.5));
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(profile);
  auto op = engine->CreateBlockSet(*set);
  ASSERT_TRUE(op);
  ASSERT_TRUE(store_->InsertBlockSet(op));
  ASSERT_TRUE(engine->DoTurning(*op)) << testing::PrintToString(host_.Entries("box"));

  const fs::path drawing = Scratch() / "lathe-profile.kcd";
  d_->Save(drawing);
  const fs::path program = Scratch() / "lathe-profile.ngc";
  const Result written = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC-LATHE -o " + Quote(program));
  ASSERT_EQ(written.status, 0) << written.err;
  std::map<int, double> tools;
  for (int t = 1; t <= 20; ++t) tools[t] = 1.6;
  const machining::Rs274Run run = machining::RunRs274(program, tools);
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  EXPECT_NE(run.canon.find("CHANGE_TOOL(1)"), std::string::npos);
  EXPECT_NE(run.canon.find("PROGRAM_END"), std::string::npos);

  const double sx = engine->params.Number("CAM_TurningStartPointZ");
  const double sy = engine->params.Number("CAM_TurningStartPointX") / 2;
  const auto moves = oracle::ReadLatheCanon(run.canon, sx, sy);
  ASSERT_FALSE(moves.empty());
  // The turned diameter is reached along the bar, away from the fillet and the bar's end.
  std::vector<std::pair<double, double>> target;
  for (double z = kShoulderZ + 2 * kFillet; z < kBarEnd; z += 5) target.emplace_back(z, kTurnedRadius);
  const double r = engine->tool.dblCornerRadius;
  const double margin = std::max(engine->params.Number("CAM_TurningDepthOnPass"), r + 1e-4);
  const auto verdict = oracle::JudgeLathe(moves, r, LatheRing(engine->NewBlankContour),
                                          LatheRing(engine->BlankContour), margin, target, 0.0);
  EXPECT_FALSE(verdict.gouge) << verdict.Describe();
  EXPECT_FALSE(verdict.outsideStock) << verdict.Describe();
  EXPECT_FALSE(verdict.unreached) << verdict.Describe();
  // Judged against the profile as it was drawn, not only as the engine read it.
  const auto drawn = oracle::JudgeLathe(moves, r, DrawnPart(), LatheRing(engine->BlankContour), margin, {}, 0.0);
  EXPECT_FALSE(drawn.gouge) << drawn.Describe();
}

}  // namespace
