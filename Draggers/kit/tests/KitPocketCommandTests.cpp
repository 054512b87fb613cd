// The test command's pocket variant under the scripted driver: a click takes the closed
// rectangle of the example job, Finish commits its pocket through the committer in one
// undo step, the palette hears of the first operation, and the command goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "PocketJob.h"

namespace cmdkit::testing {
namespace {

int32_t Operations(const host::Drawing& d) {
  return d.Graphics().Query("RegenMethod=CAM.Operation")->Count();
}

TEST(KitPocketVariant, AClickInsideTakesNothing) {
  PocketDriver run;
  ASSERT_TRUE(run.host.Run(kKitTestPath));
  run.host.Click(kInsideRectangle);
  EXPECT_EQ(run.Command().Picked(), nullptr);
  EXPECT_TRUE(run.Cancel());
}

TEST(KitPocketVariant, FinishCommitsThePocketOfThePickedContourAndTheCommandGoesOn) {
  PocketDriver run;
  const auto recordBefore = run.job.drawing->LastUndoRecord();
  ASSERT_TRUE(run.PickRectangleAndFinish());

  EXPECT_EQ(Operations(*run.job.drawing), 1);
  EXPECT_EQ(run.job.store->GetPropertyByName("CAM_OperationsCount").ToI4(), 1);
  auto bs = run.job.store->GetSelectedBlockSet();
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->GetPropertyByName("OperationNumber").ToI4(), 1);
  const auto palette = run.host.Entries("palette");
  EXPECT_NE(std::find(palette.begin(), palette.end(),
                      "OnAddBlockSet(" + std::to_string(bs->ID()) + ", 0)"),
            palette.end())
      << "the first operation reaches the palette";
  EXPECT_TRUE(run.host.Entries("box").empty());
  // The command runs on, ready for the next contour.
  EXPECT_TRUE(run.Command().Running());
  EXPECT_EQ(run.Command().Picked(), nullptr);
  EXPECT_EQ(run.job.drawing->UndoName(), "Kit Pocket");

  ASSERT_TRUE(run.Cancel());
  EXPECT_FALSE(run.Command().Running());
  ASSERT_TRUE(run.job.drawing->Undo());
  EXPECT_EQ(Operations(*run.job.drawing), 0);
  EXPECT_EQ(run.job.drawing->LastUndoRecord(), recordBefore) << "more than one record";
}

TEST(KitPocketVariant, AFailedCommitShowsWhyMakesNothingAndKeepsThePick) {
  PocketDriver run;
  // A tool too wide for the rectangle: the engine refuses to compute the pocket.
  run.job.store->GetToolSet()->GetToolByPosition(1)->SetPropByName("Diameter", com::Variant(60.0));
  const std::string before = host::testing::Snapshot(*run.job.drawing);
  ASSERT_TRUE(run.PickRectangleAndFinish());
  EXPECT_EQ(Operations(*run.job.drawing), 0);
  const auto boxes = run.host.Entries("box");
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.front().find("Tool Diameter is too large"), std::string::npos) << boxes.front();
  EXPECT_NE(boxes.back().find("The pocket was not made"), std::string::npos) << boxes.back();
  EXPECT_TRUE(run.Command().Running());
  EXPECT_EQ(run.Command().Picked(), run.job.rectangle);
  // The wait cursor of the step came and went.
  const auto cursors = run.host.Entries("cursor");
  ASSERT_FALSE(cursors.empty());
  EXPECT_NE(std::find(cursors.begin(), cursors.end(), "0 wait"), cursors.end());
  EXPECT_NE(cursors.back(), "0 wait");
  ASSERT_TRUE(run.Cancel());
  EXPECT_EQ(host::testing::Snapshot(*run.job.drawing), before);
}

// A tool the engine cannot read: the box of the failed Finish says why, not only that the
// pocket was not made.
TEST(KitPocketVariant, AFailedCommitNamesTheCause) {
  struct Case {
    const char* what;
    std::optional<com::Variant> diameter;  // nothing: the tool has none
    const char* cause;
  };
  const Case cases[] = {
      {"no diameter", std::nullopt, "tool 1: the tool has no \"Diameter\""},
      {"a diameter that is no number", com::Variant("wide"), "tool 1: the tool's \"Diameter\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PocketDriver run;
    const auto tool = run.job.store->GetToolSet()->GetToolByPosition(1)->GetGraphic();
    if (c.diameter)
      tool->Properties().Set("Diameter", *c.diameter);
    else
      tool->Properties().Remove("Diameter");
    ASSERT_TRUE(run.PickRectangleAndFinish());
    EXPECT_EQ(Operations(*run.job.drawing), 0);
    const auto boxes = run.host.Entries("box");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("The pocket was not made"), std::string::npos) << boxes.back();
    EXPECT_NE(boxes.back().find(c.cause), std::string::npos) << boxes.back();
    ASSERT_TRUE(run.Cancel());
  }
}

}  // namespace
}  // namespace cmdkit::testing
