// Picks in a view measure what the graphics draw: the fixture's view (800 x 600 pixels at
// 0.01 units per pixel about the world origin), default aperture 3 pixels = 0.03.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "Curves.h"
#include "HitTest.h"
#include "HostBuilders.h"
#include "InteractiveFixture.h"

namespace host::testing {
namespace {

using com::Variant;

class ViewPick : public InteractiveHostTest {
 protected:
  // The pick at a world point (on a whole pixel unless `round`).
  std::vector<PickEntry> PickAtWorld(const Point3& world, bool round = false) {
    auto [x, y] = host.Pixel(world, round);
    Variant aperture = Variant::Missing();
    return drawing->ActiveView()->Pick(x, y, aperture)->entries;
  }
  GraphicPtr Line(double x0, double y0, double x1, double y1, double z = 0) {
    PolylineBuilder b(drawing->Graphics());
    b.MoveTo(x0, y0, z).LineTo(x1, y1, z);
    return b.Graphic();
  }
};

TEST_F(ViewPick, LineGivesDistanceNearestPointAndVertex) {
  auto line = Line(0, 0, 4, 0);
  auto hits = PickAtWorld({1, 0.02, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, line);
  EXPECT_NEAR(hits[0].distance, 0.02, 1e-12);
  EXPECT_NEAR(hits[0].point.x, 1, 1e-12);
  EXPECT_NEAR(hits[0].point.y, 0, 1e-12);
  EXPECT_EQ(hits[0].vertex, 0);
  // By name, as the commands read it.
  Variant aperture = Variant::Missing();
  auto result = drawing->ActiveView()->Pick(500, 298, aperture);
  ASSERT_EQ(result->Get("Count").ToI4(), 1);
  auto item = result->Call("Item", {Variant(int32_t{0})}).ToObject();
  EXPECT_NEAR(item->Get("PickKey").ToDouble(), 0.02, 1e-12);
  EXPECT_EQ(item->Get("Graphic").ToObject(), line);
  EXPECT_NEAR(item->Get("ClosestVertex").ToObject()->Get("X").ToDouble(), 1, 1e-12);
}

// A circle is picked on its rim, not at its centre vertex (a pick used to measure the
// centre and the rim vertex only).
TEST_F(ViewPick, CircleByItsRim) {
  auto circle = AddCircle(drawing->Graphics(), 0, 0, 2);
  auto hits = PickAtWorld({0, 2.01, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, circle);
  EXPECT_NEAR(hits[0].distance, 0.01, 1e-4);
  EXPECT_TRUE(PickAtWorld({0, 0, 0}).empty());
  // The older picks measure the rim too.
  auto [x, y] = host.Pixel({0, 2.01, 0});
  EXPECT_EQ(HitTest(*drawing, *drawing->ActiveView(), x, y), circle);
  EXPECT_EQ(HitTest(*drawing, *drawing->ActiveView(), 400, 300), nullptr);
  Point3 v = drawing->ActiveView()->WindowToView(x, y);
  EXPECT_EQ(PickAt(*drawing, *drawing->ActiveView(), v.x, v.y).size(), 1u);
}

TEST_F(ViewPick, EllipseByItsTrueCurve) {
  AddEllipse(drawing->Graphics(), 0, 0, 2, 0, 0.5);  // minor-axis end at (0, 1)
  EXPECT_EQ(PickAtWorld({0, 1.01, 0}).size(), 1u);
  EXPECT_TRUE(PickAtWorld({0, 2.01, 0}).empty());
}

TEST_F(ViewPick, ArcGroupsOfEveryDirectionConvention) {
  // From (1, 0) counter-clockwise about (0, 0) to (-1, 0), the direction vertex being the
  // mid point, the quarter point or the end point.
  const double q = std::sqrt(0.5);
  const Point3 directions[] = {{0, 1, 0}, {q, q, 0}, {-1, 0, 0}};
  for (const Point3& dir : directions) {
    SCOPED_TRACE(dir.x);
    auto g = drawing->Graphics().Add("WFW50Polyline");
    g->Vertices().Add(1, 0, 0, false);
    g->Vertices().Add(0, 0, 0, true, true, true);
    g->Vertices().Add(dir.x, dir.y, 0, true, true, true);
    g->Vertices().Add(-1, 0, 0, true);
    EXPECT_EQ(PickAtWorld({0, 1.01, 0}).size(), 1u);
    EXPECT_TRUE(PickAtWorld({0, -1.01, 0}).empty());
    g->Delete();
  }
}

TEST_F(ViewPick, SplineByItsCurveNotItsFitPolygon) {
  auto spline = AddSpline(drawing->Graphics(), {{0, 0}, {1, 1}, {2, 0}});
  // The curve point farthest from the fit polygon on the first span.
  Spline curve({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  Point3 far{};
  double farthest = 0;
  for (int k = 1; k < 100; ++k) {
    Point3 p = curve.PointAt(curve.FitParameter(1) * k / 100);
    double d = std::fabs(p.x - p.y) / std::sqrt(2.0);  // from the chord y = x
    if (d > farthest) farthest = d, far = p;
  }
  ASSERT_GT(farthest, 0.05);
  auto hits = PickAtWorld(far, true);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, spline);
}

TEST_F(ViewPick, GroupIsOneEntryAndHiddenGraphicsAreNotPicked) {
  auto group = drawing->Graphics().Add(11);
  group->SetName("Dir0");
  PolylineBuilder a(group->Graphics()), b(group->Graphics());
  a.MoveTo(0, 0).LineTo(2, 0);
  b.MoveTo(0, 1).LineTo(2, 1);
  auto hits = PickAtWorld({1, 0.01, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, group);

  drawing->Layers().Add("Hidden", false, true);
  auto hidden = Line(0, 2, 2, 2);
  hidden->SetLayer("Hidden");
  auto invisible = Line(0, -1, 2, -1);
  invisible->SetVisible(false);
  auto deleted = Line(0, -2, 2, -2);
  deleted->Delete();
  auto free = drawing->AddFreeGraphic("WFW50Polyline");
  free->Vertices().Add(0, -2.5, 0, false);
  free->Vertices().Add(2, -2.5, 0, true);
  for (double y : {2.0, -1.0, -2.0, -2.5}) EXPECT_TRUE(PickAtWorld({1, y, 0}).empty()) << y;
}

TEST_F(ViewPick, NonSelectableLayerIsPickedByToolsButNotSelectedByTheHost) {
  drawing->Layers().Add("CAMOperations", true, false);
  auto op = Line(0, 0, 2, 0);
  op->SetLayer("CAMOperations");
  EXPECT_EQ(PickAtWorld({1, 0, 0}).size(), 1u);
  host.SelectByUser(op);
  host.Click({1, 0, 0});
  EXPECT_EQ(drawing->Selection().Count(), 0);
}

TEST_F(ViewPick, EqualDistancesKeepDrawingOrder) {
  auto first = Line(0, 0.02, 2, 0.02);
  auto second = Line(0, -0.02, 2, -0.02);
  auto hits = PickAtWorld({1, 0, 0});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].graphic, first);
  EXPECT_EQ(hits[1].graphic, second);
}

TEST_F(ViewPick, IsoViewPicksALineAboveThePlane) {
  auto line = Line(0, 0, 2, 0, 5);
  host.SetView(800, 600, 0.01, {1, 0, 5}, Orientation::IsoSE);
  auto hits = PickAtWorld({1, 0, 5});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, line);
  EXPECT_NEAR(hits[0].point.z, 5, 1e-9);
  EXPECT_NEAR(hits[0].point.x, 1, 1e-9);
}

TEST_F(ViewPick, ApertureComesBackAndBadArgumentsAreRefused) {
  auto view = drawing->ActiveView();
  Variant given(1e-5);
  view->Pick(400, 300, given);
  EXPECT_EQ(given.ToDouble(), 1e-5);
  Variant omitted = Variant::Missing();
  view->Pick(400, 300, omitted);
  EXPECT_NEAR(omitted.ToDouble(), 0.03, 1e-15);
  host.App().SetAperture(5);
  omitted = Variant::Missing();
  view->Pick(400, 300, omitted);
  EXPECT_NEAR(omitted.ToDouble(), 0.05, 1e-15);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double a : {nan, -1.0}) {
    Variant bad(a);
    try {
      view->Pick(400, 300, bad);
      ADD_FAILURE() << a;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
    }
  }
  Variant ok(0.03);
  try {
    view->Pick(nan, 300, ok);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
  }
}

TEST_F(ViewPick, AVertexMovedDirectlyIsPickedAtItsNewPlace) {
  auto line = Line(0, 0, 2, 0);
  line->Vertices().Item(1)->SetX(3);
  EXPECT_EQ(PickAtWorld({2.5, 0, 0}).size(), 1u);
  line->Vertices().Item(0)->SetX(1);
  EXPECT_TRUE(PickAtWorld({0.5, 0, 0}).empty());
}

// Three graphics drawn over each other (the drawing's line, the contour on it, a copy):
// plain clicks at one place take each in turn, nearest first, and come round again; each
// pick is named with its place among them, and asks for a repaint so that it shows at once.
// A click elsewhere, or one that adds with Shift, starts from the nearest again.
TEST_F(ViewPick, RepeatedClicksAtOnePlaceCycleThroughTheGraphicsUnderIt) {
  const GraphicPtr first = Line(0, 0, 2, 0);
  const GraphicPtr second = Line(0, 0, 2, 0);
  second->SetName("Contour 1");
  const GraphicPtr third = Line(0, 0, 2, 0);
  const GraphicPtr alone = Line(0, 1, 2, 1);
  const std::vector<GraphicPtr> order = {first, second, third};
  const GraphicPtr nearest = PickAtWorld({1, 0, 0}).front().graphic;
  ASSERT_TRUE(std::find(order.begin(), order.end(), nearest) != order.end());
  std::vector<int32_t> taken;
  for (int click = 0; click < 4; ++click) {
    const int32_t repaints = host.Repaints();
    host.Click({1, 0, 0});
    ASSERT_EQ(drawing->Selection().Count(), 1);
    taken.push_back(drawing->Selection().Item(0)->ID());
    EXPECT_GT(host.Repaints(), repaints) << click;
    const std::string place = "(" + std::to_string(click % 3 + 1) + " of 3 here; click again for the next)";
    EXPECT_NE(host.Host().PickReport().find(place), std::string::npos) << host.Host().PickReport();
  }
  EXPECT_EQ(taken[0], nearest->ID());
  EXPECT_EQ(taken[3], taken[0]);
  EXPECT_EQ(std::set<int32_t>(taken.begin(), taken.begin() + 3),
            (std::set<int32_t>{first->ID(), second->ID(), third->ID()}));
  // Its own name where it has one, else its kind and number.
  const bool named = taken[0] == second->ID();
  EXPECT_EQ(host.Host().PickReport().rfind(named ? "Picked Contour 1 (" : "Picked ", 0), 0u);
  // A graphic alone under the pointer is named without a count.
  host.Click({1, 1, 0});
  EXPECT_EQ(drawing->Selection().Item(0), alone);
  const std::string report = host.Host().PickReport();
  EXPECT_EQ(report.find(" of "), std::string::npos) << report;
  EXPECT_EQ(report, "Picked Polyline " + std::to_string(alone->ID()));
  // Shift adds the nearest of the three, however often the last click was there.
  host.Click({1, 0, 0}, kButtonLeft, kShiftKey);
  ASSERT_EQ(drawing->Selection().Count(), 2);
  EXPECT_EQ(drawing->Selection().Item(1)->ID(), taken[0]);
  // Back at the three with a plain click: the nearest first again.
  host.Click({1, 1, 0});
  host.Click({1, 0, 0});
  ASSERT_EQ(drawing->Selection().Count(), 1);
  EXPECT_EQ(drawing->Selection().Item(0)->ID(), taken[0]);
  const int32_t picks = host.Host().PickCount();
  host.Click({1, 5, 0});  // empty space: nothing picked, the selection emptied
  EXPECT_EQ(drawing->Selection().Count(), 0);
  EXPECT_EQ(host.Host().PickCount(), picks);
}

}  // namespace
}  // namespace host::testing
