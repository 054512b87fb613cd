// The engine through its contract: creation, parameters and the pitch clamp, block sets,
// the tool reading and the checks with their messages, and the computation's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ComError.h"
#include "ThreadFixture.h"

namespace threadmill::testing {
namespace {

using com::Variant;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class EngineTest : public ThreadTest {};

// The class answers to its ProgID and its class ID, and two operation words lead to the same
// engine row; "ThreadMilling" is the one CreateBlockSet stores as OperationType. The calls through
// Invoke check that the methods can also be reached by name, as a script would.
TEST_F(EngineTest, TheFactoryAndTheEngineTableFindTheEngine) {
  auto& f = com::ObjectFactory::Instance();
  EXPECT_TRUE(com::QueryInterface<MillThread>(f.Create(kProgId), "MillThread"));
  EXPECT_TRUE(com::QueryInterface<MillThread>(f.Create(kClsid), "MillThread"));
  for (const char* word : {"ThreadMilling", "MillingThread"}) {
    const auto* row = engines::FindEngine(word);
    ASSERT_TRUE(row) << word;
    EXPECT_STREQ(row->engineProgId, kProgId);
  }
  auto e = NewEngine();
  // No tool has been read yet, so no pitch limits apply and 1.5 comes back unchanged.
  std::vector<Variant> args{Variant("CAM_MillThreadPitch"), Variant(1.5)};
  EXPECT_TRUE(e->Invoke("SetParameter", com::InvokeKind::Method, args).ToBool());
  std::vector<Variant> get{Variant("CAM_MillThreadPitch")};
  EXPECT_EQ(e->Invoke("GetParameter", com::InvokeKind::Method, get).ToDouble(), 1.5);
  std::vector<Variant> none;
  EXPECT_TRUE(e->Invoke("UseUndo", com::InvokeKind::PropertyGet, none).ToBool());
}

TEST_F(EngineTest, DefaultsFollowTheUnitSystem) {
  // The pitch row is not one length in two units: in inches it counts threads, so 5 per inch is
  // 5.08 mm, while the metric 0.25 is a length in mm. A conversion from one column to the other
  // would give wrong defaults.
  struct Row {
    const char* name;
    double inch, metric;
  } rows[] = {{"RapidZPlane", 1.0, 20.0},
              {"ClearPlaneHeight", 0.1, 2.5},
              {"FinalZDepth", -1.0, -20.0},
              {"Feed", 4.5, 115},
              {"Diameter", 0.5, 12.0},
              {"CAM_MillThreadDiameter", 1.0, 20.0},
              {"CAM_MillThreadPitch", 5.0, 0.25},
              {"MaterialZTop", 0, 0},
              {"Speed", 1300, 1300},
              {"CAM_SpeedFactor", 1, 1},
              {"CAM_FeedFactor", 1, 1}};
  for (const int32_t units : {1, 2}) {
    // The unit system is set on the drawing and read back through the store before the engine is
    // made, so a failure here separates a store that missed the change from wrong defaults in the
    // engine.
    d_->Properties().Set("$LUNITSYS", Variant(units));
    ASSERT_EQ(store_->GetPropertyByName("CAM_UnitsSystem"), Variant(units));
    auto e = NewEngine();
    for (const auto& r : rows)
      EXPECT_EQ(e->GetParameter(r.name).ToDouble(), units == 1 ? r.inch : r.metric) << r.name;
    // The type matters as well as the value: the tool number must stay a 32-bit integer and not
    // become a double.
    EXPECT_EQ(e->GetParameter("ToolNumber").Type(), Variant(int32_t{0}).Type());
    EXPECT_EQ(e->GetParameter("CAM_MillThreadHand").ToString(), "Right Hand");
    EXPECT_EQ(e->GetParameter("CAM_MillThreadDirection").ToString(), "External");
    EXPECT_EQ(e->GetParameter("CAM_MillThreadSpindleRotation").ToString(), "CW");
  }
}

TEST_F(EngineTest, SetParameterRefusesWhatDoesNotConvertAndKeepsEachEnginesOwnValues) {
  auto e = NewEngine();
  EXPECT_FALSE(e->SetParameter("RapidZPlane", Variant("abc")));
  // Names are case-sensitive, so a wrong first letter is an unknown parameter. A refused call
  // returns false and leaves the former value, here the metric default 20.
  EXPECT_FALSE(e->SetParameter("rapidZPlane", Variant(5.0)));
  EXPECT_EQ(e->GetParameter("RapidZPlane").ToDouble(), 20.0);
  // 1e308 is a finite number and is refused all the same: the check limits the size of a value,
  // not only whether it is finite.
  for (double bad : {kNan, kInf, -kInf, 1e308}) {
    EXPECT_FALSE(e->SetParameter("CAM_MillThreadPitch", Variant(bad)));
    EXPECT_FALSE(e->SetParameter("FinalZDepth", Variant(bad)));
  }
  EXPECT_EQ(e->GetParameter("CAM_MillThreadPitch").ToDouble(), 0.25);
  // Reading an unknown name gives an empty Variant and does not throw.
  EXPECT_TRUE(e->GetParameter("NoSuchName").IsEmpty());
  // The second engine exists before the first one is changed, so values shared between engines
  // would show here.
  auto other = NewEngine();
  EXPECT_TRUE(e->SetParameter("Diameter", Variant(0.25)));
  EXPECT_EQ(e->GetParameter("Diameter").ToDouble(), 0.25);
  EXPECT_EQ(other->GetParameter("Diameter").ToDouble(), 12.0);
}

TEST_F(EngineTest, ThePitchIsClampedToTheLimitsOfTheToolLastRead) {
  auto e = NewEngine();
  // A fresh engine has no tool limits, so the value passes as it is.
  EXPECT_TRUE(e->SetParameter("CAM_MillThreadPitch", Variant(2.0)));
  EXPECT_EQ(e->GetParameter("CAM_MillThreadPitch").ToDouble(), 2.0);

  // The arguments after the diameter are the largest and then the smallest pitch, so this tool
  // cuts 1.5 to 3.
  AddTool(2, "Thread Mill", 8, 3, 1.5);
  auto bs = MakeBlockSet(*e, With(M20(), "ToolNumber", Variant(int32_t{2})), {Point(0, 0)});
  // This call reads the tool and leaves its limits in the engine; the clamping below depends on it
  // having run first.
  e->CheckParameters(*bs);
  // The call still returns true: a pitch below the range is accepted and raised to 1.5, not
  // refused.
  EXPECT_TRUE(e->SetParameter("CAM_MillThreadPitch", Variant(1.0)));
  EXPECT_EQ(e->GetParameter("CAM_MillThreadPitch").ToDouble(), 1.5);
  // The second read checks that reading does not alter the value.
  EXPECT_EQ(e->GetParameter("CAM_MillThreadPitch").ToDouble(), 1.5);
  // The block set must receive the clamped pitch, not the 1.0 that was asked for.
  e->SaveParameters(*bs);
  EXPECT_EQ(bs->GetPropertyByName("CAM_MillThreadPitch").ToDouble(), 1.5);
  EXPECT_TRUE(e->SetParameter("CAM_MillThreadPitch", Variant(2.0)));
  EXPECT_EQ(e->GetParameter("CAM_MillThreadPitch").ToDouble(), 2.0);

  // An inch tool states threads per inch, as the operation's pitch then is.
  AddTool(3, "Thread Mill", 0.25, 20, 12, "in");
  auto inch = NewEngine();
  auto bs3 = MakeBlockSet(
      *inch,
      With(With(M20(), "ToolNumber", Variant(int32_t{3})), "CAM_MillThreadPitch", Variant(16.0)),
      {Point(0, 0)});
  inch->CheckParameters(*bs3);
  // The parameter stays in threads per inch after the check; only CuttingPitch holds the converted
  // length.
  EXPECT_EQ(inch->GetParameter("CAM_MillThreadPitch").ToDouble(), 16.0);
  // 10 threads per inch lies below the range 12 to 20 and becomes 12. The clamp works on the
  // thread counts, so its lower limit is the tool's coarsest thread.
  EXPECT_TRUE(inch->SetParameter("CAM_MillThreadPitch", Variant(10.0)));
  EXPECT_EQ(inch->GetParameter("CAM_MillThreadPitch").ToDouble(), 12.0);
}

TEST_F(EngineTest, SetParametersKeepsWhatTheBlockSetLacksAndNeverReadsTheTool) {
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, M20(), {Point(0, 0)});
  // With the hand gone from the block set, the engine must keep its own "Left Hand" and not fall
  // back to the default "Right Hand".
  bs->GetGraphic()->Properties().Remove("CAM_MillThreadHand");
  bs->SetPropertyByName("Diameter", Variant(3.0));
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{7}));
  auto other = NewEngine();
  other->SetParameter("CAM_MillThreadHand", Variant("Left Hand"));
  EXPECT_TRUE(other->SetParameters(*bs));
  EXPECT_EQ(other->GetParameter("CAM_MillThreadHand").ToString(), "Left Hand");
  EXPECT_EQ(other->GetParameter("CAM_MillThreadDirection").ToString(), "Internal");
  // The block set holds diameter 3 and tool 7, yet the engine keeps its defaults 12 and 0: these
  // two values are not taken over. A caller that wants the block set's tool has to set ToolNumber
  // itself.
  EXPECT_EQ(other->GetParameter("Diameter").ToDouble(), 12.0);
  EXPECT_EQ(other->GetParameter("ToolNumber").ToI4(), 0);
}

