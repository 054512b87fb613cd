// The tapping-head engine: its contract, checks and recommendation, the refresh from a new
// tool, the cycle path, the threaded body, regenerations that either finish or leave
// everything as it was, and its programs read back by rs274.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>

#include "Bore.h"
#include "Drill.h"
#include "GCGenerator.h"
#include "HoleFixture.h"
#include "HoleTable.h"
#include "HostBuilders.h"
#include "MachiningOracle.h"
#include "NcGeometry.h"
#include "Solids.h"
#include "Tap.h"
#include "TapHead.h"
#include "ToolMove.h"

namespace holetest {
namespace {

using com::Variant;
using taphead::TapHead;
namespace fs = std::filesystem;

// Fixture for the engine tests: it puts the engine into the object factory, supplies a tool and
// engine whose numbers fit together, and reads the computed moves back from the drawing. Tests
// start from that passing state and change one thing, so a refusal can be traced to that change.
class TapHeadTest : public HoleTest {
 protected:
  // The engine has to be in the factory before a test asks for it by program id. The factory is
  // one shared instance, so registration happens again for each test's fixture and has to bear
  // repeating.
  TapHeadTest() { taphead::RegisterNcTapHead(com::ObjectFactory::Instance()); }
  // Creating by the concrete type gives access to `tool`, CheckParameters and RemovedBody, which
  // the tests use directly.
  std::shared_ptr<TapHead> NewHead() {
    return com::ObjectFactory::Instance().CreateAs<TapHead>(taphead::kProgId);
  }
  // Tool 5: an M10 metric tapping head, 500 rpm at pitch 1.5, retraction ratio 1.2.
  jobstore::CAMToolPtr HeadTool(int32_t position = 5, const char* measure = "mm") {
    // A tool already at the position is returned as it stands, so BaseHead can be called
    // repeatedly in one test. Changes made to that tool earlier are therefore kept, and `measure`
    // counts only on the first call.
    if (auto t = toolSet_->GetToolByPosition(position)) return t;
    auto tool = AddTool(position, "Tapping Head", 10, measure);
    // The values agree with each other: 500 rpm times pitch 1.5 gives the feed of 750, and 750
    // times the ratio 1.2 gives a retraction feed of 900. Changing one alone makes the pitch check
    // or the retraction correction act.
    const std::pair<const char*, Variant> values[] = {{"CAM_ToolPitch", Variant(1.5)},
                                                      {"CAM_ToolTHRetractionRatio", Variant(1.2)},
                                                      {"Feed", Variant(750.0)},
                                                      {"Speed", Variant(500.0)},
                                                      {"CAM_TapHeadRetractZPlane", Variant(12.0)},
                                                      {"CAM_ToolTapHeadExtraDepth", Variant(6.5)},
                                                      {"CAM_TapHeadDirection", Variant(int32_t{1})},
                                                      {"Comment", Variant("M10 tapping head")}};
    for (const auto& [name, value] : values) tool->SetPropByName(name, value);
    return tool;
  }
  // An engine with the base values of the checks, on tool 5.
  std::shared_ptr<TapHead> BaseHead() {
    // The engine is given just the tool's number, so the tool itself must be in the tool set
    // before a regeneration looks it up.
    HeadTool();
    auto e = NewHead();
    const std::pair<const char*, Variant> values[] = {
        {"ToolNumber", Variant(int32_t{5})},
        {"Speed", Variant(500.0)},
        {"Feed", Variant(750.0)},
        {"CAM_TapHeadRetractZPlane", Variant(12.0)},
        {"CAM_TapHeadInsertionFeed", Variant(750.0)},
        {"CAM_TapHeadRetractionFeed", Variant(900.0)}};
    // Acceptance is checked key by key, because a refused value would leave the default in place
    // and the test would go on with other numbers than it names.
    for (const auto& [name, value] : values) EXPECT_TRUE(e->SetParameter(name, value)) << name;
    return e;
  }
  // Takes an operation through its whole life in order: block set from points, computation,
  // insertion into the store. A null block set ends the helper early, while a failed Do or
  // insertion is recorded as a test failure and the block set is still returned.
  jobstore::CAMBlockSetPtr Operation(TapHead& e, const std::vector<std::pair<double, double>>& xy) {
    auto bs = e.CreateBlockSet(*Points(xy));
    EXPECT_TRUE(bs);
    if (!bs) return nullptr;
    // Set before Do, so that the property is already on the graphic when the operation is
    // computed.
    bs->GetGraphic()->SetProperty("ShowBody", Variant(int32_t{1}));
    EXPECT_TRUE(e.Do(*bs));
    EXPECT_TRUE(store_->InsertBlockSet(bs));
    return bs;
  }
  // One move of the drawn path: start x, y, z, then end x, y, z, and the pen colour. The defaulted
  // comparison is exact, which suits paths whose coordinates are copied from the input rather than
  // calculated.
  struct Child {
    std::array<double, 6> ends;
    int32_t pen;
    bool operator==(const Child&) const = default;
  };
  // Reads the children of "Trajectory" in drawing order, taking two vertices from each. Without a
  // trajectory the result is empty, so a comparison with the expected moves fails cleanly instead
  // of dereferencing null.
  static std::vector<Child> Moves(jobstore::CAMBlockSet& bs) {
    std::vector<Child> out;
    auto t = bs.GetGraphic()->Graphics().Find("Trajectory");
    if (!t) return out;
    for (int32_t i = 0; i < t->Graphics().Count(); ++i) {
      auto c = t->Graphics().Item(i);
      EXPECT_FALSE(c->Properties().Has("Calculated"));
      auto a = c->Vertices().Item(0), b = c->Vertices().Item(1);
      out.push_back({{a->X(), a->Y(), a->Z(), b->X(), b->Y(), b->Z()}, c->PenColor()});
    }
    return out;
  }
};

// Pins what other programs rely on: the program id and the class id that create the engine, the
// defaults for both unit systems, and which keys it accepts. Changing one of these values changes
// behaviour for callers.
TEST_F(TapHeadTest, ContractAndDefaults) {
  auto a = com::ObjectFactory::Instance().Create("NcTapHead.TapHead");
  auto b = com::ObjectFactory::Instance().Create("{E2B2B285-9EB0-4C17-A295-204A66D502BA}");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->ClassName(), "NcTapHead.TapHead");
  auto e = NewHead();
  // These defaults don't fit one another: 1300 rpm at pitch 2.5 would need an insertion feed of
  // 3250, not 50. Tests that need a passing check must set their own speed, pitch and feeds.
  const std::pair<const char*, double> metric[] = {{"Diameter", 12},
                                                   {"CAM_ToolPitch", 2.5},
                                                   {"RapidZPlane", 20},
                                                   {"ClearPlaneHeight", 2.5},
                                                   {"FinalZDepth", -20},
                                                   {"Feed", 115},
                                                   {"CAM_TapHeadRetractZPlane", 12},
                                                   {"CAM_TapHeadInsertionFeed", 50},
                                                   {"CAM_TapHeadRetractionFeed", 50},
                                                   {"CAM_ToolTapHeadExtraDepth", 6.5},
                                                   {"MaterialZTop", 0},
                                                   {"Speed", 1300},
                                                   {"CAM_SpeedFactor", 1},
                                                   {"CAM_FeedFactor", 1}};
  for (const auto& [name, value] : metric)
    EXPECT_EQ(e->GetParameter(name).ToDouble(), value) << name;
  // The type is compared as well as the value, since ToI4 could also give 1 for a variant of
  // another numeric type.
  EXPECT_EQ(e->GetParameter("CAM_TapHeadDirection").Type(), Variant(int32_t{1}).Type());
  EXPECT_EQ(e->GetParameter("CAM_TapHeadDirection").ToI4(), 1);
  EXPECT_EQ(e->GetParameter("ToolNumber").Type(), Variant(int32_t{0}).Type());
  EXPECT_EQ(e->GetParameter("CAM_ToolTHName").ToString(), "");
  // The unit system has to change before the next engine is created, because the defaults are
  // chosen at creation. The engine made earlier keeps its metric values, which the RapidZPlane
  // check of 20 further down confirms.
  d_->Properties().Set("$LUNITSYS", Variant(int32_t{1}));
  auto inch = NewHead();
  // The inch defaults are a set of their own and not converted metric ones: 12 mm would be 0.472
  // in, while the default diameter is 0.5.
  const std::pair<const char*, double> inches[] = {{"Diameter", 0.5},
                                                   {"CAM_ToolPitch", 0.1},
                                                   {"RapidZPlane", 1.0},
                                                   {"ClearPlaneHeight", 0.1},
                                                   {"FinalZDepth", -1.0},
                                                   {"Feed", 4.5},
                                                   {"CAM_TapHeadRetractZPlane", 0.5},
                                                   {"CAM_TapHeadInsertionFeed", 2.1},
                                                   {"CAM_TapHeadRetractionFeed", 2.1},
                                                   {"CAM_ToolTapHeadExtraDepth", 0.25}};
  for (const auto& [name, value] : inches)
    EXPECT_EQ(inch->GetParameter(name).ToDouble(), value) << name;
  // Keys are exact; the approach plane the G-code reader passes is no parameter.
  EXPECT_FALSE(e->SetParameter("rapidzplane", Variant(5.0)));
  EXPECT_FALSE(e->SetParameter("CAM_TapHeadApproachZPlane", Variant(5.0)));
  // A number that is NaN is refused, so it can't reach the checks, where comparisons with NaN are
  // false.
  EXPECT_FALSE(e->SetParameter("Speed", Variant(std::nan(""))));
  EXPECT_EQ(e->GetParameter("RapidZPlane").ToDouble(), 20);
  // Asking for a key that is no parameter gives an empty variant and no error.
  EXPECT_TRUE(e->GetParameter("CAM_TapHeadApproachZPlane").IsEmpty());
}

// Covers both directions between engine and block set. CreateBlockSet writes the keys in a fixed
// order, and SetParameters reads back a smaller group of them, so a key added on one side needs
// thought on the other.
TEST_F(TapHeadTest, BlockSetKeysInOrder) {
  auto e = NewHead();
  // A value away from the default of -20, so that finding -7 in the second engine proves it came
  // through the block set.
  e->SetParameter("FinalZDepth", Variant(-7.0));
  auto bs = e->CreateBlockSet(*Points({{1, 1}}));
  ASSERT_TRUE(bs);
  const std::vector<std::string> want = {"RapidZPlane",
                                         "ClearPlaneHeight",
                                         "MaterialZTop",
                                         "FinalZDepth",
                                         "Speed",
                                         "Feed",
                                         "CAM_SpeedFactor",
                                         "CAM_FeedFactor",
                                         "CAM_TapHeadRetractZPlane",
                                         "CAM_TapHeadInsertionFeed",
                                         "CAM_TapHeadRetractionFeed",
                                         "CAM_ToolTapHeadExtraDepth",
                                         "CAM_TapHeadDirection",
                                         "CAM_ToolTHName",
                                         "Diameter",
                                         "CAM_ToolPitch",
                                         "ToolNumber",
                                         "OperationType",
                                         "CAM_FeedSpeedToolNumber",
                                         "CAM_PartID",
                                         "CAM_CtrGrs"};
  std::vector<std::string> got;
  auto& props = bs->GetGraphic()->Properties();
  // Keys outside the list are passed over, so the graphic may carry other properties. What is
  // compared is the presence and relative order of the listed ones.
  for (int32_t i = 0; i < props.Count(); ++i)
    if (std::find(want.begin(), want.end(), props.Item(i)->Name()) != want.end())
      got.push_back(props.Item(i)->Name());
  EXPECT_EQ(got, want);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "TappingHead");
  // SetParameters reads 14 keys: never the tool number, the diameter or the pitch; bad
  // numbers are skipped.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{9}));
  // The pitch is changed to 9 and so is the tool number, yet the new engine must still show its
  // own defaults, 2.5 and 0. These belong to the tool, and SetParameters leaves them alone.
  bs->SetPropertyByName("CAM_ToolPitch", Variant(9.0));
  bs->SetPropertyByName("CAM_TapHeadRetractZPlane", Variant(7.0));
  // Two kinds of bad number: text, and a finite value far outside any usable range. Both leave the
  // default of 50, and the remaining keys are still read, so one bad property doesn't stop the
  // transfer.
  bs->SetPropertyByName("CAM_TapHeadInsertionFeed", Variant("x"));
  bs->SetPropertyByName("CAM_TapHeadRetractionFeed", Variant(1e308));
  bs->SetPropertyByName("CAM_ToolTHName", Variant("Head A"));
  auto f = NewHead();
  EXPECT_TRUE(f->SetParameters(*bs));
  EXPECT_EQ(f->GetParameter("FinalZDepth").ToDouble(), -7);
  EXPECT_EQ(f->GetParameter("CAM_TapHeadRetractZPlane").ToDouble(), 7);
  EXPECT_EQ(f->GetParameter("CAM_TapHeadInsertionFeed").ToDouble(), 50);
  EXPECT_EQ(f->GetParameter("CAM_TapHeadRetractionFeed").ToDouble(), 50);
  EXPECT_EQ(f->GetParameter("CAM_ToolTHName").ToString(), "Head A");
  EXPECT_EQ(f->GetParameter("ToolNumber").ToI4(), 0);
  EXPECT_EQ(f->GetParameter("CAM_ToolPitch").ToDouble(), 2.5);
}

