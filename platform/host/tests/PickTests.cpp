#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "HitTest.h"
#include "HostBuilders.h"

using namespace host;

TEST(HitTest, NearestDrawnLineWithinTheApertureAndChildrenFirst) {
  auto d = Drawing::Create();
  auto view = d->AddView("Top");
  view->SetWindow(200, 100, 0.1);  // window centre is world (0, 0)
  auto line = host::testing::PolylineBuilder(d->Graphics()).MoveTo(-5, 0).LineTo(5, 0).Graphic();
  auto group = d->Graphics().Add(7);
  auto child =
      host::testing::PolylineBuilder(group->Graphics()).MoveTo(-5, 2).LineTo(5, 2).Graphic();

  EXPECT_EQ(HitTest(*d, *view, 100, 50), line);     // on the line
  EXPECT_EQ(HitTest(*d, *view, 130, 51), line);     // 0.1 below it, within 3 pixels
  EXPECT_EQ(HitTest(*d, *view, 100, 30), child);    // the child of the group at y = 2
  EXPECT_EQ(HitTest(*d, *view, 100, 40), nullptr);  // 1.0 from both: 10 pixels
  child->SetDeleted(true);
  EXPECT_EQ(HitTest(*d, *view, 100, 30), nullptr);
  d->Layers().Add("Hidden", false, false);
  line->SetLayer("Hidden");
  EXPECT_EQ(HitTest(*d, *view, 100, 50), nullptr);  // on a hidden layer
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
  d->TieSets().Ensure(tied->ID(), b->ID(), "Test.Tie");
  EXPECT_FALSE(d->ChangeGraphicID(tied, 900));
  EXPECT_FALSE(d->ChangeGraphicID(b, 901));
  EXPECT_EQ(a->ID(), oldId);
  ASSERT_TRUE(d->ChangeGraphicID(a, 500));
  EXPECT_EQ(a->ID(), 500);
  EXPECT_EQ(d->GraphicByID(500), a);
  EXPECT_EQ(d->GraphicByID(oldId), nullptr);
  EXPECT_GT(d->Graphics().Add(7)->ID(), 500);  // new IDs never collide with it
  auto copy = host::ReadDrawing(WriteDrawing(*d), "copy");
  EXPECT_EQ(copy->GraphicByID(500)->Graphics().Count(), 0);
}

TEST(PickAt, EveryGraphicWithinTheApertureNearestFirstWithItsNearestVertex) {
  auto d = Drawing::Create();
  auto view = d->AddView("Top");
  view->SetWindow(200, 100, 0.1);
  auto far = host::testing::PolylineBuilder(d->Graphics()).MoveTo(-5, 0.2).LineTo(5, 0.2).Graphic();
  auto point = d->Graphics().AddPoint(1, 0, 0);
  auto twin = d->Graphics().AddPoint(1, 0, 0);
  auto line = host::testing::PolylineBuilder(d->Graphics()).MoveTo(-5, 0).LineTo(5, 0).Graphic();
  auto hits = PickAt(*d, *view, 1.02, 0.05);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].graphic, line);  // 0.05 away, nearest vertex (5, 0)
  EXPECT_EQ(hits[0].vertex, 1);
  EXPECT_EQ(hits[1].graphic, point);  // equal distances keep drawing order
  EXPECT_EQ(hits[2].graphic, twin);
  EXPECT_EQ(hits[3].graphic, far);
  EXPECT_NEAR(hits[3].distance, 0.15, 1e-12);
  EXPECT_NEAR(hits[1].distance, std::hypot(0.02, 0.05), 1e-12);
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
