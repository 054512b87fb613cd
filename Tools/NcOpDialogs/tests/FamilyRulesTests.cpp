// The value rules of the hole-making, thread-milling and lathe editors, which a panel and
// its pages share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FamilyBridgeRows.h"
#include "FamilyRules.h"
#include "Numbers.h"

namespace opdialogs::rules {
namespace {

// NaN makes every ordered comparison false, so a rule that only asks whether a value is too large
// would let it through. Infinity passes a plain test for more than zero. The cases below feed both
// in to pin down what the rules do with them.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The message and focus of a result; {0, 0} when it passed.
std::pair<int32_t, int32_t> Outcome(const RuleResult& r) {
  // An empty RuleResult means the rule passed. A message of 0 alone does not: a page can refuse
  // with a focus and no text, which comes out as {0, 344}, so both numbers have to be compared.
  return r ? std::pair{r->message, r->focus} : std::pair{0, 0};
}

// One call judges all five values and reports a single failure. A peck must be above zero and at
// most the limit, with equality allowed; a dwell may be zero but not negative.
TEST(DrillingRules, PecksAndDwellsOnPanelAndPageAlike) {
  // The limit is the distance from the clear plane down to the bottom: 2.5 - (-10) = 12.5. All of
  // these are exact in binary, so plain equality is enough.
  const double limit = PeckLimit(2.5, -10);
  ASSERT_EQ(limit, 12.5);
  struct Case {
    const char* name;
    DrillValues v;
    int32_t message, focus;
  };
  // The values stand in the order initial peck, peck, last peck, dwell at bottom, dwell at top. A
  // negative or NaN peck gets the same message as a zero one. With 0 and 20 both wrong, the
  // initial peck's zero is the one reported.
  const Case cases[] = {
      {"all at the limit", {12.5, 12.5, 12.5, 0, 0}, 0, 0},
      {"initial over", {12.6, 1, 1, 0, 0}, msg::kInitialPeckOverLimit, 272},
      {"peck over", {1, 12.6, 1, 0, 0}, msg::kPeckOverLimit, 273},
      {"last over", {1, 1, 12.6, 0, 0}, msg::kLastPeckOverLimit, 279},
      {"initial zero", {0, 1, 1, 0, 0}, msg::kInitialPeckZero, 272},
      {"peck zero", {1, 0, 1, 0, 0}, msg::kPeckZero, 273},
      {"last zero", {1, 1, 0, 0, 0}, msg::kLastPeckZero, 279},
      {"negative peck", {1, -2, 1, 0, 0}, msg::kPeckZero, 273},
      {"zero before over", {0, 20, 1, 0, 0}, msg::kInitialPeckZero, 272},
      {"dwell at bottom negative", {1, 1, 1, -1, 0}, msg::kNegative, 274},
      {"dwell at top negative", {1, 1, 1, 0, -1}, msg::kNegative, 278},
      {"not a number", {kNaN, 1, 1, 0, 0}, msg::kInitialPeckZero, 272},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Outcome(CheckDrilling(c.v, limit)), std::pair(c.message, c.focus)) << c.name;
}

// Raising the bottom shrinks the limit, and the two pecks above it are pulled down to it. The last
// peck is left alone even when it no longer fits, so CheckDrilling has to refuse it later.
TEST(DrillingRules, ANewBottomClampsInitialPeckAndPeckOnly) {
  DrillValues v{12.5, 10, 12.5, 0, 0};
  // The limit falls to 2.5 - (-5) = 7.5, which is below both 12.5 and 10.
  ClampPecks(v, PeckLimit(2.5, -5));
  EXPECT_EQ(v.firstPeck, 7.5);
  EXPECT_EQ(v.secondPeck, 7.5);
  EXPECT_EQ(v.lastPeck, 12.5);
  // Clamping works downwards only: 1 and 2 already fit under 7.5 and must not be raised to it.
  DrillValues low{1, 2, 3, 0, 0};
  ClampPecks(low, 7.5);
  EXPECT_EQ(low.firstPeck, 1);
  EXPECT_EQ(low.secondPeck, 2);
}

// Panel and page share the condition and the focus field 274 but not the message, so the editor
// argument has to reach the rule. A dwell of 0 passes in both.
TEST(BoringRules, NegativeDwellKeepsEachEditorsMessage) {
  EXPECT_FALSE(CheckBoring(0, Editor::Panel));
  EXPECT_FALSE(CheckBoring(0, Editor::Page));
  EXPECT_EQ(Outcome(CheckBoring(-1, Editor::Panel)), std::pair(msg::kBoreDwellNegative, 274));
  EXPECT_EQ(Outcome(CheckBoring(-1, Editor::Page)), std::pair(msg::kNegative, 274));
  RegisterFamilyTexts();
  // The result may be dereferenced because a dwell of -1 is refused, as checked above.
  EXPECT_EQ(FailureText(*CheckBoring(-1, Editor::Panel)), "Dwell At Bottom must be positive.");
}

// The check takes the typed levels and the last accepted ones. It needs both to blame the field
// that moved: rapid 2 under approach 3 is rapid's fault, while approach 6 over rapid 5 breaks the
// same relation and is approach's fault.
TEST(TapHeadLevels, TheCheckOnLeavingFollowsTheOrderOfTheRules) {
  // Accepted: rapid 5, approach 3, retract 2, top 0, bottom -1.
  const TapHeadLevels ok{5, 3, 2, 0, -1, 1};
  EXPECT_FALSE(CheckTapHeadLevels(ok, ok));
  // Levels may touch, so the comparisons have to be strict about refusing. The depth is top minus
  // bottom, here 1 - (-1) = 2.
  const TapHeadLevels equal{1, 1, 1, 1, -1, 2};
  EXPECT_FALSE(CheckTapHeadLevels(equal, equal)) << "rapid, approach and top equal pass";
  struct Case {
    const char* name;
    TapHeadLevels typed;
    int32_t message, focus;
  };
  // The values are rapid, approach, retract, top, bottom, depth, and each row but the last moves
  // one of them away from the accepted set. With top typed as 4, the unchanged approach of 3 is
  // not blamed, although it now lies below the typed top.
  const Case cases[] = {
      {"rapid below approach", {2, 3, 2, 0, -1, 1}, msg::kRapidBelowApproach, tapz::kRapid},
      {"approach above rapid", {5, 6, 2, 0, -1, 1}, msg::kApproachAboveRapid, tapz::kApproach},
      {"approach below top", {5, -0.5, 2, 0, -1, 1}, msg::kApproachBelowTop, tapz::kApproach},
      {"retract above rapid", {5, 3, 6, 0, -1, 1}, msg::kRetractAboveRapid, tapz::kRetract},
      {"retract below top", {5, 3, -0.5, 0, -1, 1}, msg::kRetractBelowTop, tapz::kRetract},
      {"top above approach", {5, 3, 2, 4, -1, 1}, msg::kTopAboveApproach, tapz::kTop},
      {"top below bottom", {5, 3, 2, -2, -1, 1}, msg::kTopBelowBottom, tapz::kTop},
      {"bottom above top", {5, 3, 2, 0, 0.5, 1}, msg::kBottomAboveTop, tapz::kBottom},
      {"negative depth", {5, 3, 2, 0, -1, -1}, msg::kNegative, tapz::kDepth},
      // Two rules broken: the earlier one speaks.
      {"rapid and bottom", {2, 3, 2, 0, 0.5, 1}, msg::kRapidBelowApproach, tapz::kRapid},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Outcome(CheckTapHeadLevels(c.typed, ok)), std::pair(c.message, c.focus)) << c.name;
}

// Accepting a level also updates its partner, since bottom = top - depth must hold after each
// change. A refused value returns false and has to leave the accepted levels as they were.
TEST(TapHeadLevels, TypingKeepsTheDepthAndTheBottomInStep) {
  TapHeadLevels a{2, 1, 1, 0, -2, 2};
  // The top is 0, so a depth of 0.5 moves the bottom to 0 - 0.5 = -0.5. The next step goes the
  // other way: a bottom of -1 gives a depth of 0 - (-1) = 1.
  ASSERT_TRUE(AcceptTapHeadLevel(tapz::kDepth, 0.5, a));
  EXPECT_EQ(a.bottom, -0.5);
  ASSERT_TRUE(AcceptTapHeadLevel(tapz::kBottom, -1, a));
  EXPECT_EQ(a.depth, 1);
  // By now the levels are rapid 2, approach 1, top 0, bottom -1, depth 1. Against these, rapid 0.5
  // is below approach, approach 3 is above rapid, and bottom 0.5 is above top.
  const TapHeadLevels before = a;
  for (auto [field, value] : {std::pair{tapz::kRapid, 0.5},
                              {tapz::kDepth, -1.0},
                              {tapz::kApproach, 3.0},
                              {tapz::kBottom, 0.5},
                              {tapz::kTop, kNaN}}) {
    EXPECT_FALSE(AcceptTapHeadLevel(field, value, a)) << field;
    EXPECT_EQ(a.rapid, before.rapid);
    EXPECT_EQ(a.approach, before.approach);
    EXPECT_EQ(a.bottom, before.bottom);
    EXPECT_EQ(a.depth, before.depth);
  }
}

// An inch tool states its pitch as threads per inch, a metric one as millimetres per thread. The
// result is threads per unit of the drawing, so the metric pitch is inverted and the inch one is
// not.
TEST(ThreadPitch, ThreadsPerDrawingUnit) {
  struct Case {
    std::optional<double> pitch;
    const char* measure;
    const char* drawing;
    std::optional<double> expected;
  };
  // A pitch of 1.25 mm gives 25.4 / 1.25 = 20.32 threads per inch, or 1 / 1.25 = 0.8 per
  // millimetre. A missing, zero, negative, NaN or infinite pitch gives no result instead of a
  // number the feed and speed would be computed from.
  const Case cases[] = {
      {20, "in", "in", 20},
      {20, "in", "mm", 20 / 25.4},
      {1.25, "mm", "in", 20.32},
      {1.25, "mm", "mm", 0.8},
      {std::nullopt, "in", "in", std::nullopt},
      {0, "mm", "in", std::nullopt},
      {-1, "in", "in", std::nullopt},
      {kNaN, "in", "in", std::nullopt},
      {kInf, "in", "in", std::nullopt},
  };
  for (const auto& c : cases) {
    auto t = ThreadsPerUnit(c.pitch, c.measure, c.drawing);
    // Both sides must agree on having a value before the comparison; after this, a filled t means
    // that c.expected may be dereferenced too.
    ASSERT_EQ(t.has_value(), c.expected.has_value()) << c.measure << " " << c.drawing;
    if (t) {
      EXPECT_NEAR(*t, *c.expected, 1e-12) << c.measure << " " << c.drawing;
    }
  }
}

// Bounds are scaled by the factor from the tool's measure to the unit of the label. Two missing or
// two zero bounds mean that the tool has no range, but a single nonzero bound is enough: 0 to 2
// counts.
TEST(ThreadPitch, ARangeNeedsABoundAndConvertsByTheLabel) {
  struct Case {
    const char* measure;
    std::optional<double> min, max;
    const char* label;
    bool has;
    double lo, hi;
  };
  // From mm to in the bounds are divided by 25.4, from in to mm multiplied by it. Equal units
  // leave them as they are.
  const Case cases[] = {
      {"mm", 1, 2, "in", true, 1 / 25.4, 2 / 25.4},
      {"mm", 1, 2, "mm", true, 1, 2},
      {"in", 8, 40, "mm", true, 8 * 25.4, 40 * 25.4},
      {"mm", std::nullopt, std::nullopt, "mm", false, 0, 0},
      {"mm", 0.0, 0.0, "in", false, 0, 0},
      {"mm", 0.0, 2, "mm", true, 0, 2},
  };
  for (const auto& c : cases) {
    auto r = MakePitchRange(c.measure, c.min, c.max, LathePitchFactor(c.measure, c.label));
    EXPECT_EQ(r.has, c.has) << c.measure << c.label;
    EXPECT_NEAR(r.min, c.lo, 1e-12);
    EXPECT_NEAR(r.max, c.hi, 1e-12);
  }
  // The message shows the bounds with six decimals.
  auto inch = MakePitchRange("mm", 1, 2, LathePitchFactor("mm", "in"));
  // A pitch of 0.1 lies above the converted maximum of 2 / 25.4 = 0.078740, so the range is what
  // refuses it.
  auto f = CheckLatheThread({0.1, 0.05, 0, 1}, inch, Editor::Panel);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->message, msg::kPitchRange);
  EXPECT_NE(FailureText(*f).find("[0.039370 .. 0.078740]"), std::string::npos) << FailureText(*f);
}

// ClampPitch repairs a pitch silently, whereas CheckThreadMillPitch refuses it with a message;
// both include the end points of the range.
TEST(ThreadPitch, ClampingAndTheThreadMillRule) {
  const auto range = MakePitchRange("mm", 0.5, 2);
  // A pitch outside the range goes to the minimum from either side: 3 becomes 0.5, not the nearer
  // bound 2.
  EXPECT_EQ(ClampPitch(3, range), 0.5);
  EXPECT_EQ(ClampPitch(0.1, range), 0.5);
  EXPECT_EQ(ClampPitch(2, range), 2);
  const auto none = MakePitchRange("mm", std::nullopt, 0.0);
  EXPECT_EQ(ClampPitch(1.5, none), 1.5) << "a tool without a range leaves the pitch";

  auto f = CheckThreadMillPitch(2.5, range);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->message, msg::kPitchRange);
  EXPECT_EQ(f->caption, msg::kThreadMillCaption);
  EXPECT_EQ(f->focus, 339);
  const std::string text = FailureText(*f);
  EXPECT_NE(text.find("0.500000"), std::string::npos) << text;
  EXPECT_NE(text.find("2.000000"), std::string::npos) << text;
  EXPECT_FALSE(CheckThreadMillPitch(1.5, none));
  // Without a range the pitch still has to be above zero, and the failure then carries the zero
  // message instead of the range one.
  EXPECT_EQ(Outcome(CheckThreadMillPitch(0, none)), std::pair(msg::kPitchZero, 339));
  EXPECT_EQ(ThreadMillPitchLabel("in"), "RPI");
  EXPECT_EQ(ThreadMillPitchLabel("mm"), "mm");
}

