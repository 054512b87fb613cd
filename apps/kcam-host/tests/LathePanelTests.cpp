// The lathe polyline command in kcam-host as the program starts it: its menu entry is
// there, and its segment entry panel is shown by the window (without the window's panel
// service "Polyline Setup" would show nothing).
#include "HostAppFixture.h"
#include "SegmentPanelDialog.h"

namespace {

class LathePanelInHost : public hostapp::HostAppTest {};

TEST_F(LathePanelInHost, TheWindowShowsTheSegmentPanel) {
  StartWindow();
  EXPECT_GT(host::Application::Instance()->Tools().FindToolID("&CAM|&Contours|&Lathe Polyline"), 0);
  EXPECT_NE(dynamic_cast<lathepoly::QtPanelService*>(lathecmd::CurrentPanelService().get()), nullptr);
}

}  // namespace