// Runs each check from a passing base of rapid 20, clear 2.5, top 0, depth -20 and retract 12,
// with one or two values changed. The message that appears fixes both the limit and the order of
// the checks.
TEST_F(TapHeadTest, ChecksInOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Variant>> changes;
    int message;  // 0: passes; -1: the recommendation form
  };
  // Some cases break two rules to pin the order. Rapid 0 lies at the top and also below the clear
  // plane of 2.5, yet 104 is shown. Speed 0 also makes the fitting feed 0, yet 110 comes before
  // the recommendation. The two clear plane cases bracket the tolerance: 0.0000005 above the rapid
  // plane passes and 0.00001 does not. At 500 rpm and pitch 1.5 the feed should be 750: 730 is
  // near enough and 700 is not.
  const Case cases[] = {
      {"R 0", {{"RapidZPlane", Variant(0.0)}}, 104},
      {"C just above R",
       {{"RapidZPlane", Variant(2.5)}, {"ClearPlaneHeight", Variant(2.5000005)}},
       0},
      {"C above R", {{"RapidZPlane", Variant(2.5)}, {"ClearPlaneHeight", Variant(2.50001)}}, 107},
      {"C at the top", {{"ClearPlaneHeight", Variant(0.0)}}, 0},
      {"top above C", {{"MaterialZTop", Variant(3.0)}}, 108},
      {"F at the top", {{"FinalZDepth", Variant(0.0)}}, 109},
      {"retract at the top", {{"CAM_TapHeadRetractZPlane", Variant(0.0)}}, 113},
      {"retract below F", {{"CAM_TapHeadRetractZPlane", Variant(-25.0)}}, 113},
      {"retract between top and C", {{"CAM_TapHeadRetractZPlane", Variant(1.0)}}, 0},
      {"speed 0", {{"Speed", Variant(0.0)}}, 110},
      {"insertion 0", {{"CAM_TapHeadInsertionFeed", Variant(0.0)}}, 111},
      {"retraction 0", {{"CAM_TapHeadRetractionFeed", Variant(0.0)}}, 112},
      {"insertion 700", {{"CAM_TapHeadInsertionFeed", Variant(700.0)}}, -1},
      {"insertion 730", {{"CAM_TapHeadInsertionFeed", Variant(730.0)}}, 0},
  };
  // Expected wording by message number, so that the case table needs to hold just the number. The
  // entry for 114 serves no case in the loop; a pitch of zero is tried after it.
  const std::pair<int, const char*> texts[] = {
      {104, "Rapid Z Plane must be more than Material Z Top."},
      {107, "Rapid Z Plane must not be below Clear Z Plane."},
      {108, "Clear Z Plane must be more than Material Z Top."},
      {109, "Material Z Top must be more than Depth."},
      {110, "Speed must be more than Zero."},
      {111, "Insertion Feed must be more than Zero."},
      {112, "Retraction Feed must be more than Zero."},
      {113, "Retract Z Plane must be more than Material Z Top."},
      {114, "Tap Pitch must be more than zero."}};
  // One block set made from the base values serves the whole loop. The cases fail or pass by what
  // the engine holds, so the check judges the engine's parameters and not the values stored here.
  auto bs = BaseHead()->CreateBlockSet(*Points({{10, 20}}));
  ASSERT_TRUE(bs);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, because the assertions below count messages and would otherwise see those
    // of earlier cases.
    sink_->Clear();
    auto e = BaseHead();
    for (const auto& [name, value] : c.changes) ASSERT_TRUE(e->SetParameter(name, value));
    // CheckParameters doesn't read the tool, so its measures are set by hand here. A direct call
    // on a new engine would meet a pitch of zero and be refused for that.
    e->tool.Pitch = 1.5;
    e->tool.RetractionRatio = 1.2;
    EXPECT_EQ(e->CheckParameters(*bs), c.message == 0);
    if (c.message == 0) {
      EXPECT_TRUE(sink_->Boxes().empty());
      EXPECT_TRUE(sink_->Forms().empty());
      continue;
    }
    // The recommendation offers both ways out: keep the speed and take 500 * 1.5 = 750 as feed, or
    // keep the feed and take 700 / 1.5 = 466.7 as speed. Feeds are printed with four decimals and
    // speeds with one, and the text ends in CR LF.
    if (c.message == -1) {
      const auto forms = sink_->Forms();
      ASSERT_EQ(forms.size(), 1u);
      const auto& form = forms[0];
      EXPECT_EQ(form.component, "NcTapHead");
      EXPECT_EQ(form.form, "Form1");
      EXPECT_EQ(form.caption, "NcTapHead function cannot be performed");
      // Fields are compared by position: two labels, then the text box, so their order in the
      // request matters here.
      ASSERT_EQ(form.fields.size(), 3u);
      EXPECT_EQ(form.fields[0].second, "Please, correct Feed or Speed for current Tap Pitch.");
      EXPECT_EQ(form.fields[1].second, "Recommended values are:");
      EXPECT_EQ(form.fields[2].second,
                "Insertion Feed = 750.0000 mmPM ( for Speed = 500.0 RPM )\r\nor\r\n"
                "Speed = 466.7 RPM ( for Insertion Feed = 700.0000 mmPM )\r\n");
      continue;
    }
    // Exactly one box means the checks stop at the first failure, even where a later rule is
    // broken too.
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    const auto* t = std::find_if(std::begin(texts), std::end(texts),
                                 [&](const auto& p) { return p.first == c.message; });
    ASSERT_NE(t, std::end(texts));
    EXPECT_EQ(Texts()[0], CheckText(t->second));
    // The box title ends with a full stop, while the form's caption has the same words without it.
    // They are two separate texts.
    EXPECT_EQ(Titles()[0], "NcTapHead function cannot be performed.");
  }
  // A pitch of 0 is refused before the recommendation divides by it.
  sink_->Clear();
  auto e = BaseHead();
  e->tool.Pitch = 0;
  EXPECT_FALSE(e->CheckParameters(*bs));
  EXPECT_EQ(Texts(), std::vector<std::string>{CheckText("Tap Pitch must be more than zero.")});
  // 730 passes and keeps the retraction feed: |900/730 - 1.2| is 0.033.
  auto f = BaseHead();
  f->SetParameter("CAM_TapHeadInsertionFeed", Variant(730.0));
  f->tool.Pitch = 1.5;
  f->tool.RetractionRatio = 1.2;
  EXPECT_TRUE(f->CheckParameters(*bs));
  EXPECT_EQ(f->GetParameter("CAM_TapHeadRetractionFeed").ToDouble(), 900);
  // A passing check also copies the insertion feed into "Feed", replacing the 750 that BaseHead
  // had set.
  EXPECT_EQ(f->GetParameter("Feed").ToDouble(), 730);
}

