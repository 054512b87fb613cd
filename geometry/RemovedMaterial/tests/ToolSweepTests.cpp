// Tool sections and the solid a tool removes along one run.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourGeometry.h"
#include "Drawing.h"
#include "Solids.h"
#include "ToolSweep.h"

using namespace geometry;

namespace {

// Checks tool cross-sections and the bodies swept from them against fixed numbers. The section
// tests turn a tool into dimensions with SweepDimensions and pass those to SectionContour, which
// may change them, so a test that reads them afterwards depends on the call order. The fixture
// tests build in a fresh drawing and go through Run to a solid, whose volume, box and leftover
// graphics are compared.
ToolData Tool(const char* kind, double d = 10) {
  ToolData t;
  t.SubType = kind;
  t.Diameter = d;
  t.CornerRadius = 1;
  t.Angle = DegToRad(20);
  return t;
}

// The default z equals the bottom level that Run passes to the sweep; a cut at another depth would
// disagree with it.
Segment Cut(double x0, double y0, double x1, double y1, double z = -5) {
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {x0, y0, z};
  s.xyEnd = {x1, y1, z};
  s.UpDown = 1;
  return s;
}

class Sweep : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();
    d_ = host::Drawing::Create();
    container_ = d_->AddFreeGraphic("GRAPHIC", 7);
  }
  // The contour comes by value, so nothing the sweep does to it reaches the caller's copy.
  host::GraphicPtr Run(Contour run, const char* kind,
                       RemovedMaterialForm form = RemovedMaterialForm::NcChainMill) {
    SweepSetting s;
    s.tool = Tool(kind);
    s.form = form;
    s.server = std::make_shared<solids::Boolean3D>();
    return ToolSweepSolid(run, 0, -5, container_->Graphics(), s);
  }
  std::shared_ptr<host::Drawing> d_;
  host::GraphicPtr container_;
};

TEST(Sections, SegmentCountsAndDimensions) {
  struct Case {
    const char* kind;
    int32_t segments;
  };
  for (const Case& c : {Case{"Ball End Mill", 10}, Case{"Bull Nose End Mill", 10},
                        Case{"Corner Rounding End Mill", 16}, Case{"Countersink", 5},
                        Case{"Flat End Mill", 4}, Case{"shell mill", 4}}) {
    SCOPED_TRACE(c.kind);
    ToolDims d = SweepDimensions(Tool(c.kind), 0, -5);
    // Half the diameter plus 0.001: 10 / 2 + 0.001 = 5.001.
    EXPECT_DOUBLE_EQ(d.R, 5.001);
    if (std::string(c.kind) != "Countersink") {
      EXPECT_NEAR(d.H, 22, 1e-12);
    }
    // A cut distance beyond the largest radius leaves the section whole, so the full segment count
    // is seen.
    Contour p = SectionContour(d, d.Largest() + 1);
    EXPECT_EQ(p.NumSegm, c.segments);
  }
}

TEST(Sections, CountersinkRaisesHeightForTheWholeSweep) {
  ToolDims d = SweepDimensions(Tool("Countersink"), 0, -5);
  // Called for its effect on d.H; the contour itself is not needed.
  SectionContour(d, d.Largest() + 1);
  EXPECT_NEAR(d.H, 33.363080, 1e-6);
  Contour half = SectionContour(d, 0);
  // The second call must find the height already raised and not raise it again.
  EXPECT_NEAR(d.H, 33.363080, 1e-6);
  for (const auto& s : half.Segm) EXPECT_GE(s.xyBeg[1], -1e-9);
}

TEST(Sections, TaperedAndDovetailDimensions) {
  ToolData tapered = Tool("Tapered End Mill");
  // Both differ from the Diameter of 10, so the expected 8 / 2 + 0.001 = 4.001 shows which fields
  // count.
  tapered.TopDiameter = tapered.BottomDiameter = 8;
  tapered.FluteLength = 30;
  ToolDims t = SweepDimensions(tapered, 0, -5);
  EXPECT_DOUBLE_EQ(t.Largest(), 4.001);
  EXPECT_DOUBLE_EQ(t.H, 30);
  ToolData dovetail = Tool("Dovetail Cutter");
  dovetail.Angle = DegToRad(60);
  ToolDims v = SweepDimensions(dovetail, 0, -5);
  // The height uses the plain radius 5, without the 0.001 that Largest() includes: 4.5 * tan 60°
  // is about 7.794.
  EXPECT_NEAR(v.H, 0.9 * 5 * std::tan(DegToRad(60)), 1e-12);
  EXPECT_DOUBLE_EQ(v.Largest(), 5.001);
}

