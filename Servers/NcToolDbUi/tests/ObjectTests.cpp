// The dialogs object and its module: one database per process, the cutting context of a
// selection, the query and blank size handed to the dialog, one object for every creation.
#include <gtest/gtest.h>

#include <limits>

#include "FaultInjection.h"
#include "NcToolDbUiObj.h"
#include "ToolDbBridge.h"
#include "ToolDbUiFixture.h"

namespace nctooldbui {
namespace {

using com::Variant;
// Drives the dialogs object without showing a dialog: the fixture installs a runner that stores
// the inputs of each selection and can answer with a tool. A run takes over the cutting context
// even if it then fails for lack of a database, so the context can change without a selection. The
// query and the blank size are settled from the tool set and the part before the runner is called,
// and an empty runs_ therefore means that the selection stopped earlier. The database has to be
// set before a run can succeed, and it can be set only once.
constexpr double kMax = std::numeric_limits<double>::max();

class ObjectTest : public testing::JobAndDbTest {
 protected:
  ObjectTest() {
    // The runner captures this fixture, so the destructor has to put the previous one back.
    // Otherwise a later selection would call into a destroyed object.
    previous_ = SetToolSelectionRunner([this](CNcToolDbUiObj&, const ToolSelectionInputs& in) {
      runs_.push_back(in);
      // Writes through to the caller's tool. With no answer set, the caller's tool stays as it
      // was, as after a selection that chose nothing.
      if (in.tool && answer_) *in.tool = answer_;
    });
  }
  ~ObjectTest() override { SetToolSelectionRunner(previous_); }

  // A run with the palette's arguments but for the ones a test names.
  void Run(CNcToolDbUiObj& obj, const jobstore::CAMToolSetPtr& toolSet, const std::string* query,
           double blank, const std::string* material = nullptr, double hardness = -1,
           double maxFeed = -1, double maxZFeed = -1, double maxSpeed = -1) {
    // The chosen tool is dropped here. Tests that look at it call RunToolSelection themselves.
    jobstore::CAMToolPtr tool;
    obj.RunToolSelection(toolSet, tool, 0, 0, material, hardness, 1, 1, 1, maxFeed, maxZFeed,
                         maxSpeed, query, blank);
  }
  // Also checks the code and the source of the error, so a test need only compare the text. The
  // words "no failure" make a missing error show up in that comparison. Only a ComError is caught.
  std::string FailureOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_FAIL);
      EXPECT_EQ(e.Source(), kToolDbUiProgId);
      return e.Description();
    }
    return "no failure";
  }

  ToolSelectionRunner previous_;
  std::vector<ToolSelectionInputs> runs_;
  jobstore::CAMToolPtr answer_;
};

TEST_F(ObjectTest, DatabaseIsTakenOnceAndLoadsTheProfile) {
  CNcToolDbUiObj obj;
  // Refusing null does not use up the single chance to set the database: the next call with a real
  // one succeeds.
  EXPECT_EQ(FailureOf([&] { obj.SetNcToolDb(nullptr); }), kToolDbUiError);
  EXPECT_EQ(obj.ToolDatabase(), nullptr);
  obj.SetNcToolDb(db_);
  EXPECT_EQ(obj.ToolDatabase(), db_);
  // One record per table of the database.
  EXPECT_EQ(obj.Profile().m_TabInfoMap.size(), 4u);
  EXPECT_TRUE(obj.Profile().m_TabInfoMap.count("FLAT_END_MILL"));
  auto other = std::make_shared<testing::FixtureDb>(paths_);
  EXPECT_EQ(FailureOf([&] { obj.SetNcToolDb(other); }), kToolDbUiError);
  // Even the database already held is refused a second time.
  EXPECT_EQ(FailureOf([&] { obj.SetNcToolDb(db_); }), kToolDbUiError);
  EXPECT_EQ(obj.ToolDatabase(), db_);
  Run(obj, nullptr, nullptr, -1);
  EXPECT_EQ(runs_.size(), 1u);
}

