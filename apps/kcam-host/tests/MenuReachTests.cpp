// Every CAM command of kcam-host can be found where a user looks for it: its entry in
// the running window's menu bar at the path its tool info names, and its button on the
// toolbar of its group.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <functional>
#include <set>
#include <string>

#include "Commands.h"
#include "HostAppFixture.h"
#include "HostTool.h"
#include "ObjectFactory.h"
#include "Tools.h"

namespace {

using hostapp::Pump;

// The commands the program carries: the contour commands, the milling, hole and lathe
// commands, the simulator and the tool windows started from the menu.
constexpr const char* kCommandClasses[] = {
    "CAM.InitOffset",
    "Joint.Polyline",
    "CAMContour.ByChain",
    "NcContourPickCmd.ByPickPoint",
    "CAMContour.Direction",
    "CAMContour.InOutPath",
    "NcLatheProfileCmd.WFTool",
    "NcLatheProfileEditCmd.WFTool",
    "NcSideMillCmd.WFSideTool",
    "NcPocketMillCmd.WFPocketTool",
    "NcChainMillCmd.WFOffsetTool",
    "NcMillingCmd.WFMillingTool",
    "NcTextMillCmd.WFMillTextTool",
    "NcDrillingCmd.WFDrillingTool",
    "NcThreadMillCmd.WFThreadTool",
    "NcTapHeadCmd.WFTappingHeadTool",
    "NcTappingCmd.WFTappingTool",
    "NcToolMoveCmd.WFToolMoveTool",
    "NcArrayCopyCmd.WFOffsetCopyTool",
    "NcTurningCmd.WFTurningTool",
    "NcGroovingCmd.WFGrooveTool",
    "NcPartOffCmd.WFPartOffTool",
    "NcLatheDrillCmd.WFLatheDrillTool",
    "NcLatheThreadCmd.WFLatheThreadTool",
    "NcCutSim.Simulator",
};

std::string ReadAs(const QString& text) { return QString(text).remove('&').trimmed().toStdString(); }

// Each level read as a user reads it ("&CAM|&Settings|   &CNC Setup" is "CAM|Settings|CNC Setup").
std::string PlainPath(const std::string& path) {
  QStringList levels = QString::fromStdString(path).split('|');
  for (auto& level : levels) level = QString::fromStdString(ReadAs(level));
  return levels.join('|').toStdString();
}

// Every entry of a menu and its submenus as "Title|Sub|Entry", as a user reads them.
void WalkMenu(const QMenu* menu, const std::string& prefix, std::set<std::string>& paths) {
  for (const QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const std::string path = prefix + "|" + ReadAs(a->text());
    if (a->menu())
      WalkMenu(a->menu(), path, paths);
    else
      paths.insert(path);
  }
}

std::set<std::string> MenuBarPaths(const QMenuBar* bar) {
  std::set<std::string> paths;
  for (const QAction* a : bar->actions())
    if (a->menu()) WalkMenu(a->menu(), ReadAs(a->text()), paths);
  return paths;
}

// The commands a tool class answers in its tool info.
std::vector<host::CommandInfo> InfoOf(const char* progId) {
  auto tool = std::dynamic_pointer_cast<host::IHostTool>(com::ObjectFactory::Instance().Create(progId));
  if (!tool) return {};
  com::Variant names, captions, prompts, tips, enabled, updates;
  const int32_t count = tool->GetToolInfo(names, captions, prompts, tips, enabled, updates);
  return host::ReadToolInfo(count, names, captions, prompts, tips, enabled, updates);
}

bool HasButton(const hostwin::HostWindow& window, const std::string& group, const std::string& caption) {
  for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
    if (ReadAs(bar->windowTitle()) != PlainPath(group)) continue;
    for (const QAction* a : bar->actions())
      if (ReadAs(a->text()) == caption) return true;
  }
  return false;
}

class MenuReachTest : public hostapp::HostAppTest {};

TEST_F(MenuReachTest, EveryToolInItsMenu) {
  auto& w = StartWindow();
  const std::set<std::string> paths = MenuBarPaths(w.menuBar());
  for (const char* progId : kCommandClasses) {
    SCOPED_TRACE(progId);
    const auto infos = InfoOf(progId);
    ASSERT_FALSE(infos.empty()) << "no tool info";
    for (const auto& info : infos) {
      const std::string path = PlainPath(info.path);
      EXPECT_TRUE(paths.count(path)) << path << " is not in the menu bar";
      if (info.group.empty()) continue;
      const std::string caption = ReadAs(QString::fromStdString(info.path).section('|', -1));
      EXPECT_TRUE(HasButton(w, info.group, caption)) << caption << " has no button on " << info.group;
    }
  }
  // And every command the window loaded is reachable, whatever registered it.
  auto& tools = host::Application::Instance()->Tools();
  for (int32_t i = 0; i < tools.Count(); ++i) {
    auto tool = tools.Item(i);
    if (!tool->Command()) continue;
    EXPECT_TRUE(paths.count(PlainPath(tool->Info().path))) << tool->Info().path;
  }
}