TEST_F(EngineTest, CreateBlockSetWritesTheParametersThenThePartThenThePoints) {
  auto e = NewEngine();
  auto a = Point(0, 0), b = Point(30, 0);
  // The points are created as a, b but handed over as b, a, so the checks at the end tell the
  // order given from the order of creation.
  auto bs = MakeBlockSet(*e, M20(), {b, a});
  ASSERT_TRUE(bs);
  std::vector<std::string> names;
  for (const auto& entry : bs->GetGraphic()->Properties().Entries()) names.push_back(entry.first);
  const std::vector<std::string> expected{"RapidZPlane",
                                          "ClearPlaneHeight",
                                          "MaterialZTop",
                                          "FinalZDepth",
                                          "Speed",
                                          "Feed",
                                          "CAM_SpeedFactor",
                                          "CAM_FeedFactor",
                                          "CAM_MillThreadDiameter",
                                          "CAM_MillThreadHand",
                                          "CAM_MillThreadDirection",
                                          "CAM_MillThreadPitch",
                                          "CAM_MillThreadSpindleRotation",
                                          "Diameter",
                                          "ToolNumber",
                                          "OperationType",
                                          "CAM_PartID",
                                          "CAM_CtrGrs"};
  // Names outside the list are skipped, so further properties may stand between these. A missing,
  // repeated or misplaced name from the list still makes the comparison fail.
  std::vector<std::string> ours;
  for (const auto& n : names)
    if (std::find(expected.begin(), expected.end(), n) != expected.end()) ours.push_back(n);
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "ThreadMilling");
  EXPECT_EQ(bs->GetPropertyByName("ToolNumber").Type(), Variant(int32_t{1}).Type());
  auto set = bs->ContourGraphics();
  ASSERT_EQ(set->Count(), 2);
  // The holes keep the order in which the caller gave them.
  EXPECT_EQ(set->Item(0)->ID(), b->ID());
  EXPECT_EQ(set->Item(1)->ID(), a->ID());
}

