// The lathe command kit on the small lathe job: contour polylines, the blank outline, the
// work contour fitted into two regions, and the side of a region.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "ComError.h"
#include "DefineIntersections.h"
#include "InitializeContour.h"
#include "LatheCommandFixture.h"
#include "LatheKit.h"
#include "LatheRegion.h"

namespace lathecmd {
namespace {

using geometry::Segment;
using testing::Lines;
using testing::Points;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Fills in the fields as given, without checking that the ends lie on the circle. A Rot of -1 is
// clockwise.
Segment Arc(double cx, double cy, double bx, double by, double ex, double ey, double r,
            int16_t rot) {
  Segment s;
  s.SegType = geometry::segtype::kArc;
  s.xyCent = {cx, cy, 0};
  s.xyBeg = {bx, by, 0};
  s.xyEnd = {ex, ey, 0};
  s.R = r;
  s.Rot = rot;
  return s;
}

// The area of a closed contour of lines.
double LineArea(const Contour& c) {
  // Shoelace sum: each segment adds the cross product of its ends, and half the absolute total is
  // the area, whichever way the contour runs. A 10 × 10 square from the origin sums to 0 + 100 +
  // 100 + 0 = 200, so 100. An arc would count as its chord only.
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i)
    a += c.Segm[i].xyBeg[0] * c.Segm[i].xyEnd[1] - c.Segm[i].xyEnd[0] * c.Segm[i].xyBeg[1];
  return std::fabs(a) / 2;
}

// Compares the x and y of the segment ends only, not types, radii or senses. A tolerance of 0 asks
// for equal coordinates. A differing segment count ends this helper, but the calling test runs on.
void ExpectSameContour(const Contour& got, const Contour& want, double tol) {
  ASSERT_EQ(got.NumSegm, want.NumSegm);
  for (int32_t i = 0; i < want.NumSegm; ++i) {
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(got.Segm[i].xyBeg[k], want.Segm[i].xyBeg[k], tol) << i;
      EXPECT_NEAR(got.Segm[i].xyEnd[k], want.Segm[i].xyEnd[k], tol) << i;
    }
  }
}

class LatheKitTest : public testing::LatheCommandTest {
 protected:
  // Counts the drawing's own graphics. Tests take it before and after a call to show whether the
  // call left anything in the drawing.
  int32_t GraphicsCount() const { return d_->Graphics().Count(); }

  // Replaces the part graphic's children by the graphics `make` adds.
  void ClearPartGraphic() {
    auto pg = part_->GetGraphic();
    // Runs from the last child to the first, so that a deletion does not shift the children still
    // to be visited.
    for (int32_t i = pg->Graphics().Count() - 1; i >= 0; --i) pg->Graphics().Item(i)->Delete();
  }
  host::GraphicPtr AddPolyline(host::Graphics& into, const Points& pts, const char* name,
                               double z = 0) {
    // Needs at least one point and does not close the polyline: a closed outline repeats its first
    // point at the end.
    host::testing::PolylineBuilder b(into);
    b.MoveTo(pts[0].first, pts[0].second, z);
    for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second, z);
    b.Graphic()->SetName(name);
    return b.Graphic();
  }
};

// ---- DrawContourPolyline ------------------------------------------------------------------

