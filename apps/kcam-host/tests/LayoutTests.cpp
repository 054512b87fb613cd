// Every dialog, sheet page, form and panel the program opens from its menus, its palette and
// its commands, and the windows of the DNC sender it hands serial transfers to, laid out at
// its default size and at 1.5 times that: no visible child outside its parent, no two
// visible sibling controls over each other, no text cut by its control, no visible '&'.
// Each window, and its side windows, opens on the screen. Pictures of the Tool Store and of
// the Tools Setup page are compared with the golden images.
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QWheelEvent>
#include <QMessageBox>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "AdvancedToolTip.h"
#include "CalculatorDlg.h"
#include "Commands.h"
#include "ConfigureWindows.h"
#include "FileDialogs.h"
#include "Forms.h"
#include "GoldenImages.h"
#include "HostAppFixture.h"
#include "LathePolylineDlg.h"
#include "LayoutChecks.h"
#include "LoadWizard.h"
#include "MainWindow.h"
#include "NcPanelDlg.h"
#include "OffsetForm.h"
#include "PropertySheet.h"
#include "QtFileDialogs.h"
#include "ResequenceWindow.h"
#include "SelToolDlg.h"
#include "SetupPage.h"
#include "SetupSheet.h"
#include "SimWindow.h"
#include "Startup.h"
#include "ToolSetPage.h"
#include "ToolsBox.h"
#include "ToolsList.h"
#include "ViewWidget.h"

namespace {

using hostapp::Pump;
namespace fs = std::filesystem;

// How much larger than its default size a window is checked at.
constexpr double kLargerBy = 1.5;
// How long a menu entry may take to show its window.
constexpr int kModalWaitMs = 5000;
constexpr int kPollMs = 50;
// The Tools Setup page's check box that shows the selected tool's properties beside it.
constexpr int kToolPropertiesCheck = 335;
// A place in the view of the plate, away from its contours, for a right click.
constexpr QPoint kEmptyPlace(5, 5);

// The drawing file's text without the next free graphic ID, which a graphic made for a
// moment and deleted again uses up.
std::string DrawingContent(const host::Drawing& drawing) {
  static const std::regex nextId("\n *\"nextId\": [0-9]+,");
  return std::regex_replace(host::WriteDrawing(drawing), nextId, "");
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const auto& f : faults) out += "\n  " + f;
  return out;
}

QString Plain(QString text) {
  return hostwin::WithoutMnemonic(text.trimmed());
}

// The menu entry at `path` ("CAM|Settings|Tool Set Setup"), read as the user reads it.
QAction* MenuEntry(QMenuBar* bar, const QStringList& path) {
  QList<QAction*> level = bar->actions();
  QAction* found = nullptr;
  for (const QString& name : path) {
    found = nullptr;
    for (QAction* a : level)
      if (Plain(a->text()) == name) found = a;
    if (!found) return nullptr;
    if (found->menu()) level = found->menu()->actions();
  }
  return found;
}

// A CAM function, and the text of the tool it runs with.
struct FunctionCase {
  const char* function;
  const char* tool;
  // Whether the local menu's setup entry opens a sheet.
  bool sheet = true;
};

class LayoutTest : public hostapp::HostAppTest {
 protected:
  void SetUp() override {
    HostAppTest::SetUp();
    // The CAM folder as installed holds the tool database built from its sources.
    shippedCam->Ship(KCAM_SHIPPED_TOOLS_DB, fs::path("TOOLS") / "tools.db");
  }

  // Checks the window as it stands, then at 1.5 times its size unless the program fixes it.
  void ExpectLaidOut(QWidget* window, const std::string& what) {
    Pump();
    if (window->isWindow()) {
      EXPECT_TRUE(layoutchecks::PlacedOnScreen(window))
          << what << " at " << layoutchecks::Text(window->frameGeometry()) << " on "
          << (window->screen() ? layoutchecks::Text(window->screen()->availableGeometry()) : "no screen");
    }
    EXPECT_TRUE(layoutchecks::LayoutFaults(window).empty())
        << what << " at its default size:" << Joined(layoutchecks::LayoutFaults(window));
    // Spindle speeds and feeds as large as a user types them show whole.
    EXPECT_TRUE(layoutchecks::CutSpeedAndFeedFields(window).empty())
        << what << " at its default size:" << Joined(layoutchecks::CutSpeedAndFeedFields(window));
    if (layoutchecks::FixedSize(window)) return;
    const QSize start = window->size();
    window->resize(start * kLargerBy);
    Pump();
    EXPECT_TRUE(layoutchecks::LayoutFaults(window).empty())
        << what << " at 1.5 times:" << Joined(layoutchecks::LayoutFaults(window));
    window->resize(start);
    Pump();
  }

