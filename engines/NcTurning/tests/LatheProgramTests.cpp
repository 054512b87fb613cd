// Turning operations through the G-code generator as LINUXCNC-LATHE programs, read back by
// LinuxCNC's rs274 and checked in the profile plane.
#include <cmath>
#include <cstdlib>

#include "LatheContours.h"
#include "LatheKit.h"
#include "LatheOracle.h"
#include "LatheTravel.h"
#include "MachineFixture.h"
#include "MachiningOracle.h"
#include "PointIntoContour.h"
#include "TurningFixture.h"

namespace turning::testing {
namespace {

using com::Variant;

// A contour as a polygon, its arcs in steps of 0.01.
oracle::Ring RingOf(const geometry::Contour& c) {
  oracle::Ring ring;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const auto& s = c.Segm[i];
    if (!s.IsArc()) {
      ring.emplace_back(s.xyBeg[0], s.xyBeg[1]);
      continue;
    }
    oracle::LatheMove m;
    m.arc = true;
    m.x0 = s.xyBeg[0];
    m.y0 = s.xyBeg[1];
    m.x1 = s.xyEnd[0];
    m.y1 = s.xyEnd[1];
    m.cx = s.xyCent[0];
    m.cy = s.xyCent[1];
    m.rot = s.Rot < 0 ? -1 : 1;
    auto pts = oracle::SampleMove(m, 0.01);
    ring.insert(ring.end(), pts.begin(), pts.end() - 1);
  }
  return ring;
}

class LatheProgram : public TurningTest {
 protected:
  std::string Program(const jobstore::CAMBlockSetPtr& op, const char* control) {
    system_ = gcGCodeSystemExCreate(control);
    EXPECT_NE(system_, nullptr);
    machine_ = gcMachineCreate(system_);
    machinetest::Generator gen(machine_);
    gen.Begin(true, 1, "Shaft");
    EXPECT_EQ(gen.Add(op), 1);
    gen.End();
    return gen.text;
  }
  // The program of one operation, the machine let go again so the next one gets its own.
  std::string ProgramOnce(const jobstore::CAMBlockSetPtr& op, const char* control) {
    const std::string text = Program(op, control);
    gcMachineDispose(machine_);
    gcGCodeSystemExDispose(system_);
    machine_ = nullptr;
    system_ = nullptr;
    return text;
  }
  void TearDown() override {
    gcMachineDispose(machine_);
    gcGCodeSystemExDispose(system_);
  }
  // Reads the program back through rs274 and judges it; false when rs274 is missing.
  // `canonMoves`, when given, receives the moves of rs274's canonical output.
  bool CheckThroughRs274(const std::string& program, const Turning& e,
                         std::vector<oracle::LatheMove>* canonMoves = nullptr) {
    const auto file = testsupport::MakeTempFolder("lathe") / "program.ngc";
    testsupport::WriteText(file, program);
    std::map<int, double> tools;
    for (int t = 1; t <= 20; ++t) tools[t] = 1.6;
    const auto run = machining::RunRs274(file, tools);
    if (!run.available) {
      EXPECT_EQ(std::getenv("CI"), nullptr) << "rs274 is missing";
      return false;
    }
    EXPECT_EQ(run.status, 0) << run.messages << program;
    EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    EXPECT_NE(run.canon.find("CHANGE_TOOL(1)"), std::string::npos);
    EXPECT_NE(run.canon.find("PROGRAM_END"), std::string::npos);
    const double sx = e.params.Number("CAM_TurningStartPointZ");
    const double sy = e.params.Number("CAM_TurningStartPointX") / 2;
    const auto moves = oracle::ReadLatheCanon(run.canon, sx, sy);
    EXPECT_GT(moves.size(), 10u);
    if (canonMoves) *canonMoves = moves;
    // The finishing pass reaches every point of the profile stretch it finishes, but for
    // the fillet a round nose leaves in a concave corner (points within 1.5 r of a vertex
    // are left out).
    const double r = e.tool.dblCornerRadius;
    std::vector<std::pair<double, double>> target;
    Contour finished = e.NewBlankContour;
    for (int32_t i = 0; i < e.WorkContourOrig.NumSegm; ++i) {
      const auto& s = e.WorkContourOrig.Segm[i];
      if (!s.IsLine()) continue;
      const double len = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
      for (double t = 0; t <= 1; t += 0.05) {
        if (t * len < 1.5 * r || (1 - t) * len < 1.5 * r) continue;
        const double x = s.xyBeg[0] + t * (s.xyEnd[0] - s.xyBeg[0]);
        const double y = s.xyBeg[1] + t * (s.xyEnd[1] - s.xyBeg[1]);
        if (geometry::PointIntoContour().PointInsideContour(e.BlankContour, x, y) == 1)
          target.emplace_back(x, y);
      }
    }
    const double margin = std::max(e.params.Number("CAM_TurningDepthOnPass"), r + 1e-4);
    const auto verdict =
        oracle::JudgeLathe(moves, r, RingOf(finished), RingOf(e.BlankContour), margin, target, 0.0);
    EXPECT_FALSE(verdict.gouge) << verdict.Describe();
    EXPECT_FALSE(verdict.outsideStock) << verdict.Describe();
    EXPECT_FALSE(verdict.unreached) << verdict.Describe();
    return true;
  }
  using Contour = geometry::Contour;