TEST_F(EngineTest, UseUndoTakesAutomationBooleans) {
  auto e = NewEngine();
  EXPECT_TRUE(e->GetUseUndo().ToBool());
  e->SetUseUndo(Variant(0));
  EXPECT_FALSE(e->GetUseUndo().ToBool());
  // -1 is how automation writes True, so it must count as true just as 0 counts as false.
  e->SetUseUndo(Variant(-1));
  EXPECT_TRUE(e->GetUseUndo().ToBool());
  // Unlike SetParameter, which returns false, this setter throws on a value that does not convert;
  // the flag keeps its last value, true.
  EXPECT_THROW(e->SetUseUndo(Variant("abc")), com::ComError);
  EXPECT_TRUE(e->GetUseUndo().ToBool());
}

// ---- Tool data --------------------------------------------------------------------------

TEST_F(EngineTest, ToolValuesComeInTheDrawingsUnit) {
  // An inch tool states its pitch as threads per inch, so 20 becomes 25.4 / 20 = 1.27 mm, while
  // its diameter is multiplied: 0.25 * 25.4 = 6.35 mm. A metric pitch is a length and converts
  // like the diameter, 1.5 mm to 0.15 cm. The inch mark is accepted as a unit name beside "in".
  struct Case {
    const char* measure;
    double diameter, pitch;
    const char* unit;
    double wantDiameter, wantPitch;
  } cases[] = {
      {"in", 0.25, 20, "mm", 0.25 * 25.4, 1.27},
      {"mm", 8, 1.5, "in", 8 / 25.4, 1.5 / 25.4},
      {"mm", 8, 1.5, "\"", 8 / 25.4, 1.5 / 25.4},
      {"mm", 8, 1.5, "cm", 0.8, 0.15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.measure) + " in " + c.unit);
    d_->Properties().Set("LinearUnitName", Variant(c.unit));
    AddTool(4, "Thread Mill", c.diameter, c.pitch, c.pitch, c.measure);
    auto e = NewEngine();
    // The operation's pitch is written in the tool's own measure, so the two agree before
    // conversion.
    auto bs = MakeBlockSet(*e,
                           With(With(M20(), "ToolNumber", Variant(int32_t{4})),
                                "CAM_MillThreadPitch", Variant(c.pitch)),
                           {Point(0, 0)});
    ASSERT_TRUE(e->ReadToolData(*bs));
    EXPECT_NEAR(e->toolData.Diameter, c.wantDiameter, 1e-9);
    EXPECT_NEAR(e->CuttingPitch, c.wantPitch, 1e-9);
  }
}

