// Boolean3D: results, who owns what under the switches, undo, single bodies, the
// multi-argument union and creation through the factory.
#include <TopExp_Explorer.hxx>

#include "ComError.h"
#include "DrawnLines.h"
#include "StrokeDistance.h"
#include "ObjectFactory.h"
#include "SolidFixtures.h"
#include "SolidShape.h"

using namespace solids::testing;
using host::GraphicPtr;

namespace {

// Runs the boolean operations on three boxes and checks what each call returns and which operands
// stay in the drawing. `SetUp` builds the operands and the tests pass them to one shared `op_`,
// whose switches decide whether the first (A) and second (B) operand are deleted once a result
// exists; a null result deletes neither. Results come back free, so a test that needs one in the
// drawing adds it itself. Where a volume or outline is awkward to state by hand, the expected
// value comes from a second route to the same solid, such as uniting one piece at a time.
class Booleans : public SolidsTest {
 protected:
  void SetUp() override {
    SolidsTest::SetUp();
    group_ = d_->Graphics().Add(7);
    a_ = Box(group_->Graphics(), 0, 0, 0, 10, 10, 10);
    a_->SetLayer("Parts");
    a_->SetPenColor(0x123456);
    a_->SetPenWidth(0.5);
    a_->SetName("A");
    // A and B share the cube from 5 to 10 on each axis, which gives the volumes used throughout:
    // 125 shared, 1000 + 1000 - 125 = 1875 united and 1000 - 125 = 875 for A less B.
    b_ = Box(d_->Graphics(), 5, 5, 5, 15, 15, 15);
    c_ = a_->Duplicate();
    // C ends at x from 20 to 30, a gap of 10 from A, so the pair has no common material and its
    // union is one graphic of two separate bodies.
    c_->Move(20, 0, 0);
  }
  // The operand stays where it was, with the same ID and shape.
  void ExpectInPlace(const GraphicPtr& g, double volume) {
    // A failed ASSERT leaves just this helper; the calling test carries on with its next line.
    ASSERT_TRUE(g->InDrawing());
    EXPECT_EQ(d_->GraphicByID(g->ID()), g);
    ExpectVolume(*g, volume);
  }
  GraphicPtr group_, a_, b_, c_;
  solids::Boolean3D op_;
};

TEST_F(Booleans, NewObjectHasBothSwitchesOffAndTheFactoryKnowsIt) {
  auto& f = com::ObjectFactory::Instance();
  for (const char* name : {solids::kBoolean3DProgId, solids::kBoolean3DClsid}) {
    auto o = f.CreateAs<solids::Boolean3D>(name);
    EXPECT_FALSE(o->SwitchA());
    EXPECT_FALSE(o->Get("SwitchB").ToBool());
  }
}

TEST_F(Booleans, ResultsAndOwnershipUnderTheSwitches) {
  // One call with the switches it runs under. `volume` 0 stands for a null result, in which case
  // `lo` and `hi` are not read; `firstGone` and `secondGone` say which operands must have left the
  // drawing.
  struct Row {
    const char* name;
    bool switchA, switchB;
    std::function<GraphicPtr(solids::Boolean3D&)> call;
    double volume;  // 0: nothing
    host::Point3 lo, hi;
    bool firstGone, secondGone;
  };
  // Each row runs on fresh operands.
  const std::vector<Row> rows = {
      {"union A B",
       true,
       true,
       [&](auto& o) { return o.Union(a_, b_); },
       1875,
       {0, 0, 0},
       {15, 15, 15},
       true,
       true},
      {"subtract A B",
       true,
       false,
       [&](auto& o) { return o.Subtract(a_, b_); },
       875,
       {0, 0, 0},
       {10, 10, 10},
       true,
       false},
      {"intersect A B",
       false,
       false,
       [&](auto& o) { return o.Intersect(a_, b_); },
       125,
       {5, 5, 5},
       {10, 10, 10},
       false,
       false},
      {"union A C",
       false,
       false,
       [&](auto& o) { return o.Union(a_, c_); },
       2000,
       {0, 0, 0},
       {30, 10, 10},
       false,
       false},
      {"intersect A C",
       true,
       true,
       [&](auto& o) { return o.Intersect(a_, c_); },
       0,
       {},
       {},
       false,
       false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Runs the fixture's setup again for each row, since an earlier row may have deleted its
    // operands. The row lambdas reach `a_`, `b_` and `c_` through `this` when they are called, so
    // they get the new boxes although the table was built before them.
    SetUp();
    op_.SetSwitchA(r.switchA);
    op_.SetSwitchB(r.switchB);
    // The last letter of the row's name picks the operand checked below, so a new or renamed row
    // must end in the letter of the second operand its lambda passes.
    GraphicPtr second = std::string(r.name).back() == 'C' ? c_ : b_;
    GraphicPtr result = r.call(op_);
    if (r.volume == 0) {
      EXPECT_EQ(result, nullptr);
    } else {
      ASSERT_NE(result, nullptr);
      ExpectVolume(*result, r.volume);
      ExpectBox(result->BoundingBox(), r.lo, r.hi);
      EXPECT_TRUE(result->IsFree());
      EXPECT_EQ(result->TypeName(), solids::kResultKind);
      // Layer, pen colour and pen width come from the first operand. Its name "A" does not carry
      // over.
      EXPECT_EQ(result->Layer(), "Parts");
      EXPECT_EQ(result->PenColor(), 0x123456);
      EXPECT_EQ(result->PenWidth(), 0.5);
      EXPECT_EQ(result->Name(), "");
      EXPECT_TRUE(solids::IsSolid(*result));
    }
    if (r.firstGone) {
      EXPECT_FALSE(a_->InDrawing());
      EXPECT_EQ(group_->Graphics().Count(), 1);  // C is left
      // An operand that has left the drawing is refused with an exception, unlike the null,
      // identical or flat operands elsewhere, which give a null result. In the subtract row B is
      // still in place, so there the exception is due to A alone.
      EXPECT_THROW(op_.Union(a_, second), com::ComError);
    } else {
      ExpectInPlace(a_, 1000);
      EXPECT_EQ(a_->Parent(), group_);
    }
    if (r.secondGone)
      EXPECT_FALSE(second->InDrawing());
    else
      ExpectInPlace(second, 1000);
  }
}

TEST_F(Booleans, NothingAnswersLeaveOperandsAlone) {
  // Both switches are on so that an operand deleted in spite of a null result would show.
  op_.SetSwitchA(true);
  op_.SetSwitchB(true);
  // Encloses A with a margin of 1 on every side (12 x 12 x 12 = 1728), so A less this box is
  // empty.
  auto big = Box(d_->Graphics(), -1, -1, -1, 11, 11, 11);
  EXPECT_EQ(op_.Subtract(a_, big), nullptr);
  ExpectInPlace(a_, 1000);
  ExpectInPlace(big, 1728);
  EXPECT_EQ(op_.Union(nullptr, b_), nullptr);
  EXPECT_EQ(op_.Union(b_, b_), nullptr);
  ExpectInPlace(b_, 1000);
  auto flat = Rect(d_->Graphics(), 0, 0, 1, 1);
  EXPECT_EQ(op_.Union(a_, flat), nullptr);
  EXPECT_TRUE(flat->InDrawing());
}

TEST_F(Booleans, AddBackDeletesTheBlankAndKeepsTheBody) {
  auto blank = Box(d_->Graphics(), 0, 0, 0, 100, 50, 20);
  // 20 x 10 x 5 = 1000, level with the blank's top at z = 20, so the cut leaves 100000 - 1000 =
  // 99000.
  auto body = Box(d_->Graphics(), 10, 10, 15, 30, 20, 20);
  op_.SetSwitchA(true);
  op_.SetSwitchB(false);
  auto cut = op_.Subtract(blank, body);
  ASSERT_NE(cut, nullptr);
  ExpectVolume(*cut, 99000);
  // The result of a subtraction is free. It has to join the drawing first, or the later check that
  // `AddBack` took it out would hold without `AddBack` doing anything.
  d_->Graphics().AddGraphic(cut);
  op_.SetSwitchA(false);  // ignored by AddBack
  auto restored = op_.AddBack(cut, body);
  ASSERT_NE(restored, nullptr);
  ExpectVolume(*restored, 100000);
  ExpectBox(restored->BoundingBox(), {0, 0, 0}, {100, 50, 20});
  EXPECT_FALSE(cut->InDrawing());
  ExpectInPlace(body, 1000);
}

// An outline left on a plane face splits it and raises this count while volume and bounding box
// stay the same, so the tests use it to find seams.
int FaceCount(const host::Graphic& g) {
  int faces = 0;
  for (TopExp_Explorer f(solids::WorldShape(g), TopAbs_FACE); f.More(); f.Next()) ++faces;
  return faces;
}

// The removed material (a body intersected with the blank) given back to what stays of the
// blank is the blank itself, with the volume the full union gives, on bodies within the
// blank, level with its top, reaching above it, with arcs and in two pieces; and again after
// a second cut. A body cut out without first being taken within the blank is united in full.
TEST_F(Booleans, GivenBackTheRemovedMaterialTheBlankIsWholeAsTheFullUnionMakesIt) {
  struct Row {
    const char* name;
    std::function<GraphicPtr()> body;
  };
  auto slot = [&](double z0, double z1) {
    auto g = Slot(d_->Graphics(), z1 - z0);
    g->Move(0, 0, z0);
    return g;
  };
  const std::vector<Row> rows = {
      {"within", [&] { return Box(d_->Graphics(), 10, 10, -8, 30, 20, -2); }},
      {"level with the top", [&] { return Box(d_->Graphics(), 10, 10, -5, 30, 20, 0); }},
      {"above the top", [&] { return Box(d_->Graphics(), -30, 10, -5, 30, 20, 4); }},
      {"arcs", [&] { return slot(-4, 0); }},
      {"two pieces",
       [&] {
         // A separate object with both switches on, so the two boxes are used up by the union and
         // `op_` keeps its own switches. The boxes do not touch; within the blank they come to 5 x
         // 5 x 3 + 10 x 10 x 6 = 675, as the second one reaches 1 above the top.
         solids::Boolean3D u;
         u.SetSwitchA(true);
         u.SetSwitchB(true);
         return u.Union(Box(d_->Graphics(), 0, 0, -3, 5, 5, 0),
                        Box(d_->Graphics(), 50, 30, -6, 60, 40, 1));
       }},
  };
  auto blank = [&] { return Box(d_->Graphics(), -20, -20, -10, 100, 60, 0); };
  const double whole = 120.0 * 80 * 10;
  // With A on and B off each cut uses up the blank and keeps the removed part, which is needed
  // again for every later step.
  op_.SetSwitchA(true);
  op_.SetSwitchB(false);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto b1 = blank(), b2 = blank();
    const int blankFaces = FaceCount(*b1);
    // The body goes first because switch A deletes the first operand; the other way round `b1`
    // would be gone before it is cut.
    auto removed = op_.Intersect(row.body(), b1);
    ASSERT_NE(removed, nullptr);
    const double taken = *solids::Volume(*removed);
    // The full union: the part given back to another blank of the same shape.
    auto rest2 = op_.Subtract(b2, removed);
    ASSERT_NE(rest2, nullptr);
    auto full = op_.AddBack(rest2, removed);
    ASSERT_NE(full, nullptr);
    const double fullVolume = *solids::Volume(*full);
    EXPECT_NEAR(fullVolume, whole, whole * 1e-6);
    EXPECT_EQ(FaceCount(*full), blankFaces);  // united in full, the cut leaves no seams either
    auto rest = op_.Subtract(b1, removed);
    ASSERT_NE(rest, nullptr);
    ExpectVolume(*rest, whole - taken, 1e-6);
    // The second round starts from a blank that was itself put back together, so a restored solid
    // must stand being cut and restored like a new one.
    for (int round = 0; round < 2; ++round) {
      auto back = op_.AddBack(rest, removed);
      ASSERT_NE(back, nullptr);
      EXPECT_FALSE(rest->InDrawing());
      EXPECT_TRUE(removed->InDrawing());
      EXPECT_TRUE(solids::IsValidSolid(*back));
      ExpectVolume(*back, fullVolume, 1e-6);
      ExpectBox(back->BoundingBox(), {-20, -20, -10}, {100, 60, 0});
      EXPECT_EQ(FaceCount(*back), blankFaces);  // the blank's own faces, no seams of the cut
      rest = op_.Subtract(back, removed);
      ASSERT_NE(rest, nullptr);
      ExpectVolume(*rest, whole - taken, 1e-6);
    }
  }
  // Half of this body is above the top at z = 0. The cut takes 20 x 10 x 5 = 1000 from 96000, and
  // the union adds the whole 2000, giving 97000: the blank plus the half that sticks out.
  auto above = Box(d_->Graphics(), 10, 10, -5, 30, 20, 5);
  op_.SetSwitchA(true);
  auto partly = op_.Subtract(blank(), above);
  ASSERT_NE(partly, nullptr);
  auto united = op_.Union(partly, above);
  ASSERT_NE(united, nullptr);
  ExpectVolume(*united, whole + 20 * 10 * 5, 1e-6);
}

// The material of one cut given back to a blank that another cut changed since draws the
// edges of the blank cut only by the other: the first cut's outline leaves no seam across
// the faces it lay on (the top face, the walls of a step).
TEST_F(Booleans, MaterialGivenBackAfterAnotherCutLeavesNoOutlineOfIt) {
  struct Row {
    const char* name;
    std::function<GraphicPtr()> first, second;
  };
  const std::vector<Row> rows = {
      {"pocket, then a step",
       [&] { return Box(d_->Graphics(), 10, 10, -5, 30, 20, 0); },
       [&] { return Box(d_->Graphics(), 60, -20, -3, 100, 60, 0); }},
      {"round-ended slot, then a pocket",
       [&] {
         auto g = Slot(d_->Graphics(), 4);
         g->Move(0, 0, -4);
         return g;
       },
       [&] { return Box(d_->Graphics(), 40, 20, -8, 50, 30, 0); }},
      {"step, then a pocket",
       [&] { return Box(d_->Graphics(), 60, -20, -3, 100, 60, 0); },
       [&] { return Box(d_->Graphics(), 10, 10, -6, 30, 20, 0); }},
  };
  auto blank = [&] { return Box(d_->Graphics(), -20, -20, -10, 100, 60, 0); };
  op_.SetSwitchA(true);
  op_.SetSwitchB(false);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto b = blank();
    // Both parts are taken from the uncut blank, which survives as second operand. They must be
    // made before the first `Subtract`, which deletes `b`.
    auto first = op_.Intersect(row.first(), b);
    ASSERT_NE(first, nullptr);
    auto second = op_.Intersect(row.second(), b);
    ASSERT_NE(second, nullptr);
    auto once = op_.Subtract(b, first);
    ASSERT_NE(once, nullptr);
    auto twice = op_.Subtract(once, second);
    ASSERT_NE(twice, nullptr);
    auto back = op_.AddBack(twice, first);
    ASSERT_NE(back, nullptr);
    // The reference is a new blank that never had the first cut. In the first row that is 96000 -
    // 40 x 80 x 3 = 86400.
    auto fresh = op_.Subtract(blank(), second);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(solids::IsValidSolid(*back));
    ExpectVolume(*back, *solids::Volume(*fresh), 1e-6);
    EXPECT_EQ(FaceCount(*back), FaceCount(*fresh));
    // Compares the drawn edges themselves, since two solids may agree in volume and number of
    // faces and still have edges in different places.
    EXPECT_LT(host::testing::StrokesApart(host::DrawnLines(*back), host::DrawnLines(*fresh)), 1e-3);
  }
}