// A passing check makes corrections as well as giving its verdict. This test covers the two it
// makes to feeds, and that they reach the engine and the block set alike, which keeps the stored
// operation equal to what is computed.
TEST_F(TapHeadTest, RetractionCorrectionAndFeed) {
  // With insertion 50 and ratio 1.0, a retraction of 49 gives 49/50 = 0.98, off by 0.02, and is
  // kept. A retraction of 40 gives 0.8, off by 0.2, and is replaced by 50 * 1.0 = 50. A ratio of 0
  // switches the correction off, so 40 stays.
  const struct {
    double ratio, retraction, expected;
  } cases[] = {{1.0, 49, 49}, {1.0, 40, 50}, {0, 40, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    auto e = NewHead();
    e->SetParameter("Speed", Variant(500.0));
    e->SetParameter("CAM_TapHeadInsertionFeed", Variant(50.0));
    e->SetParameter("CAM_TapHeadRetractionFeed", Variant(c.retraction));
    auto bs = e->CreateBlockSet(*Points({{10, 20}}));
    ASSERT_TRUE(bs);
    // A feed that differs from the insertion feed, so that reading 50 afterwards shows the check
    // has overwritten the stored value.
    bs->GetGraphic()->SetProperty("Feed", Variant(115.0));
    // At 500 rpm a pitch of 0.1 asks for exactly the 50 set above, so the insertion check passes
    // and the retraction correction is reached.
    e->tool.Pitch = 0.1;
    e->tool.RetractionRatio = c.ratio;
    EXPECT_TRUE(e->CheckParameters(*bs));
    EXPECT_EQ(e->GetParameter("CAM_TapHeadRetractionFeed").ToDouble(), c.expected);
    EXPECT_EQ(bs->GetPropertyByName("CAM_TapHeadRetractionFeed").ToDouble(), c.expected);
    EXPECT_EQ(e->GetParameter("Feed").ToDouble(), 50);
    EXPECT_EQ(bs->GetGraphic()->GetProperty("Feed").ToDouble(), 50);
  }
}

// Follows a tool from the tool set into the engine: unit conversion, the wrong kind of tool, no
// tool at the number, and a tool with a value that can't be read. In each refusal the user gets
// one message and the call returns false.
TEST_F(TapHeadTest, ToolReadingAndRefusals) {
  auto inchTap = AddTool(6, "Tapping Head", 0.5, "in");
  // On an inch tool the pitch is given as threads per inch. Twenty threads per inch are 25.4 / 20
  // = 1.27 mm in this metric drawing, and the diameter of 0.5 in becomes 12.7 mm.
  inchTap->SetPropByName("CAM_ToolPitch", Variant(20.0));
  auto e = NewHead();
  e->SetParameter("ToolNumber", Variant(6));
  auto bs = e->CreateBlockSet(*Points({{10, 20}}));
  // CreateBlockSet comes before the clearing, so that the count below covers Do alone.
  sink_->Clear();
  // A pitch of 1.27 against the default 1300 rpm and 50 mm/min: the form, after the tool.
  EXPECT_FALSE(e->Do(*bs));
  // The measures stay in the engine after the refusal, which shows the tool is read before the
  // parameters are checked. At 1300 rpm this pitch needs a feed of 1651, far from 50, hence the
  // form.
  EXPECT_NEAR(e->tool.Pitch, 1.27, 1e-12);
  EXPECT_NEAR(e->tool.Diameter, 12.7, 1e-12);
  EXPECT_EQ(sink_->Forms().size(), 1u);
  AddTool(2, "Twist Drill", 10);
  // The number is changed in the block set, and the engine that updates it is new and holds 0. The
  // message about the twist drill shows that UpdateBlockSet goes by the block set's tool number,
  // although SetParameters doesn't take it over.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{2}));
  sink_->Clear();
  EXPECT_FALSE(NewHead()->UpdateBlockSet(*bs, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "Current Tool - \"Twist Drill\" can't perform TappingHead function"});
  EXPECT_EQ(Titles()[0], "CAM TappingHead");
  const std::string missing = CheckText(
      "The tool with Tool Number 9 is missing from the tool set or its data cannot be read.");
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{9}));
  sink_->Clear();
  // The inner expectation checks the result and the outer one that no exception leaves the call: a
  // tool that isn't there has to end in a message.
  EXPECT_NO_THROW(EXPECT_FALSE(NewHead()->UpdateBlockSet(*bs, true)));
  EXPECT_EQ(Texts(), std::vector<std::string>{missing});
  auto f = NewHead();
  f->SetParameter("ToolNumber", Variant(9));
  auto bs9 = f->CreateBlockSet(*Points({{10, 20}}));
  sink_->Clear();
  // The same refusal through Do on a new operation, so both entry points give the user the same
  // text.
  EXPECT_FALSE(f->Do(*bs9));
  EXPECT_EQ(Texts(), std::vector<std::string>{missing});
  // A ratio that is no number makes the tool unreadable.
  auto odd = HeadTool(7);
  // The tool exists and has the right kind, but one value is text. The message is the one used for
  // an absent tool, which is why its wording names both causes.
  odd->SetPropByName("CAM_ToolTHRetractionRatio", Variant("x"));
  auto g = NewHead();
  g->SetParameter("ToolNumber", Variant(7));
  auto bs7 = g->CreateBlockSet(*Points({{10, 20}}));
  sink_->Clear();
  EXPECT_FALSE(g->Do(*bs7));
  EXPECT_EQ(Texts(), std::vector<std::string>{CheckText(
                         "The tool with Tool Number 7 is missing from the tool set or its data "
                         "cannot be read.")});
}

