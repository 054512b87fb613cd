// The tree-style property sheet: its tree, sub-pages, title band, pictures and buttons.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "Controls.h"
#include "PropertySheet.h"
#include "WidgetApp.h"

namespace common {
namespace {

// A page with sub-pages that records what the sheet asked of it.
class ModesPage : public CNewPropPage {
 public:
  ModesPage(const QString& caption, std::vector<std::string> modes)
      : CNewPropPage(caption), modes_(std::move(modes)) {}
  // -1 asks for the title of the current sub-page. Outside the range it returns 0 and leaves title
  // alone, so a page built with no modes has no sub-pages.
  BOOL GetSubModeTitle(int n, std::string& title) const override {
    if (n == -1) n = m_nSubMode;
    if (n < 0 || n >= static_cast<int>(modes_.size())) return 0;
    title = modes_[n];
    return 1;
  }
  int SetSubMode(int n) override {
    // Recorded before the base class runs, so it holds the state in which the sheet made the call.
    visibleWhenSet.push_back(isVisible());
    return CNewPropPage::SetSubMode(n);
  }
  // Returning false refuses to let the sheet leave this page.
  BOOL OnKillActive() override { return leave; }
  // Exchanges no data; it only keeps the direction of each call, so a test can check both the
  // number of calls and their argument.
  BOOL UpdateData(BOOL save) override {
    exchanges.push_back(save);
    return 1;
  }
  std::vector<std::string> modes_;
  std::vector<bool> visibleWhenSet;
  std::vector<BOOL> exchanges;
  bool leave = true;
};

class SheetTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  SheetTest() {
    // Only "Pocket" has sub-pages. The raw pointers are kept so that the tests can read what each
    // page recorded.
    pages = {new ModesPage("General", {}),
             new ModesPage("Pocket", {"Spiral", "Zig-zag", "Contour"}), new ModesPage("Tool", {}),
             new ModesPage("Feeds", {})};
    for (auto* p : pages) sheet.AddPage(p);
  }
  // Handles the events posted by show, so that positions and visibility are settled before a test
  // reads them.
  void Show() {
    sheet.show();
    QApplication::processEvents();
  }
  // Without child it returns the page's own item, otherwise the item of one of its sub-pages.
  QTreeWidgetItem* Item(int top, int child = -1) {
    QTreeWidgetItem* item = sheet.Tree()->topLevelItem(top);
    return child < 0 ? item : item->child(child);
  }
  CNewPropSheet sheet{"Operation"};
  std::vector<ModesPage*> pages;
};

TEST_F(SheetTest, TreeListsPagesAndSubPagesBesideShiftedPages) {
  Show();
  QTreeWidget* tree = sheet.Tree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(FindControl(&sheet, 12319), tree);
  EXPECT_EQ(tree->width(), 130);
  ASSERT_EQ(tree->topLevelItemCount(), 4);
  EXPECT_EQ(Item(1)->childCount(), 3);
  EXPECT_TRUE(Item(1)->isExpanded());
  EXPECT_EQ(Item(1, 2)->text(0), "Contour");
  EXPECT_EQ(Item(0)->childCount(), 0);
  // The tree's 130 pixels and a gap of 4 move the tab control and pages right by 134 from their
  // margin of 7, and the sheet grows by the same 134.
  EXPECT_EQ(sheet.TabCtrl()->x(), 7 + 134);
  EXPECT_EQ(sheet.GetPage(0)->mapTo(&sheet, QPoint(0, 0)).x(), 7 + 134);
  EXPECT_EQ(sheet.width(), sheet.BaseWidth() + 134);
  EXPECT_EQ(tree->currentItem(), Item(0));
}

TEST_F(SheetTest, SubPageIsSetBeforeThePageShows) {
  Show();
  sheet.Tree()->setCurrentItem(Item(1, 1));
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(pages[1]->GetSubMode(), 1);
  // One entry, and it is false: SetSubMode ran once, while the page was still hidden. The user
  // thus doesn't see the old sub-page first.
  EXPECT_EQ(pages[1]->visibleWhenSet, std::vector<bool>{false});
  EXPECT_EQ(sheet.TabCtrl()->BandText(), "Pocket - Zig-zag");
  sheet.Tree()->setCurrentItem(Item(2));
  // A page without sub-pages shows its caption alone, with no dash.
  EXPECT_EQ(sheet.TabCtrl()->BandText(), "Tool");
}

TEST_F(SheetTest, PageThatRefusesToBeLeftKeepsTheSelection) {
  Show();
  pages[0]->leave = false;
  sheet.Tree()->setCurrentItem(Item(3));
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  // The tree has already moved to the new item when the page refuses, so the sheet must set the
  // selection back or tree and page would disagree.
  EXPECT_EQ(sheet.Tree()->currentItem(), Item(0));
  pages[0]->leave = true;
  sheet.Tree()->setCurrentItem(Item(3));
  EXPECT_EQ(sheet.GetActiveIndex(), 3);
}

TEST_F(SheetTest, ClicksOnTheTitleBandChangeNothing) {
  Show();
  QTest::mouseClick(sheet.TabCtrl(), Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_EQ(sheet.TabCtrl()->BandText(), "General");
}

TEST_F(SheetTest, ApplyHiddenUnlessAskedAndHelpHasItsMnemonic) {
  Show();
  EXPECT_FALSE(FindControl(&sheet, 12321)->isVisible());
  EXPECT_EQ(sheet.HelpButton()->text(), "&Help");
  CNewPropSheet withApply("Setup");
  withApply.AddPage(new CNewPropPage("One"));
  // Set before show; the other sheet leaves it alone and keeps its Apply button hidden.
  withApply.m_bShowApply = 1;
  withApply.show();
  EXPECT_TRUE(FindControl(&withApply, 12321)->isVisible());
  EXPECT_TRUE(FindControl(&withApply, 12321)->isEnabled());
}

TEST_F(SheetTest, PicturesShortenTheTreeUnlessTooWide) {
  struct Case {
    int width, height, shortenedBy;
  };
  // A picture 100 wide takes its height of 60 and another 30 pixels from the tree. At 130, the
  // width of the tree, it already counts as too wide and takes nothing.
  for (const Case& c : {Case{100, 60, 60 + 30}, Case{130, 60, 0}, Case{200, 60, 0}}) {
    SCOPED_TRACE(c.width);
    CNewPropSheet s("Pictures");
    s.AddPage(new CNewPropPage("One"));
    // A sheet with the same single page and no picture, so the difference in tree height comes
    // from the picture alone.
    CNewPropSheet plain("Plain");
    plain.AddPage(new CNewPropPage("One"));
    std::vector<QImage> pictures{QImage(c.width, c.height, QImage::Format_RGB32)};
    // The list is accepted even if its picture turns out too wide; that only shows in the hidden
    // splash.
    EXPECT_EQ(s.SetSplashList(&pictures), 1);
    s.show();
    plain.show();
    EXPECT_EQ(s.Tree()->height(), plain.Tree()->height() - c.shortenedBy);
    EXPECT_EQ(s.Splash()->isVisible(), c.shortenedBy > 0);
  }
}

TEST_F(SheetTest, PlainPagesGiveAFlatTree) {
  CNewPropSheet s("Plain");
  for (const char* name : {"A", "B", "C"}) s.AddPage(new CNewPropPage(name));
  s.show();
  ASSERT_EQ(s.Tree()->topLevelItemCount(), 3);
  // The base page class offers no sub-page titles, so its items get no children.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Tree()->topLevelItem(i)->childCount(), 0);
}

TEST_F(SheetTest, PropPagesUpdateDataRunsEachPageOnce) {
  // The sheet hasn't been shown, yet its hidden pages are reached too. The null sheet below must
  // be ignored: it adds no call to any page.
  PropPagesUpdateData(&sheet, 1);
  PropPagesUpdateData(nullptr, 1);
  for (auto* p : pages) EXPECT_EQ(p->exchanges, std::vector<BOOL>{1});
}

}  // namespace
}  // namespace common
