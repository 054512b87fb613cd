// Undo by record (only while it is the drawing's last) and the replacement of a graphic
// by another of any kind that keeps its ID, ties, order and undo in one record entry.
#include <gtest/gtest.h>

#include "ComError.h"
#include "HostBuilders.h"
#include "HitTest.h"
#include "RecordingTieServer.h"

using namespace host;
using host::testing::AddCircle;
using host::testing::AddLine;
using host::testing::PolylineBuilder;
using host::testing::RecordingTieServer;
using host::testing::Snapshot;

namespace {

// Recording comes before the move because the entry keeps the graphic as it stands at that moment;
// recorded afterwards, undo would bring back the moved position. Closing makes it the drawing's
// last record, and the caller keeps the returned pointer to ask for exactly this step later.
std::shared_ptr<UndoRecord> Recorded(Drawing& d, const std::string& name, const GraphicPtr& g, double dx) {
  auto r = d.StartUndoRecord(name);
  r->AddGraphic(g, UndoAction::Modified);
  g->Move(dx, 0, 0);
  r->Close();
  return r;
}

// The line's start goes from x = 0 to 1 with the first record and to 6 with the second. Undoing
// the first out of turn would have to reach past the second, so the call returns false until the
// second is gone.
TEST(UndoRecordIfLast, UndoesTheRecordOnlyWhileItIsLast) {
  auto d = Drawing::Create();
  auto line = AddLine(d->Graphics(), {0, 0}, {1, 0});
  const std::string start = Snapshot(*d);
  auto mine = Recorded(*d, "Mine", line, 1);
  EXPECT_EQ(d->LastUndoRecord(), mine);
  auto later = Recorded(*d, "Palette edit", line, 5);
  const std::string afterBoth = Snapshot(*d);
  // A refusal must cost nothing: the geometry stays at x = 6 and the later record stays last, so
  // it can still be undone.
  EXPECT_FALSE(d->UndoRecordIfLast(mine));
  EXPECT_EQ(Snapshot(*d), afterBoth);
  EXPECT_EQ(d->LastUndoRecord(), later);
  // Newest first: once the later record is undone, the earlier one is last again, and the same
  // call that was refused above now succeeds.
  EXPECT_TRUE(d->UndoRecordIfLast(later));
  EXPECT_TRUE(d->UndoRecordIfLast(mine));
  EXPECT_EQ(Snapshot(*d), start);
  EXPECT_EQ(d->LastUndoRecord(), nullptr);
  EXPECT_FALSE(d->UndoRecordIfLast(mine)) << "already undone";
}

TEST(UndoRecordIfLast, RefusesNullForeignRecordsAndRaisesWhileARecordIsOpen) {
  auto d = Drawing::Create(), other = Drawing::Create();
  auto line = AddLine(d->Graphics(), {0, 0}, {1, 0});
  // This record is the last one of its own drawing, so the refusal below comes from asking the
  // wrong drawing, not from a newer record on top.
  auto foreign = Recorded(*other, "Other", AddLine(other->Graphics(), {0, 0}, {1, 0}), 1);
  // Gives the drawing a last record of its own. With none, LastUndoRecord() is null, and the null
  // argument below would be tested against an empty history.
  Recorded(*d, "Mine", line, 1);
  const std::string now = Snapshot(*d);
  EXPECT_FALSE(d->UndoRecordIfLast(nullptr));
  EXPECT_FALSE(d->UndoRecordIfLast(foreign));
  EXPECT_EQ(Snapshot(*d), now);
  auto open = d->StartUndoRecord("Open");
  // An open record raises instead of returning false, so a caller can tell "not now" from "not the
  // last one".
  EXPECT_THROW(d->UndoRecordIfLast(d->LastUndoRecord()), com::ComError);
  open->Discard();
}

// A circle among two lines, tied to a third graphic through a recording server.
struct CircleInOrder {
  // Members are built in this order and destroyed in reverse: the tie server outlives the drawing
  // whose ties name it, and the drawing must exist before the graphics below are added to it.
  RecordingTieServer ties{"Test.ReplaceTie"};
  std::shared_ptr<Drawing> d = Drawing::Create();
  GraphicPtr before = AddLine(d->Graphics(), {-20, 0}, {-10, 0});
  GraphicPtr circle = AddCircle(d->Graphics(), 0, 0, 5);
  GraphicPtr after = AddLine(d->Graphics(), {20, 0}, {30, 0});
  // Builds a 10 by 10 square around the origin that belongs to no drawing yet, so whatever ID it
  // has after a replacement was given to it by ReplaceGraphic.
  GraphicPtr Square() const {
    auto g = std::make_shared<Graphic>(nullptr, 0, "WFW50Polyline", 0);
    // Only the first pair fixes the element type of the list, so its numbers must be written as
    // doubles; the bare braces after it are converted to that type.
    for (auto [x, y] : {std::pair{-5.0, -5.0}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}}) g->Vertices().Add(x, y, 0);
    g->SetClosed(true);
    return g;
  }
  // Joins ID and type name in list order, so a circle with ID 7 reads "7CIRCLE". One comparison
  // then catches a lost ID, a wrong kind and a changed place.
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (const auto& g : d->Graphics().Live()) out.push_back(std::to_string(g->ID()) + g->TypeName());
    return out;
  }
};

