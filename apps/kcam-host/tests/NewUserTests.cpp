// kcam-host as a new user meets it: the layout of a later start after a maximised, a
// normal and a too-large window; the palette at the first start and when widened; a
// drawing named on the command line opened fitted; one Help menu and one product name;
// a drawing opened twice; help and the simulator that cannot show answer with a message.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>

#include "Camera.h"
#include "HostAppFixture.h"
#include "Inspector.h"
#include "Commands.h"
#include "HelpViewer.h"
#include "NcPanelDlg.h"
#include "ViewWidget.h"

namespace {

using hostapp::Pump;
namespace fs = std::filesystem;

// The least width and height in pixels at which the palette's tree, property pane and
// buttons can all be used.
constexpr int kUsablePaletteWidth = 200;
constexpr int kUsablePaletteHeight = 300;
// How far a fitted view's scale may lie from a fit made again.
constexpr double kFitShare = 0.02;

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

QRect InWindow(const QWidget* w, const QWidget* window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

class NewUserTest : public hostapp::HostAppTest {
 protected:
  // The docks and toolbars lie inside the window below the menu bar, apart from each
  // other, and the palette has a size it can be used at.
  void ExpectUsableLayout(const char* what) {
    SCOPED_TRACE(what);
    QWidget* frame = window.get();
    const QRect inside(QPoint(0, 0), frame->size());
    const int below = InWindow(window->menuBar(), frame).bottom();
    std::vector<std::pair<QString, QRect>> placed;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
      if (dock->isVisible() && !dock->isFloating()) placed.emplace_back(dock->objectName(), InWindow(dock, frame));
    for (QToolBar* bar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
      if (bar->isVisible() && !bar->isFloating()) placed.emplace_back(bar->objectName(), InWindow(bar, frame));
    ASSERT_GE(placed.size(), 2u);
    for (size_t i = 0; i < placed.size(); ++i) {
      const auto& [name, r] = placed[i];
      EXPECT_TRUE(inside.contains(r)) << name.toStdString();
      EXPECT_GT(r.top(), below) << name.toStdString() << " lies over the menu bar";
      for (size_t j = i + 1; j < placed.size(); ++j)
        EXPECT_FALSE(r.intersects(placed[j].second))
            << name.toStdString() << " " << Text(r) << " and " << placed[j].first.toStdString() << " "
            << Text(placed[j].second);
    }
    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->isVisible());
    EXPECT_GE(Palette()->width(), kUsablePaletteWidth);
    const QScreen* screen = window->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry()))
        << Text(window->frameGeometry()) << " on " << Text(screen->availableGeometry());
  }
  void WriteLayout(const QRect& normal, bool maximized) {
    QSettings s(QString::fromStdString((host::Application::Instance()->ConfigFolder() / "kcam-host-layout.ini").string()),
                QSettings::IniFormat);
    s.setValue("normal", normal);
    s.setValue("maximized", maximized);
  }
};

TEST_F(NewUserTest, ALaterStartAfterAMaximisedWindowKeepsAUsableLayout) {
  StartWindow();
  window->showMaximized();
  Pump();
  CloseWindow();
  StartWindow();
  EXPECT_TRUE(window->isMaximized());
  ExpectUsableLayout("maximised");
  // Off and on again, the palette comes back in its place.
  Palette()->toggleViewAction()->trigger();
  Pump();
  Palette()->toggleViewAction()->trigger();
  Pump();
  ExpectUsableLayout("palette off and on");
}

TEST_F(NewUserTest, ALaterStartAfterANormalWindowComesBackAtItsPlace) {
  StartWindow();
  const QRect available = window->screen()->availableGeometry();
  const QRect normal(available.topLeft() + QPoint(10, 10), QSize(640, 480).boundedTo(available.size() - QSize(20, 20)));
  window->setGeometry(normal);
  Pump();
  CloseWindow();
  StartWindow();
  EXPECT_FALSE(window->isMaximized());
  EXPECT_EQ(window->geometry(), normal);
  ExpectUsableLayout("normal");
}

TEST_F(NewUserTest, AGeometrySavedOnALargerScreenIsFittedToThisOne) {
  StartWindow();
  CloseWindow();
  WriteLayout(QRect(3000, 2000, 4000, 3000), false);
  StartWindow();
  ExpectUsableLayout("too large");
}