TEST_F(EngineTest, AnUnknownUnitOrAMissingToolIsSaid) {
  d_->Properties().Set("LinearUnitName", Variant("furlong"));
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, M20(), {Point(0, 0)});
  EXPECT_FALSE(e->ReadToolData(*bs));
  // Asserted, not merely expected, because the next line indexes the first message.
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], CheckText("The drawing unit \"furlong\" is not known."));
  // The known unit is restored so that the refusals below come from the tool alone.
  d_->Properties().Set("LinearUnitName", Variant("mm"));

  sink_->Clear();
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{42}));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  EXPECT_FALSE(e->ReadToolData(*bs));
  // The tool exists but its diameter is not a number; that must read as bad tool data and not as a
  // diameter of 0, which has a message of its own.
  AddTool(5, "Thread Mill", 8, 1.5, 1.5)->SetPropByName("Diameter", Variant("x"));
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{5}));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  const std::string text = CheckText("Please, check Tool's Data Base parameters.");
  // Three refusals follow the Clear, two for the missing tool and one for the unreadable one, and
  // each reports exactly once.
  EXPECT_EQ(Texts(), (std::vector<std::string>{text, text, text}));
  EXPECT_EQ(Titles()[0], kCheckTitle);
}

TEST_F(EngineTest, ADrillIsRefusedAndTheOldToolpathStays) {
  auto bs = Operation(M20());
  auto old = Child(*bs, "Trajectory");
  ASSERT_TRUE(old);
  AddTool(6, "Twist Drill", 8, 1.5, 1.5);
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{6}));
  sink_->Clear();
  auto e = NewEngine();
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  // The comparison is by object: the old toolpath must survive untouched, not be deleted and drawn
  // anew.
  EXPECT_EQ(Child(*bs, "Trajectory"), old);
  // DoMillThread is tried on a fresh block set as well, to show that a refusal draws nothing where
  // no toolpath existed before.
  auto fresh = MakeBlockSet(*e, With(M20(), "ToolNumber", Variant(int32_t{6})), {Point(5, 5)});
  EXPECT_FALSE(e->DoMillThread(*fresh));
  EXPECT_FALSE(Child(*fresh, "Trajectory"));
  const std::string text = "Current Tool - \"Twist Drill\" can't perform Thread Milling function";
  EXPECT_EQ(Texts(), (std::vector<std::string>{text, text}));
  EXPECT_EQ(Titles()[0], "CAM Thread Milling");
}

// ---- Checks -----------------------------------------------------------------------------