TEST_F(LatheKitTest, DrawContourPolylineWritesClockwiseArcQuarterPoint) {
  Contour c;
  // From (1, 0) clockwise to (-1, 0) the half circle passes below its centre, so the quarter point
  // must be (0, -1); a counter-clockwise arc with the same ends would have (0, 1).
  c.AddSegment(Arc(0, 0, 1, 0, -1, 0, 1, -1));
  auto g = DrawContourPolyline(c, *d_);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->TypeName(), "WFW50Polyline");
  EXPECT_EQ(d_->Graphics().Item(GraphicsCount() - 1), g);
  const auto& v = g->Vertices().Data();
  ASSERT_EQ(v.size(), 4u);
  // The order is start, centre, quarter point, end.
  const double want[4][2] = {{1, 0}, {0, 0}, {0, -1}, {-1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].x, want[i][0], 1e-12) << i;
    EXPECT_NEAR(v[i].y, want[i][1], 1e-12) << i;
  }
  Contour back;
  // Reading the graphic back shows that the vertices and their flags together mean the same arc,
  // with sense and radius kept.
  geometry::InitializeContour().RunInitialize(*g, back, 0, 0);
  ASSERT_EQ(back.NumSegm, 1);
  EXPECT_TRUE(back.Segm[0].IsArc());
  EXPECT_NEAR(back.Segm[0].xyEnd[0], -1, 1e-9);
  EXPECT_NEAR(back.Segm[0].R, 1, 1e-9);
  EXPECT_EQ(back.Segm[0].Rot, -1);
  // Just the two middle vertices may be control points; a flag on the end vertex would take it out
  // of the outline.
  EXPECT_TRUE(g->Vertices().Item(1)->ArcControl());
  EXPECT_TRUE(g->Vertices().Item(2)->ArcControl());
  EXPECT_FALSE(g->Vertices().Item(3)->ArcControl());
  EXPECT_EQ(g->PenColor(), 0);
  EXPECT_EQ(g->PenWidth(), 0);
}

struct PolylineCase {
  const char* name;
  Points pts;
  // The vertex count expected in the graphic, which is lower than the number of points when a
  // short line is dropped.
  size_t vertices;
  bool closed;
  Points drawn;  // the contour the graphic reads back as
};
class DrawTable : public LatheKitTest, public ::testing::WithParamInterface<PolylineCase> {};

TEST_P(DrawTable, ReadsBackAsTheContour) {
  const PolylineCase& k = GetParam();
  Contour c = Lines(k.pts);
  // DrawContourPolyline may change the contour it is given, so a copy is kept for comparison.
  const Contour before = c;
  auto g = DrawContourPolyline(c, *d_);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Vertices().Count(), static_cast<int32_t>(k.vertices));
  EXPECT_EQ(g->Closed(), k.closed);
  EXPECT_EQ(g->PenColor(), 0);
  EXPECT_EQ(g->PenWidth(), 0);
  const Segment& last = c.Segm[c.NumSegm - 1];
  if (k.closed) {
    // When the ends are close enough to close the polyline, the contour's last end is moved
    // exactly onto its start, hence the exact comparison. An open contour must come back
    // untouched.
    EXPECT_EQ(last.xyEnd[0], c.Segm[0].xyBeg[0]);
    EXPECT_EQ(last.xyEnd[1], c.Segm[0].xyBeg[1]);
  } else {
    ExpectSameContour(c, before, 0);
  }
  Contour back;
  geometry::InitializeContour().RunInitialize(*g, back, 0, 0);
  ExpectSameContour(back, Lines(k.drawn), 1e-9);
}

