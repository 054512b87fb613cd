// The operation committer on the example pocket job: one undo step that makes, numbers,
// selects and announces the operation; and every failure, wherever it happens, leaving
// the drawing as it was with no record and the count unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ComError.h"
#include "CommitOperation.h"
#include "HostBuilders.h"
#include "ObjectFactory.h"
#include "PocketJob.h"

namespace cmdkit {
namespace {

using com::Variant;
using testing::MakePocketJob;
using testing::PocketJob;
using testing::PocketRequest;

// The palette's event site for the test's lifetime: each call it hears as "Name(a, b)".
class SiteLog {
 public:
  // The factory's function captures calls_, so each Site it makes writes to the one list this
  // object reads back through Calls().
  SiteLog()
      : registration_("NcPanel.DataStoreEventsSite", "{42B4C5BD-97C6-4411-84F5-67406EC9CB08}",
                      [calls = calls_] { return std::make_shared<Site>(calls); }) {}
  const std::vector<std::string>& Calls() const { return *calls_; }

 private:
  // The list is held by shared pointer, so a site that some caller still holds after the SiteLog
  // is gone writes to a live vector.
  class Site : public com::Object {
   public:
    explicit Site(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}
    // Any call is accepted and written down whatever its name, so an unexpected event shows up in
    // the list too. With ids 7 and 4, the text reads "OnAddBlockSet(7, 4)".
    Variant Invoke(std::string_view name, com::InvokeKind, std::vector<Variant>& args) override {
      std::string text = std::string(name) + "(";
      for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + args[i].ToString();
      calls_->push_back(text + ")");
      return {};
    }

   private:
    std::shared_ptr<std::vector<std::string>> calls_;
  };
  std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
  // It must stay declared after calls_: members are built in order, and the registration's
  // function copies that pointer. On destruction the registration goes first.
  com::ObjectFactory::ScopedRegistration registration_;
};

// The real pocket engine, made to fail where the test says, after doing its real work.
class FailingEngine : public engines::OperationEngine {
 public:
  // Each value but Nowhere is one way an engine can fail: no block set returned, a false answer
  // from Do, or an exception out of Do.
  enum class Where { Nowhere, NoBlockSet, DoAnswersFalse, DoThrows };
  // The real engine comes from the object factory by its program id, so the pocket engine must be
  // registered before a test builds this one.
  explicit FailingEngine(Where where)
      : real_(
            com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(pocketmill::kProgId)),
        where_(where) {}

  bool SetParameter(const std::string& n, const Variant& v) override {
    return real_->SetParameter(n, v);
  }
  Variant GetParameter(const std::string& n) override { return real_->GetParameter(n); }
  bool SetParameters(jobstore::CAMBlockSet& bs) override { return real_->SetParameters(bs); }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override {
    // The real block set is made before null is answered, so whatever that call changed is there
    // for the committer to take back.
    auto bs = real_->CreateBlockSet(set);
    return where_ == Where::NoBlockSet ? nullptr : bs;
  }
  bool Do(jobstore::CAMBlockSet& bs) override {
    // The work is done first in both failing cases. A failure before it would leave nothing to
    // roll back and the tests would prove little.
    const bool done = real_->Do(bs);
    if (where_ == Where::DoThrows) throw com::ComError(com::E_FAIL, "forced", "FailingEngine");
    // A real failure still comes through as false; the forced one only turns a true answer into
    // false.
    return done && where_ != Where::DoAnswersFalse;
  }
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool upd) override {
    return real_->UpdateBlockSet(bs, upd);
  }
  Variant GetUseUndo() const override { return real_->GetUseUndo(); }
  void SetUseUndo(const Variant& v) override { real_->SetUseUndo(v); }

