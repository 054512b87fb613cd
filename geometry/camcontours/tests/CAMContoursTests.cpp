/*
 * Runs the contour collection against real in-memory drawings and checks what it leaves behind:
 * names, layers, pens, made flags, graphic sets and message boxes. The basic fixture gives a test
 * its own drawing and a sink that records boxes in place of showing them. One derived fixture
 * prepares six collected graphics for the clean-up tests, another a view with a known pixel scale
 * for the picking tests. Many checks compare the state before and after a call, because a failed
 * or empty call must leave the drawing as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Application.h"
#include "CAMContours.h"
#include "HostBuilders.h"
#include "MessageSink.h"
#include "NcGeometry.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "RecordVariant.h"

namespace geometry {
namespace {

using host::testing::AddCircle;
using host::testing::AddRectangle;
using host::testing::AddText;
using host::testing::PolylineBuilder;

// Differs from both highlight pens, so a check can tell a restored or untouched pen from a
// highlighted one.
constexpr int32_t kUserPen = 0x123456;

class Collection : public ::testing::Test {
 protected:
  // The object factory can make the collection and the job store's block set by id only after
  // these registrations. They run again for each test of the fixture, so they have to bear
  // repetition.
  void SetUp() override {
    RegisterNcGeometry();
    jobstore::RegisterNcJobStore();
  }
  // A closed square on layer "Geometry" with a name and pen of its own, so that a change to the
  // original, and not just to its copy, shows up in the checks.
  host::GraphicPtr Square(double x0, double y0, double size) {
    auto g = AddRectangle(d->Graphics(), x0, y0, x0 + size, y0 + size, "Geometry");
    g->SetName("User");
    g->SetPenColor(kUserPen);
    return g;
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (const auto& b : sink->Boxes()) out.push_back(b.request.title + ": " + b.request.text);
    return out;
  }

  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  // Declared after `sink` because it is built from it; members are destroyed in reverse order, so
  // the scope ends before the fixture lets go of the sink.
  ui::ScopedSink scoped{sink};
};

TEST_F(Collection, IsMadeByProgIdAndByClassId) {
  auto& f = com::ObjectFactory::Instance();
  EXPECT_TRUE(std::dynamic_pointer_cast<CAMContours>(f.Create("NcGeometry.CAMContours")));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<CAMContours>(f.Create("{565FD7E3-2D1A-4D7E-AC26-08ACA1D625C6}")));
}

// The G-code machine creates the collection by class id and calls it by name.
TEST_F(Collection, MembersAnswerByName) {
  // Held as the base object, so the calls below can reach the collection only through Invoke.
  auto object = com::ObjectFactory::Instance().Create("NcGeometry.CAMContours");
  auto call = [&](std::string_view name, std::vector<com::Variant> args) {
    return object->Invoke(name, com::InvokeKind::Method, args);
  };
  // Before the first add the count is a 16-bit 0; ToI4 reads both widths, so this helper works
  // before and after it.
  EXPECT_EQ(call("Count", {}).ToI4(), 0);
  EXPECT_TRUE(call("CreateContourGraphicFromPoint3D",
                   {com::Variant(std::static_pointer_cast<com::Object>(d)), com::Variant(1.0),
                    com::Variant(2.0), com::Variant(3.0), com::Variant("WFW30POINT")})
                  .ToBool());
  EXPECT_TRUE(call("AddTextGraphic", {com::Variant(std::static_pointer_cast<com::Object>(Square(0, 0, 1)))})
                  .ToBool());
  EXPECT_EQ(call("Count", {}).ToI4(), 2);
  auto set = call("CountoursSet", {});
  EXPECT_EQ(set.ObjectRef(), std::dynamic_pointer_cast<CAMContours>(object)->ContourSet());
  EXPECT_TRUE(call("RemoveLastContourGraphic", {}).ObjectRef());
  EXPECT_EQ(call("Count", {}).ToI4(), 1);
  // False is the normal answer of Clear and does not signal a failure.
  EXPECT_FALSE(call("Clear", {com::Variant(false)}).ToBool());

  // Three ways for a call by name to fail, each with its own code: no arguments at all, a number
  // where an object is needed, and a name nobody knows.
  struct Bad {
    const char* name;
    std::vector<com::Variant> args;
    com::HRESULT code;
  } bad[] = {{"CreateContourGraphicFromPoint3D", {}, com::DISP_E_BADPARAMCOUNT},
             {"AddTextGraphic", {com::Variant(int32_t{5})}, com::DISP_E_TYPEMISMATCH},
             {"NoSuchMember", {}, com::DISP_E_UNKNOWNNAME}};
  for (auto& b : bad) {
    try {
      call(b.name, b.args);
      ADD_FAILURE() << b.name << " did not fail";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), b.code) << b.name;
    }
  }
}

TEST_F(Collection, PocketMethodCopiesOntoTheContourLayerWithRoleNameAndPen) {
  auto outer = Square(0, 0, 10), inner = Square(2, 2, 2);
  auto text = AddText(d->Graphics(), "A", 4, 6, 2, "Geometry");
  text->SetName("Label");
  // The property alone marks this square as a joined contour for the add; the ids in it need not
  // lead to real sources here.
  auto joined = Square(6, 6, 1);
  joined->SetProperty("IDsJoinContour", "1 2 ");
  CAMContours c;
  ASSERT_TRUE(c.AddPocketContourGraphic(outer, "External", false));
  ASSERT_TRUE(c.AddPocketContourGraphic(inner, "Internal", false));
  ASSERT_TRUE(c.AddPocketContourGraphic(text, "Internal", false));
  ASSERT_TRUE(c.AddPocketContourGraphic(joined, "Internal", false));
  auto set = c.ContourSet();
  ASSERT_EQ(set->Count(), 4);
  // The pens are written as decimals: 16711935 is 0xFF00FF, the external highlight, and 16776960
  // is 0xFFFF00, the internal one. The text takes the internal pen but keeps its own name, while
  // the squares are renamed after their role.
  struct Row {
    const char* name;
    int32_t pen;
  } rows[] = {{"ExternalPocketContour", 16711935},
              {"InternalPocketContour", 16776960},
              {"Label", 16776960},
              {"InternalPocketContour", 16776960}};
  for (int i = 0; i < 4; ++i) {
    auto g = set->Item(i);
    EXPECT_EQ(g->Name(), rows[i].name) << i;
    EXPECT_EQ(g->Layer(), "CAMContours") << i;
    EXPECT_EQ(g->PenColor(), rows[i].pen) << i;
  }
  EXPECT_NE(set->Item(0), outer);
  EXPECT_NE(set->Item(2), text);
  EXPECT_EQ(set->Item(3), joined);  // a joined contour is collected itself
  for (const auto& g : {outer, inner}) {
    EXPECT_EQ(g->Name(), "User");
    EXPECT_EQ(g->Layer(), "Geometry");
    EXPECT_EQ(g->PenColor(), kUserPen);
  }
  EXPECT_EQ(text->Name(), "Label");
  // True marks a copy the collection made and may delete later; the joined contour was there
  // before, so its flag is false.
  EXPECT_EQ(c.MadeFlags(), (std::vector<bool>{true, true, true, false}));
  EXPECT_TRUE(sink->Boxes().empty());
}

TEST_F(Collection, SideMethodRolesAndTheOutBorderKeepsItself) {
  auto a = Square(0, 0, 10), b = Square(1, 1, 1), border = Square(-5, -5, 30);
  // The out border is the exception among the roles: it is collected itself and not copied, and
  // its pen is not highlighted. Only its layer changes.
  border->SetName("OutBorder");
  CAMContours c;
  ASSERT_TRUE(c.AddSideContourGraphic(a, "External", false));
  ASSERT_TRUE(c.AddSideContourGraphic(b, "Internal", false));
  ASSERT_TRUE(c.AddSideContourGraphic(border, "OutBorder", false));
  auto set = c.ContourSet();
  EXPECT_EQ(set->Item(0)->Name(), "ExternalSideContour");
  EXPECT_EQ(set->Item(1)->Name(), "InternalSideContour");
  EXPECT_EQ(set->Item(1)->PenColor(), kPenLightCyan);
  EXPECT_EQ(set->Item(2), border);
  EXPECT_EQ(border->Name(), "OutBorder");
  EXPECT_EQ(border->PenColor(), kUserPen);
  EXPECT_EQ(border->Layer(), "CAMContours");
}

TEST_F(Collection, CountAndSetBeforeAndAfterTheFirstAdd) {
  CAMContours c;
  com::Variant n = c.Count();
  // The type tells the two states apart, not just the value: I2 means no set exists, I4 that one
  // does.
  EXPECT_EQ(n.Type(), com::VarType::I2);
  EXPECT_EQ(n.ToI4(), 0);
  com::Variant s = c.CountoursSet();
  // An object Variant that holds null, which is not the same as an empty Variant; callers can test
  // the reference without checking the type first.
  ASSERT_TRUE(s.IsObject());
  EXPECT_EQ(s.ObjectRef(), nullptr);
  c.AddTextGraphic(Square(0, 0, 1));
  n = c.Count();
  EXPECT_EQ(n.Type(), com::VarType::I4);
  EXPECT_EQ(n.ToI4(), 1);
  EXPECT_EQ(c.CountoursSet().ObjectRef(), c.ContourSet());
}

TEST_F(Collection, AlwaysItsOwnSetNeverOneThatWasThere) {
  // A set that was in the drawing beforehand, with a graphic of its own. Were it reused, the count
  // would be 2 and Clear would take away a set the collection does not own.
  auto other = d->GraphicSets().Add("CAM Contours");
  auto stranger = Square(20, 20, 1);
  other->AddGraphic(stranger);
  CAMContours c;
  c.AddTextGraphic(Square(0, 0, 1));
  EXPECT_NE(c.ContourSet(), other);
  EXPECT_EQ(c.ContourSet()->Count(), 1);
  EXPECT_EQ(c.SavedPens().size(), 1u);
  c.Clear(false);
  EXPECT_EQ(d->GraphicSets().Count(), 1);
  EXPECT_EQ(d->GraphicSets().Item(0), other);
  EXPECT_EQ(other->Count(), 1);
}

TEST_F(Collection, RemoveLastRestoresThePenAndTheNextAddTakesItsSlot) {
  CAMContours c;
  EXPECT_EQ(c.RemoveLastContourGraphic(), nullptr);
  auto a = Square(0, 0, 1), b = Square(2, 0, 1), e = Square(4, 0, 1), f = Square(6, 0, 1);
  e->SetPenColor(0x000111);
  f->SetPenColor(0x000222);
  for (const auto& g : {a, b, e}) c.AddTextGraphic(g);
  EXPECT_EQ(e->PenColor(), kPenLightMagenta);
  EXPECT_EQ(c.RemoveLastContourGraphic(), e);
  EXPECT_EQ(e->PenColor(), 0x000111);
  EXPECT_EQ(c.ContourSet()->Count(), 2);
  // The saved pen of the removed graphic stays in the list, so the list may be longer than the
  // set. The next add writes over that slot: 0x000111 at index 2 becomes 0x000222 and the size
  // stays 3. Appending there instead would pair later graphics with the wrong pens.
  EXPECT_EQ(c.SavedPens().size(), 3u);
  c.AddTextGraphic(f);
  ASSERT_EQ(c.SavedPens().size(), 3u);
  EXPECT_EQ(c.SavedPens()[2], 0x000222);
  EXPECT_EQ(c.RemoveLastContourGraphic(), f);
  EXPECT_EQ(f->PenColor(), 0x000222);
}

TEST_F(Collection, MillingKeepsOnlyTheLastBaseContourAndHandsOutCopies) {
  CAMContours c;
  auto a = Square(0, 0, 10), b = AddCircle(d->Graphics(), 50, 50, 5);
  ASSERT_TRUE(c.AddMillingContourGraphic(a));
  ASSERT_TRUE(c.AddMillingContourGraphic(b));
  EXPECT_EQ(c.ContourSet()->Count(), 2);
  EXPECT_EQ(a->Layer(), "Geometry");  // collected itself, layer and name unchanged
  EXPECT_EQ(a->Name(), "User");
  auto base = RecordFromVariant<Contours>(c.Contours());
  // Two graphics were added but one base contour is left, and its centre at x = 50 below shows
  // that it is the circle, the later of the two.
  ASSERT_EQ(base.NumCont, 1);
  const Contour& k = base.Cont[0];
  EXPECT_EQ(k.ConType, "ExternalBase");
  EXPECT_EQ(k.ParentIndex, -1);
  EXPECT_FALSE(k.TakePart);
  ASSERT_GT(k.NumSegm, 0);
  EXPECT_NEAR(k.Segm[0].xyCent[0], 50, 1e-12);
  // Changes the unpacked record and then asks the collection again; the second answer still has
  // the old values, so callers cannot alter the base contour through what they were given.
  base.Cont[0].NumSegm = 0;
  base.Cont[0].ConType = "changed";
  auto again = RecordFromVariant<Contours>(c.Contours());
  EXPECT_EQ(again.Cont[0].ConType, "ExternalBase");
  EXPECT_GT(again.Cont[0].NumSegm, 0);
}

// Six graphics: a copy tied to an operation, a copy listed in an operation's contour
// list, an unused copy, an unused point, a joined graphic and a graphic handed in.
class ClearFixture : public Collection {
 protected:
  void SetUp() override {
    Collection::SetUp();
    // Stands in for an operation of the job; the tie and the id list further down make it the user
    // of items 0 and 1.
    op = d->Graphics().Add("CAM.Operation");
    for (int i = 0; i < 3; ++i) {
      originals.push_back(Square(10.0 * i, 0, 5));
      ASSERT_TRUE(c->AddPocketContourGraphic(originals.back(), "Internal", false));
    }
    ASSERT_TRUE(c->CreateContourGraphicFromPoint3D(d, 1, 2, 0, "WFW30POINT"));
    joined = Square(40, 0, 5);
    joined->SetProperty("IDsJoinContour", "1 ");
    ASSERT_TRUE(c->AddSideContourGraphic(joined, "Internal", false));
    handed = Square(50, 0, 5);
    ASSERT_TRUE(c->AddTextGraphic(handed));
    auto set = c->ContourSet();
    ASSERT_EQ(set->Count(), 6);
    for (int i = 0; i < 6; ++i) items.push_back(set->Item(i));
    // Two independent ways to be in use: a tie between the operation and the copy, and an id in
    // the operation's contour list. Either one has to protect the copy from deletion.
    d->TieSets().Ensure(op->ID(), items[0]->ID(), "Test.Tie");
    op->SetProperty("CAM_CtrGrs", std::to_string(items[1]->ID()) + " ");
  }

  // Held by pointer so that a test can destroy the collection before the fixture ends.
  std::shared_ptr<CAMContours> c = std::make_shared<CAMContours>();
  host::GraphicPtr op, joined, handed;
  std::vector<host::GraphicPtr> originals, items;
};

TEST_F(ClearFixture, DeleteRemovesOnlyUnusedCopiesAndPointsAndRestoresNoPen) {
  std::vector<int32_t> pens;
  // Read before the clean-up, while the highlights are on; survivors must still show these pens
  // afterwards, since deleting does not restore them.
  for (const auto& g : items) pens.push_back(g->PenColor());
  EXPECT_FALSE(c->Clear(true));
  // By index: 0 is tied and 1 is listed, so both stay; 2 and 3 are a copy and a point without a
  // user, so they go; 4 and 5 were not made by the collection, so they stay although no operation
  // uses them.
  const bool alive[] = {true, true, false, false, true, true};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(items[i]->InDrawing(), alive[i]) << i;
    if (alive[i]) {
      EXPECT_EQ(items[i]->PenColor(), pens[i]) << i;
    }
  }
  for (const auto& g : originals) EXPECT_TRUE(g->InDrawing());
  EXPECT_EQ(d->GraphicSets().Count(), 0);
  EXPECT_EQ(c->Count().Type(), com::VarType::I2);
}

TEST_F(ClearFixture, AnOperationNotYetInTheJobKeepsItsContoursToo) {
  // A free graphic belongs to the drawing without being among its job graphics. Its contour list
  // must count as well, otherwise item 2 would be deleted as unused; item 3, named nowhere, still
  // goes.
  auto pending = d->AddFreeGraphic("CAM.Operation", 7);
  pending->SetProperty("CAM_CtrGrs", std::to_string(items[2]->ID()) + " ");
  c->Clear(true);
  EXPECT_TRUE(items[2]->InDrawing());
  EXPECT_FALSE(items[3]->InDrawing());
}

TEST_F(ClearFixture, AnUnreadableContourListDeletesNothing) {
  // A run of 40000 digits cannot be read as an id list, so it is unknown which contours the
  // operation uses. The clean-up then keeps even items 2 and 3, which it deletes when the list is
  // readable.
  op->SetProperty("CAM_CtrGrs", std::string(40000, '1'));
  c->Clear(true);
  for (const auto& g : items) EXPECT_TRUE(g->InDrawing());
}

TEST_F(ClearFixture, KeepRestoresEveryPenAndDeletesNothing) {
  EXPECT_FALSE(c->Clear(false));
  for (const auto& g : items) EXPECT_TRUE(g->InDrawing());
  EXPECT_EQ(joined->PenColor(), kUserPen);
  EXPECT_EQ(handed->PenColor(), kUserPen);
  EXPECT_EQ(items[0]->PenColor(), kUserPen);  // a copy keeps its original's pen
  EXPECT_EQ(items[3]->PenColor(), 0);         // the point had none
  EXPECT_EQ(d->GraphicSets().Count(), 0);
}

TEST_F(ClearFixture, DestroyingTheCollectionRestoresThePens) {
  // Drops the only reference, so the destructor runs and must do what Clear(false) does: pens
  // back, set out of the drawing.
  c.reset();
  EXPECT_EQ(handed->PenColor(), kUserPen);
  EXPECT_EQ(joined->PenColor(), kUserPen);
  EXPECT_EQ(d->GraphicSets().Count(), 0);
}

TEST_F(Collection, HandedOverContoursOutliveTheCleanUpAndTheOthersGo) {
  auto op = d->Graphics().Add("CAM.Operation");
  auto blockSet = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(
      com::ObjectFactory::Instance().Create(jobstore::progid::kCAMBlockSet));
  ASSERT_TRUE(blockSet);
  blockSet->Init(op);
  CAMContours used, dropped;
  ASSERT_TRUE(used.AddPocketContourGraphic(Square(0, 0, 10), "External", false));
  ASSERT_TRUE(used.AddPocketContourGraphic(Square(2, 2, 2), "Internal", false));
  ASSERT_TRUE(dropped.AddPocketContourGraphic(Square(0, 0, 10), "External", false));
  auto handed = std::dynamic_pointer_cast<host::GraphicSet>(used.CountoursSet().ObjectRef());
  ASSERT_TRUE(handed);
  // Handing the set over is what puts its contours in use. The second collection holds the same
  // outer square but is not handed over, so its copy is the one that goes.
  ASSERT_TRUE(blockSet->AddContourGraphics(handed));
  // Taken before Clear, because afterwards the collection's set is no longer there to be asked.
  auto kept = handed->Live();
  auto gone = dropped.ContourSet()->Item(0);
  used.Clear(true);
  dropped.Clear(true);
  for (const auto& g : kept) {
    EXPECT_TRUE(g->InDrawing());
    EXPECT_EQ(g->Layer(), "CAMContours");
  }
  EXPECT_FALSE(gone->InDrawing());
  EXPECT_EQ(blockSet->ContourGraphics()->Count(), 2);
}

TEST(CollectionLifetime, OutlivingItsDrawingIsHarmless) {
  auto own = host::Drawing::Create();
  auto c = std::make_unique<CAMContours>();
  ASSERT_TRUE(
      c->AddPocketContourGraphic(AddRectangle(own->Graphics(), 0, 0, 1, 1), "External", false));
  // The collection refers to its drawing only weakly, so it does not keep the drawing alive and
  // has to cope with finding it gone.
  own.reset();
  // The collected copy left with its drawing: nothing to take back, nothing to touch.
  EXPECT_EQ(c->RemoveLastContourGraphic(), nullptr);
  EXPECT_FALSE(c->Clear(false));
  EXPECT_EQ(c->Count().Type(), com::VarType::I2);
}

TEST_F(Collection, ClearWithoutAnyAddChangesNothing) {
  // One graphic in the drawing, so that the snapshots compare something and an unwanted change
  // could show.
  Square(0, 0, 1);
  std::string before = host::testing::Snapshot(*d);
  CAMContours c;
  EXPECT_FALSE(c.Clear(true));
  EXPECT_FALSE(c.Clear(false));
  EXPECT_EQ(host::testing::Snapshot(*d), before);
}

TEST_F(Collection, PointsFrom3DPositions) {
  CAMContours c;
  d->Properties().Set("$LUNITSYS", int32_t{1});
  ASSERT_TRUE(c.CreateContourGraphicFromPoint3D(d, 1, 2, 3, "WFW30POINT"));
  d->Properties().Set("$LUNITSYS", int32_t{2});
  ASSERT_TRUE(c.CreateContourGraphicFromPoint3D(d, 4, 5, 6, "WFW30POINT"));
  ASSERT_TRUE(c.CreateContourGraphicFromPoint3D(d, 7, 8, 9, "POINT"));
  auto set = c.ContourSet();
  ASSERT_EQ(set->Count(), 3);
  // The point size follows the drawing's unit setting: 0.25 for the first value and 6.35 for the
  // second, which is 0.25 times 25.4. The plain "POINT" type is not checked for a size.
  const double sizes[] = {0.25, 6.35};
  for (int i = 0; i < 3; ++i) {
    auto g = set->Item(i);
    EXPECT_EQ(g->Name(), "Center");
    EXPECT_EQ(g->Layer(), "CAMContours");
    EXPECT_EQ(g->PenColor(), kPenLightMagenta);
    EXPECT_EQ(g->TypeName(), i < 2 ? "WFW30POINT" : "POINT");
    if (i < 2) {
      EXPECT_EQ(g->GetProperty("$POINTSIZE").ToDouble(), sizes[i]);
    }
  }
  EXPECT_EQ(set->Item(2)->Vertices().Flags(0), 0u);
  EXPECT_EQ(set->Item(2)->Vertices().Point(0), (host::Point3{7, 8, 9}));
  EXPECT_EQ(c.MadeFlags(), (std::vector<bool>{true, true, true}));

  // Counted before the refused type, to show that no half-made point stays in the drawing and that
  // the set keeps its three graphics.
  const int32_t graphics = d->GraphicCount();
  EXPECT_FALSE(c.CreateContourGraphicFromPoint3D(d, 0, 0, 0, "CIRCLE"));
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(Titles()[0], "NcGeometry: Sorry, unimplemnted case ...");
  EXPECT_EQ(d->GraphicCount(), graphics);
  EXPECT_EQ(set->Count(), 3);
}

class PointPicks : public Collection {
 protected:
  void SetUp() override {
    Collection::SetUp();
    app = host::Application::Create();
    d->SetApplication(app);
    view = d->ActiveView();
    // One pixel is 0.01 world units, so a position such as 1.26 lies exactly 126 pixels from the
    // middle and survives the rounding to whole pixels.
    view->SetWindow(800, 600, 0.01);  // top view: window pixel (400, 300) is the origin
    d->Properties().Set("$GRIDMSORTHOSTEP", com::Variant(std::vector<com::Variant>{0.5, 0.5}));
  }
  // The window pixel of a world point of the top view.
  std::pair<int32_t, int32_t> Pixel(double x, double y) const {
    double px, py;
    view->ViewToWindow(view->WorldToView({x, y, 0}), px, py);
    return {static_cast<int32_t>(std::lround(px)), static_cast<int32_t>(std::lround(py))};
  }
  // Creates a point at the pixel and answers where it landed, or nothing.
  std::optional<host::Point3> Create(int32_t px, int32_t py) {
    CAMContours c;
    if (!c.CreateContourGraphicFromPoint(view, px, py, "POINT")) {
      EXPECT_EQ(c.Count().ToI4(), 0);
      return std::nullopt;
    }
    auto g = c.ContourSet()->Item(0);
    auto p = g->Vertices().Point(0);
    c.Clear(false);
    g->Delete();
    return p;
  }

  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::View> view;
};

TEST_F(PointPicks, GridSnapRoundsToTheNearestStepWithTiesToEven) {
  app->SetSnapMode(4);
  struct Case {
    double x, y, ex, ey;
  } cases[] = {{1.26, 0.74, 1.5, 0.5}, {1.25, 0.75, 1.0, 1.0}, {-1.25, -0.25, -1.0, 0.0}};
  for (const auto& k : cases) {
    auto [px, py] = Pixel(k.x, k.y);
    auto p = Create(px, py);
    ASSERT_TRUE(p) << k.x;
    EXPECT_NEAR(p->x, k.ex, 1e-12) << k.x;
    EXPECT_NEAR(p->y, k.ey, 1e-12) << k.y;
  }
  // Far from the origin: no 16-bit limit on the number of steps.
  view->SetWindow(800, 600, 0.001);
  // Brings x = 500 to the middle of the window. With a step of 0.01, 500.013 is 50001.3 steps,
  // more than a 16-bit integer holds, and must still round to 500.01.
  view->SetViewMatrix(host::Matrix4::Translation(-500, 0, 0));
  d->Properties().Set("$GRIDMSORTHOSTEP", com::Variant(std::vector<com::Variant>{0.01, 0.01}));
  auto [px, py] = Pixel(500.013, 0);
  auto p = Create(px, py);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 500.01, 1e-9);
  // A step of zero cannot be divided by, so the pick is refused and no point is made.
  d->Properties().Set("$GRIDMSORTHOSTEP", com::Variant(std::vector<com::Variant>{0.0, 0.5}));
  EXPECT_FALSE(Create(px, py));
}

TEST_F(PointPicks, PointSnapTakesACenterFirstAndFreeModesTakeThePoint) {
  auto line = PolylineBuilder(d->Graphics()).MoveTo(0, 0).LineTo(1, 0).Graphic();
  auto [px, py] = Pixel(0.99, 0.01);
  app->SetSnapMode(2);
  auto p = Create(px, py);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 1, 1e-12);  // the line's nearest vertex
  EXPECT_NEAR(p->y, 0, 1e-12);
  // The pick at (0.99, 0.01) is about 0.014 away from this point and from the line's end at (1, 0)
  // alike, so distance does not favour it; it wins because of its name.
  auto centre = d->Graphics().AddPoint(0.98, 0.0, 0);
  centre->SetName("Center");
  p = Create(px, py);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 0.98, 1e-12);
  auto [fx, fy] = Pixel(5, 5);
  EXPECT_FALSE(Create(fx, fy));  // nothing there
  // In these modes the point lands where it was picked, even with a centre and a vertex close by.
  for (int mode : {0, 1, 3}) {
    app->SetSnapMode(mode);
    p = Create(px, py);
    ASSERT_TRUE(p) << mode;
    EXPECT_NEAR(p->x, 0.99, 1e-9) << mode;
    EXPECT_NEAR(p->y, 0.01, 1e-9) << mode;
  }
  (void)line;
}

TEST_F(PointPicks, AddFromPointTakesTheNearestNotYetCollected) {
  auto far = PolylineBuilder(d->Graphics()).MoveTo(0, 0.02).LineTo(1, 0.02).Graphic();
  auto nearer = PolylineBuilder(d->Graphics()).MoveTo(0, 0).LineTo(1, 0).Graphic();
  auto twin = PolylineBuilder(d->Graphics()).MoveTo(0, 0).LineTo(1, 0).Graphic();
  // The two lines have the same geometry and the collected copy is renamed, so the saved pen is
  // the only sign of which one was copied.
  nearer->SetPenColor(0x000555);
  twin->SetPenColor(0x000777);
  auto [px, py] = Pixel(0.5, 0.005);
  CAMContours c;
  ASSERT_TRUE(c.AddContourGraphicFromPoint(view, px, py, "External", false));
  ASSERT_EQ(c.ContourSet()->Count(), 1);
  EXPECT_EQ(c.ContourSet()->Item(0)->Name(), "ExternalPocketContour");
  EXPECT_EQ(c.ContourSet()->Item(0)->Vertices().Point(0), (host::Point3{0, 0, 0}));
  // A copy of the nearest graphic, the first of two at the same distance: its pen tells.
  EXPECT_EQ(c.SavedPens()[0], 0x000555);
  auto [ex, ey] = Pixel(5, 5);
  EXPECT_FALSE(c.AddContourGraphicFromPoint(view, ex, ey, "External", false));

  CAMContours own;
  ASSERT_TRUE(own.AddTextGraphic(nearer));
  EXPECT_FALSE(own.AddContourGraphicFromPoint(view, px, py, "External", false));
  EXPECT_EQ(own.ContourSet()->Count(), 1);
  (void)far;
  (void)twin;
}

TEST_F(Collection, WorkplaneAndClosedMessagesStillAdd) {
  auto a = Square(0, 0, 10);
  auto b = Square(0, 0, 5);
  // A quarter turn about the x axis stands the square upright, out of the plane of the first
  // contour, while it stays closed.
  b->SetMatrix(host::Matrix4::Rotation(M_PI / 2, {1, 0, 0}, {0, 0, 0}));
  auto open = PolylineBuilder(d->Graphics()).MoveTo(0, 0).LineTo(5, 0).LineTo(5, 5).Graphic();
  CAMContours c;
  ASSERT_TRUE(c.AddPocketContourGraphic(a, "External", true));
  EXPECT_TRUE(sink->Boxes().empty());  // same plane, closed
  ASSERT_TRUE(c.AddPocketContourGraphic(b, "Internal", false));
  ASSERT_TRUE(c.AddPocketContourGraphic(open, "Internal", true));
  // Each message comes from a different add, and both adds still succeed: the boxes inform the
  // user and refuse nothing, so the set ends up with three graphics.
  EXPECT_EQ(Titles(),
            (std::vector<std::string>{
                "CAM Geometry: Current Contour belongs on different workplanes to first selected",
                "CAM Geometry: Current Contour not closed and couldn't be processed."}));
  EXPECT_EQ(c.ContourSet()->Count(), 3);
  sink->Clear();
  // The side, milling and text methods make the same workplane test.
  ASSERT_TRUE(c.AddSideContourGraphic(b, "Internal", true));
  ASSERT_TRUE(c.AddMillingContourGraphic(b));
  ASSERT_TRUE(c.AddTextGraphic(b));
  EXPECT_EQ(sink->Boxes().size(), 3u);
  for (const auto& box : sink->Boxes()) EXPECT_EQ(box.request.title, "CAM Geometry");
}

TEST_F(Collection, FailingAddContourGraphicShowsTheErrorInABox) {
  CAMContours c;
  // The only method tested here that turns an error into a box: the caller gets False, the box
  // carries the error's text, and no set is left behind. The add after it works normally.
  EXPECT_FALSE(c.AddContourGraphic(nullptr));
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.title, "NcGeometry.AddContourGraphic");
  EXPECT_EQ(sink->Boxes()[0].request.text, "no graphic");
  EXPECT_EQ(c.Count().Type(), com::VarType::I2);
  ASSERT_TRUE(c.AddContourGraphic(Square(0, 0, 1)));
  EXPECT_EQ(c.ContourSet()->Item(0)->PenColor(), kPenLightMagenta);
}

TEST_F(Collection, BadGraphicsChangeNothing) {
  auto first = Square(0, 0, 1);
  auto other = host::Drawing::Create();
  auto foreign = AddRectangle(other->Graphics(), 0, 0, 1, 1);
  // The pointer outlives the deletion, so the methods can still be handed a graphic that has left
  // its drawing.
  auto gone = Square(5, 5, 1);
  gone->Delete();
  auto unreadable = d->Graphics().Add("WFW50Polyline");  // no vertices
  CAMContours c;
  ASSERT_TRUE(c.AddPocketContourGraphic(first, "External", false));
  // One successful add came first, so these copies hold real content, and a failed add that
  // cleared or extended the lists would be noticed.
  const auto pens = c.SavedPens();
  const auto made = c.MadeFlags();
  const auto base = RecordFromVariant<Contours>(c.Contours());
  const std::string before = host::testing::Snapshot(*d);
  const std::string otherBefore = host::testing::Snapshot(*other);

  EXPECT_FALSE(c.AddPocketContourGraphic(nullptr, "External", false));
  EXPECT_FALSE(c.AddSideContourGraphic(nullptr, "External", false));
  EXPECT_FALSE(c.AddPocketContourGraphic(foreign, "External", false));
  EXPECT_FALSE(c.AddSideContourGraphic(foreign, "Internal", false));
  EXPECT_FALSE(c.AddPocketContourGraphic(gone, "External", false));  // cannot be copied
  // Pocket, side and point calls answer False for a bad graphic, while milling and text raise.
  // Callers of the latter two must be ready to catch; both kinds have to leave the set, pens,
  // flags and base contour alone.
  EXPECT_THROW(c.AddMillingContourGraphic(nullptr), com::ComError);
  EXPECT_THROW(c.AddMillingContourGraphic(foreign), com::ComError);
  EXPECT_THROW(c.AddMillingContourGraphic(unreadable), com::ComError);
  EXPECT_THROW(c.AddTextGraphic(foreign), com::ComError);
  EXPECT_FALSE(c.CreateContourGraphicFromPoint3D(other, 0, 0, 0, "POINT"));

  EXPECT_EQ(c.ContourSet()->Count(), 1);
  EXPECT_EQ(c.SavedPens(), pens);
  EXPECT_EQ(c.MadeFlags(), made);
  EXPECT_EQ(RecordFromVariant<Contours>(c.Contours()), base);
  EXPECT_EQ(host::testing::Snapshot(*d), before);
  // The foreign drawing is compared too, since an add could have renamed, moved or recoloured its
  // graphic before refusing it.
  EXPECT_EQ(host::testing::Snapshot(*other), otherBefore);
  EXPECT_TRUE(sink->Boxes().empty());

  // A first add that fails leaves no set behind either.
  CAMContours fresh;
  EXPECT_THROW(fresh.AddMillingContourGraphic(unreadable), com::ComError);
  EXPECT_FALSE(fresh.AddPocketContourGraphic(gone, "External", false));
  EXPECT_EQ(fresh.Count().Type(), com::VarType::I2);
  // The one set left belongs to the first collection; the set that the fresh one needed for its
  // attempts was taken out again.
  EXPECT_EQ(d->GraphicSets().Count(), 1);
}

}  // namespace
}  // namespace geometry
