// The lead command in kcam-host as the program starts it: its menu entry is there, and the
// window finds its "In/Out Lead Style" form (without it every pick would be cancelled).
#include <QTimer>

#include "Forms.h"
#include "HostAppFixture.h"
#include "LeadForm.h"

namespace {

class LeadCommandInHost : public hostapp::HostAppTest {};

TEST_F(LeadCommandInHost, TheMenuHasTheCommandAndTheWindowFindsItsForm) {
  StartWindow();
  EXPECT_GT(host::Application::Instance()->Tools().FindToolID("&CAM|&Contours|&Add Lead In/Lead Out"), 0);
  QTimer::singleShot(0, [] {
    if (QDialog* form = hostwin::BuiltForm("NcLeadPathCmd", "Form1")) form->reject();
  });
  const auto answer = hostwin::AskRegisteredForm(leadcmd::LeadFormRequest("mm", leadcmd::LeadFormValues{}),
                                                 window.get(), leadcmd::CheckLeadFields, {});
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->Ok());
  QDialog* form = hostwin::BuiltForm("NcLeadPathCmd", "Form1");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle().toStdString(), "In/Out Lead Style");
}

}  // namespace
