// What the window shows follows the drawing the user works on: the palette's status line
// after a switch of tabs, the CAM menu's "Start CAM Job" on a drawing that has a job, Ctrl+Z
// after a click in the view, and the drawing's changed mark when a command starts.
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include "HostAppFixture.h"
#include "Mnemonics.h"
#include "NcPanelDlg.h"
#include "ResizingDialog.h"
#include "ViewWidget.h"

namespace activedrawing {

using hostapp::Pump;
namespace fs = std::filesystem;

class ActiveDrawingTest : public hostapp::HostAppTest {
 protected:
  // Each menu on the way is opened, so that its entries show their commands' states.
  QAction* MenuAction(const std::vector<QString>& path) { return MenuBarAction(path, true); }
  // A click on the drawing's tab, as the user switches drawings.
  void ClickTab(const std::string& title) {
    QTabBar* tabs = window->findChild<QMdiArea*>()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i).startsWith(QString::fromStdString(title))) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        Pump();
        return;
      }
    FAIL() << "no tab " << title;
  }
  QString StatusLine() { return Dlg().Progress()->GetText(); }
  // The title of the active drawing's tab, where the changed mark shows beside the name.
  QString ActiveTabText() {
    QTabBar* tabs = window->findChild<QMdiArea*>()->findChild<QTabBar*>();
    return tabs ? tabs->tabText(tabs->currentIndex()) : QString();
  }
  fs::path Copy(const char* name) {
    const fs::path copy = work / name;
    fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / name, copy,
                  fs::copy_options::overwrite_existing);
    return copy;
  }
};

TEST_F(ActiveDrawingTest, StatesFollowTheActiveDrawing) {
  StartWindow({Copy("plate.kcd"), Copy("holes.kcd")});
  QTest::qWait(1200);
  Pump();
  auto app = host::Application::Instance();
  ClickTab("plate.kcd");
  auto plate = app->ActiveDrawing();
  ASSERT_TRUE(plate && plate->Path().filename() == "plate.kcd");

  // The pocket chosen in the job tree names itself on the palette's status line; on the
  // other drawing's tab that line speaks of that drawing alone.
  QTreeWidget* tree = Dlg().Tree();
  const auto found = tree->findItems("Pocket milling-2", Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  tree->scrollToItem(found[0]);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
  Pump();
  ASSERT_TRUE(StatusLine().contains("Pocket milling-2")) << StatusLine().toStdString();
  ClickTab("holes.kcd");
  ASSERT_TRUE(app->ActiveDrawing()->Path().filename() == "holes.kcd");
  EXPECT_FALSE(StatusLine().contains("Pocket milling")) << StatusLine().toStdString();

  // A new drawing has no job to keep from a start; the two others have theirs, also when
  // the user comes back to them from the new one.
  QAction* newDrawing = MenuAction({"File", "New"});
  ASSERT_NE(newDrawing, nullptr);
  newDrawing->trigger();
  Pump(200);
  QTest::qWait(600);
  Pump();
  for (const char* name : {"holes.kcd", "plate.kcd"}) {
    ClickTab(name);
    QAction* start = MenuAction({"CAM", "Start CAM Job..."});
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled()) << name;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (hostwin::WithoutMnemonic(a->text()).startsWith("Start CAM Job")) {
          EXPECT_FALSE(a->isEnabled())
              << name << " on the toolbar " << bar->windowTitle().toStdString();
        }
  }

  // Every command the CAM menu starts on an unchanged drawing leaves it unchanged.
  for (const char* name : {"holes.kcd", "plate.kcd"}) {
    ClickTab(name);
    auto d = app->ActiveDrawing();
    ASSERT_FALSE(d->Modified());
    QAction* functions = MenuAction({"CAM", "Functions"});
    ASSERT_TRUE(functions && functions->menu());
    emit functions->menu()->aboutToShow();
    for (QAction* entry : functions->menu()->actions()) {
      if (entry->isSeparator() || !entry->isEnabled()) continue;
      SCOPED_TRACE(name + (": " + hostwin::WithoutMnemonic(entry->text()).toStdString()));
      messages->Clear();
      entry->trigger();
      Pump(200);
      if (!app->Tools().CommandRunning()) continue;  // it told why it cannot run here
      EXPECT_FALSE(d->Modified()) << "starting a command marked the drawing changed";
      EXPECT_FALSE(window->windowTitle().contains('*')) << window->windowTitle().toStdString();
      EXPECT_FALSE(ActiveTabText().contains('*')) << ActiveTabText().toStdString();
      QTest::mouseMove(window->ActiveView(), window->ActiveView()->rect().center());
      Pump();
      QTest::keyClick(window->ActiveView(), Qt::Key_Escape);
      Pump();
      ASSERT_FALSE(app->Tools().CommandRunning());
      EXPECT_FALSE(d->Modified()) << "a command started and left marked the drawing changed";
      EXPECT_FALSE(window->windowTitle().contains('*')) << window->windowTitle().toStdString();
      EXPECT_FALSE(ActiveTabText().contains('*')) << ActiveTabText().toStdString();
      d->SetModified(false);
    }
  }

  // An edit, a click in the view, then Ctrl+Z there: the edit is taken back.
  ClickTab("plate.kcd");
  QAction* fit = MenuAction({"View", "Fit"});
  if (fit) fit->trigger();
  Pump();
  hostwin::ViewWidget* view = window->ActiveView();
  ASSERT_NE(view, nullptr);
  const auto circle = plate->GraphicByID(3);
  ASSERT_NE(circle, nullptr);
  plate->Selection().Clear();
  plate->Selection().AddGraphic(circle);
  QAction* del = MenuAction({"Edit", "Delete"});
  ASSERT_NE(del, nullptr);
  del->trigger();
  Pump();
  ASSERT_FALSE(circle->InDrawing());
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
  Pump();
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  Pump();
  EXPECT_NE(plate->GraphicByID(3), nullptr) << "Ctrl+Z after a click in the view took nothing back";
}

}  // namespace activedrawing
