// Extra data that another component keeps on a graphic: shared by duplicates and undo
// states, moved by the kind's transform hook, saved in the graphic's record and read back
// by the kind's geometry; damaged or unreadable text is kept as it stands.
#include <gtest/gtest.h>

#include "Drawing.h"
#include "GraphicExtra.h"
#include "HostInterfaces.h"

using namespace host;

namespace {

constexpr const char* kKind = "TEST.EXTRAKIND";

// An extra holding one offset: moves add to it; saved as "offset <x>".
struct OffsetExtra : GraphicExtra {
  // The constructor is explicit, so a bare number never turns into an extra by itself. The text it
  // saves starts with the same word that ReadExtra looks for.
  explicit OffsetExtra(double x) : x(x) {}
  std::string SavedText(const Graphic&) const override { return "offset " + std::to_string(x); }
  double x;
};

struct OffsetGeometry : IKindGeometry {
  Box3 BoundingBox(const Graphic& g) const override {
    Box3 b;
    // The box is the single point (x, 0, 0), which lets a test read the offset off the graphic's
    // box as well as off the extra.
    if (auto e = std::dynamic_pointer_cast<const OffsetExtra>(g.Extra())) b.Add({e->x, 0, 0});
    return b;
  }
  // Counts only while no Transformed call has come yet, so a count of 1 after one move shows that
  // this hook ran once and ahead of the other.
  void Transforming(const Graphic& g) const override { before += calls == 0 ? 1 : 0; }
  void Update(Graphic&) const override { ++updates; }
  void Transformed(Graphic& g, const Matrix4& t, bool verticesMoved) const override {
    ++calls;
    // Sets a new extra instead of changing the old one, because a duplicate or an undo state may
    // hold the same object. With x = 2 and a move of 5 the copy gets 7 while the original still
    // reads 2.
    if (auto e = std::dynamic_pointer_cast<const OffsetExtra>(g.Extra()))
      g.SetExtra(std::make_shared<OffsetExtra>(t.Apply({e->x, 0, 0}).x));
  }
  std::shared_ptr<const GraphicExtra> ReadExtra(const Graphic&, const std::string& text,
                                                std::string& problem) const override {
    if (text.rfind("offset ", 0) != 0) {
      problem = "not an offset";
      return nullptr;
    }
    return std::make_shared<OffsetExtra>(std::stod(text.substr(7)));
  }
  // Mutable because the hooks are const.
  mutable int calls = 0, before = 0, updates = 0;
};

class Extras : public ::testing::Test {
 protected:
  void SetUp() override {
    geometry_ = std::make_shared<OffsetGeometry>();
    RegisterKindGeometry(kKind, geometry_);
  }
  void TearDown() override { RegisterKindGeometry(kKind, nullptr); }
  static double X(const GraphicPtr& g) {
    auto e = std::dynamic_pointer_cast<const OffsetExtra>(g->Extra());
    // The value -1 stands for "no OffsetExtra"; the offsets used in these tests are all positive.
    return e ? e->x : -1;
  }
  std::shared_ptr<OffsetGeometry> geometry_;
};

TEST_F(Extras, DuplicatesShareAndMovesGoThroughTheKind) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add(kKind);
  g->SetExtra(std::make_shared<OffsetExtra>(2));
  auto copy = g->Duplicate();
  EXPECT_EQ(copy->Extra(), g->Extra());
  copy->Move(5, 0, 0);
  EXPECT_EQ(X(copy), 7);
  EXPECT_EQ(X(g), 2);
  EXPECT_EQ(copy->BoundingBox().min.x, 7);
  EXPECT_EQ(geometry_->calls, 1);
  EXPECT_EQ(geometry_->before, 1);
  copy->Update();
  EXPECT_EQ(geometry_->updates, 1);
}

TEST_F(Extras, SavedReadBackAndDamagedTextKeptWithOneWarning) {
  auto d = Drawing::Create();
  auto good = d->Graphics().Add(kKind);
  good->SetExtra(std::make_shared<OffsetExtra>(3));
  auto bad = d->Graphics().Add(kKind);
  // This text lacks the prefix, so ReadExtra refuses it. Its quotes, line break and control
  // character also have to survive the escaping for the last comparison to hold.
  bad->SetExtra(std::make_shared<StoredExtra>("garbage \"text\"\n\x01"));
  // The fixture registers no geometry for this kind, so nothing tries to read the text and no
  // warning is due.
  auto other = d->Graphics().Add("TEST.NOKIND");
  other->SetExtra(std::make_shared<StoredExtra>("kept"));
  std::string text = WriteDrawing(*d);

  auto back = ReadDrawing(text, "t.kcd");
  EXPECT_EQ(X(back->GraphicByID(good->ID())), 3);
  ASSERT_EQ(back->OpenWarnings().size(), 1u);
  EXPECT_NE(back->OpenWarnings()[0].find(std::to_string(bad->ID())), std::string::npos);
  EXPECT_EQ(back->OpenWarnings()[0].find(std::to_string(other->ID()) + " "), std::string::npos);
  EXPECT_EQ(WriteDrawing(*back), text);
}

TEST_F(Extras, UndoPutsBackTheSameExtra) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add(kKind);
  auto before = std::make_shared<OffsetExtra>(1);
  g->SetExtra(before);
  auto rec = d->StartUndoRecord("move");
  rec->AddGraphic(g, UndoAction::Modified);
  g->Move(10, 0, 0);
  rec->Close();
  EXPECT_EQ(X(g), 11);
  ASSERT_TRUE(d->Undo());
  auto now = d->GraphicByID(g->ID());
  // Compares pointers: undo must give back the very object, not an equal one.
  EXPECT_EQ(now->Extra(), before);
  ASSERT_TRUE(d->Redo());
  EXPECT_EQ(X(d->GraphicByID(g->ID())), 11);
}

}  // namespace
