// The lathe tool outline object answers no outline, whatever it is given.
#include <gtest/gtest.h>

#include "CreateToolGraphic.h"
#include "LatheCommandFixture.h"

namespace lathecmd {
namespace {

class CreateToolGraphicTest : public testing::LatheCommandTest,
                              public ::testing::WithParamInterface<bool> {};

TEST_P(CreateToolGraphicTest, AnswersNullForEveryLatheToolAndLeavesTheDrawing) {
  if (GetParam()) {
    // Build is called directly instead of BuildJob, so the five millimetre tools are not added
    // again and an inch turning tool is added as number 1.
    Build(testing::kBarBlank, true);
    AddTool(1, {{"CAM_ToolType", com::Variant("Lathe")},
                {"CAM_ToolSubType", com::Variant("Turning")},
                {"Measure", com::Variant("in")}});
  }
  const CreateToolGraphic object;
  for (int32_t position = 1; position <= 5; ++position) {
    toolSet_->SelectToolByPosition(position);
    const int32_t before = d_->Graphics().Count();
    // Asked twice per tool, so that anything left behind by the first call would show in the
    // second answer or in the graphics count below.
    EXPECT_EQ(object.CreateToolContour("Grooving", toolSet_.get(), d_.get()), nullptr);
    EXPECT_EQ(object.CreateToolContour("Grooving", toolSet_.get(), d_.get()), nullptr);
    EXPECT_EQ(d_->Graphics().Count(), before);
  }
}

// false keeps the job as SetUp made it; true runs the rebuilt job with the inch tool.
INSTANTIATE_TEST_SUITE_P(LatheKit, CreateToolGraphicTest, ::testing::Values(false, true));

TEST(CreateToolGraphic, NoToolSetAndNoDrawingGiveNull) {
  EXPECT_EQ(CreateToolGraphic().CreateToolContour("", nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace lathecmd
