// Cutting data of a chosen tool: what reaches the calculator, in which units, and what the
// record receives; and the job context it is computed for.
#include <gtest/gtest.h>

#include <functional>

#include "CuttingData.h"
#include "FaultInjection.h"
#include "MessageSink.h"
#include "ToolDbUiFixture.h"

namespace nctooldbui {
namespace {

using com::Variant;

// A calculator that records its inputs and answers fixed values (inch units), leaving the
// diameter, the feed per tooth and the cutting speed as passed unless told otherwise.
class RecordingCalculator : public ncfeedcalc::_Calculator {
 public:
  // The reference parameters carry values in and out. The diameter, teeth and feed per tooth go
  // back as they came, so a test can follow them through the caller's conversion to inches and
  // back again. Feed, speed and power are fixed at 10, 1000 and 1.
  void Exec(double correction, int32_t show, int32_t oneOnly, const std::string& unit,
            std::string& op, std::string& toolMaterial, double& d, int32_t& teeth,
            std::string& partMaterial, double& hardness, double& cutDepth, double& radialDepth,
            double& fpt, double& cs, double& feed, double& speed, double& power) override {
    // Counted before the throw, so a failing call counts too, and a count of 0 proves that the
    // calculator was never reached.
    ++calls;
    if (fail)
      throw com::ComError(failCode, failCode == com::E_FAIL ? "no cutting data for X, Y" : "the tables cannot be read",
                          "test");
    in = {correction, show,         oneOnly,  unit,     op,          toolMaterial, d,
          teeth,      partMaterial, hardness, cutDepth, radialDepth, fpt,          cs};
    // Comes after the inputs are stored, so in.cs keeps the speed the caller passed even when
    // another one is answered.
    if (answerSpeed) cs = *answerSpeed;
    feed = 10;
    speed = 1000;
    power = 1;
  }
  void BrinellRockwell(double&, double&) override {}

  // Exec fills this with a positional list, so the fields must keep the order used there. A moved
  // field of a compatible type would still compile and would mix up the values.
  struct Inputs {
    double correction;
    int32_t show, oneOnly;
    std::string unit, op, toolMaterial;
    double d;
    int32_t teeth;
    std::string partMaterial;
    double hardness, cutDepth, radialDepth, fpt, cs;
  } in{};
  int calls = 0;
  bool fail = false;
  com::HRESULT failCode = com::E_FAIL;  // E_FAIL: no data; anything else: the tables failed
  // In feet per minute. Left empty, the caller's cutting speed goes back unchanged.
  std::optional<double> answerSpeed;
};

class CuttingDataTest : public testing::JobAndDbTest {
 protected:
  CuttingDataTest() {
    // Replaces the whole map, so FLAT_END_MILL has no row of its own here, yet the tests expect
    // "End milling" for it. A row may list several operations separated by commas, as FACE_MILL
    // does.
    db_->primaryOps = {{"TAP", "Threading"},
                       {"DRILL", "Drilling"},
                       {"CORNER_ROUNDING_END_MILL", "End milling"},
                       {"LATHE_TURNING", "Turning"},
                       {"FACE_MILL", "Face milling, End milling"}};
    SetUnits("in");
  }
  static void Put(CCAMToolInfo& r, const char* name, Variant v) {
    auto p = std::make_unique<common::CCommonProperty>();
    p->m_strName = name;
    p->m_varValue = std::move(v);
    r.m_Props.push_back(std::move(p));
  }
  // Leaves the speed, feeds and offsets at the record's defaults. The tests read -1 in those
  // fields as "nothing was computed".
  static CCAMToolInfo Tool(const char* table, const char* unit) {
    CCAMToolInfo r;
    r.DBTableName = table;
    Put(r, "ToolUnit", Variant(unit));
    return r;
  }
  // The parameters s and f go in as the cutting speed and the feed per tooth and may come back
  // changed. The overrides are percentages, so 100 leaves the results alone. The mode is passed as
  // the address of a local copy, so a change made to it by the call is not seen by the test.
  int Calc(CCAMToolInfo& r, double& s, double& f, int32_t speedOver = 100, int32_t feedOver = 100,
           int32_t mode = -75, std::string* op = nullptr) {
    CuttingDataServices services{db_.get(), &calc_, &context_};
    return CalcToolCuttingData(services, &mode, s, f, &r, speedOver, feedOver, op);
  }