TEST_F(Booleans, ResultJoinsAGroupOnceAndUndoRedoPutsEverythingBack) {
  // The record spans both the union, which deletes A and B, and the adding of the result, so a
  // single undo reverses them together.
  auto rec = d_->StartUndoRecord("cut");
  op_.SetSwitchA(true);
  op_.SetSwitchB(true);
  auto u = op_.Union(a_, b_);
  ASSERT_NE(u, nullptr);
  group_->Graphics().AddGraphic(u);
  // Adding a graphic that is already in the group must change nothing.
  group_->Graphics().AddGraphic(u);
  EXPECT_EQ(group_->Graphics().Count(), 2);  // C and the result
  rec->Close();

  ASSERT_TRUE(d_->Undo());
  // The restored operands are looked up by ID, so the test relies on the IDs coming back and not
  // on the same objects doing so.
  auto a = d_->GraphicByID(a_->ID());
  auto b = d_->GraphicByID(b_->ID());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Parent(), group_);
  ExpectVolume(*a, 1000);
  ExpectVolume(*b, 1000);
  EXPECT_EQ(d_->GraphicByID(u->ID()), nullptr);

  ASSERT_TRUE(d_->Redo());
  auto again = d_->GraphicByID(u->ID());
  ASSERT_NE(again, nullptr);
  ExpectVolume(*again, 1875);
  EXPECT_EQ(d_->GraphicByID(a_->ID()), nullptr);
}