// A tool limit equal to the operation's pitch.
constexpr double kSame = -12345;

// One row is a change to the M20 parameters, a tool to run them with and the message expected.
// With measure "in", the pitch limits and the operation's pitch are threads per inch.
struct CheckCase {
  const char* name;
  Params change;
  double toolDiameter = 8, pitchMax = kSame, pitchMin = kSame;  // kSame: equal to the pitch
  const char* measure = "mm";
  std::string text;  // empty: passes
  const char* title = kCheckTitle;
};

// The rows sit on both sides of each limit. Both ends of a pitch range 1 to 2 are allowed. A depth
// equal to the pitch is refused, and 1.501 against 1.5 passes. A clear plane at -1.5 leaves only
// 1.5 down to -3 and fails the same way. For an internal diameter of 10, a tool of 7.4 fits and
// 7.5 does not. The clear plane may exceed the rapid plane by 1e-7 but not by 1e-5.
TEST_F(EngineTest, EachCheckRefusesWithItsMessage) {
  const std::string k105 = "Please, check parameters.";
  // The first row has pitch and diameter both 0 and expects the pitch message, which fixes the
  // order of the checks: one refusal gives one message, that of the first check to fail. The last
  // two rows differ from valid words only in their capitals and are refused under another title.
  const std::vector<CheckCase> cases = {
      {"pitch and diameter 0",
       {{"CAM_MillThreadPitch", Variant(0.0)}, {"CAM_MillThreadDiameter", Variant(0.0)}},
       8,
       1.5,
       1.5,
       "mm",
       CheckText("Cutting Pitch = 0.")},
      {"diameter 0",
       {{"CAM_MillThreadDiameter", Variant(0.0)}},
       8,
       kSame,
       kSame,
       "mm",
       CheckText("Thread Diameter = 0.")},
      {"tool diameter 0", {}, 0, kSame, kSame, "mm", CheckText("ToolDiameter = 0.")},
      {"pitch max 0", {}, 8, 0, 1.5, "mm", CheckText("ToolPitchMax = 0.")},
      {"pitch min 0", {}, 8, 1.5, 0, "mm", CheckText("ToolPitchMin = 0.")},
      {"pitch 1.25 on 1.5",
       {{"CAM_MillThreadPitch", Variant(1.25)}},
       8,
       1.5,
       1.5,
       "mm",
       CheckText("Cut pitch is not equal to the current Thread Mill's pitch.")},
      {"pitch 1 in 1..2", {{"CAM_MillThreadPitch", Variant(1.0)}}, 8, 2, 1, "mm", ""},
      {"pitch 2 in 1..2", {{"CAM_MillThreadPitch", Variant(2.0)}}, 8, 2, 1, "mm", ""},
      {"pitch 2.5 in 1..2",
       {{"CAM_MillThreadPitch", Variant(2.5)}},
       8,
       2,
       1,
       "mm",
       CheckText("Cut pitch is not equal to the current Thread Mill's pitch.")},
      {"inch tool 16 tpi", {{"CAM_MillThreadPitch", Variant(16.0)}}, 0.25, 20, 12, "in", ""},
      {"external 1.0 cp 0.6",
       {{"CAM_MillThreadDirection", Variant("External")},
        {"CAM_MillThreadDiameter", Variant(1.0)},
        {"CAM_MillThreadPitch", Variant(0.6)}},
       0.2,
       kSame,
       kSame,
       "mm",
       CheckText("Pitch is very large for milling external thread.")},
      {"external p2.5 tool 6",
       {{"CAM_MillThreadDirection", Variant("External")},
        {"CAM_MillThreadPitch", Variant(2.5)},
        {"FinalZDepth", Variant(-5.0)}},
       6,
       kSame,
       kSame,
       "mm",
       CheckText("Pitch is very large for milling external thread.")},
      {"external p2.5 tool 9",
       {{"CAM_MillThreadDirection", Variant("External")},
        {"CAM_MillThreadPitch", Variant(2.5)},
        {"FinalZDepth", Variant(-5.0)}},
       9,
       kSame,
       kSame,
       "mm",
       ""},
      {"external p1.5 tool 12",
       {{"CAM_MillThreadDirection", Variant("External")}},
       12,
       kSame,
       kSame,
       "mm",
       ""},
      {"internal 10 tool 7.5",
       {{"CAM_MillThreadDiameter", Variant(10.0)}},
       7.5,
       kSame,
       kSame,
       "mm",
       CheckText("Tool Diameter is very large for milling internal thread.")},
      {"internal 10 tool 7.4",
       {{"CAM_MillThreadDiameter", Variant(10.0)}},
       7.4,
       kSame,
       kSame,
       "mm",
       ""},
      {"depth = cp",
       {{"FinalZDepth", Variant(-1.5)}},
       8,
       kSame,
       kSame,
       "mm",
       CheckText("Depth of thread is less than Pitch.")},
      {"depth = cp + 0.001", {{"FinalZDepth", Variant(-1.501)}}, 8, kSame, kSame, "mm", ""},
      {"clear -1.5",
       {{"ClearPlaneHeight", Variant(-1.5)}},
       8,
       kSame,
       kSame,
       "mm",
       CheckText("Depth of thread is less than Pitch.")},
      {"rapid = top",
       {{"RapidZPlane", Variant(0.0)}},
       8,
       kSame,
       kSame,
       "mm",
       CheckText("Rapid Z Plane must be more than Material Z Top.")},
      {"clear above rapid",
       {{"ClearPlaneHeight", Variant(20.00001)}},
       8,
       kSame,
       kSame,
       "mm",
       CheckText("Rapid Z Plane must not be below Clear Z Plane.")},
      {"clear at rapid", {{"ClearPlaneHeight", Variant(20.0000001)}}, 8, kSame, kSame, "mm", ""},
      {"hand",
       {{"CAM_MillThreadHand", Variant("right hand")}},
       8,
       kSame,
       kSame,
       "mm",
       k105,
       "CAMThreadMilling function cannot be performed."},
      {"side",
       {{"CAM_MillThreadDirection", Variant("external")}},
       8,
       kSame,
       kSame,
       "mm",
       k105,
       "CAMThreadMilling function cannot be performed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Params params = M20();
    for (const auto& [n, v] : c.change) params = With(params, n, v);
    // Rows with kSame need a tool that fits the row's own pitch, so the pitch is looked up after
    // the changes are applied. "external p2.5 tool 6" thus gets limits 2.5 and 2.5, and only the
    // check it is meant for can fail.
    double pitch = 1.5;
    for (const auto& [n, v] : params)
      if (std::string(n) == "CAM_MillThreadPitch") pitch = v.ToDouble();
    AddTool(7, "Thread Mill", c.toolDiameter, c.pitchMax != kSame ? c.pitchMax : pitch,
            c.pitchMin != kSame ? c.pitchMin : pitch, c.measure);
    params = With(params, "ToolNumber", Variant(int32_t{7}));
    // Both ways into the engine must run the same checks. Each gets a new engine, so pitch limits
    // read in an earlier round cannot clamp this row's values.
    for (const bool update : {true, false}) {
      sink_->Clear();
      auto e = NewEngine();
      auto bs = MakeBlockSet(*e, params, {Point(0, 0)});
      const bool done = update ? e->UpdateBlockSet(*bs, true) : e->DoMillThread(*bs);
      // An empty text stands for success, so the result must be true exactly when no message is
      // expected.
      EXPECT_EQ(done, c.text.empty()) << (update ? "update" : "do");
      if (c.text.empty()) {
        EXPECT_TRUE(Texts().empty()) << (Texts().empty() ? "" : Texts()[0]);
        EXPECT_TRUE(Child(*bs, "Trajectory"));
      } else {
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_EQ(Texts()[0], c.text);
        EXPECT_EQ(Titles()[0], c.title);
        EXPECT_FALSE(Child(*bs, "Trajectory"));
      }
      // The inch row also checks the conversion: 16 threads per inch is 25.4 / 16 = 1.5875 mm.
      if (c.measure == std::string("in") && c.text.empty()) {
        EXPECT_NEAR(e->CuttingPitch, 1.5875, 1e-12);
      }
      bs->GetGraphic()->Delete();
    }
  }
}

// Converting an inch pitch means 25.4 divided by the thread count, so a count of 0 has to be
// caught by its own check and reported as 0, not turned into an infinite length.
TEST_F(EngineTest, AnInchToolWithAZeroPitchOrLimitDividesNothing) {
  AddTool(8, "Thread Mill", 0.25, 0, 12, "in");
  auto e = NewEngine();
  auto bs = MakeBlockSet(
      *e,
      With(With(M20(), "ToolNumber", Variant(int32_t{8})), "CAM_MillThreadPitch", Variant(16.0)),
      {Point(0, 0)});
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  // The tool's limit is still 0 here, but the operation's pitch is checked first, so the message
  // changes to that of the cutting pitch.
  bs->SetPropertyByName("CAM_MillThreadPitch", Variant(0.0));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  EXPECT_EQ(Texts(), (std::vector<std::string>{CheckText("ToolPitchMax = 0."),
                                               CheckText("Cutting Pitch = 0.")}));
}

TEST_F(EngineTest, WorkWithoutASensibleEndIsRefusedBeforeItIsBegun) {
  // More than 100,000 turns.
  AddTool(9, "Thread Mill", 0.01, 0.001, 0.001);
  auto e = NewEngine();
  // From 1000 down to 0 at a pitch of 0.001 makes 1,000,000 turns. The tool's pitch equals the
  // operation's and the planes are in order, so only the limit on the work remains to refuse it.
  auto bs = MakeBlockSet(*e,
                         {{"ToolNumber", Variant(int32_t{9})},
                          {"CAM_MillThreadPitch", Variant(0.001)},
                          {"CAM_MillThreadDirection", Variant("Internal")},
                          {"RapidZPlane", Variant(1100.0)},
                          {"ClearPlaneHeight", Variant(1000.0)},
                          {"MaterialZTop", Variant(1000.0)},
                          {"FinalZDepth", Variant(0.0)}},
                         {Point(0, 0)});
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "Please, check parameters.");
  EXPECT_EQ(Titles()[0], kCheckTitle);
  EXPECT_FALSE(Child(*bs, "Trajectory"));

  // More than 1,000,000 segments: 10,000 holes of 100 turns.
  sink_->Clear();
  std::vector<host::GraphicPtr> points;
  for (int i = 0; i < 10000; ++i) points.push_back(Point(i * 30.0, 0));
  // Each hole is modest, 150 / 1.5 = 100 turns; it is the number of holes that passes the limit,
  // so the count has to cover the whole operation.
  auto many = MakeBlockSet(*e, With(M20(), "FinalZDepth", Variant(-150.0)), points);
  EXPECT_FALSE(e->UpdateBlockSet(*many, true));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "Please, check parameters.");
}