// CAM > Functions lists the functions grouped as the palette's fly-outs group them (hole
// making, milling, moving, lathe), in their order there, and nothing else; a fly-out's
// function this program does not carry is left out.
TEST_F(MenuReachTest, TheFunctionsMenuFollowsThePalettesGroups) {
  auto& w = StartWindow();
  std::vector<std::string> expected;
  for (const auto& flyOut : ncpanel::FlyOuts())
    for (uint32_t command : flyOut.commands) {
      const QStringList levels = QString::fromStdString(ncpanel::CommandPath(command)).split('\n');
      if (levels.size() == 3 && ReadAs(levels[1]) == "Functions") expected.push_back(ReadAs(levels[2]));
    }
  ASSERT_FALSE(expected.empty());
  const QMenu* functions = nullptr;
  for (const QAction* a : w.menuBar()->actions())
    if (a->menu() && ReadAs(a->text()) == "CAM")
      for (const QAction* b : a->menu()->actions())
        if (b->menu() && ReadAs(b->text()) == "Functions") functions = b->menu();
  ASSERT_NE(functions, nullptr);
  std::vector<std::string> shown;
  for (const QAction* a : functions->actions())
    if (!a->isSeparator()) shown.push_back(ReadAs(a->text()));
  const std::set<std::string> carried(shown.begin(), shown.end());
  std::erase_if(expected, [&](const std::string& f) { return !carried.count(f); });
  EXPECT_EQ(shown, expected);
}

}  // namespace

namespace {

QAction* MenuAction(const QMenuBar* bar, const std::string& path) {
  std::function<QAction*(const QMenu*, const std::string&)> walk = [&](const QMenu* menu,
                                                                        const std::string& prefix) -> QAction* {
    for (QAction* a : menu->actions()) {
      const std::string p = prefix + "|" + ReadAs(a->text());
      if (a->menu()) {
        if (QAction* found = walk(a->menu(), p)) return found;
      } else if (p == path) {
        return a;
      }
    }
    return nullptr;
  };
  for (QAction* a : bar->actions())
    if (a->menu())
      if (QAction* found = walk(a->menu(), ReadAs(a->text()))) return found;
  return nullptr;
}

std::vector<std::string> ShownHostMenu(const hostwin::HostWindow& w) {
  std::vector<std::string> captions;
  for (const QMenu* m : w.findChildren<QMenu*>("HostMenu"))
    if (m->isVisible())
      for (const QAction* a : m->actions()) captions.push_back(ReadAs(a->text()));
  return captions;
}

}  // namespace

// A right click in the view with no command running shows the view's own menu, also
// after a command ended with Escape.
// By Pick takes a closed contour in every job, milling and lathe, with the window's "Auto
// Add Constraints" on as it starts: the window binds ends only as it imports a drawing.
TEST_F(MenuReachTest, ByPickIsReachableInMillingAndLatheJobs) {
  for (const char* name : {"plate.kcd", "shaft.kcd"}) {
    SCOPED_TRACE(name);
    StartOnExample(name);
    QTest::qWait(600);
    Pump();
    QAction* constraints = window->findChild<QAction*>("AutoAddConstraints");
    ASSERT_NE(constraints, nullptr);
    EXPECT_TRUE(constraints->isChecked());
    QAction* byPick = window->ToolAction("&CAM|&Contours|By &Pick");
    ASSERT_NE(byPick, nullptr);
    for (QAction* top : window->menuBar()->actions())
      if (top->menu()) {
        emit top->menu()->aboutToShow();
        for (QAction* sub : top->menu()->actions())
          if (sub->menu()) emit sub->menu()->aboutToShow();
      }
    EXPECT_TRUE(byPick->isEnabled()) << "By Pick is greyed";
    byPick->trigger();
    Pump(200);
    EXPECT_TRUE(host::Application::Instance()->Tools().CommandRunning()) << "By Pick did not start";
    window->Host().Escape();
    Pump();
    CloseWindow();
  }
}

TEST_F(MenuReachTest, TheViewMenuShowsUndoRedoFitAndPropertiesOnceACommandEnded) {
  auto& w = StartWindow({Plate()});
  auto* view = w.ActiveView();
  ASSERT_NE(view, nullptr);
  const QPoint empty(5, 5);
  const std::vector<std::string> expected{"Undo", "Redo", "Fit", "Properties..."};
  QTest::mouseClick(view, Qt::RightButton, {}, empty);
  Pump();
  EXPECT_EQ(ShownHostMenu(w), expected);
  for (QMenu* m : w.findChildren<QMenu*>("HostMenu")) m->close();
  QAction* join = MenuAction(w.menuBar(), "CAM|Contours|Join Polyline");
  ASSERT_NE(join, nullptr);
  join->trigger();
  Pump();
  ASSERT_TRUE(host::Application::Instance()->Tools().CommandRunning());
  QTest::keyClick(view, Qt::Key_Escape);
  Pump();
  QTest::mouseClick(view, Qt::RightButton, {}, empty);
  Pump();
  EXPECT_EQ(ShownHostMenu(w), expected);
}