  testsupport::TraceFolder trace_;
  testsupport::CamFolder cam_;
  CGCodeSystem* system_ = nullptr;
  CGMachine* machine_ = nullptr;
};

TEST_F(LatheProgram, ShaftStepRunsOnALinuxCncLathe) {
  auto e = NewEngine();
  e->SetParameter("CAM_TurningSemiFinishFeed", Variant(80.0));
  e->SetParameter("CAM_TurningFinishFeed", Variant(60.0));
  bool ok = false;
  auto op = Operation(*e, {{40, 30}, {40, 15}, {110, 15}}, &ok);
  ASSERT_TRUE(ok);
  const std::string program = Program(op, "LINUXCNC-LATHE");
  const auto lines = machinetest::Lines(program);
  bool toolChange = false, g43 = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    toolChange |= lines[i].find("T1 M06") != std::string::npos;
    g43 |= lines[i].find("G43") != std::string::npos;
  }
  EXPECT_TRUE(toolChange) << program;
  EXPECT_TRUE(g43) << program;
  EXPECT_EQ(program.find("T0101"), std::string::npos);
  EXPECT_NE(program.find("F80."), std::string::npos);
  EXPECT_NE(program.find("F60."), std::string::npos);
  CheckThroughRs274(program, *e);
}

// The round groove: the final pass runs the 4.2 groove arc clockwise and then the 0.8
// corner arc counter-clockwise: G02 then G03 on both lathe controls, and rs274 reads the
// LinuxCNC program's arcs without a radius error.
TEST_F(LatheProgram, RoundGrooveArcsKeepTheirSense) {
  host::testing::PolylineBuilder b(d_->Graphics());
  b.MoveTo(30, 30).LineTo(30, 15).LineTo(50, 15).ArcTo(60, 15, 55, 15, true).LineTo(110, 15);
  b.Graphic()->SetName("WorkContour");
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(b.Graphic());
  auto e = NewEngine();
  auto op = e->CreateBlockSet(*set);
  ASSERT_TRUE(op && store_->InsertBlockSet(op));
  ASSERT_TRUE(e->DoTurning(*op)) << (Texts().empty() ? "" : Texts().back());
  for (const std::string control : {"FANUC-LATHE", "LINUXCNC-LATHE"}) {
    SCOPED_TRACE(control);
    const std::string program = ProgramOnce(op, control.c_str());
    const auto lines = machinetest::Lines(program);
    auto has = [](const std::string& line, const char* word) {
      return (" " + line + " ").find(std::string(" ") + word) != std::string::npos;
    };
    size_t last = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
      if (has(lines[i], "G02")) last = i;
    ASSERT_LT(last + 1, lines.size()) << program;
    EXPECT_TRUE(has(lines[last], "X30.") && has(lines[last], "Z50.8")) << lines[last];
    EXPECT_TRUE(has(lines[last + 1], "G03")) << lines[last + 1];
    EXPECT_TRUE(has(lines[last + 1], "X31.6") && has(lines[last + 1], "Z50.")) << lines[last + 1];
    if (control != "LINUXCNC-LATHE") continue;
    std::vector<oracle::LatheMove> canon;
    if (!CheckThroughRs274(program, *e, &canon)) continue;
    // rs274's own reading of the two arcs: the groove arc clockwise (a G2, rotation -1 in
    // the Z-X plane) and the corner arc after it counter-clockwise (a G3, +1), each ending
    // where the drawing's arc ends and turning about its centre. A swapped direction or a
    // wrong I or K moves the centre or flips the rotation.
    const geometry::Contour moves = WrittenMoves(*op);
    int32_t groove = -1;
    for (int32_t i = 0; i < moves.NumSegm; ++i)
      if (moves.Segm[i].IsArc() && moves.Segm[i].Rot < 0) groove = i;
    ASSERT_GE(groove, 0);
    ASSERT_LT(groove + 1, moves.NumSegm);
    size_t g2 = canon.size();
    for (size_t i = 0; i < canon.size(); ++i)
      if (canon[i].arc && canon[i].rot < 0) g2 = i;
    ASSERT_LT(g2 + 1, canon.size()) << "no G2 followed by another move";
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k == 0 ? "G2, the groove arc" : "G3, the corner arc");
      const auto& want = moves.Segm[groove + k];
      const auto& got = canon[g2 + k];
      ASSERT_TRUE(want.IsArc());
      ASSERT_TRUE(got.arc);
      EXPECT_EQ(got.rot, k == 0 ? -1 : 1);
      EXPECT_EQ(want.Rot < 0 ? -1 : 1, got.rot);
      EXPECT_NEAR(got.x1, want.xyEnd[0], 1e-3);
      EXPECT_NEAR(got.y1, want.xyEnd[1], 1e-3);
      EXPECT_NEAR(got.cx, want.xyCent[0], 1e-3);
      EXPECT_NEAR(got.cy, want.xyCent[1], 1e-3);
      EXPECT_NEAR(std::hypot(got.x1 - got.cx, got.y1 - got.cy), want.R, 1e-3);
      EXPECT_NEAR(want.R, k == 0 ? 4.2 : 0.8, 1e-9);
    }
  }
}

