// The "In/Out Lead Style" form on Qt: its controls where the form was drawn (15 twips to a
// pixel), its tab order, the boxes that follow the style and lead choices, and its check at
// OK keeping the form open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "Forms.h"
#include "LeadForm.h"
#include "LeadForms.h"

namespace leadcmd {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "lead-form-tests";
  static char* argv[] = {name, nullptr};
  // Neither the application nor the forms' parent is destroyed at exit: Qt's own state is
  // gone by then, and destroying their windows would crash the program once its cases
  // have passed.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

int Px(int twips) { return (twips + 7) / 15; }

QDialog* BuiltLeadForm() {
  App();
  RegisterNcLeadPathForms();
  // The form lives as long as its parent.
  static QWidget* const parent = new QWidget;
  QTimer::singleShot(0, [] {
    if (QDialog* shown = hostwin::BuiltForm("NcLeadPathCmd", "Form1")) shown->reject();
  });
  ui::FormRequest request = LeadFormRequest("mm", LeadFormValues{});
  EXPECT_TRUE(hostwin::ShowRegisteredForm(request, parent));
  return hostwin::BuiltForm("NcLeadPathCmd", "Form1");
}

template <class T = QWidget>
T* Child(QDialog* form, const char* name) {
  return form->findChild<T*>(name);
}

TEST(LeadFormLayout, ControlsLieAtTheirTwipsInTabOrder) {
  QDialog* form = BuiltLeadForm();
  ASSERT_NE(form, nullptr);
  // The drawing grows as a whole when its texts need more room than drawn, never shrinks.
  const QSizeF scale = hostwin::TwipsFormScale(form);
  EXPECT_GE(scale.width(), 1.0);
  EXPECT_GE(scale.height(), 1.0);
  struct Place {
    const char* name;
    int left, top, width, height;
  } places[] = {{"ToolDiameter", 2160, 120, 732, 288}, {"LineInOut", 240, 480, 2175, 252},
                {"LLenght", 1200, 960, 615, 288},      {"LAngle", 1200, 1440, 615, 288},
                {"RadiusInOut", 240, 2040, 1935, 252}, {"RDistance", 1200, 2520, 615, 288},
                {"RRadius", 1200, 3000, 615, 288},     {"AddLeadIn", 120, 3720, 1695, 495},
                {"AddLeadOut", 1920, 3720, 1815, 495}, {"MirrorLeadInOut", 960, 4320, 2415, 495},
                {"CmdOk", 1440, 4920, 1092, 372},      {"CmdCancel", 2640, 4920, 1092, 372},
                {"Frame1", 120, 480, 3615, 1452},      {"Frame2", 120, 2040, 3615, 1575}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    auto* w = Child(form, p.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), hostwin::ScaledPlace(QRect(Px(p.left), Px(p.top), Px(p.width), Px(p.height)), scale));
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
      EXPECT_LE(hostwin::TextSizeNeeded(w).width(), w->width()) << "the text is cut";
    }
    EXPECT_TRUE(form->rect().contains(w->geometry()));
  }
  const char* order[] = {"ToolDiameter", "LineInOut",  "LLenght",         "LAngle", "RadiusInOut", "RDistance",
                         "RRadius",      "AddLeadIn",  "AddLeadOut",      "MirrorLeadInOut", "CmdOk", "CmdCancel"};
  // Disabled boxes take no focus: follow the chain with every box enabled.
  for (auto* w : form->findChildren<QWidget*>()) w->setEnabled(true);
  QWidget* w = Child(form, order[0]);
  for (size_t i = 1; i < std::size(order); ++i) {
    w = w->nextInFocusChain();
    while (w && !(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName().toStdString(), order[i]);
  }
  EXPECT_FALSE(Child<QPushButton>(form, "CmdOk")->isDefault());
}

TEST(LeadFormLayout, BoxesFollowTheStyleAndTheLeads) {
  QDialog* form = BuiltLeadForm();
  ASSERT_NE(form, nullptr);
  Child<QAbstractButton>(form, "LineInOut")->setChecked(true);
  EXPECT_TRUE(Child(form, "LLenght")->isEnabled());
  EXPECT_FALSE(Child(form, "RRadius")->isEnabled());
  Child<QAbstractButton>(form, "RadiusInOut")->setChecked(true);
  EXPECT_FALSE(Child<QAbstractButton>(form, "LineInOut")->isChecked());
  EXPECT_FALSE(Child(form, "LAngle")->isEnabled());
  EXPECT_TRUE(Child(form, "RDistance")->isEnabled());
  Child<QAbstractButton>(form, "AddLeadIn")->setChecked(false);
  Child<QAbstractButton>(form, "AddLeadOut")->setChecked(false);
  EXPECT_FALSE(Child(form, "MirrorLeadInOut")->isEnabled());
  Child<QAbstractButton>(form, "AddLeadOut")->setChecked(true);
  EXPECT_TRUE(Child(form, "MirrorLeadInOut")->isEnabled());
}

// OK with a radius above the distance shows the refusal and the form stays open; with the
// distance mended it closes with the values.
TEST(LeadFormLayout, TheCheckKeepsTheFormOpenUntilTheValuesPass) {
  App();
  RegisterNcLeadPathForms();
  QWidget parent;
  std::vector<std::string> refusals;
  hostwin::FormHooks hooks;
  hooks.refuse = [&](const ui::FormRefusal& r, QWidget*) { refusals.push_back(r.text); };
  LeadFormValues shown;
  shown.line = false;
  shown.radius = "2";
  QTimer::singleShot(0, [] {
    QDialog* form = hostwin::BuiltForm("NcLeadPathCmd", "Form1");
    Child<QPushButton>(form, "CmdOk")->click();
    Child<QLineEdit>(form, "RDistance")->setText("2");
    Child<QPushButton>(form, "CmdOk")->click();
  });
  const auto answer = hostwin::AskRegisteredForm(LeadFormRequest("mm", shown), &parent, CheckLeadFields, hooks);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->Ok());
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0], "Distance must be more then Radius");
  EXPECT_EQ(answer->Field(kDistanceBox)->text, "2");
}

}  // namespace
}  // namespace leadcmd