// The thread depth must be above zero and at most the pitch times kThreadDepthRatio; the first
// pass may run from 0 up to the depth itself. The editors differ in the order of their checks and
// in whether some refusals carry a message.
TEST(LatheThreadRules, DepthFirstPassAndStartsInEachEditorsOrder) {
  const auto range = MakePitchRange("mm", 1, 2);
  // Built from the rule's own constant, so the row at the limit meets it exactly and the next row
  // exceeds it by 1e-9.
  const double deep = 1.5 * kThreadDepthRatio;
  struct Case {
    const char* name;
    LatheThreadValues v;
    Editor editor;
    int32_t message, focus;
  };
  // The values are pitch, depth, first pass, starts. A pitch of 0 makes the depth limit 0 as well,
  // yet the pitch is reported, so it is judged before the depth. When pitch and starts are both 0,
  // the panel names the pitch and the page goes to the starts.
  const Case cases[] = {
      {"depth at the limit", {1.5, deep, 0.1, 1}, Editor::Panel, 0, 0},
      {"depth above", {1.5, deep + 1e-9, 0.1, 1}, Editor::Panel, msg::kThreadDepth, 270},
      {"depth zero", {1.5, 0, 0, 1}, Editor::Page, msg::kThreadDepth, 270},
      {"first pass zero", {1.5, 1, 0, 1}, Editor::Page, 0, 0},
      {"first pass equal", {1.5, 1, 1, 1}, Editor::Panel, 0, 0},
      {"first pass negative", {1.5, 1, -0.1, 1}, Editor::Panel, msg::kFirstPassDepth, 342},
      {"first pass above", {1.5, 1, 1.1, 1}, Editor::Page, msg::kFirstPassDepth, 342},
      {"starts 0 panel", {1.5, 1, 0, 0}, Editor::Panel, msg::kStartsZero, 344},
      {"starts 0 page: focus only", {1.5, 1, 0, 0}, Editor::Page, 0, 344},
      {"pitch 0 panel", {0, 1, 0, 1}, Editor::Panel, msg::kPitchZero, 339},
      {"pitch 0 page: focus only", {0, 1, 0, 1}, Editor::Page, 0, 339},
      {"page: starts come first", {0, 1, 0, 0}, Editor::Page, 0, 344},
      {"panel: pitch comes first", {0, 1, 0, 0}, Editor::Panel, msg::kPitchZero, 339},
      {"out of range", {2.5, 1, 0, 1}, Editor::Page, msg::kPitchRange, 339},
  };
  for (const auto& c : cases) {
    auto r = CheckLatheThread(c.v, range, c.editor);
    EXPECT_EQ(Outcome(r), std::pair(c.message, c.focus)) << c.name;
    // The caption is set on the refusals without a message too.
    if (r) {
      EXPECT_EQ(r->caption, msg::kLatheThreadCaption) << c.name;
    }
  }
  // A tool without a range: any positive pitch passes.
  const auto none = MakePitchRange("mm", std::nullopt, std::nullopt);
  EXPECT_FALSE(CheckLatheThread({1.5, 1, 0, 1}, none, Editor::Panel));
  EXPECT_FALSE(CheckLatheThread({7, 1, 0, 1}, none, Editor::Page));
  EXPECT_EQ(Outcome(CheckLatheThread({0, 1, 0, 1}, none, Editor::Panel)),
            std::pair(msg::kPitchZero, 339));
}

