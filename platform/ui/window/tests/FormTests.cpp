// Forms asked through the window's message sink: the request's inputs shown, the user's
// edits answered, a refused OK, Cancel, F1 and forms no component registered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "Forms.h"
#include "HelpRouter.h"
#include "QtMessageSink.h"
#include "WindowFixture.h"

namespace hostwin {
namespace {

using testing::App;

constexpr const char* kComponent = "FormTestCmd";
constexpr int32_t kHelpId = 4938;

// The control names are keys: the request's fields and inputs, and Child(), find the controls by
// them, so "Staright" must be spelled the same everywhere. Sizes are in twips, 1440 to the inch,
// which makes the form about 2.6 by 2 inches.
void RegisterTestForm() {
  RegisterForm(kComponent, "Form1", [](QWidget* parent) {
    using C = TwipsControl;
    return BuildTwipsForm(
        parent, "Offset Parameters", 3765, 2925,
        {{C::Label, "Label0", 120, 120, 1935, 315, "&Offset Value"},
         {C::Edit, "ToolRadius", 2160, 120, 972, 288, ""},
         {C::Label, "Unit0", 3240, 120, 120, 195, "in"},
         {C::Option, "Staright", 720, 1080, 2775, 252, "&Straight", false, false, "Corner"},
         {C::Option, "Rounded", 720, 1680, 2775, 252, "&Rounded", false, false, "Corner", true},
         {C::Check, "Again", 720, 2000, 2775, 252, "&Again"},
         {C::Button, "CmdOk", 960, 2400, 972, 372, "OK", true},
         {C::Button, "CmdCancel", 2160, 2400, 972, 372, "Cancel", false, true}});
  });
}

// Builds an equal request at each call, so a test can compare an answer with a fresh one. The
// values differ from the registered form's own, "mm" against "in" for example, to show that the
// request's are used.
ui::FormRequest Request() {
  ui::FormRequest r;
  r.component = kComponent;
  r.form = "Form1";
  r.caption = "Offset Parameters";
  r.fields = {{"Unit0", "mm"}};
  r.inputs = {ui::FormField::TextBox("ToolRadius", "0.25"),
              ui::FormField::OptionGroup("Corner", {"Staright", "Rounded"}, "Staright"),
              ui::FormField::CheckBox("Again", true)};
  r.helpId = kHelpId;
  return r;
}

// An empty refusal accepts the form. stod throws on text that does not start with a number, so the
// tests type numbers only; "1,5" reads as 1 or 1.5 depending on the C locale, positive either way.
ui::FormRefusal PositiveRadius(const std::vector<ui::FormField>& fields) {
  if (std::stod(ui::FindField(fields, "ToolRadius")->text) > 0) return {};
  return {"OffsetValue must be more than Zero", "CAMOffsetContour"};
}

// The dialog outlives its closing, which lets the tests ask after AskForm returns whether it is
// still visible.
QDialog* Form() {
  return BuiltForm(kComponent, "Form1");
}

template <class W>
W* Child(const char* name) {
  return Form()->findChild<W*>(name);
}

// Runs `user` once the form shows, as the user would act on it.
void OnceShown(std::function<void()> user) {
  // The timer fires once an event loop runs, which is the one inside AskForm, so OnceShown must be
  // called before it. `user` is copied because this function returns before then; what it captures
  // by reference lives on in the waiting test.
  QTimer::singleShot(0, [user] {
    ASSERT_NE(Form(), nullptr);
    user();
  });
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // Registered again for each test, because the F1 test ends by taking the registration away.
    RegisterTestForm();
  }
  QtMessageSink sink{nullptr};
};

TEST_F(FormTest, TheFormShowsTheRequestAndAnswersTheUsersEdits) {
  struct Seen {
    // The starting values are the opposite of what the test expects, so it fails if the user's
    // part never runs.
    bool modal = false;
    QString radius, unit;
    bool straight = false, rounded = true, again = false;
  } seen;
  OnceShown([&] {
    seen.modal = Form()->isModal() && Form()->isVisible();
    seen.radius = Child<QLineEdit>("ToolRadius")->text();
    seen.unit = Child<QLabel>("Unit0")->text();
    seen.straight = Child<QRadioButton>("Staright")->isChecked();
    seen.rounded = Child<QRadioButton>("Rounded")->isChecked();
    seen.again = Child<QCheckBox>("Again")->isChecked();
    QLineEdit* radius = Child<QLineEdit>("ToolRadius");
    // Typing then replaces the 0.25 instead of adding to it.
    radius->selectAll();
    QTest::keyClicks(radius, "1,5");
    // Clicked on their indicators, at the left end of the wide buttons.
    auto* rounded = Child<QRadioButton>("Rounded");
    QTest::mouseClick(rounded, Qt::LeftButton, {}, QPoint(4, rounded->height() / 2));
    auto* again = Child<QCheckBox>("Again");
    QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(4, again->height() / 2));
    Child<QPushButton>("CmdOk")->click();
  });
  const ui::FormAnswer a = sink.AskForm(Request(), PositiveRadius);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.radius, "0.25");
  EXPECT_EQ(seen.unit, "mm");
  EXPECT_TRUE(seen.straight);
  EXPECT_FALSE(seen.rounded);
  EXPECT_TRUE(seen.again);
  ASSERT_TRUE(a.Ok());
  EXPECT_EQ(a.Field("ToolRadius")->text, "1,5");
  // A group answers with the chosen button's control name, not with its caption.
  EXPECT_EQ(a.Field("Corner")->chosen, "Rounded");
  EXPECT_FALSE(a.Field("Again")->checked);
  EXPECT_FALSE(Form()->isVisible());
}

