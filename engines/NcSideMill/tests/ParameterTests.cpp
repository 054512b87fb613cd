// Parameters: defaults by unit system, SetParameter and GetParameter, the block set the
// engine makes and the parameters it reads back.
#include <cmath>
#include <limits>

#include "AreaReading.h"
#include "EngineFixture.h"

namespace sidemill::testing {
namespace {

using com::Variant;
using com::VarType;

// Checks how operation parameters get into the side engine, are stored, and come back.
// SetParameter puts one value into an engine, CreateBlockSet writes the engine's values as
// properties of a new graphic, and SetParameters reads such properties into a second engine. The
// engine tests share the drawing, part and store that the fixture holds, and make a new engine
// wherever old values could blur the result. The shared area reader is tested without an engine,
// on a ParameterSet filled by hand. Defaults such as a feed of 115 recur in several tests, so
// changing one means changing it in each of them.
class ParameterTest : public EngineTest {};

TEST_F(ParameterTest, DefaultsFollowTheUnitSystem) {
  struct Case {
    int32_t units;
    double rapid, diameter, finalZ, feed, secondFeed;
  };
  // Unit code 1 has a set of smaller values of its own, while codes 0 and 2 must give identical
  // numbers, for example 20 for the rapid plane and 115 for the feed.
  for (const auto& c : {Case{1, 1.0, 0.5, -1.0, 4.5, 2.1}, Case{0, 20.0, 12.0, -20.0, 115.0, 50.0},
                        Case{2, 20.0, 12.0, -20.0, 115.0, 50.0}}) {
    SCOPED_TRACE(c.units);
    // The unit code goes into the drawing before the engine is made, because the values checked
    // are those a new engine starts with. The store must report the same code first; otherwise a
    // wrong default could not be told from a unit that never arrived.
    d_->Properties().Set("$LUNITSYS", Variant(c.units));
    ASSERT_EQ(store_->GetPropertyByName("CAM_UnitsSystem"), Variant(c.units));
    auto e = NewEngine();
    EXPECT_EQ(e->GetParameter("RapidZPlane"), Variant(c.rapid));
    EXPECT_EQ(e->GetParameter("Diameter"), Variant(c.diameter));
    EXPECT_EQ(e->GetParameter("FinalZDepth"), Variant(c.finalZ));
    EXPECT_EQ(e->GetParameter("Feed"), Variant(c.feed));
    EXPECT_EQ(e->GetParameter("CAM_ToolSecondFeed"), Variant(c.secondFeed));
    // From here on the expected values are the same for all three unit codes.
    EXPECT_EQ(e->GetParameter("ToolNumber"), Variant(int32_t{0}));
    EXPECT_EQ(e->GetParameter("CAM_MillFinishFinishPassCut"), Variant(int16_t{1}));
    EXPECT_EQ(e->GetParameter("CAM_MillLineLineFillet"), Variant(int16_t{1}));
    EXPECT_EQ(e->GetParameter("CAM_MillTrajectoryType"), Variant("Spiral"));
    EXPECT_EQ(e->GetParameter("CAM_MillCutDirection"), Variant("Climb Milling"));
    EXPECT_EQ(e->GetParameter("CAM_MillFinishPass"), Variant("Return To Start"));
    EXPECT_EQ(e->GetUseUndo(), Variant(true));
  }
}

// The area reader both area engines share: each option changes its own answer and no
// other, and a check that fails names its text whatever the options.
TEST_F(ParameterTest, TheSharedAreaReaderAnswersEachOptionItsOwnWay) {
  // The two readers differ only in the two flags set on `strict`, so any difference between their
  // answers comes from those flags.
  areamill::AreaReading plain;
  plain.operationType = kOperationType;
  plain.progId = kProgId;
  areamill::AreaReading strict = plain;
  strict.limitDepthLevels = true;
  strict.refuseNoTrajectory = true;
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Variant>> values;
    int32_t plainId, strictId;  // 0: read
    bool strictNamesDepth;      // the strict refusal names the depth per pass
  };
  // The cases separate checks that hold for both readers (104 and 110) from those the flags switch
  // on (105). In "too many levels" a depth of 200 at 0.001 per pass would take 200000 levels: the
  // plain reader accepts that, the strict one refuses.
  const Case cases[] = {
      {"defaults", {}, 0, 0, false},
      {"rapid below top", {{"RapidZPlane", Variant(-1.0)}}, 104, 104, false},
      {"no trajectory", {{"CAM_MillTrajectoryType", Variant("Circles")}}, 0, 105, false},
      {"too many levels",
       {{"FinalZDepth", Variant(-200.0)}, {"CAM_MillDepthOnPass", Variant(0.001)}},
       0,
       105,
       true},
      {"stepover above tool", {{"CAM_MillOffsetAmount", Variant(13.0)}}, 110, 110, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enginekit::ParameterSet params(enginekit::MillingParameterTable(), 2);
    // The stepover is set before the case's own values, so a case can replace it: the last one
    // turns 4 into 13, which is more than the tool diameter of 12 passed to the reader.
    ASSERT_TRUE(params.Set("CAM_MillOffsetAmount", Variant(4.0)));
    for (const auto& [name, value] : c.values) ASSERT_TRUE(params.Set(name, value)) << name;
    for (const auto* how : {&plain, &strict}) {
      const int32_t want = how == &plain ? c.plainId : c.strictId;
      const auto area = areamill::ReadAreaParams(params, 12, *how);
      ASSERT_EQ(area.HasValue(), want == 0);
      if (want != 0) {
        EXPECT_EQ(area.Error().messageId, want);
        // Both strict refusals carry message 105, so the number alone does not tell them apart.
        // The text has to name the depth per pass for too many levels, and must not name it in the
        // other refusals.
        EXPECT_EQ(area.Error().text.find("CAM_MillDepthOnPass") != std::string::npos,
                  how == &strict && c.strictNamesDepth)
            << area.Error().text;
        continue;
      }
      EXPECT_EQ(area->toolDiameter, 12);
      EXPECT_EQ(area->stepover, 4);
      EXPECT_LE(area->depthPerPass, area->totalDepth);
    }
  }
  // A depth per pass beyond the depth is the whole depth in one pass either way.
  enginekit::ParameterSet params(enginekit::MillingParameterTable(), 2);
  // The depth is 3 and the requested pass 5. Both readers must cut the pass down to 3 and not
  // refuse the job.
  ASSERT_TRUE(params.Set("CAM_MillOffsetAmount", Variant(4.0)));
  ASSERT_TRUE(params.Set("FinalZDepth", Variant(-3.0)));
  ASSERT_TRUE(params.Set("CAM_MillDepthOnPass", Variant(5.0)));
  for (const auto* how : {&plain, &strict}) {
    const auto area = areamill::ReadAreaParams(params, 12, *how);
    ASSERT_TRUE(area) << area.Error().text;
    EXPECT_EQ(area->totalDepth, 3);
    EXPECT_EQ(area->depthPerPass, 3);
  }
}

// Covers three outcomes: a value that fits is converted to the parameter's own type, one that does
// not fit is refused and leaves the default, and an unknown name reads back as an empty Variant.
// Names are case-sensitive. The size limit is that of the target type: 1e308 is a valid feed but
// no int32 tool number, and 70000 exceeds the int16 maximum of 32767.
TEST_F(ParameterTest, SetParameterConvertsOrRefuses) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Variant value;
    bool accepted;
    Variant after;  // GetParameter afterwards
  };
  const Case cases[] = {
      {"rapidZPlane", Variant(5.0), false, Variant()},
      {"Feed", Variant("abc"), false, Variant(115.0)},
      {"Feed", Variant("120"), true, Variant(120.0)},
      {"Feed", Variant(nan), false, Variant(115.0)},
      {"Feed", Variant(-inf), false, Variant(115.0)},
      {"Feed", Variant(1e308), true, Variant(1e308)},
      {"Nope", Variant(int32_t{1}), false, Variant()},
      {"ToolNumber", Variant(3.0), true, Variant(int32_t{3})},
      {"ToolNumber", Variant(1e308), false, Variant(int32_t{0})},
      {"ToolNumber", Variant(inf), false, Variant(int32_t{0})},
      {"CAM_MillFinishFinishPassCut", Variant(int32_t{70000}), false, Variant(int16_t{1})},
      {"CAM_MillFinishFinishPassCut", Variant("-1"), true, Variant(int16_t{-1})},
      {"CAM_MillTrajectoryType", Variant("Vertical Zig-Zag"), true, Variant("Vertical Zig-Zag")},
      {"CAM_MillTrajectoryType", Variant(nan), false, Variant("Spiral")},
      {"CAM_MillTrajectoryType", Variant(std::vector<Variant>{}), false, Variant("Spiral")},
      {"Diameter", Variant("6"), true, Variant(6.0)},
      {"Diameter", Variant(nan), false, Variant(12.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each row keeps an accepted value, such as the feed of 120, from showing up
    // where the next row expects the default of 115.
    auto e = NewEngine();
    EXPECT_EQ(e->SetParameter(c.name, c.value), c.accepted);
    EXPECT_EQ(e->GetParameter(c.name), c.after);
  }
  // The lower-case name changed nothing under the real name either.
  auto e = NewEngine();
  e->SetParameter("rapidZPlane", Variant(5.0));
  EXPECT_EQ(e->GetParameter("RapidZPlane"), Variant(20.0));
}

TEST_F(ParameterTest, CreateBlockSetWritesPartParametersTypeAndContours) {
  auto e = NewEngine();
  e->SetParameter("ToolNumber", Variant(int32_t{1}));
  e->SetParameter("Diameter", Variant(10.0));
  auto a = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
  auto b = host::testing::AddRectangle(d_->Graphics(), 10, 10, 20, 20);
  // Counted after both rectangles are drawn, so growth seen later comes from CreateBlockSet alone.
  const int32_t before = d_->GraphicCount();
  auto bs = e->CreateBlockSet(*SetOf({a, b}));
  ASSERT_TRUE(bs);
  auto g = bs->GetGraphic();
  ASSERT_TRUE(g);
  EXPECT_GT(d_->GraphicCount(), before);
  EXPECT_EQ(store_->GetBlockSetsCount(), 0);  // not inserted

  std::vector<std::string> expected{"CAM_PartID"};
  const auto& table = ParameterTable();
  // The loop starts at index 2, leaving out the first two table entries. The four names added
  // after it must be written last, in that order.
  for (size_t i = 2; i < table.size(); ++i) expected.push_back(table[i].name);
  for (const char* n : {"Diameter", "ToolNumber", "OperationType", "CAM_CtrGrs"})
    expected.push_back(n);
  // The engine's properties appear in this order among the graphic's properties.
  std::vector<std::string> written;
  // Other properties of the graphic are passed over, so they may stand between these. A missing,
  // repeated or reordered name still makes the lists differ.
  for (const auto& entry : g->Properties().Entries())
    if (std::find(expected.begin(), expected.end(), entry.first) != expected.end())
      written.push_back(entry.first);
  EXPECT_EQ(written, expected);

  EXPECT_EQ(bs->GetPropertyByName("CAM_PartID"), Variant(part_->ID()));
  EXPECT_EQ(bs->GetPropertyByName("RapidZPlane").Type(), VarType::R8);
  EXPECT_EQ(bs->GetPropertyByName("CAM_MillFinishFinishPassCut"), Variant(int16_t{1}));
  EXPECT_EQ(bs->GetPropertyByName("CAM_MillLineLineFillet"), Variant(int16_t{1}));
  // The boundary type was not set in this test, so this is the engine's own default being written.
  EXPECT_EQ(bs->GetPropertyByName("CAM_MillBoundaryType"), Variant("Side"));
  EXPECT_EQ(bs->GetPropertyByName("Diameter"), Variant(10.0));
  EXPECT_EQ(bs->GetPropertyByName("ToolNumber"), Variant(int32_t{1}));
  EXPECT_EQ(bs->GetPropertyByName("OperationType"), Variant("SideMilling"));
  auto contours = bs->ContourGraphics();
  ASSERT_TRUE(contours);
  ASSERT_EQ(contours->Count(), 2);
  // The contours must come back in the order of the set they were given in.
  EXPECT_EQ(contours->Item(0), a);
  EXPECT_EQ(contours->Item(1), b);
}

TEST_F(ParameterTest, CreateBlockSetWithoutActiveDrawingMakesNothing) {
  auto e = NewEngine();
  auto a = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
  // The set and the graphic count are taken while the drawing is still active, so the only thing
  // absent during the call is the active drawing itself.
  auto set = SetOf({a});
  const int32_t before = d_->GraphicCount();
  app_->SetActiveDrawing(nullptr);
  EXPECT_EQ(e->CreateBlockSet(*set), nullptr);
  EXPECT_EQ(d_->GraphicCount(), before);
  // Puts the drawing back, so the fixture is left as it was set up.
  app_->SetActiveDrawing(d_);
}

TEST_F(ParameterTest, SetParametersReadsWhatTheBlockSetHolds) {
  auto e = NewEngine();
  auto a = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
  auto bs = MakeBlockSet(*e, {a}, 1);
  auto g = bs->GetGraphic();
  // Each edit below stands for one way a stored property can differ from what the engine wrote:
  // removed, number held as text, text that is no number, not a number at all, and plain new
  // values.
  g->Properties().Remove("CAM_MillDepthOnPass");
  g->SetProperty("Feed", Variant("77"));
  g->SetProperty("Speed", Variant("fast"));
  g->SetProperty("CAM_MillOffsetAmount", Variant(std::numeric_limits<double>::quiet_NaN()));
  g->SetProperty("CAM_MillTrajectoryType", Variant("Horizontal Zig-Zag"));
  g->SetProperty("ToolNumber", Variant(int32_t{9}));
  g->SetProperty("Diameter", Variant(3.0));

  auto other = NewEngine();
  // A value of its own, so that the check below shows the removed property left the engine's 4
  // untouched.
  other->SetParameter("CAM_MillDepthOnPass", Variant(4.0));
  // Unusable properties do not make the call fail: "fast" and the NaN are skipped, and the engine
  // keeps 1300 and 12. Tool number and diameter are not taken over from the properties either, so
  // 9 and 3 are ignored and the engine stays at 0 and 12.
  EXPECT_TRUE(other->SetParameters(*bs));
  EXPECT_EQ(other->GetParameter("CAM_MillDepthOnPass"), Variant(4.0));
  EXPECT_EQ(other->GetParameter("Feed"), Variant(77.0));
  EXPECT_EQ(other->GetParameter("Speed"), Variant(1300.0));
  EXPECT_EQ(other->GetParameter("CAM_MillOffsetAmount"), Variant(12.0));
  EXPECT_EQ(other->GetParameter("CAM_MillTrajectoryType"), Variant("Horizontal Zig-Zag"));
  EXPECT_EQ(other->GetParameter("ToolNumber"), Variant(int32_t{0}));
  EXPECT_EQ(other->GetParameter("Diameter"), Variant(12.0));
}

}  // namespace
}  // namespace sidemill::testing