TEST(ReplaceGraphic, KeepsIdAndOrderAndUndoRedoSwapTheGraphics) {
  CircleInOrder f;
  const int32_t id = f.circle->ID();
  const std::string withCircle = Snapshot(*f.d);
  auto square = f.Square();
  auto r = f.d->StartUndoRecord("Replace");
  f.d->ReplaceGraphic(r, f.circle, square);
  // The swap is a single entry, not a deletion plus an addition.
  EXPECT_EQ(r->Count(), 1);
  r->Close();
  EXPECT_EQ(square->ID(), id);
  EXPECT_EQ(f.d->GraphicByID(id), square);
  EXPECT_FALSE(f.circle->InDrawing());
  EXPECT_EQ(f.Order(), (std::vector<std::string>{std::to_string(f.before->ID()) + "GRAPHIC",
                                                 std::to_string(id) + "WFW50Polyline",
                                                 std::to_string(f.after->ID()) + "GRAPHIC"}));
  const std::string withSquare = Snapshot(*f.d);
  ASSERT_TRUE(f.d->Undo());
  EXPECT_EQ(f.d->GraphicByID(id)->TypeName(), "CIRCLE");
  EXPECT_EQ(Snapshot(*f.d), withCircle);
  ASSERT_TRUE(f.d->Redo());
  EXPECT_EQ(f.d->GraphicByID(id)->TypeName(), "WFW50Polyline");
  EXPECT_EQ(Snapshot(*f.d), withSquare);
}

// A graphic replaced twice under one ID: both records undo and redo, each bringing back the
// graphic it replaced.
TEST(ReplaceGraphic, TwoReplacementsInARowUndoAndRedoOneByOne) {
  CircleInOrder f;
  const int32_t id = f.circle->ID();
  const std::string withCircle = Snapshot(*f.d);
  auto first = f.Square();
  auto r1 = f.d->StartUndoRecord("First");
  f.d->ReplaceGraphic(r1, f.circle, first);
  r1->Close();
  const std::string withFirst = Snapshot(*f.d);
  // Unlike the first square, this graphic starts as a free graphic of the drawing, so the two
  // replacements cover both kinds of source.
  auto second = f.d->AddFreeGraphic("WFW50Polyline");
  for (auto [x, y] : {std::pair{0.0, 0.0}, {9, 0}, {9, 9}}) second->Vertices().Add(x, y, 0);
  auto r2 = f.d->StartUndoRecord("Second");
  // The graphic to replace is now the first square; the circle left the drawing with the first
  // record, though both have carried the same ID.
  f.d->ReplaceGraphic(r2, first, second);
  r2->Close();
  const std::string withSecond = Snapshot(*f.d);
  ASSERT_TRUE(f.d->Undo());
  EXPECT_EQ(Snapshot(*f.d), withFirst);
  // Compares pointers, since equal snapshots alone would also pass if undo built a fresh copy.
  EXPECT_EQ(f.d->GraphicByID(id), first);
  ASSERT_TRUE(f.d->Undo());
  EXPECT_EQ(Snapshot(*f.d), withCircle);
  EXPECT_EQ(f.d->GraphicByID(id), f.circle);
  ASSERT_TRUE(f.d->Redo());
  EXPECT_EQ(Snapshot(*f.d), withFirst);
  ASSERT_TRUE(f.d->Redo());
  EXPECT_EQ(Snapshot(*f.d), withSecond);
  EXPECT_EQ(f.d->GraphicByID(id), second);
}