// The first-start question, answered either way, leaves a palette of a usable width whose
// contents fill its dock; widened, the contents follow and every control stays.
TEST_F(NewUserTest, ThePaletteAtTheFirstStartIsUsableAndFollowsItsDock) {
  for (int answer : {ui::IDYES, ui::IDNO}) {
    SCOPED_TRACE(answer == ui::IDYES ? "Yes" : "No");
    ncpanel::WriteProfileValue("bNotFirstRun", int32_t{0});
    messages->Clear();
    messages->QueueAnswer(answer);
    StartWindow({Plate()});
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(messages->Boxes().size(), 1u);
    EXPECT_GE(Palette()->width(), kUsablePaletteWidth);
    for (int width : {Palette()->width(), 2 * Palette()->width()}) {
      window->resizeDocks({Palette()}, {width}, Qt::Horizontal);
      Pump();
      QWidget* content = Palette()->widget();
      ASSERT_NE(content, nullptr);
      // The contents fill the dock, across and down.
      EXPECT_GE(content->width(), Palette()->width() - 12) << width;
      EXPECT_GE(content->height(), kUsablePaletteHeight) << width;
      const QRect area(QPoint(0, 0), content->size());
      auto& dlg = Dlg();
      for (QWidget* control : std::initializer_list<QWidget*>{dlg.Tree(), dlg.PartsBox(), dlg.AutoapplyBox()}) {
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString() << " at " << width;
        EXPECT_TRUE(area.contains(InWindow(control, content))) << control->objectName().toStdString() << " at " << width;
      }
      // The tree spans the width; the panes fill the height down to the buttons.
      EXPECT_GE(dlg.Tree()->width(), content->width() * 3 / 4) << width;
      const int used = InWindow(dlg.AutoapplyBox(), content).bottom();
      EXPECT_GE(used, content->height() * 3 / 4) << width;
    }
    // The part node is labelled.
    ASSERT_GE(Dlg().Tree()->topLevelItemCount(), 1);
    EXPECT_FALSE(Dlg().Tree()->topLevelItem(0)->text(0).trimmed().isEmpty());
    CloseWindow();
  }
}

// The share of a painted area's pixels that are black: a window nothing was drawn into.
double BlackShare(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  int black = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) black += qGray(rgb.pixel(x, y)) < 16;
  return rgb.isNull() ? 1.0 : double(black) / (rgb.width() * rgb.height());
}

// The first start's question, a real box of the window's own, opens once the window has
// started whole (its docks placed, painted on the screen), and is painted itself with its
// text; Return answers it.
TEST_F(NewUserTest, TheFirstStartsQuestionIsPaintedOverTheWholeWindow) {
  ncpanel::WriteProfileValue("bNotFirstRun", int32_t{0});
  window = std::make_unique<hostwin::HostWindow>(host::Application::Instance());
  window->LoadTools();
  window->LoadPalettes();
  window->NewDrawing();
  bool started = false;
  struct Seen {
    int ticks = 0;
    bool windowStarted = false;
    QString text;
    QImage label, palette;
  } seen;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (seen.ticks++ == 0) seen.windowStarted = started;
    // A few turns of the loop for the box to be shown and painted.
    if (seen.ticks < 10) return;
    seen.text = box->text();
    QScreen* screen = box->screen();
    QLabel* label = box->findChild<QLabel*>("qt_msgbox_label");
    if (screen && label) {
      // What the screen shows of the box and of the window under it, not a fresh rendering.
      const QPixmap boxShown = screen->grabWindow(box->winId());
      seen.label = boxShown.copy(QRect(label->mapTo(box, QPoint(0, 0)), label->size())).toImage();
      const QPixmap windowShown = screen->grabWindow(window->winId());
      if (Palette()) seen.palette = windowShown.copy(QRect(Palette()->mapTo(window.get(), QPoint(0, 0)), Palette()->size())).toImage();
    }
    watch.stop();
    QTest::keyClick(box, Qt::Key_Return);
  });
  watch.start();
  window->ShowWithLayout();
  started = true;
  for (int i = 0; i < 200 && watch.isActive(); ++i) Pump(20);
  watch.stop();
  ASSERT_GT(seen.ticks, 0) << "the first start asked nothing";
  EXPECT_TRUE(seen.windowStarted) << "the question opened before the window had started";
  EXPECT_TRUE(seen.text.contains("default desktop configuration")) << seen.text.toStdString();
  ASSERT_FALSE(seen.label.isNull());
  // The text is drawn: the label holds both its background and darker strokes, and is no
  // black patch.
  EXPECT_LT(BlackShare(seen.label), 0.5);
  const QImage gray = seen.label.convertToFormat(QImage::Format_Grayscale8);
  int darkest = 255, lightest = 0;
  for (int y = 0; y < gray.height(); ++y)
    for (int x = 0; x < gray.width(); ++x) {
      darkest = std::min(darkest, qGray(gray.pixel(x, y)));
      lightest = std::max(lightest, qGray(gray.pixel(x, y)));
    }
  EXPECT_GT(lightest - darkest, 100) << "the question's text is not painted";
  ASSERT_FALSE(seen.palette.isNull());
  EXPECT_LT(BlackShare(seen.palette), 0.5) << "the window under the question is not painted";
  // Return took the default answer and the question is gone.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A drawing named on the command line is fitted to the view the window finally shows, as
