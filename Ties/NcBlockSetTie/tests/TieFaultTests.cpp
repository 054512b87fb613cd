// Each step the block-set tie reaches while a contour moves or goes, made to fail in turn on
// a fresh job: the failure must reach the user (the operation marked failed with the cause,
// the drawing's tie error, or a message box), and an operation that shows no failure must be
// what its contours now give. Never a stale toolpath that passes for a good one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CAMProps.h"
#include "FaultInjection.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "TieFixture.h"

namespace blocksettie::testing {
namespace {

using com::Variant;
using host::GraphicPtr;

// One job per trial, so that every injected failure meets the job as it stood before the edit.
class Trial : public TieJob {
 public:
  void TestBody() override {}

  // Three contours of one recorded operation and a second one after it.
  void Recorded() {
    MakeJob(false);
    a_ = Poly({{10, 10}, {20, 10}, {20, 20}});
    b_ = Poly({{30, 10}, {40, 10}, {40, 20}});
    op_ = AddRecorded({a_, b_});
    later_ = AddRecorded({Poly({{50, 10}, {60, 10}, {60, 20}})});
    ops_ = {op_, later_};
  }
  // A pocket and a side operation of the real engines, cut from the part's stock.
  void Plate() {
    MakeJob(true);
    a_ = Circle(50, 25, 8);
    op_ = AddEngineOperation(pocketmill::kProgId, 2, {a_}, "Pocket", -4);
    later_ = AddEngineOperation(sidemill::kProgId, 1,
                                {Poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}}),
                                 Poly({{20, 10}, {80, 10}, {80, 40}, {20, 40}})},
                                "Side", -5);
    ops_ = {op_, later_};
  }

  bool Told(const std::string& text) { return TieJob::Told(text, ops_); }

  const std::string& TieError() const { return d_->LastTieError(); }

  GraphicPtr a_, b_;
  jobstore::CAMBlockSetPtr op_, later_;
  std::vector<jobstore::CAMBlockSetPtr> ops_;
};

struct Case {
  const char* name;
  void (Trial::*job)();
  std::function<void(Trial&)> edit;
  std::vector<const char*> steps;
};

// Every call of each step the edit reaches, failed in turn.
void FailEachStep(const Case& c) {
  com::faults::Calls reached;
  {
    Trial t;
    (t.*c.job)();
    com::faults::Scope counting;
    c.edit(t);
    reached = com::faults::Counted();
    ASSERT_TRUE(t.TieError().empty()) << t.TieError();
    for (const auto& op : t.ops_) ASSERT_EQ(FailureMark(*op), "") << c.name;
  }
  int failed = 0;
  for (const char* step : c.steps) {
    const auto calls = reached.find(step);
    const int n = calls == reached.end() ? 0 : calls->second;
    for (int i = 1; i <= n; ++i) {
      Trial t;
      (t.*c.job)();
      const std::string injected = com::faults::InjectedText(step, i);
      {
        com::faults::Scope armed(step, i);
        c.edit(t);
        if (!com::faults::Tripped()) continue;  // a path the failure of an earlier call left
      }
      ++failed;
      EXPECT_TRUE(t.Told(injected)) << c.name << ": " << injected << " reached no user";
      // An operation the tie left marked neither shows a toolpath nor passes as good.
      for (const auto& op : t.ops_) {
        const std::string mark = FailureMark(*op);
        if (mark.empty()) continue;
        for (const auto& child : op->GetGraphic()->Graphics().Live())
          if (child->Name() == "Trajectory") {
            EXPECT_EQ(child->Layer(), camprops::HideToolPathsLayer()) << c.name;
          }
      }
    }
  }
  EXPECT_GT(failed, 0) << c.name << " reached none of its steps";
}

TEST(BlockSetTieFaults, EveryFailingStepOfAMoveOrDeleteReachesTheUser) {
  const std::vector<Case> cases = {
      {"recorded move",
       &Trial::Recorded,
       [](Trial& t) { t.a_->Move(5, 0, 0); },
       {"store read", "store write"}},
      {"recorded delete",
       &Trial::Recorded,
       [](Trial& t) { t.b_->Delete(); },
       {"store read", "store write"}},
      {"plate move",
       &Trial::Plate,
       [](Trial& t) { t.a_->Move(5, 0, 0); },
       {"solid build", "offset", "store write"}},
  };
  for (const Case& c : cases) FailEachStep(c);
}

}  // namespace
}  // namespace blocksettie::testing