  // Runs `open`, which shows a window (modal or not, returning once a modal one ends);
  // `visit` gets the window while it is up and closes it. A new modal window is the one
  // shown, else a new visible top-level window.
  static bool WhileShown(const std::function<void()>& open, const std::function<void(QWidget*)>& visit) {
    QWidget* before = QApplication::activeModalWidget();
    QSet<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown.insert(w);
    auto fresh = [&]() -> QWidget* {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != before) return modal;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !shown.contains(w) && !qobject_cast<QMenu*>(w)) return w;
      return nullptr;
    };
    bool visited = false;
    int waited = 0;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* w = fresh()) {
        poll.stop();
        visited = true;
        visit(w);
      } else if ((waited += kPollMs) > kModalWaitMs) {
        poll.stop();
      }
    });
    poll.start();
    open();
    while (poll.isActive()) Pump(kPollMs);
    return visited;
  }

  // Each page of a sheet, or the one window of a dialog, checked; then the window closes.
  void ExpectSheetLaidOut(QWidget* modal, const std::string& what) {
    const SheetPages pages = PagesOf(modal);
    for (int i = 0; i < pages.count; ++i) {
      pages.show(i);
      Pump();
      ExpectLaidOut(modal, what + ", page " + std::to_string(i) + " \"" + pages.title(i) + "\"");
    }
    if (pages.count == 0) ExpectLaidOut(modal, what);
    pages.cancel();
    Pump();
  }

  // How the pages of each kind of sheet are shown, and how it is cancelled; no pages for a
  // plain dialog, which is closed.
  struct SheetPages {
    int count = 0;
    std::function<void(int)> show;
    std::function<std::string(int)> title;
    std::function<void()> cancel;
  };
  static SheetPages PagesOf(QWidget* w) {
    if (auto* s = qobject_cast<opdialogs::CSetupSheet*>(w))
      return {s->PageCount(), [s](int i) { s->SetActivePage(i); },
              [s](int i) { return s->Page(i)->Caption(); }, [s] { s->PressCancel(); }};
    // The other sheets name the page shown in their title.
    auto title = [w](int) { return Plain(w->windowTitle()).toStdString(); };
    if (auto* s = qobject_cast<progfiles::CSetupSheet*>(w))
      return {s->PageCount(), [s](int i) { s->SetActivePage(i); }, title, [s] { s->PressCancel(); }};
    if (auto* s = qobject_cast<common::CNewPropSheet*>(w))
      return {s->GetPageCount(), [s](int i) { s->SetActivePage(i); }, title, [s] { s->reject(); }};
    return {0, {}, {}, [w] { w->close(); }};
  }

  // The window on the example plate, once the palette has read its job and the CAM
  // commands know they can run.
  void StartOnPlate() {
    // A copy: closing the window may save what a sheet changed.
    const fs::path copy = work / "plate.kcd";
    fs::copy_file(Plate(), copy, fs::copy_options::overwrite_existing);
    StartWindow({copy});
    QTest::qWait(1200);
    Pump();
  }

  // The push button of `window` whose text reads `text`; null when there is none.
  static QPushButton* ButtonOf(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (Plain(b->text()) == text) return b;
    return nullptr;
  }

  // The window's picture against the golden image `name`.
  static void ExpectShot(QWidget* w, const std::string& name) {
    Pump();
    const QImage image = w->grab().toImage();
    const fs::path out = fs::path(KCAM_BINARY_DIR) / (name + ".actual.png");
    ASSERT_TRUE(image.save(QString::fromStdString(out.string()), "PNG"));
    goldenimages::ExpectGolden(image, out, KCAM_GOLDEN_DIR, name);
  }

  // The example drawing `name` open; each function run with its tool chosen, its panel in
  // the palette and its local menu's setup sheet checked, then the command ended.
  void ExpectFunctionsLaidOut(const std::string& name, const std::vector<FunctionCase>& cases) {
    const fs::path copy = work / name;
    fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / name, copy, fs::copy_options::overwrite_existing);
    StartWindow({copy});
    QTest::qWait(1200);
    Pump();
    for (const auto& c : cases) {
      SCOPED_TRACE(name + ": " + c.function);
      QComboBox* tools = Dlg().ToolsBox();
      ASSERT_NE(tools, nullptr);
      int chosen = -1;
      QStringList offered;
      for (int i = 0; i + 1 < tools->count(); ++i) {
        offered << tools->itemText(i);
        if (chosen < 0 && tools->itemText(i).contains(QString::fromUtf8(c.tool), Qt::CaseInsensitive)) chosen = i;
      }
      ASSERT_GE(chosen, 0) << "no tool \"" << c.tool << "\" in " << offered.join(", ").toStdString();
      tools->setCurrentIndex(chosen);
      Dlg().OnToolChosen(chosen);
      QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Functions", c.function});
      ASSERT_NE(entry, nullptr);
      messages->Clear();
      entry->trigger();
      Pump(200);
      EXPECT_TRUE(messages->Boxes().empty()) << messages->Boxes().front().request.text;
      EXPECT_TRUE(Dlg().PanelShown());
      ExpectLaidOut(Dlg().Window(), std::string("the palette running ") + c.function);
      const auto menu = window->Host().RightClick(kEmptyPlace.x(), kEmptyPlace.y());
      ASSERT_TRUE(menu.has_value());
      const auto setup = std::find_if(menu->items.begin(), menu->items.end(), [](const host::LocalMenuItem& item) {
        return item.enabled && QString::fromStdString(item.caption).endsWith("Setup");
      });
      if (c.sheet && setup != menu->items.end()) {
        const std::string caption = setup->caption;
        EXPECT_TRUE(WhileShown([&] { window->Host().ChooseLocalMenu(caption); },
                               [&](QWidget* sheet) { ExpectSheetLaidOut(sheet, caption); }))
            << caption;
      }
      window->Host().Escape();
      Pump();
    }
    window->Host().ActiveDrawing()->SetModified(false);
  }

  void ExpectMenuWindowLaidOut(const QStringList& path) {
    const std::string what = path.join(" > ").toStdString();
    QAction* entry = MenuEntry(window->menuBar(), path);
    ASSERT_NE(entry, nullptr) << what;
    const bool shown = WhileShown([entry] { entry->trigger(); },
                                  [&](QWidget* modal) { ExpectSheetLaidOut(modal, what); });
    EXPECT_TRUE(shown) << what << " showed no window";
  }
};

TEST_F(LayoutTest, EverySettingsSheetPageFitsItsContents) {
  StartOnPlate();
  for (const char* entry : {"CNC Setup", "Machine Setup", "G-Code Generation Setup", "Tool Set Setup", "Part Setup",
                            "3D Modeling Setup", "Setup Wizard..."})
    ExpectMenuWindowLaidOut({"CAM", "Settings", entry});
}

TEST_F(LayoutTest, ThePaletteAndItsDialogsFitTheirContents) {
  StartOnPlate();
  ExpectLaidOut(Dlg().Window(), "the CAM palette");
  // Palette Options, and the syntax colours it opens.
  EXPECT_TRUE(WhileShown([&] { Dlg().OnCommand(ncpanel::cmd::kPaletteOptions); }, [&](QWidget* options) {
    QPushButton* colours = ButtonOf(options, "Syntax Colors");
    ASSERT_NE(colours, nullptr);
    EXPECT_TRUE(WhileShown([colours] { colours->click(); },
                           [&](QWidget* modal) { ExpectSheetLaidOut(modal, "Syntax Colors"); }));
    ExpectSheetLaidOut(options, "Palette Options");
  }));
}