TEST_F(ObjectTest, WithoutDatabaseTheRunFailsButTakesTheContext) {
  CNcToolDbUiObj obj;
  EXPECT_EQ(obj.Context().MachineMaxFeed, kMax);
  const std::string steel = "Alloy steels";
  jobstore::CAMToolPtr tool;
  // One call with odd values in every place. The hardness and the factors are stored as they come,
  // even when negative, while a limit counts only above 0: the feed becomes 1200, and the Z feed
  // of 0 and the speed of -3 leave theirs unlimited.
  EXPECT_EQ(FailureOf([&] {
              obj.RunToolSelection(nullptr, tool, 0, 0, &steel, -5, -1, 0.5, -2, 1200, 0, -3,
                                   nullptr, -1);
            }),
            kToolDbUiError);
  EXPECT_TRUE(runs_.empty());
  // A reference, so the checks after the second run see the updated context.
  const ToolSelectionContext& c = obj.Context();
  EXPECT_EQ(c.StockMaterial, steel);
  EXPECT_EQ(c.Hardness, -5);
  EXPECT_EQ(c.MachineSpeedOver, -1);
  EXPECT_EQ(c.MachineFeedOver, 0.5);
  EXPECT_EQ(c.MachineZFeedOver, -2);
  EXPECT_EQ(c.MachineMaxFeed, 1200);
  EXPECT_EQ(c.MachineMaxZFeed, kMax);
  EXPECT_EQ(c.MachineMaxSpeed, kMax);
  // The limit has to reach the checker as well as the context, because the two are read
  // separately.
  EXPECT_EQ(obj.FeedSpeedChecker().m_dMaxFeed, 1200);

  // Limits of 0 or less and a null material keep the earlier ones.
  EXPECT_EQ(FailureOf([&] {
              obj.RunToolSelection(nullptr, tool, 0, 0, nullptr, 150, 1, 1, 1, 0, 300, 8000,
                                   nullptr, -1);
            }),
            kToolDbUiError);
  EXPECT_EQ(c.StockMaterial, steel);
  EXPECT_EQ(c.Hardness, 150);
  EXPECT_EQ(c.MachineMaxFeed, 1200);
  EXPECT_EQ(c.MachineMaxZFeed, 300);
  EXPECT_EQ(c.MachineMaxSpeed, 8000);
  EXPECT_EQ(obj.FeedSpeedChecker().GetMachineMaxSpeed(), 8000);
}

TEST_F(ObjectTest, NoLimitGivenLeavesTheToolSetLimitsToTheChecker) {
  auto toolSet = AddToolSet();
  toolSet->SetPropertyByName("CAM_MaxSpeed", Variant(6000.0));
  toolSet->SetPropertyByName("CAM_MaxFeed_XY", Variant(900.0));
  CNcToolDbUiObj obj;
  obj.SetNcToolDb(db_);
  Run(obj, toolSet, nullptr, -1);
  // The run gave no limits, so the checker answers with those of the tool set.
  EXPECT_EQ(obj.FeedSpeedChecker().GetMachineMaxSpeed(), 6000);
  EXPECT_EQ(obj.FeedSpeedChecker().GetMachineMaxFeed(), 900);
  Run(obj, toolSet, nullptr, -1, nullptr, -1, 500);
  // A limit given by the caller comes before the tool set's 900. The speed was not given and still
  // comes from the tool set.
  EXPECT_EQ(obj.FeedSpeedChecker().GetMachineMaxFeed(), 500);
  EXPECT_EQ(obj.FeedSpeedChecker().GetMachineMaxSpeed(), 6000);
}

