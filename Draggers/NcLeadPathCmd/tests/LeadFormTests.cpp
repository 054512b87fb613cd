// The "In/Out Lead Style" form as the command asks it: what the first showing shows, the
// check of every box, the reading into the style, and the values kept to the next showing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LeadForm.h"
#include "MessageSink.h"
#include "NumberText.h"
#include "UnitName.h"

namespace leadcmd {
namespace {

// The form module remembers confirmed values between showings, and the message sink is shared by
// the whole process. Each test therefore begins with the values forgotten and its own recording
// sink in place, and ends by putting the earlier sink back and forgetting again, so that no test
// depends on the order they run in.
class LeadFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetLeadForm();
    previous = ui::InstallSink(sink);
  }
  void TearDown() override {
    ui::InstallSink(previous);
    ForgetLeadForm();
  }

  // The request's inputs with these values put in.
  static std::vector<ui::FormField> Fields(std::vector<std::pair<std::string, std::string>> values) {
    // Starting from a real request gives each input its proper name and kind, and the boxes a test
    // does not mention keep their defaults. A name that matches no input changes nothing.
    std::vector<ui::FormField> fields = LeadFormRequest("mm", LeadFormValues{}).inputs;
    for (const auto& [name, value] : values)
      for (auto& f : fields) {
        if (f.name != name) continue;
        if (f.kind == ui::FieldKind::Text) f.text = value;
        // Only "1" ticks a check box; other texts clear it.
        if (f.kind == ui::FieldKind::Check) f.checked = value == "1";
        if (f.kind == ui::FieldKind::Options) f.chosen = value;
      }
    return fields;
  }

  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  std::shared_ptr<ui::MessageSink> previous;
};

TEST_F(LeadFormTest, FirstShowingShowsTheDefaults) {
  LeadStyle style;
  // The queued answer stands in for the user. Cancelling makes AskLeadStyle return false, but the
  // request is still recorded, which is what the rest of the test looks at.
  sink->QueueFormAnswer(ui::IDCANCEL);
  EXPECT_FALSE(AskLeadStyle("mm", style));
  const auto forms = sink->Forms();
  ASSERT_EQ(forms.size(), 1u);
  const ui::FormRequest& r = forms[0];
  EXPECT_EQ(r.component, "NcLeadPathCmd");
  EXPECT_EQ(r.form, "Form1");
  EXPECT_EQ(r.caption, "In/Out Lead Style");
  EXPECT_EQ(r.helpId, 1001);
  const auto& in = r.inputs;
  EXPECT_EQ(ui::FindField(in, kStyleGroup)->chosen, kLineOption);
  EXPECT_EQ(ui::FindField(in, kLengthBox)->text, "1.0");
  EXPECT_EQ(ui::FindField(in, kAngleBox)->text, "45.0");
  EXPECT_EQ(ui::FindField(in, kDistanceBox)->text, "1.0");
  EXPECT_EQ(ui::FindField(in, kRadiusBox)->text, "0.5");
  EXPECT_EQ(ui::FindField(in, kToolDiameterBox)->text, "0.5");
  EXPECT_TRUE(ui::FindField(in, kLeadInCheck)->checked);
  EXPECT_TRUE(ui::FindField(in, kLeadOutCheck)->checked);
  EXPECT_FALSE(ui::FindField(in, kMirrorCheck)->checked);
  // Counting, instead of just finding, catches a unit pair that is missing as well as one that is
  // written twice.
  EXPECT_EQ(std::count(r.fields.begin(), r.fields.end(), std::pair<std::string, std::string>{"Unit1", "mm"}), 1);
}

// Every box of the chosen style, and the tool diameter, must be a number the reader takes
// as typed and greater than zero; the refusal names the box.
TEST_F(LeadFormTest, BadNumbersAreRefusedNamingTheBox) {
  // 400 nines are plain digits but exceed the largest double, about 1.8e308, so the text looks
  // like a number and still has to be refused.
  const std::string digits(400, '9');
  struct {
    const char* box;
    const char* style;
    std::string text;
    const char* named;
  } cases[] = {
      {kToolDiameterBox, kLineOption, "abc", "Tool Diameter"}, {kToolDiameterBox, kArcOption, "0", "Tool Diameter"},
      {kLengthBox, kLineOption, "-1", "Line Length"},          {kLengthBox, kLineOption, "1e-3", "Line Length"},
      {kLengthBox, kLineOption, digits, "Line Length"},        {kLengthBox, kLineOption, "0", "Line Length"},
      {kDistanceBox, kArcOption, "abc", "Distance"},           {kDistanceBox, kArcOption, "0", "Distance"},
      {kRadiusBox, kArcOption, "-1", "Radius"},                {kRadiusBox, kArcOption, digits, "Radius"},
      {kAngleBox, kLineOption, "abc", "Angle"},                {kAngleBox, kLineOption, "91", "Angle"},
      {kAngleBox, kLineOption, "-1", "Angle"},                 {kAngleBox, kLineOption, "1e-3", "Angle"},
  };
  // Each case spoils one box and leaves the others at defaults that pass, so the refusal can only
  // come from that box. "1e-3" is positive yet refused, because exponent notation is not taken as
  // typed.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text.substr(0, 10));
    const ui::FormRefusal r = CheckLeadFields(Fields({{kStyleGroup, c.style}, {c.box, c.text}}));
    EXPECT_NE(r.text.find(c.named), std::string::npos) << r.text;
  }
}

