// Answered forms without a display: the recording sink's queue and the headless sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "MessageSink.h"

namespace {

// The form the tests share. Each call builds a fresh copy, so OffsetForm().inputs also serves as
// the expected value of inputs that nothing changed.
ui::FormRequest OffsetForm() {
  ui::FormRequest r;
  r.component = "NcContourOffsetCmd";
  r.form = "Form1";
  r.caption = "Offset Parameters";
  r.fields = {{"Unit0", "mm"}};
  r.inputs = {ui::FormField::TextBox("ToolRadius", "0.25"),
              ui::FormField::OptionGroup("Corner", {"Staright", "Rounded"}, "Rounded"),
              ui::FormField::CheckBox("Again", false)};
  r.helpId = 38;
  return r;
}

// Refuses an offset of zero or less, as the offset form does.
ui::FormRefusal PositiveRadius(const std::vector<ui::FormField>& fields) {
  const ui::FormField* radius = ui::FindField(fields, "ToolRadius");
  // An empty refusal lets the OK through. std::stod throws on text that is no number, so the
  // answers queued for this check hold numeric radii.
  if (radius && std::stod(radius->text) > 0) return {};
  return {"OffsetValue must be more than Zero", "CAMOffsetContour"};
}

TEST(RecordingSinkForms, AQueuedOkComesBackWithItsValues) {
  ui::RecordingSink sink;
  sink.QueueFormAnswer(ui::IDOK, {{"ToolRadius", "1.5"}, {"Corner", "Staright"}, {"Again", "1"}});
  const ui::FormAnswer a = sink.AskForm(OffsetForm(), PositiveRadius);
  ASSERT_TRUE(a.Ok());
  EXPECT_EQ(a.Field("ToolRadius")->text, "1.5");
  EXPECT_EQ(a.Field("Corner")->chosen, "Staright");
  EXPECT_TRUE(a.Field("Again")->checked);
  EXPECT_EQ(sink.Mismatches(), 0);
  // The request is recorded with the inputs it was shown with.
  ASSERT_EQ(sink.Forms().size(), 1u);
  EXPECT_EQ(sink.Forms()[0].inputs, OffsetForm().inputs);
  EXPECT_EQ(sink.Forms()[0].helpId, 38);
  EXPECT_TRUE(sink.Boxes().empty());
}

// One AskForm call uses up both queued answers: radius 0 is refused, which records a box and a
// beep, and radius 2 then passes.
TEST(RecordingSinkForms, ARefusedOkIsRecordedAndTheNextAnswerTaken) {
  ui::RecordingSink sink;
  sink.QueueFormAnswer(ui::IDOK, {{"ToolRadius", "0"}});
  sink.QueueFormAnswer(ui::IDOK, {{"ToolRadius", "2"}});
  const ui::FormAnswer a = sink.AskForm(OffsetForm(), PositiveRadius);
  ASSERT_TRUE(a.Ok());
  EXPECT_EQ(a.Field("ToolRadius")->text, "2");
  EXPECT_EQ(a.Field("Corner")->chosen, "Rounded");  // untouched inputs keep their values
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].request.text, "OffsetValue must be more than Zero");
  EXPECT_EQ(sink.Boxes()[0].request.title, "CAMOffsetContour");
  EXPECT_EQ(sink.Beeps().size(), 1u);

  // Refused with nothing left: Cancel with the inputs as shown.
  sink.QueueFormAnswer(ui::IDOK, {{"ToolRadius", "-1"}});
  const ui::FormAnswer refused = sink.AskForm(OffsetForm(), PositiveRadius);
  EXPECT_FALSE(refused.Ok());
  EXPECT_EQ(refused.fields, OffsetForm().inputs);
  // Boxes add up over the sink's life: one from the first call and one from the refused -1.
  EXPECT_EQ(sink.Boxes().size(), 2u);
}

