/*
 * Checks how the drawing answers picks, first by pixel through HitTest, then by world point
 * through PickAt, and finally by snap mode through SnapPick. The tests set a view window with a
 * known scale, place a few graphics at round coordinates and aim at points whose distance in
 * pixels is easy to work out. Between these stand short tests of changing graphic IDs, of sets
 * that share a name, and of the links from view to drawing. The snap tests share one fixture, in
 * which the application holds the mode and the drawing leads the pick to it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "HitTest.h"
#include "HostBuilders.h"

using namespace host;

TEST(HitTest, NearestDrawnLineWithinTheApertureAndChildrenFirst) {
  auto d = Drawing::Create();
  auto view = d->AddView("Top");
  // Pixel rows grow downwards: pixel (100, 50) is the centre, (130, 51) is world (3, -0.1) and
  // (100, 30) is world (0, 2).
  view->SetWindow(200, 100, 0.1);  // window centre is world (0, 0)
  auto line = host::testing::PolylineBuilder(d->Graphics()).MoveTo(-5, 0).LineTo(5, 0).Graphic();
  auto group = d->Graphics().Add(7);
  auto child =
      host::testing::PolylineBuilder(group->Graphics()).MoveTo(-5, 2).LineTo(5, 2).Graphic();

  EXPECT_EQ(HitTest(*d, *view, 100, 50), line);     // on the line
  EXPECT_EQ(HitTest(*d, *view, 130, 51), line);     // 0.1 below it, within 3 pixels
  EXPECT_EQ(HitTest(*d, *view, 100, 30), child);    // the child of the group at y = 2
  EXPECT_EQ(HitTest(*d, *view, 100, 40), nullptr);  // 1.0 from both: 10 pixels
  // Only the child is deleted. The group stays in the drawing, so the null answer also shows that
  // an empty group is not hit itself.
  child->SetDeleted(true);
  EXPECT_EQ(HitTest(*d, *view, 100, 30), nullptr);
  d->Layers().Add("Hidden", false, false);
  line->SetLayer("Hidden");
  EXPECT_EQ(HitTest(*d, *view, 100, 50), nullptr);  // on a hidden layer
  // Back on layer "0" the line is found again, so the next null answer can come only from its own
  // visible flag.
  line->SetLayer("0");
  EXPECT_EQ(HitTest(*d, *view, 100, 50), line);
  line->SetVisible(false);
  EXPECT_EQ(HitTest(*d, *view, 100, 50), nullptr);
}

TEST(ChangeGraphicID, FreeIdIsTakenAndLookedUpUsedIdRefused) {
  auto d = Drawing::Create();
  auto a = d->Graphics().Add(7);
  auto b = d->Graphics().Add(7);
  int32_t oldId = a->ID();
  EXPECT_FALSE(d->ChangeGraphicID(a, b->ID()));
  EXPECT_FALSE(d->ChangeGraphicID(a, 0));
  auto tied = d->Graphics().Add(7);
  // A tie set refers to both graphics by ID, so either end refuses a new one, although 900 and 901
  // are free.
  d->TieSets().Ensure(tied->ID(), b->ID(), "Test.Tie");
  EXPECT_FALSE(d->ChangeGraphicID(tied, 900));
  EXPECT_FALSE(d->ChangeGraphicID(b, 901));
  EXPECT_EQ(a->ID(), oldId);
  ASSERT_TRUE(d->ChangeGraphicID(a, 500));
  EXPECT_EQ(a->ID(), 500);
  EXPECT_EQ(d->GraphicByID(500), a);
  EXPECT_EQ(d->GraphicByID(oldId), nullptr);
  EXPECT_GT(d->Graphics().Add(7)->ID(), 500);  // new IDs never collide with it
  // The changed ID has to survive writing and reading, and the graphic comes back without
  // children.
  auto copy = host::ReadDrawing(WriteDrawing(*d), "copy");
  EXPECT_EQ(copy->GraphicByID(500)->Graphics().Count(), 0);
}

TEST(PickAt, EveryGraphicWithinTheApertureNearestFirstWithItsNearestVertex) {
  auto d = Drawing::Create();
  auto view = d->AddView("Top");
  view->SetWindow(200, 100, 0.1);
  // Drawn first but farthest from the pick, so an answer in plain drawing order would fail the
  // test.
  auto far = host::testing::PolylineBuilder(d->Graphics()).MoveTo(-5, 0.2).LineTo(5, 0.2).Graphic();
  auto point = d->Graphics().AddPoint(1, 0, 0);
  auto twin = d->Graphics().AddPoint(1, 0, 0);
  auto line = host::testing::PolylineBuilder(d->Graphics()).MoveTo(-5, 0).LineTo(5, 0).Graphic();
  // The distances are 0.05 to the line, about 0.054 to both points and 0.15 to the far line, all
  // inside 3 pixels of 0.1.
  auto hits = PickAt(*d, *view, 1.02, 0.05);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].graphic, line);  // 0.05 away, nearest vertex (5, 0)
  EXPECT_EQ(hits[0].vertex, 1);
  EXPECT_EQ(hits[1].graphic, point);  // equal distances keep drawing order
  EXPECT_EQ(hits[2].graphic, twin);
  EXPECT_EQ(hits[3].graphic, far);
  EXPECT_NEAR(hits[3].distance, 0.15, 1e-12);
  EXPECT_NEAR(hits[1].distance, std::hypot(0.02, 0.05), 1e-12);
  // The nearest graphic, at y = 0.2, is 2.8 units or 28 pixels away.
  EXPECT_TRUE(PickAt(*d, *view, 1.0, 3.0).empty());
  point->SetVisible(false);
  EXPECT_EQ(PickAt(*d, *view, 1.02, 0.05).size(), 3u);
}

TEST(GraphicSets, AddNewAlwaysMakesASetAndRemoveSetTakesExactlyThatOne) {
  auto d = Drawing::Create();
  auto g = d->Graphics().AddPoint(0, 0, 0);
  auto shared = d->GraphicSets().Add("CAM Contours");
  shared->AddGraphic(g);
  auto own = d->GraphicSets().AddNew("CAM Contours");
  auto unnamed = d->GraphicSets().AddNew();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->Count(), 0);
  EXPECT_EQ(unnamed->Name(), "");
  EXPECT_EQ(d->GraphicSets().Count(), 3);
  // Two sets bear this name, so the removal has to go by the object. A second removal finds
  // nothing and answers false.
  EXPECT_TRUE(d->GraphicSets().RemoveSet(own));
  EXPECT_FALSE(d->GraphicSets().RemoveSet(own));
  EXPECT_EQ(d->GraphicSets().Item("CAM Contours"), shared);
  EXPECT_EQ(shared->Count(), 1);
  EXPECT_TRUE(g->InDrawing());
}

TEST(View, KnowsItsDrawingFromEveryWayItIsMade) {
  auto d = Drawing::Create();
  EXPECT_EQ(d->ActiveView()->OwnerDrawing(), d);
  EXPECT_EQ(d->AddView("Front")->OwnerDrawing(), d);
  auto read = ReadDrawing(WriteDrawing(*d), "views");
  for (const auto& v : read->Views()) EXPECT_EQ(v->OwnerDrawing(), read);
  View loose;
  EXPECT_EQ(loose.OwnerDrawing(), nullptr);
}

TEST(Application, SnapModeIsKept) {
  auto app = Application::Create();
  EXPECT_EQ(app->SnapMode(), 0);
  app->SetSnapMode(4);
  EXPECT_EQ(app->SnapMode(), 4);
}

// A point pick by snap mode, in a top view of 0.1 drawing units a pixel (400 x 400
// pixels about the origin): where a click at a world point lands.
class SnapPicks : public ::testing::Test {
 protected:
  // The drawing is tied to the application because SnapPick gets only drawing and view, while the
  // tests set the mode on the application.
  void SetUp() override {
    d->SetApplication(app);
    view = d->ActiveView();
    view->SetWindow(400, 400, 0.1);
    circle = host::testing::AddCircle(d->Graphics(), 10, 10, 4);
    // A quarter circle about (-10, 0) with radius 4, whose ends are (-6, 0) and (-10, 4).
    arc = host::testing::AddArc(d->Graphics(), -10, 0, 4, 0, 3.14159265358979 / 2);
    profile = host::testing::PolylineBuilder(d->Graphics())
                  .MoveTo(0, -10)
                  .LineTo(5, -10)
                  .ArcTo(10, -5, 5, -5, true)
                  .Graphic();
  }
  // Goes from world to view to window and rounds to a whole pixel, which shifts the click by up to
  // 0.05 units on each axis. The answer is empty when a point mode finds nothing near.
  std::optional<Point3> At(double x, double y) {
    double px, py;
    view->ViewToWindow(view->WorldToView({x, y, 0}), px, py);
    return SnapPick(*d, *view, static_cast<int32_t>(std::lround(px)), static_cast<int32_t>(std::lround(py)));
  }
  std::shared_ptr<Application> app = Application::Create();
  std::shared_ptr<Drawing> d = Drawing::Create();
  std::shared_ptr<View> view;
  GraphicPtr circle, arc, profile;
};

TEST_F(SnapPicks, SnapsToCentreOfACircleOrArcAndToTheNearestEnd) {
  app->SetSnapMode(2);
  // The profile's arc runs from -90 to 0 degrees about (5, -5), so -40 degrees lies on it, about
  // 3.4 units from the nearer end.
  const double kMid = 45 * 3.14159265358979 / 180, kLate = -40 * 3.14159265358979 / 180;
  // Within half a pixel: the cursor stands on the pixel nearest the click.
  constexpr double kExact = 1e-9, kOnPixel = 0.05;
  struct Case {
    const char* what;
    double x, y, ex, ey, within = kExact;
  } cases[] = {
      {"on a circle", 14, 10, 10, 10},
      {"0.2 outside a circle", 10, 14.2, 10, 10},
      {"inside a circle, near its line", 6.2, 10, 10, 10},
      {"the middle of an arc", -10 + 4 * std::cos(kMid), 4 * std::sin(kMid), -10, 0},
      {"an arc near its start", -6.1, 0.2, -6, 0},
      {"an arc near its end", -9.8, 4.1, -10, 4},
      {"a polyline's line near its end", 0.2, -10.1, 0, -10},
      // An end a unit away is beyond the aperture: the click stays on the line.
      {"a polyline's line", 1, -10.1, 1, -10, kOnPixel},
      {"a polyline's corner", 5.1, -9.9, 5, -10},
      // Neither the arc group's centre and direction nor an end far off: the arc itself.
      {"a polyline's arc", 5 + 5 * std::cos(kLate), -5 + 5 * std::sin(kLate),
       5 + 5 * std::cos(kLate), -5 + 5 * std::sin(kLate), kOnPixel},
      {"a polyline's arc near its end", 10.1, -5.2, 10, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = At(c.x, c.y);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, c.ex, c.within);
    EXPECT_NEAR(p->y, c.ey, c.within);
  }
  EXPECT_FALSE(At(0, 15)) << "nothing within the aperture";
  // A graphic left out (a command's rubber band) is not snapped to.
  auto band = host::testing::PolylineBuilder(d->Graphics()).MoveTo(0, 15).LineTo(1, 15).Graphic();
  EXPECT_TRUE(At(0.1, 15));
  // Pixel (200, 50) is world (0, 15), right on the band's start, so only leaving the band out can
  // make the answer empty.
  EXPECT_FALSE(SnapPick(*d, *view, 200, 50, band.get()));
}

TEST_F(SnapPicks, FreeModesTakeTheCursorAndGridTheNearestNode) {
  d->Properties().Set("$GRIDMSORTHOSTEP", com::Variant(std::vector<com::Variant>{2.5, 2.5}));
  for (int32_t mode : {0, 1, 3}) {
    app->SetSnapMode(mode);
    // The click is on the circle, where mode 2 would answer the centre (10, 10).
    auto p = At(14, 10);
    ASSERT_TRUE(p) << mode;
    EXPECT_NEAR(p->x, 14, 0.05) << mode;
    EXPECT_NEAR(p->y, 10, 0.05) << mode;
  }
  app->SetSnapMode(4);
  auto p = At(14, 10);
  ASSERT_TRUE(p);
  // 14 / 2.5 is 5.6, which rounds to node 6 at 15, while 10 is node 4 already.
  EXPECT_NEAR(p->x, 15, 1e-9);
  EXPECT_NEAR(p->y, 10, 1e-9);
  EXPECT_EQ(SnapKindOf(2), SnapKind::Points);
  EXPECT_EQ(SnapKindOf(6), SnapKind::Points);
  EXPECT_EQ(SnapKindOf(4), SnapKind::Grid);
  EXPECT_EQ(SnapKindOf(1), SnapKind::Free);
}