TEST_F(EngineTest, ContourGraphicsThatGiveNoCentreAreRefused) {
  auto e = NewEngine();
  // No contour graphics at all: false, nothing said.
  auto bs = MakeBlockSet(*e, M20(), {Point(0, 0)});
  bs->SetPropertyByName("CAM_CtrGrs", Variant(""));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  EXPECT_FALSE(e->DoMillThread(*bs));
  EXPECT_TRUE(Texts().empty());
  // Only deleted graphics: the same.
  auto p = Point(0, 0);
  auto gone = MakeBlockSet(*e, M20(), {p});
  // The graphic is deleted after the block set was made, so the set still refers to something that
  // is no longer live.
  p->Delete();
  EXPECT_FALSE(e->UpdateBlockSet(*gone, true));
  EXPECT_TRUE(Texts().empty());
  // A graphic without vertices: message 119.
  auto empty = d_->Graphics().Add("WFW50Polyline");
  auto bad = MakeBlockSet(*e, M20(), {empty});
  // A failure kept from the calls above could otherwise pass for the one examined below.
  e->ClearLastFailure();
  EXPECT_FALSE(e->UpdateBlockSet(*bad, true));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "The function cannot be performed.");
  EXPECT_EQ(Titles()[0], "CAM Thread Milling");
  // The cause goes with the operation: the graphic without a vertex, by its ID.
  ASSERT_TRUE(e->LastFailure());
  EXPECT_NE(e->LastFailure()->Text().find("The graphic with ID " + std::to_string(empty->ID()) +
                                          " has no vertex"),
            std::string::npos)
      << e->LastFailure()->Text();
  // Far coordinates: a message or a finite path, never a crash.
  sink_->Clear();
  auto far = MakeBlockSet(*e, M20(), {Point(1e9, -1e9)});
  // Either outcome is allowed, but not a mixture: success must give finite vertices, and refusal
  // exactly one message.
  if (e->UpdateBlockSet(*far, true)) {
    for (const auto& c : Child(*far, "Trajectory")->Graphics().Live())
      for (const auto& v : c->Vertices().Data())
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  } else {
    EXPECT_EQ(Texts().size(), 1u);
  }
}