 private:
  std::shared_ptr<engines::OperationEngine> real_;
  Where where_;
};

// Operations are told from the job's other graphics, such as its rectangle, by their RegenMethod,
// so the count is of operations alone.
int32_t OperationGraphics(const host::Drawing& d) {
  return d.Graphics().Query("RegenMethod=CAM.Operation")->Count();
}

TEST(CommitOperation, TheFirstOperationIsOneStepNumberedOneAndReachesThePalette) {
  SiteLog site;
  PocketJob job = MakePocketJob();
  // Compared again after a single Undo further down: had the commit left two records, one undo
  // would not bring this value back.
  const auto recordBefore = job.drawing->LastUndoRecord();
  FailingEngine engine(FailingEngine::Where::Nowhere);

  auto result = CommitOperation(job.drawing, engine, *job.store, job.app, PocketRequest(job));
  // The message is evaluated only when the assertion fails, so std::get for the failure is not
  // reached while the result holds a committed operation.
  ASSERT_TRUE(std::holds_alternative<CommittedOperation>(result))
      << std::get<CommitFailure>(result).reason;
  const auto& done = std::get<CommittedOperation>(result);
  EXPECT_EQ(done.number, 1);
  // 0 stands for no operation selected before this one, and it is also the second argument the
  // palette hears.
  EXPECT_EQ(done.previousId, 0);
  EXPECT_EQ(OperationGraphics(*job.drawing), 1);
  EXPECT_EQ(job.store->GetPropertyByName("CAM_OperationsCount").ToI4(), 1);
  auto bs = job.store->GetBlockSetByID(done.blockSetId);
  // An ASSERT, since the block set is dereferenced on the next lines.
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->GetPropertyByName("OperationNumber").ToI4(), 1);
  EXPECT_EQ(bs->GetPropertyByName("OperationGroupName").ToString(), "Operation-1");
  ASSERT_TRUE(job.store->GetSelectedBlockSet());
  EXPECT_EQ(job.store->GetSelectedBlockSet()->ID(), done.blockSetId);
  // The whole list is compared, so a second event or a repeated one fails as surely as a missing
  // one.
  EXPECT_EQ(site.Calls(),
            std::vector<std::string>{"OnAddBlockSet(" + std::to_string(done.blockSetId) + ", 0)"});

  // One record, named for the command; undo takes the whole operation back.
  EXPECT_EQ(job.drawing->UndoName(), "Kit Pocket");
  EXPECT_FALSE(job.drawing->IsUndoRecordOpen());
  // Undo has to take back the job store's side as well as the drawing's: the checks after it look
  // at the graphics, the operation count and the block sets.
  ASSERT_TRUE(job.drawing->Undo());
  EXPECT_EQ(job.drawing->LastUndoRecord(), recordBefore) << "more than one record";
  EXPECT_EQ(OperationGraphics(*job.drawing), 0);
  EXPECT_EQ(job.store->GetPropertyByName("CAM_OperationsCount").ToI4(), 0);
  EXPECT_TRUE(job.store->GetBlockSetsCount() == 0);
  job.app->CloseDrawing(job.drawing);
}

TEST(CommitOperation, TheSecondFollowsTheSelectedOneAndNamesItToThePalette) {
  SiteLog site;
  PocketJob job = MakePocketJob();
  FailingEngine engine(FailingEngine::Where::Nowhere);
  // Nothing is selected by the test itself. The first commit leaves its own operation selected,
  // and that is what the second one follows.
  auto first = CommitOperation(job.drawing, engine, *job.store, job.app, PocketRequest(job));
  ASSERT_TRUE(std::holds_alternative<CommittedOperation>(first));
  auto second = CommitOperation(job.drawing, engine, *job.store, job.app, PocketRequest(job));
  ASSERT_TRUE(std::holds_alternative<CommittedOperation>(second));
  const auto& a = std::get<CommittedOperation>(first);
  const auto& b = std::get<CommittedOperation>(second);
  EXPECT_EQ(b.number, 2);
  // The previous id is the block set that was selected when the second commit began, here the
  // first operation's.
  EXPECT_EQ(b.previousId, a.blockSetId);
  EXPECT_EQ(job.store->GetSelectedBlockSet()->ID(), b.blockSetId);
  ASSERT_EQ(site.Calls().size(), 2u);
  // The new block set comes first and the one it follows second: ids 7 and then 9 would give
  // "OnAddBlockSet(9, 7)".
  EXPECT_EQ(site.Calls()[1], "OnAddBlockSet(" + std::to_string(b.blockSetId) + ", " +
                                 std::to_string(a.blockSetId) + ")");
  job.app->CloseDrawing(job.drawing);
}

class CommitFailures : public ::testing::TestWithParam<FailingEngine::Where> {};

TEST_P(CommitFailures, LeaveNoOperationNoRecordAndTheCountUnchanged) {
  SiteLog site;
  PocketJob job = MakePocketJob();
  const int32_t count = job.store->GetPropertyByName("CAM_OperationsCount").ToI4();
  // The state is taken as text before the commit and compared whole at the end, so a leftover the
  // separate checks do not name still fails the test.
  const std::string before = host::testing::Snapshot(*job.drawing);
  const auto recordBefore = job.drawing->LastUndoRecord();
  FailingEngine engine(GetParam());

  auto result = CommitOperation(job.drawing, engine, *job.store, job.app, PocketRequest(job));
  // The engine's exception must arrive here as a CommitFailure too. If it escaped CommitOperation,
  // the DoThrows case would fail at the call above.
  ASSERT_TRUE(std::holds_alternative<CommitFailure>(result));
  EXPECT_FALSE(std::get<CommitFailure>(result).reason.empty());
  EXPECT_EQ(OperationGraphics(*job.drawing), 0);
  EXPECT_EQ(job.drawing->LastUndoRecord(), recordBefore) << "a record was kept";
  EXPECT_FALSE(job.drawing->IsUndoRecordOpen());
  // The count is compared with the value read before the commit, so the check does not depend on
  // what the job starts with.
  EXPECT_EQ(job.store->GetPropertyByName("CAM_OperationsCount").ToI4(), count);
  // The palette must not hear of an operation that was taken back, so the event may be sent only
  // once the engine has succeeded.
  EXPECT_TRUE(site.Calls().empty());
  EXPECT_EQ(host::testing::Snapshot(*job.drawing), before);
  job.app->CloseDrawing(job.drawing);
}