TEST(ReplaceGraphic, FailureHalfWayLeavesTheCircleAndNoRecordEntry) {
  CircleInOrder f;
  const std::string withCircle = Snapshot(*f.d);
  auto square = f.Square();
  // A record cannot keep an object reference: the replacement's state cannot be taken.
  square->SetProperty("Held", com::Variant(std::static_pointer_cast<com::Object>(f.d)));
  auto r = f.d->StartUndoRecord("Replace");
  EXPECT_THROW(f.d->ReplaceGraphic(r, f.circle, square), com::ComError);
  // The failed entry is taken out of the record, which stays open and can be closed normally.
  // Being empty, it then leaves no undo step.
  EXPECT_EQ(r->Count(), 0);
  EXPECT_EQ(f.d->GraphicByID(f.circle->ID()), f.circle);
  EXPECT_EQ(Snapshot(*f.d), withCircle);
  EXPECT_FALSE(square->InDrawing());
  r->Close();
  EXPECT_FALSE(f.d->CanUndo());
}

TEST(ReplaceGraphic, BadArgumentsRaiseAndChangeNothing) {
  CircleInOrder f;
  const std::string withCircle = Snapshot(*f.d);
  auto other = Drawing::Create();
  auto foreignFree = other->AddFreeGraphic("GRAPHIC");
  EXPECT_THROW(f.d->ReplaceGraphic(nullptr, f.circle, f.Square()), com::ComError) << "no record";
  auto r = f.d->StartUndoRecord("Replace");
  EXPECT_THROW(f.d->ReplaceGraphic(r, f.circle, f.after), com::ComError) << "already in the drawing's list";
  EXPECT_THROW(f.d->ReplaceGraphic(r, f.circle, foreignFree), com::ComError) << "in another drawing";
  EXPECT_THROW(f.d->ReplaceGraphic(r, f.circle, f.circle), com::ComError);
  EXPECT_THROW(f.d->ReplaceGraphic(r, nullptr, f.Square()), com::ComError);
  // All four refusals above used the same open record, so none may leave a partial entry behind.
  EXPECT_EQ(r->Count(), 0);
  r->Close();
  // Started only after the previous record is closed, so it stands alone and is not nested in it.
  auto closed = f.d->StartUndoRecord("Closed");
  closed->Close();
  EXPECT_THROW(f.d->ReplaceGraphic(closed, f.circle, f.Square()), com::ComError) << "record not open";
  EXPECT_EQ(Snapshot(*f.d), withCircle);
}

TEST(ReplaceGraphic, FreeGraphicOfTheDrawingWithChildrenCanReplace) {
  CircleInOrder f;
  const int32_t id = f.circle->ID();
  auto group = f.d->AddFreeGraphic("GRAPHIC", host::testing::kGroupGraphicKind);
  // The group has an ID of its own before the replacement, and it must be read here because the
  // group takes over the circle's ID.
  const int32_t ownId = group->ID();
  auto child = AddLine(group->Graphics(), {0, 0}, {1, 1});
  auto r = f.d->StartUndoRecord("Replace");
  f.d->ReplaceGraphic(r, f.circle, group);
  r->Close();
  EXPECT_EQ(group->ID(), id);
  EXPECT_EQ(f.d->FindGraphic(ownId), nullptr) << "its own ID went";
  // Only the group itself is renumbered; its child keeps its ID and becomes findable in the
  // drawing under it.
  EXPECT_EQ(f.d->GraphicByID(child->ID()), child);
  EXPECT_TRUE(f.d->FreeGraphics().empty());
  ASSERT_TRUE(f.d->Undo());
  EXPECT_EQ(f.d->GraphicByID(id)->TypeName(), "CIRCLE");
  // Undo takes the group out together with its children, so the child's ID finds nothing until
  // redo.
  EXPECT_EQ(f.d->GraphicByID(child->ID()), nullptr);
  ASSERT_TRUE(f.d->Redo());
  EXPECT_EQ(f.d->GraphicByID(id)->Graphics().Count(), 1);
}