TEST_F(Booleans, SingleBodyKeepsVolumeAndBoxAndLeavesFlatGraphics) {
  auto u = op_.Union(a_, b_);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(op_.MakeSingleBody(u), u);
  ExpectVolume(*u, 1875);
  ExpectBox(u->BoundingBox(), {0, 0, 0}, {15, 15, 15});
  auto flat = Rect(d_->Graphics(), 0, 0, 1, 1);
  EXPECT_NO_THROW(op_.MakeSingleBody(flat));
  // Possible because `op_` still has both switches off: the first union left A in place. Two
  // bodies that do not touch must keep their full volume of 2000.
  auto two = op_.Union(a_, c_);
  ASSERT_NE(two, nullptr);
  op_.MakeSingleBody(two);
  ExpectVolume(*two, 2000);
}

TEST_F(Booleans, LateBoundCallsAndRefresh) {
  // A switch set by name must show in the typed getter and also govern the call made by name
  // below, which is why A is gone afterwards.
  op_.Put("SwitchA", true);
  EXPECT_TRUE(op_.SwitchA());
  com::Variant r = op_.Call("Intersect", {com::Variant(std::shared_ptr<com::Object>(a_)),
                                          com::Variant(std::shared_ptr<com::Object>(b_))});
  auto g = r.ToObjectAs<host::Graphic>();
  ASSERT_NE(g, nullptr);
  ExpectVolume(*g, 125);
  EXPECT_FALSE(a_->InDrawing());
  auto spin = Spin(d_->Graphics());
  spin->SetProperty("$ROTATIONANGLE", kPi / 2);
  op_.Call("Refresh", {com::Variant(std::shared_ptr<com::Object>(spin))});
  ExpectBox(spin->BoundingBox(), {0, 0, 0}, {10, 5, 5});
}