TEST_F(EngineTest, WithoutAnActiveDrawingNoBlockSetIsMade) {
  auto e = NewEngine();
  // The set and the count are taken while the drawing is still active. The fixture's own pointer
  // serves to count again after the close, which shows that nothing was added.
  auto set = SetOf({Point(0, 0)});
  const int32_t before = d_->Graphics().Count();
  app_->CloseDrawing(d_);
  EXPECT_FALSE(e->CreateBlockSet(*set));
  EXPECT_EQ(d_->Graphics().Count(), before);
}

TEST_F(EngineTest, AnUnusableLargestArcAngleIsRepairedTo180) {
  // An angle of 0 could not divide a turn into pieces. The repaired 180 is written back to the
  // tool set, so the stored setting changes and not just the value used for this run.
  toolSet_->SetPropertyByName("CAM_MaxArcAngle", Variant(0));
  auto bs = Operation(M20());
  EXPECT_EQ(toolSet_->GetPropertyByName("CAM_MaxArcAngle"), Variant(180.0));
  EXPECT_EQ(Child(*bs, "Trajectory")->Graphics().Count(), 8);
  // A 90 degree control gets every half turn in two pieces.
  toolSet_->SetPropertyByName("CAM_MaxArcAngle", Variant(90.0));
  EXPECT_TRUE(NewEngine()->UpdateBlockSet(*bs, true));
  // The step from 8 to 12 pieces is the 4 half turns of the two-turn thread, each now in two; the
  // other 4 pieces stay as they were.
  EXPECT_EQ(Child(*bs, "Trajectory")->Graphics().Count(), 12);
}