TEST_F(LatheProgram, GeneratedProfilesNeverGougeThroughRs274) {
  // Stepped shafts with a taper and a groove of varied sizes, depths per pass and allowances.
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    store_->SetPropertyByName("CAM_Create3DModel", Variant(false));
    const double step = 20 + 3 * k, y1 = 18 - k, y2 = 12 + 0.5 * k;
    Points pts = {{step, 30},          {step, y1},      {step + 15, y1},
                  {step + 25, y2},     {step + 35, y2}, {step + 35, y2 - 2},
                  {step + 45, y2 - 2}, {step + 45, y2}, {110, y2}};
    auto e = NewEngine();
    e->SetParameter("CAM_TurningDepthOnPass", Variant(1.0 + 0.7 * k));
    e->SetParameter("CAM_TurningFinishThickness", Variant(0.1 * (k % 3)));
    e->SetParameter("CAM_TurningSemiFinishThickness", Variant(k % 2 ? 0.6 : 0.0));
    bool ok = false;
    auto op = Operation(*e, pts, &ok);
    ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    const std::string program = ProgramOnce(op, "LINUXCNC-LATHE");
    if (!CheckThroughRs274(program, *e)) return;
    store_->RemoveBlockSetByID(op->ID());
  }
}

// The insert of the engine's tool about its nose centre: the nose and both edges, 5 long.
oracle::Insert InsertOf(const Turning& e) {
  return oracle::InsertOfEdges(e.tool.dblCornerRadius, e.edgeAngle1, e.edgeAngle2, 5);
}