TEST(ReplaceGraphic, TiedCircleKeepsItsTieSetsWithoutCallingTheServer) {
  CircleInOrder f;
  const int32_t id = f.circle->ID(), other = f.after->ID();
  f.d->TieSets().Add(f.ties.ProgId(), f.circle, f.after);
  f.d->TieSets().Item(id, other)->Add("kept", 2.0, com::Variant(int32_t{42}));
  const int32_t constraint = f.d->Constraints().Add(4, {id, other});
  // Drops the calls made while the tie was set up, so the empty lists checked below speak only for
  // the replacement, undo, redo and the removal of the constraint.
  f.ties.ClearCalls();
  auto r = f.d->StartUndoRecord("Replace");
  f.d->ReplaceGraphic(r, f.circle, f.Square());
  r->Close();
  EXPECT_TRUE(f.ties.Calls().empty());
  ASSERT_NE(f.d->TieSets().Item(id, other), nullptr);
  // One Add gives a tie set in each direction, and both must survive the swap.
  ASSERT_NE(f.d->TieSets().Item(other, id), nullptr);
  EXPECT_EQ(f.d->TieSets().Item(id, other)->Item(0)->Name(), "kept");
  // The set is found by the same pair of IDs, but its subject must now be the new graphic and not
  // the circle that left.
  EXPECT_EQ(f.d->TieSets().Item(id, other)->Subject()->TypeName(), "WFW50Polyline");
  EXPECT_EQ(f.d->Constraints().CountFor(id, 4), 1);
  ASSERT_TRUE(f.d->Undo());
  EXPECT_TRUE(f.ties.Calls().empty());
  EXPECT_EQ(f.d->TieSets().Item(id, other)->Subject()->TypeName(), "CIRCLE");
  EXPECT_EQ(f.d->TieSets().Item(id, other)->Item(0)->Data().ToI4(), 42);
  EXPECT_NE(f.d->TieSets().Item(other, id), nullptr);
  EXPECT_EQ(f.d->Constraints().CountFor(id, 4), 1);
  ASSERT_TRUE(f.d->Redo());
  EXPECT_NE(f.d->TieSets().Item(id, other), nullptr);
  EXPECT_TRUE(f.d->Constraints().Remove(constraint));
  EXPECT_TRUE(f.ties.Calls().empty());
}

TEST(ReplaceGraphic, PicksFindTheReplacementAtOnce) {
  CircleInOrder f;
  auto view = f.d->ActiveView();
  view->SetWindow(400, 400, 0.1);  // world (0, 0) at the window centre
  com::Variant aperture(0.5);
  double px = 0, py = 0;
  view->ViewToWindow({5, 3, 0}, px, py);  // on the square's right side, off the circle
  // The point (5, 3) lies about 5.83 from the centre, 0.83 outside the radius of 5, while the
  // square's side at x = 5 runs through it. Picking before the swap also shows that no earlier
  // result hides the new graphic afterwards.
  EXPECT_EQ(view->Pick(px, py, aperture)->Count(), 0);
  auto r = f.d->StartUndoRecord("Replace");
  auto square = f.Square();
  f.d->ReplaceGraphic(r, f.circle, square);
  r->Close();
  auto hits = view->Pick(px, py, aperture);
  ASSERT_EQ(hits->Count(), 1);
  EXPECT_EQ(hits->Item(0)->entry.graphic, square);
  ASSERT_TRUE(f.d->Undo());
  EXPECT_EQ(view->Pick(px, py, aperture)->Count(), 0);
}

}  // namespace