TEST_F(Booleans, MultiArgumentUnionMatchesOneAtATimeAndLeavesOutRefusedPieces) {
  std::vector<GraphicPtr> pieces;
  // Each piece is 5 wide and starts 4 after the one before, so neighbours overlap by 1 and the
  // first overlaps A from x = 8 to 10. Together they add 23 x 6 x 5 = 690 beyond A, for a union of
  // 1690.
  for (int i = 0; i < 6; ++i)
    pieces.push_back(Box(d_->Graphics(), 8 + 4 * i, 2, 0, 13 + 4 * i, 8, 5));
  // The switches are still off here, so A and the pieces remain for the one-at-a-time union they
  // are compared with.
  auto all = op_.UnionAll(a_, pieces);
  ASSERT_NE(all, nullptr);
  auto one = a_;
  GraphicPtr acc = a_;
  for (const auto& p : pieces) acc = op_.Union(acc, p);
  ExpectVolume(*all, *solids::Volume(*acc), 1e-9);

  // The piece is recognised by its address, so this depends on the hook being given the operand
  // itself and not a copy.
  solids::SetUnionRefusalForTests([&](const host::Graphic& g) { return &g == pieces[5].get(); });
  op_.SetSwitchB(true);
  auto some = op_.UnionAll(a_, pieces);
  // Reset before the first assertion: a failing ASSERT returns at once and would leave a hook in
  // place that refers to the local `pieces`.
  solids::SetUnionRefusalForTests(nullptr);
  ASSERT_NE(some, nullptr);
  // Pieces 0..4 cover x in [8, 29]; the refused last piece would reach x = 33.
  EXPECT_NEAR(some->BoundingBox().max.x, 29, 1e-6);
  EXPECT_TRUE(pieces[5]->InDrawing());
  EXPECT_FALSE(pieces[0]->InDrawing());
}

