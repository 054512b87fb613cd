// Reading the tool of a hole operation: diameters, pilots, tip angles and units.
#include <cmath>
#include <functional>

#include "Drill.h"
#include "HoleFixture.h"

namespace holetest {
namespace {

using com::Variant;
using drilling::HoleTool;
using enginekit::ToolRead;

// Lets a test describe only the tool properties it cares about. Read puts the others back to
// neutral values, applies the test's changes and reads the tool through a block set made by the
// engine.
class HoleToolTest : public HoleTest {
 protected:
  // Reads tool 1, set up by `setUp`, in a drawing of `unit`.
  ToolRead Read(const std::function<void(jobstore::CAMTool&)>& setUp, HoleTool& out,
                const char* unit = "mm") {
    // Set on every call, because the drawing lives through the whole test and would otherwise keep
    // the unit of the previous read.
    d_->Properties().Set("LinearUnitName", Variant(unit));
    // The tool is created once and then reused. Its subtype and Diameter are not reset below, so
    // they carry over from one Read to the next unless the test sets them.
    auto t = toolSet_->GetToolByPosition(1);
    if (!t) t = AddTool(1, "Twist Drill", 10);
    for (const char* key : {"CAM_ToolTopDiameter", "CAM_ToolBottomDiameter", "Flute_Length",
                            "CAM_ToolPilotDiameter", "CAM_ToolPilotLength"})
      t->SetPropByName(key, Variant(0.0));
    t->SetPropByName("Measure", Variant("mm"));
    t->SetPropByName("Angle", Variant(118.0));
    // Runs after the resets, so whatever the test sets wins over the defaults.
    setUp(*t);
    auto e = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
    e->SetParameter("ToolNumber", Variant(1));
    auto bs = e->CreateBlockSet(*Points({{10, 10}}));
    return drilling::ReadHoleToolData(*bs, out);
  }
  static void Set(jobstore::CAMTool& t, std::initializer_list<std::pair<const char*, Variant>> v) {
    for (const auto& [k, value] : v) t.SetPropByName(k, value);
  }
};

TEST_F(HoleToolTest, DiametersAndPilots) {
  HoleTool t;
  ASSERT_EQ(Read(
                [](auto& tool) {
                  Set(tool, {{"CAM_ToolSubType", Variant("Twist Drill")},
                             {"Diameter", Variant(0.0)},
                             {"CAM_ToolTopDiameter", Variant(12.0)},
                             {"CAM_ToolBottomDiameter", Variant(10.0)}});
                },
                t),
            ToolRead::Ok);
  // With no Diameter of its own the tool gets the mean of its two ends: (12 + 10) / 2 = 11.
  EXPECT_EQ(t.Diameter, 11);
  struct Pilot {
    double diameter, length, wantDiameter, wantLength;
  };
  // The body is 20 wide. A pilot of 25 does not fit and becomes half the body, 10, and its length
  // of 30 becomes 10 too. For a pilot of 8, a length of 16, twice the diameter, is kept, while 17
  // is replaced by the diameter.
  for (const auto& p : {Pilot{25, 30, 10, 10}, Pilot{8, 16, 8, 16}, Pilot{8, 17, 8, 8}}) {
    ASSERT_EQ(Read(
                  [&](auto& tool) {
                    Set(tool, {{"CAM_ToolSubType", Variant("Counterbore/Spotface")},
                               {"Diameter", Variant(20.0)},
                               {"CAM_ToolPilotDiameter", Variant(p.diameter)},
                               {"CAM_ToolPilotLength", Variant(p.length)}});
                  },
                  t),
              ToolRead::Ok);
    EXPECT_EQ(t.PilotDiameter, p.wantDiameter);
    EXPECT_EQ(t.PilotLength, p.wantLength);
  }
  ASSERT_EQ(Read(
                [](auto& tool) {
                  Set(tool, {{"CAM_ToolSubType", Variant("Counterbore/Spotface")},
                             {"Measure", Variant("in")},
                             {"Diameter", Variant(0.5)},
                             {"CAM_ToolPilotDiameter", Variant(0.25)},
                             {"CAM_ToolPilotLength", Variant(0.4)}});
                },
                t),
            ToolRead::Ok);
  // The tool is in inches and the drawing in millimetres, so the pilot is scaled along with the
  // body: 0.5 * 25.4 = 12.7, 0.25 * 25.4 = 6.35 and 0.4 * 25.4 = 10.16.
  EXPECT_NEAR(t.Diameter, 12.7, 1e-12);
  EXPECT_NEAR(t.PilotDiameter, 6.35, 1e-12);
  EXPECT_NEAR(t.PilotLength, 10.16, 1e-12);
}

TEST_F(HoleToolTest, TipAngles) {
  struct Case {
    const char* subType;
    double angle, top, bottom, flute;
    double want;
  };
  const double pi = 3.14159265358979;
  // Results are full angles in radians. A drill's 118 degrees become 2.0595; a straight reamer, a
  // zero angle and the nearly flat 179.5 all count as flat, pi. A taper reamer gets its angle from
  // its shape: 2 * atan((10 - 8) / 2 / 20) = 0.0999. Without a flute length there is no slope to
  // compute, and the result is 0.
  const Case cases[] = {
      {"Twist Drill", 118, 0, 0, 0, 2.059488517353307},
      {"Straight Reamer", 118, 0, 0, 0, pi},
      {"Twist Drill", 0, 0, 0, 0, pi},
      {"Twist Drill", 179.5, 0, 0, 0, pi},
      {"Taper Reamer", 0, 10, 8, 20, 0.09991679144388553},
      {"Taper Reamer", 0, 10, 9.9, 20, 0.004999989583372},
      {"Taper Reamer", 0, 10, 8, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.subType) + " " + std::to_string(c.angle));
    HoleTool t;
    ASSERT_EQ(Read(
                  [&](auto& tool) {
                    Set(tool, {{"CAM_ToolSubType", Variant(c.subType)},
                               {"Angle", Variant(c.angle)},
                               {"CAM_ToolTopDiameter", Variant(c.top)},
                               {"CAM_ToolBottomDiameter", Variant(c.bottom)},
                               {"Flute_Length", Variant(c.flute)}});
                  },
                  t),
              ToolRead::Ok);
    EXPECT_NEAR(t.Angle, c.want, 1e-12);
  }
}

TEST_F(HoleToolTest, Units) {
  HoleTool t;
  // Both spellings of the inch are accepted. The tool stays in millimetres, so the conversion runs
  // the other way here: 12.7 / 25.4 = 0.5.
  for (const char* unit : {"in", "\""}) {
    ASSERT_EQ(Read(
                  [](auto& tool) {
                    Set(tool, {{"Diameter", Variant(12.7)}});
                  },
                  t, unit),
              ToolRead::Ok);
    EXPECT_NEAR(t.Diameter, 0.5, 1e-12);
  }
  ASSERT_EQ(Read(
                [](auto& tool) {
                  Set(tool, {{"Diameter", Variant(10.0)}});
                },
                t, "cm"),
            ToolRead::Ok);
  EXPECT_NEAR(t.Diameter, 1.0, 1e-12);
}

TEST_F(HoleToolTest, UnreadableTools) {
  HoleTool t;
  // A marker value: failed reads must leave the caller's tool untouched, which the last line of
  // the test checks.
  t.Diameter = 42;
  // In turn: a negative angle, an angle above 180, a taper wider at the bottom than at the top,
  // and a diameter that is not a number.
  const std::function<void(jobstore::CAMTool&)> cases[] = {
      [](auto& tool) {
        Set(tool, {{"Angle", Variant(-118.0)}});
      },
      [](auto& tool) {
        Set(tool, {{"Angle", Variant(270.0)}});
      },
      [](auto& tool) {
        Set(tool, {{"CAM_ToolSubType", Variant("Taper Reamer")},
                   {"CAM_ToolTopDiameter", Variant(10.0)},
                   {"CAM_ToolBottomDiameter", Variant(12.0)},
                   {"Flute_Length", Variant(20.0)}});
      },
      [](auto& tool) {
        Set(tool, {{"Diameter", Variant("x")}});
      },
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c, t), ToolRead::Unreadable);
    auto tool = toolSet_->GetToolByPosition(1);
    // Restores the two properties that Read does not reset. Otherwise the text diameter of the
    // last case would still be there for the unit check below, which would then fail for the wrong
    // reason.
    Set(*tool, {{"CAM_ToolSubType", Variant("Twist Drill")}, {"Diameter", Variant(10.0)}});
  }
  // Nothing is changed on the tool, so the unknown drawing unit alone makes it unreadable.
  EXPECT_EQ(Read([](auto&) {}, t, "furlong"), ToolRead::Unreadable);
  EXPECT_EQ(t.Diameter, 42);
}

TEST_F(HoleToolTest, AnUnreadableToolIsReportedWithItsNumber) {
  // An angle of 270 is one of the values the reader refuses. The block set is still created, and
  // the refusal comes from Do.
  AddTool(1, "Twist Drill", 10, "mm", 270);
  auto e = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
  e->SetParameter("ToolNumber", Variant(1));
  auto bs = e->CreateBlockSet(*Points({{10, 10}}));
  EXPECT_FALSE(e->Do(*bs));
  // Exactly one box is expected, and the check has to stop the test before the first text is read
  // from an empty list.
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], CheckText("The tool with Tool Number 1 is missing from the tool set or "
                                  "its data cannot be read."));
}

}  // namespace
}  // namespace holetest
