// The host's own edits of the selection: Delete and Move, each one undo record that holds
// the edit and everything the ties changed as they followed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HostBuilders.h"
#include "InteractiveFixture.h"
#include "RecordingTieServer.h"

namespace host::testing {
namespace {

constexpr const char* kEditTie = "Test.EditTie";

// Ties b_ to a_ with a server whose answer to an update is to push b_ back to 20 right of a_. A
// test that edits just a_ therefore also changes b_, and undo has to cover both.
class SelectionEdits : public InteractiveHostTest {
 protected:
  void SetUp() override {
    InteractiveHostTest::SetUp();
    a_ = AddRectangle(drawing->Graphics(), 0, 0, 10, 10);
    b_ = AddRectangle(drawing->Graphics(), 20, 0, 30, 10);
    drawing->TieSets().Add(kEditTie, a_, b_);
    // The tie keeps b 20 to the right of a, as a toolpath follows its contour.
    server_.SetAction([this](const RecordingTieServer::Call& call, const std::shared_ptr<Drawing>&) {
      if (call.method != "UpdateTie") return;
      // After a_ moves by 5, its first x is 5 and b_'s is still 20, so the shift is 5 + 20 - 20 =
      // 5 and b_ lands at 25. A purely vertical move gives 0.
      const double shift = a_->Vertices().Point(0).x + 20 - b_->Vertices().Point(0).x;
      // A further update with b_ already in place computes 0 and leaves it alone, so the updates
      // settle.
      if (std::fabs(shift) > 0) b_->Move(shift, 0, 0);
    });
    // Adding the tie may itself reach the server, and the tests count calls from here on.
    server_.ClearCalls();
  }
  InteractiveHost& Edits() { return host.Host(); }

  RecordingTieServer server_{kEditTie};
  GraphicPtr a_, b_;
};

TEST_F(SelectionEdits, MoveIsOneRecordThatTheTiesJoinAndOneUndoTakesBack) {
  const std::string before = Snapshot(*drawing);
  drawing->Selection().AddGraphic(a_);
  ASSERT_TRUE(Edits().MoveSelection(5, 0));
  EXPECT_EQ(drawing->UndoName(), "Move");
  EXPECT_DOUBLE_EQ(a_->Vertices().Point(0).x, 5);
  EXPECT_DOUBLE_EQ(b_->Vertices().Point(0).x, 25);
  EXPECT_GE(server_.Count("UpdateTie"), 1);
  const std::string after = Snapshot(*drawing);
  // With the log emptied, the last check shows that undo and redo restore b_ from the record, not
  // by asking the server again.
  server_.ClearCalls();
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
  // b_'s follow-up move would leave a second record here if it had not joined the first.
  EXPECT_FALSE(drawing->CanUndo());
  ASSERT_TRUE(drawing->Redo());
  EXPECT_EQ(Snapshot(*drawing), after);
  EXPECT_TRUE(server_.Calls().empty());
}

TEST_F(SelectionEdits, DeleteIsOneRecordWithTheTiesCleanUp) {
  // Replaces the following action from SetUp, so b_ is changed by the clean-up and not by an
  // update.
  server_.SetAction([this](const RecordingTieServer::Call& call, const std::shared_ptr<Drawing>&) {
    if (call.method == "DeleteTie") b_->SetProperty("Orphan", true);
  });
  const std::string before = Snapshot(*drawing);
  drawing->Selection().AddGraphic(a_);
  ASSERT_TRUE(Edits().DeleteSelection());
  EXPECT_EQ(drawing->UndoName(), "Delete");
  // a_ still holds the deleted graphic, so its ID can be used to look for it.
  EXPECT_FALSE(drawing->GraphicByID(a_->ID()));
  EXPECT_GE(server_.Count("DeleteTie"), 1);
  EXPECT_TRUE(b_->Properties().Get("Orphan").ToBool());
  EXPECT_EQ(drawing->Selection().Count(), 0);
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
  EXPECT_TRUE(drawing->TieSets().Item(a_->ID(), b_->ID()));
}

TEST_F(SelectionEdits, EveryGraphicOfTheSelectionIsEditedInTheOneRecord) {
  auto c = AddCircle(drawing->Graphics(), 50, 50, 2);
  // c has no tie, so it can move just by being selected itself: y goes from 50 to 47.
  for (const auto& g : {a_, c}) drawing->Selection().AddGraphic(g);
  ASSERT_TRUE(Edits().MoveSelection(0, -3));
  EXPECT_DOUBLE_EQ(c->Vertices().Point(0).y, 47);
  EXPECT_DOUBLE_EQ(a_->Vertices().Point(0).y, -3);
  ASSERT_TRUE(drawing->Undo());
  EXPECT_DOUBLE_EQ(c->Vertices().Point(0).y, 50);
  EXPECT_FALSE(drawing->CanUndo());
}

// One case in which the edits must be refused: whether a_ is selected, whether a command is
// running, and the x distance asked for.
struct Refusal {
  const char* name;
  bool select;
  bool command;
  double dx;
};

class SelectionEditRefusals : public SelectionEdits, public ::testing::WithParamInterface<Refusal> {};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

TEST_P(SelectionEditRefusals, ChangeNothing) {
  const Refusal& r = GetParam();
  if (r.select) drawing->Selection().AddGraphic(a_);
  if (r.command) {
    AddOffset();
    ASSERT_TRUE(host.Run("&CAM|&Contours|&Offset"));
  }
  const std::string before = Snapshot(*drawing);
  EXPECT_FALSE(Edits().MoveSelection(r.dx, 0));
  // The distance matters to the move alone. In the non-finite cases a_ is selected and no command
  // runs, so a delete would have no ground for refusal.
  if (std::isfinite(r.dx)) { EXPECT_FALSE(Edits().DeleteSelection()); }
  EXPECT_EQ(Snapshot(*drawing), before);
  EXPECT_FALSE(drawing->CanUndo());
  EXPECT_TRUE(server_.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionEditRefusals,
    ::testing::Values(Refusal{"NothingSelected", false, false, 5},
                      Refusal{"CommandRunning", true, true, 5},
                      Refusal{"NotANumber", true, false, std::numeric_limits<double>::quiet_NaN()},
                      Refusal{"Infinite", true, false, std::numeric_limits<double>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host::testing
