// Undo scopes: a step kept is one record that Undo takes back whole; a step that fails or
// throws leaves the drawing as it was with no record, never an open one, and the cursor
// as it was before the wait cursor.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Application.h"
#include "HostBuilders.h"
#include "ScriptedHost.h"
#include "UndoScope.h"

namespace cmdkit {
namespace {

using host::UndoAction;
using host::testing::AddLine;
using host::testing::ScriptedHost;
using host::testing::Snapshot;

class UndoScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d_ = host_.NewDrawing();
    a_ = AddLine(d_->Graphics(), {0, 0}, {10, 0});
    b_ = AddLine(d_->Graphics(), {0, 5}, {10, 5});
    before_ = Snapshot(*d_);
  }
  // Changes a line, deletes the other and adds a third, entering each as a command does.
  void ChangeEverything(UndoScope& scope) {
    scope.Enter(a_);
    a_->SetProperty("Thickness", 2.0);
    scope.Enter(b_, UndoAction::Deleted);
    b_->Delete();
    scope.Enter(AddLine(d_->Graphics(), {0, 9}, {10, 9}), UndoAction::Added);
  }
  std::string Cursor() { return host_.App().Windows().CurrentCursor().Text(); }

  ScriptedHost host_;
  std::shared_ptr<host::Drawing> d_;
  host::GraphicPtr a_, b_;
  std::string before_;
};

TEST_F(UndoScopeTest, AKeptStepIsOneNamedRecordThatUndoTakesBackWhole) {
  EXPECT_TRUE(RunInUndoScope(d_, "Kit Test", [&](UndoScope& scope) {
    EXPECT_EQ(Cursor(), "wait");
    ChangeEverything(scope);
    return true;
  }));
  EXPECT_FALSE(d_->IsUndoRecordOpen());
  EXPECT_EQ(d_->UndoName(), "Kit Test");
  const std::string after = Snapshot(*d_);
  EXPECT_NE(after, before_);
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Snapshot(*d_), before_);
  EXPECT_FALSE(d_->CanUndo());
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(Snapshot(*d_), after);
}

// Each way a step can fail: it answers false, it throws, the scope is left without Close.
TEST_F(UndoScopeTest, AFailedStepLeavesTheDrawingAsItWasWithNoRecord) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"answers false", [&] { EXPECT_FALSE(RunInUndoScope(d_, "Fails", [&](UndoScope& s) { ChangeEverything(s); return false; })); }},
      {"throws", [&] {
         EXPECT_THROW(RunInUndoScope(d_, "Throws", [&](UndoScope& s) -> bool {
                        ChangeEverything(s);
                        throw std::runtime_error("engine failed");
                      }),
                      std::runtime_error);
       }},
      {"left unclosed", [&] { UndoScope s(d_, "Unclosed"); ChangeEverything(s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.App().Windows().SetCursor(0, host::Cursor::Standard("cross"));
    c.run();
    EXPECT_EQ(Snapshot(*d_), before_);
    EXPECT_FALSE(d_->IsUndoRecordOpen());
    EXPECT_FALSE(d_->CanUndo());
    EXPECT_EQ(Cursor(), "cross");
  }
}

TEST_F(UndoScopeTest, RecordsOpenedInsideMergeIntoOneStep) {
  ASSERT_TRUE(RunInUndoScope(d_, "Outer", [&](UndoScope& outer) {
    outer.Enter(a_);
    a_->SetProperty("Thickness", 1.0);
    auto inner = d_->StartUndoRecord("InsertBlockSet");
    inner->AddGraphic(AddLine(d_->Graphics(), {1, 1}, {2, 2}), UndoAction::Added);
    inner->Close();
    return true;
  }));
  EXPECT_EQ(d_->UndoName(), "Outer");
  ASSERT_TRUE(d_->Undo());
  EXPECT_FALSE(d_->CanUndo());
  EXPECT_EQ(Snapshot(*d_), before_);
}

TEST_F(UndoScopeTest, AnInnerFailureTakesBackOnlyItsOwnChanges) {
  ASSERT_TRUE(RunInUndoScope(d_, "Outer", [&](UndoScope& outer) {
    outer.Enter(a_);
    a_->SetProperty("Thickness", 1.0);
    EXPECT_FALSE(RunInUndoScope(d_, "Inner", [&](UndoScope& inner) {
      inner.Enter(b_);
      b_->SetProperty("Thickness", 3.0);
      return false;
    }));
    EXPECT_TRUE(b_->GetProperty("Thickness").IsEmpty());
    EXPECT_EQ(d_->OpenUndoRecord(), outer.RecordPtr());
    return true;
  }));
  EXPECT_EQ(a_->GetProperty("Thickness").ToDouble(), 1.0);
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Snapshot(*d_), before_);
}

TEST_F(UndoScopeTest, NoDrawingIsRefusedWithNothingOpened) {
  EXPECT_THROW(UndoScope(nullptr, "None"), com::ComError);
  EXPECT_EQ(Cursor(), "arrow");
}

}  // namespace
}  // namespace cmdkit
