// The offset form on Qt: its controls where the form was drawn (15 twips to a pixel) and
// its tab order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "Forms.h"
#include "OffsetForms.h"

namespace offsetcmd {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "offset-form-tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// Twips to whole pixels, 15 to a pixel, to the nearest.
int Px(int twips) { return (twips + 7) / 15; }

struct Place {
  const char* name;
  int left, top, width, height;
};

TEST(OffsetFormLayout, ControlsLieAtTheirTwipsInTabOrder) {
  App();
  RegisterNcContourOffsetForms();
  QWidget parent;
  ui::FormRequest request;
  request.component = "NcContourOffsetCmd";
  request.form = "Form1";
  request.caption = "Offset Parameters";
  // Closed as soon as it shows; the form stays built.
  QTimer::singleShot(0, [] {
    if (QDialog* shown = hostwin::BuiltForm("NcContourOffsetCmd", "Form1")) shown->reject();
  });
  ASSERT_TRUE(hostwin::ShowRegisteredForm(request, &parent));
  QDialog* form = hostwin::BuiltForm("NcContourOffsetCmd", "Form1");
  ASSERT_NE(form, nullptr);
  // The drawing grows as a whole when its texts need more room than drawn, never shrinks.
  const QSizeF scale = hostwin::TwipsFormScale(form);
  EXPECT_GE(scale.width(), 1.0);
  EXPECT_GE(scale.height(), 1.0);
  const Place places[] = {{"Label0", 120, 120, 1935, 315},  {"ToolRadius", 2160, 120, 972, 288},
                          {"CmdOk", 960, 2400, 972, 372},   {"CmdCancel", 2160, 2400, 972, 372},
                          {"Unit0", 3240, 120, 120, 195},   {"Rounded", 720, 1680, 2775, 252},
                          {"Staright", 720, 1080, 2775, 252}, {"Label1", 600, 600, 2610, 195}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    auto* w = form->findChild<QWidget*>(p.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), hostwin::ScaledPlace(QRect(Px(p.left), Px(p.top), Px(p.width), Px(p.height)), scale));
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
      EXPECT_LE(hostwin::TextSizeNeeded(w).width(), w->width()) << "the text is cut";
    }
  }
  // Tab order: the value, OK, Cancel, then the options, Rounded before Straight.
  const char* order[] = {"ToolRadius", "CmdOk", "CmdCancel", "Rounded", "Staright"};
  QWidget* w = form->findChild<QWidget*>(order[0]);
  for (size_t i = 1; i < std::size(order); ++i) {
    w = w->nextInFocusChain();
    while (w && !(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName().toStdString(), order[i]);
  }
}

}  // namespace
}  // namespace offsetcmd