// The Tools Setup page and the Tool Store it opens, both also compared with their pictures.
// Closing the store and cancelling the sheet leaves the drawing as it was opened, so
// closing it afterwards saves nothing.
TEST_F(LayoutTest, TheToolStoreFitsItsContentsAndItsCurrentToolsWindowStaysOnTheScreen) {
  StartOnPlate();
  const auto drawing = window->Host().ActiveDrawing();
  ASSERT_NE(drawing, nullptr);
  ASSERT_FALSE(drawing->Modified());
  const std::string opened = DrawingContent(*drawing);
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Settings", "Tool Set Setup"});
  ASSERT_NE(entry, nullptr);
  bool store = false;
  const bool sheetShown = WhileShown([entry] { entry->trigger(); }, [&](QWidget* modal) {
    auto* sheet = qobject_cast<opdialogs::CSetupSheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->ActivePage(), nullptr);
    ExpectShot(sheet, "tools-setup-page");
    QPushButton* add = ButtonOf(sheet->ActivePage(), "Add...");
    ASSERT_NE(add, nullptr);
    store = WhileShown([add] { add->click(); }, [&](QWidget* dialog) {
      ExpectShot(dialog, "tool-store");
      ExpectLaidOut(dialog, "Tool Store");
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == "Current Tools:") {
          EXPECT_TRUE(layoutchecks::OnScreen(w))
              << layoutchecks::Text(w->frameGeometry()) << " on "
              << (w->screen() ? layoutchecks::Text(w->screen()->availableGeometry()) : "no screen");
        }
      }
      dialog->close();
    });
    sheet->PressCancel();
  });
  ASSERT_TRUE(sheetShown);
  EXPECT_TRUE(store) << "the Tool Store did not open"
                     << (messages->Boxes().empty() ? "" : ": " + messages->Boxes().back().request.text);
  Pump();
  EXPECT_FALSE(drawing->Modified());
  EXPECT_EQ(DrawingContent(*drawing), opened);
}

// The order in which windows of the program show.
class ShowOrder : public QObject {
 public:
  ShowOrder() { QApplication::instance()->installEventFilter(this); }
  ~ShowOrder() override { QApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && w && w->isWindow() && !shown.contains(w)) shown.push_back(w);
    return false;
  }
  QList<QWidget*> shown;
};

// A window the window manager keeps in front of `parent`: one whose transient parent it is,
// shown after it, and wholly on the screen.
void ExpectInFront(QWidget* w, QWidget* parent, const ShowOrder& order, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_NE(w->windowHandle(), nullptr);
  EXPECT_EQ(w->windowHandle()->transientParent(), parent->windowHandle());
  EXPECT_GT(order.shown.indexOf(w), order.shown.indexOf(parent));
  EXPECT_TRUE(layoutchecks::OnScreen(w)) << layoutchecks::Text(w->frameGeometry());
}

// Tool Set Setup > Add...: the Tool Store opens in front of the setup sheet, and its
// "Current Tools" window in front of the store, after it, so that it is not left under the
// main window; each on the screen.
TEST_F(LayoutTest, TheToolStoreAndItsCurrentToolsOpenInFrontOfItsParent) {
  StartOnPlate();
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Settings", "Tool Set Setup"});
  ASSERT_NE(entry, nullptr);
  ShowOrder order;
  bool store = false;
  const bool sheetShown = WhileShown([entry] { entry->trigger(); }, [&](QWidget* sheet) {
    ExpectInFront(sheet, window.get(), order, "the setup sheet");
    QPushButton* add = ButtonOf(sheet, "Add...");
    ASSERT_NE(add, nullptr);
    store = WhileShown([add] { add->click(); }, [&](QWidget* dialog) {
      Pump(200);
      ExpectInFront(dialog, sheet, order, "the Tool Store");
      QWidget* list = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Current Tools:") list = w;
      ASSERT_NE(list, nullptr) << "the Current Tools window did not show";
      ExpectInFront(list, dialog, order, "Current Tools");
      dialog->close();
    });
    qobject_cast<opdialogs::CSetupSheet*>(sheet)->PressCancel();
  });
  ASSERT_TRUE(sheetShown);
  EXPECT_TRUE(store);
  window->Host().ActiveDrawing()->SetModified(false);
}

// The Tool Store's "Current Tools" list stays in front of the store and of the main window
// (the window manager raises a modal store over its whole group on each click in it), and
// Return in the store's diameter filter searches instead of pressing "Add Tool ->".
TEST_F(LayoutTest, ToolListStaysInFront) {
  StartOnPlate();
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Settings", "Tool Set Setup"});
  ASSERT_NE(entry, nullptr);
  bool store = false;
  const bool sheetShown = WhileShown(
      [entry] { entry->trigger(); },
      [&](QWidget* sheet) {
        QPushButton* add = ButtonOf(sheet, "Add...");
        ASSERT_NE(add, nullptr);
        store = WhileShown(
            [add] { add->click(); },
            [&](QWidget* dialog) {
              Pump(200);
              QWidget* list = nullptr;
              for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == "Current Tools:") list = w;
              ASSERT_NE(list, nullptr) << "the Current Tools window did not show";
              EXPECT_TRUE(list->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                  << "the list drops behind the store at the first click in it";
              auto* tools = list->findChild<QAbstractItemView*>();
              ASSERT_NE(tools, nullptr);
              const int before = tools->model()->rowCount();
              // The twist drills chosen in the tree, then a diameter typed into the list's filter.
              auto* tree =
                  qobject_cast<QTreeWidget*>(common::FindControl(dialog, nctooldbui::selid::kTree));
              ASSERT_NE(tree, nullptr);
              const auto drills =
                  tree->findItems("Twist drill", Qt::MatchRecursive | Qt::MatchContains);
              ASSERT_FALSE(drills.isEmpty());
              for (QTreeWidgetItem* up = drills[0]->parent(); up; up = up->parent())
                up->setExpanded(true);
              tree->scrollToItem(drills[0]);
              Pump();
              QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                tree->visualItemRect(drills[0]).center());
              Pump(200);
              auto* toolsList = static_cast<nctooldbui::CWfcToolsList*>(
                  common::FindControl(dialog, nctooldbui::selid::kList));
              ASSERT_NE(toolsList, nullptr);
              QWidget* filter = toolsList->SearchFieldOf("Diameter");
              ASSERT_NE(filter, nullptr) << "no diameter filter";
              ASSERT_TRUE(filter->isVisible());
              QTest::mouseClick(filter, Qt::LeftButton, {}, filter->rect().center());
              Pump();
              QWidget* typing = QApplication::focusWidget();
              ASSERT_NE(typing, nullptr);
              ASSERT_TRUE(typing == filter || filter->isAncestorOf(typing))
                  << typing->metaObject()->className();
              QTest::keyClicks(typing, "6");
              QTest::keyClick(typing, Qt::Key_Return);
              Pump(200);
              EXPECT_EQ(tools->model()->rowCount(), before)
                  << "Return in the diameter filter added a tool";
              EXPECT_TRUE(dialog->isVisible());
              // The same in the diameter among the tool's fields.
              QWidget* panel = common::FindControl(dialog, nctooldbui::selid::kPanel);
              ASSERT_NE(panel, nullptr);
              QLineEdit* dia = nullptr;
              for (QLabel* label : panel->findChildren<QLabel*>())
                if (label->isVisible() && label->text().startsWith("Dia"))
                  for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
                    if (edit->isVisible() && std::abs(edit->mapTo(panel, QPoint()).y() -
                                                      label->mapTo(panel, QPoint()).y()) < 6)
                      dia = edit;
              ASSERT_NE(dia, nullptr) << "no diameter among the tool's fields";
              QTest::mouseClick(dia, Qt::LeftButton, {}, dia->rect().center());
              Pump();
              dia->selectAll();
              QTest::keyClicks(dia, "6");
              QTest::keyClick(dia, Qt::Key_Return);
              Pump(200);
              EXPECT_EQ(tools->model()->rowCount(), before)
                  << "Return in the tool's diameter added a tool";
              EXPECT_TRUE(dialog->isVisible());
              dialog->close();
            });
        qobject_cast<opdialogs::CSetupSheet*>(sheet)->PressCancel();
      });
  ASSERT_TRUE(sheetShown);
  EXPECT_TRUE(store);
  window->Host().ActiveDrawing()->SetModified(false);
}