// The drill depth is a negative Z, so its magnitude is the limit: -20 allows pecks from 0 to 20,
// both ends included. The field id passed in comes back as the focus, which lets editors with
// different controls share the rule.
TEST(LatheDrillRules, ThePeckBetweenZeroAndTheDepth) {
  auto over = CheckLatheDrillPeck(25, -20, 389);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->message, msg::kPeckOverDepth);
  EXPECT_EQ(FailureText(*over), "Initial Peck cannot be more than 20.000000");
  EXPECT_FALSE(CheckLatheDrillPeck(20, -20, 389));
  EXPECT_FALSE(CheckLatheDrillPeck(0, -20, 389));
  for (int32_t field : {272, 389})
    EXPECT_EQ(Outcome(CheckLatheDrillPeck(-1, -20, field)), std::pair(msg::kNegative, field));
  EXPECT_FALSE(CheckLatheDrillPeck(25, std::nullopt, 272)) << "no depth known: no upper bound";
  // NaN is refused even with no upper bound to compare it with.
  EXPECT_TRUE(CheckLatheDrillPeck(kNaN, std::nullopt, 272));
}

// The factor is tool value over operation value, and it falls back to 1 when the quotient is not
// finite.
TEST(Factors, NeverInfiniteNorNaN) {
  struct Case {
    double tool, operation, expected;
  };
  // 1e308 / 1e-308 overflows although both inputs are finite, so the quotient has to be checked
  // and not just the inputs. A tool value of 0 over 5 is a valid factor of 0 and must not become
  // 1.
  const Case cases[] = {{800, 1000, 0.8}, {100, 0, 1},        {0, 0, 1}, {kInf, 2, 1},
                        {1, kNaN, 1},     {1e308, 1e-308, 1}, {0, 5, 0}};
  for (const auto& c : cases) {
    const double f = SafeFactor(c.tool, c.operation);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(f, c.expected) << c.tool << " / " << c.operation;
  }
}

