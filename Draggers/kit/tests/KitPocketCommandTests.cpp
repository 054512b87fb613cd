// The test command's pocket variant under the scripted driver: a click takes the closed
// rectangle of the example job, Finish commits its pocket through the committer in one
// undo step, the palette hears of the first operation, and the command goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KitPocketCommand.h"
#include "KitTestCommand.h"
#include "PocketJob.h"
#include "ScriptedHost.h"

namespace cmdkit::testing {
namespace {

class KitPocketVariant : public ::testing::Test {
 protected:
  void SetUp() override {
    host.RecordPaletteEvents();
    // The job store works on the process application's active drawing; the driver shows
    // that same drawing.
    job = MakePocketJob();
    job.drawing->Properties().Set("PaperLinearUnitName3", "mm");
    job.drawing->Properties().Set("TileMode", int16_t{1});
    host.AdoptDrawing(job.drawing);
    host.SetView(800, 600, 0.1, {50, 25, 0});
    registration = RegisterKitPocketCommand();
    host.Register(kKitTestProgId);
  }
  void TearDown() override { job.app->CloseDrawing(job.drawing); }

  KitPocketCommand& Command() {
    return dynamic_cast<KitPocketCommand&>(*host.App().Tools().Find(kKitTestPath)->Command());
  }
  int32_t Operations() const {
    return job.drawing->Graphics().Query("RegenMethod=CAM.Operation")->Count();
  }

  host::testing::ScriptedHost host;
  PocketJob job;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> registration;
};

// On the rectangle's left side.
const host::Point3 kOnRectangle{kPocketX0, 25, 0};
// Inside it, far from every side.
const host::Point3 kInside{50, 25, 0};

TEST_F(KitPocketVariant, FinishCommitsThePocketOfThePickedContourAndTheCommandGoesOn) {
  const auto recordBefore = job.drawing->LastUndoRecord();
  ASSERT_TRUE(host.Run(kKitTestPath));
  host.Click(kInside);
  EXPECT_EQ(Command().Picked(), nullptr);
  host.Click(kOnRectangle);
  ASSERT_EQ(Command().Picked(), job.rectangle);
  ASSERT_TRUE(host.RightClick(kOnRectangle));
  ASSERT_TRUE(host.ChooseLocalMenu("Finish"));

  EXPECT_EQ(Operations(), 1);
  EXPECT_EQ(job.store->GetPropertyByName("CAM_OperationsCount").ToI4(), 1);
  auto bs = job.store->GetSelectedBlockSet();
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->GetPropertyByName("OperationNumber").ToI4(), 1);
  const auto palette = host.Entries("palette");
  EXPECT_NE(std::find(palette.begin(), palette.end(),
                      "OnAddBlockSet(" + std::to_string(bs->ID()) + ", 0)"),
            palette.end())
      << "the first operation reaches the palette";
  EXPECT_TRUE(host.Entries("box").empty());
  // The command runs on, ready for the next contour.
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(Command().Picked(), nullptr);
  EXPECT_EQ(job.drawing->UndoName(), "Kit Pocket");

  ASSERT_TRUE(host.RightClick(kInside));
  ASSERT_TRUE(host.ChooseLocalMenu("Cancel"));
  EXPECT_FALSE(Command().Running());
  ASSERT_TRUE(job.drawing->Undo());
  EXPECT_EQ(Operations(), 0);
  EXPECT_EQ(job.drawing->LastUndoRecord(), recordBefore);
}

TEST_F(KitPocketVariant, AFailedCommitShowsWhyMakesNothingAndKeepsThePick) {
  // A tool too wide for the pocket's parameters: the engine refuses to compute it.
  job.store->GetToolSet()->GetToolByPosition(1)->SetPropByName("Diameter", com::Variant(60.0));
  const std::string before = host::testing::Snapshot(*job.drawing);
  ASSERT_TRUE(host.Run(kKitTestPath));
  host.Click(kOnRectangle);
  ASSERT_EQ(Command().Picked(), job.rectangle);
  ASSERT_TRUE(host.RightClick(kOnRectangle));
  ASSERT_TRUE(host.ChooseLocalMenu("Finish"));
  EXPECT_EQ(Operations(), 0);
  const auto boxes = host.Entries("box");
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("The pocket was not made"), std::string::npos) << boxes.back();
  EXPECT_NE(boxes.front().find("Tool Diameter is too large"), std::string::npos) << boxes.front();
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(Command().Picked(), job.rectangle);
  ASSERT_TRUE(host.RightClick(kInside));
  ASSERT_TRUE(host.ChooseLocalMenu("Cancel"));
  EXPECT_EQ(host::testing::Snapshot(*job.drawing), before);
}

}  // namespace
}  // namespace cmdkit::testing
