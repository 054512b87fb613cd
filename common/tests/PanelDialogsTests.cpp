// The linked value sliders and their scrolled dialog.
#include <gtest/gtest.h>

#include <QTest>

#include "Controls.h"
#include "PanelDialogs.h"
#include "WidgetApp.h"

namespace common {
namespace {

// Three rows with the values 1, 2, 3 and a maximum of 10, linked into a chain. The window is their
// parent and deletes them.
class ChainTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  ChainTest() {
    for (int i = 0; i < 3; ++i) {
      rows[i] = new CItemDlg(&window);
      rows[i]->m_dMax = 10;
      rows[i]->m_dValue = i + 1;
      rows[i]->move(0, i * 30);
    }
    // The links run both ways because an edit can move the rows after it up as well as the rows
    // before it down.
    rows[0]->m_pNext = rows[1];
    rows[1]->m_pPrev = rows[0];
    rows[1]->m_pNext = rows[2];
    rows[2]->m_pPrev = rows[1];
    window.show();
  }
  std::vector<double> Values() const {
    return {rows[0]->m_dValue, rows[1]->m_dValue, rows[2]->m_dValue};
  }
  // Replaces the whole text in one edit, so the row sees "25" at once and not "2" first.
  void Type(CItemDlg* row, const char* text) {
    row->m_Edit->setFocus();
    row->m_Edit->selectAll();
    row->m_Edit->insert(text);  // as pasted: a lone "0" on the way would be refused
  }
  QWidget window;
  CItemDlg* rows[3];
};

TEST_F(ChainTest, ValuesStayAscendingAlongTheChain) {
  // With a maximum of 10 the slider has 100 steps per unit: 2 stands at 200 and 10 at 1000.
  EXPECT_EQ(rows[1]->m_Slider->value(), 200);
  Type(rows[1], "5");
  // The 5 lifts the next row from 3, while the 1 before it is already in order and stays.
  EXPECT_EQ(Values(), (std::vector<double>{1, 5, 5}));
  EXPECT_EQ(rows[2]->m_Edit->text(), "5.0000");
  EXPECT_EQ(rows[2]->m_Slider->value(), 500);
  Type(rows[1], "0.5");
  // Now the row before is lowered from 1 to 0.5. The last row keeps the 5 it was pushed to and
  // doesn't return to 3.
  EXPECT_EQ(Values(), (std::vector<double>{0.5, 0.5, 5}));
}

TEST_F(ChainTest, TypingAboveTheMaximumShowsTheMaximum) {
  Type(rows[0], "25");
  EXPECT_EQ(rows[0]->m_dValue, 10);
  EXPECT_EQ(rows[0]->m_Edit->text(), "10.0000");
  EXPECT_EQ(rows[0]->m_Slider->value(), 1000);
  // The limited value 10 is what spreads along the chain, not the typed 25.
  EXPECT_EQ(Values(), (std::vector<double>{10, 10, 10}));
}

TEST_F(ChainTest, SliderSetsTheValue) {
  rows[2]->m_Slider->setValue(250);
  EXPECT_DOUBLE_EQ(rows[2]->m_dValue, 2.5);
  EXPECT_EQ(rows[2]->m_Edit->text(), "2.5000");
  EXPECT_EQ(Values(), (std::vector<double>{1, 2, 2.5}));
}

TEST(ScrolledDlg, ScrollsOneRowPerLineStep) {
  testing::WidgetApp();
  CScrolledDlg dialog;
  dialog.resize(300, 200);
  // The row count has to be set before OnInitDialog, which creates that many rows.
  dialog.m_nItems = 20;
  dialog.show();
  dialog.OnInitDialog();
  ASSERT_EQ(dialog.m_pItems.size(), 20u);
  EXPECT_EQ(dialog.m_pItems[5]->m_pPrev, dialog.m_pItems[4]);
  EXPECT_EQ(dialog.m_pItems[19]->m_pNext, nullptr);
  const int row = dialog.m_nItemHeight;
  ASSERT_GT(row, 0);
  EXPECT_TRUE(dialog.VerticalBar()->isEnabled());
  // The content is 22 row heights plus 3 pixels for 20 rows, and the dialog shows 200 of them.
  // With a row height of 25 the range would end at 553 - 200 = 353.
  EXPECT_EQ(dialog.VerticalBar()->maximum(), row * 22 + 3 - 200);
  dialog.VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(dialog.m_pFrame->y(), -row);
  dialog.VerticalBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(dialog.m_pFrame->y(), -(row * 22 + 3 - 200));
}

TEST(DepthesDlg, TheScrolledRowsTakeThePlaceholdersPlace) {
  testing::WidgetApp();
  CDepthesDlg dialog;
  // Read before OnInitDialog, because afterwards the id 1016 belongs to the scrolled dialog.
  const QRect placeholder = FindControl(&dialog, 1016)->geometry();
  dialog.show();
  dialog.OnInitDialog();
  ASSERT_NE(dialog.m_ScrolledDlg, nullptr);
  EXPECT_EQ(FindControl(&dialog, 1016), dialog.m_ScrolledDlg);
  EXPECT_EQ(dialog.findChildren<CScrolledDlg*>().size(), 1);
  EXPECT_EQ(dialog.m_ScrolledDlg->geometry(), placeholder);
  // Qt doesn't show a child that is added to a parent already visible, so this checks that the
  // initialisation shows it explicitly.
  EXPECT_TRUE(dialog.m_ScrolledDlg->isVisible());
  // A second initialisation keeps the one scrolled dialog.
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.findChildren<CScrolledDlg*>().size(), 1);
  // A new count takes effect through the scrolled dialog's own OnInitDialog; twelve rows no longer
  // fit, so the bar becomes usable.
  dialog.m_ScrolledDlg->m_nItems = 12;
  dialog.m_ScrolledDlg->OnInitDialog();
  EXPECT_TRUE(dialog.m_ScrolledDlg->VerticalBar()->isEnabled());
}

}  // namespace
}  // namespace common
