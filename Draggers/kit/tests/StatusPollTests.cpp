// Status polls: the contour form on the scripted host, the operation and lathe forms on
// jobs built through the job store; polls only read, and a drawing that is missing or a
// value that cannot be read disables the entry without an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "HostUi.h"
#include "KitFixture.h"
#include "KitJob.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "StatusPolls.h"

namespace cmdkit::testing {
namespace {

using host::testing::Snapshot;

struct Status {
  bool enabled = false, checked = false;
};

class ContourForm : public KitFixture {
 protected:
  Status Poll() {
    Status s{true, true};
    Command().UpdateToolStatus(host.App().Tools().Find(kKitTestPath), s.enabled, s.checked);
    return s;
  }
};

TEST_F(ContourForm, EnabledWithAGraphicInModelSpace) {
  EXPECT_TRUE(Poll().enabled);
  NewDrawing();
  EXPECT_FALSE(Poll().enabled);  // an empty drawing
}

TEST_F(ContourForm, AViewOutsideModelSpaceEndsTheRunAndUnchecks) {
  ASSERT_TRUE(host.Run(kKitTestPath));
  EXPECT_TRUE(Poll().checked);
  drawing->Properties().Set("TileMode", int16_t{0});
  const Status s = Poll();
  EXPECT_FALSE(s.enabled);
  EXPECT_FALSE(s.checked);
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(host.Entries("disconnect").size(), 1u);
}

TEST_F(ContourForm, WithoutADrawingDisabledAndNoError) {
  ASSERT_TRUE(host.CloseDrawing(drawing));
  ASSERT_EQ(host.App().ActiveDrawing(), nullptr);
  const Status s = Poll();
  EXPECT_FALSE(s.enabled);
  EXPECT_FALSE(s.checked);
  EXPECT_TRUE(host.Entries("error").empty());
  EXPECT_TRUE(host.Entries("box").empty());
}

TEST_F(ContourForm, UndoIsRefusedAndCancelFalseOnlyAnswers) {
  ASSERT_TRUE(host.Run(kKitTestPath));
  host.ClearLog();
  bool allows = true;
  Command().UpdateUndo(allows);
  EXPECT_FALSE(allows);
  bool doIt = false, canCancel = false;
  Command().Cancel(doIt, canCancel);
  EXPECT_TRUE(canCancel);
  EXPECT_FALSE(doIt);
  EXPECT_TRUE(Command().Running());
  EXPECT_TRUE(host.Lines().empty());
}

// The operation and lathe forms read the job store, which works on the active drawing of
// the process's application.
class JobForms : public ::testing::Test {
 protected:
  void SetUp() override {
    app = host::Application::Instance();
    d = app->NewDrawing();
    d->Properties().Set("TileMode", int16_t{1});
  }
  void TearDown() override {
    for (auto open : std::vector(app->Drawings())) app->CloseDrawing(open);
  }
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> d;
};

TEST_F(JobForms, EachMissingPieceOfTheJobDisables) {
  struct Case {
    const char* name;
    KitJob job;
    bool operation, lathe;
  };
  const Case cases[] = {
      {"a milling job", {}, true, false},
      {"a lathe job", {.controlKind = 1}, false, true},
      {"no tool set", {.tools = -1}, false, false},
      {"a tool set without tools", {.tools = 0}, false, false},
      {"no part", {.part = false}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    BuildKitJob(*d, c.job);
    EXPECT_EQ(PollStatus(StatusForm::Operation, app).enabled, c.operation);
    EXPECT_EQ(PollStatus(StatusForm::Lathe, app).enabled, c.lathe);
  }
}

TEST(JobReadingsRule, AnUnreadableValueDisables) {
  const JobReadings readable{0, 2, 1, std::nullopt};
  EXPECT_TRUE(JobAllowsOperation(readable, StatusForm::Operation));
  const JobReadings noCount{0, 2, std::nullopt, std::nullopt},
      noKind{std::nullopt, 2, 1, std::nullopt}, noTools{0, std::nullopt, 1, std::nullopt};
  for (const auto& job : {noCount, noKind, noTools}) EXPECT_FALSE(JobAllowsOperation(job, StatusForm::Operation));
}

TEST_F(JobForms, OutsideModelSpaceOrWithoutADrawingDisabled) {
  BuildKitJob(*d, {});
  d->Properties().Set("TileMode", int16_t{0});
  const StatusAnswer outside = PollStatus(StatusForm::Operation, app);
  EXPECT_FALSE(outside.enabled);
  EXPECT_TRUE(outside.endRun);
  TearDown();
  const StatusAnswer none = PollStatus(StatusForm::Operation, app);
  EXPECT_FALSE(none.enabled);
  EXPECT_FALSE(none.endRun);
  SetUp();
}

// The error lines the host shows, as a window's error pane does.
class ErrorLines : public host::IHostUi {
 public:
  void OnError(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// A job value the poll cannot read (a control kind that holds no number): the entries stay
// greyed, and the user reads why, once while the polls keep failing.
TEST_F(JobForms, AFailedReadingIsToldWithItsCauseOnce) {
  BuildKitJob(*d, {});
  ErrorLines ui;
  app->SetHostUi(&ui);
  const std::shared_ptr<void> detach(nullptr, [this](void*) { app->SetHostUi(nullptr); });
  ASSERT_TRUE(PollStatus(StatusForm::Operation, app).enabled);
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  ASSERT_NE(store, nullptr);
  const auto toolSet = store->GetToolSet()->GetGraphic();
  const com::Variant kind = toolSet->GetProperty("CAM_CNCControlKind");
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    toolSet->SetProperty("CAM_CNCControlKind", com::Variant("a mill"));
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(PollStatus(StatusForm::Operation, app).enabled);
      EXPECT_FALSE(PollStatus(StatusForm::Lathe, app).enabled);
    }
    ASSERT_EQ(ui.lines.size(), static_cast<size_t>(round));
    EXPECT_NE(ui.lines.back().find("the CAM entries stay disabled: the job cannot be read"), std::string::npos)
        << ui.lines.back();
    EXPECT_NE(ui.lines.back().find("a mill"), std::string::npos) << ui.lines.back();
    // A poll that reads the job again clears it, so that the next failure is told again.
    toolSet->SetProperty("CAM_CNCControlKind", kind);
    EXPECT_TRUE(PollStatus(StatusForm::Operation, app).enabled);
  }
}

TEST_F(JobForms, AHundredPollsLeaveTheDrawingAsItWas) {
  BuildKitJob(*d, {.lines = 3});
  const std::string before = Snapshot(*d);
  const auto lastRecord = d->LastUndoRecord();  // the job's own
  for (int i = 0; i < 100; ++i)
    for (auto form : {StatusForm::Contour, StatusForm::Operation, StatusForm::Lathe}) PollStatus(form, app);
  EXPECT_TRUE(Snapshot(*d) == before);
  EXPECT_EQ(d->LastUndoRecord(), lastRecord);
  EXPECT_FALSE(d->IsUndoRecordOpen());
}

}  // namespace
}  // namespace cmdkit::testing