TEST(PartOffZ, WrittenWithAPointReadInEitherSign) {
  // The decimal sign is a global that other tests read as well, so it is saved here and put back
  // at the end. The checks in between are EXPECTs, which do not return early and skip that.
  const char saved = common::g_SysVars.chDecimalPoint;
  for (char sign : {'.', ','}) {
    common::g_SysVars.chDecimalPoint = sign;
    EXPECT_EQ(PartOffZText(2.5), "2.5") << sign;
    EXPECT_EQ(PartOffZText(-0.125), "-0.125") << sign;
    EXPECT_EQ(ReadPartOffZ("2.5"), 2.5) << sign;
    EXPECT_EQ(ReadPartOffZ(" -3 "), -3) << sign;
    // The whole text has to be one finite number: 1e999 overflows, and 2.5x has something left
    // over after the number.
    for (const char* bad : {"abc", "", "1e999", "nan", "2.5x"})
      EXPECT_FALSE(ReadPartOffZ(bad)) << sign << " " << bad;
    // Exact equality after a round trip demands that the text keep enough digits; six decimals
    // would turn 1e-9 into 0.
    for (double v : {0.1, 1.0 / 3, -123.456, 1e-9})
      EXPECT_EQ(ReadPartOffZ(PartOffZText(v)), v) << sign;
  }
  common::g_SysVars.chDecimalPoint = ',';
  EXPECT_EQ(ReadPartOffZ("2,5"), 2.5) << "the user's own sign";
  common::g_SysVars.chDecimalPoint = saved;
}

