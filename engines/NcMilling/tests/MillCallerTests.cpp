// What the profile-milling engine's callers rely on: the parameter lists the tool-move engine
// and the G-code machine pass, engine objects that keep their state to themselves, and the
// rows of the profile tool reader the other tests leave out.
#include <gtest/gtest.h>

#include <cmath>

#include "MillFixture.h"

namespace profilemill::testing {
namespace {

using com::Variant;
using geometry::Contour;

// Each name answers true and reads back what was passed, with its type.
void ExpectTakes(Mill& e, const std::vector<std::pair<const char*, Variant>>& values) {
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(e.SetParameter(name, value));
    const Variant back = e.GetParameter(name);
    EXPECT_EQ(back.Type(), value.Type());
    EXPECT_TRUE(back == value);
  }
}

TEST_F(MillTest, TheToolMoveEnginesFourteenParameters) {
  auto e = NewEngine();
  // In the order the tool-move engine passes them for a cutting move.
  ExpectTakes(*e, {{"ToolNumber", Variant(int32_t{1})},
                   {"Diameter", Variant(10.0)},
                   {"ClearPlaneHeight", Variant(2.5)},
                   {"RapidZPlane", Variant(20.0)},
                   {"MaterialZTop", Variant(0.0)},
                   {"FinalZDepth", Variant(-5.0)},
                   {"Speed", Variant(3000.0)},
                   {"Feed", Variant(250.0)},
                   {"CAM_ToolSecondFeed", Variant(80.0)},
                   {"CAM_SpeedFactor", Variant(0.9)},
                   {"CAM_MillZFeedFactor", Variant(0.5)},
                   {"CAM_FeedFactor", Variant(1.1)},
                   {"CAM_MillDepthOnPass", Variant(5.0)},
                   {"CAM_MillEntryMethod", Variant("Plunge")}});
}

TEST_F(MillTest, TheGCodeMachinesNineParameters) {
  auto e = NewEngine();
  // As the G-code machine closes a program's cutting run into a milling operation.
  ExpectTakes(*e, {{"Speed", Variant(1200.0)},
                   {"Feed", Variant(600.0)},
                   {"CAM_ToolSecondFeed", Variant(200.0)},
                   {"RapidZPlane", Variant(20.0)},
                   {"ClearPlaneHeight", Variant(2.5)},
                   {"MaterialZTop", Variant(0.0)},
                   {"ToolNumber", Variant(int32_t{1})},
                   {"FinalZDepth", Variant(-5.0)},
                   {"CAM_MillDepthOnPass", Variant(5.0)}});
}

// Two operations on two objects, each object set up before the other computes: the toolpaths
// are those each gives alone on a fresh object.
TEST_F(MillTest, InterleavedObjectsGiveWhatTheyGiveAlone) {
  AddTool(2, "Flat End Mill", 4.0);
  auto square = Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}});
  auto open = Polyline({{100, 0}, {130, 0}, {130, 20}});
  auto setUpA = [](Mill& e) {
    e.SetParameter("FinalZDepth", Variant(-6.0));
    e.SetParameter("CAM_MillDepthOnPass", Variant(3.0));
    e.SetParameter("CAM_MillEntryMethod", Variant("Plunge"));
  };
  auto setUpB = [](Mill& e) {
    e.SetParameter("ToolNumber", Variant(int32_t{2}));
    e.SetParameter("Diameter", Variant(4.0));
    e.SetParameter("FinalZDepth", Variant(-2.0));
    e.SetParameter("CAM_MillDepthOnPass", Variant(0.5));
    e.SetParameter("CAM_MillEntryMethod", Variant("Zig-Zag"));
  };
  auto alone = [&](auto setUp, const host::GraphicPtr& g) {
    auto e = NewEngine();
    setUp(*e);
    auto bs = BlockSet(*e, {g});
    EXPECT_TRUE(e->DoMill(*bs));
    return Toolpath(*bs);
  };
  const Contour pathA = alone(setUpA, square), pathB = alone(setUpB, open);
  ASSERT_GT(pathA.NumSegm, 0);
  ASSERT_GT(pathB.NumSegm, 0);

  auto a = NewEngine(), b = NewEngine();
  setUpA(*a);
  auto bsA = BlockSet(*a, {square});
  setUpB(*b);
  auto bsB = BlockSet(*b, {open});
  ASSERT_TRUE(b->DoMill(*bsB));
  ASSERT_TRUE(a->DoMill(*bsA));
  EXPECT_EQ(Toolpath(*bsA), pathA);
  EXPECT_EQ(Toolpath(*bsB), pathB);
  // The regenerations the other way round, on the same objects.
  ASSERT_TRUE(a->UpdateBlockSet(*bsA, true));
  ASSERT_TRUE(b->UpdateBlockSet(*bsB, true));
  EXPECT_EQ(Toolpath(*bsA), pathA);
  EXPECT_EQ(Toolpath(*bsB), pathB);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MillTest, TheProfileToolReadersOtherRows) {
  auto e = NewEngine();
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {30, 0}})});
  auto read = [&](int32_t position, geometry::ToolData& t) {
    bs->SetPropertyByName("ToolNumber", Variant(position));
    return enginekit::ReadMillToolData(*bs, e->Messages(), t, enginekit::MillToolRules::Profile);
  };
  geometry::ToolData t;

  auto sharp = AddTool(5, "Tapered End Mill", 0);
  sharp->SetPropByName("Angle", Variant(10.0));
  sharp->SetPropByName("CAM_ToolBottomDiameter", Variant(0.0));
  sharp->SetPropByName("Flute_Length", Variant(1.0));
  ASSERT_EQ(read(5, t), enginekit::MillToolRead::Ok);
  EXPECT_NEAR(t.TopDiameter, 0.1749773271, 1e-9);
  EXPECT_NEAR(t.Diameter, 0, 1e-12);
  EXPECT_NEAR(t.CornerRadius, 0, 1e-12);

  auto cutter = AddTool(6, "Angle Cutter", 20.0);
  cutter->SetPropByName("Angle", Variant(60.0));
  cutter->SetPropByName("Flute_Length", Variant(5.0));
  ASSERT_EQ(read(6, t), enginekit::MillToolRead::Ok);
  EXPECT_NEAR(t.BottomDiameter, 14.2264973081, 1e-9);

  d_->Properties().Set("LinearUnitName", Variant("in"));
  AddTool(7, "Flat End Mill", 12.7);
  ASSERT_EQ(read(7, t), enginekit::MillToolRead::Ok);
  EXPECT_NEAR(t.Diameter, 0.5, 1e-12);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MillTest, AToolNumberNamingNoToolIsReportedWithItsNumber) {
  for (const bool regenerate : {false, true}) {
    SCOPED_TRACE(regenerate ? "UpdateBlockSet" : "DoMill");
    sink_->Clear();
    auto e = NewEngine();
    auto bs = BlockSet(*e, {Polyline({{0, 0}, {30, 0}})});
    bs->SetPropertyByName("ToolNumber", Variant(int32_t{99}));
    e->SetParameter("ToolNumber", Variant(int32_t{99}));
    bool done = true;
    EXPECT_NO_THROW(done = regenerate ? e->UpdateBlockSet(*bs, true) : e->DoMill(*bs));
    EXPECT_FALSE(done);
    EXPECT_EQ(Texts(), std::vector<std::string>{Check(
                           "The tool with Tool Number 99 is missing from the tool set or its data "
                           "cannot be read.")});
    EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
    EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  }
}

}  // namespace
}  // namespace profilemill::testing
