// The calculator command: what Exec receives for each job set-up.
#include <gtest/gtest.h>

#include "Calculator.h"
#include "NcToolDb.h"
#include "NcToolDbUi.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "StoreFixture.h"

namespace ncpanel {
namespace {

using com::Variant;

// The factory makes the calculator, so a test holds no pointer to it; what Exec received is kept
// here for the test to read after the command returns.
std::vector<Variant> g_exec;
// Tells a call that was never made from one whose arguments are still in g_exec from an earlier
// step.
int g_execCalls = 0;

class RecordingCalculator : public com::Object {
 public:
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name != "Exec") return com::Object::Invoke(name, kind, args);
    ++g_execCalls;
    // A copy of the whole list, so the values stay readable once the caller's arguments are gone;
    // a second Exec replaces the first.
    g_exec = args;
    return Variant(true);
  }
};

// A calculator that cannot open, as one whose window fails.
class FailingCalculator : public com::Object {
 public:
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name != "Exec") return com::Object::Invoke(name, kind, args);
    // The second argument is the cause that the message box test looks for, word for word; a
    // change here must be made there too.
    throw com::ComError(com::E_FAIL, "the calculator's window cannot be made", "NcFeedCalc");
  }
};

// Primary operation by table name: "thread_mill" threads, "drill" drills, "turn" turns.
class StandInToolDb : public com::Object {
 public:
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "OpenDefaultDataBase") return {};
    if (name == "GetPrimaryOpByTable") {
      const std::string table = args.at(0).ToString();
      // The answer goes back twice, written into the caller's second argument and as the result,
      // so a caller may read either. A call with fewer than two arguments throws from at().
      args.at(1) = Variant(table == "thread_mill" ? "Threading"
                           : table == "drill"     ? "Drilling"
                           : table == "turn"      ? "Turning"
                                                  : "");
      return args[1];
    }
    return com::Object::Invoke(name, kind, args);
  }
};

class CalculatorTest : public jobstore::testing::StoreTest {
 protected:
  CalculatorTest() {
    auto& factory = com::ObjectFactory::Instance();
    factory.Unregister(ncfeedcalc::kCalculatorProgId);
    factory.Unregister(jobstore::kToolDbProgId);
    factory.Register<RecordingCalculator>(ncfeedcalc::kCalculatorProgId,
                                          ncfeedcalc::kCalculatorClsid);
    factory.Register<StandInToolDb>(jobstore::kToolDbProgId, jobstore::kToolDbClsid);
    g_exec.clear();
    g_execCalls = 0;
  }
  ~CalculatorTest() override {
    com::ObjectFactory::Instance().Unregister(ncfeedcalc::kCalculatorProgId);
    com::ObjectFactory::Instance().Unregister(jobstore::kToolDbProgId);
  }
  // 1 stands for an inch drawing and 2 for a millimetre one; it is set before the command runs.
  void Units(int32_t system) { d_->Properties().Set("$LUNITSYS", Variant(system)); }
  // A selected tool of the given table with its unit and extra properties.
  void SelectTool(const char* table, const char* measure,
                  std::vector<std::pair<const char*, Variant>> props) {
    // The tool set is reused when there is one, so a test may call this in a loop: the same first
    // tool is overwritten, and a property not passed again keeps its earlier value.
    auto ts = store_->GetToolSet() ? store_->GetToolSet() : AddToolSet();
    auto tool = ts->GetToolByPosition(1);
    tool->SetPropByName("CAM_ToolDBTable", Variant(table));
    tool->SetPropByName("Measure", Variant(measure));
    for (auto& [k, v] : props) tool->SetPropByName(k, v);
    ts->SelectToolByPosition(1);
  }
  // at() throws when Exec was not called or sent fewer arguments, so the test fails instead of
  // reading past the end.
  double Arg(size_t i) const { return g_exec.at(i).ToDouble(); }
};

TEST_F(CalculatorTest, NoPartNoToolInch) {
  Units(1);
  OpenFeedSpeedCalculator(store_);
  ASSERT_EQ(g_execCalls, 1);
  // Seventeen arguments are counted, but only the first thirteen are compared below.
  ASSERT_EQ(g_exec.size(), 17u);
  const std::vector<Variant> expected{
      Variant(0.75),  Variant(int32_t{1}),    Variant(int32_t{0}),
      Variant("in"),  Variant("End milling"), Variant("HSS"),
      Variant(1.0),   Variant(int32_t{4}),    Variant("Stainless steels, Martensitic"),
      Variant(200.0), Variant(1.0),           Variant(1.0),
      Variant(0.0)};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(g_exec[i], expected[i]) << i;
}