// The first three cases enclose two limits. A gap of 5e-6 is closed by the drawing routine and one
// of 2e-5 is not, though the reader still joins it; a gap of 2e-3 survives both. In the last case
// the line of 8e-6 gets no vertex, so four points give three vertices and the next line starts
// from (10, 0).
INSTANTIATE_TEST_SUITE_P(
    LatheKit, DrawTable,
    ::testing::Values(PolylineCase{"ClosedWithin5e6",
                                   {{0, 0}, {10, 0}, {10, 5}, {0.000005, 0}},
                                   4,
                                   true,
                                   {{0, 0}, {10, 0}, {10, 5}, {0, 0}}},
                      PolylineCase{
                          "OpenAt2e5",
                          {{0, 0}, {10, 0}, {10, 5}, {0.00002, 0}},
                          4,
                          false,
                          // ends nearer than the drawing's accuracy meet as the outline is read
                          {{0, 0}, {10, 0}, {10, 5}, {0, 0}}},
                      PolylineCase{"OpenAt2e3",
                                   {{0, 0}, {10, 0}, {10, 5}, {0.002, 0}},
                                   4,
                                   false,
                                   {{0, 0}, {10, 0}, {10, 5}, {0.002, 0}}},
                      PolylineCase{"ShortLineAddsNoVertex",
                                   {{0, 0}, {10, 0}, {10.000008, 0}, {10, 5}},
                                   3,
                                   false,
                                   {{0, 0}, {10, 0}, {10, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LatheKitTest, DrawContourPolylineOfOneCircleGivesHostCircle) {
  Contour c;
  // Begin and end are the same point, so the segment type set below is what marks this as a full
  // circle rather than an arc of no length.
  Segment s = Arc(5, 5, 7, 5, 7, 5, 2, 1);
  s.SegType = geometry::segtype::kCircle;
  c.AddSegment(s);
  auto g = DrawContourPolyline(c, *d_);
  ASSERT_TRUE(g);
  EXPECT_NE(g->TypeName(), "WFW50Polyline");
  Contour back;
  geometry::InitializeContour().RunInitialize(*g, back, 0, 0);
  ASSERT_GT(back.NumSegm, 0);
  // The number of segments the circle reads back as is left open; each one must have the circle's
  // radius and centre x.
  for (int32_t i = 0; i < back.NumSegm; ++i) {
    EXPECT_NEAR(back.Segm[i].R, 2, 1e-9);
    EXPECT_NEAR(back.Segm[i].xyCent[0], 5, 1e-9);
  }
}

TEST_F(LatheKitTest, DrawContourPolylineOfEmptyRecordAddsNothing) {
  Contour empty;
  const int32_t before = GraphicsCount();
  EXPECT_EQ(DrawContourPolyline(empty, *d_), nullptr);
  EXPECT_EQ(GraphicsCount(), before);
}

// ---- ShowBlankOutline -----------------------------------------------------------------------

TEST_F(LatheKitTest, ShowBlankOutlineReadsAndDrawsTheBlankBlue) {
  ShowBlank();
  ASSERT_EQ(region_.BlankCont.NumSegm, 4);
  ASSERT_TRUE(region_.BlankOutlineGr);
  EXPECT_DOUBLE_EQ(region_.BlankOutlineGr->GetProperty("PenWidth").ToDouble(), 0.02);
  // 16711680 is 0xFF0000: blue sits in the high byte of the pen colour.
  EXPECT_EQ(region_.BlankOutlineGr->GetProperty("PenColor").ToI4(), 16711680);
  EXPECT_TRUE(region_.BlankOutlineGr->Closed());
  Contour engines;
  // The command's outline must match the blank the engines read for the selected part, or the
  // regions shown would not be the ones machined.
  ASSERT_TRUE(lathekit::ReadSelectedPartBlank(engines));
  ExpectSameContour(region_.BlankCont, engines, 1e-9);
}

TEST_F(LatheKitTest, ShowBlankOutlineTakesTheLastChildNotNamedData) {
  // The four children enclose different areas, 0.5, 50, 2 and 400, so the area alone tells which
  // one was read.
  ClearPartGraphic();
  auto& kids = part_->GetGraphic()->Graphics();
  AddPolyline(kids, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, "DATA");
  AddPolyline(kids, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, "First");
  AddPolyline(kids, {{0, 0}, {2, 0}, {2, 2}, {0, 0}}, "DATA");
  AddPolyline(kids, {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, "Second");
  ShowBlank();
  ASSERT_EQ(region_.BlankCont.NumSegm, 4);
  EXPECT_NEAR(LineArea(region_.BlankCont), 400, 1e-9);
}

TEST_F(LatheKitTest, ShowBlankOutlineSolidThresholdAndProfileChild) {
  // A z extent below 1e-6 is flat: the body itself is read.
  ClearPartGraphic();
  auto& kids = part_->GetGraphic()->Graphics();
  auto flat = AddPolyline(kids, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, "Blank");
  // Raising a single vertex is enough to give the body a z extent, here 5e-7.
  flat->Vertices().Item(2)->SetZ(0.0000005);
  ShowBlank();
  EXPECT_NEAR(LineArea(region_.BlankCont), 100, 1e-9);
  // Exactly 1e-6 is a solid: its profile child is read, skipping "DATA" and the solid.
  flat->Vertices().Item(2)->SetZ(0.000001);
  // The profile is added after the "DATA" child and the solid, and its area of 300 differs from
  // the body's 100, so the result shows that the profile was read and not the body.
  auto& parts = flat->Graphics();
  parts.Add("DATA");
  parts.Add("WFW60ACISSOLID");
  AddPolyline(parts, {{0, 0}, {30, 0}, {30, 10}, {0, 10}, {0, 0}}, "Profile");
  ShowBlank();
  EXPECT_NEAR(LineArea(region_.BlankCont), 300, 1e-9);
}

// With no blank child at all, the earlier contour and graphic stay as they were. This differs from
// a blank that is there but cannot be read, which empties the contour, as BadBlankTable checks.
TEST_F(LatheKitTest, ShowBlankOutlineWithoutBlankKeepsTheEarlierOutline) {
  ShowBlank();
  const Contour earlier = region_.BlankCont;
  const auto earlierGr = region_.BlankOutlineGr;
  ClearPartGraphic();
  const int32_t count = GraphicsCount();
  ShowBlank();
  ExpectSameContour(region_.BlankCont, earlier, 0);
  EXPECT_EQ(region_.BlankOutlineGr, earlierGr);
  EXPECT_EQ(GraphicsCount(), count);
}

TEST_F(LatheKitTest, ShowBlankOutlineClosesEndsMissingBy12e6) {
  // The outline is left open with its last point 1.2e-5 from the first. It must still read as four
  // segments, with the last end exactly on the start and no tiny fifth segment to bridge the gap.
  BuildJob({{0, 0}, {100, 0}, {100, 25}, {0, 25}, {0.000012, 0}}, false);
  ShowBlank();
  ASSERT_EQ(region_.BlankCont.NumSegm, 4);
  const Segment& last = region_.BlankCont.Segm[3];
  EXPECT_EQ(last.xyEnd[0], 0);
  EXPECT_EQ(last.xyEnd[1], 0);
  ASSERT_TRUE(region_.BlankOutlineGr);
  EXPECT_TRUE(region_.BlankOutlineGr->Closed());
}

TEST_F(LatheKitTest, ShowBlankOutlineOnTheShaftExampleReadsTheEnginesBlank) {
  // The test fails at once unless KCAM_SOURCE_DIR names the directory that holds
  // examples/shaft.kcd.
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // The example is opened from a copy, so the source file is not touched; the process id in the
  // directory name keeps test runs going on at the same time apart.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("lathecmd-shaft-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::filesystem::path(source) / "examples" / "shaft.kcd",
                             dir / "shaft.kcd",
                             std::filesystem::copy_options::overwrite_existing);
  auto shaft = app_->OpenDrawing((dir / "shaft.kcd").string());
  ASSERT_TRUE(shaft);
  // A store and a region of their own are used for the shaft, since store_ and region_ belong to
  // the bar job.
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
  LatheRegion region;
  ShowBlankOutline(region, *store, *shaft);
  Contour engines;
  ASSERT_TRUE(lathekit::ReadSelectedPartBlank(engines));
  ExpectSameContour(region.BlankCont, engines, 1e-9);
  EXPECT_TRUE(region.BlankOutlineGr);
  app_->CloseDrawing(shaft);
  // With an error code passed, a failing removal does not throw, so leftover files cannot fail the
  // test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

struct BadBlank {
  const char* name;
  Points pts;
};
class BadBlankTable : public LatheKitTest, public ::testing::WithParamInterface<BadBlank> {};

TEST_P(BadBlankTable, ReadsAsNoOutline) {
  // A good outline is read first, so that the zero segments below show that it was cleared and not
  // merely never filled.
  ShowBlank();
  ClearPartGraphic();
  auto& kids = part_->GetGraphic()->Graphics();
  // An empty point list stands for a blank that is no polyline at all, a text.
  if (GetParam().pts.empty())
    kids.Add("TEXT")->SetName("Blank");
  else
    AddPolyline(kids, GetParam().pts, "Blank");
  // Counted after the bad blank has been added, so that only what ShowBlank draws could change it.
  const int32_t count = GraphicsCount();
  EXPECT_NO_THROW(ShowBlank());
  EXPECT_EQ(region_.BlankCont.NumSegm, 0);
  EXPECT_EQ(GraphicsCount(), count);
  // On the good bar this groove is accepted. With the blank contour empty there is nothing to
  // cross, and the fit must answer so instead of failing.
  region_.WorkCont = Lines({{40, 30}, {40, 20}, {50, 20}, {50, 30}});
  EXPECT_EQ(FitRegion(region_, 45, 20, ViewSize(), 1.0, *d_).outcome, FitOutcome::TooFewCrossings);
}

// The last outline is a bow tie whose diagonals meet at (5, 5); it closes properly, yet it bounds
// no single area.
INSTANTIATE_TEST_SUITE_P(
    LatheKit, BadBlankTable,
    ::testing::Values(BadBlank{"OneVertex", {{5, 5}}},
                      BadBlank{"NaNVertex", {{0, 0}, {10, 0}, {kNan, 10}, {0, 10}, {0, 0}}},
                      BadBlank{"Text", {}},
                      BadBlank{"CrossesItself", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- FitRegion --------------------------------------------------------------------------------

const Points kGroove{{40, 30}, {40, 20}, {50, 20}, {50, 30}};
// Two dips from above the blank's top edge y = 25 down to y = 20. The contour crosses that edge at
// x = 10, 20, 30 and 40, and each dip cuts off 10 × 5 = 50.
const Points kTwoDips{{10, 30}, {10, 20}, {20, 20}, {20, 30},
                      {30, 30}, {30, 20}, {40, 20}, {40, 30}};

// Whether the contour's end meets its start and every segment meets the next.
void ExpectClosedChain(const Contour& c) {
  ASSERT_GT(c.NumSegm, 0);
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    // The remainder pairs the last segment with the first, which checks the closing joint as well.
    const Segment& n = c.Segm[(i + 1) % c.NumSegm];
    EXPECT_NEAR(s.xyEnd[0], n.xyBeg[0], 1e-9) << i;
    EXPECT_NEAR(s.xyEnd[1], n.xyBeg[1], 1e-9) << i;
  }
}

class FitRegionTest : public LatheKitTest {
 protected:
  void SetUp() override {
    LatheKitTest::SetUp();
    // FitRegion crosses the work contour with BlankCont, so the blank must be read before any fit.
    ShowBlank();
  }
  FitResult Fit(const Points& work, double x, double y) {
    // Set anew for each fit, because FitRegion trims WorkCont in place and a second fit would
    // otherwise start from the trimmed contour.
    region_.WorkCont = Lines(work);
    return FitRegion(region_, x, y, ViewSize(), 1.0, *d_);
  }
  // Each region is a blank stretch followed by the trimmed work contour, forward where
  // it meets the stretch's end and reversed otherwise; region 1 runs from P1 to P2.
  void ExpectClosedByWork(const Contour& region, bool firstRegion) {
    const Contour& w = region_.WorkCont;
    // w is already trimmed here. The region holds all its segments at its end, so the rest of the
    // count is the blank stretch in front.
    const int32_t blankPart = region.NumSegm - w.NumSegm;
    ASSERT_GT(blankPart, 0);
    const Segment& lastBlank = region.Segm[blankPart - 1];
    const bool forward = std::fabs(lastBlank.xyEnd[0] - w.Segm[0].xyBeg[0]) < 1e-9 &&
                         std::fabs(lastBlank.xyEnd[1] - w.Segm[0].xyBeg[1]) < 1e-9;
    for (int32_t i = 0; i < w.NumSegm; ++i) {
      const Segment& got = region.Segm[blankPart + i];
      // Going backwards, the segments are taken from the last to the first, and the checks below
      // swap the begin and end of each.
      const Segment& want = forward ? w.Segm[i] : w.Segm[w.NumSegm - 1 - i];
      EXPECT_NEAR(got.xyBeg[0], forward ? want.xyBeg[0] : want.xyEnd[0], 1e-9);
      EXPECT_NEAR(got.xyBeg[1], forward ? want.xyBeg[1] : want.xyEnd[1], 1e-9);
    }
    geometry::IntersTwoCont inter;
    // The crossings are worked out again independently of the fit. Entry 0 is P1 and entry 1 is
    // P2; region 2 runs the other way, from P2 to P1.
    geometry::DefineIntersections().RunIntersect(region_.BlankCont, region_.RegionWorkCont, inter);
    ASSERT_GE(inter.NumInt, 2);
    const int first = firstRegion ? 0 : 1, second = firstRegion ? 1 : 0;
    EXPECT_NEAR(region.Segm[0].xyBeg[0], inter.xInt[first], 1e-9);
    EXPECT_NEAR(region.Segm[0].xyBeg[1], inter.yInt[first], 1e-9);
    EXPECT_NEAR(lastBlank.xyEnd[0], inter.xInt[second], 1e-9);
    EXPECT_NEAR(lastBlank.xyEnd[1], inter.yInt[second], 1e-9);
  }
  void ExpectGrooveRegions() {
    ExpectClosedByWork(region_.RegionCont1, true);
    ExpectClosedByWork(region_.RegionCont2, false);
    ExpectClosedChain(region_.RegionCont1);
    ExpectClosedChain(region_.RegionCont2);
    const double a1 = LineArea(region_.RegionCont1), a2 = LineArea(region_.RegionCont2);
    // The groove cuts 10 × 5 = 50 off the blank's 2500 and leaves 2450. The smaller and the larger
    // are compared because the test does not fix which of the two regions is the groove.
    EXPECT_NEAR(std::min(a1, a2), 50, 1e-9);
    EXPECT_NEAR(std::max(a1, a2), 2450, 1e-9);
    ASSERT_TRUE(region_.RegionGr1);
    ASSERT_TRUE(region_.RegionGr2);
    EXPECT_EQ(region_.RegionGr1->PenColor(), 0);
  }
};

TEST_F(FitRegionTest, GrooveGivesTwoRegionsEitherWay) {
  EXPECT_EQ(ViewSize(), 150);
  const int32_t before = GraphicsCount();
  const FitResult r = Fit(kGroove, 45, 20);
  EXPECT_EQ(r.outcome, FitOutcome::Accepted);
  // Two crossings leave nothing to choose, so no portion is drawn and the graphics count grows by
  // the two regions only.
  EXPECT_EQ(r.portion, nullptr);
  ExpectGrooveRegions();
  EXPECT_EQ(GraphicsCount(), before + 2);
  EXPECT_EQ(region_.WorkCont.NumSegm, 3);  // trimmed to the blank
  EXPECT_EQ(region_.RegionWorkCont.NumSegm, 3);
  // The sides are looked up by area, since either region may be the small one: the groove is
  // "External" and the rest of the blank "Internal".
  EXPECT_EQ(RegionSideText(region_, LineArea(region_.RegionCont1) < 100 ? region_.RegionCont1
                                                                        : region_.RegionCont2),
            "External");
  EXPECT_EQ(RegionSideText(region_, LineArea(region_.RegionCont1) < 100 ? region_.RegionCont2
                                                                        : region_.RegionCont1),
            "Internal");
  // The same groove drawn from right to left must split the blank into the same two areas.
  Points reversed(kGroove.rbegin(), kGroove.rend());
  EXPECT_EQ(Fit(reversed, 45, 20).outcome, FitOutcome::Accepted);
  ExpectGrooveRegions();
}

TEST_F(FitRegionTest, TooFewCrossingsDrawsNothingAndKeepsRegionWork) {
  ASSERT_EQ(Fit(kGroove, 45, 20).outcome, FitOutcome::Accepted);
  const Contour kept = region_.RegionWorkCont;
  // The first contour lies wholly inside the blank and the second wholly above it, so neither
  // crosses the outline.
  for (const Points& work : {Points{{40, 10}, {50, 10}, {50, 20}}, Points{{40, 40}, {50, 40}}}) {
    const int32_t before = GraphicsCount();
    EXPECT_EQ(Fit(work, 45, 10).outcome, FitOutcome::TooFewCrossings);
    EXPECT_EQ(GraphicsCount(), before);
    ExpectSameContour(region_.RegionWorkCont, kept, 0);
  }
  // An empty blank gives the same outcome, even for the groove that was accepted above.
  region_.BlankCont = Contour{};
  EXPECT_EQ(Fit(kGroove, 45, 20).outcome, FitOutcome::TooFewCrossings);
}

TEST_F(FitRegionTest, FourCrossingsPickThePortionAroundTheClick) {
  region_.WorkCont = Lines(kTwoDips);
  auto picked = AddPolyline(d_->Graphics(), kTwoDips, "Picked");
  const auto pickedVertices = picked->Vertices().Data();
  // The click at x = 35 is on the bottom of the second dip, between the crossings at 30 and 40, so
  // that portion is the one to fit.
  const FitResult r = FitRegion(region_, 35, 20, ViewSize(), 1.0, *d_);
  ASSERT_EQ(r.outcome, FitOutcome::Accepted);
  ASSERT_TRUE(r.portion);
  EXPECT_EQ(r.portion->Name(), "New");
  // 255 is 0x0000FF, red in the low byte, which sets the portion apart from the blue blank
  // outline.
  EXPECT_EQ(r.portion->PenColor(), 255);
  EXPECT_DOUBLE_EQ(r.portion->PenWidth(), 0.02);
  // The portion is a graphic of its own; the user's contour must keep its vertices.
  EXPECT_EQ(picked->Vertices().Data(), pickedVertices);
  ExpectClosedChain(region_.RegionCont1);
  const double a1 = LineArea(region_.RegionCont1), a2 = LineArea(region_.RegionCont2);
  EXPECT_NEAR(std::min(a1, a2), 50, 1e-3);
  // The portion starts at the crossing x = 30, which shows that the first dip was left out.
  EXPECT_NEAR(region_.RegionWorkCont.Segm[0].xyBeg[0], 30, 1e-9);
}

TEST_F(FitRegionTest, FourCrossingsClickedFarAwayGiveNoPortion) {
  const int32_t before = GraphicsCount();
  // The click is 10 above the highest point of the contour and 20 above the dip's bottom, too far
  // to pick a portion.
  const FitResult r = Fit(kTwoDips, 35, 40);
  EXPECT_EQ(r.outcome, FitOutcome::NoPortion);
  EXPECT_EQ(GraphicsCount(), before);
}

// Takes the place of the trim through FitRegion's last argument, so the failure can be tested with
// a contour that fits in other respects.
bool TrimFails(const Contour&, const Contour&, geometry::lathe::BlankSplit&, double) {
  return false;
}

TEST_F(FitRegionTest, StretchThatCannotBeCutOutIsRefused) {
  const int32_t before = GraphicsCount();
  region_.WorkCont = Lines(kGroove);
  const Contour kept = region_.RegionWorkCont;
  // The groove has its two crossings, so the refusal here comes from the trim. It is reported as
  // too few crossings, and neither the drawing nor RegionWorkCont may change.
  EXPECT_EQ(FitRegion(region_, 45, 20, ViewSize(), 1.0, *d_, &TrimFails).outcome,
            FitOutcome::TooFewCrossings);
  EXPECT_EQ(GraphicsCount(), before);
  ExpectSameContour(region_.RegionWorkCont, kept, 0);
}

// E_INVALIDARG is the error code that FitRegion turns into a refusal.
bool TrimRefusesItsArgument(const Contour&, const Contour&, geometry::lathe::BlankSplit&, double) {
  throw com::ComError(com::E_INVALIDARG, "a chord of no length");
}

// Any code other than E_INVALIDARG would stand for a failure of the trim itself; this one must
// reach the caller.
bool TrimFailsOnItsOwn(const Contour&, const Contour&, geometry::lathe::BlankSplit&, double) {
  throw com::ComError(com::E_OUTOFMEMORY, "no memory for the split");
}

// A contour the trim refuses is refused as the pick; a trim that fails on its own raises its
// cause instead of telling the user the contour does not cross the blank. Nothing is drawn.
TEST_F(FitRegionTest, ATrimThatRaisesRefusesItsArgumentAndPassesOnItsOwnFailure) {
  const int32_t before = GraphicsCount();
  region_.WorkCont = Lines(kGroove);
  EXPECT_EQ(FitRegion(region_, 45, 20, ViewSize(), 1.0, *d_, &TrimRefusesItsArgument).outcome,
            FitOutcome::TooFewCrossings);
  EXPECT_EQ(GraphicsCount(), before);
  // Set again so that the second call starts from the whole groove, whatever the first one did to
  // it.
  region_.WorkCont = Lines(kGroove);
  try {
    FitRegion(region_, 45, 20, ViewSize(), 1.0, *d_, &TrimFailsOnItsOwn);
    // Reached only if nothing was thrown; without it the test would pass when the error is
    // swallowed.
    ADD_FAILURE() << "the failure was answered as a refusal";
  } catch (const com::ComError& e) {
    // The text shows that the very error raised by the trim arrives and not a general one in its
    // place.
    EXPECT_EQ(e.Description(), "no memory for the split");
  }
  EXPECT_EQ(GraphicsCount(), before);
}

TEST_F(FitRegionTest, BadWorkContoursGiveAnOutcome) {
  Contour point;
  // One line of no length, so the contour has a segment but no direction.
  point.AddSegment(geometry::lathe::LineMove(45, 20, 45, 20, 0));
  Contour nan = Lines(kGroove);
  // The end of one segment and the start of the next are both spoilt, so the contour has one bad
  // corner rather than a gap.
  nan.Segm[1].xyEnd[0] = kNan;
  nan.Segm[2].xyBeg[0] = kNan;
  // A groove whose bottom is 9,998 short lines.
  Points many{{40, 30}};
  // The bottom points run from x = 40 to 40 + 9998 × 0.001 = 49.998 before the contour rises to
  // (50, 30).
  for (int i = 0; i < 9999; ++i) many.push_back({40 + i * 0.001, 20.0});
  many.push_back({50, 30});
  const std::vector<Contour> works{point, Lines({{0, 30}, {50, 10}, {100, 30}, {0, 30}}), nan,
                                   Lines({{40, 30}, {40, 20}, {40, 20}, {50, 20}, {50, 30}}),
                                   Lines(many)};
  for (const Contour& w : works) {
    // Just the absence of an exception is required here; which outcome each contour gets is left
    // open.
    region_.WorkCont = w;
    EXPECT_NO_THROW(FitRegion(region_, 45, 20, ViewSize(), 1.0, *d_));
  }
  // The two dips give four crossings, so the fit depends on the click and the view size to choose
  // a portion. A size of zero, below zero or not a number, or a click that is not a number, must
  // give no portion and draw nothing.
  for (auto [x, y, s] : {std::tuple{45.0, 20.0, 0.0}, std::tuple{45.0, 20.0, -1.0},
                         std::tuple{45.0, 20.0, kNan}, std::tuple{kNan, 20.0, 150.0}}) {
    region_.WorkCont = Lines(kTwoDips);
    const int32_t before = GraphicsCount();
    EXPECT_EQ(FitRegion(region_, x, y, s, 1.0, *d_).outcome, FitOutcome::NoPortion);
    EXPECT_EQ(GraphicsCount(), before);
  }
}

}  // namespace
}  // namespace lathecmd