// With nothing stored, the G54 entry is chosen wherever it stands in the list, otherwise the first
// entry, and writeBack asks the caller to store that default. A stored value that no entry has
// yields no choice, so it is not silently replaced.
TEST(WorkOffsets, TheStoredValueOrTheDefaultEntry) {
  const std::vector<std::string> g{"G54:#CoordinateOffset1", "G55:#CoordinateOffset2"};
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    const char* stored;
    std::optional<std::string> pick, value;
    bool writeBack;
  };
  const Case cases[] = {
      {"empty: G54", g, "", "G54", "#CoordinateOffset1", true},
      {"stored", g, "#CoordinateOffset2", "G55", "#CoordinateOffset2", false},
      {"unknown stored", g, "#Other", std::nullopt, std::nullopt, false},
      {"no G54: the first", {"H1:#A", "H2:#B"}, "", "H1", "#A", true},
      {"G54 not first", {"H1:#A", "G54:#C"}, "", "G54", "#C", true},
      {"no entries", {}, "", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto choice = ChooseWorkOffset(c.entries, c.stored);
    ASSERT_EQ(choice.has_value(), c.pick.has_value()) << c.name;
    // Presence already matched, so past this line both the choice and the expected optionals hold
    // values.
    if (!choice) continue;
    EXPECT_EQ(choice->name, *c.pick) << c.name;
    EXPECT_EQ(choice->value, *c.value) << c.name;
    EXPECT_EQ(choice->writeBack, c.writeBack) << c.name;
  }
  EXPECT_EQ(WorkOffsetValue(g, "G55"), "#CoordinateOffset2");
  // Names must match in full; G5 is a prefix of G54 and G55 and still finds nothing.
  EXPECT_EQ(WorkOffsetValue(g, "G5"), "");
  EXPECT_EQ(OffsetEntryName("NoColon"), "NoColon");
  EXPECT_EQ(OffsetEntryValue("NoColon"), "");
  // The split is at the first colon, so a value may contain colons of its own.
  EXPECT_EQ(OffsetEntryValue("A:b:c"), "b:c");
}

