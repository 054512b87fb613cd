// The feed and speed of a tool: what reaches the calculator, and the machine's limits.
#include <gtest/gtest.h>

#include "FaultInjection.h"
#include "FeedSpeedCalc.h"
#include "Fixture.h"
#include "NcToolDbObj.h"
#include "NcToolDbUi.h"

namespace opdialogs::test {
namespace {

using com::Variant;

// A calculator that records what it is asked and answers a fixed feed and speed.
class RecordingCalculator : public ncfeedcalc::_Calculator {
 public:
  struct Call {
    double correction;
    int32_t show, oneOnly;
    std::string unit, operation, toolMaterial;
    double diameter;
    int32_t teeth;
    std::string partMaterial;
    double hardness, cutDepth, radialDepth, feedPerTooth;
  };
  static inline std::vector<Call> calls;
  static inline double feedAnswer = 100, speedAnswer = 1000;
  void Exec(double correction, int32_t show, int32_t oneOnly, const std::string& unit,
            std::string& operation, std::string& toolMaterial, double& diameter, int32_t& teeth,
            std::string& partMaterial, double& hardness, double& cutDepth, double& radialDepth,
            double& feedPerTooth, double& cuttingSpeed, double& feed, double& speed,
            double& power) override {
    calls.push_back({correction, show, oneOnly, unit, operation, toolMaterial, diameter, teeth,
                     partMaterial, hardness, cutDepth, radialDepth, feedPerTooth});
    feed = feedAnswer;
    speed = speedAnswer;
    power = 1;
  }
  void BrinellRockwell(double&, double&) override {}
};

// The tool database with the primary operations of the test's tables.
class RecordingDatabase : public nctooldb::NcToolDbObj {
 public:
  void OpenDefaultDataBase() override {}
  void GetPrimaryOpByTable(Text table, std::string& op) override {
    op = table == "FLAT_END_MILL"    ? "End milling"
         : table == "THREAD_MILL"    ? "Threading"
         : table == "DRILL"          ? "Drilling"
         : table == "LATHE_TURNING"  ? "Turning"
         : table == "LATHE_THREAD"   ? "Threading,Turning"
         : table == "TWO_OPERATIONS" ? "End milling,Slit milling"
                                     : "";
  }
};

class FeedSpeedTest : public DialogsTest {
 protected:
  FeedSpeedTest()
      : calc_(ncfeedcalc::kCalculatorProgId, ncfeedcalc::kCalculatorClsid,
              [] { return std::make_shared<RecordingCalculator>(); }),
        db_(nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
            [] { return std::make_shared<RecordingDatabase>(); }) {
    RecordingCalculator::calls.clear();
    RecordingCalculator::feedAnswer = 100;
    RecordingCalculator::speedAnswer = 1000;
  }
  ToolPtr Tool(const char* table, const char* measure,
               std::vector<std::pair<const char*, Variant>> props) {
    auto tool = CreateToolObject();
    SetToolProperty(tool, "CAM_ToolDBTable", Variant(table));
    SetToolProperty(tool, "Measure", Variant(measure));
    for (auto& [k, v] : props) SetToolProperty(tool, k, v);
    return tool;
  }
  com::ObjectFactory::ScopedRegistration calc_, db_;
};

TEST_F(FeedSpeedTest, TheCalculatorGetsTheToolInTheDrawingsUnit) {
  struct Case {
    const char* name;
    bool metric;
    const char* table;
    const char* measure;
    std::vector<std::pair<const char*, Variant>> props;
    double width;
    std::string unit, operation;
    double diameter, radialDepth, feedPerTooth;
    int32_t teeth;
  };
  const Case cases[] = {
      {"end mill mm, inch job",
       false,
       "FLAT_END_MILL",
       "mm",
       {{"Diameter", Variant(12.7)}, {"Flutes_#", Variant(int32_t{4})}},
       5,
       "in",
       "End milling",
       0.5,
       0.5,
       0,
       4},
      {"thread mill in, inch job",
       false,
       "THREAD_MILL",
       "in",
       {{"CAM_ToolPitch", Variant(20.0)}, {"Diameter", Variant(0.5)}},
       5,
       "in",
       "Threading",
       0.5,
       0.5,
       0.05,
       1},
      {"thread mill in, metric job",
       true,
       "THREAD_MILL",
       "in",
       {{"CAM_ToolPitch", Variant(20.0)}, {"Diameter", Variant(0.5)}},
       5,
       "mm",
       "Threading",
       12.7,
       12.7,
       1.27,
       1},
      {"drill in, metric job",
       true,
       "DRILL",
       "in",
       {{"Diameter", Variant(0.25)}, {"Flutes_#", Variant(int32_t{2})}},
       5,
       "mm",
       "Drilling",
       6.35,
       6.35,
       0,
       1},
      // An insert of unknown nose radius starts from 0.2 mm a revolution, not from the
      // drilling feed of the bar's diameter.
      {"turning, blank width 40",
       true,
       "LATHE_TURNING",
       "mm",
       {{"CAM_ToolWidth", Variant(0.4)}},
       40,
       "mm",
       "Turning",
       40,
       0.04,
       0.008 * 25.4,
       1},
      // 0.4 of its 0.8 mm nose radius, at most 0.3 mm (0.012 in).
      {"turning, nose radius 0.8 mm",
       true,
       "LATHE_TURNING",
       "mm",
       {{"CAM_ToolWidth", Variant(12.7)}, {"CAM_ToolCornerRadius", Variant(0.8)}},
       44,
       "mm",
       "Turning",
       44,
       1.27,
       0.012 * 25.4,
       1},
      {"turning, nose radius 1/64 in, inch job",
       false,
       "LATHE_TURNING",
       "in",
       {{"CAM_ToolWidth", Variant(0.5)}, {"CAM_ToolCornerRadius", Variant(1.0 / 64)}},
       1.75,
       "in",
       "Turning",
       1.75,
       0.05,
       0.4 / 64,
       1},
      // A threading insert turns at the bar's diameter.
      {"lathe thread, blank width 44",
       true,
       "LATHE_THREAD",
       "mm",
       {{"CAM_ToolPitch", Variant(1.5)}},
       44,
       "mm",
       "Threading,Turning",
       44,
       44,
       1.5,
       1},
  };
  for (const auto& c : cases) {
    NewDrawing(c.metric);
    RecordingCalculator::calls.clear();
    double feed = 0, speed = 0, power = 0;
    EXPECT_TRUE(CalcToolFeedSpeed(Tool(c.table, c.measure, c.props), "Carbon steels, Low carbon",
                                  150, false, feed, speed, power, c.width))
        << c.name;
    ASSERT_EQ(RecordingCalculator::calls.size(), 1u) << c.name;
    const auto& call = RecordingCalculator::calls[0];
    EXPECT_EQ(call.correction, 0.75) << c.name;
    EXPECT_EQ(call.oneOnly, 1) << c.name;
    EXPECT_EQ(call.unit, c.unit) << c.name;
    EXPECT_EQ(call.operation, c.operation) << c.name;
    EXPECT_NEAR(call.diameter, c.diameter, 1e-9) << c.name;
    EXPECT_NEAR(call.cutDepth, c.operation == "Turning" ? c.width : c.diameter, 1e-9) << c.name;
    EXPECT_NEAR(call.radialDepth, c.radialDepth, 1e-9) << c.name;
    EXPECT_NEAR(call.feedPerTooth, c.feedPerTooth, 1e-9) << c.name;
    EXPECT_EQ(call.teeth, c.teeth) << c.name;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(FeedSpeedTest, ATableWithoutPrimaryOperationSaysSoAndComputesNothing) {
  NewDrawing(true);
  double feed = 5, speed = 5, power = 5;
  EXPECT_FALSE(
      CalcToolFeedSpeed(Tool("NO_SUCH_TABLE", "mm", {}), "x", 100, true, feed, speed, power, 1));
  EXPECT_EQ(feed, 0);
  EXPECT_EQ(speed, 0);
  EXPECT_EQ(power, 0);
  EXPECT_TRUE(RecordingCalculator::calls.empty());
  ASSERT_EQ(BoxTexts(),
            std::vector<std::string>{"Feed/Speed calculation unavailable for this tool."});
  EXPECT_EQ(sink_->Boxes()[0].request.icon, ui::Icon::Information);
}

// Each read of the tool made to fail in turn: nothing is computed, the values are 0 for the
// caller to keep its own, and the user reads why. Read as nothing, a diameter of 0 or the
// tool material HSS would have sized the feed and speed of another tool.
TEST_F(FeedSpeedTest, AToolReadThatFailsComputesNothingAndSaysWhy) {
  NewDrawing(true);
  const ToolPtr tool = Tool("FLAT_END_MILL", "mm", {{"Diameter", Variant(10.0)}, {"Material", Variant("Carbide")}});
  double feed = 0, speed = 0, power = 0;
  int reads = 0;
  {
    com::faults::Scope counting;
    ASSERT_TRUE(CalcToolFeedSpeed(tool, "x", 100, false, feed, speed, power, 1));
    reads = com::faults::Counted()["tool read"];
  }
  ASSERT_GT(reads, 2);
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE("tool read " + std::to_string(n));
    RecordingCalculator::calls.clear();
    sink_->Clear();
    feed = speed = power = 5;
    {
      com::faults::Scope armed("tool read", n);
      EXPECT_FALSE(CalcToolFeedSpeed(tool, "x", 100, false, feed, speed, power, 1));
    }
    EXPECT_EQ(feed, 0);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(power, 0);
    EXPECT_TRUE(RecordingCalculator::calls.empty());
    const auto texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find(com::faults::InjectedText("tool read", n)), std::string::npos)
        << texts.back();
  }
}

TEST_F(FeedSpeedTest, WithoutAPartTheDefaultsAreUsed) {
  NewDrawing(true);
  double feed = 0, speed = 0, power = 0;
  CalcFeedSpeedForPart(Tool("FLAT_END_MILL", "mm", {{"Diameter", Variant(10.0)}}), nullptr, false,
                       feed, speed, power);
  ASSERT_EQ(RecordingCalculator::calls.size(), 1u);
  EXPECT_EQ(RecordingCalculator::calls[0].partMaterial, "Stainless steels, Martensitic");
  EXPECT_EQ(RecordingCalculator::calls[0].hardness, 200);
  // The width of the part a turning tool cuts: 5 without a part.
  CalcFeedSpeedForPart(Tool("LATHE_TURNING", "mm", {{"CAM_ToolWidth", Variant(0.4)}}), nullptr,
                       false, feed, speed, power);
  ASSERT_EQ(RecordingCalculator::calls.size(), 2u);
  EXPECT_EQ(RecordingCalculator::calls[1].diameter, 5);
}

TEST_F(FeedSpeedTest, AFeedAboveTheMachinesLimitIsLowered) {
  NewDrawing(true);
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
  ASSERT_TRUE(
      SetToolSetProperty(JobStoreGetToolSet(store), "CAM_MaxFeed_XY", Variant(500.0), false));
  RecordingCalculator::feedAnswer = 2000;
  for (bool show : {true, false}) {
    sink_->Clear();
    double feed = 0, speed = 0, power = 0;
    CalcToolFeedSpeed(Tool("FLAT_END_MILL", "mm", {{"Diameter", Variant(10.0)}}), "x", 100, show,
                      feed, speed, power, 1);
    EXPECT_EQ(feed, 500) << show;
    EXPECT_EQ(BoxTexts().size(), show ? 1u : 0u) << show;
  }
}

// The machine's Z limit holds the feed of a drill, not that of an end mill, whose Z feed is
// none, nor that of a turning tool. A thread mill's Z feed is its feed, lowered with it.
TEST_F(FeedSpeedTest, TheZLimitChecksTheFeedOfOnlyTheKindsThatFeedInZ) {
  NewDrawing(true);
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
  auto set = JobStoreGetToolSet(store);
  ASSERT_TRUE(SetToolSetProperty(set, "CAM_MaxFeed_XY", Variant(10000.0), false));
  RecordingCalculator::feedAnswer = 100;
  struct Case {
    const char* table;
    std::vector<std::pair<const char*, Variant>> props;
    double zLimit;
    size_t boxes;
    double feed;
  } cases[] = {
      {"FLAT_END_MILL", {{"Diameter", Variant(10.0)}}, 50, 0, 100},
      // The end mill's Z feed is checked as 1e-07: above a limit that the checker's four
      // decimals see as 0, within the least one they see.
      {"FLAT_END_MILL", {{"Diameter", Variant(10.0)}}, 0.00001, 1, 100},
      {"FLAT_END_MILL", {{"Diameter", Variant(10.0)}}, 0.0001, 0, 100},
      {"DRILL", {{"Diameter", Variant(6.0)}}, 50, 1, 50},
      {"THREAD_MILL", {{"CAM_ToolPitch", Variant(1.0)}, {"Diameter", Variant(10.0)}}, 50, 1, 50},
      {"LATHE_TURNING", {{"CAM_ToolWidth", Variant(0.4)}}, 50, 0, 100},
      // The first of two operations decides.
      {"TWO_OPERATIONS", {{"Diameter", Variant(10.0)}}, 50, 0, 100},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetToolSetProperty(set, "CAM_MaxFeed_Z", Variant(c.zLimit), false));
    sink_->Clear();
    double feed = 0, speed = 0, power = 0;
    CalcToolFeedSpeed(Tool(c.table, "mm", c.props), "x", 100, true, feed, speed, power, 40);
    EXPECT_EQ(BoxTexts().size(), c.boxes) << c.table << " " << c.zLimit;
    EXPECT_DOUBLE_EQ(feed, c.feed) << c.table << " " << c.zLimit;
  }
  // The X/Y limit holds the feed of a tool whose table names two operations.
  ASSERT_TRUE(SetToolSetProperty(set, "CAM_MaxFeed_XY", Variant(40.0), false));
  double feed = 0, speed = 0, power = 0;
  CalcToolFeedSpeed(Tool("TWO_OPERATIONS", "mm", {{"Diameter", Variant(10.0)}}), "x", 100, false,
                    feed, speed, power, 40);
  EXPECT_EQ(feed, 40);
  ASSERT_FALSE(RecordingCalculator::calls.empty());
  EXPECT_EQ(RecordingCalculator::calls.back().operation, "End milling,Slit milling");
}

// The real calculator and tool database against the machine's limit.
class RealFeedSpeedTest : public DialogsTest {};

TEST_F(RealFeedSpeedTest, AFeedAboveTheMachinesLimitIsLoweredAndSaidOnceWhenShown) {
  NewDrawing(true);
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
  ASSERT_TRUE(SetToolSetProperty(JobStoreGetToolSet(store), "CAM_MaxFeed_XY", Variant(1.0), false));
  // The calculator's dialog, when shown, is accepted as it opens.
  auto runner = ncfeedcalc::SetCalculatorDialogRunner(
      [](ncfeedcalc::CFeedSpeedCalc& calc, const std::string&, const std::string&, bool,
         std::string&) { return calc.Calculate(); });
  for (bool show : {true, false}) {
    sink_->Clear();
    auto tool = CreateToolObject();
    SetToolProperty(tool, "CAM_ToolDBTable", Variant("FLAT_END_MILL"));
    SetToolProperty(tool, "Measure", Variant("mm"));
    SetToolProperty(tool, "Diameter", Variant(10.0));
    SetToolProperty(tool, "Flutes_#", Variant(int32_t{4}));
    double feed = 0, speed = 0, power = 0;
    EXPECT_TRUE(
        CalcToolFeedSpeed(tool, "Carbon steels, Low carbon", 150, show, feed, speed, power, 1))
        << show;
    EXPECT_GT(speed, 0) << show;
    EXPECT_EQ(feed, 1) << show;
    EXPECT_EQ(
        BoxTexts(),
        show
            ? std::vector<
                  std::string>{"Feed/Speed values should not exceed max values from machine setup."}
            : std::vector<std::string>{})
        << show;
  }
  ncfeedcalc::SetCalculatorDialogRunner(runner);
}

// A carbide threading insert on the Ø44 bar, in low-carbon steel: half the carbide turning
// speed (275 ft/min) lowered by the calculator's correction (0.75), not the 20 ft/min of an
// HSS tap, and a feed of its pitch a revolution.
TEST_F(RealFeedSpeedTest, ACarbideThreadingInsertTurnsFromItsCarbideTurningSpeed) {
  NewDrawing(true);
  auto tool = CreateToolObject();
  SetToolProperty(tool, "CAM_ToolDBTable", Variant("LATHE_THREAD"));
  SetToolProperty(tool, "Measure", Variant("mm"));
  SetToolProperty(tool, "CAM_Material", Variant("Coated carbide"));
  SetToolProperty(tool, "CAM_ToolPitch", Variant(1.5));
  double feed = 0, speed = 0, power = 0;
  ASSERT_TRUE(CalcToolFeedSpeed(tool, "Carbon steels, Low carbon", 150, false, feed, speed, power, 44));
  constexpr double kPi = 3.14159265358979;
  const double metresPerMinute = 275 * 0.5 * 0.75 * 0.3048;
  EXPECT_NEAR(speed, metresPerMinute * 1000 / (kPi * 44), 1e-6 * speed);
  EXPECT_NEAR(feed, 1.5 * speed, 1e-6 * feed);
}

}  // namespace
}  // namespace opdialogs::test
