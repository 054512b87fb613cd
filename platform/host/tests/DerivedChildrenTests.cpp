// A kind whose children are derived from its own data: the drawing file and undo records
// leave them out, and opening or undoing rebuilds them.
#include <gtest/gtest.h>

#include <set>

#include "Drawing.h"
#include "HostInterfaces.h"

namespace host {
namespace {

// One child per vertex of the graphic, at that vertex.
class MarkerGeometry : public IKindGeometry {
 public:
  Box3 BoundingBox(const Graphic& g) const override { return {}; }
  void Update(Graphic& g) const override {
    while (g.Graphics().Count() > 0) g.Graphics().Item(0)->Delete();
    for (const auto& v : g.Vertices().Data()) g.Graphics().AddPoint(v.x, v.y, v.z);
  }
  void Opened(Graphic& g) const override { Update(g); }
  bool DerivesChildren() const override { return true; }
};

class DerivedChildren : public ::testing::Test {
 protected:
  void SetUp() override { RegisterKindGeometry("MARKERS", std::make_shared<MarkerGeometry>()); }
  void TearDown() override { RegisterKindGeometry("MARKERS", nullptr); }
};

TEST_F(DerivedChildren, AreNeitherSavedNorRecordedButRebuilt) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("MARKERS");
  g->Vertices().Add(1, 2, 0);
  g->Update();
  ASSERT_EQ(g->Graphics().Count(), 1);
  const std::string text = WriteDrawing(*d);
  EXPECT_EQ(text.find("\"children\""), std::string::npos);
  auto reopened = ReadDrawing(text, "markers.kcd");
  ASSERT_EQ(reopened->Graphics().Item(0)->Graphics().Count(), 1);

  auto r = d->StartUndoRecord("Add a vertex");
  r->AddGraphic(g, UndoAction::Modified);
  g->Vertices().Add(3, 4, 0);
  g->Update();
  r->Close();
  ASSERT_EQ(g->Graphics().Count(), 2);
  ASSERT_TRUE(d->Undo());
  EXPECT_EQ(d->Graphics().Item(0)->Graphics().Count(), 1);
  ASSERT_TRUE(d->Redo());
  EXPECT_EQ(d->Graphics().Item(0)->Graphics().Count(), 2);

  // A kind that keeps its children saves them as before.
  RegisterKindGeometry("MARKERS", nullptr);
  EXPECT_NE(WriteDrawing(*d).find("\"children\""), std::string::npos);
}

// Undo and Redo lay the children out again under the numbers they had, so neither moves the
// drawing's next number on: the drawing written after Undo is the one written before the
// edit, and after Redo the one the edit left; also when the record is undone twice over
// and when a graphic made since holds one of the numbers.
TEST_F(DerivedChildren, UndoAndRedoGiveThemBackTheirNumbers) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("MARKERS");
  g->Vertices().Add(1, 2, 0);
  g->Vertices().Add(5, 6, 0);
  g->Update();
  auto childIds = [&] {
    std::vector<int32_t> ids;
    for (const auto& c : d->Graphics().Item(0)->Graphics().All()) ids.push_back(c->ID());
    return ids;
  };
  const std::string before = WriteDrawing(*d);
  const auto idsBefore = childIds();
  auto r = d->StartUndoRecord("Add a vertex");
  r->AddGraphic(g, UndoAction::Modified);
  g->Vertices().Add(3, 4, 0);
  g->Update();
  r->Close();
  const std::string edited = WriteDrawing(*d);
  const auto idsEdited = childIds();
  ASSERT_EQ(idsEdited.size(), 3u);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(childIds(), idsBefore);
    EXPECT_EQ(WriteDrawing(*d), before);
    ASSERT_TRUE(d->Redo());
    EXPECT_EQ(childIds(), idsEdited);
    EXPECT_EQ(WriteDrawing(*d), edited);
  }

  // A number taken since by another graphic stays with it: the child gets a fresh one.
  ASSERT_TRUE(d->Undo());
  const int32_t taken = idsEdited.back();
  auto other = d->Graphics().Add("POINT");
  ASSERT_TRUE(d->ChangeGraphicID(other, taken) || other->ID() == taken);
  ASSERT_TRUE(d->Redo());
  const auto ids = childIds();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(d->FindGraphic(taken), other);
  std::set<int32_t> distinct(ids.begin(), ids.end());
  distinct.insert(other->ID());
  EXPECT_EQ(distinct.size(), 4u);
  for (int32_t id : ids) EXPECT_LT(id, d->NextID());
}

}  // namespace
}  // namespace host