TEST_F(FormTest, ARefusedOkKeepsTheFormOpenWithTheMessage) {
  QString message, title;
  bool openUnderTheMessage = false, openAfter = false;
  OnceShown([&] {
    Child<QLineEdit>("ToolRadius")->setText("0");
    // The refusal's box runs inside the click: answer it when it shows.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      message = box->text();
      title = box->windowTitle();
      openUnderTheMessage = Form()->isVisible();
      box->button(QMessageBox::Ok)->click();
    });
    Child<QPushButton>("CmdOk")->click();
    // Reached once the message is answered: the form is still open, and the second OK, now with 2,
    // is the one that ends AskForm.
    openAfter = Form()->isVisible();
    Child<QLineEdit>("ToolRadius")->setText("2");
    Child<QPushButton>("CmdOk")->click();
  });
  const ui::FormAnswer a = sink.AskForm(Request(), PositiveRadius);
  // The refusal as the user reads it: its key and its component's name in words.
  EXPECT_EQ(message, "Offset Value must be more than Zero");
  // A space goes in where a new word starts, while the run of capitals in "CAM" stays together.
  EXPECT_EQ(title, "CAM Offset Contour");
  EXPECT_TRUE(openUnderTheMessage);
  EXPECT_TRUE(openAfter);
  ASSERT_TRUE(a.Ok());
  EXPECT_EQ(a.Field("ToolRadius")->text, "2");
}

TEST_F(FormTest, CancelAndEscapeAnswerCancel) {
  for (bool escape : {false, true}) {
    OnceShown([escape] {
      Child<QLineEdit>("ToolRadius")->setText("7");
      if (escape)
        QTest::keyClick(Child<QLineEdit>("ToolRadius"), Qt::Key_Escape);
      else
        Child<QPushButton>("CmdCancel")->click();
    });
    const ui::FormAnswer a = sink.AskForm(Request(), PositiveRadius);
    EXPECT_FALSE(a.Ok()) << escape;
    // The typed 7 is dropped: a cancelled form answers with the inputs as they were asked, radius
    // 0.25 included.
    EXPECT_EQ(a.fields, Request().inputs) << escape;
    EXPECT_FALSE(Form()->isVisible());
  }
}

TEST_F(FormTest, AFormNoComponentRegisteredAnswersCancelAndIsReportedOnce) {
  ui::FormRequest other = Request();
  // Only the component differs, so a form called "Form1" under another component must not be found
  // in its place.
  other.component = "NoSuchCmd";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sink.AskForm(other, PositiveRadius).answer, ui::IDCANCEL);
  EXPECT_EQ(sink.AskForm(other, PositiveRadius).answer, ui::IDCANCEL);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("NoSuchCmd"), std::string::npos);
  EXPECT_EQ(BuiltForm("NoSuchCmd", "Form1"), nullptr);
}

class FormInWindow : public testing::WindowTest {};

TEST_F(FormInWindow, F1AsksTheHelpRouterWithTheFormsHelpId) {
  RegisterTestForm();
  QtMessageSink windowSink(window.get());
  const host::Application* app = &window->App();
  std::vector<std::pair<host::HelpKind, int32_t>> asked;
  // The router reads this by reference, so changing it later changes what the same router answers.
  bool takes = true;
  host::SetHelpRouter(app, [&](host::HelpKind kind, int32_t id, host::WindowHandle) {
    asked.push_back({kind, id});
    return takes;
  });
  auto pressF1 = [] {
    OnceShown([] {
      QTest::keyClick(Child<QLineEdit>("ToolRadius"), Qt::Key_F1);
      // Closes the form after F1, or AskForm would not return.
      Child<QPushButton>("CmdCancel")->click();
    });
  };
  pressF1();
  windowSink.AskForm(Request(), PositiveRadius);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, host::HelpKind::Form);
  EXPECT_EQ(asked[0].second, kHelpId);
  EXPECT_TRUE(window->HelpRequests().empty());
  // The router opened nothing: the window's own help for the id.
  takes = false;
  pressF1();
  windowSink.AskForm(Request(), PositiveRadius);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(window->HelpRequests(), std::vector<int32_t>{kHelpId});
  // The router holds references to this test's locals, so it must be gone before they are.
  host::SetHelpRouter(app, nullptr);
  RegisterForm(kComponent, "Form1", nullptr);
}

}  // namespace
}  // namespace hostwin