TEST(Sections, CutKeepsOnlyTheSideAboveTheCut) {
  for (const char* kind :
       {"Ball End Mill", "Bull Nose End Mill", "Corner Rounding End Mill", "Flat End Mill"}) {
    SCOPED_TRACE(kind);
    ToolDims d = SweepDimensions(Tool(kind), 0, -5);
    // The distance 2 lies inside the radius 5.001, so the cut really passes through the section
    // and its lowest edge lands at y = -2.
    Contour p = SectionContour(d, 2);
    double lowest = 1e9;
    for (int32_t i = 0; i < p.NumSegm; ++i)
      lowest = std::min({lowest, p.Segm[i].xyBeg[1], p.Segm[i].xyEnd[1]});
    EXPECT_NEAR(lowest, -2, 1e-9);
    EXPECT_NEAR(p.Segm[p.NumSegm - 1].xyEnd[0], p.Segm[0].xyBeg[0], 1e-9);  // still closed
    EXPECT_NEAR(p.Segm[p.NumSegm - 1].xyEnd[1], p.Segm[0].xyBeg[1], 1e-9);
  }
}

TEST_F(Sweep, BallSectionTipByForm) {
  SweepSetting s;
  s.tool = Tool("Ball End Mill");
  s.server = std::make_shared<solids::Boolean3D>();
  for (auto [form, tip] : {std::pair{RemovedMaterialForm::NcChainMill, 0.0},
                           {RemovedMaterialForm::NcPocketMill, 0.125386}}) {
    s.form = form;
    ToolDims d = SweepDimensions(s.tool, 0, -5);
    auto g = SectionGraphic(d, d.Largest() + 1, container_->Graphics(), s);
    EXPECT_NEAR(g->BoundingBox().min.x, tip, 1e-6);
    // Removes the section before the next form builds its own in the same container.
    g->Delete();
  }
}

TEST_F(Sweep, BallAlongALineAndAnArc) {
  int32_t before = d_->GraphicCount();
  Contour line;
  line.AddSegment(Cut(0, 0, 50, 0));
  auto body = Run(line, "Ball End Mill");
  // Stops the test here on null, since the lines below dereference the body.
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(*solids::Volume(*body), 11984.898906, 11984.898906 * 1e-5);
  host::Box3 b = body->BoundingBox();
  EXPECT_NEAR(b.min.x, -5.001, 1e-4);
  EXPECT_NEAR(b.max.x, 55.001, 1e-4);
  EXPECT_NEAR(b.min.y, -5.001, 1e-4);
  EXPECT_NEAR(b.min.z, -5, 1e-4);
  // The top lies 0.125386 short of the full height: -5 + 22 - 0.125386 = 16.874614.
  EXPECT_NEAR(b.max.z, 16.874614, 1e-4);
  EXPECT_EQ(d_->GraphicCount(),
            before + 1 + static_cast<int32_t>(body->Graphics().Count()));  // nothing else is left

  Contour arc;
  Segment a = Cut(20, 0, 0, 20);
  a.SegType = segtype::kArc;
  a.xyCent = {0, 0, -5};
  a.R = 20;
  // The mid point must lie on the quarter turn, here near (14.142, 14.142).
  ArcMidPoint(0, 0, 20, 0, 0, 20, 20, 1, a.xyMid[0], a.xyMid[1]);
  arc.AddSegment(a);
  auto quarter = Run(arc, "Ball End Mill");
  ASSERT_NE(quarter, nullptr);
  // The arc is 10π, about 31.42 long, against 50 for the line; the missing 18.58 times a section
  // area of about 208 accounts for the smaller volume.
  EXPECT_NEAR(*solids::Volume(*quarter), 8119.337055, 8119.337055 * 1e-5);
}

TEST_F(Sweep, EmptyRunGivesNothingAndLeavesNothing) {
  int32_t before = d_->GraphicCount();
  EXPECT_EQ(Run(Contour(), "Ball End Mill"), nullptr);
  EXPECT_EQ(d_->GraphicCount(), before);
  // Not even an empty body may stay behind in the container.
  EXPECT_EQ(container_->Graphics().Count(), 0);
}

}  // namespace