TEST_F(EngineTest, StoredValuesThatCannotBeMachinedAreRefused) {
  auto bs = Operation(M20());
  auto old = Child(*bs, "Trajectory");
  // The first value does not convert to a number; the others are finite but far too large for a
  // machine, so the check has to cover size when values are read and not only when they are set.
  struct Bad {
    const char* name;
    Variant value;
  } bad[] = {{"FinalZDepth", Variant("abc")},
             {"RapidZPlane", Variant(1e308)},
             {"CAM_MillThreadDiameter", Variant(1e300)},
             {"ClearPlaneHeight", Variant(-1e12)}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    sink_->Clear();
    // As a damaged file would hold them: written past the store's own checks.
    auto& props = bs->GetGraphic()->Properties();
    // The stored value is kept and put back at the end of the round, so each row fails for its own
    // value and not for one left by the row before.
    const Variant kept = props.Get(b.name);
    props.Set(b.name, b.value);
    EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
    EXPECT_EQ(Texts().size(), 1u);
    // A refusal must come before the old toolpath is touched; the same object is still in place
    // after every row.
    EXPECT_EQ(Child(*bs, "Trajectory"), old);
    props.Set(b.name, kept);
  }
}

TEST_F(EngineTest, ACentreThatIsNoNumberIsRefused) {
  auto e = NewEngine();
  auto p = Point(0, 0);
  // The coordinate is written straight into the vertex data, before the block set is made. A NaN
  // fails every ordered comparison, so a plain range test could let it through; the centre needs a
  // check that it is finite.
  p->Vertices().MutableData()[0].x = std::numeric_limits<double>::quiet_NaN();
  auto bs = MakeBlockSet(*e, M20(), {p});
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  // The message is the one a graphic without vertices gets: in both cases there is no usable
  // centre.
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  EXPECT_FALSE(Child(*bs, "Trajectory"));
}

}  // namespace
}  // namespace threadmill::testing
