// From clicks to a program: a slot inside a plate outline is picked by
// "NcContourPickCmd.ByPickPoint", its entry point moved to the middle of a long side and
// its direction reversed by "CAMContour.Direction", milled inside by a chain-offset
// operation ("NcChainMill.MillChain"), saved, written by `kcam gcode --control LINUXCNC`,
// read back by LinuxCNC's interpreter and judged against the slot: the tool centre keeps 3
// inside it everywhere, the final depth is reached, and the first cut starts 3 inside
// from the moved entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ByPickPoint.h"
#include "ChainBand.h"
#include "Direction.h"
#include "InitializeContour.h"
#include "ObjectFactory.h"
#include "MillChain.h"
#include "PocketJob.h"
#include "PocketProgram.h"

namespace {

using namespace kcamtest;
using namespace cmdkit::testing;
using com::Variant;
using host::testing::Snapshot;

// The slot: 40 long and 12 wide, its long sides y = 19 and y = 31 from x = 30 to 70.
constexpr double kSlotX0 = 30, kSlotX1 = 70, kSlotY0 = 19, kSlotY1 = 31, kSlotRadius = 6, kSlotMidY = 25;
constexpr double kToolDiameter = 6, kFinalZ = -3, kDepthOnPass = 1.5, kBand = 3;
// The entry point: the middle of the upper long side.
constexpr double kEntryX = 50;

void DrawPlateAndSlot(host::Drawing& d) {
  auto& g = d.Graphics();
  host::testing::AddLine(g, {0, 0}, {100, 0});
  host::testing::AddLine(g, {100, 0}, {100, 50});
  host::testing::AddLine(g, {100, 50}, {0, 50});
  host::testing::AddLine(g, {0, 50}, {0, 0});
  host::testing::AddLine(g, {kSlotX0, kSlotY0}, {kSlotX1, kSlotY0});
  host::testing::AddArc(g, kSlotX1, kSlotMidY, kSlotRadius, -geometry::kHalfPi, geometry::kHalfPi, true);
  host::testing::AddLine(g, {kSlotX1, kSlotY1}, {kSlotX0, kSlotY1});
  host::testing::AddArc(g, kSlotX0, kSlotMidY, kSlotRadius, geometry::kHalfPi, 3 * geometry::kHalfPi, true);
}

// The slot as a counter-clockwise chain: the inside lies on its left.
geometry::Contour SlotChain() {
  geometry::Contour c;
  auto line = [&](double x0, double y0, double x1, double y1) {
    geometry::Segment s;
    s.SegType = geometry::segtype::kLine;
    s.xyBeg = {x0, y0, 0};
    s.xyEnd = {x1, y1, 0};
    geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
    s.Alp[1] = s.Alp[0];
    c.AddSegment(s);
  };
  auto arc = [&](double cx, double bx, double by, double ex, double ey) {
    geometry::Segment s;
    s.SegType = geometry::segtype::kArc;
    s.xyBeg = {bx, by, 0};
    s.xyEnd = {ex, ey, 0};
    s.xyCent = {cx, kSlotMidY, 0};
    s.R = kSlotRadius;
    s.Rot = 1;
    geometry::ArcMidPoint(cx, kSlotMidY, bx, by, ex, ey, s.R, s.Rot, s.xyMid[0], s.xyMid[1]);
    geometry::ArcEndTangents(bx, by, ex, ey, cx, kSlotMidY, s.R, s.Rot, s.Alp[0], s.Alp[1]);
    c.AddSegment(s);
  };
  line(kSlotX0, kSlotY0, kSlotX1, kSlotY0);
  arc(kSlotX1, kSlotX1, kSlotY0, kSlotX1, kSlotY1);
  line(kSlotX1, kSlotY1, kSlotX0, kSlotY1);
  arc(kSlotX0, kSlotX0, kSlotY1, kSlotX0, kSlotY0);
  return c;
}

host::GraphicPtr PickedContour(host::Drawing& d) {
  for (const auto& g : d.Graphics().Live())
    if (g->Layer() == "CAMContours") return g;
  return nullptr;
}

fs::path SaveMilledSlot() {
  PocketDriver run;
  auto& d = *run.job.drawing;
  run.job.rectangle->Delete();
  DrawPlateAndSlot(d);
  d.Layers().Add("CAMContours");
  const std::string start = Snapshot(d);

  pickcmd::RegisterNcContourPickCmd();
  run.host.Register(pickcmd::kByPickProgId);
  EXPECT_TRUE(run.host.Run(pickcmd::kByPickPath));
  run.host.Click(host::Point3{50, kSlotMidY, 0});
  run.host.Escape();
  auto contour = PickedContour(d);
  EXPECT_TRUE(contour);
  if (!contour) return {};
  geometry::Contour picked;
  geometry::InitializeContour(geometry::InitializeOptions::ForContourDirCmd()).RunInitialize(*contour, picked, 0, 0);
  EXPECT_EQ(picked.NumSegm, 4);

  dircmd::RegisterNcContourDirCmd();
  run.host.Register(dircmd::kDirectionProgId);
  EXPECT_TRUE(run.host.Run(dircmd::kDirectionPath));
  run.host.Click(host::Point3{kEntryX, kSlotY1, 0});
  EXPECT_TRUE(run.host.RightClick(host::Point3{90, 45, 0}) && run.host.ChooseLocalMenu("Move Entry Point"));
  EXPECT_TRUE(run.host.RightClick(host::Point3{90, 45, 0}) && run.host.ChooseLocalMenu("Redirect Contour"));
  EXPECT_TRUE(run.host.RightClick(host::Point3{90, 45, 0}) && run.host.ChooseLocalMenu("Cancel"));

  // Each command's change is one undo step.
  const std::string changed = Snapshot(d);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(d.Undo()) << i;
  EXPECT_EQ(Snapshot(d), start);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(d.Redo()) << i;
  EXPECT_EQ(Snapshot(d), changed);
  contour = PickedContour(d);

  chainmill::RegisterNcChainMill(com::ObjectFactory::Instance());
  auto engine = examples::Create<engines::OperationEngine>("NcChainMill.MillChain");
  examples::AddOperation(*run.job.store, *engine, d, std::vector<host::GraphicPtr>{contour},
                         {{"ToolNumber", Variant(int32_t{1})},
                          {"RapidZPlane", Variant(5.0)},
                          {"ClearPlaneHeight", Variant(1.0)},
                          {"FinalZDepth", Variant(kFinalZ)},
                          {"CAM_MillDepthOnPass", Variant(kDepthOnPass)},
                          {"CAM_MillOffsetDirection", Variant("Internal")},
                          {"CAM_MillOffsetAmount", Variant(kBand)},
                          {"CAM_MillEntryMethod", Variant("Plunge")}},
                         "Slot");
  fs::path path = Scratch() / "picked-slot.kcd";
  d.Save(path);
  return path;
}

TEST(KcamPickDirection, ThePickedAndTurnedSlotIsMilledInsideFromItsNewEntryPoint) {
  const fs::path drawing = SaveMilledSlot();
  ASSERT_FALSE(drawing.empty());
  std::vector<machining::Move> moves;
  ReadProgramMovesOfT1(drawing, "picked-slot.ngc", kToolDiameter, moves);
  if (moves.empty()) return;
  machining::BandJob band;
  band.chain = SlotChain();
  band.side = 1;
  band.distance = kBand;
  band.finalZ = kFinalZ;
  // The program's coordinates and arc centres have three decimals each.
  band.tolerance = 3e-3;
  band.depthTolerance = 1e-4;
  const machining::BandVerdict v = machining::JudgeBand(moves, band);
  EXPECT_TRUE(v.Clean()) << v.Describe();
  const auto firstCut = std::find_if(moves.begin(), moves.end(), [](const machining::Move& m) { return !m.rapid && m.z1 < 0; });
  ASSERT_NE(firstCut, moves.end());
  EXPECT_NEAR(firstCut->x0, kEntryX, 1e-3);
  EXPECT_NEAR(firstCut->y0, kSlotY1 - kBand, 1e-3);
}

}  // namespace
