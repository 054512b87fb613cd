// The thread solid and its display: volumes and boxes of the bodies, the cut blank, the
// display's layers, regeneration, and nothing left behind by a body or a failed run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "Boolean3D.h"
#include "ContourGeometry.h"
#include "Files.h"
#include "Solids.h"
#include "ThreadFixture.h"

namespace threadmill::testing {
namespace {

using com::Variant;

// Volume of two turns of pitch 1.5 at diameter 20; the end of the first test derives it from
// frustums. Sums in the other tests build on it, for instance 16000 - 825.35 = 15174.65 for a
// blank cut once.
constexpr double kM20Volume = 825.347777;
constexpr double kBlankVolume = 16000;

// The tolerance is relative, about 0.008 for the M20 body and 0.16 for the whole blank. A wanted
// volume of 0 would leave no tolerance at all, so an absent body is tested as a null graphic
// instead.
void ExpectVolume(double got, double want) {
  EXPECT_NEAR(got, want, want * 1e-5);
}

// The assertion on a null graphic ends only this helper, not the calling test, so callers that go
// on to use the body assert it themselves first.
void ExpectBox(const host::GraphicPtr& g, host::Point3 lo, host::Point3 hi) {
  ASSERT_TRUE(g);
  const host::Box3 b = g->BoundingBox();
  EXPECT_NEAR(b.min.x, lo.x, 1e-4);
  EXPECT_NEAR(b.min.y, lo.y, 1e-4);
  EXPECT_NEAR(b.min.z, lo.z, 1e-4);
  EXPECT_NEAR(b.max.x, hi.x, 1e-4);
  EXPECT_NEAR(b.max.y, hi.y, 1e-4);
  EXPECT_NEAR(b.max.z, hi.z, 1e-4);
}

class BodyTest : public ThreadTest {
 protected:
  // The body a fresh engine gives for a block set of these parameters on the points.
  host::GraphicPtr BodyOf(const Params& params,
                          const std::vector<std::pair<double, double>>& points) {
    // One engine writes the block set and another computes the body, so no value can reach the
    // result through the state of the engine that made the set.
    auto maker = NewEngine();
    std::vector<host::GraphicPtr> graphics;
    for (const auto& [x, y] : points) graphics.push_back(Point(x, y));
    auto bs = MakeBlockSet(*maker, params, graphics);
    // A fresh engine whose own depth is nothing: the block set's values count.
    auto e = NewEngine();
    // With top and depth both 0 here, a body reaching down to -3 can only have taken its depth
    // from the block set.
    e->SetParameter("MaterialZTop", Variant(0.0));
    e->SetParameter("FinalZDepth", Variant(0.0));
    return e->RemovedBodyMillThread(*bs);
  }
  // What the drawing holds: its graphics, its sets and the live graphics.
  std::tuple<int32_t, int32_t> Census() const {
    // Taken before and after a call, the pair shows whether helper graphics or sets stayed in the
    // drawing.
    return {d_->Graphics().Count(), d_->GraphicSets().Count()};
  }
};

// The external body is a cylinder of radius 10 + 1.5 = 11.5 less the M20 teeth: 3 * pi * 11.5^2 =
// 1246.43, minus 825.35 gives 421.08. A depth of 2.5 pitches is rounded up to three whole turns,
// 4.5 high, so the body runs from -3.75 to 0.75, above the material top, and holds 1.5 times the
// M20 volume.
TEST_F(BodyTest, TheBodiesHaveTheirVolumesAndBoxes) {
  struct Case {
    const char* name;
    Params params;
    std::vector<std::pair<double, double>> points;
    double volume;
    host::Point3 lo, hi;
  } cases[] = {
      {"M20", M20(), {{0, 0}}, kM20Volume, {-10, -10, -3}, {10, 10, 0}},
      {"external",
       With(M20(), "CAM_MillThreadDirection", Variant("External")),
       {{0, 0}},
       421.079109,
       {-11.5, -11.5, -3},
       {11.5, 11.5, 0}},
      {"three holes", M20(), {{0, 0}, {30, 0}, {60, 0}}, 2476.043330, {-10, -10, -3}, {70, 10, 0}},
      {"2.5 pitches",
       With(M20(), "FinalZDepth", Variant(-3.75)),
       {{0, 0}},
       1238.021665,
       {-10, -10, -3.75},
       {10, 10, 0.75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = BodyOf(c.params, c.points);
    ASSERT_TRUE(body);
    ExpectVolume(VolumeOf(body), c.volume);
    ExpectBox(body, c.lo, c.hi);
    EXPECT_EQ(body->Name(), "RemovedMaterial");
    EXPECT_EQ(body->PenColor(), 65280);
    // The caller owns the body that RemovedBodyMillThread returns; deleting it keeps one row's
    // solid out of the next.
    body->Delete();
  }
  // The M20 volume is that of its frustum teeth.
  const double R = 10, r = 10 - 1.5 * std::sin(geometry::kPi / 3);
  // The frustum formula is pi * h * (R^2 + R*r + r^2) / 3 with h = 2 * 1.5 = 3 for the two turns,
  // and r = 10 - 1.299 = 8.701. The sum in brackets is 262.716, which times pi gives 825.348.
  EXPECT_NEAR(geometry::kPi * 2 * 1.5 * (R * R + R * r + r * r) / 3, kM20Volume, 1e-5);
  // The direction is matched by its exact spelling: a small "e" gives no body rather than a
  // default side.
  EXPECT_FALSE(BodyOf(With(M20(), "CAM_MillThreadDirection", Variant("external")), {{0, 0}}));
}

TEST_F(BodyTest, DoMillThreadCutsTheBlankAndShowsOrHidesTheBody) {
  // -1 leaves ShowBody unset, which must act like 0: the body is still made and cut from the
  // blank, but stays invisible on the layer for hidden bodies.
  for (const int showBody : {-1, 0, 1}) {
    SCOPED_TRACE(showBody);
    // A fresh blank each round.
    auto e = NewEngine();
    auto bs = MakeBlockSet(*e, M20(), {Point(0, 0)});
    if (showBody >= 0) bs->GetGraphic()->Properties().Set("ShowBody", Variant(showBody));
    ASSERT_TRUE(e->DoMillThread(*bs));
    auto body = Child(*bs, "RemovedMaterial");
    ASSERT_TRUE(body);
    ExpectVolume(VolumeOf(body), kM20Volume);
    EXPECT_EQ(body->Visible(), showBody == 1);
    EXPECT_EQ(body->Layer(), showBody == 1 ? "CAMOperations" : "CAMHide3DBodies");
    // Cutting must leave exactly one live blank in the part, neither a second copy beside the old
    // one nor none.
    int blanks = 0;
    for (const auto& g : part_->GetGraphic()->Graphics().Live()) blanks += g->Name() == "PartBlank";
    EXPECT_EQ(blanks, 1);
    // Give the body back for the next round.
    EXPECT_TRUE(enginekit::ReturnBodyToPart(
        *bs, com::QueryInterface<solids::Boolean3D>(
                 com::ObjectFactory::Instance().Create(solids::kBoolean3DProgId), "Boolean3D")
                 .get()));
    if (showBody == -1) ExpectVolume(BlankVolume(), kBlankVolume);
    bs->GetGraphic()->Delete();
  }
  auto bs = Operation(M20());
  ExpectVolume(BlankVolume(), kBlankVolume - kM20Volume);
}

TEST_F(BodyTest, TheBodyKeptIsTheBlanksShare) {
  // The tool body of three turns holds 1238.02, but its top 0.75 lies above the blank. That half
  // turn is 825.35 / 4 = 206.34, so 1031.68 remains as the body kept.
  auto bs = Operation(With(M20(), "FinalZDepth", Variant(-3.75)));
  ExpectVolume(VolumeOf(Child(*bs, "RemovedMaterial")), 1031.684721);
}

TEST_F(BodyTest, ABlankOutOfReachOrMissingGetsNoBody) {
  auto blank = Blank();
  // The blank is moved away from the hole at the origin, so the two solids share nothing. The
  // toolpath must not depend on that: it is still drawn, and the blank keeps its whole volume.
  blank->Move(120, 120, 0);
  auto bs = Operation(M20());
  EXPECT_TRUE(Child(*bs, "Trajectory"));
  EXPECT_FALSE(Child(*bs, "RemovedMaterial"));
  ExpectVolume(BlankVolume(), kBlankVolume);
  Blank()->Delete();
  auto none = Operation(M20(), {{5, 5}});
  EXPECT_TRUE(Child(*none, "Trajectory"));
  EXPECT_FALSE(Child(*none, "RemovedMaterial"));
}

TEST_F(BodyTest, ARegenerationCutsTheNewBodyFromTheWholeBlank) {
  // Both values of the flag must renew the body, since the diameter changes it even when the
  // toolpath is not asked for.
  for (const bool updToolPath : {true, false}) {
    SCOPED_TRACE(updToolPath);
    auto bs = Operation(M20());
    bs->SetPropertyByName("CAM_MillThreadDiameter", Variant(24.0));
    auto e = NewEngine();
    ASSERT_TRUE(e->UpdateBlockSet(*bs, updToolPath));
    auto body = Child(*bs, "RemovedMaterial");
    ASSERT_TRUE(body);
    // This holds only if the old body went back into the blank before the new cut. Otherwise the
    // new body would get just the ring left around the old hole, and the 825.35 of the first cut
    // would be missing from both sides of the sum.
    ExpectVolume(BlankVolume(), kBlankVolume - VolumeOf(body));
    int blanks = 0;
    for (const auto& g : part_->GetGraphic()->Graphics().Live()) blanks += g->Name() == "PartBlank";
    EXPECT_EQ(blanks, 1);
    auto server = com::QueryInterface<solids::Boolean3D>(
        com::ObjectFactory::Instance().Create(solids::kBoolean3DProgId), "Boolean3D");
    EXPECT_TRUE(enginekit::ReturnBodyToPart(*bs, server.get()));
    // Giving the body back restores the blank but leaves the graphic in place, so it is deleted
    // separately; with the block set removed too, the second pass starts from the same state as
    // the first.
    Child(*bs, "RemovedMaterial")->Delete();
    ExpectVolume(BlankVolume(), kBlankVolume);
    store_->RemoveBlockSetByID(bs->ID());
  }
}

TEST_F(BodyTest, FailedRegenerationsLeaveTheDrawingAsItWas) {
  auto bs = Operation(M20());
  // The process ID in the name keeps test processes that run side by side from overwriting each
  // other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("kcam-thread-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto before = dir / "before.kcd", after = dir / "after.kcd";
  d_->Save(before);
  const std::string saved = files::ReadFile(before);
  // Each change is refused for its own reason: a pitch the tool does not cut, a tool number that
  // is not in the tool data, and a hand that is not spelled "Right Hand".
  struct Change {
    const char* name;
    Variant value;
  } changes[] = {{"CAM_MillThreadPitch", Variant(1.25)},
                 {"ToolNumber", Variant(int32_t{42})},
                 {"CAM_MillThreadHand", Variant("Right")}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    const Variant old = bs->GetPropertyByName(c.name);
    bs->SetPropertyByName(c.name, c.value);
    auto e = NewEngine();
    EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
    // The test's own change is undone before saving, so a difference between the files can only
    // come from the failed run. Comparing whole files also catches changes in properties or order
    // that counts would miss.
    bs->SetPropertyByName(c.name, old);
    d_->Save(after);
    EXPECT_EQ(files::ReadFile(after), saved);
  }
}

TEST_F(BodyTest, NothingIsLeftBehindByABodyOrAFailedUnion) {
  auto maker = NewEngine();
  auto bs = MakeBlockSet(*maker, M20(), {Point(0, 0), Point(30, 0), Point(60, 0)});
  const auto census = Census();
  auto e = NewEngine();
  auto body = e->RemovedBodyMillThread(*bs);
  ASSERT_TRUE(body);
  // A body may be free or already belong to the drawing; only in the second case does it add one
  // to the count.
  EXPECT_EQ(d_->Graphics().Count(), std::get<0>(census) + (body->IsFree() ? 0 : 1));
  EXPECT_EQ(d_->GraphicSets().Count(), std::get<1>(census));
  body->Delete();
  EXPECT_EQ(Census(), census);
  // A union refused for the second hole leaves only that hole out.
  solids::SetUnionRefusalForTests([](const host::Graphic& g) {
    const auto b = g.BoundingBox();
    return b.min.x > 15 && b.max.x < 45;
  });
  auto two = e->RemovedBodyMillThread(*bs);
  // The hook is global, so it is cleared before the assertion, which could otherwise leave the
  // test early and keep refusing unions in later ones.
  solids::SetUnionRefusalForTests(nullptr);
  ASSERT_TRUE(two);
  ExpectVolume(VolumeOf(two), 2 * kM20Volume);
  two->Delete();
  EXPECT_EQ(Census(), census);
  // No body: nothing made stays.
  bs->SetPropertyByName("CAM_MillThreadDirection", Variant("external"));
  EXPECT_FALSE(e->RemovedBodyMillThread(*bs));
  EXPECT_EQ(Census(), census);
}

TEST_F(BodyTest, AnExistingBodyCutsTheBlankAgainAndKeepsItsLook) {
  auto bs = Operation(M20());
  auto body = Child(*bs, "RemovedMaterial");
  ASSERT_TRUE(body);
  // Given back, the blank is whole; the display cuts it with the body it finds.
  auto server = com::QueryInterface<solids::Boolean3D>(
      com::ObjectFactory::Instance().Create(solids::kBoolean3DProgId), "Boolean3D");
  ASSERT_TRUE(enginekit::ReturnBodyToPart(*bs, server.get()));
  ExpectVolume(BlankVolume(), kBlankVolume);
  body->SetLayer("Mine");
  body->SetPenColor(42);
  auto e = NewEngine();
  // This engine did not make the block set, so it first loads the values stored there.
  // SetParameters does not take over the tool number, which is why that is set by itself.
  e->SetParameters(*bs);
  e->SetParameter("ToolNumber", Variant(int32_t{1}));
  ASSERT_TRUE(e->DoMillThread(*bs));
  // The same object must still be there: the display reuses the body and so keeps the layer and
  // colour a user gave it.
  EXPECT_EQ(Child(*bs, "RemovedMaterial"), body);
  EXPECT_EQ(body->Layer(), "Mine");
  EXPECT_EQ(body->PenColor(), 42);
  ExpectVolume(BlankVolume(), kBlankVolume - kM20Volume);
}

}  // namespace
}  // namespace threadmill::testing