TEST(RecordingSinkForms, CancelAndAnEmptyQueueAnswerCancel) {
  ui::RecordingSink sink;
  sink.QueueFormAnswer(ui::IDCANCEL, {{"ToolRadius", "9"}});
  // The check would accept a radius of 9, so this Cancel comes from the queued answer and not from
  // a refusal.
  EXPECT_EQ(sink.AskForm(OffsetForm(), PositiveRadius).answer, ui::IDCANCEL);
  const ui::FormAnswer none = sink.AskForm(OffsetForm(), PositiveRadius);
  EXPECT_EQ(none.answer, ui::IDCANCEL);
  EXPECT_EQ(none.Field("ToolRadius")->text, "0.25");
  // Both requests are recorded, the one the queue answered and the one that found it empty.
  EXPECT_EQ(sink.Forms().size(), 2u);
  // Message-box answers are a queue of their own.
  sink.QueueAnswer(ui::IDOK);
  // The IDOK queued for a message box must not answer this form; the pending count of 1 afterwards
  // shows that it was left alone.
  EXPECT_EQ(sink.AskForm(OffsetForm(), nullptr).answer, ui::IDCANCEL);
  EXPECT_EQ(sink.PendingAnswers(), 1u);
}

TEST(RecordingSinkForms, ValuesNoInputCanTakeAreCountedAsMismatches) {
  ui::RecordingSink sink;
  // Three mismatches: a name the form lacks, an option that is neither "Staright" nor "Rounded",
  // and a check box value other than the "1" used above. Each leaves the inputs as they were, yet
  // the OK itself stands.
  sink.QueueFormAnswer(ui::IDOK, {{"NoSuchField", "1"}, {"Corner", "Diagonal"}, {"Again", "yes"}});
  const ui::FormAnswer a = sink.AskForm(OffsetForm(), nullptr);
  EXPECT_TRUE(a.Ok());
  EXPECT_EQ(a.fields, OffsetForm().inputs);
  EXPECT_EQ(sink.Mismatches(), 3);
  // A form cannot be answered with IDYES, so it becomes Cancel and raises the count from 3 to 4.
  sink.QueueFormAnswer(ui::IDYES);
  EXPECT_EQ(sink.AskForm(OffsetForm(), nullptr).answer, ui::IDCANCEL);
  EXPECT_EQ(sink.Mismatches(), 4);
}

TEST(RecordingSinkForms, ACheckThatThrowsCancelsWithOneErrorLine) {
  ui::RecordingSink sink;
  sink.QueueFormAnswer(ui::IDOK, {{"ToolRadius", "1"}});
  // A second OK is waiting, so a sink that carried on after the throw would run the check again
  // and meet the same exception. The single line counted below shows that the first throw ends the
  // ask.
  sink.QueueFormAnswer(ui::IDOK, {{"ToolRadius", "2"}});
  ::testing::internal::CaptureStderr();
  const ui::FormAnswer a =
      sink.AskForm(OffsetForm(), [](const std::vector<ui::FormField>&) -> ui::FormRefusal {
        throw std::runtime_error("no unit table");
      });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(a.answer, ui::IDCANCEL);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_NE(err.find("no unit table"), std::string::npos);
  // The line names the form by its caption as well as giving the exception's text, so the reader
  // can tell which form failed.
  EXPECT_NE(err.find("Offset Parameters"), std::string::npos);
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST(StderrSinkForms, AHeadlessRunAnswersCancel) {
  ui::StderrSink sink;
  ::testing::internal::CaptureStderr();
  // The check fails the test if it runs at all: without a user there is no OK to check, so the
  // sink must answer Cancel without calling it.
  const ui::FormAnswer a = sink.AskForm(OffsetForm(), [](const std::vector<ui::FormField>&) {
    ADD_FAILURE() << "nothing to check without a user";
    return ui::FormRefusal{};
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(a.answer, ui::IDCANCEL);
  EXPECT_EQ(a.fields, OffsetForm().inputs);
  EXPECT_NE(err.find("Offset Parameters"), std::string::npos);
}

}  // namespace