TEST_F(LayoutTest, TheHostDialogsFitTheirContents) {
  StartOnPlate();
  ExpectMenuWindowLaidOut({"View", "Layers..."});
  ExpectMenuWindowLaidOut({"Format", "Drawing Units..."});
}

}  // namespace

// The CAM menu's windows that need a drawing without a job, or the window's file dialogs.
TEST_F(LayoutTest, TheStartCamJobWizardFitsItsContents) {
  StartWindow();
  QTest::qWait(600);
  Pump();
  const auto drawing = window->Host().ActiveDrawing();
  ASSERT_NE(drawing, nullptr);
  ASSERT_FALSE(drawing->Modified());
  ExpectMenuWindowLaidOut({"CAM", "Start CAM Job..."});
  // Cancelled, the wizard leaves nothing to save.
  EXPECT_FALSE(drawing->Modified());
  drawing->SetModified(false);
}

// The wizard for a lathe job: its Machine page relabels its rows for a lathe ("&Max Feed")
// after it first showed, and every page still fits with no visible '&'.
TEST_F(LayoutTest, TheStartCamJobWizardForALatheJobFitsItsContents) {
  StartWindow();
  QTest::qWait(600);
  Pump();
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Start CAM Job..."});
  ASSERT_NE(entry, nullptr);
  const bool shown = WhileShown([entry] { entry->trigger(); }, [&](QWidget* modal) {
    auto* sheet = qobject_cast<opdialogs::CSetupSheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    auto* lathe = qobject_cast<QRadioButton*>(common::FindControl(sheet->ActivePage(), 366));
    ASSERT_NE(lathe, nullptr);
    lathe->setChecked(true);
    ExpectSheetLaidOut(modal, "Start CAM Job for a lathe");
  });
  EXPECT_TRUE(shown);
  window->Host().ActiveDrawing()->SetModified(false);
}

TEST_F(LayoutTest, TheProgramLoadWizardAndTheFileDialogsFitTheirContents) {
  StartOnPlate();
  const ui::ScopedFileDialogs dialogs(std::make_shared<hostwin::QtFileDialogs>(window.get()));
  ExpectMenuWindowLaidOut({"CAM", "G-code", "Load"});
  ExpectMenuWindowLaidOut({"CAM", "G-code", "Save"});
}

// The palette's name question, and the small forms the components register with the
// window, each shown as a command shows it.
TEST_F(LayoutTest, TheRenameDialogAndEveryRegisteredFormFitTheirContents) {
  StartOnPlate();
  EXPECT_TRUE(WhileShown([&] { Dlg().askName("Pocket Milling 1"); },
                         [&](QWidget* dialog) { ExpectSheetLaidOut(dialog, "Enter a new name"); }));
  const auto forms = hostwin::RegisteredForms();
  EXPECT_FALSE(forms.empty());
  for (const auto& [component, form] : forms) {
    ui::FormRequest request;
    request.component = component;
    request.form = form;
    EXPECT_TRUE(WhileShown([&] { hostwin::ShowRegisteredForm(request, window.get()); },
                           [&](QWidget* dialog) { ExpectSheetLaidOut(dialog, component + " " + form); }))
        << component << " " << form;
  }
}

// A registered form as its command fills it: the offset form's unit label reads the
// drawing's unit whole, in an inch drawing and in a millimetre one.
TEST_F(LayoutTest, TheOffsetFormShowsTheDrawingsUnitWhole) {
  StartOnPlate();
  for (const char* unit : {"in", "mm"}) {
    const ui::FormRequest request = offsetcmd::OffsetFormRequest(unit, offsetcmd::CornerMode::Rounded);
    EXPECT_TRUE(WhileShown([&] { hostwin::ShowRegisteredForm(request, window.get()); },
                           [&](QWidget* dialog) { ExpectSheetLaidOut(dialog, std::string("Offset Parameters in ") + unit); }))
        << unit;
  }
}

// What the Tools Setup page opens beside itself: the properties of the selected tool.
TEST_F(LayoutTest, TheToolPropertiesWindowFitsItsContents) {
  StartOnPlate();
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Settings", "Tool Set Setup"});
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(WhileShown([entry] { entry->trigger(); }, [&](QWidget* modal) {
    auto* sheet = qobject_cast<opdialogs::CSetupSheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    QWidget* page = sheet->ActivePage();
    ASSERT_NE(page, nullptr);
    auto* properties = qobject_cast<QCheckBox*>(common::FindControl(page, kToolPropertiesCheck));
    ASSERT_NE(properties, nullptr);
    QWidget* shown = nullptr;
    EXPECT_TRUE(WhileShown([properties] { properties->click(); }, [&](QWidget* w) { shown = w; }));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->inherits("opdialogs::CToolPropertiesWnd")) << shown->metaObject()->className();
    ExpectLaidOut(shown, "Tool properties");
    EXPECT_TRUE(layoutchecks::OnScreen(shown));
    properties->click();
    sheet->PressCancel();
  }));
}

