// The tapping head's recommendation form through the window's message sink.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "Forms.h"
#include "QtMessageSink.h"
#include "TapHeadForms.h"

namespace {

TEST(TapHeadForm, TheRecommendationShowsAsDrawnAndOkHidesIt) {
  static int argc = 1;
  static char name[] = "tap-head-form-tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  taphead::RegisterNcTapHeadForms();
  hostwin::QtMessageSink sink(nullptr);
  QString shown;
  QTimer::singleShot(0, [&] {
    QDialog* form = hostwin::BuiltForm("NcTapHead", "Form1");
    ASSERT_NE(form, nullptr);
    shown = form->findChild<QPlainTextEdit*>("Feed_SpeedText")->toPlainText();
    form->findChild<QPushButton*>("CmdOk")->click();
  });
  ui::FormRequest request;
  request.component = "NcTapHead";
  request.form = "Form1";
  request.caption = "NcTapHead function cannot be performed";
  request.fields = {{"Feed_SpeedText", "Pitch 1.25 mm"}};
  sink.ShowForm(request);
  EXPECT_EQ(shown, "Pitch 1.25 mm");
  QDialog* form = hostwin::BuiltForm("NcTapHead", "Form1");
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->isVisible());
  // 4752 x 2076 twips, and the text box 4332 wide, at 15 twips a pixel, grown as a whole
  // where its font needs more room.
  const QSizeF scale = hostwin::TwipsFormScale(form);
  EXPECT_EQ(form->size(), hostwin::ScaledPlace(QRect(0, 0, 317, 138), scale).size());
  EXPECT_EQ(form->findChild<QPlainTextEdit*>("Feed_SpeedText")->geometry().width(),
            hostwin::ScaledPlace(QRect(16, 56, 289, 49), scale).width());
}

}  // namespace