// File > Open fits it.
TEST_F(NewUserTest, ADrawingNamedOnTheCommandLineOpensFitted) {
  StartWindow({Plate()});
  hostwin::ViewWidget* view = window->ActiveView();
  ASSERT_NE(view, nullptr);
  ASSERT_GT(view->width(), 200);
  const double shown = view->View()->Scale();
  EXPECT_EQ(view->View()->Width(), view->width());
  EXPECT_EQ(view->View()->Height(), view->height());
  window->FitView();
  // Within the share the palette's lights, added after the first paint, may widen the extents.
  EXPECT_NEAR(view->View()->Scale(), shown, shown * kFitShare);
}

std::vector<QAction*> AllEntries(QMenu* menu) {
  std::vector<QAction*> out;
  for (QAction* a : menu->actions()) {
    out.push_back(a);
    if (a->menu()) {
      auto more = AllEntries(a->menu());
      out.insert(out.end(), more.begin(), more.end());
    }
  }
  return out;
}

// Every entry of every menu of the menu bar.
std::vector<QAction*> AllEntriesOf(QMenuBar* bar) {
  std::vector<QAction*> out;
  for (QAction* top : bar->actions())
    if (top->menu()) {
      auto more = AllEntries(top->menu());
      out.insert(out.end(), more.begin(), more.end());
    }
  return out;
}

TEST_F(NewUserTest, OneHelpMenuOneProductNameAndNoEmptyCheckBoxes) {
  StartWindow();
  std::vector<QMenu*> helps;
  std::vector<QAction*> entries;
  for (QAction* top : window->menuBar()->actions()) {
    if (!top->menu()) continue;
    if (top->text().remove('&') == "Help") helps.push_back(top->menu());
    auto more = AllEntries(top->menu());
    entries.insert(entries.end(), more.begin(), more.end());
  }
  ASSERT_EQ(helps.size(), 1u);
  QStringList helpTexts;
  for (QAction* a : helps[0]->actions()) helpTexts << a->text().remove('&');
  for (const char* wanted : {"Help Topics", "About", "About Kelvor CAM Help", "Kelvor CAM Help"})
    EXPECT_TRUE(helpTexts.contains(wanted)) << wanted << " in " << helpTexts.join(", ").toStdString();
  for (QAction* a : entries) {
    const QString text = a->text().remove('&');
    EXPECT_FALSE(text.contains("Wrenfield") || text.contains("WrenCAM")) << text.toStdString();
    // Nothing is running: no command entry shows a check box.
    if (!a->menu() && !a->isSeparator() && a->isCheckable()) {
      EXPECT_TRUE(a->isChecked() || text.contains("Shaded") || text.contains("Dark") ||
                  a == Palette()->toggleViewAction() || a == window->InspectorDock()->toggleViewAction())
          << text.toStdString();
    }
  }
  EXPECT_EQ(window->windowTitle().left(10), "Kelvor CAM");
}

