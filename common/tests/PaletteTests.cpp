// Under a dark palette the windows stay readable: text and its background keep a
// luminance contrast of at least 4.5 : 1.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "AdvancedToolTip.h"
#include "EditListCtrl.h"
#include "PropEditors.h"
#include "PropertySheet.h"
#include "PropsPanel.h"
#include "WidgetApp.h"

namespace common {
namespace {

// Undoes the sRGB gamma for each channel before weighting. The weights sum to 1, so black gives 0
// and white gives 1.
double Luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the arguments doesn't matter. Adding 0.05 keeps the divisor above zero for black:
// white on black gives 1.05 / 0.05 = 21, and equal colours give 1.
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text and background greys used here contrast at about 13 : 1, so a result below 4.5 means a
// widget paints with some colour outside these pairs. setColor without a group sets the active,
// inactive and disabled colours alike.
QPalette Dark() {
  QPalette p;
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::ToolTipBase})
    p.setColor(role, QColor(32, 32, 36));
  for (auto role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
    p.setColor(role, QColor(230, 230, 230));
  p.setColor(QPalette::Dark, QColor(16, 16, 16));
  p.setColor(QPalette::Light, QColor(70, 70, 70));
  return p;
}

// The most frequent colour is the background; the colour farthest from it in luminance is
// the text.
double TextContrast(const QImage& image) {
  // The image must have at least one pixel, since the search starts from the first entry of the
  // map.
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = counts.begin()->first;
  for (const auto& [rgb, n] : counts)
    if (n > counts[background]) background = rgb;
  // An image of a single colour stays at 1, so text that isn't drawn at all fails the check too.
  // Blended edge pixels lie between text and background and don't win the maximum.
  double best = 1;
  for (const auto& [rgb, n] : counts)
    best = std::max(best, Contrast(QColor(rgb), QColor(background)));
  return best;
}

TEST(DarkPalette, TextStaysReadable) {
  testing::WidgetApp();
  CPropsPanel panel;
  panel.setPalette(Dark());
  panel.resize(300, 10);
  CPropertyArray props;
  props.push_back(std::make_unique<CCommonProperty>());
  props.back()->SetFormat("Feed VT_R8 12");
  panel.SetPropertyArray(&props);
  panel.setAutoFillBackground(true);
  EXPECT_GE(TextContrast(FindControl(&panel, 1001)->grab().toImage()), 4.5);

  CNewPropSheet sheet("Dark");
  sheet.setPalette(Dark());
  sheet.AddPage(new CNewPropPage("General"));
  sheet.show();
  // Only the left part of the title band is sampled, so the page below can't supply the most
  // frequent colour.
  EXPECT_GE(
      TextContrast(sheet.TabCtrl()->grab(QRect(0, 0, 120, CNewTabCtrl::kBandHeight - 2)).toImage()),
      4.5);

  CDescriptionWnd pane;
  pane.setPalette(Dark());
  pane.resize(200, 40);
  pane.m_strDefault = "";
  pane.m_hResModule = [](int, std::string& out) {
    out = "Depth of one pass";
    return true;
  };
  pane.AddToMap(5, 1);
  pane.SetPromptFor(5);
  EXPECT_GE(TextContrast(pane.grab().toImage()), 4.5);

  CEditListCtrl list;
  list.setPalette(Dark());
  list.setColumnCount(2);
  new QTreeWidgetItem(&list, {"Feed", "1200"});
  list.resize(200, 100);
  list.show();
  // visualRect is in viewport coordinates, so the viewport is grabbed, and only the cell holding
  // "1200".
  EXPECT_GE(
      TextContrast(list.viewport()->grab(list.visualRect(list.model()->index(0, 1))).toImage()),
      4.5);

  // The advanced tip: the owner's text in the tip's text colour on its background.
  struct Owner : QWidget, AdvancedToolTipOwner {
    bool GetSize(QPainter*, QSize& size) override {
      size = QSize(100, 20);
      return true;
    }
    // Sets no pen, so the text shows whatever colour the tip has given the painter.
    bool Draw(QPainter* painter, const QSize&) override {
      painter->drawText(QPoint(4, 14), "Feed 1200");
      return true;
    }
  } owner;
  // The tip is a global: its window must exist before the palette can be set, and it is destroyed
  // at the end so that it doesn't outlive the owner declared here.
  AdvancedToolTip_Create(nullptr);
  g_AdvancedToolTip.m_pWindow->setPalette(Dark());
  AdvancedToolTip_Show(&owner, QPoint(10, 10), 0, nullptr, 1);
  EXPECT_GE(TextContrast(g_AdvancedToolTip.m_pWindow->grab().toImage()), 4.5);
  AdvancedToolTip_Destroy();
}

}  // namespace
}  // namespace common
