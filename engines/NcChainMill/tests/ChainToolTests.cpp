// The milling family's tool reader through this engine's block sets: per-kind repairs, angle
// cutters, units, and tools that cannot be read.
#include <cmath>

#include "ChainFixture.h"
#include "MillFamily.h"

namespace chainmill::testing {
namespace {

using com::Variant;

// Keeps one block set for a whole test and points it at a new tool for each read, so a change made
// to one tool cannot leak into the next read.
class ChainToolTest : public ChainEngineTest {
 protected:
  // Reads a new tool (built by `make`) in a drawing of `unit`.
  enginekit::MillToolRead Read(const char* unit, geometry::ToolData& out,
                               const std::function<void(jobstore::CAMTool&)>& make) {
    // The drawing unit is what the sizes in `out` come back in, so it is set before the tool is
    // read.
    d_->Properties().Set("LinearUnitName", Variant(unit));
    // Counting up first gives the first tool of a test position 5; the last test expects that
    // number in its message.
    auto tool = AddTool(++position_, "Flat End Mill", 10.0);
    make(*tool);
    auto e = NewEngine();
    // The line is only there to make a valid block set. Later reads reuse it and change its tool
    // number alone.
    if (!bs_) bs_ = MakeBlockSet(*e, Polyline({{0, 0}, {10, 0}}));
    bs_->SetPropertyByName("ToolNumber", Variant(position_));
    return enginekit::ReadMillToolData(*bs_, e->Messages(), out);
  }
  jobstore::CAMBlockSetPtr bs_;
  int32_t position_ = 4;
};

// With the angle, bottom diameter and unit all blank, the reader falls back to a half-inch tool
// with a 15 degree angle, not to the 10 given to AddTool. Both drawings must describe that same
// tool, in their own unit.
TEST_F(ChainToolTest, TaperedMillWithoutSizes) {
  auto tapered = [](jobstore::CAMTool& t) {
    t.SetPropByName("CAM_ToolSubType", Variant("Tapered End Mill"));
    t.SetPropByName("Angle", Variant(0.0));
    t.SetPropByName("CAM_ToolBottomDiameter", Variant(0.0));
    t.SetPropByName("Measure", Variant(""));
  };
  geometry::ToolData t;
  ASSERT_EQ(Read("in", t, tapered), enginekit::MillToolRead::Ok);
  EXPECT_NEAR(t.Diameter, 0.5, 1e-12);
  EXPECT_NEAR(t.BottomDiameter, 0.5, 1e-12);
  EXPECT_NEAR(t.FluteLength, 2.5, 1e-12);
  // The angle is the full cone angle, so each side leans by half of it: 0.5 + 2 * 2.5 * tan(7.5
  // degrees) = 1.15826.
  EXPECT_NEAR(t.TopDiameter, 1.1582624879, 1e-9);
  EXPECT_NEAR(t.Angle, 0.261799387799149, 1e-14);
  ASSERT_EQ(Read("mm", t, tapered), enginekit::MillToolRead::Ok);
  EXPECT_NEAR(t.Diameter, 12.7, 1e-9);
  // The same cone in millimetres: 12.7 + 2 * 63.5 * tan(7.5 degrees) = 29.41987.
  EXPECT_NEAR(t.TopDiameter, 29.4198671936, 1e-9);
  EXPECT_NEAR(t.FluteLength, 63.5, 1e-9);
}

TEST_F(ChainToolTest, AngleCutters) {
  geometry::ToolData t;
  ASSERT_EQ(Read("mm", t,
                 [](jobstore::CAMTool& c) {
                   c.SetPropByName("CAM_ToolSubType", Variant("Angle Cutter"));
                   c.SetPropByName("Angle", Variant(60.0));
                   c.SetPropByName("Diameter", Variant(20.0));
                   c.SetPropByName("Flute_Length", Variant(5.0));
                 }),
            enginekit::MillToolRead::Ok);
  EXPECT_NEAR(t.TopDiameter, 20, 1e-12);
  // The given diameter is the top one, and the bottom follows from the flute: 20 - 2 * 5 / tan(60
  // degrees) = 14.2265.
  EXPECT_NEAR(t.BottomDiameter, 14.2264973081, 1e-9);
  EXPECT_NEAR(t.Angle, 1.0471975511966, 1e-12);
  EXPECT_NEAR(t.CornerRadius, 5, 1e-12);
  EXPECT_TRUE(Texts().empty());
  // Neither shape can be built. At 60 degrees a flute of 10 would take 11.55 off a diameter of 10,
  // leaving a negative bottom; the other angle is past 90 degrees.
  for (const auto& [angle, diameter, flute] :
       std::vector<std::tuple<double, double, double>>{{60, 10, 10}, {95, 20, 5}}) {
    // Each refusal posts a message of its own, so the sink is emptied for the count below to hold
    // in both rounds.
    sink_->Clear();
    EXPECT_EQ(Read("mm", t,
                   [&](jobstore::CAMTool& c) {
                     c.SetPropByName("CAM_ToolSubType", Variant("Angle Cutter"));
                     c.SetPropByName("Angle", Variant(angle));
                     c.SetPropByName("Diameter", Variant(diameter));
                     c.SetPropByName("Flute_Length", Variant(flute));
                   }),
              enginekit::MillToolRead::Refused);
    ASSERT_EQ(Texts().size(), 1u) << angle;
    EXPECT_EQ(Texts()[0], "Please, check Tool parameters.");
    EXPECT_EQ(Titles()[0], "NcMilling function cannot be performed.");
  }
}

TEST_F(ChainToolTest, KindsAnglesAndUnits) {
  geometry::ToolData t;
  ASSERT_EQ(Read("mm", t,
                 [](jobstore::CAMTool& c) {
                   c.SetPropByName("CAM_ToolSubType", Variant("Corner Rounding End Mill"));
                   c.SetPropByName("CAM_ToolTopDiameter", Variant(16.0));
                 }),
            enginekit::MillToolRead::Ok);
  // This kind takes its diameter from the top diameter, which replaces the 10 it was added with.
  EXPECT_NEAR(t.Diameter, 16, 1e-12);
  ASSERT_EQ(Read("mm", t,
                 [](jobstore::CAMTool& c) { c.SetPropByName("CAM_ToolSubType", Variant("Shell Mill")); }),
            enginekit::MillToolRead::Ok);
  // A subtype the reader does not keep is read as a flat end mill, with straight sides at 90
  // degrees.
  EXPECT_EQ(t.SubType, "Flat End Mill");
  EXPECT_NEAR(t.Angle, 1.570796326794895, 1e-14);
  ASSERT_EQ(Read("in", t, [](jobstore::CAMTool& c) { c.SetPropByName("Diameter", Variant(12.7)); }),
            enginekit::MillToolRead::Ok);
  // The tool sets no unit, so its 12.7 counts as millimetres and becomes half an inch.
  EXPECT_NEAR(t.Diameter, 0.5, 1e-12);
  ASSERT_EQ(Read("mm", t,
                 [](jobstore::CAMTool& c) {
                   c.SetPropByName("Measure", Variant("in"));
                   c.SetPropByName("CAM_ToolPitch", Variant(20.0));
                 }),
            enginekit::MillToolRead::Ok);
  // For an inch tool the pitch is a count of threads per inch: 25.4 / 20 = 1.27 mm.
  EXPECT_NEAR(t.Pitch, 1.27, 1e-12);
  ASSERT_EQ(Read("cm", t, [](jobstore::CAMTool&) {}), enginekit::MillToolRead::Ok);
  EXPECT_NEAR(t.Diameter, 1, 1e-12);
  // An unknown drawing unit and a size that is not a number both give Unreadable, unlike the
  // refused angle cutters above.
  EXPECT_EQ(Read("furlong", t, [](jobstore::CAMTool&) {}), enginekit::MillToolRead::Unreadable);
  EXPECT_EQ(Read("mm", t, [](jobstore::CAMTool& c) { c.SetPropByName("Diameter", Variant("x")); }),
            enginekit::MillToolRead::Unreadable);
  // Unreadable posts nothing by itself; reporting it is left to the engine, as the next test
  // shows.
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ChainToolTest, AnUnreadableToolStopsTheRegenerationWithItsNumber) {
  geometry::ToolData t;
  // Called only to leave the block set with tool 5 in a drawing whose unit cannot be read; the
  // result does not matter here.
  Read("furlong", t, [](jobstore::CAMTool&) {});
  auto e = NewEngine();
  EXPECT_FALSE(e->UpdateBlockSet(*bs_, true));
  EXPECT_FALSE(e->DoMillChainOffset(*bs_));
  // One message from each of the two calls, since the read before them adds none.
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0], CheckText("The tool with Tool Number 5 is missing from the tool set or its "
                                  "data cannot be read."));
}

}  // namespace
}  // namespace chainmill::testing
