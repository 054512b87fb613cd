#include <gtest/gtest.h>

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