INSTANTIATE_TEST_SUITE_P(Kit, CommitFailures,
                         ::testing::Values(FailingEngine::Where::NoBlockSet,
                                           FailingEngine::Where::DoAnswersFalse,
                                           FailingEngine::Where::DoThrows),
                         [](const auto& info) {
                           // The suffixes must differ, as gtest refuses two tests of one name. A
                           // new Where value added to the list above needs its own case, or it
                           // would also be called DoThrows.
                           switch (info.param) {
                             case FailingEngine::Where::NoBlockSet:
                               return "NoBlockSet";
                             case FailingEngine::Where::DoAnswersFalse:
                               return "DoAnswersFalse";
                             default:
                               return "DoThrows";
                           }
                         });

TEST(CommitOperation, AJobWithoutAPartOrWithoutToolsIsRefusedBeforeAnythingIsMade) {
  // Each entry switches off one thing and leaves the other at its default, so every round has a
  // single reason to be refused.
  for (const testing::PocketJobParts parts :
       {testing::PocketJobParts{.part = false}, testing::PocketJobParts{.tools = false}}) {
    SiteLog site;
    PocketJob job = MakePocketJob(parts);
    const std::string before = host::testing::Snapshot(*job.drawing);
    const auto recordBefore = job.drawing->LastUndoRecord();
    FailingEngine engine(FailingEngine::Where::Nowhere);
    auto result = CommitOperation(job.drawing, engine, *job.store, job.app, PocketRequest(job));
    ASSERT_TRUE(std::holds_alternative<CommitFailure>(result));
    // The reason must name what is missing. When parts.part is true the round is the one without
    // tools, so "tools" is looked for; otherwise "part".
    EXPECT_NE(std::get<CommitFailure>(result).reason.find(parts.part ? "tools" : "part"),
              std::string::npos);
    EXPECT_EQ(host::testing::Snapshot(*job.drawing), before);
    EXPECT_EQ(job.drawing->LastUndoRecord(), recordBefore);
    EXPECT_TRUE(site.Calls().empty());
    job.app->CloseDrawing(job.drawing);
  }
}

TEST(CommitOperation, AContourThatLeftTheDrawingIsRefused) {
  PocketJob job = MakePocketJob();
  auto other = host::Drawing::Create();
  FailingEngine engine(FailingEngine::Where::Nowhere);
  // A null contour, and a rectangle that is alive but belongs to another drawing.
  const std::vector<host::GraphicPtr> refused[] = {
      {nullptr}, {host::testing::AddRectangle(other->Graphics(), 0, 0, 5, 5)}};
  for (const auto& contours : refused) {
    // The request starts out as the job's own and only its contours are replaced, so the refusal
    // can come from nothing else.
    OperationRequest request = PocketRequest(job);
    request.contours = contours;
    auto result = CommitOperation(job.drawing, engine, *job.store, job.app, request);
    EXPECT_TRUE(std::holds_alternative<CommitFailure>(result));
  }
  // The deletion comes last because the rounds above need the job whole. After it, the job's usual
  // request is refused as well.
  job.rectangle->Delete();
  auto result = CommitOperation(job.drawing, engine, *job.store, job.app, PocketRequest(job));
  EXPECT_TRUE(std::holds_alternative<CommitFailure>(result));
  EXPECT_EQ(OperationGraphics(*job.drawing), 0);
  job.app->CloseDrawing(job.drawing);
}

TEST(CommitOperation, WithoutADrawingNothingIsMade) {
  PocketJob job = MakePocketJob();
  FailingEngine engine(FailingEngine::Where::Nowhere);
  auto result = CommitOperation(nullptr, engine, *job.store, job.app, PocketRequest(job));
  EXPECT_TRUE(std::holds_alternative<CommitFailure>(result));
  // The committer was given no drawing, so the job's own one is searched: it must not be picked up
  // by way of the store or the application.
  EXPECT_EQ(OperationGraphics(*job.drawing), 0);
  job.app->CloseDrawing(job.drawing);
}

}  // namespace
}  // namespace cmdkit