  RecordingCalculator calc_;
  ToolSelectionContext context_;
};

TEST_F(CuttingDataTest, TappingHeadsAndMissingServicesLeaveTheRecord) {
  CCAMToolInfo head = Tool("TAPPING_HEAD", "mm");
  double s = 50, f = 0.1;
  // A tapping head has no cutting data, which is not a failure: the answer is 1, the calculator is
  // not called and the arguments stay.
  EXPECT_EQ(Calc(head, s, f), 1);
  EXPECT_EQ(calc_.calls, 0);
  EXPECT_EQ(head.Speed, -1);
  EXPECT_EQ(s, 50);

  CCAMToolInfo mill = Tool("FLAT_END_MILL", "mm");
  std::string op;
  int32_t mode = 0;
  EXPECT_EQ(CalcToolCuttingData({db_.get(), nullptr, &context_}, &mode, s, f, &mill, 100, 100, &op),
            1);
  // The operation is known even without a calculator, because it comes from the table and is
  // handed out before the calculation is given up.
  EXPECT_EQ(op, "End milling");
  EXPECT_EQ(CalcToolCuttingData({nullptr, &calc_, &context_}, &mode, s, f, &mill, 100, 100), 1);
  EXPECT_EQ(calc_.calls, 0);
  EXPECT_EQ(mill.Feed, -1);
}

TEST_F(CuttingDataTest, MillimetreEndMillInAMillimetreDrawing) {
  SetUnits("mm");
  CCAMToolInfo mill = Tool("FLAT_END_MILL", "mm");
  Put(mill, "Diameter", Variant(10.0));
  Put(mill, "Flutes_#", Variant(int32_t{4}));
  // The answer differs from the speed passed in, about 328 ft/min, so the checks on s and
  // CuttingSpeed can only pass with the calculator's value converted back.
  calc_.answerSpeed = 400;  // ft/min
  double s = 100, f = 0.1;
  std::string op;
  ASSERT_EQ(Calc(mill, s, f, 100, 100, -75, &op), 1);
  EXPECT_EQ(op, "End milling");
  EXPECT_EQ(calc_.in.op, "End milling");
  // The calculator is asked in inches although both the tool and the drawing are in millimetres,
  // so every length and speed is converted on the way in and again on the way out.
  EXPECT_EQ(calc_.in.unit, "in");
  // The mode of -75 carries the correction as a percentage, 75 / 100 = 0.75. At this size it asks
  // for neither the display nor the single operation.
  EXPECT_EQ(calc_.in.correction, 0.75);
  EXPECT_EQ(calc_.in.show, 0);
  EXPECT_EQ(calc_.in.oneOnly, 0);
  // Metres per minute to feet per minute: 100 / 0.3048 is about 328.08. The way back is 400 *
  // 0.3048 = 121.92.
  EXPECT_DOUBLE_EQ(calc_.in.cs, 100 / 0.3048);
  EXPECT_DOUBLE_EQ(calc_.in.fpt, 0.1 / 25.4);
  EXPECT_DOUBLE_EQ(calc_.in.d, 10 / 25.4);
  EXPECT_DOUBLE_EQ(calc_.in.cutDepth, 10 / 25.4);
  EXPECT_DOUBLE_EQ(calc_.in.radialDepth, 10 / 25.4);
  EXPECT_EQ(calc_.in.teeth, 4);
  // The record names no material, and the calculator gets HSS in its place.
  EXPECT_EQ(calc_.in.toolMaterial, "HSS");
  EXPECT_DOUBLE_EQ(s, 400 * 0.3048);
  EXPECT_DOUBLE_EQ(f, 0.1);
  EXPECT_DOUBLE_EQ(mill.CuttingSpeed, 400 * 0.3048);
  EXPECT_DOUBLE_EQ(mill.IPR_CLPT, 0.1);
  EXPECT_EQ(mill.Speed, 1000);
  // The calculator's feed of 10 inches is 254 mm. The second feed of an end mill is half of that,
  // 127.
  EXPECT_DOUBLE_EQ(mill.Feed, 254);
  EXPECT_DOUBLE_EQ(mill.SecondFeed, 127);
  // A tenth of the 10 mm diameter. The stepover below is half the diameter, 5 mm.
  EXPECT_NEAR(mill.RoughOffset, 1.0, 1e-12);
  EXPECT_EQ(mill.FinishOffset, 0.0);
  EXPECT_NEAR(mill.StepoverOffset, 5.0, 1e-12);
}

// The feed per turn of a thread is its pitch, so the 0.2 passed in is not used. A millimetre tap
// gives the pitch as a length, 1.5 / 25.4 = 0.0590551 in. An inch tap gives threads per inch, 1 /
// 20 = 0.05. A pitch that is missing or 0 fails the call before the calculator is asked, with the
// record and the arguments unchanged.
TEST_F(CuttingDataTest, ThreadingStartsFromThePitch) {
  struct Case {
    const char* unit;
    std::optional<double> pitch;
    int result;
    double fpt;
  } cases[] = {
      {"mm", 1.5, 1, 0.0590551},
      {"in", 20.0, 1, 0.05},
      {"mm", std::nullopt, 0, 0},
      {"in", 0.0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    CCAMToolInfo tap = Tool("TAP", c.unit);
    Put(tap, "Diameter", Variant(6.0));
    if (c.pitch) Put(tap, "Pitch", Variant(*c.pitch));
    // The calculator lives through all the rows, so its count must start again for each one.
    calc_.calls = 0;
    double s = 30, f = 0.2;
    EXPECT_EQ(Calc(tap, s, f), c.result);
    if (c.result == 0) {
      EXPECT_EQ(calc_.calls, 0);
      EXPECT_EQ(tap.Feed, -1);
      EXPECT_EQ(f, 0.2);
      continue;
    }
    EXPECT_NEAR(calc_.in.fpt, c.fpt, 1e-7);
    // The drawing is in inches, so the record of the millimetre tap holds its pitch in inches too.
    EXPECT_NEAR(tap.IPR_CLPT, c.fpt, 1e-7);
    // Threading is no milling and no turning: no offsets, the second feed is the feed.
    EXPECT_EQ(tap.RoughOffset, -1.0);
    EXPECT_EQ(tap.SecondFeed, tap.Feed);
  }
}

TEST_F(CuttingDataTest, DrillsGetNoOffsets) {
  CCAMToolInfo drill = Tool("DRILL", "in");
  Put(drill, "Diameter", Variant(0.25));
  double s = 0, f = 0;
  ASSERT_EQ(Calc(drill, s, f), 1);
  // The -1 offsets are the ones the bridge takes as "does not apply" and leaves off the job tool.
  EXPECT_EQ(drill.RoughOffset, -1.0);
  EXPECT_EQ(drill.FinishOffset, -1.0);
  EXPECT_EQ(drill.StepoverOffset, -1.0);
  EXPECT_EQ(drill.SecondFeed, 10);
  // The record has no number of flutes or teeth, and the calculator is given 3.
  EXPECT_EQ(calc_.in.teeth, 3);
}

TEST_F(CuttingDataTest, CornerRoundingMillOffsetsInBothUnits) {
  struct Case {
    const char* toolUnit;
    const char* drawing;
    double large, radius, rough, stepover;
  } cases[] = {
      {"in", "in", 0.75, 0.125, 0.05, 0.25},
      {"mm", "mm", 19.05, 3.175, 1.27, 6.35},
      {"mm", "in", 19.05, 3.175, 0.05, 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.toolUnit) + " tool, " + c.drawing + " drawing");
    SetUnits(c.drawing);
    CCAMToolInfo mill = Tool("CORNER_ROUNDING_END_MILL", c.toolUnit);
    Put(mill, "Large_Diameter", Variant(c.large));
    Put(mill, "Radius", Variant(c.radius));
    double s = 0, f = 0;
    ASSERT_EQ(Calc(mill, s, f), 1);
    EXPECT_NEAR(mill.RoughOffset, c.rough, 1e-12);
    EXPECT_EQ(mill.FinishOffset, 0.0);
    EXPECT_NEAR(mill.StepoverOffset, c.stepover, 1e-12);
  }
  // Without the diameters the offsets are 0.
  CCAMToolInfo bare = Tool("CORNER_ROUNDING_END_MILL", "in");
  double s = 0, f = 0;
  ASSERT_EQ(Calc(bare, s, f), 1);
  // Zero and not -1: end milling does have offsets, only there is no diameter to take them from.
  EXPECT_EQ(bare.RoughOffset, 0.0);
  EXPECT_EQ(bare.StepoverOffset, 0.0);
}

// On a lathe the blank turns, so its size takes the place of the tool's diameter: 40 mm is about
// 1.575 in. The depth, the rough offset and the stepover are a tenth of the insert's width, 1 mm
// of 10, and the finish offset is half of that.
TEST_F(CuttingDataTest, TurningUsesTheBlankAndTheInsertWidth) {
  SetUnits("mm");
  CCAMToolInfo insert = Tool("LATHE_TURNING", "mm");
  Put(insert, "Width", Variant(10.0));
  insert.BlankSize = 40;
  double s = 0, f = 0;
  ASSERT_EQ(Calc(insert, s, f), 1);
  EXPECT_DOUBLE_EQ(calc_.in.d, 40 / 25.4);
  EXPECT_DOUBLE_EQ(calc_.in.radialDepth, 1.0 / 25.4);
  EXPECT_NEAR(insert.RoughOffset, 1.0, 1e-12);
  EXPECT_NEAR(insert.FinishOffset, 0.5, 1e-12);
  EXPECT_NEAR(insert.StepoverOffset, 1.0, 1e-12);
  EXPECT_EQ(insert.SecondFeed, insert.Feed);

  SetUnits("in");
  CCAMToolInfo noBlank = Tool("LATHE_TURNING", "in");
  ASSERT_EQ(Calc(noBlank, s, f), 1);
  // With neither a blank size nor a width, fixed inch values are used: 5 for the diameter, 1 for
  // the radial depth, 0.1 for the rough offset and the stepover, and 0.05 for the finish offset.
  EXPECT_EQ(calc_.in.d, 5.0);
  EXPECT_EQ(calc_.in.radialDepth, 1.0);
  EXPECT_EQ(noBlank.RoughOffset, 0.1);
  EXPECT_EQ(noBlank.FinishOffset, 0.05);
  EXPECT_EQ(noBlank.StepoverOffset, 0.1);
}

TEST_F(CuttingDataTest, OverridesModesAndTheSecondOperation) {
  CCAMToolInfo face = Tool("FACE_MILL", "in");
  double s = 0, f = 0;
  std::string op;
  ASSERT_EQ(Calc(face, s, f, 80, 120, -150, &op), 1);
  // The table lists two operations, and the first one is used.
  EXPECT_EQ(op, "Face milling");
  EXPECT_EQ(calc_.in.show, 1);
  EXPECT_EQ(calc_.in.oneOnly, 0);
  // Each override scales its own value: 1000 * 80 / 100 = 800 for the speed and 10 * 120 / 100 =
  // 12 for the feed. The second feed is half of the feed already scaled, 6.
  EXPECT_DOUBLE_EQ(face.Speed, 800);
  EXPECT_DOUBLE_EQ(face.Feed, 12);
  EXPECT_DOUBLE_EQ(face.SecondFeed, 6);
  // Face milling halves the second feed as end milling does, but it gets no offsets.
  EXPECT_EQ(face.RoughOffset, -1.0);
  // The size of the negative mode selects what the calculator shows: -75 shows nothing, -150 sets
  // only the show flag, and -301 also limits it to one operation.
  ASSERT_EQ(Calc(face, s, f, 100, 100, -301), 1);
  EXPECT_EQ(calc_.in.show, 1);
  EXPECT_EQ(calc_.in.oneOnly, 1);
}

TEST_F(CuttingDataTest, CalculatorWithoutDataLeavesRecordAndArguments) {
  calc_.fail = true;
  CCAMToolInfo mill = Tool("FLAT_END_MILL", "in");
  Put(mill, "Diameter", Variant(0.5));
  // Values other than the default -1, so that a record left alone can be told from one that was
  // reset.
  mill.Speed = 1234;
  mill.RoughOffset = 0.2;
  double s = 90, f = 0.003;
  EXPECT_EQ(Calc(mill, s, f), 0);
  EXPECT_EQ(mill.Speed, 1234);
  EXPECT_EQ(mill.RoughOffset, 0.2);
  EXPECT_EQ(mill.Feed, -1);
  EXPECT_EQ(s, 90);
  EXPECT_EQ(f, 0.003);
}

// Tables without data for the tool are no failure: nothing is computed and nothing told.
// Tables that cannot be read are one: the status line says so with why, and the record keeps
// its values as it does without data.
TEST_F(CuttingDataTest, TablesThatCannotBeReadAreToldAndTablesWithoutDataAreNot) {
  const struct {
    com::HRESULT code;
    bool told;
  } cases[] = {{com::E_FAIL, false}, {com::E_UNEXPECTED, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(com::HresultText(c.code));
    auto sink = std::make_shared<ui::RecordingSink>();
    ui::ScopedSink scoped(sink);
    calc_.fail = true;
    calc_.failCode = c.code;
    CCAMToolInfo mill = Tool("FLAT_END_MILL", "in");
    Put(mill, "Diameter", Variant(0.5));
    mill.Speed = 1234;
    double s = 90, f = 0.003;
    // Both kinds of failure answer 0 and leave the values alone. Only the message tells them
    // apart.
    EXPECT_EQ(Calc(mill, s, f), 0);
    EXPECT_EQ(mill.Speed, 1234);
    EXPECT_EQ(s, 90);
    const auto boxes = sink->Boxes();
    ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_NE(boxes[0].request.text.find("the tables cannot be read"), std::string::npos);
    }
  }
}

TEST_F(CuttingDataTest, JobContextDefaultsAndStoreValues) {
  ToolSelectionContext none;
  EXPECT_EQ(GetJobPartMaterial(none), "Stainless steels, Martensitic");
  EXPECT_EQ(GetJobPartHardness(none), 200.0);
  EXPECT_EQ(GetMachineSpeedFactor(none), 1.0);
  EXPECT_EQ(GetMachineFeedFactor(none), 1.0);
  EXPECT_EQ(GetMachineZFeedFactor(none), 1.0);

  ToolSelectionContext given;
  given.StockMaterial = "Brass";
  // A hardness of 0 counts as not given and falls through to the default of 200, while a speed
  // factor of 0 is taken as it stands.
  given.Hardness = 0;
  given.MachineSpeedOver = 0;
  given.MachineFeedOver = 1.5;
  EXPECT_EQ(GetJobPartMaterial(given), "Brass");
  EXPECT_EQ(GetJobPartHardness(given), 200.0);
  EXPECT_EQ(GetMachineSpeedFactor(given), 0.0);
  EXPECT_EQ(GetMachineFeedFactor(given), 1.5);

  auto part = AddPart();
  part->SetPropertyByName("CAM_Material", Variant("Gray cast iron"));
  part->SetPropertyByName("CAM_Hardness", Variant(180.0));
  auto toolSet = AddToolSet();
  toolSet->SetPropertyByName("CAM_SpeedFactor", Variant(0.9));
  toolSet->SetPropertyByName("CAM_ZFeedFactor", Variant(1.1));
  // The readers below depend on a selected part, so this makes sure that adding one has also
  // selected it.
  ASSERT_NE(store_->GetSelectedPart(), nullptr);
  EXPECT_EQ(GetJobPartMaterial(none), "Gray cast iron");
  EXPECT_EQ(GetJobPartHardness(none), 180.0);
  EXPECT_EQ(GetMachineSpeedFactor(none), 0.9);
  EXPECT_EQ(GetMachineZFeedFactor(none), 1.1);
  // The context comes before the store, and the store before the default: "given" keeps Brass,
  // while "none" now reads the part.
  EXPECT_EQ(GetJobPartMaterial(given), "Brass");
  given.Hardness = 250;
  EXPECT_EQ(GetJobPartHardness(given), 250.0);

  // The computation reads the context through the same readers.
  CCAMToolInfo mill = Tool("FLAT_END_MILL", "in");
  double s = 0, f = 0;
  ASSERT_EQ(Calc(mill, s, f), 1);
  EXPECT_EQ(calc_.in.partMaterial, "Gray cast iron");
  EXPECT_EQ(calc_.in.hardness, 180.0);
}

// A machine factor the tool set fails to read fails what asks for it with its cause, rather
// than scaling the speeds and feeds by 1.
TEST_F(CuttingDataTest, AMachineFactorTheToolSetFailsToReadFailsWithItsCause) {
  auto toolSet = AddToolSet();
  // Only the feed factor is set. It is read again at the end, to show that the failures left
  // nothing behind.
  toolSet->SetPropertyByName("CAM_FeedFactor", Variant(0.8));
  const ToolSelectionContext none;
  const struct {
    const char* factor;
    double (*get)(const ToolSelectionContext&);
  } factors[] = {{"speed", GetMachineSpeedFactor},
                 {"feed", GetMachineFeedFactor},
                 {"Z feed", GetMachineZFeedFactor}};
  for (const auto& c : factors) {
    SCOPED_TRACE(c.factor);
    // Armed anew for each row, so it is the first store read of each reader that fails.
    com::faults::Scope armed("store read", 1);
    try {
      c.get(none);
      ADD_FAILURE() << "the factor was read";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Description(), com::faults::InjectedText("store read", 1));
    }
    // Shows that the reader did reach the store. Without this, a reader that threw for another
    // reason could be mistaken for the case under test.
    EXPECT_TRUE(com::faults::Tripped());
  }
  EXPECT_EQ(GetMachineFeedFactor(none), 0.8);
}

// The part's material and hardness the store fails to read fail what asks for them with
// the cause, rather than computing for the default material and hardness.
TEST_F(CuttingDataTest, APartValueTheStoreFailsToReadFailsWithItsCause) {
  auto part = AddPart();
  part->SetPropertyByName("CAM_Material", Variant("Brass"));
  part->SetPropertyByName("CAM_Hardness", Variant(120.0));
  ToolSelectionContext unknownHardness;
  // A hardness that is not positive sends the reader on to the part, which is where the fault
  // waits.
  unknownHardness.Hardness = -1;
  // The two readers return different types and take different contexts, so they are wrapped in
  // lambdas instead of being listed as function pointers.
  const struct {
    const char* what;
    std::function<void()> read;
  } reads[] = {{"material", [] { GetJobPartMaterial(ToolSelectionContext{}); }},
               {"hardness", [&] { GetJobPartHardness(unknownHardness); }}};
  for (const auto& c : reads) {
    SCOPED_TRACE(c.what);
    com::faults::Scope armed("store read", 1);
    try {
      c.read();
      ADD_FAILURE() << "the value was read";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Description(), com::faults::InjectedText("store read", 1));
    }
    EXPECT_TRUE(com::faults::Tripped());
  }
  EXPECT_EQ(GetJobPartMaterial(ToolSelectionContext{}), "Brass");
  EXPECT_EQ(GetJobPartHardness(unknownHardness), 120.0);
}