// The operation commands' panels in the palette, as each command shows its own, and the
// setup sheet each opens from its local menu; each command runs with a tool of its kind
// chosen in the palette's tools box (the first when none is named).
TEST_F(LayoutTest, TheOperationPanelsFitThePalette) {
  ExpectFunctionsLaidOut("plate.kcd",
                         {{"Path Milling", ""}, {"Pocket Milling", ""}, {"Side Milling", ""}, {"Text Milling", ""},
                          {"Chain-Offset Milling", ""}, {"Offset Copying", ""}, {"Tool Moving", ""}});
}

TEST_F(LayoutTest, TheHolePanelsFitThePalette) {
  ExpectFunctionsLaidOut("holes.kcd", {{"Drilling", "drill"}, {"Tapping", "tap"}});
}

TEST_F(LayoutTest, TheLathePanelsFitThePalette) {
  ExpectFunctionsLaidOut("shaft.kcd", {{"Lathe Turning", "turn"}, {"Lathe Groove", "groov"},
                                       {"Lathe Threading", "thread"}, {"Lathe Drilling", "drill"},
                                       {"Lathe PartOff", "cut-off"}});
  // The lathe polyline command's segment entry, beside the view while it runs.
  QAction* polyline = MenuEntry(window->menuBar(), {"CAM", "Contours", "Lathe Polyline"});
  ASSERT_NE(polyline, nullptr);
  EXPECT_TRUE(WhileShown([polyline] { polyline->trigger(); },
                         [&](QWidget* panel) { ExpectSheetLaidOut(panel, "Lathe Polyline"); }));
  window->Host().Escape();
  Pump();
}

// Where the palette's parts and what lies beside it stand: its width, its two boxes, the
// job tree's height and the drawing's view.
struct PaletteLayout {
  int width = 0;
  QRect parts, tools, view;
  bool operator==(const PaletteLayout&) const = default;
};

// The palette and the drawing beside it stay where they are from the start and from one
// command to the next: the first command's panel (and the widest, Chain-Offset Milling's)
// fits the palette as it opened, ending it and running others moves nothing, and the job
// tree comes back from under the panel, at one height each time (not the sliver it had
// beside the panel).
TEST_F(LayoutTest, ThePalettesLayoutStaysSteadyAcrossCommands) {
  StartOnPlate();
  auto layout = [&] {
    QWidget* view = window->ActiveView();
    return PaletteLayout{Dlg().Window()->width(), Dlg().PartsBox()->geometry(), Dlg().ToolsBox()->geometry(),
                         QRect(view->mapTo(window.get(), QPoint(0, 0)), view->size())};
  };
  // The window as a user has it on a desktop screen.
  window->resize(1600, 1000);
  Pump(200);
  const int treeBefore = Dlg().Tree()->height();
  // As the palette stood before any command: the first panel shown does not widen it.
  const std::optional<PaletteLayout> steady = layout();
  std::optional<int> treeSteady;
  for (const char* function : {"Pocket Milling", "Side Milling", "Path Milling", "Chain-Offset Milling", "Pocket Milling"}) {
    SCOPED_TRACE(function);
    QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Functions", function});
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    Pump(200);
    ASSERT_TRUE(Dlg().PanelShown());
    // A command that has made nothing yet has changed nothing: its panel showing the
    // current part does not mark the drawing changed.
    EXPECT_FALSE(window->Host().ActiveDrawing()->Modified());
    const PaletteLayout running = layout();
    EXPECT_TRUE(running == *steady) << running.width << " wide, was " << steady->width;
    window->Host().Escape();
    Pump(200);
    EXPECT_FALSE(Dlg().PanelShown());
    EXPECT_TRUE(layout() == *steady) << layout().width << " wide, was " << steady->width;
    EXPECT_TRUE(Dlg().Tree()->isVisible());
    if (!treeSteady) treeSteady = Dlg().Tree()->height();
    EXPECT_EQ(Dlg().Tree()->height(), *treeSteady);
    EXPECT_GT(Dlg().Tree()->height(), treeBefore / 2);
  }
  window->Host().ActiveDrawing()->SetModified(false);
}

// The palette's box row keeps one arrangement whichever part and tool are chosen, as each
// command chooses its own kind of tool: the lathe job's tools, shortest and longest named,
// chosen in turn while each lathe command runs.
TEST_F(LayoutTest, ThePartToolAndGroupBoxesKeepOneArrangementAcrossCommands) {
  StartOnExample("shaft.kcd");
  QTest::qWait(600);
  Pump();
  auto row = [&] {
    return std::vector<QRect>{Dlg().PartsBox()->geometry(), Dlg().ToolsBox()->geometry(),
                              Dlg().GroupNameEdit()->geometry()};
  };
  for (const int width : {1600, 1000}) {
    SCOPED_TRACE(width);
    window->resize(width, 900);
    Pump(200);
    std::optional<std::vector<QRect>> first;
    for (const char* function : {"Lathe Turning", "Lathe Groove", "Lathe Threading", "Lathe PartOff"}) {
      SCOPED_TRACE(function);
      QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Functions", function});
      ASSERT_NE(entry, nullptr);
      entry->trigger();
      Pump(200);
      QComboBox* tools = Dlg().ToolsBox();
      for (int i = 0; i + 1 < tools->count(); ++i) {
        tools->setCurrentIndex(i);
        emit tools->activated(i);
        Pump(20);
        if (!first) first = row();
        EXPECT_TRUE(row() == *first) << tools->itemText(i).toStdString() << ": parts "
                                     << layoutchecks::Text(row()[0]) << ", tools " << layoutchecks::Text(row()[1])
                                     << ", group " << layoutchecks::Text(row()[2]) << "; first parts "
                                     << layoutchecks::Text((*first)[0]) << ", tools " << layoutchecks::Text((*first)[1]);
      }
      window->Host().Escape();
      Pump(100);
    }
  }
  window->Host().ActiveDrawing()->SetModified(false);
}