// Stepped shafts with cones, convex and concave arcs and deep steps, outside and in a tube,
// with and without a semi-finish pass: no rapid of the program rs274 reads back lets the
// insert into the stock there at that moment, the stock left for the finishing passes
// included.
TEST_F(LatheProgram, RapidsStayOutOfTheStockOfTheMoment) {
  struct Shape {
    const char* name;
    Points pts;
    int arcFrom;    // the segment from this vertex is a half circle; -1 for none
    bool convex;    // the half circle bulges out of the part's stock, else into it
    bool internal;  // turned inside the tube (0,5)-(100,25)
  };
  const Shape shapes[] = {
      {"step and cone", {{20, 30}, {20, 18}, {45, 18}, {60, 12}, {110, 12}}, -1, false, false},
      {"rising cone", {{30, 30}, {30, 10}, {70, 20}, {110, 20}}, -1, false, false},
      {"convex arc", {{30, 30}, {30, 15}, {50, 15}, {60, 15}, {110, 15}}, 2, true, false},
      {"concave arc", {{30, 30}, {30, 18}, {50, 18}, {60, 18}, {110, 18}}, 2, false, false},
      {"deep steps", {{15, 30}, {15, 20}, {40, 20}, {40, 6}, {110, 6}}, -1, false, false},
      // The roughing ends deep in the groove; the way out runs over the shoulder, whose
      // finishing stock the rough layers leave higher than the finishing path.
      {"shoulder after a deep groove", {{20, 30}, {20, 8}, {50, 8}, {50, 9}, {110, 9}}, -1, false,
       false},
      {"bore", {{60, 2}, {60, 10}, {110, 10}}, -1, false, true},
      {"bore with a cone", {{40, 2}, {40, 9}, {70, 14}, {110, 14}}, -1, false, true},
  };
  for (const Shape& shape : shapes)
    for (double semi : {0.0, 0.6}) {
      SCOPED_TRACE(std::string(shape.name) + (semi > 0 ? ", semi-finish" : ""));
      tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
      store_->SetPropertyByName("CAM_Create3DModel", Variant(false));
      if (shape.internal) {
        auto& v = lathekit::FindBlankBody(part_->GetGraphic())->Vertices();
        v.Clear();
        for (auto [x, y] : Points{{0, 5}, {100, 5}, {100, 25}, {0, 25}, {0, 5}}) v.Add(x, y, 0);
      }
      auto e = NewEngine();
      e->SetParameter("CAM_TurningDirection", Variant(shape.internal ? "Internal" : "External"));
      e->SetParameter("CAM_TurningDepthOnPass", Variant(2.0));
      e->SetParameter("CAM_TurningFinishThickness", Variant(0.3));
      e->SetParameter("CAM_TurningSemiFinishThickness", Variant(semi));
      host::testing::PolylineBuilder b(d_->Graphics());
      b.MoveTo(shape.pts[0].first, shape.pts[0].second);
      for (size_t i = 1; i < shape.pts.size(); ++i) {
        const auto [x0, y0] = shape.pts[i - 1];
        const auto [x1, y1] = shape.pts[i];
        if (static_cast<int>(i) - 1 == shape.arcFrom)
          b.ArcTo(x1, y1, (x0 + x1) / 2, (y0 + y1) / 2, !shape.convex);
        else
          b.LineTo(x1, y1);
      }
      b.Graphic()->SetName("WorkContour");
      bool ok = false;
      auto op = Operation(*e, b.Graphic(), &ok);
      ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
      const std::string program = ProgramOnce(op, "LINUXCNC-LATHE");
      std::vector<oracle::LatheMove> moves;
      if (!CheckThroughRs274(program, *e, &moves)) return;
      const auto v = oracle::JudgeLatheRapids(moves, InsertOf(*e), RingOf(e->BlankContour));
      EXPECT_FALSE(v.intrudes) << v.Describe() << "\n" << program;
      store_->RemoveBlockSetByID(op->ID());
    }
}

}  // namespace
}  // namespace turning::testing
