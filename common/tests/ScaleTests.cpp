// The windows on a high-DPI screen (QT_SCALE_FACTOR=2, set by the test's environment):
// pixel numbers stay device-independent, so the panel keeps its logical height and a
// saved dialog size reads back as it was saved.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "CommonProperty.h"
#include "IniStrings.h"
#include "PropsPanel.h"
#include "ResizingDialog.h"
#include "TestFolders.h"
#include "WidgetApp.h"

namespace common {
namespace {

TEST(Scale2, TheScreenIsScaled) {
  testing::WidgetApp();
  ASSERT_DOUBLE_EQ(qApp->primaryScreen()->devicePixelRatio(), 2.0);
}

TEST(Scale2, ThePanelKeepsItsLogicalHeight) {
  testing::WidgetApp();
  CPropsPanel panel;
  panel.resize(300, 10);
  panel.show();
  CPropertyArray props;
  for (int i = 0; i < 10; ++i) {
    props.push_back(std::make_unique<CCommonProperty>());
    props.back()->SetFormat("P" + std::to_string(i) + " VT_I4 " + std::to_string(i));
  }
  EXPECT_EQ(panel.SetPropertyArray(&props), 233);
  EXPECT_EQ(panel.height(), 233);
  // Drawn at twice the pixels.
  EXPECT_EQ(panel.grab().height(), 466);
}

TEST(Scale2, ASavedDialogSizeReadsBackUnchanged) {
  testing::WidgetApp();
  testing::TempDir config;
  testing::ScopedEnv env{"KCAM_CONFIG_DIR", config.Str()};
  SetModuleProfile("commonScaleTests");
  RegisterDialogTemplate({3016, QSize(200, 100), {}});
  QSize saved;
  {
    CResizingDialog dialog(3016);
    dialog.show();
    QApplication::processEvents();
    dialog.resize(dialog.size() + QSize(40, 25));
    QApplication::processEvents();
    saved = dialog.size();
    dialog.accept();
  }
  EXPECT_EQ(LoadIniText("bc8", "CX"), std::to_string(saved.width()));
  EXPECT_EQ(LoadIniText("bc8", "CY"), std::to_string(saved.height()));
  CResizingDialog again(3016);
  again.show();
  QApplication::processEvents();
  EXPECT_EQ(again.size(), saved);
}

}  // namespace
}  // namespace common
