// Outputs, refusals and the no-gouge property of the turning engine on the fixtures.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ContourGeometry.h"
#include "LatheContours.h"
#include "MathConstants.h"
#include "PointIntoContour.h"
#include "TurningFixture.h"

namespace turning::testing {
namespace {

using com::Variant;
using geometry::Contour;

host::GraphicPtr PartBlank(jobstore::CAMPart& part) {
  return lathekit::BlankProfile(lathekit::FindBlankBody(part.GetGraphic()));
}

int Count(jobstore::CAMBlockSet& bs, const char* name) {
  int n = 0;
  for (const auto& g : bs.GetGraphic()->Graphics().Live()) n += g->Name() == name;
  return n;
}

TEST_F(TurningTest, ShaftStepWritesStockGraphicsAndRebuildsAlike) {
  auto e = NewEngine();
  bool ok = false;
  auto bs = Operation(*e, {{40, 30}, {40, 15}, {110, 15}}, &ok);
  ASSERT_TRUE(ok);
  auto removed = lathekit::OperationChild(*bs, lathekit::kRemovedMaterial);
  auto last = lathekit::OperationChild(*bs, lathekit::kLastPartBlank);
  ASSERT_TRUE(removed && last);
  EXPECT_NEAR(Area(*removed), 600, 1e-6);
  EXPECT_EQ(removed->PenColor(), 65280);
  EXPECT_EQ(removed->GetProperty("BrushStyle"), Variant("ANSI36"));
  EXPECT_EQ(removed->GetProperty("BrushScale"), Variant(25.0));
  EXPECT_EQ(removed->Layer(), "CAMOperations");
  EXPECT_TRUE(removed->Visible());
  EXPECT_NEAR(Area(*last), 2500, 1e-6);
  EXPECT_FALSE(last->Visible());
  EXPECT_EQ(last->PenColor(), 16711680);
  auto blank = PartBlank(*part_);
  ASSERT_TRUE(blank);
  EXPECT_NEAR(Area(*blank), 1900, 1e-6);
  EXPECT_EQ(blank->Name(), "PartBlank");
  EXPECT_EQ(bs->GetPropertyByName("CAM_LatheTrajectorySubType"), Variant("External"));
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation"), Variant("TurnExternal"));
  // Every child of the trajectory lies at z 0.0001; the finishing passes carry their feeds.
  auto traj = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(traj);
  int withFeed = 0;
  for (const auto& c : traj->Graphics().Live()) {
    for (const auto& v : c->Vertices().Data()) EXPECT_NEAR(v.z, 0.0001, 1e-12);
    withFeed += !c->GetProperty("Feed").IsEmpty();
  }
  EXPECT_GT(withFeed, 0);

  const Contour first = WrittenMoves(*bs);
  auto again = NewEngine();
  ASSERT_TRUE(again->UpdateBlockSet(*bs, true));
  const Contour rebuilt = WrittenMoves(*bs);
  ASSERT_EQ(rebuilt.NumSegm, first.NumSegm);
  for (int32_t i = 0; i < first.NumSegm; ++i) {
    EXPECT_NEAR(rebuilt.Segm[i].xyEnd[0], first.Segm[i].xyEnd[0], 1e-9);
    EXPECT_NEAR(rebuilt.Segm[i].xyEnd[1], first.Segm[i].xyEnd[1], 1e-9);
  }
  EXPECT_EQ(Count(*bs, "RemovedMaterial"), 1);
  EXPECT_EQ(Count(*bs, "LastPartBlank"), 1);
  EXPECT_NEAR(Area(*PartBlank(*part_)), 1900, 1e-6);
}

TEST_F(TurningTest, FaceGivesTheWorkedMoveList) {
  auto e = NewEngine();
  e->SetParameter("CAM_TurningTrajectoryType", Variant("Face"));
  bool ok = false;
  auto bs = Operation(*e, {{96, 30}, {96, -5}}, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().front());
  const double want[][3] = {{0, 97.30001, 27.69999},
                            {1, 97.30001, 0},
                            {1, 98.650005, 2.3382599},
                            {0, 98.650005, 27.69999},
                            {0, 102.69999, 27.69999},
                            {0, 102.69999, 0},
                            {1, 97.3, 0},
                            {1, 97.3, 25},
                            {0, 102.69999, 25},
                            {0, 102.69999, 0},
                            {1, 97, 0},
                            {1, 97, 25},
                            {0, 102.69999, 25},
                            {0, 102.69999, 0},
                            {1, 96.8, 0},
                            {1, 96.8, 25},
                            {0, 96.8, 27.69999},
                            {0, 101, 25.5}};
  const Contour moves = WrittenMoves(*bs);
  ASSERT_EQ(moves.NumSegm, 18);
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(moves.Segm[i].UpDown, want[i][0]);
    EXPECT_NEAR(moves.Segm[i].xyEnd[0], want[i][1], 1e-6);
    EXPECT_NEAR(moves.Segm[i].xyEnd[1], want[i][2], 1e-6);
  }
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation"), Variant("Face"));
}

// Back facing: the deepest rough pass lies just inside the rough region, as the front
// facing one does, so it is kept. Without it the first move that cuts was the semi-finish
// pass from the axis, and the approach dropped to it at rapid through the uncut end.
TEST_F(TurningTest, BackFacingKeepsItsDeepestRoughPass) {
  auto e = NewEngine();
  e->SetParameter("CAM_TurningTrajectoryType", Variant("Face"));
  bool ok = false;
  auto bs = Operation(*e, {{4, -5}, {4, 30}}, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  ASSERT_EQ(CutSideOfOrientation(tool_->GetPropByName("CAM_ToolOrientation")), -1);
  const Contour moves = WrittenMoves(*bs);
  int32_t first = 0;
  while (first < moves.NumSegm && moves.Segm[first].UpDown == 0) ++first;
  ASSERT_LT(first, moves.NumSegm);
  const auto& cut = moves.Segm[first];
  EXPECT_NEAR(cut.xyBeg[0], 2.69999, 1e-9);
  EXPECT_NEAR(cut.xyEnd[0], 2.69999, 1e-9);
  EXPECT_NEAR(cut.xyBeg[1], 27.69998, 1e-9) << "it starts above the stock";
  EXPECT_NEAR(cut.xyEnd[1], 0, 1e-9);
  // Over the stock the approach stays above it.
  for (int32_t i = 0; i < first; ++i) {
    const auto& m = moves.Segm[i];
    if (std::min(m.xyBeg[0], m.xyEnd[0]) < 100.8) {
      EXPECT_GE(std::min(m.xyBeg[1], m.xyEnd[1]), 25.8) << "rapid " << i << " enters the stock";
    }
  }
}

TEST_F(TurningTest, LightCutMakesNoRoughPassBelowTheProfile) {
  auto e = NewEngine();
  bool ok = false;
  auto bs = Operation(*e, {{40, 30}, {40, 24.5}, {110, 24.5}}, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(e->RoughRegion.NumSegm, 0);
  const Contour moves = WrittenMoves(*bs);
  ASSERT_GT(moves.NumSegm, 0);
  for (int32_t i = 0; i < moves.NumSegm; ++i) {
    const auto& s = moves.Segm[i];
    EXPECT_GE(std::min(s.xyBeg[1], s.xyEnd[1]), 25.3 - 1e-6) << i;
  }
}

TEST_F(TurningTest, ThinDepthPerPassIsRefusedAndTheToolStaysFree) {
  auto e = NewEngine();
  e->SetParameter("CAM_TurningDepthOnPass", Variant(1e-5));
  bool ok = true;
  auto bs = Operation(*e, {{40, 30}, {40, 15}, {110, 15}}, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(Texts().empty());
  EXPECT_NE(Texts().back().find("more than 100000 passes"), std::string::npos);
  EXPECT_TRUE(tool_->GetPropByName("CAM_ToolOrientation").ToString().empty());
  EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_NEAR(Area(*PartBlank(*part_)), 2500, 1e-6);
}

TEST_F(TurningTest, RefusalsNameTheirCause) {
  struct Case {
    const char* what;
    Points pts;
    std::function<void(Turning&)> setup;
    const char* text;
  } cases[] = {
      {"one crossing", {{40, 30}, {40, 15}, {70, 15}}, nullptr, "doesn't intersect"},
      {"closed", {{40, 30}, {40, 15}, {40, 30}}, nullptr, "Work Contour is Closed"},
      {"start near corner",
       {{40, 30}, {40, 15}, {110, 15}},
       [](Turning& e) {
         e.SetParameter("CAM_TurningStartPointZ", Variant(100.3));
         e.SetParameter("CAM_TurningStartPointX", Variant(50.4));
       },
       "Start Point  must be located outside Part contour."},
      {"missing tool",
       {{40, 30}, {40, 15}, {110, 15}},
       [](Turning& e) { e.SetParameter("ToolNumber", Variant(int32_t{7})); },
       "Tool Number 7"},
      {"feed",
       {{40, 30}, {40, 15}, {110, 15}},
       [](Turning& e) { e.SetParameter("Feed", Variant(0.0)); },
       "Feed value must be more than zero."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sink_->Clear();
    auto e = NewEngine();
    if (c.setup) c.setup(*e);
    bool ok = true;
    Operation(*e, c.pts, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(Texts().empty());
    EXPECT_NE(Texts().back().find(c.text), std::string::npos) << Texts().back();
    EXPECT_NEAR(Area(*PartBlank(*part_)), 2500, 1e-6);
  }
}

TEST_F(TurningTest, NoWorkContourGraphicIsRefused) {
  auto e = NewEngine();
  auto g = WorkContour({{40, 30}, {40, 15}, {110, 15}});
  g->SetName("Other");
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(g);
  auto bs = e->CreateBlockSet(*set);
  ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
  EXPECT_FALSE(e->DoTurning(*bs));
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), "Work Contour is missing.");
}

// The nose (radius r) never enters the finished stock, rapids keep clear of it, and the
// path is continuous from and back to the start point.
// A work contour joined from other graphics is read as its sources stand now.
TEST_F(TurningTest, AJoinedWorkContourIsRebuiltFromItsSources) {
  auto line = [&](double x0, double y0, double x1, double y1) {
    return host::testing::PolylineBuilder(d_->Graphics()).MoveTo(x0, y0).LineTo(x1, y1).Graphic();
  };
  auto a = line(40, 30, 40, 15), b = line(40, 15, 110, 15);
  auto set = d_->CreateGraphicSet();
  auto joined = WorkContour({{40, 30}, {40, 16}, {110, 16}});  // drawn before the sources moved
  joined->SetProperty("IDsJoinContour",
                      Variant(std::to_string(a->ID()) + " " + std::to_string(b->ID())));
  set->AddGraphic(joined);
  auto e = NewEngine();
  auto bs = e->CreateBlockSet(*set);
  ASSERT_TRUE(bs);
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  ASSERT_TRUE(e->DoTurning(*bs)) << (Texts().empty() ? "" : Texts().back());
  auto removed = lathekit::OperationChild(*bs, lathekit::kRemovedMaterial);
  ASSERT_TRUE(removed);
  EXPECT_NEAR(Area(*removed), 600, 1e-6);
  EXPECT_NEAR(joined->Vertices().Point(1).y, 15, 1e-9);
}

using Pt = std::pair<double, double>;

// The convex hull of the points, counter-clockwise.
std::vector<Pt> ConvexHull(std::vector<Pt> p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  auto cross = [](const Pt& o, const Pt& a, const Pt& b) {
    return (a.first - o.first) * (b.second - o.second) -
           (a.second - o.second) * (b.first - o.first);
  };
  std::vector<Pt> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

// The ground a convex outline covers while it slides straight from one place to another.
struct SweptStretch {
  std::vector<Pt> hull;
  double x0, y0, x1, y1;  // its box
  bool Holds(double x, double y) const {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    for (size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++) {
      const auto& [ax, ay] = hull[j];
      const auto& [bx, by] = hull[i];
      if ((bx - ax) * (y - ay) - (by - ay) * (x - ax) < -1e-9) return false;
    }
    return true;
  }
};

SweptStretch Sweep(const std::vector<Pt>& outline, Pt from, Pt to) {
  std::vector<Pt> pts;
  for (const auto& [px, py] : outline) {
    pts.emplace_back(from.first + px, from.second + py);
    pts.emplace_back(to.first + px, to.second + py);
  }
  SweptStretch s{ConvexHull(pts), 1e300, 1e300, -1e300, -1e300};
  for (const auto& [x, y] : s.hull) {
    s.x0 = std::min(s.x0, x), s.y0 = std::min(s.y0, y);
    s.x1 = std::max(s.x1, x), s.y1 = std::max(s.y1, y);
  }
  return s;
}

// Points along a move no farther apart than `step`, both ends included.
std::vector<Pt> MovePoints(const geometry::Segment& s, double step) {
  const double len = s.IsArc() ? s.R * geometry::lathe::ArcSweep(s)
                               : std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
  const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
  std::vector<Pt> out;
  for (int k = 0; k <= n; ++k) {
    const double t = static_cast<double>(k) / n;
    if (s.IsArc()) {
      const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
      const double a = a0 + (s.Rot < 0 ? -1 : 1) * t * geometry::lathe::ArcSweep(s);
      out.emplace_back(s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a));
    } else {
      out.emplace_back(s.xyBeg[0] + t * (s.xyEnd[0] - s.xyBeg[0]),
                       s.xyBeg[1] + t * (s.xyEnd[1] - s.xyBeg[1]));
    }
  }
  return out;
}

TEST_F(TurningTest, NoseNeverEntersTheFinishedProfile) {
  struct Fixture {
    const char* name;
    Points pts;
    const char* type;
    double depth;
    double sz, sx;
    const char* direction = "External";
    int arcFrom = -1;   // the segment from this vertex is a counter-clockwise half circle
    bool tube = false;  // the blank is the tube (0,5)-(100,25)
  } fixtures[] = {
      {"T1", {{40, 30}, {40, 15}, {110, 15}}, "Turn", 3, 101, 51},
      {"T1 depth 0.5", {{40, 30}, {40, 15}, {110, 15}}, "Turn", 0.5, 101, 51},
      {"T1 start over the part", {{40, 30}, {40, 15}, {110, 15}}, "Turn", 3, 50, 60},
      {"T2",
       {{30, 30}, {30, 15}, {60, 15}, {60, 10}, {70, 10}, {70, 15}, {110, 15}},
       "Turn",
       3,
       101,
       51},
      {"T3", {{96, 30}, {96, -5}}, "Face", 3, 101, 51},
      {"T7", {{4, -5}, {4, 30}}, "Face", 3, 101, 51},
      {"T8",
       {{10, 30},
        {10, 20},
        {30, 20},
        {30, 10},
        {40, 10},
        {40, 20},
        {60, 20},
        {60, 10},
        {70, 10},
        {70, 20},
        {110, 20}},
       "Turn",
       2,
       101,
       51},
      {"T9", {{40, 30}, {40, 24.5}, {110, 24.5}}, "Turn", 3, 101, 51},
      {"taper", {{20, 30}, {20, 10}, {60, 20}, {110, 20}}, "Turn", 2, 101, 51},
      {"T5",
       {{30, 30}, {30, 15}, {50, 15}, {60, 15}, {110, 15}},
       "Turn",
       3,
       101,
       51,
       "External",
       2},
      // Last: the tube stays the part's blank.
      {"T4", {{60, 2}, {60, 10}, {110, 10}}, "Turn", 3, 101, 51, "Internal", -1, true},
  };
  int64_t gridPoints = 0;  // grid points checked for coverage, on every fixture together
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.name);
    // Each fixture starts from the full stock.
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    store_->SetPropertyByName("CAM_Create3DModel", Variant(false));
    if (f.tube) {
      auto& v = lathekit::FindBlankBody(part_->GetGraphic())->Vertices();
      v.Clear();
      for (auto [x, y] : Points{{0, 5}, {100, 5}, {100, 25}, {0, 25}, {0, 5}}) v.Add(x, y, 0);
    }
    auto e = NewEngine();
    e->SetParameter("CAM_TurningTrajectoryType", Variant(f.type));
    e->SetParameter("CAM_TurningDirection", Variant(f.direction));
    e->SetParameter("CAM_TurningDepthOnPass", Variant(f.depth));
    e->SetParameter("CAM_TurningStartPointZ", Variant(f.sz));
    e->SetParameter("CAM_TurningStartPointX", Variant(f.sx));
    host::testing::PolylineBuilder b(d_->Graphics());
    b.MoveTo(f.pts[0].first, f.pts[0].second);
    for (size_t i = 1; i < f.pts.size(); ++i) {
      const auto [x0, y0] = f.pts[i - 1];
      const auto [x1, y1] = f.pts[i];
      if (static_cast<int>(i) - 1 == f.arcFrom)
        b.ArcTo(x1, y1, (x0 + x1) / 2, (y0 + y1) / 2, true);
      else
        b.LineTo(x1, y1);
    }
    b.Graphic()->SetName("WorkContour");
    bool ok = false;
    auto bs = Operation(*e, b.Graphic(), &ok);
    ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    const Contour path = WrittenMoves(*bs);
    store_->RemoveBlockSetByID(bs->ID());
    const Contour& finished = e->NewBlankContour;
    const double r = e->tool.dblCornerRadius;
    ASSERT_GT(path.NumSegm, 0);
    EXPECT_NEAR(path.Segm[0].xyBeg[0], f.sz, 1e-9);
    EXPECT_NEAR(path.Segm[0].xyBeg[1], f.sx / 2, 1e-9);
    EXPECT_NEAR(path.Segm[path.NumSegm - 1].xyEnd[0], f.sz, 1e-9);
    EXPECT_NEAR(path.Segm[path.NumSegm - 1].xyEnd[1], f.sx / 2, 1e-9);
    geometry::PointIntoContour pic;
    // The insert about its nose centre: the nose circle every 5 degrees, and the two edges,
    // 10 long, tangent to it and running into the insert along the adaptation's edge
    // angles turned half a turn, every 0.05.
    std::vector<std::pair<double, double>> insert;
    const double d1 = e->edgeAngle1 - kcam::kPi, d2 = e->edgeAngle2 - kcam::kPi;
    for (int k = 0; k < 72; ++k)
      insert.emplace_back(r * std::cos(k * kcam::kPi / 36), r * std::sin(k * kcam::kPi / 36));
    // The finished stock as a polygon (arcs in steps of at most 0.01 rad), for a quick
    // inside test of the many outline points.
    std::vector<std::pair<double, double>> ring;
    for (int32_t i = 0; i < finished.NumSegm; ++i) {
      const auto& f = finished.Segm[i];
      ring.emplace_back(f.xyBeg[0], f.xyBeg[1]);
      if (!f.IsArc()) continue;
      const double sweep = geometry::lathe::ArcSweep(f);
      const double a0 = std::atan2(f.xyBeg[1] - f.xyCent[1], f.xyBeg[0] - f.xyCent[0]);
      const int n = std::max(1, static_cast<int>(std::ceil(sweep / 0.01)));
      for (int k = 1; k < n; ++k) {
        const double a = a0 + (f.Rot < 0 ? -1 : 1) * sweep * k / n;
        ring.emplace_back(f.xyCent[0] + f.R * std::cos(a), f.xyCent[1] + f.R * std::sin(a));
      }
    }
    auto inRing = [&ring](double x, double y) {
      bool in = false;
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const auto [xi, yi] = ring[i];
        const auto [xj, yj] = ring[j];
        if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) in = !in;
      }
      return in;
    };
    for (auto [d, other] : {std::pair{d1, d2}, std::pair{d2, d1}}) {
      // The edge's side of the nose: the normal that points away from the other edge.
      double nx = std::sin(d), ny = -std::cos(d);
      if (nx * std::cos(other) + ny * std::sin(other) > 0) nx = -nx, ny = -ny;
      for (int k = 0; k <= 200; ++k)
        insert.emplace_back(r * nx + 0.05 * k * std::cos(d), r * ny + 0.05 * k * std::sin(d));
    }
    // The insert as a convex outline about its nose centre, for the coverage check.
    const std::vector<Pt> insertHull = ConvexHull([&] {
      std::vector<Pt> pts(insert.begin(), insert.begin() + 72);
      pts.push_back(insert[72 + 200]);
      pts.push_back(insert.back());
      return pts;
    }());
    // Where the insert passes while it feeds: the hull of the insert at the ends of each
    // stretch of at most 0.05 of a feed move (a line in one stretch).
    std::vector<SweptStretch> swept;
    bool approach = true;
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const auto& s = path.Segm[i];
      approach &= s.UpDown == 0;
      if (approach) {
        for (double t = 0; t <= 1; t += 0.01) {
          const double x = s.xyBeg[0] + t * (s.xyEnd[0] - s.xyBeg[0]);
          const double y = s.xyBeg[1] + t * (s.xyEnd[1] - s.xyBeg[1]);
          ASSERT_GE(geometry::lathe::DistanceToContour(e->BlankContour, x, y), r - 1e-6)
              << "the approach passes (" << x << ", " << y << ")";
        }
      }
      if (s.UpDown != 0) {
        const auto at = MovePoints(s, s.IsArc() ? 0.05 : 1e9);
        for (size_t k = 0; k + 1 < at.size(); ++k)
          swept.push_back(Sweep(insertHull, at[k], at[k + 1]));
      }
    }
    // The finished profile is reached within the allowance: every point of a 0.1 grid over
    // the work area, farther than r + 0.05 from the adapted contour, is under the insert
    // at some time of some feed move.
    {
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (int32_t i = 0; i < e->WorkArea.NumSegm; ++i)
        for (const auto& [x, y] : MovePoints(e->WorkArea.Segm[i], 0.05)) {
          x0 = std::min(x0, x), y0 = std::min(y0, y);
          x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
      int64_t checked = 0;
      for (double gx = std::ceil(x0 * 10) / 10; gx <= x1; gx += 0.1)
        for (double gy = std::ceil(y0 * 10) / 10; gy <= y1; gy += 0.1) {
          if (pic.PointInsideContour(e->WorkArea, gx, gy) != 1) continue;
          if (geometry::lathe::DistanceToContour(e->WorkContourOrig, gx, gy) <= r + 0.05) continue;
          ++checked;
          bool reached = false;
          for (const auto& st : swept)
            if (st.Holds(gx, gy)) {
              reached = true;
              break;
            }
          ASSERT_TRUE(reached) << "(" << gx << ", " << gy << ") is never cut";
        }
      gridPoints += checked;
    }
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const auto& s = path.Segm[i];
      if (i > 0) {
        EXPECT_NEAR(s.xyBeg[0], path.Segm[i - 1].xyEnd[0], 1e-9);
        EXPECT_NEAR(s.xyBeg[1], path.Segm[i - 1].xyEnd[1], 1e-9);
      }
      const double need = s.UpDown == 0 ? r - 1e-6 : r - 1e-3;
      for (const auto& [x, y] : MovePoints(s, 0.05)) {
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
        const bool inside = pic.PointInsideContour(finished, x, y) == 1;
        const double d = geometry::lathe::DistanceToContour(finished, x, y);
        ASSERT_TRUE(!inside && d >= need)
            << "move " << i << " at (" << x << ", " << y << ") d " << d;
        // The insert reaches no farther than its edges' length past the nose.
        if (s.UpDown == 0 || d > r + 10) continue;
        for (const auto& [px, py] : insert) {
          const double qx = x + px, qy = y + py;
          if (!inRing(qx, qy) || pic.PointInsideContour(finished, qx, qy) != 1) continue;
          const double depth = geometry::lathe::DistanceToContour(finished, qx, qy);
          ASSERT_LE(depth, 1e-3) << "move " << i << ": the insert reaches (" << qx << ", " << qy
                                 << "), " << depth << " deep, with its nose centre at (" << x
                                 << ", " << y << ")";
        }
      }
    }
  }
  EXPECT_GT(gridPoints, 100000);
}

}  // namespace
}  // namespace turning::testing

namespace turning::testing {
namespace {

TEST_F(TurningTest, RevolvedBlankKeepsItsBodyAndGetsTheNewProfile) {
  store_->SetPropertyByName("CAM_Create3DModel", com::Variant(true));
  auto body = lathekit::FindBlankBody(part_->GetGraphic());
  ASSERT_TRUE(body);
  ASSERT_TRUE(lathekit::IsSolidBody(*body));
  const int32_t id = body->ID();
  auto e = NewEngine();
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointZ"), com::Variant(101.0));
  bool ok = false;
  Operation(*e, {{40, 30}, {40, 15}, {110, 15}}, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  auto after = lathekit::FindBlankBody(part_->GetGraphic());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->ID(), id);
  auto profile = lathekit::BlankProfile(after);
  ASSERT_TRUE(profile);
  EXPECT_NEAR(Area(*profile), 1900, 1e-6);
  int profiles = 0;
  for (const auto& c : after->Graphics().Live())
    profiles += c->TypeName() != "DATA" && c->TypeName() != "WFW60ACISSOLID";
  EXPECT_EQ(profiles, 1);
}

}  // namespace
}  // namespace turning::testing
