// A kind whose children are derived from its own data: the drawing file and undo records
// leave them out, and opening or undoing rebuilds them.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace host