TEST_F(ObjectTest, ControlKindPicksTheQueryAndTheFirstPartTheBlank) {
  auto toolSet = AddToolSet();
  auto part = AddPart();
  part->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(40.0));
  CNcToolDbUiObj obj;
  obj.SetNcToolDb(db_);
  const std::string other = "Q_OTHER";
  struct Case {
    Variant kind;
    const char* query;
  } cases[] = {
      {Variant(int32_t{1}), kLatheToolTypesQuery},
      {Variant(int32_t{0}), kMillToolTypesQuery},
      {Variant(int32_t{2}), ""},
  };
  // Kind 1 picks the lathe query and kind 0 the mill query, while 2 gives an empty one. The
  // caller's Q_OTHER is passed over in all three rows, and the part's width of 40 replaces the
  // 12.5.
  for (const auto& c : cases) {
    toolSet->SetPropertyByName("CAM_CNCControlKind", c.kind);
    runs_.clear();
    Run(obj, toolSet, &other, 12.5);
    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runs_[0].query, c.query) << c.kind.ToString();
    EXPECT_EQ(runs_[0].blankSize, 40.0);
  }
  // Without a tool set the caller's query and blank stand.
  runs_.clear();
  Run(obj, nullptr, &other, 12.5);
  Run(obj, nullptr, nullptr, 12.5);
  ASSERT_EQ(runs_.size(), 2u);
  EXPECT_EQ(runs_[0].query, "Q_OTHER");
  EXPECT_EQ(runs_[0].blankSize, 12.5);
  // A null query reaches the dialog as an empty text.
  EXPECT_EQ(runs_[1].query, "");
}

// Every read of the tool set and the part the selection makes, failed in turn, fails the
// selection with its cause before it is shown, rather than offering the tools of every
// machine kind or the caller's blank size.
TEST_F(ObjectTest, AToolSetOrPartReadThatFailsFailsTheSelection) {
  auto toolSet = AddToolSet();
  toolSet->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  AddPart()->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(40.0));
  CNcToolDbUiObj obj;
  obj.SetNcToolDb(db_);
  int reads = 0;
  {
    com::faults::Scope counting;
    Run(obj, toolSet, nullptr, -1);
    // A run without a fault counts the store reads, so the loop below can fail each one in turn.
    // It must be the same call as the one in the loop, or the numbers would not match.
    reads = com::faults::Counted()["store read"];
  }
  ASSERT_EQ(runs_.size(), 1u);
  // With a count of 0 the loop would check nothing and the test would still pass.
  ASSERT_GE(reads, 2);  // the control kind and the blank width at least
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE(n);
    runs_.clear();
    com::faults::Scope armed("store read", n);
    try {
      Run(obj, toolSet, nullptr, -1);
      ADD_FAILURE() << "the selection ran";
    } catch (const com::ComError& e) {
      EXPECT_NE(e.Description().find(com::faults::InjectedText("store read", n)), std::string::npos)
          << e.Description();
    }
    // The failure must come before the runner is called, so that no dialog opens on a wrong query
    // or blank size.
    EXPECT_TRUE(runs_.empty());
  }
}

TEST_F(ObjectTest, MissingBlankWidthKeepsTheArgument) {
  auto toolSet = AddToolSet();
  CNcToolDbUiObj obj;
  obj.SetNcToolDb(db_);
  Run(obj, toolSet, nullptr, 12.5);  // no part at all
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  store_->InsertPart(part);
  // Makes sure that a new part really has no width, since a default value there would defeat the
  // check on 7.0.
  ASSERT_TRUE(part->GetPropertyByName("CAM_PartBlankBodyWidth").IsEmpty());
  Run(obj, toolSet, nullptr, 7.0);
  ASSERT_EQ(runs_.size(), 2u);
  EXPECT_EQ(runs_[0].blankSize, 12.5);
  EXPECT_EQ(runs_[1].blankSize, 7.0);
}