// While a command asks for a pick, the fly-out of the chosen tool that the drawing shows
// stands beside the view, never over it, and shows the chosen tool even when the pointer
// rested on another in the open list just before.
TEST_F(LayoutTest, TheToolFlyOutStandsBesideTheDrawingAndShowsTheChosenTool) {
  StartOnPlate();
  window->resize(1600, 1000);
  Pump(200);
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Functions", "Pocket Milling"});
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  Pump(200);
  ASSERT_TRUE(Dlg().PanelShown());
  auto* box = Dlg().ToolsCombo();
  ASSERT_NE(box, nullptr);
  ASSERT_GT(box->count(), 2) << "the plate has two tools or more";
  QWidget* view = window->ActiveView();
  const QRect viewOnScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
  common::AdvancedToolTip_SetHideParams(QPoint(-1, -1), 0xFFFFFFFF);
  bool overView = false;
  QPoint at = box->mapToGlobal(QPoint(4, box->height() / 2));
  Dlg().pointerOverView = [&] { return overView; };
  Dlg().pointerPos = [&] { return at; };
  Dlg().pointerPressed = [] { return false; };
  // The pointer rests on the last tool of the open list: its fly-out shows beside the list.
  box->setCurrentIndex(0);
  static_cast<QComboBox*>(box)->showPopup();
  Pump();
  const int other = box->count() - 2;
  box->view()->setCurrentIndex(box->model()->index(other, 0));
  for (int i = 0; i < 20 && !Dlg().FlyOutVisible(); ++i) Dlg().OnFlyOutWatch();
  ASSERT_TRUE(Dlg().FlyOutVisible());
  const QImage otherTip = common::g_AdvancedToolTip.m_bitmap;
  // The list closes on the first tool, and the pointer goes onto the drawing.
  static_cast<QComboBox*>(box)->hidePopup();
  Pump();
  ASSERT_EQ(box->currentIndex(), 0);
  overView = true;
  at = viewOnScreen.center();
  Dlg().OnFlyOutWatch();
  ASSERT_TRUE(Dlg().FlyOutVisible()) << "no fly-out for the drawing";
  QRect tip;
  common::AdvancedToolTip_GetCurrentRect(tip);
  EXPECT_FALSE(tip.intersects(viewOnScreen))
      << "the fly-out at " << layoutchecks::Text(tip) << " covers the view at " << layoutchecks::Text(viewOnScreen);
  // What it shows is what it draws for the chosen tool now.
  const QImage shown = common::g_AdvancedToolTip.m_bitmap;
  ASSERT_TRUE(common::g_AdvancedToolTip.CreateBitmap());
  EXPECT_TRUE(shown == common::g_AdvancedToolTip.m_bitmap) << "the fly-out shows another tool than the chosen one";
  EXPECT_FALSE(shown == otherTip) << "the fly-out shows the tool the list rested on";
  // Kept on the drawing for a while and moved across it, it stays clear of it.
  for (const QPoint p : {viewOnScreen.topLeft() + QPoint(5, 5), viewOnScreen.bottomRight() - QPoint(5, 5)}) {
    at = p;
    Dlg().OnFlyOutWatch();
    common::AdvancedToolTip_GetCurrentRect(tip);
    EXPECT_FALSE(Dlg().FlyOutVisible() && tip.intersects(viewOnScreen)) << layoutchecks::Text(tip);
  }
  common::AdvancedToolTip_Hide(box, 0);
  window->Host().Escape();
  Pump();
  window->Host().ActiveDrawing()->SetModified(false);
}

// The pixels of `r` (view coordinates) where the view's image shows geometry: those of
// another colour than the colour of most of the image.
int DrawnPixelsIn(const QImage& shown, const QRect& r) {
  const QImage image = shown.convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  const QRgb background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  int drawn = 0;
  const QRect in = r.intersected(image.rect());
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x)
      if (image.pixel(x, y) != background) ++drawn;
  return drawn;
}

// A box a running command shows stands clear of the drawn geometry. The window fills the
// screen, so the box has no room beside the view, and the shaft is zoomed out towards the
// view's top right corner, where a box used to open; the turning command's refusal of a
// profile that crosses the remaining stock more than twice then opens in a corner of the
// view where it hides none of the drawing.
TEST_F(LayoutTest, TheRunningCommandsBoxesStandClearOfTheDrawnGeometry) {
  StartOnExample("shaft.kcd");
  window->setGeometry(window->screen()->availableGeometry());
  Pump(200);
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Functions", "Lathe Turning"});
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  Pump(200);
  // The user closes the docks to see more of the drawing.
  for (QDockWidget* dock : window->findChildren<QDockWidget*>()) dock->close();
  Pump(200);
  hostwin::ViewWidget* view = window->ActiveView();
  ASSERT_NE(view, nullptr);
  // The user zooms out twice and drags the shaft's middle towards the top right corner.
  auto pixelOf = [&](double x, double y) {
    auto v = view->View();
    double px = 0, py = 0;
    v->ViewToWindow(v->WorldToView(host::Point3{x, y, 0}), px, py);
    return QPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
  };
  const QPoint middle = view->rect().center();
  for (int i = 0; i < 2; ++i) {
    QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    Pump(20);
  }
  const QPoint shaft = pixelOf(50, 12), target(view->width() * 3 / 4, view->height() / 6);
  QTest::mousePress(view, Qt::MiddleButton, Qt::NoModifier, shaft);
  for (int step = 1; step <= 4; ++step) {
    QMouseEvent drag(QEvent::MouseMove, shaft + (target - shaft) * step / 4, view->mapToGlobal(shaft + (target - shaft) * step / 4),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    Pump(10);
  }
  QTest::mouseRelease(view, Qt::MiddleButton, Qt::NoModifier, target);
  Pump(50);
  view->Render();
  const QImage drawing = view->Image();
  ASSERT_FALSE(drawing.isNull());
  // The shaft's profile (40, 30)-(40, 15)-(110, 15), clicked where it passes (40, 20).
  const QPoint at = pixelOf(40, 20);
  ASSERT_TRUE(view->rect().contains(at)) << "the zoom took the profile out of the view";
  std::optional<QRect> shown;
  ui::ScopedSink sink(previous);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    shown = box->frameGeometry();
    box->done(0);
  });
  closer.start(20);
  QTest::mouseMove(view, at);
  Pump(10);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
  Pump(200);
  closer.stop();
  ASSERT_TRUE(shown) << "the profile was taken: no box";
  const QRect viewOnScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
  ASSERT_TRUE(shown->intersects(viewOnScreen)) << "the box found room beside the view";
  // Where the box used to stand, over the view's top right corner, it would hide the drawing.
  const QRect topRight(view->width() - 8 - shown->width(), 8, shown->width(), shown->height());
  ASSERT_GT(DrawnPixelsIn(drawing, topRight), 0) << "the zoom left the top right corner empty";
  const QRect covered = shown->intersected(viewOnScreen).translated(-viewOnScreen.topLeft());
  EXPECT_EQ(DrawnPixelsIn(drawing, covered), 0)
      << "the box at " << layoutchecks::Text(*shown) << " hides the drawing in the view at "
      << layoutchecks::Text(viewOnScreen);
  window->Host().Escape();
  Pump();
  // The docks back, as the next start of the window finds its layout.
  for (QDockWidget* dock : window->findChildren<QDockWidget*>()) dock->show();
  Pump();
  window->Host().ActiveDrawing()->SetModified(false);
}