// Windows opened one after another in one process, each after the last one closed: in
// every one, CAM > Functions > Lathe Turning on the lathe example starts the command, which
// prompts in that window's status line and shows its panel in the palette.
TEST_F(NewUserTest, EachWindowOpenedAfterAnotherClosedHasLiveMenus) {
  for (int session = 1; session <= 3; ++session) {
    SCOPED_TRACE("window " + std::to_string(session));
    // A copy: the window may save the drawing when it closes.
    const fs::path shaft = work / "shaft.kcd";
    fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "shaft.kcd", shaft, fs::copy_options::overwrite_existing);
    StartWindow({shaft});
    QTest::qWait(1200);
    Pump();
    QComboBox* toolsBox = Dlg().ToolsBox();
    ASSERT_NE(toolsBox, nullptr);
    const int turning = toolsBox->findText("turn", Qt::MatchContains);
    ASSERT_GE(turning, 0);
    toolsBox->setCurrentIndex(turning);
    Dlg().OnToolChosen(turning);
    QAction* entry = nullptr;
    for (QAction* a : AllEntriesOf(window->menuBar()))
      if (a->text().remove('&') == "Lathe Turning") entry = a;
    ASSERT_NE(entry, nullptr);
    auto& tools = host::Application::Instance()->Tools();
    ASSERT_FALSE(tools.CommandRunning());
    messages->Clear();
    entry->trigger();
    Pump(200);
    EXPECT_TRUE(messages->Boxes().empty()) << messages->Boxes().front().request.text;
    EXPECT_TRUE(tools.CommandRunning());
    EXPECT_TRUE(Dlg().PanelShown());
    auto* prompt = window->findChild<QLabel*>("Prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "Click Turning Contour");
    window->Host().Escape();
    Pump();
    EXPECT_FALSE(tools.CommandRunning());
    window->Host().ActiveDrawing()->SetModified(false);
    CloseWindow();
  }
}

TEST_F(NewUserTest, ADrawingOpenAlreadyShowsItsTab) {
  const fs::path copy = work / "plate.kcd";
  fs::copy_file(Plate(), copy);
  StartWindow({copy});
  const size_t tabs = window->Views().size();
  auto first = host::Application::Instance()->ActiveDrawing();
  window->NewDrawing();
  Pump();
  auto again = window->OpenFile(work / "." / "plate.kcd");
  Pump();
  EXPECT_EQ(again, first);
  EXPECT_EQ(window->Views().size(), tabs + 1);  // the new drawing's tab, no second plate
  EXPECT_EQ(host::Application::Instance()->ActiveDrawing(), first);
}

// Offscreen no browser can show a page: the page opens in the program's own help viewer,
// in front of the window, and nothing is reported.
TEST_F(NewUserTest, HelpWithoutABrowserOpensThePageInTheHelpViewer) {
  StartWindow();
  messages->Clear();
  window->ShowHelpTopic("index.html");
  Pump();
  auto* viewer = common::CHelpViewer::Current();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->parentWidget(), window.get());
  EXPECT_EQ(fs::path(viewer->Source().toLocalFile().toStdString()), work / "CAM" / "Help" / "index.html");
  EXPECT_TRUE(messages->Boxes().empty()) << messages->Boxes().front().request.text;
  delete viewer;
}

TEST_F(NewUserTest, RunSimulatorOpensTheSimulatorOnTheSelectedOperation) {
  // A copy: the window may save the drawing when it closes.
  const auto copy = work / "plate.kcd";
  std::filesystem::copy_file(Plate(), copy, std::filesystem::copy_options::overwrite_existing);
  StartWindow({copy});
  QTest::qWait(1200);
  Dlg().Refresh();
  Pump();
  QTreeWidgetItem* part = Dlg().Tree()->topLevelItem(0);
  ASSERT_NE(part, nullptr);
  QTreeWidgetItem* op = part;
  while (op->childCount() > 0) op = op->child(0);
  Dlg().SelectNodeItem(op);
  Pump();
  messages->Clear();
  // The simulator's strip is modal: the user closes it once it shows.
  bool opened = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* strip = QApplication::activeModalWidget()) {
      opened = true;
      strip->close();
    }
  });
  closer.start(100);
  Dlg().OnCommand(ncpanel::cmd::kRunSimulator);
  Pump();
  closer.stop();
  EXPECT_TRUE(opened);
  for (const auto& box : messages->Boxes())
    EXPECT_EQ(box.request.text.find("not available"), std::string::npos) << box.request.text;
}

}  // namespace
