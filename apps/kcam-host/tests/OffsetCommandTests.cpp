// The offset command in kcam-host as the program starts it: its menu entry is there, and
// the window finds its parameters form (without it every pick would be cancelled).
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

}  // namespace