// A pitch of 20 on an inch tool is 20 threads per inch: 1/20 = 0.05 in an inch drawing, and 0.05 *
// 25.4 = 1.27 in a millimetre one. A zero or empty pitch must give 0, not a division by zero. The
// tooth count stays 1 although the tool has three flutes.
TEST_F(CalculatorTest, ThreadingPitchAndTeeth) {
  struct Case {
    int32_t units;
    Variant pitch;
    double feedPerTooth;
  };
  for (const Case& c : {Case{2, Variant(20.0), 1.27}, Case{1, Variant(20.0), 0.05},
                        Case{2, Variant(0.0), 0.0}, Case{2, Variant(), 0.0}}) {
    SCOPED_TRACE(c.units);
    Units(c.units);
    SelectTool("thread_mill", "in", {{"CAM_ToolPitch", c.pitch}, {"Flutes_#", Variant(3.0)}});
    OpenFeedSpeedCalculator(store_);
    EXPECT_NEAR(Arg(12), c.feedPerTooth, 1e-12);
    EXPECT_EQ(g_exec.at(7).ToI4(), 1);
    EXPECT_EQ(g_exec.at(4), Variant("Threading"));
  }
}

// With a blank width of 0, arguments 6 and 10 both come out as 100 in a millimetre drawing.
TEST_F(CalculatorTest, TurningToolInAMillimetreDrawingWithoutABlankWidth) {
  Units(2);
  AddPart()->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(0.0));
  store_->SelectPartByID(store_->GetPartByInd(0)->ID(), true);
  SelectTool("turn", "mm", {});
  OpenFeedSpeedCalculator(store_);
  EXPECT_EQ(Arg(6), 100.0);
  EXPECT_EQ(Arg(10), 100.0);
  EXPECT_EQ(Arg(11), 1.0);
}

TEST_F(CalculatorTest, DrillingKeepsOneTooth) {
  Units(2);
  SelectTool("drill", "mm", {{"Flutes_#", Variant(3.0)}});
  OpenFeedSpeedCalculator(store_);
  EXPECT_EQ(g_exec.at(7).ToI4(), 1);
}

TEST_F(CalculatorTest, WithoutServers) {
  Units(2);
  // Without the database the table name cannot be turned into an operation, so even a thread mill
  // goes out as end milling.
  com::ObjectFactory::Instance().Unregister(jobstore::kToolDbProgId);
  SelectTool("thread_mill", "in", {{"CAM_ToolPitch", Variant(20.0)}});
  OpenFeedSpeedCalculator(store_);
  EXPECT_EQ(g_exec.at(4), Variant("End milling"));  // the defaults without a database
  EXPECT_EQ(Arg(6), 10.0);
  com::ObjectFactory::Instance().Unregister(ncfeedcalc::kCalculatorProgId);
  // The call above has already raised the count; from zero, the last check proves that no Exec
  // followed the removal of the calculator.
  g_execCalls = 0;
  EXPECT_NO_THROW(OpenFeedSpeedCalculator(store_));
  EXPECT_EQ(g_execCalls, 0);
}

// The calculator the user asked for that cannot open says why, and nothing is thrown into
// the palette's command.
TEST_F(CalculatorTest, ACalculatorThatCannotOpenSaysWhy) {
  auto& factory = com::ObjectFactory::Instance();
  // The fixture has registered the recording calculator under this ProgID; it has to go before the
  // failing one takes its place.
  factory.Unregister(ncfeedcalc::kCalculatorProgId);
  factory.Register<FailingCalculator>(ncfeedcalc::kCalculatorProgId, ncfeedcalc::kCalculatorClsid);
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  EXPECT_NO_THROW(OpenFeedSpeedCalculator(store_));
  const auto boxes = sink->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text,
            "The feed and speed calculator cannot open: the calculator's window cannot be made");
}

}  // namespace
}  // namespace ncpanel