// The feed and speed calculator, as a tool from the tool database opens it, on the page of
// each kind of operation.
TEST_F(LayoutTest, TheFeedSpeedCalculatorFitsItsContentsForEveryOperation) {
  StartOnPlate();
  for (const char* operation : {ncfeedcalc::kEndMilling, ncfeedcalc::kFaceMilling, ncfeedcalc::kSlitMilling,
                                ncfeedcalc::kDrilling, ncfeedcalc::kReaming, ncfeedcalc::kThreading,
                                ncfeedcalc::kTurning}) {
    ncfeedcalc::CCalculatorDlg calculator(nullptr, window.get());
    calculator.m_strOperationType = operation;
    EXPECT_TRUE(WhileShown([&] { calculator.exec(); },
                           [&](QWidget* dialog) { ExpectSheetLaidOut(dialog, std::string("Feed / Speed Calculator, ") + operation); }))
        << operation;
  }
}

// The lathe contour's vertex grid, as Edit Lathe Polyline opens it on a turned profile, with
// rows that can be added and with a fixed number of rows.
TEST_F(LayoutTest, TheLathePolylineDialogFitsItsContents) {
  StartOnPlate();
  com::Variant coords = com::Variant::Array2(3, 3), arcs = com::Variant::Array2(3, 2);
  const double zx[][3] = {{0, 10, 0}, {-20, 10, 0}, {-30, 15, 5}};
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) coords.At(i, j) = com::Variant(zx[i][j]);
    arcs.At(i, 0) = com::Variant(i == 2);
    arcs.At(i, 1) = com::Variant(false);
  }
  for (const bool fixed : {false, true}) {
    opdialogs::CLathePolylineDlg dialog(fixed, window.get());
    ASSERT_TRUE(dialog.LoadVertices(coords, arcs));
    EXPECT_TRUE(WhileShown([&] { dialog.exec(); },
                           [&](QWidget* shown) { ExpectSheetLaidOut(shown, fixed ? "Edit Lathe Polyline, fixed rows" : "Edit Lathe Polyline"); }));
  }
}

// The tapping-head and thread-milling functions, each with a tool of its kind: the panel in
// the palette and the setup sheet of its local menu.
TEST_F(LayoutTest, TheTappingHeadPanelFitsThePalette) {
  ExpectFunctionsLaidOut("bores.kcd", {{"Tapping Head", "head"}});
}

TEST_F(LayoutTest, TheThreadMillingPanelFitsThePalette) {
  ExpectFunctionsLaidOut("threads.kcd", {{"Thread Milling", "thread"}});
}

// What the Tool Store opens over itself: each tool table with its embedded feeds-and-speeds
// calculator, the "Current Tools" window beside it, the name question of Copy Tool, and the
// file and folder questions of the export and import commands.
TEST_F(LayoutTest, TheToolStoresOwnWindowsFitTheirContents) {
  StartOnPlate();
  const ui::ScopedFileDialogs dialogs(std::make_shared<hostwin::QtFileDialogs>(window.get()));
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Settings", "Tool Set Setup"});
  ASSERT_NE(entry, nullptr);
  bool opened = false;
  EXPECT_TRUE(WhileShown([entry] { entry->trigger(); }, [&](QWidget* modal) {
    auto* sheet = qobject_cast<opdialogs::CSetupSheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    QPushButton* add = ButtonOf(sheet->ActivePage(), "Add...");
    ASSERT_NE(add, nullptr);
    opened = WhileShown([add] { add->click(); }, [&](QWidget* dialog) {
      auto* store = qobject_cast<nctooldbui::CSelToolDlg*>(dialog);
      ASSERT_NE(store, nullptr);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Current Tools:") ExpectLaidOut(w, "Current Tools");
      int tables = 0;
      for (QTreeWidgetItem* item : store->m_Tree->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive)) {
        const nctooldbui::ToolTreeNode* node = store->NodeOf(item);
        if (!node || !(node->flags & nctooldbui::ToolTreeNode::kTable)) continue;
        ++tables;
        store->m_Tree->setCurrentItem(item);
        Pump();
        ExpectLaidOut(store, "Tool Store, table " + node->table);
      }
      EXPECT_GT(tables, 1);
      ASSERT_GE(store->m_List->topLevelItemCount(), 1);
      store->m_List->SelectRow(0);
      for (const auto& [command, what] : {std::pair{nctooldbui::selid::kCmdCopyTool, "Copy Tool"},
                                          {nctooldbui::selid::kCmdExportTable, "Export Table"},
                                          {nctooldbui::selid::kCmdImportTable, "Import Table"},
                                          {nctooldbui::selid::kCmdExportAll, "Export All Tables"},
                                          {nctooldbui::selid::kCmdImportFolder, "Import Folder"}})
        EXPECT_TRUE(WhileShown([store, command] { store->RunCommand(command); },
                               [&](QWidget* question) { ExpectSheetLaidOut(question, what); }))
            << what;
      store->reject();
    });
    sheet->PressCancel();
  }));
  EXPECT_TRUE(opened) << "the Tool Store did not open";
  window->Host().ActiveDrawing()->SetModified(false);
}

