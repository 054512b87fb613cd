/*
 * Tests how message boxes and beeps are answered without a display. Free functions such as
 * ui::MessageBox go to the current sink, which a ScopedSink replaces until its scope ends. Tests
 * that install a RecordingSink queue any answers first, call the free functions and then compare
 * what the sink recorded. With no such scope open, the text goes to stderr and the default button
 * answers.
 */
#include <gtest/gtest.h>

#include <thread>

#include "MessageSink.h"

namespace {

TEST(MessageSink, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    ui::Buttons buttons;
    // Counts from 0 in the order of the set's name: for YesNoCancel, 2 is Cancel.
    int defaultButton;
    int answer;
  } cases[] = {
      {ui::Buttons::OK, 0, ui::IDOK},
      {ui::Buttons::OKCancel, 1, ui::IDCANCEL},
      {ui::Buttons::YesNo, 0, ui::IDYES},
      {ui::Buttons::YesNo, 1, ui::IDNO},
      {ui::Buttons::YesNoCancel, 2, ui::IDCANCEL},
      {ui::Buttons::RetryCancel, 0, ui::IDRETRY},
      {ui::Buttons::AbortRetryIgnore, 2, ui::IDIGNORE},
      {ui::Buttons::YesNo, 5, ui::IDYES},  // a default past the last button falls back to the first
      {ui::Buttons::OKCancel, -1, ui::IDOK},
  };
  for (const Case& c : cases) {
    ui::MessageBoxRequest r{"text", "title", c.buttons, ui::Icon::None, c.defaultButton};
    EXPECT_EQ(ui::DefaultAnswer(r), c.answer) << static_cast<int>(c.buttons) << " " << c.defaultButton;
  }
}

TEST(MessageSink, StyleWordGivesButtonsIconAndDefault) {
  auto r = ui::MessageBoxRequest::FromStyle("t", "c", ui::MB_YESNOCANCEL | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2);
  EXPECT_EQ(r.buttons, ui::Buttons::YesNoCancel);
  EXPECT_EQ(r.icon, ui::Icon::Warning);
  // MB_DEFBUTTON2 means the second button, which among Yes, No and Cancel is No.
  EXPECT_EQ(ui::DefaultAnswer(r), ui::IDNO);
  auto junk = ui::MessageBoxRequest::FromStyle("t", "c", 0xFFFFFFFF);
  EXPECT_EQ(ui::DefaultAnswer(junk), ui::IDOK);  // unknown style bits never give a foreign answer
}

TEST(MessageSink, RecordingSinkAnswersAsToldThenDefault) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scope(sink);
  sink->QueueAnswers({ui::IDNO, ui::IDCANCEL});
  EXPECT_EQ(ui::MessageBox("Overwrite?", "Save", ui::Buttons::YesNo, ui::Icon::Question), ui::IDNO);
  EXPECT_EQ(ui::MessageBoxStyle("Go on?", "Run", ui::MB_OKCANCEL), ui::IDCANCEL);
  // The two queued answers are used up by now, so the default button answers: index 1 of Retry and
  // Cancel is Cancel.
  EXPECT_EQ(ui::MessageBox("Again?", "Run", ui::Buttons::RetryCancel, ui::Icon::Error, 1), ui::IDCANCEL);
  ui::Beep();
  ui::Beep(ui::BeepKind::Default);

  auto boxes = sink->Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].request.text, "Overwrite?");
  EXPECT_EQ(boxes[0].request.title, "Save");
  EXPECT_EQ(boxes[0].request.icon, ui::Icon::Question);
  EXPECT_EQ(boxes[0].answer, ui::IDNO);
  EXPECT_EQ(boxes[2].request.buttons, ui::Buttons::RetryCancel);
  EXPECT_EQ(sink->Beeps(), (std::vector<ui::BeepKind>{ui::BeepKind::Simple, ui::BeepKind::Default}));
  EXPECT_EQ(sink->Mismatches(), 0);
  EXPECT_EQ(sink->PendingAnswers(), 0u);
}

TEST(MessageSink, AnswerTheBoxCannotGiveIsCounted) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scope(sink);
  sink->QueueAnswer(ui::IDYES);
  // An answer the box has no button for is still returned as queued and only counted, whereas a
  // form turns such an answer into Cancel.
  EXPECT_EQ(ui::MessageBox("Only OK"), ui::IDYES);
  EXPECT_EQ(sink->Mismatches(), 1);
}

TEST(MessageSink, ScopedSinksNestAndRestore) {
  // Kept for the last check: the scopes must give back the very sink that was current before,
  // whichever it was.
  auto before = ui::CurrentSink();
  auto outer = std::make_shared<ui::RecordingSink>();
  {
    ui::ScopedSink a(outer);
    auto inner = std::make_shared<ui::RecordingSink>();
    {
      ui::ScopedSink b(inner);
      ui::MessageBox("inner");
    }
    ui::MessageBox("outer");
    EXPECT_EQ(inner->Boxes().size(), 1u);
    // One box and not two: the inner sink did not pass its box on.
    ASSERT_EQ(outer->Boxes().size(), 1u);
    EXPECT_EQ(outer->Boxes()[0].request.text, "outer");
  }
  EXPECT_EQ(ui::CurrentSink(), before);
}

TEST(MessageSink, DefaultSinkPrintsTitleAndTextAndNeverWaits) {
  testing::internal::CaptureStderr();
  int answer = ui::MessageBox("Distance must be more then Radius", "CAM", ui::Buttons::YesNo, ui::Icon::Warning, 1);
  ui::MessageBox("No title");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, ui::IDNO);
  // A title is printed before the text with a colon; without a title the colon goes too.
  EXPECT_EQ(err, "CAM: Distance must be more then Radius\nNo title\n");
}

TEST(MessageSink, BoxesFromManyThreadsAreAllRecorded) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scope(sink);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) {
        ui::MessageBox("m");
        ui::Beep();
      }
    });
  // All threads must end before the counts are read and before the scope takes the sink away.
  for (auto& th : threads) th.join();
  // 4 threads of 200 rounds make 800, so an entry lost between threads would show as a lower
  // count.
  EXPECT_EQ(sink->Boxes().size(), 800u);
  EXPECT_EQ(sink->Beeps().size(), 800u);
}

}  // namespace