// An operation remembers in CAM_FeedSpeedToolNumber which tool its feeds and speed came from. If
// that differs from its tool number, the values are taken from the tool; if it is the same, what
// the user entered stays. The drawing unit matters too, since the tool here is measured in mm.
TEST_F(TapHeadTest, RefreshFromANewTool) {
  struct Case {
    const char* name;
    int32_t held;
    bool inch;
  };
  for (const Case& c : {Case{"same tool", 5, false}, Case{"new tool", 4, false},
                        Case{"new tool, inch drawing", 4, true}}) {
    SCOPED_TRACE(c.name);
    if (c.inch) d_->Properties().Set("LinearUnitName", Variant("in"));
    auto e = BaseHead();
    // A feed that doesn't fit the pitch marks the outcome: it survives, and is refused, when the
    // values are kept, and turns into 750 when the tool's values replace it.
    e->SetParameter("CAM_TapHeadInsertionFeed", Variant(700.0));
    e->SetParameter("Feed", Variant(700.0));
    auto bs = e->CreateBlockSet(*Points({{10, 20}}));
    ASSERT_TRUE(bs);
    // The operation is on tool 5 in all cases. Storing 4 here makes it look as if the tool had
    // just been changed, while 5 means there is nothing to refresh.
    bs->SetPropertyByName("CAM_FeedSpeedToolNumber", Variant(c.held));
    sink_->Clear();
    const bool ok = NewHead()->UpdateBlockSet(*bs, true);
    auto value = [&](const char* name) { return bs->GetPropertyByName(name).ToDouble(); };
    // With the same tool the 700 is kept, misses the required 750 and brings up the
    // recommendation. A refresh at this point would silently discard the user's feed.
    if (c.held == 5) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(value("CAM_TapHeadInsertionFeed"), 700);
      EXPECT_EQ(sink_->Forms().size(), 1u);
      continue;
    }
    // Lengths and feeds are scaled to the drawing: in an inch drawing 750 mm/min becomes 750 /
    // 25.4 = 29.53 in/min. The speed is in revolutions and the direction is a plain choice, so
    // neither is scaled.
    const double k = c.inch ? 1 / 25.4 : 1;
    EXPECT_NEAR(value("Feed"), 750 * k, 1e-9);
    EXPECT_EQ(value("Speed"), 500);
    EXPECT_NEAR(value("CAM_TapHeadRetractZPlane"), 12 * k, 1e-9);
    EXPECT_NEAR(value("CAM_TapHeadInsertionFeed"), 750 * k, 1e-9);
    // The tool has no retraction feed of its own here. The value is its feed times its ratio, 750
    // * 1.2 = 900.
    EXPECT_NEAR(value("CAM_TapHeadRetractionFeed"), 900 * k, 1e-9);
    EXPECT_NEAR(value("CAM_ToolTapHeadExtraDepth"), 6.5 * k, 1e-9);
    EXPECT_EQ(bs->GetPropertyByName("CAM_TapHeadDirection").ToI4(), 1);
    // The mark now names the current tool, so the next update leaves later edits of the feeds
    // alone.
    EXPECT_EQ(bs->GetPropertyByName("CAM_FeedSpeedToolNumber").ToI4(), 5);
  }
}

// Checks the moves first as plain geometry from HeadPath, then as drawn by a computed operation.
// The order of the moves is the order of machining, so the tests compare by position.
TEST_F(TapHeadTest, CyclePath) {
  // Colours are stored with red in the lowest byte: 255 is red, 65535 is red plus green, and
  // 16776960 is green plus blue.
  const int32_t yellow = 65535, red = 255, cyan = 16776960;
  const std::vector<enginekit::CircleParam> one = {{10, 20}}, two = {{10, 20}, {30, 40}},
                                            same = {{10, 20}, {10, 20}};
  // In the order of the struct: rapid plane 20, clear plane 2.5, final depth -20, retract plane
  // 12.
  const taphead::HeadLevels z{20, 2.5, -20, 12};
  auto ends = [](const geometry::Segment& s) {
    return std::array<double, 6>{s.xyBeg[0], s.xyBeg[1], s.xyBeg[2],
                                 s.xyEnd[0], s.xyEnd[1], s.xyEnd[2]};
  };
  const auto p1 = taphead::HeadPath(one, z);
  ASSERT_EQ(p1.Segm.size(), 4u);
  // The tool comes back at the retraction feed just to the retract plane at 12. The rest of the
  // way to 20 is a separate rapid, so it must not share the retraction's kind.
  const std::array<std::array<double, 6>, 4> want = {{{10, 20, 20, 10, 20, 2.5},
                                                      {10, 20, 2.5, 10, 20, -20},
                                                      {10, 20, -20, 10, 20, 12},
                                                      {10, 20, 12, 10, 20, 20}}};
  const int16_t kinds[] = {0, 1, 2, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ends(p1.Segm[i]), want[i]) << i;
    EXPECT_EQ(p1.Segm[i].UpDown, kinds[i]) << i;
  }
  const auto p2 = taphead::HeadPath(two, z);
  // The first hole gives three moves, the second adds a traverse, a rapid down, the insertion and
  // the retraction, and the final rapid up makes eight.
  ASSERT_EQ(p2.Segm.size(), 8u);
  // After the first hole's three moves: the traverse at the retract plane, then down to C.
  EXPECT_EQ(ends(p2.Segm[3]), (std::array<double, 6>{10, 20, 12, 30, 40, 12}));
  EXPECT_EQ(ends(p2.Segm[4]), (std::array<double, 6>{30, 40, 12, 30, 40, 2.5}));
  // With the rapid plane on the clear plane the first rapid has no length and is dropped, leaving
  // three of the four moves.
  EXPECT_EQ(taphead::HeadPath(one, {2.5, 2.5, -20, 12}).Segm.size(), 3u);
  // For a repeated centre the traverse has no length and goes, so eight moves become seven. The
  // hole itself is still tapped twice.
  EXPECT_EQ(taphead::HeadPath(same, z).Segm.size(), 7u);
  // A retraction of zero length stays.
  const auto flat = taphead::HeadPath(one, {20, 2.5, -20, -20});
  // Retract plane and final depth coincide at -20, so the third move has no length. It must stay,
  // because the cycle is told by its insertion and retraction; dropping it would leave the
  // insertion without its partner.
  ASSERT_EQ(flat.Segm.size(), 4u);
  EXPECT_EQ(flat.Segm[2].UpDown, 2);
  // The graphic of a computed operation: pens by move kind, no "Calculated".
  auto e = BaseHead();
  auto bs = e->CreateBlockSet(*Points({{10, 20}}));
  ASSERT_TRUE(e->Do(*bs));
  // The pen follows the kind of move: yellow for rapids, red for the insertion and cyan for the
  // retraction.
  const std::vector<Child> graphic = {
      {want[0], yellow}, {want[1], red}, {want[2], cyan}, {want[3], yellow}};
  EXPECT_EQ(Moves(*bs), graphic);
  // An arc angle of 0, below 0 or at 400 is replaced in the tool set by 180, while a usable 90 is
  // kept. The regeneration thus changes a setting shared by the tool set, not just the operation.
  for (double angle : {0.0, -10.0, 400.0, 90.0}) {
    toolSet_->SetPropertyByName("CAM_MaxArcAngle", Variant(angle));
    ASSERT_TRUE(NewHead()->UpdateBlockSet(*bs, true));
    EXPECT_EQ(toolSet_->GetPropertyByName("CAM_MaxArcAngle").ToDouble(), angle == 90 ? 90 : 180);
  }
}