TEST_F(LeadFormTest, GoodValuesAndTheOtherStylesBoxesPass) {
  struct {
    std::vector<std::pair<std::string, std::string>> values;
  } cases[] = {
      {{{kAngleBox, "0"}}},
      {{{kAngleBox, "90"}}},
      // The arc boxes are not read in the line style.
      {{{kRadiusBox, "5"}, {kDistanceBox, "abc"}}},
      // Only a radius strictly greater than the distance is refused.
      {{{kStyleGroup, kArcOption}, {kRadiusBox, "0.5"}, {kDistanceBox, "0.5"}}},
      {{{kStyleGroup, kArcOption}, {kLengthBox, "0"}}},
  };
  // An empty refusal text means the fields passed. The angles 0 and 90 belong to the allowed
  // range, while the test above has -1 and 91 refused.
  for (const auto& c : cases) EXPECT_EQ(CheckLeadFields(Fields(c.values)).text, "");
}

TEST_F(LeadFormTest, RadiusAboveDistanceKeepsTheFormOpenWithItsMessage) {
  LeadStyle style;
  // Both answers serve a single AskLeadStyle call: radius 2 over distance 1 is refused and the
  // form asks again, then 2 and 2 pass because equal values are allowed.
  sink->QueueFormAnswer(ui::IDOK, {{kStyleGroup, kArcOption}, {kRadiusBox, "2"}, {kDistanceBox, "1"}});
  sink->QueueFormAnswer(ui::IDOK, {{kStyleGroup, kArcOption}, {kRadiusBox, "2"}, {kDistanceBox, "2"}});
  ASSERT_TRUE(AskLeadStyle("mm", style));
  const auto boxes = sink->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, "Distance must be more then Radius");
  EXPECT_EQ(sink->Beeps().size(), 1u);
  EXPECT_EQ(style.kind, LeadKind::Arc);
  EXPECT_DOUBLE_EQ(style.arcRadius, 2);
  EXPECT_DOUBLE_EQ(style.arcDistance, 2);
}

TEST_F(LeadFormTest, OkReadsTheStyleAndKeepsTheOtherStylesValues) {
  LeadStyle style;
  // A value set beforehand shows that the line style leaves the arc members alone: the form's
  // radius box says 3, yet the style still holds 7 afterwards.
  style.arcRadius = 7;
  sink->QueueFormAnswer(ui::IDOK, {{kAngleBox, "90"}, {kLengthBox, "2,5"}, {kToolDiameterBox, "6 mm"},
                                   {kMirrorCheck, "1"}, {kLeadInCheck, "0"}, {kRadiusBox, "3"}});
  ASSERT_TRUE(AskLeadStyle("mm", style));
  EXPECT_EQ(style.kind, LeadKind::Line);
  // The form takes degrees and the style holds radians. The expected number is half of
  // 3.14159265358979; EXPECT_DOUBLE_EQ allows four units in the last place and the full-precision
  // half pi lies about seven away, so the constant used in the conversion matters.
  EXPECT_DOUBLE_EQ(style.lineAngle, 1.570796326794895);
  EXPECT_DOUBLE_EQ(style.lineLength, 2.5);
  EXPECT_DOUBLE_EQ(style.toolDiameter, 6);
  EXPECT_DOUBLE_EQ(style.arcRadius, 7);
  EXPECT_FALSE(style.leadIn);
  EXPECT_TRUE(style.leadOut);
  EXPECT_TRUE(style.mirror);
}

TEST_F(LeadFormTest, ConfirmedValuesShowAgainAndCancelKeepsThem) {
  LeadStyle style;
  sink->QueueFormAnswer(ui::IDOK, {{kStyleGroup, kArcOption}, {kRadiusBox, "0.25"}, {kMirrorCheck, "1"}});
  // The 9 typed before this cancel must be dropped: the third showing has to present the confirmed
  // 0.25 again.
  sink->QueueFormAnswer(ui::IDCANCEL, {{kRadiusBox, "9"}});
  sink->QueueFormAnswer(ui::IDCANCEL);
  ASSERT_TRUE(AskLeadStyle("mm", style));
  const LeadStyle confirmed = style;
  EXPECT_FALSE(AskLeadStyle("mm", style));
  // The unit changes to inches here, but the remembered text stays "0.25"; it is not converted.
  EXPECT_FALSE(AskLeadStyle("in", style));
  EXPECT_DOUBLE_EQ(style.arcRadius, confirmed.arcRadius);
  const auto forms = sink->Forms();
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(ui::FindField(forms[2].inputs, kStyleGroup)->chosen, kArcOption);
  EXPECT_EQ(ui::FindField(forms[2].inputs, kRadiusBox)->text, "0.25");
  EXPECT_TRUE(ui::FindField(forms[2].inputs, kMirrorCheck)->checked);
}

TEST(LeadNumberText, TextsAsTheFormReadsThem) {
  struct {
    const char* text;
    double value;
  } cases[] = {{"1,5", 1.5}, {"2 mm", 2}, {"abc", 0}, {"1.2.3", 1.2}, {"5-", -5}};
  // The reader takes the number at the front and ignores what follows, so "1.2.3" gives 1.2. A
  // comma counts as the decimal sign, a trailing minus negates, and text without a number gives 0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(cmdkit::TextToNumber(c.text), c.value) << c.text;
}

TEST(LeadUnitName, InchAndFootSignsAreNamed) {
  EXPECT_EQ(cmdkit::UnitNameOf(com::Variant("\"")), "in");
  EXPECT_EQ(cmdkit::UnitNameOf(com::Variant("'")), "ft");
  EXPECT_EQ(cmdkit::UnitNameOf(com::Variant("mm")), "mm");
  // An empty variant gives an empty name, not an error or a default unit.
  EXPECT_EQ(cmdkit::UnitNameOf(com::Variant()), "");
}

}  // namespace
}  // namespace leadcmd