// The questions the Tools Setup page asks: the tool set file to load and to save, and the
// printer for the summary and for the details.
TEST_F(LayoutTest, TheToolSetFileAndPrinterQuestionsFitTheirContents) {
  StartOnPlate();
  const ui::ScopedFileDialogs dialogs(std::make_shared<hostwin::QtFileDialogs>(window.get()));
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Settings", "Tool Set Setup"});
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(WhileShown([entry] { entry->trigger(); }, [&](QWidget* modal) {
    auto* sheet = qobject_cast<opdialogs::CSetupSheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    for (const auto& [id, what] : {std::pair{opdialogs::toolset::kLoadFile, "Load tool set"},
                                   {opdialogs::toolset::kSaveFile, "Save tool set"},
                                   {opdialogs::toolset::kPrintSummary, "Print summary"},
                                   {opdialogs::toolset::kPrintDetails, "Print details"}}) {
      auto* button = qobject_cast<QPushButton*>(common::FindControl(sheet->ActivePage(), id));
      ASSERT_NE(button, nullptr) << what;
      EXPECT_TRUE(WhileShown([button] { button->click(); },
                             [&](QWidget* question) { ExpectSheetLaidOut(question, what); }))
          << what;
    }
    sheet->PressCancel();
  }));
  window->Host().ActiveDrawing()->SetModified(false);
}

// The DNC sender's windows as its menus open them: the sender with its progress bar, idle
// and halfway through a transfer, the questions of the file to send and to receive, the
// serial port settings with their transmit and receive options, the machine choice, the
// printer choice, the page layout, the files and directories, the about boxes, and the
// resequence window over a program.
TEST_F(LayoutTest, TheSerialTransferWindowsFitTheirContents) {
  const fs::path folder = work / "dnc";
  fs::create_directories(folder);
  dnc::Feedlink_lite_form sender(folder, dnc::ParseCommandLine({}));
  sender.show();
  Pump();
  ExpectLaidOut(&sender, "the DNC sender");
  // What the sender shows while a transfer waits for the machine to take the rest.
  emit sender.sender().textChanged("%\nN10 G0 X0 Y0\nN20 G1 X10 F100\nM30\n%\n");
  emit sender.sender().progressChanged(50);
  emit sender.sender().buttonsEnabled(true);
  emit sender.sender().stopCaptionChanged("Reset");
  ExpectLaidOut(&sender, "the DNC sender during a transfer");
  emit sender.sender().buttonsEnabled(false);
  for (const char* item : {"&Send", "&Receive", "&Serial port", "Select &Machine", "&Select printer",
                           "&Page layout", "&Files && directories", "&Feedlink Lite", "&Service and Support", "&Kelvor",
                           "The &author"}) {
    QAction* action = nullptr;
    for (QAction* a : sender.findChildren<QAction*>())
      if (a->text() == item) action = a;
    ASSERT_NE(action, nullptr) << item;
    EXPECT_TRUE(WhileShown([action] { action->trigger(); }, [&](QWidget* shown) {
      if (auto* serial = qobject_cast<dnc::configure_IO_lite*>(shown)) {
        EXPECT_TRUE(WhileShown([serial] { serial->advanced->open(); },
                               [&](QWidget* options) { ExpectSheetLaidOut(options, "Serial transmit/receive options"); }));
      }
      ExpectSheetLaidOut(shown, item);
    })) << item;
  }
  const fs::path program = work / "program.nc";
  {
    std::ofstream out(program, std::ios::binary);
    out << "%\r\nN10 G0 X0 Y0\r\nN20 G1 X10 F100\r\nM30\r\n%\r\n";
  }
  dnc::resequence_form_lite resequence(folder, program, sender.Text1, &sender);
  EXPECT_TRUE(WhileShown([&] { resequence.exec(); },
                         [&](QWidget* shown) { ExpectSheetLaidOut(shown, "Resequence"); }));
  sender.close();
  Pump();
}

// The file questions of the window's four serial transfer commands, which hand the file
// chosen to the DNC sender.
TEST_F(LayoutTest, TheSerialTransferCommandsFileQuestionsFitTheirContents) {
  StartOnPlate();
  const ui::ScopedFileDialogs dialogs(std::make_shared<hostwin::QtFileDialogs>(window.get()));
  for (const char* command : {"Send from file (RS232)", "Receive to file (RS232)",
                              "Send from file in binary mode (RS232)", "Receive to file in binary mode (RS232)"})
    ExpectMenuWindowLaidOut({"CAM", "G-code", command});
}

// The simulator's strip over the plate, run on the pocket chosen in the palette.
TEST_F(LayoutTest, TheSimulatorWindowFitsItsContents) {
  StartOnPlate();
  QTreeWidgetItem* operation = nullptr;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    if (!operation && dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item))) operation = item;
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < Dlg().Tree()->topLevelItemCount(); ++i) walk(Dlg().Tree()->topLevelItem(i));
  ASSERT_NE(operation, nullptr);
  Dlg().SelectNodeItem(operation);
  Pump();
  int opened = 0;
  cutsim::SimWindow::SetOpenedHook([&](cutsim::SimWindow& strip) {
    ++opened;
    ExpectLaidOut(&strip, "the simulator");
    QTest::keyClick(&strip, Qt::Key_Escape);
  });
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Simulations", "Simulator"});
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  Pump();
  cutsim::SimWindow::SetOpenedHook({});
  EXPECT_EQ(opened, 1) << (messages->Boxes().empty() ? "" : messages->Boxes().back().request.text);
  window->Host().ActiveDrawing()->SetModified(false);
}

// Edit > Properties on an operation of the plate: its property page.
TEST_F(LayoutTest, TheOperationPropertiesFitTheirContents) {
  StartOnPlate();
  const auto drawing = window->Host().ActiveDrawing();
  ASSERT_NE(drawing, nullptr);
  host::GraphicPtr operation;
  for (const auto& g : drawing->Graphics().Live())
    if (!operation && drawing->RegenMethodFor(*g)) operation = g;
  ASSERT_NE(operation, nullptr);
  drawing->Selection().Clear();
  drawing->Selection().AddGraphic(operation);
  ExpectMenuWindowLaidOut({"Edit", "Properties..."});
  drawing->SetModified(false);
}

// The window's other questions: the drawing files of File > Open... and Save As..., and the
// about box. (Edit > Move... asks its registered form, walked with the others.)
TEST_F(LayoutTest, TheFileQuestionsAndTheAboutBoxFitTheirContents) {
  StartOnPlate();
  const ui::ScopedFileDialogs dialogs(std::make_shared<hostwin::QtFileDialogs>(window.get()));
  ExpectMenuWindowLaidOut({"File", "Open..."});
  ExpectMenuWindowLaidOut({"File", "Save As..."});
  ExpectMenuWindowLaidOut({"Help", "About"});
  window->Host().ActiveDrawing()->SetModified(false);
}