// A carbide threading insert on the lathe turns at a share of the database's carbide turning
// speed; a database that fails that read fails the computation with its cause rather than
// computing the speed without it.
TEST_F(CuttingDataTest, AThreadingInsertsSpeedTheDatabaseFailsToReadFailsTheComputation) {
  db_->primaryOps["LATHE_THREAD"] = "Threading";
  // Builds the same record twice, so the runs below differ only in the database's failure. The
  // pitch is needed because threading without one fails before any speed is worked out.
  auto insert = [] {
    CCAMToolInfo r = Tool("LATHE_THREAD", "in");
    Put(r, "Material", Variant("Carbide"));
    Put(r, "Pitch", Variant(20.0));
    r.BlankSize = 2;
    return r;
  };
  CCAMToolInfo plain = insert();
  double s = 0, f = 0;
  // The same insert must succeed first, which ties the failure below to the injected fault.
  ASSERT_EQ(Calc(plain, s, f), 1);
  db_->rowFailure = "the tool database is damaged (injected)";
  CCAMToolInfo failing = insert();
  s = 0, f = 0;
  calc_.calls = 0;
  try {
    Calc(failing, s, f);
    ADD_FAILURE() << "the speed was computed";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Description(), db_->rowFailure);
  }
  // The database is read before the calculator is called, so its failure leaves no half-made
  // result.
  EXPECT_EQ(calc_.calls, 0);
  EXPECT_EQ(failing.Feed, -1);
}

}  // namespace
}  // namespace nctooldbui
