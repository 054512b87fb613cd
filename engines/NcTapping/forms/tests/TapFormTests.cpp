// The tapping engine's recommendation form through the window's message sink.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "Forms.h"
#include "QtMessageSink.h"
#include "TapForms.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "tap-form-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

ui::FormRequest Request(const std::string& text) {
  ui::FormRequest r;
  r.component = "NcTapping";
  r.form = "Form1";
  r.caption = "NcTapping function cannot be performed";
  r.fields = {{"Label1", "Please, correct Feed or Speed for current Tap Pitch."},
              {"Label2", "Recommended values are:"},
              {"Feed_SpeedText", text}};
  return r;
}

// Clicks OK once the form shows, recording what it showed.
struct Reader {
  QString text, caption;
  bool modal = false;
  void ArmFor(QDialog** seen) {
    QTimer::singleShot(0, [this, seen] {
      QDialog* form = hostwin::BuiltForm("NcTapping", "Form1");
      ASSERT_NE(form, nullptr);
      *seen = form;
      modal = form->isModal() && form->isVisible();
      caption = form->windowTitle();
      text = form->findChild<QPlainTextEdit*>("Feed_SpeedText")->toPlainText();
      form->findChild<QPushButton*>("CmdOk")->click();
    });
  }
};

TEST(TapForm, TheRecommendationShowsModallyAndOkHidesTheSameFormForNextTime) {
  App();
  tapping::RegisterNcTappingForms();
  hostwin::QtMessageSink sink(nullptr);
  QDialog* first = nullptr;
  Reader reader;
  reader.ArmFor(&first);
  sink.ShowForm(Request("Pitch 1.5 mm\nSpeed 400 RPM\nFeed 600 mm/min"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(reader.modal);
  EXPECT_EQ(reader.caption, "NcTapping function cannot be performed");
  EXPECT_EQ(reader.text, "Pitch 1.5 mm\nSpeed 400 RPM\nFeed 600 mm/min");
  EXPECT_FALSE(first->isVisible());
  // The form is laid out as drawn, 4356 x 2136 twips at 15 twips a pixel, grown as a whole
  // where its font needs more room, so that its labels show whole.
  const QSizeF scale = hostwin::TwipsFormScale(first);
  EXPECT_EQ(first->size(), hostwin::ScaledPlace(QRect(0, 0, 290, 142), scale).size());
  EXPECT_EQ(first->findChild<QPlainTextEdit*>("Feed_SpeedText")->geometry(),
            hostwin::ScaledPlace(QRect(16, 56, 249, 49), scale));
  for (QLabel* label : first->findChildren<QLabel*>())
    EXPECT_LE(hostwin::TextSizeNeeded(label).width(), label->width()) << label->text().toStdString();
  EXPECT_EQ(first->findChild<QLabel*>("Label2")->text(), "Recommended values are:");

  QDialog* second = nullptr;
  reader.ArmFor(&second);
  sink.ShowForm(Request("Pitch 2 mm"));
  EXPECT_EQ(second, first);
  EXPECT_EQ(reader.text, "Pitch 2 mm");
}

TEST(TapForm, AFormNobodyRegisteredShowsNothing) {
  App();
  ui::FormRequest other = Request("x");
  other.component = "NoSuchComponent";
  EXPECT_FALSE(hostwin::ShowRegisteredForm(other, nullptr));
  hostwin::QtMessageSink sink(nullptr);
  sink.ShowForm(other);  // written to standard error, returns at once
  EXPECT_EQ(hostwin::BuiltForm("NoSuchComponent", "Form1"), nullptr);
}

}  // namespace
