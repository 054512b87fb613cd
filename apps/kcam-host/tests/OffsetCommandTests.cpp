// The offset command in kcam-host as the program starts it: its menu entry is there, and
// the window finds its parameters form (without it every pick would be cancelled).
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Forms.h"
#include "HostAppFixture.h"
#include "OffsetForm.h"

namespace {

class OffsetCommandInHost : public hostapp::HostAppTest {};

TEST_F(OffsetCommandInHost, TheMenuHasTheCommandAndTheWindowFindsItsForm) {
  StartWindow();
  EXPECT_GT(host::Application::Instance()->Tools().FindToolID("&CAM|&Contours|&Offset"), 0);
  QTimer::singleShot(0, [] {
    if (QDialog* form = hostwin::BuiltForm("NcContourOffsetCmd", "Form1")) form->reject();
  });
  const auto answer = hostwin::AskRegisteredForm(offsetcmd::OffsetFormRequest("mm", offsetcmd::CornerMode::Rounded),
                                                 window.get(), offsetcmd::CheckOffsetFields, {});
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->Ok());
  QDialog* form = hostwin::BuiltForm("NcContourOffsetCmd", "Form1");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle().toStdString(), "Offset Parameters");
}

// Typed into the window's form, an offset no drawing reaches, a text that is no number and
// a zero are each refused with their own message while the form stays open; a good value
// is then taken.
TEST_F(OffsetCommandInHost, TheFormRefusesEachBadOffsetWithItsOwnMessage) {
  StartWindow();
  const struct {
    const char* text;
    const char* refusal;
  } typed[] = {{"1e300", "Please enter a value between 0.00000001 and 1000000"},
               {"abc", "Please enter correct value."},
               {"0", "OffsetValue must be more than Zero"}};
  std::vector<std::string> refusals;
  bool stayed = true;
  hostwin::FormHooks hooks;
  hooks.refuse = [&](const ui::FormRefusal& refusal, QWidget*) {
    refusals.push_back(refusal.text);
  };
  QTimer::singleShot(0, [&] {
    QDialog* form = hostwin::BuiltForm("NcContourOffsetCmd", "Form1");
    auto* value = form ? form->findChild<QLineEdit*>(offsetcmd::kValueBox) : nullptr;
    auto* ok = form ? form->findChild<QPushButton*>("CmdOk") : nullptr;
    if (!value || !ok) {
      if (form) form->reject();
      return;
    }
    for (const auto& t : typed) {
      value->setText(t.text);
      ok->click();
      stayed = stayed && form->isVisible();
    }
    value->setText("2");
    ok->click();
  });
  const auto answer =
      hostwin::AskRegisteredForm(offsetcmd::OffsetFormRequest("mm", offsetcmd::CornerMode::Rounded),
                                 window.get(), offsetcmd::CheckOffsetFields, hooks);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(refusals,
            (std::vector<std::string>{typed[0].refusal, typed[1].refusal, typed[2].refusal}));
  EXPECT_TRUE(stayed);
  ASSERT_TRUE(answer->Ok());
  EXPECT_EQ(answer->Field(offsetcmd::kValueBox)->text, "2");
}

}  // namespace