TEST_F(ObjectTest, RecordingRunnerReceivesTheInputsAndFillsTheTool) {
  CNcToolDbUiObj obj;
  obj.SetNcToolDb(db_);
  answer_ = NewTool(5, "Flat End Mill", 6.0);
  jobstore::CAMToolPtr tool;
  const std::string query = "Q_MILL_TOOLTYPES";
  // The two numbers differ, so a mix-up of the list and the owner would show. Without a tool set
  // the query and the blank size pass through as given.
  obj.RunToolSelection(nullptr, tool, 4711, 815, nullptr, 200, 1, 1, 1, -1, -1, -1, &query, 33.0);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].toolsSetList, 4711);
  EXPECT_EQ(runs_[0].owner, 815);
  EXPECT_EQ(runs_[0].query, query);
  EXPECT_EQ(runs_[0].blankSize, 33.0);
  EXPECT_EQ(tool, answer_);
}

TEST_F(ObjectTest, WithoutADialogTheRunSaysSo) {
  CNcToolDbUiObj obj;
  obj.SetNcToolDb(db_);
  // Null stands for a process without a dialog. The call hands back the runner it replaced, which
  // is put in again at the end.
  auto recorder = SetToolSelectionRunner(nullptr);
  jobstore::CAMToolPtr tool;
  try {
    obj.RunToolSelection(nullptr, tool, 0, 0, nullptr, -1, 1, 1, 1, -1, -1, -1, nullptr, -1);
    ADD_FAILURE() << "no failure";
  } catch (const com::ComError& e) {
    // The code differs from the E_FAIL that FailureOf expects, so the error is caught by hand
    // here.
    EXPECT_EQ(e.Hr(), com::E_NOTIMPL);
  }
  SetToolSelectionRunner(recorder);
}

TEST_F(ObjectTest, AnswersByName) {
  CNcToolDbUiObj obj;
  std::vector<Variant> set{Variant(std::static_pointer_cast<com::Object>(db_))};
  obj.Invoke("SetNcToolDb", com::InvokeKind::Method, set);
  EXPECT_EQ(obj.ToolDatabase(), db_);
  answer_ = NewTool(3, "Twist Drill", 5.0);
  // The values stand in the order of RunToolSelection's parameters. The two empty ones at the
  // front are the tool set and the tool, neither of them given.
  std::vector<Variant> run{
      Variant(),     Variant(),     Variant(int32_t{0}), Variant(int32_t{0}), Variant("Brass"),
      Variant(90.0), Variant(1.0),  Variant(1.0),        Variant(1.0),        Variant(-1.0),
      Variant(-1.0), Variant(-1.0), Variant("Q_X"),      Variant(5.0)};
  obj.Invoke("RunToolSelection", com::InvokeKind::Method, run);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].query, "Q_X");
  EXPECT_EQ(obj.Context().StockMaterial, "Brass");
  // The chosen tool comes back in the second argument, so that place serves for output as well as
  // input.
  EXPECT_EQ(run[1].ObjectRef(), answer_);
}

TEST(ToolDbUiModule, OneObjectForEveryCreationAndOwnTexts) {
  RegisterNcToolDbUi();
  auto& factory = com::ObjectFactory::Instance();
  // The versioned name, the version-independent name and the class id must all lead to the same
  // object, so that a database set through one is there for the others.
  auto a = factory.Create(kToolDbUiProgId);
  auto b = factory.Create(kToolDbUiVersionIndependentProgId);
  auto c = factory.Create(kToolDbUiClsid);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_NE(std::dynamic_pointer_cast<INcToolDbUiObj>(a), nullptr);
  EXPECT_EQ(ToolDbUiString(kStrAbsent), "Absent");
  EXPECT_EQ(ToolDbUiString(kStrApplicationTitle), "Kelvor CAM");
  std::string text = "unchanged";
  EXPECT_TRUE(LoadLangString(text, 57349));
  EXPECT_EQ(text, "Absent");
  EXPECT_FALSE(LoadLangString(text, 1));
  // A failed lookup leaves the caller's text as it was, here the one loaded just before.
  EXPECT_EQ(text, "Absent");
}

}  // namespace
}  // namespace nctooldbui