TEST_F(Booleans, MultiArgumentCutMatchesOneAtATime) {
  // Islands through a plate, and one beside it.
  auto plate = [&] { return Box(d_->Graphics(), 0, 0, 0, 100, 20, 5); };
  auto islands = [&] {
    std::vector<GraphicPtr> pieces;
    // From z = -1 to 6, the islands pass right through the plate's 0 to 5, so no island's end face
    // lies in a face of the plate.
    for (int i = 0; i < 8; ++i) pieces.push_back(Box(d_->Graphics(), 5 + 10 * i, 5, -1, 12 + 10 * i, 15, 6));
    // Lies beyond the plate's end at x = 100 and removes nothing, yet it is expected to be deleted
    // like the others.
    pieces.push_back(Box(d_->Graphics(), 200, 0, 0, 210, 10, 5));
    return pieces;
  };
  op_.SetSwitchA(true);
  op_.SetSwitchB(true);
  auto pieces = islands();
  auto all = op_.SubtractAll(plate(), pieces);
  ASSERT_NE(all, nullptr);
  // 100 x 20 x 5 less eight 7 x 10 islands.
  ExpectVolume(*all, 100 * 20 * 5 - 8 * 7 * 10 * 5, 1e-9);
  for (const auto& p : pieces) EXPECT_FALSE(p->InDrawing());
  GraphicPtr acc = plate();
  // Needs a second set of islands, as switch B deleted the first. The last step subtracts the
  // island that misses, which must give back a solid and not null for the comparison below to
  // work.
  for (const auto& p : islands()) acc = op_.Subtract(acc, p);
  ExpectVolume(*all, *solids::Volume(*acc), 1e-9);
  // With nothing to subtract the answer is null, not the unchanged blank.
  EXPECT_EQ(op_.SubtractAll(acc, {}), nullptr);
}

}  // namespace
