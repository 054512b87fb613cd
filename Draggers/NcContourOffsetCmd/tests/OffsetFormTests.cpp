// The offset form's check and the numbers it takes, as the command asks the form.
#include <gtest/gtest.h>

#include <string>

#include "OffsetFixture.h"
#include "UnitName.h"

namespace offsetcmd::testing {
namespace {

struct TextCase {
  std::string text;
  bool accepted;
  double value;
  const char* refusal = "OffsetValue must be more than Zero";
};
inline constexpr const char* kNoNumber = "Please enter correct value.";
inline constexpr const char* kRange = "Please enter a value between 0.00000001 and 1000000";

class FormNumbers : public OffsetFixture, public ::testing::WithParamInterface<TextCase> {};

// OK on the text: accepted with its value, or refused with the message, a beep and the form
// still open (the next answer, Cancel, closes it and nothing is picked).
TEST_P(FormNumbers, OkTakesOrRefusesTheText) {
  const TextCase& c = GetParam();
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm(c.text);
  host.Messages().QueueFormAnswer(ui::IDCANCEL);
  host.Click({5, 0, 0});
  if (c.accepted) {
    EXPECT_TRUE(Command().PickPending());
    EXPECT_DOUBLE_EQ(Command().OffsetValue(), c.value);
    EXPECT_TRUE(host.Messages().Boxes().empty());
    return;
  }
  EXPECT_FALSE(Command().PickPending());
  const auto boxes = host.Messages().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, c.refusal);
  EXPECT_EQ(boxes[0].request.title, "CAMOffsetContour");
  EXPECT_GE(host.Messages().Beeps().size(), 1u);
  EXPECT_EQ(Command().OffsetValue(), 0.5);  // the run's value unchanged
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FormNumbers,
    ::testing::Values(TextCase{"1,5", true, 1.5}, TextCase{"1.5", true, 1.5},
                      TextCase{"1.2.3", true, 1.2}, TextCase{"12 mm", true, 12},
                      TextCase{"0.00000001", true, 1e-8}, TextCase{"1e-3", true, 1e-3},
                      TextCase{"0.5e2", true, 50}, TextCase{"1000000", true, 1e6},
                      TextCase{"-0.5", false, 0}, TextCase{"0.5-", false, 0},
                      TextCase{"abc", false, 0, kNoNumber}, TextCase{"", false, 0, kNoNumber},
                      TextCase{"0", false, 0}, TextCase{"0.000000009", false, 0},
                      TextCase{"2x3", false, 0, kNoNumber}, TextCase{"1e300", false, 0, kRange},
                      TextCase{"1000000.5", false, 0, kRange},
                      TextCase{std::string(400, '9'), false, 0, kRange}));

TEST(OffsetFormUnits, TheUnitLabelReadsInchAndFootMarks) {
  EXPECT_EQ(cmdkit::UnitNameOf(com::Variant("\"")), "in");
  EXPECT_EQ(cmdkit::UnitNameOf(com::Variant("'")), "ft");
  EXPECT_EQ(cmdkit::UnitNameOf(com::Variant("mm")), "mm");
  EXPECT_EQ(cmdkit::UnitNameOf(com::Variant()), "");
}

}  // namespace
}  // namespace offsetcmd::testing