// Tests the cross-section by its points and then the solid made from it by volume. The profile is
// worked out from diameter and depth alone, so the tool's real pitch plays no part in the body.
TEST_F(TapHeadTest, ThreadedBody) {
  const auto profile = taphead::ThreadProfile(10, 20);
  ASSERT_EQ(profile.points.size(), 31u);
  // The thread's root: a tooth of 1.5 has a height of 1.5 * sin 60° = 1.299, widened by the factor
  // 1.001, so the radius drops from 5 to about 3.700.
  EXPECT_NEAR(profile.points[1].r, 5 - 1.5 * std::sin(std::acos(-1.0) / 3) * 1.001, 1e-12);
  // The depth is divided into 14 equal teeth of 20 / 14 = 1.429, and a crest lies half a tooth
  // along, at 0.714, with the full radius of 5.
  EXPECT_NEAR(profile.points[2].u, 20.0 / 14 / 2, 1e-12);
  EXPECT_EQ(profile.points[2].r, 5);
  // The axis ends at 20 + 5 * tan 30° + 1 = 23.886751 and starts 1 before the top, so it reaches
  // past the hole at both ends.
  EXPECT_NEAR(profile.axisEnd, 23.886751, 1e-6);
  EXPECT_EQ(profile.axisStart, -1);
  EXPECT_TRUE(taphead::ThreadProfile(0, 20).points.empty());
  // Far more teeth than anyone can see: the plain cylinder.
  EXPECT_EQ(taphead::ThreadProfile(0.05, 20).points.size(), 4u);

  auto e = BaseHead();
  // Returns the volume of the removed body, or -1 when there is no body or its volume can't be
  // found. No real volume is negative, so the two can't be confused.
  auto body = [&](const std::vector<std::pair<double, double>>& xy, double d) {
    auto bs = e->CreateBlockSet(*Points(xy));
    auto tool = toolSet_->GetToolByPosition(5);
    // The diameter is changed on the tool after the block set has been made. The volumes follow
    // this value, so the body is built from the tool as it is now and not from the diameter stored
    // in the operation.
    tool->SetPropByName("Diameter", Variant(d));
    auto b = e->RemovedBody(*bs);
    return b ? solids::Volume(*b).value_or(-1) : -1.0;
  };
  EXPECT_NEAR(body({{10, 20}}, 10), 1197.697004, 1197.697004 * 1e-7);
  // The holes are 20 apart and 10 wide, so they don't overlap and the united volume is three times
  // that of one. The tolerance is wider than for a single hole.
  EXPECT_NEAR(body({{10, 20}, {30, 20}, {50, 20}}, 10), 3593.091011, 3593.091011 * 1e-5);
  // The plain cylinder: pi * 0.025² * 20 = 0.03927.
  EXPECT_NEAR(body({{10, 20}}, 0.05), 0.039270, 1e-6);
  // A diameter of 0 gives a profile without points. That has to end in no body rather than an
  // exception.
  EXPECT_NO_THROW(EXPECT_EQ(body({{10, 20}}, 0), -1.0));
}

// The blank starts at 150000 and loses the 1197.697004 of one threaded hole, which leaves
// 148802.302996. The test then repeats the update and finally returns the material.
TEST_F(TapHeadTest, BodyIsCutFromTheBlankAndGivenBack) {
  auto e = BaseHead();
  auto bs = Operation(*e, {{10, 20}});
  ASSERT_TRUE(bs);
  EXPECT_NEAR(BlankVolume(), 148802.302996, 150000 * 1e-5);
  // Each update uses a new engine, so whatever is needed to give the old body back must be found
  // in the drawing and not in the engine's memory.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(NewHead()->UpdateBlockSet(*bs, true));
  EXPECT_NEAR(BlankVolume(), 148802.302996, 150000 * 1e-5);
  // Counting the children catches a leftover: a second removed body or a second blank could lie on
  // the first without changing the measured volume.
  EXPECT_EQ(Children(bs->GetGraphic(), "RemovedMaterial"), 1);
  EXPECT_EQ(Children(part_->GetGraphic(), "PartBlank"), 1);
  EXPECT_EQ(bs->GetPropertyByName("Feed").ToDouble(), 750);
  // Returning the body brings the blank to its full volume. Had an update cut without giving back
  // or lost the removed body, the sum would not come out.
  EXPECT_TRUE(NewHead()->AddBodyToPart(*bs));
  EXPECT_NEAR(BlankVolume(), 150000, 150000 * 1e-5);
}

// A regeneration that is refused must not leave half its work behind. Two refusals are tried, one
// ending in the form and one in a message box, on an operation that has already cut its holes from
// the blank.
TEST_F(TapHeadTest, FailedRegenerationLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    const char* key;
    Variant value;
  };
  for (const Case& c : {Case{"recommendation", "CAM_TapHeadInsertionFeed", Variant(700.0)},
                        Case{"retract plane", "CAM_TapHeadRetractZPlane", Variant(-5.0)}}) {
    SCOPED_TRACE(c.name);
    auto e = BaseHead();
    auto bs = Operation(*e, {{15, 25}, {35, 40}});
    ASSERT_TRUE(bs);
    bs->SetPropertyByName(c.key, c.value);
    // Taken after the unsuitable value has been stored, so that value belongs to the state to be
    // preserved: the user's entry stays for correction and isn't put back.
    const auto before = host::testing::Snapshot(*d_);
    const double blank = BlankVolume();
    sink_->Clear();
    EXPECT_FALSE(NewHead()->UpdateBlockSet(*bs, true));
    // Form and box are added together, since the two cases report differently but both must report
    // once.
    EXPECT_EQ(sink_->Boxes().size() + sink_->Forms().size(), 1u);
    EXPECT_EQ(host::testing::Snapshot(*d_), before);
    EXPECT_DOUBLE_EQ(BlankVolume(), blank);
    // Taken out so that the next case begins without this operation in the store.
    store_->RemoveBlockSetByID(bs->ID());
  }
}