// The same display name can stand for different properties in different kinds: StartPosZ keeps its
// name for a lathe thread but becomes CAM_LatheDrillStartPosZ for lathe drilling. A lookup
// therefore needs the kind as well.
TEST(BridgeRows, DisplayNamesMapPerKindAndPartOffZIsAText) {
  struct Case {
    const char* kind;
    const char* display;
    const char* key;
  };
  const Case cases[] = {
      {"Turning", "StartPointX", "CAM_TurningStartPointX"},
      {"Groove", "StartPointZ", "CAM_TurningStartPointZ"},
      {"LathePartOff", "Depth/Pass", "CAM_TurningDepthOnPass"},
      {"LathePartOff", "ZPartOff", "CAM_ZPartOff"},
      {"TappingHead", "Approach Z Plane", "ClearPlaneHeight"},
      {"TappingHead", "Retract Z Plane", "CAM_TapHeadRetractZPlane"},
      {"LatheThread", "StartPosZ", "StartPosZ"},
      {"LatheThread", "EndPosZ", "EndPosZ"},
      {"LatheDrilling", "StartPosZ", "CAM_LatheDrillStartPosZ"},
      {"LatheDrilling", "DrillDepth", "CAM_LatheDrillDepth"},
  };
  for (const auto& c : cases) {
    const auto* row = bridge::RowByDisplay(c.kind, c.display);
    ASSERT_NE(row, nullptr) << c.kind << " " << c.display;
    EXPECT_EQ(row->key, c.key);
    // Pointers are compared, so both lookups have to lead to the same row and not to two equal
    // ones.
    EXPECT_EQ(bridge::RowByKey(c.kind, c.key), row);
  }
  EXPECT_EQ(bridge::RowByDisplay("Milling", "Depth/Pass"), nullptr) << "milling has its own row";
  const auto* z = bridge::RowByDisplay("LathePartOff", "ZPartOff");
  const char saved = common::g_SysVars.chDecimalPoint;
  common::g_SysVars.chDecimalPoint = ',';
  // The host's text has a point even though the user's sign is a comma here, while reading back
  // accepts the comma.
  EXPECT_EQ(bridge::ToHostValue(*z, com::Variant(2.5)).ToString(), "2.5");
  EXPECT_EQ(bridge::ToBlockValue(*z, com::Variant("2,5"))->ToDouble(), 2.5);
  common::g_SysVars.chDecimalPoint = saved;
  EXPECT_FALSE(bridge::ToBlockValue(*z, com::Variant("abc")));
  const auto* x = bridge::RowByDisplay("Turning", "StartPointX");
  // An ordinary row takes the number as it is; the text conversion belongs to the part-off row.
  EXPECT_EQ(bridge::ToBlockValue(*x, com::Variant(4.0))->ToDouble(), 4.0);
}

}  // namespace
}  // namespace opdialogs::rules