// The heads job: tool 5 over (10, 20), written with the program options of the golden
// programs.
class TapHeadProgramTest : public TapHeadTest {
 protected:
  // Prepares the job for writing: generator registered, metric drawing, chosen control, fixed
  // program options, and a store emptied of operations. It has to run before an engine is created,
  // because the engine's defaults depend on the drawing's units, and before operations are added,
  // because it removes them.
  void Options(const char* system, const char* comment) {
    ncpostgen::RegisterNcPostGen();
    d_->Properties().Set("$LUNITSYS", int16_t{2});
    toolSet_->SetPropertyByName("CAM_CNCControl", Variant(system));
    testsupport::SetGoldenProgramOptions(*store_, comment);
    testsupport::RemoveOperations(*store_);
  }
  // The count after the insertion doubles as the operation's number, so operations are numbered 1,
  // 2, 3 in the order they are added. An ASSERT here leaves just this helper; the calling test
  // goes on.
  void Insert(const jobstore::CAMBlockSetPtr& bs, const char* name) {
    ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
    const int32_t n = store_->GetBlockSetsCount();
    store_->SetPropertyByName("CAM_OperationsCount", Variant(n));
    bs->SetPropertyByName("OperationGroupName", Variant(name));
    bs->SetPropertyByName("OperationNumber", Variant(n));
  }
  // If generation fails the error text is returned in place of the program, so a comparison in the
  // caller prints the reason.
  std::string Write(const char* system) {
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem(system);
    const auto program = ncpostgen::BuildJobGCode(store_, generator);
    EXPECT_TRUE(program.ok) << program.error;
    return program.ok ? program.text : program.error;
  }
  // The complete job with one tapped hole, from empty store to program text. The LINUXCNC and
  // FANUC tests differ just in the control name given here.
  std::string Program(const char* system) {
    Options(system, "Heads");
    auto e = BaseHead();
    auto bs = e->CreateBlockSet(*Points({{10, 20}}));
    EXPECT_TRUE(bs && e->Do(*bs));
    Insert(bs, "Heads");
    return Write(system);
  }
  // Operations of any engine over picked points, each computed and inserted; the last one.
  struct Op {
    const char* progId;
    const char* name;
    std::vector<std::pair<const char*, Variant>> values;
    std::vector<std::pair<double, double>> xy;
  };
  // The order of `ops` is the order of the job. Null comes back when an engine can't be created or
  // makes no block set, and for an empty list, so callers assert on the result. A failing Do is
  // recorded together with the messages shown, and the operation is inserted all the same.
  jobstore::CAMBlockSetPtr AddOperations(std::span<const Op> ops) {
    jobstore::CAMBlockSetPtr last;
    for (const auto& op : ops) {
      auto e = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(op.progId);
      EXPECT_TRUE(e) << op.progId;
      if (!e) return nullptr;
      for (const auto& [name, value] : op.values) EXPECT_TRUE(e->SetParameter(name, value)) << name;
      auto bs = e->CreateBlockSet(*Points(op.xy));
      EXPECT_TRUE(bs && e->Do(*bs)) << op.name << " " << ::testing::PrintToString(Texts());
      if (!bs) return nullptr;
      Insert(bs, op.name);
      last = bs;
    }
    return last;
  }
  // The holes-and-taps job of the drilling and tapping engines' golden program.
  jobstore::CAMBlockSetPtr HolesAndTaps() {
    drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
    tapping::RegisterNcTapping(com::ObjectFactory::Instance());
    Options("FANUC", "Holes and taps");
    auto drill = AddTool(2, "Twist Drill", 6.8);
    drill->SetPropByName("Comment", Variant("D6.8 twist drill"));
    auto tap = AddTool(3, "Tap", 8);
    // Pitch 1.25 at 400 rpm needs a feed of 500, the values given to the tool here and to the
    // tapping operation below.
    tap->SetPropByName("CAM_ToolPitch", Variant(1.25));
    tap->SetPropByName("Comment", Variant("M8x1.25 tap"));
    tap->SetPropByName("Feed", Variant(500.0));
    tap->SetPropByName("Speed", Variant(400.0));
    // The taps take the two holes in reverse, starting at (35, 40) where the drilling ended. The
    // order of the points is therefore visible in the program.
    const Op ops[] = {{"NcDrilling.Drill",
                       "Holes",
                       {{"ToolNumber", Variant(2)},
                        {"FinalZDepth", Variant(-20.0)},
                        {"CAM_DrillCicle", Variant("G83")},
                        {"CAM_DrillFirstPeck", Variant(5.0)},
                        {"CAM_DrillSecondPeck", Variant(8.0)},
                        {"Speed", Variant(1200.0)},
                        {"Feed", Variant(150.0)}},
                       {{15, 25}, {35, 40}}},
                      {"NcTapping.Tap",
                       "Taps",
                       {{"ToolNumber", Variant(3)},
                        {"FinalZDepth", Variant(-15.0)},
                        {"CAM_TapCicle", Variant("G84")},
                        {"Speed", Variant(400.0)},
                        {"Feed", Variant(500.0)}},
                       {{35, 40}, {15, 25}}}};
    return AddOperations(ops);
  }
  // Each operation's code read back the way the palette applies it: the operation is taken
  // out of the job first, and the code read in its place. Each must come back as exactly one
  // operation of its kind, name and number, at its index; the new operations in job order.
  std::vector<jobstore::CAMBlockSetPtr> ReadEachBackAsThePaletteDoes(const char* system) {
    geometry::RegisterNcGeometry();
    std::vector<jobstore::CAMBlockSetPtr> out;
    // Fixed before the loop, as each turn takes one operation out and puts one back. The store
    // must return to this size every time.
    const int32_t count = store_->GetBlockSetsCount();
    for (int32_t i = 0; i < count; ++i) {
      auto old = store_->GetBlockSetByInd(i);
      SCOPED_TRACE(old->GetPropertyByName("OperationGroupName").ToString());
      auto writer =
          com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
      writer->SetGSystem(system);
      Variant piece;
      const Variant textOnly(int32_t{2});
      writer->GetGCode(old, &textOnly, &piece);
      // Type, name, number and index are noted while the operation is still in the store, since
      // the next step removes it and the new operation is compared with them.
      const std::string type = old->GetPropertyByName("OperationType").ToString();
      const std::string name = old->GetPropertyByName("OperationGroupName").ToString();
      const int32_t number = old->GetPropertyByName("OperationNumber").ToI4();
      const int32_t index = old->Index() - 1;
      // Removed before the reading, otherwise the store would hold one operation too many
      // afterwards. The shared pointer `old` keeps the object alive, and it is still needed as the
      // reader's template and for its ID.
      store_->RemoveBlockSetByID(old->ID());
      auto reader =
          com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
      reader->SetGSystem(system);
      Variant edited(std::static_pointer_cast<com::Object>(old));
      std::string err;
      int32_t made = 0;
      EXPECT_EQ(reader->GetBlockSetFromGCode(d_, piece.ToString(), index, edited, err, made),
                com::S_OK)
          << reader->ErrorDescription() << " " << err << " " << ::testing::PrintToString(Texts());
      EXPECT_EQ(made, 1) << piece.ToString();
      EXPECT_EQ(store_->GetBlockSetsCount(), count);
      auto back = store_->GetBlockSetByInd(i);
      // An empty result makes the caller's size assertion fail, instead of letting it index into
      // an incomplete list.
      if (made != 1 || !back) return {};
      // A different ID proves that the operation was built from the code and that the removed one
      // wasn't simply put back.
      EXPECT_NE(back->ID(), old->ID());
      EXPECT_EQ(back->GetPropertyByName("OperationType").ToString(), type);
      EXPECT_EQ(back->GetPropertyByName("OperationGroupName").ToString(), name);
      EXPECT_EQ(back->GetPropertyByName("OperationNumber").ToI4(), number);
      out.push_back(back);
    }
    return out;
  }
  // Read in binary mode, so CR LF line ends stay as they are and the comparison is byte for byte.
  // A file that can't be opened gives an empty string, which then differs from the program.
  static std::string Golden(const char* name, const char* engine = "NcTapHead") {
    std::ifstream in(fs::path(KCAM_SOURCE_ROOT) / "engines" / engine / "tests" / "golden" / name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The process number in the name keeps test processes that run at the same time out of each
  // other's files.
  fs::path Dir() {
    const fs::path dir = fs::temp_directory_path() / ("kcam-taphead-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
  }
  // rs274 over the program; false (the test skipped) without the interpreter.
  bool Run(const std::string& program, const char* name, machining::Rs274Run& run) {
    const fs::path file = Dir() / name;
    // The stream is a temporary and is closed at the end of this statement, so the whole program
    // is on disk before the interpreter opens it.
    std::ofstream(file) << program;
    // The tools the programs run here call for, with 10 as the diameter their tests give them. A
    // new tool number in such a program needs an entry here as well.
    run = machining::RunRs274(file, {{1, 10}, {2, 10}, {4, 10}, {5, 10}});
    if (!run.available) {
      // On a build server an absent interpreter counts as a failure, so that these tests can't be
      // skipped there unnoticed. Elsewhere the caller skips.
      if (std::getenv("CI")) ADD_FAILURE() << "rs274 (Debian package linuxcnc-uspace) is missing";
      return false;
    }
    EXPECT_EQ(run.status, 0) << run.messages;
    // Searching for "rror" finds the word with a capital or a small first letter. Output can thus
    // fail the test even when the exit status is 0.
    EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    return true;
  }
  // The files stay on disk after a failure, for inspection. The error_code form of remove_all is
  // used because an exception leaving a destructor would end the program.
  ~TapHeadProgramTest() override {
    if (!::testing::Test::HasFailure()) {
      std::error_code ec;
      fs::remove_all(Dir(), ec);
    }
  }
};

TEST_F(TapHeadProgramTest, GoldenOnFanuc) {
  EXPECT_EQ(Program("FANUC"), Golden("heads.FANUC.nc"));
}

TEST_F(TapHeadProgramTest, LinuxCncProgramRunsInRs274) {
  std::string expected = Golden("heads.FANUC.nc");
  // The LINUXCNC program is expected to equal the FANUC one apart from two things: plain LF line
  // ends, and a first line without the program number.
  expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
  // "O1234 ( HEADS )" is 15 characters long. If the golden file's heading changes, find returns
  // npos and replace throws, so the two must be changed together.
  expected.replace(expected.find("O1234 ( HEADS )"), 15, "( HEADS )");
  const std::string program = Program("LINUXCNC");
  // Compared before the interpreter is started, so the text is tested even where rs274 isn't
  // installed.
  EXPECT_EQ(program, expected);
  machining::Rs274Run run;
  if (!Run(program, "heads.ngc", run)) GTEST_SKIP() << "rs274 is not installed";
  // Works on the interpreter's own output, so depth and feeds are those a control would carry out:
  // in at 750 and out at 900, the two feeds of the operation.
  const auto holes = machining::HoleTableOfCanon(run.canon);
  ASSERT_EQ(holes.size(), 1u) << run.canon;
  EXPECT_NEAR(holes[0].x, 10, 1e-4);
  EXPECT_NEAR(holes[0].y, 20, 1e-4);
  EXPECT_NEAR(holes[0].deepest, -20, 1e-4);
  EXPECT_NEAR(holes[0].feedIn, 750, 1e-6);
  EXPECT_NEAR(holes[0].feedOut, 900, 1e-6);
}

// A job of every hole kind on LINUXCNC, read by rs274: each operation's holes where they were
// picked, to their depth, with the boring dwell in seconds, in the job's order.
TEST_F(TapHeadProgramTest, HoleJobOnLinuxCncRunsInRs274) {
  drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
  boring::RegisterNcBoring(com::ObjectFactory::Instance());
  tapping::RegisterNcTapping(com::ObjectFactory::Instance());
  Options("LINUXCNC", "Holes");
  auto drill = AddTool(1, "Twist Drill", 10);
  drill->SetPropByName("Speed", Variant(800.0));
  auto reamer = AddTool(4, "Straight Reamer", 10);
  reamer->SetPropByName("CAM_ToolType", Variant("Reamer"));
  auto tap = AddTool(2, "Tap", 10);
  tap->SetPropByName("CAM_ToolPitch", Variant(1.5));
  const Op ops[] = {
      {"NcDrilling.Drill",
       "Drills",
       {{"ToolNumber", Variant(1)},
        {"FinalZDepth", Variant(-15.0)},
        {"CAM_DrillCicle", Variant("G81")},
        {"Feed", Variant(80.0)}},
       {{10, 10}, {90, 10}}},
      {"NcTapping.Tap",
       "Taps",
       {{"ToolNumber", Variant(2)},
        {"FinalZDepth", Variant(-10.0)},
        {"CAM_TapCicle", Variant("G84")},
        {"Speed", Variant(200.0)},
        {"Feed", Variant(300.0)}},
       {{60, 40}}},
      {"NcBoring.Bore",
       "Bores",
       {{"ToolNumber", Variant(4)},
        {"FinalZDepth", Variant(-12.0)},
        {"CAM_BoreCicle", Variant("G89")},
        {"CAM_BoreDwellAtBottom", Variant(int32_t{250})},
        {"Speed", Variant(300.0)},
        {"Feed", Variant(60.0)}},
       {{20, 10}, {40, 10}}},
      // A tap after the boring dwell: the control keeps a dwell word from one cycle to the
      // next, so the tapping line states its own.
      {"NcTapping.Tap",
       "Taps after bores",
       {{"ToolNumber", Variant(2)},
        {"FinalZDepth", Variant(-10.0)},
        {"CAM_TapCicle", Variant("G84")},
        {"Speed", Variant(200.0)},
        {"Feed", Variant(300.0)}},
       {{60, 20}, {70, 20}}},
  };
  // The tapping head is added after these because it takes its values from BaseHead, which makes
  // it the last row of the table below.
  ASSERT_TRUE(AddOperations(ops));
  auto head = BaseHead();
  auto bs = head->CreateBlockSet(*Points({{80, 30}}));
  ASSERT_TRUE(bs && head->Do(*bs));
  Insert(bs, "Heads");
  const std::string program = Write("LINUXCNC");
  machining::Rs274Run run;
  if (!Run(program, "holes.ngc", run)) GTEST_SKIP() << "rs274 is not installed";
  struct Row {
    int tool;
    double x, y, deepest, dwell;
  };
  // Rows follow the job, and within an operation the picked points. The dwell of 250 given to the
  // bores comes out as 0.25 seconds, and the taps that follow them must show 0 again.
  const Row want[] = {{1, 10, 10, -15, 0},    {1, 90, 10, -15, 0},    {2, 60, 40, -10, 0},
                      {4, 20, 10, -12, 0.25}, {4, 40, 10, -12, 0.25}, {2, 60, 20, -10, 0},
                      {2, 70, 20, -10, 0},    {5, 80, 30, -20, 0}};
  const auto holes = machining::HoleTableOfCanon(run.canon);
  // Asserted before the loop, which indexes `want` by the holes found.
  ASSERT_EQ(holes.size(), std::size(want)) << program;
  for (size_t k = 0; k < holes.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(holes[k].tool, want[k].tool);
    EXPECT_NEAR(holes[k].x, want[k].x, 1e-4);
    EXPECT_NEAR(holes[k].y, want[k].y, 1e-4);
    EXPECT_NEAR(holes[k].deepest, want[k].deepest, 1e-4);
    EXPECT_NEAR(holes[k].dwell, want[k].dwell, 1e-6);
  }
}

// The holes-and-taps job written through the real drilling and tapping engines: the program
// is the golden one, and each hole's line is kept in the "Info" of the move it starts.
TEST_F(TapHeadProgramTest, WrittenHolesKeepTheirLinesInTheirMoves) {
  ASSERT_TRUE(HolesAndTaps());
  EXPECT_EQ(Write("FANUC"), Golden("holes-and-taps.FANUC.nc", "NcTapping"));
  // Written again as the program window writes it, into the moves as well.
  auto generator =
      com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
  generator->SetGSystem("FANUC");
  generator->Finish(nullptr, nullptr);
  const Variant intoMoves(static_cast<int32_t>(ncpostgen::GC_FLAG_WRITE_IN_GRAPHICS));
  for (int32_t i = 0; i < store_->GetBlockSetsCount(); ++i) {
    Variant piece;
    generator->GetGCode(store_->GetBlockSetByInd(i), &intoMoves, &piece);
  }
  generator->Finish(nullptr, nullptr);
  auto holes = store_->GetBlockSetByInd(0)->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(holes);
  // Index 12 has to exist for the comparison below to reach the second hole.
  ASSERT_GE(holes->Graphics().Count(), 13);
  for (int32_t k = 0; k < holes->Graphics().Count(); ++k) {
    SCOPED_TRACE(k);
    const std::string info = holes->Graphics().Item(k)->GetProperty("Info").ToString();
    // The first hole takes moves 0 to 11 and the second begins at move 12. Just these two carry a
    // line. The second line has no cycle word, since the cycle stays in force and a new position
    // is enough to repeat it.
    EXPECT_EQ(info, k == 0    ? "10:N60 G99 G83 X15. Y25. Z-20. R2.5 Q8.\r\n"
                    : k == 12 ? "11:N70 X35. Y40.\r\n"
                              : "");
  }
}

// A program of a boring cycle, a tapping-head move and a rapid run above the part, read
// back, becomes a boring, a tapping-head and a tool-move operation with the places and
// depths of the program.
TEST_F(TapHeadProgramTest, ProgramReadBackGivesTheOperationsOfItsKinds) {
  boring::RegisterNcBoring(com::ObjectFactory::Instance());
  toolmove::RegisterNcToolMove(com::ObjectFactory::Instance());
  geometry::RegisterNcGeometry();
  Options("FANUC", "Holes");
  auto reamer = AddTool(4, "Straight Reamer", 10);
  reamer->SetPropByName("CAM_ToolType", Variant("Reamer"));
  AddTool(1, "Flat End Mill", 10);
  const Op ops[] = {
      {"NcBoring.Bore",
       "Bores",
       {{"ToolNumber", Variant(4)},
        {"FinalZDepth", Variant(-12.0)},
        {"CAM_BoreCicle", Variant("G82")},
        {"CAM_BoreDwellAtBottom", Variant(int32_t{500})}},
       {{20, 10}, {40, 10}}},
      {"NcToolMove.ToolMove",
       "Move",
       {{"ToolNumber", Variant(1)}, {"FinalZDepth", Variant(30.0)}},
       {{0, 0}, {50, 0}, {50, 30}}},
  };
  const jobstore::CAMBlockSetPtr edited = AddOperations(ops);
  ASSERT_TRUE(edited);
  auto head = BaseHead();
  auto hb = head->CreateBlockSet(*Points({{80, 30}}));
  ASSERT_TRUE(hb && head->Do(*hb));
  Insert(hb, "Heads");
  const std::string program = Write("FANUC");
  const int32_t before = store_->GetBlockSetsCount();
  auto reader =
      com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
  reader->SetGSystem("FANUC");
  // This variant goes in holding the last operation added, the tool move, and comes back as an
  // array of the operations read.
  Variant list(std::static_pointer_cast<com::Object>(edited));
  std::string err;
  int32_t count = 0;
  ASSERT_EQ(reader->GetBlockSetFromGCode(d_, program, -1, list, err, count), com::S_OK)
      << reader->ErrorDescription() << " " << err << "\n"
      << program;
  // Reading at index -1 adds to the job: the operations already there stay, and the store grows by
  // the number read.
  EXPECT_EQ(store_->GetBlockSetsCount(), before + count);
  std::map<std::string, int> kinds;
  for (int32_t i = 0; i < count; ++i) {
    auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(list.ArrayRef()[i].ToObject());
    ASSERT_TRUE(bs);
    const std::string type = bs->GetPropertyByName("OperationType").ToString();
    // Counted by type, so the checks don't depend on the order in which the operations come back.
    ++kinds[type];
    if (type == "Boring") {
      EXPECT_EQ(bs->GetPropertyByName("CAM_BoreCicle").ToString(), "G82");
      EXPECT_EQ(bs->GetPropertyByName("CAM_BoreDwellAtBottom").ToI4(), 500);
      EXPECT_NEAR(bs->GetPropertyByName("FinalZDepth").ToDouble(), -12, 1e-9);
    } else if (type == "TappingHead") {
      EXPECT_NEAR(bs->GetPropertyByName("FinalZDepth").ToDouble(), -20, 1e-9);
      EXPECT_NEAR(bs->GetPropertyByName("CAM_TapHeadRetractZPlane").ToDouble(), 12, 1e-9);
      EXPECT_NEAR(bs->GetPropertyByName("CAM_TapHeadInsertionFeed").ToDouble(), 750, 1e-9);
      EXPECT_NEAR(bs->GetPropertyByName("CAM_TapHeadRetractionFeed").ToDouble(), 900, 1e-9);
      // The program has separate feeds for in and out. The operation's general feed must come back
      // as the insertion one.
      EXPECT_EQ(bs->GetPropertyByName("Feed").ToDouble(), 750);
    } else if (type == "ToolMoving") {
      EXPECT_NEAR(bs->GetPropertyByName("FinalZDepth").ToDouble(), 30, 1e-9);
      // Through the program's three positions, from where the tool arrived.
      std::vector<std::array<double, 3>> at;
      auto points = bs->ContourGraphics();
      // Each position is a graphic of its own, so its first vertex is the point. The height of 30
      // comes from the operation's final depth, since the points were picked in the plane.
      for (int32_t k = 0; k < points->Count(); ++k) {
        auto v = points->Item(k)->Vertices().Item(0);
        at.push_back({v->X(), v->Y(), v->Z()});
      }
      EXPECT_EQ(at, (std::vector<std::array<double, 3>>{{0, 0, 30}, {50, 0, 30}, {50, 30, 30}}));
    }
  }
  // The rapids that bring each new tool in from where it was changed are no tool move of
  // the program: three tools, three operations.
  EXPECT_EQ(count, 3) << program;
  // Looking up a type that wasn't read gives 0 here, so an absent kind shows as a failed
  // comparison.
  EXPECT_EQ(kinds["Boring"], 1) << program;
  EXPECT_EQ(kinds["TappingHead"], 1) << program;
  EXPECT_EQ(kinds["ToolMoving"], 1) << program;
}

}  // namespace
}  // namespace holetest

namespace holetest {
namespace {

// The golden jobs read back from their own code as the palette reads an edited operation,
// with the real engines: the same operations, and the same program written again.
TEST_F(TapHeadProgramTest, HolesAndTapsComeBackFromTheirCode) {
  // Asserted first, because reading back an incomplete job would report errors that have nothing
  // to do with the reader.
  ASSERT_TRUE(HolesAndTaps());
  const auto back = ReadEachBackAsThePaletteDoes("FANUC");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->GetPropertyByName("CAM_DrillCicle").ToString(), "G83");
  EXPECT_DOUBLE_EQ(back[0]->GetPropertyByName("RapidZPlane").ToDouble(), 20);
  EXPECT_DOUBLE_EQ(back[0]->GetPropertyByName("FinalZDepth").ToDouble(), -20);
  EXPECT_EQ(back[1]->GetPropertyByName("CAM_TapCicle").ToString(), "G84");
  EXPECT_DOUBLE_EQ(back[1]->GetPropertyByName("FinalZDepth").ToDouble(), -15);
  // Writing the job again checks far more than the few properties above: anything lost in reading
  // that affects the program changes the text. It also shows that order and numbering have
  // survived.
  EXPECT_EQ(Write("FANUC"), Golden("holes-and-taps.FANUC.nc", "NcTapping"));
}

TEST_F(TapHeadProgramTest, HeadsComeBackFromTheirCode) {
  // The starting program must be right before it is read, so a fault in writing isn't taken for
  // one in reading.
  ASSERT_EQ(Program("FANUC"), Golden("heads.FANUC.nc"));
  const auto back = ReadEachBackAsThePaletteDoes("FANUC");
  ASSERT_EQ(back.size(), 1u);
  // These values exist in the code just as coordinates and feed words, so each must be found from
  // the moves: depth and feed of the way in, retract plane and feed of the way out.
  const std::pair<const char*, double> values[] = {{"FinalZDepth", -20},
                                                   {"CAM_TapHeadInsertionFeed", 750},
                                                   {"CAM_TapHeadRetractionFeed", 900},
                                                   {"CAM_TapHeadRetractZPlane", 12},
                                                   {"Feed", 750}};
  for (const auto& [name, value] : values)
    EXPECT_DOUBLE_EQ(back[0]->GetPropertyByName(name).ToDouble(), value) << name;
  EXPECT_EQ(back[0]->GetPropertyByName("ToolNumber").ToI4(), 5);
  EXPECT_EQ(Write("FANUC"), Golden("heads.FANUC.nc"));
}

TEST_F(TapHeadProgramTest, BoresComeBackFromTheirCode) {
  boring::RegisterNcBoring(com::ObjectFactory::Instance());
  Options("FANUC", "Bores");
  auto reamer = AddTool(4, "Straight Reamer", 10);
  reamer->SetPropByName("CAM_ToolType", Variant("Reamer"));
  reamer->SetPropByName("Comment", Variant("D10 reamer"));
  const Op ops[] = {{"NcBoring.Bore",
                     "Bores",
                     {{"ToolNumber", Variant(4)},
                      {"FinalZDepth", Variant(-12.0)},
                      {"CAM_BoreCicle", Variant("G82")},
                      {"CAM_BoreDwellAtBottom", Variant(int32_t{500})},
                      {"Speed", Variant(300.0)},
                      {"Feed", Variant(60.0)}},
                     {{20, 10}, {40, 10}}}};
  ASSERT_TRUE(AddOperations(ops));
  ASSERT_EQ(Write("FANUC"), Golden("bores.FANUC.nc", "NcBoring"));
  const auto back = ReadEachBackAsThePaletteDoes("FANUC");
  ASSERT_EQ(back.size(), 1u);
  // Cycle and dwell are checked by name, since a bore read back as a plain drilling cycle could
  // still have the right places and depth.
  EXPECT_EQ(back[0]->GetPropertyByName("CAM_BoreCicle").ToString(), "G82");
  EXPECT_EQ(back[0]->GetPropertyByName("CAM_BoreDwellAtBottom").ToI4(), 500);
  EXPECT_DOUBLE_EQ(back[0]->GetPropertyByName("FinalZDepth").ToDouble(), -12);
  EXPECT_EQ(Write("FANUC"), Golden("bores.FANUC.nc", "NcBoring"));
}

TEST_F(TapHeadProgramTest, MovesComeBackFromTheirCode) {
  toolmove::RegisterNcToolMove(com::ObjectFactory::Instance());
  Options("FANUC", "Moves");
  AddTool(1, "Flat End Mill", 10)->SetPropByName("Comment", Variant("D10 flat end mill"));
  const Op ops[] = {{"NcToolMove.ToolMove",
                     "Move",
                     {{"ToolNumber", Variant(1)}, {"FinalZDepth", Variant(30.0)}},
                     {{0, 0}, {50, 0}, {50, 30}}}};
  ASSERT_TRUE(AddOperations(ops));
  ASSERT_EQ(Write("FANUC"), Golden("moves.FANUC.nc", "NcToolMove"));
  const auto back = ReadEachBackAsThePaletteDoes("FANUC");
  ASSERT_EQ(back.size(), 1u);
  // For a tool move the final depth is the height of travel, 30 above the part, and must come back
  // positive.
  EXPECT_DOUBLE_EQ(back[0]->GetPropertyByName("FinalZDepth").ToDouble(), 30);
  EXPECT_EQ(Write("FANUC"), Golden("moves.FANUC.nc", "NcToolMove"));
}

}  // namespace
}  // namespace holetest
