// The window driven through real widgets: menus, clicks, the local menu, keys, the
// Inspector, drawings and their files.
#include <sys/resource.h>

#include "DrawnLines.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QTest>
#include <QTreeWidget>
#include <QWhatsThis>
#include <QWindow>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include "../../../settings/tests/WriteLimit.h"
#include "Camera.h"
#include "Dialogs.h"
#include "Files.h"
#include "HelpRouter.h"
#include "Inspector.h"
#include "KeyMap.h"
#include "Mnemonics.h"
#include "ObjectFactory.h"
#include "Palette.h"
#include "QtMessageSink.h"
#include "Settings.h"
#include "HelpViewer.h"
#include "WindowServices.h"
#include "WindowFixture.h"

namespace hostwin::testing {
namespace {

using host::testing::RecordingTool;
using host::testing::RecordingToolConfig;

// The example lies in the source tree, so a test that writes to the drawing must first copy it
// with Temp, as OpenChangeSaveAndTitle does. Tests that only open or measure it may use this path
// directly.
std::filesystem::path Plate() { return std::filesystem::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd"; }

// Opens in binary mode so that comparisons between two reads are byte for byte. A path that cannot
// be opened yields an empty string rather than an error, so compare against a content known to be
// non-empty where that difference matters.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class WindowTests : public WindowTest {
 protected:
  // Loads the tool under the description in its config and then rebuilds the menus, because
  // ToolAction can find an entry only after it has been built. The returned pointer shares the
  // tool with the host, so a test can read its call log and change its config while it is loaded.
  std::shared_ptr<RecordingTool> AddTool(RecordingToolConfig config) {
    auto tool = std::make_shared<RecordingTool>(std::move(config));
    window->App().Tools().Load(tool, tool->Config().description);
    window->BuildToolMenus();
    return tool;
  }
  // A file in the process's scratch folder, which goes when the process ends.
  std::filesystem::path Temp(const std::string& name) {
    // The process id in the name keeps test programs that run at the same time apart. The
    // destructor uses the error_code form of remove_all, so a failed clean-up at exit throws
    // nothing.
    struct Folder {
      std::filesystem::path dir =
          std::filesystem::temp_directory_path() / ("kcam-window-" + std::to_string(::getpid()));
      ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      }
    };
    // One static object serves every test in the process, so files from earlier tests are still
    // there. Tests therefore use names of their own or overwrite what they find.
    static Folder folder;
    std::filesystem::create_directories(folder.dir);
    return folder.dir / name;
  }
  // Opens the menu for its status poll as a user does, and closes it again.
  void OpenMenu(QMenu* menu) {
    // Raises the aboutToShow signal alone, by name through the meta-object. The status poll hangs
    // on that signal, so no popup appears and no menu has to be dismissed afterwards.
    QMetaObject::invokeMethod(menu, "aboutToShow");
  }
};

TEST_F(WindowTests, AcceptanceRunThroughRealWidgets) {
  auto tool = AddTool(host::testing::OffsetConfig());
  // ToolAction takes the full menu path with its ampersands, exactly as the tool declares it. The
  // action's parent is the submenu that holds it, which is how the test reaches "&Contours"
  // without searching the menu bar.
  QAction* offset = window->ToolAction("&CAM|&Contours|&Offset");
  ASSERT_NE(offset, nullptr);
  QMenu* contours = qobject_cast<QMenu*>(offset->parent());
  ASSERT_NE(contours, nullptr);
  EXPECT_EQ(contours->title(), "&Contours");
  OpenMenu(contours);
  EXPECT_TRUE(offset->isEnabled());
  EXPECT_FALSE(offset->isChecked());
  offset->trigger();
  EXPECT_EQ(window->PromptText(), "Select a contour");
  EXPECT_TRUE(offset->isChecked());

  QTest::mouseMove(View(), QPoint(500, 100));
  // While the command runs, the click belongs to the tool: the log below shows it as MouseDown,
  // and the drawing's selection stays empty.
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
  EXPECT_EQ(drawing->Selection().Count(), 0);
  auto calls = tool->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "MouseMove(x 500, y 100)"), calls.end());

  // The local menu's entries show their cells of the command's 16-pixel strip.
  const QColor cells[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  QImage strip(64, 16, QImage::Format_ARGB32);
  // Column x belongs to cell x / 16, so x = 0 to 15 is red, 16 to 31 green, 32 to 47 blue and 48
  // to 63 yellow. Each entry's icon is later sampled at (8, 8), the middle of its cell, away from
  // any blending at the edges.
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 16; ++y) strip.setPixelColor(x, y, cells[x / 16]);
  auto stripFile = Temp("local-menu.png");
  ASSERT_TRUE(strip.save(QString::fromStdString(stripFile.string())));
  // The image must be registered before the right click, because that click builds the local menu
  // and asks the tool for its picture.
  window->App().Windows().RegisterPictureImage("RecordingTool", 1003, stripFile.string());

  QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, QPoint(500, 100));
  QMenu* local = window->OpenLocalMenu();
  ASSERT_NE(local, nullptr);
  auto actions = local->actions();
  ASSERT_EQ(actions.size(), 4);
  const bool enabled[] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(actions[i]->isEnabled(), enabled[i]) << i;
    EXPECT_EQ(actions[i]->icon().pixmap(16, 16).toImage().pixelColor(8, 8), cells[i]) << i;
  }
  actions[0]->trigger();  // disabled: nothing happens
  actions[1]->trigger();
  local->close();
  calls = tool->Calls();
  // Both a disabled and an enabled entry were triggered, so a count of one shows that the disabled
  // one never reached the tool; the next check shows that the call carried index 1.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("DoLMCommand", 0) == 0; }), 1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DoLMCommand(1)"), calls.end());

  // Closing the window with the command still running must end it first: BeforeExit is in the log
  // and Terminate is its very last entry.
  window->close();
  calls = tool->Calls();
  auto beforeExit = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("BeforeExit", 0) == 0; });
  ASSERT_NE(beforeExit, calls.end());
  EXPECT_EQ(calls.back().rfind("Terminate", 0), 0u);

  // The whole host -> tool log, as the tool records it, is the scripted driver's acceptance
  // run's; only the status polls made when a menu opens are added. (The tool's name is
  // asked once at loading, and the tool records its command index for Run.)
  std::vector<std::string> withoutPolls;
  for (const auto& c : calls)
    if (c.rfind("UpdateToolStatus", 0) != 0) withoutPolls.push_back(c);
  const std::vector<std::string> expected = {
      "Initialize()",
      "GetToolInfo()",
      "Description()",
      "Run(0)",
      "MouseMove(x 500, y 100)",
      "MouseDown(Button 1, Shift 1, x 500, y 100)",
      "MouseDown(Button 2, Shift 2, x 500, y 100)",
      "GetLMPicture()",
      "DoLMCommand(1)",
      "BeforeExit()",
      "Terminate()",
  };
  // The comparison is exact in content and order, so one extra, missing or swapped call fails it.
  // Button releases and the refused menu entry leave no line here.
  EXPECT_EQ(withoutPolls, expected);
}

TEST_F(WindowTests, DisabledEntryIsGreyedAndPolledOncePerOpening) {
  auto config = host::testing::OffsetConfig();
  config.enabledAnswer = false;
  auto tool = AddTool(config);
  QAction* offset = window->ToolAction("&CAM|&Contours|&Offset");
  QMenu* contours = qobject_cast<QMenu*>(offset->parent());
  auto polls = [&] {
    auto c = tool->Calls();
    return std::count_if(c.begin(), c.end(), [](const std::string& s) { return s.rfind("UpdateToolStatus", 0) == 0; });
  };
  // Loading and building the menus may already have polled, so the test compares against a count
  // taken just before the menu opens instead of expecting an absolute number.
  auto before = polls();
  OpenMenu(contours);
  EXPECT_FALSE(offset->isEnabled());
  EXPECT_EQ(polls() - before, 1);
}

TEST_F(WindowTests, DrawingChangesPollToolsThatWantUpdatesOnce) {
  auto config = host::testing::OneCommand("&CAM|&Contours|&Offset", "&Offset", "Create CAM Contour Offset", "1038",
                                          true, true);
  auto tool = AddTool(config);
  // Drains whatever loading the tool and building the menus have queued. Otherwise a poll left
  // over from the set-up could be counted as one caused by the two points.
  QApplication::processEvents();
  auto polls = [&] {
    auto c = tool->Calls();
    return std::count_if(c.begin(), c.end(), [](const std::string& s) { return s.rfind("UpdateToolStatus", 0) == 0; });
  };
  auto before = polls();
  drawing->Graphics().AddPoint(0, 0, 0);
  drawing->Graphics().AddPoint(1, 0, 0);
  EXPECT_EQ(polls(), before) << "polled at the next turn of the event loop, not inside the change";
  QApplication::processEvents();
  // Two changes were made but one poll arrives: changes within one turn of the event loop are
  // gathered into a single poll.
  EXPECT_EQ(polls(), before + 1);
}

TEST_F(WindowTests, ToolBarsPerGroupInOrder) {
  RecordingToolConfig chain = host::testing::OneCommand("&CAM|&Functions|&Chain-Offset Milling", "&Chain-Offset Milling",
                                                        "Start Chain-Offset Milling function", "1032");
  chain.description = "Chain";
  chain.captions = com::Variant(std::vector<com::Variant>{com::Variant("&Chain-Offset Milling"), com::Variant("CAM Functions"), com::Variant(int32_t{600})});
  // Each pair gives a dimension's length and its lower bound, so this is three by one from index
  // 0: caption, group and order run down the first index. The test with two commands below uses
  // two by three, with one row per command.
  auto shaped = com::Variant::Shaped({{3, 0}, {1, 0}});
  shaped.At(0, 0) = com::Variant("&Chain-Offset Milling");
  shaped.At(1, 0) = com::Variant("CAM Functions");
  shaped.At(2, 0) = com::Variant(int32_t{600});
  chain.captions = shaped;
  AddTool(chain);
  QToolBar* bar = window->ToolBar("CAM Functions");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->toolTip(), "Start Chain-Offset Milling function");
}

TEST_F(WindowTests, ToolBarButtonsShowTheirCellOfThePictureStripAndTheirCommandsState) {
  // A strip of two 16-pixel cells: red, then blue.
  auto file = Temp("buttons.png");
  QImage strip(32, 16, QImage::Format_ARGB32);
  strip.fill(Qt::red);
  // Only the right half is repainted: columns 16 to 31 become blue and columns 0 to 15 keep the
  // red fill.
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) strip.setPixelColor(x, y, Qt::blue);
  ASSERT_TRUE(strip.save(QString::fromStdString(file.string())));
  window->App().Windows().RegisterPictureImage("Test", 5, file.string());

  RecordingToolConfig two;
  two.description = "Two";
  two.count = 2;
  auto list = [](std::vector<com::Variant> v) { return com::Variant(std::move(v)); };
  two.names = list({com::Variant("&CAM|&Test|&First"), com::Variant("&CAM|&Test|&Second")});
  // One row per command: caption, group, order.
  auto captions = com::Variant::Shaped({{2, 0}, {3, 0}});
  for (int32_t i = 0; i < 2; ++i) {
    captions.At(i, 0) = com::Variant(i == 0 ? "&First" : "&Second");
    captions.At(i, 1) = com::Variant("CAM Test");
    captions.At(i, 2) = com::Variant(int32_t{i});
  }
  two.captions = captions;
  two.tips = list({com::Variant("First tip"), com::Variant("Second tip")});
  two.enabled = list({com::Variant(true), com::Variant(true)});
  two.wants = list({com::Variant(true), com::Variant(true)});
  two.prompts = com::Variant::Array2(2, 2);
  // Names the registered image, "Test" and 5, and a cell size of 16. Command i shows the cell that
  // starts at pixel i * 16, so the first button is red and the second blue.
  two.buttonPicture = host::Picture{"Test", 5, 16};
  auto tool = AddTool(two);

  QToolBar* bar = window->ToolBar("CAM Test");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 2);
  QColor expected[] = {Qt::red, Qt::blue};
  for (int i = 0; i < 2; ++i) {
    QImage cell = bar->actions()[i]->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(cell.isNull()) << i;
    EXPECT_EQ(cell.pixelColor(8, 8), expected[i]) << i;
  }

  // A picture whose strip is too short, or that was never registered, leaves the caption.
  for (host::Picture missing : {host::Picture{"Test", 5, 24}, host::Picture{"Test", 6, 16}}) {
    tool->Config().buttonPicture = missing;
    window->BuildToolMenus();
    // BuildToolMenus makes the tool bars anew, so the bar must be looked up again after each
    // rebuild; a pointer or action kept from before must not be used.
    bar = window->ToolBar("CAM Test");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions()[1]->icon().isNull());
    EXPECT_EQ(bar->actions()[1]->text(), "Second");
  }

  // A running command's button shows pressed; a disabled command's button is greyed.
  QAction* first = bar->actions()[0];
  first->trigger();
  EXPECT_TRUE(tool->Running());
  EXPECT_TRUE(first->isChecked());
  EXPECT_FALSE(bar->actions()[1]->isChecked());
  // Triggering the entry of a running command ends it, so the button works as a toggle and comes
  // up again.
  first->trigger();
  EXPECT_FALSE(tool->Running());
  EXPECT_FALSE(first->isChecked());
  tool->Config().enabledAnswer = false;
  // Changing enabledAnswer alone tells the host nothing. The new point makes it poll the tools
  // that want updates, and the poll happens when the events are processed; only then is the button
  // greyed.
  drawing->Graphics().AddPoint(0, 0, 0);
  QApplication::processEvents();
  EXPECT_FALSE(first->isEnabled());
}

TEST_F(WindowTests, KeysReachTheHookAsVirtualKeys) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int32_t vk;
  } cases[] = {{Qt::Key_Return, Qt::NoModifier, 13}, {Qt::Key_Enter, Qt::KeypadModifier, 13},
               {Qt::Key_Escape, Qt::NoModifier, 27}, {Qt::Key_F1, Qt::NoModifier, 112},
               {Qt::Key_A, Qt::NoModifier, 65},      {Qt::Key_4, Qt::NoModifier, 52},
               {Qt::Key_4, Qt::KeypadModifier, 100}, {Qt::Key_Plus, Qt::KeypadModifier, 107},
               {Qt::Key_Minus, Qt::KeypadModifier, 109}};
  RecordingToolConfig quiet;
  quiet.endsOnWaysOut = false;
  auto receiver = std::make_shared<RecordingTool>(quiet);
  window->App().Windows().InstallKeyHook(receiver, 0);
  View()->setFocus();
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualKey(c.key, c.mods), c.vk);
    size_t before = receiver->Calls().size();
    QTest::keyPress(View(), c.key, c.mods);
    QTest::keyRelease(View(), c.key, c.mods);
    auto calls = receiver->Calls();
    // Each key gives exactly two calls, one for the press and one for the release. ASSERT is used
    // because the next lines index into the log and would run past its end if a call were missing.
    ASSERT_EQ(calls.size(), before + 2) << c.vk;
    EXPECT_EQ(calls[before], "UpdatePropertiesStatus(" + std::to_string(c.vk) + ", 1)");
    // The release passes 0xC0000001 as an unsigned number, so the log reads 3221225473 and not a
    // negative value. The press passes 1.
    EXPECT_EQ(calls[before + 1], "UpdatePropertiesStatus(" + std::to_string(c.vk) + ", " +
                                     std::to_string(0xC0000001u) + ")");
  }
  // With the focus in a dialog of the host nothing reaches the hook.
  size_t before = receiver->Calls().size();
  // LayersDialog blocks in its own event loop, so the key press and the accept are queued
  // beforehand and run from inside that loop. Queued after the call, they would never get the
  // chance to close the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_A);
    dialog->accept();
  });
  window->LayersDialog();
  EXPECT_EQ(receiver->Calls().size(), before);
}

TEST_F(WindowTests, InspectorEditsConvertAndEnterReachesTheHookAfterTheValue) {
  auto config = host::testing::OffsetConfig();
  // The property starts as a 16-bit integer, which lets the test see whether editing its text
  // keeps the type.
  config.properties = {{"Speed", com::Variant(int16_t{1300}), 250}};
  auto tool = AddTool(config);
  window->ToolAction("&CAM|&Contours|&Offset")->trigger();
  auto toolObject = window->App().Tools().Find("&CAM|&Contours|&Offset");
  QLineEdit* editor = window->InspectorDock()->Editor("Speed");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "1300");
  window->App().Windows().InstallKeyHook(tool, 0);
  editor->setFocus();
  editor->selectAll();
  QTest::keyClicks(editor, "1400");
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor delivers text, but the value is converted to the type the property already holds:
  // "1400" is stored as I2 and not as a string. The same Enter key also reaches the hook as 13.
  com::Variant v = toolObject->Properties().Item("Speed")->Value();
  EXPECT_EQ(v.Type(), com::VarType::I2);
  EXPECT_EQ(v.ToI4(), 1400);
  auto calls = tool->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "UpdatePropertiesStatus(13, 1)"), calls.end());

  editor->selectAll();
  QTest::keyClicks(editor, "fast");
  QTest::keyClick(editor, Qt::Key_Return);
  // "fast" has no numeric value, so the edit is refused with one message box and the property
  // keeps the 1400 entered before.
  EXPECT_EQ(messages->Boxes().size(), 1u);
  EXPECT_EQ(toolObject->Properties().Item("Speed")->Value().ToI4(), 1400);
}

TEST_F(WindowTests, InspectorShowsTheSelectedGraphicReadOnly) {
  auto circle = drawing->Graphics().AddCircle(0, 0, 0, 2, 0, 0);
  circle->SetPenColor(255);
  // The tests map an 800 by 600 view to 0.01 units per pixel with the origin at pixel (400, 300).
  // Pixel (400, 100) is 200 pixels above it, which is (0, 2) and lies on the circle of radius 2.
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));  // its rim at (0, 2)
  EXPECT_EQ(drawing->Selection().Count(), 1);
  EXPECT_EQ(window->InspectorDock()->ValueOf("Layer"), QString::fromStdString(circle->Layer()));
  EXPECT_EQ(window->InspectorDock()->ValueOf("Pen Color"), "255");
}

TEST_F(WindowTests, SelectionByClicksShiftAndBox) {
  auto circle = drawing->Graphics().AddCircle(0, 0, 0, 2, 0, 0);
  auto line = drawing->Graphics().Add("WFW50Polyline");
  // World x from 3 to 3.5 at y = -1 is window x from 700 to 750 at y = 400, so the click at (720,
  // 400) hits it. The line on the operations layer, from -3.5 to -3, covers x from 50 to 100 on
  // the same row.
  line->Vertices().Add(3, -1, 0);
  line->Vertices().Add(3.5, -1, 0);
  drawing->Layers().Add("CAMOperations", true, false);
  auto op = drawing->Graphics().Add("WFW50Polyline");
  op->Vertices().Add(-3.5, -1, 0);
  op->Vertices().Add(-3, -1, 0);
  op->SetLayer("CAMOperations");
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
  EXPECT_EQ(drawing->Selection().Count(), 1);
  // Shift adds to the selection instead of replacing it, hence two graphics.
  QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, QPoint(720, 400));
  EXPECT_EQ(drawing->Selection().Count(), 2);
  // A graphic on the "CAMOperations" layer is not picked by a click. The click counts as one on
  // empty space, and without Shift that clears the two graphics selected before.
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 400));  // the operation
  EXPECT_EQ(drawing->Selection().Count(), 0);
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(drawing->Selection().Count(), 0);
  // A drag from empty space around the short line only.
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(690, 380));
  QTest::mouseMove(View(), QPoint(770, 420));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(770, 420));
  ASSERT_EQ(drawing->Selection().Count(), 1);
  EXPECT_EQ(drawing->Selection().Item(0), line);
}

// A left drag from empty space draws its rubber band while it lasts and leaves nothing
// behind; what the click or the box picked shows at once, drawn over the kept scene, and
// the status line names it.
TEST_F(WindowTests, TheBandShowsWhileDraggingAndThePickShowsAtOnce) {
  auto circle = drawing->Graphics().AddCircle(0, 0, 0, 2, 0, 0);
  auto line = drawing->Graphics().Add("WFW50Polyline");
  line->Vertices().Add(3, -1, 0);
  line->Vertices().Add(3.5, -1, 0);
  // Lets the view paint the two new graphics before the reference picture is taken; the later
  // pixel comparisons are all made against it.
  QApplication::processEvents();
  const QImage before = View()->grab().toImage();
  // The first point is ten pixels above the line, so only the band can change it. The second is on
  // the line, so it shows whether the line is drawn as selected.
  const QPoint inside(730, 390), onLine(725, 400);  // in the band, and on the short line
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(690, 380));
  // The event is built by hand so that it carries the left button as held down. Its own button is
  // NoButton, as Qt has it for move events, because no button changed state with the move.
  QMouseEvent drag(QEvent::MouseMove, QPointF(770, 420), View()->mapToGlobal(QPointF(770, 420)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(View(), &drag);
  const QImage during = View()->grab().toImage();
  EXPECT_NE(during.pixel(inside), before.pixel(inside));
  EXPECT_NE(during.pixel(QPoint(730, 380)), before.pixel(QPoint(730, 380)));  // its top edge
  // Taken after the last picture during the drag and before the release. The count must stay the
  // same afterwards, which shows that the selection is laid over the stored scene without drawing
  // all the graphics again.
  const int scenes = View()->Scene().ScenePaints();
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(770, 420));
  ASSERT_EQ(drawing->Selection().Count(), 1);
  QApplication::processEvents();
  const QImage after = View()->Image();
  EXPECT_EQ(after.pixel(inside), before.pixel(inside));  // no band left
  EXPECT_NE(after.pixel(onLine), before.pixel(onLine));  // the line drawn selected
  EXPECT_EQ(View()->Scene().ScenePaints(), scenes);      // over the kept scene
  // A click on the circle's rim picks it, shows it and names it.
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
  ASSERT_EQ(drawing->Selection().Count(), 1);
  EXPECT_EQ(drawing->Selection().Item(0), circle);
  EXPECT_EQ(window->StatusReportText(), QString("Picked Circle %1").arg(circle->ID()));
  QApplication::processEvents();
  // Picking the circle replaced the selection, so the line's pixel returns to its unselected
  // colour.
  EXPECT_EQ(View()->Image().pixel(onLine), before.pixel(onLine));
}

// A question a palette asks at the start waits until the window shows on the screen, and
// is asked at once when it shows already.
TEST_F(WindowTests, AStartQuestionWaitsForTheWindowToShow) {
  {
    HostWindow hidden;
    bool asked = false, shownThen = false;
    // The callback records whether the window was visible and exposed at the moment it ran.
    // Checking this only after the wait could not tell a question asked too early from one asked
    // on time.
    hidden.WhenShown([&] {
      asked = true;
      shownThen = hidden.isVisible() && hidden.windowHandle() && hidden.windowHandle()->isExposed();
    });
    QApplication::processEvents();
    EXPECT_FALSE(asked);
    hidden.show();
    // Exposure comes from the platform through the event loop, so the test waits in steps of 10 ms
    // and gives up after about one second.
    for (int i = 0; i < 100 && !asked; ++i) QTest::qWait(10);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(shownThen);
    int now = 0;
    hidden.WhenShown([&] { ++now; });
    // No events are processed between the call and this check, so the callback must have run
    // inside WhenShown itself.
    EXPECT_EQ(now, 1);
  }
  // Runs after the inner scope has destroyed the second HostWindow, so the palette host is the
  // fixture's window from here on, whichever window held it before.
  SetPaletteHost(window.get());
}

TEST_F(WindowTests, WheelZoomsAboutThePointerAndMiddleDragPans) {
  auto view = View()->View();
  host::Point3 before = view->ViewToWorld(view->WindowToView(600, 200));
  // The angle delta of 120 is one notch of a usual wheel. It zooms in by a factor of 1.25, so the
  // view size goes from 6 to 4.8.
  QWheelEvent wheel(QPointF(600, 200), View()->mapToGlobal(QPointF(600, 200)), {}, QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(View(), &wheel);
  host::Point3 after = view->ViewToWorld(view->WindowToView(600, 200));
  // The world point under the pointer must stay there to within one pixel; Scale is read after the
  // zoom and gives the size of a pixel in world units.
  EXPECT_NEAR(after.x, before.x, view->Scale());
  EXPECT_NEAR(after.y, before.y, view->Scale());
  EXPECT_NEAR(view->ViewSize(), 6.0 / 1.25, 1e-9);

  host::Point3 centre = view->CameraTarget();
  QTest::mousePress(View(), Qt::MiddleButton, Qt::NoModifier, QPoint(300, 300));
  QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), View()->mapToGlobal(QPointF(400, 300)), Qt::NoButton,
                   Qt::MiddleButton, Qt::NoModifier);
  QApplication::sendEvent(View(), &move);
  QTest::mouseRelease(View(), Qt::MiddleButton, Qt::NoModifier, QPoint(400, 300));
  // Dragging 100 pixels to the right moves the picture with the pointer, so the camera target
  // moves left by 100 pixels' worth of world units: 0.8 at the scale of 0.008 left by the zoom
  // above.
  EXPECT_NEAR(view->CameraTarget().x, centre.x - 100 * view->Scale(), 1e-9);
}

TEST_F(WindowTests, FitPutsTheBoxAtTheMargin) {
  auto d = window->OpenFile(Plate());
  ASSERT_NE(d, nullptr);
  // Fixes the size so that the limits below are plain numbers: 90 % of 800 is 720 and 90 % of 600
  // is 540. The events must be processed before FitView so that it works with this size.
  View()->setFixedSize(800, 600);
  QApplication::processEvents();
  window->FitView();
  auto view = View()->View();
  auto box = ShownViewBox(*d, *view);
  ASSERT_TRUE(box);
  double x0, y0, x1, y1;
  view->ViewToWindow(box->min, x0, y0);
  view->ViewToWindow(box->max, x1, y1);
  // The wider extent fills 90 % of its side, centred.
  const double w = x1 - x0, h = y0 - y1;
  EXPECT_TRUE(std::fabs(w - 720) <= 1 || std::fabs(h - 540) <= 1) << w << " x " << h;
  EXPECT_NEAR((x0 + x1) / 2, 400, 1);
  EXPECT_NEAR((y0 + y1) / 2, 300, 1);
}

// The default lights stand near the origin: they draw no line, cannot be picked and take no
// room when the view is fitted to a part that lies far from the origin.
TEST_F(WindowTests, LightsDrawNothingAndTakeNoRoomInAFit) {
  // The centre is (500, 400) and the rim point (520, 400), so the radius is 20 and the box 40
  // wide. If the lights near the origin counted, the box would be more than 500 wide.
  auto part = drawing->Graphics().AddCircle(500, 400, 0, 520, 400, 0);  // centre, then a point of the rim
  for (const host::Point3& p : {host::Point3{1, -1, 1}, host::Point3{-1, 1, 0.5}}) {
    auto light = drawing->Graphics().Add("WFLight");
    light->Vertices().Add(p.x, p.y, p.z);
    light->Vertices().Add(0, 0, 0);
    EXPECT_TRUE(host::DrawnLines(*light).empty());
  }
  auto box = ShownViewBox(*drawing, *View()->View());
  ASSERT_TRUE(box);
  const double width = box->max.x - box->min.x, height = box->max.y - box->min.y;
  EXPECT_NEAR(std::max(width, height), 40, 1e-6) << width << " x " << height;
  window->FitView();
  QApplication::processEvents();
  double x = 0, y = 0;
  // Projects the world origin into the window. After the fit it must fall outside, as the view is
  // only a little larger than the 40-unit part.
  View()->View()->ViewToWindow(View()->View()->WorldToView({0, 0, 0}), x, y);
  EXPECT_TRUE(x < 0 || y < 0 || x > View()->width() || y > View()->height()) << x << ", " << y;
  EXPECT_NE(part, nullptr);
}

// A drawing opened before its window shows (named on the command line) is fitted to the
// view's final size, as File > Open fits it; once the user zooms, a new size keeps the zoom.
TEST_F(WindowTests, ADrawingOpenedBeforeTheWindowShowsIsFittedToItsFinalSize) {
  HostWindow hidden;
  auto d = hidden.OpenFile(Plate());
  ASSERT_NE(d, nullptr);
  hidden.resize(900, 650);
  hidden.show();
  QApplication::processEvents();
  ViewWidget* v = hidden.ActiveView();
  ASSERT_NE(v, nullptr);
  // Makes sure the layout has given the view a real size; a fit measured against a tiny view that
  // was not laid out yet would prove little.
  ASSERT_GT(v->width(), 400);
  auto view = v->View();
  auto box = ShownViewBox(*d, *view);
  ASSERT_TRUE(box);
  double x0, y0, x1, y1;
  view->ViewToWindow(box->min, x0, y0);
  view->ViewToWindow(box->max, x1, y1);
  // The wider extent fills 90 % of its side.
  EXPECT_TRUE(std::fabs((x1 - x0) - 0.9 * v->width()) <= 1 || std::fabs((y0 - y1) - 0.9 * v->height()) <= 1)
      << x1 - x0 << " x " << y0 - y1 << " in " << v->width() << " x " << v->height();
  // From the first zoom on the user's scale counts, so the resize below must not fit the drawing
  // again. The scale is compared before and after with the larger window.
  hidden.Zoom(2);
  const double zoomed = view->Scale();
  hidden.resize(1000, 700);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(view->Scale(), zoomed);
}

TEST_F(WindowTests, OpenChangeSaveAndTitle) {
  auto copy = Temp("plate.kcd");
  std::filesystem::copy_file(Plate(), copy, std::filesystem::copy_options::overwrite_existing);
  auto d = window->OpenFile(copy);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(window->windowTitle(), "Kelvor CAM - plate.kcd");
  d->Graphics().AddPoint(1, 1, 0);
  // Refreshes the title directly, so the star can be checked without waiting for the event loop.
  window->UpdateTitle();
  EXPECT_EQ(window->windowTitle(), "Kelvor CAM - plate.kcd*");
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(window->windowTitle(), "Kelvor CAM - plate.kcd");
  // The saved file must equal what WriteDrawing produces for the drawing in memory, byte for byte.
  EXPECT_EQ(ReadAll(copy), host::WriteDrawing(*d));
}

// Ctrl+S while a command that does not hear DrawingBeforeSave shows a preview: No keeps
// the file as it was, Yes ends the command first so its preview is not saved.
TEST_F(WindowTests, CtrlSDuringACommandAsksFirst) {
  for (int answer : {ui::IDNO, ui::IDYES}) {
    auto path = Temp("running-" + std::to_string(answer) + ".kcd");
    drawing->Graphics().AddPoint(0, 0, 0);
    ASSERT_TRUE(window->SaveAs(path));
    const std::string before = ReadAll(path);
    // Counts the graphics before the command adds its preview; the file saved after Yes must hold
    // exactly this many.
    const int32_t kept = drawing->Graphics().Count();
    RecordingToolConfig config = host::testing::OneCommand("&CAM|&Copy" + std::to_string(answer), "&Copy", "Copy", "0");
    config.description = "CAMOffsetCopy";
    config.mask = 0x3004B610;
    auto tool = AddTool(config);
    host::GraphicPtr preview;
    // Both callbacks use the local preview by reference while the host still holds the tool after
    // this pass. The command must therefore have ended before the pass does: Yes ends it through
    // the save, and the No branch calls End itself.
    tool->onRun = [&](RecordingTool&) { preview = drawing->Graphics().AddPoint(9, 9, 0); };
    tool->onEnd = [&](RecordingTool&) { preview->Delete(); };
    window->ToolAction(config.names.ArrayRef()[0].ToString())->trigger();
    ASSERT_TRUE(tool->Running());
    // The answer is queued before the key press, because the question is asked and answered within
    // the handling of that key.
    messages->QueueAnswer(answer);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    if (answer == ui::IDNO) {
      EXPECT_EQ(ReadAll(path), before);
      EXPECT_TRUE(tool->Running());
      tool->End();
    } else {
      EXPECT_FALSE(tool->Running());
      EXPECT_EQ(host::OpenDrawing(path)->Graphics().Count(), kept);
    }
  }
}

TEST_F(WindowTests, DamagedFilesLeaveEverythingAsItWas) {
  std::string plate = ReadAll(Plate());
  auto half = Temp("half.kcd");
  // Half of a valid file begins like a real drawing and then breaks off, which tests the reader
  // further in than the random bytes do.
  files::WriteFileAtomic(half, plate.substr(0, plate.size() / 2));
  auto random = Temp("random.kcd");
  std::string bytes;
  // Not random but the same on each run: 7919 is odd, so its multiples modulo 256 pass through
  // each byte value once per 256 steps, and 512 bytes hold each value twice, zero bytes included.
  // For i = 1 the byte is 0xEF.
  for (int i = 0; i < 512; ++i) bytes += static_cast<char>((i * 7919) & 0xFF);
  files::WriteFileAtomic(random, bytes);
  auto empty = Temp("empty.kcd");
  files::WriteFileAtomic(empty, "");
  auto folder = Temp("folder.kcd");
  // A directory with a drawing's file name stands for a path that exists but cannot be read as a
  // file. Its contents cannot be compared, so the loop reads only regular files.
  std::filesystem::create_directories(folder);
  for (const auto& path : {half, random, empty, folder}) {
    std::string before = std::filesystem::is_regular_file(path) ? ReadAll(path) : "";
    QString title = window->windowTitle();
    size_t tabs = window->Views().size();
    // Cleared on each pass so that exactly one box is expected per file, and Boxes()[0] belongs to
    // the file just tried.
    messages->Clear();
    EXPECT_EQ(window->OpenFile(path), nullptr);
    ASSERT_EQ(messages->Boxes().size(), 1u) << path;
    EXPECT_NE(messages->Boxes()[0].request.text.find(path.string()), std::string::npos);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(window->Views().size(), tabs);
    if (std::filesystem::is_regular_file(path)) {
      EXPECT_EQ(ReadAll(path), before);
    }
  }
  EXPECT_NE(messages->Boxes().size(), 0u);
}

TEST_F(WindowTests, FailedSavesKeepTheMark) {
  drawing->Graphics().AddPoint(0, 0, 0);
  // The parent folders do not exist and saving must not quietly succeed. The second attempt below
  // aims at a path that is itself a directory. Each failure raises one box and leaves the drawing
  // marked as changed.
  EXPECT_FALSE(window->SaveAs(Temp("no-such-folder") / "x" / "a.kcd"));
  EXPECT_TRUE(drawing->Modified());
  auto dir = Temp("a-directory.kcd");
  std::filesystem::create_directories(dir);
  EXPECT_FALSE(window->SaveAs(dir));
  EXPECT_TRUE(drawing->Modified());
  EXPECT_EQ(messages->Boxes().size(), 2u);
  EXPECT_TRUE(window->windowTitle().endsWith("*"));
}

TEST_F(WindowTests, SaveWithTheDiskFullKeepsTheOldFileAndTheMark) {
  auto path = Temp("full.kcd");
  drawing->Graphics().AddPoint(0, 0, 0);
  ASSERT_TRUE(window->SaveAs(path));
  const std::string before = ReadAll(path);
  // Makes the drawing much larger than the saved file, so that the limit set below is certain to
  // stop the write.
  for (int i = 0; i < 200; ++i) drawing->Graphics().AddPoint(i, i, 0);
  {
    // Leaves room for just 64 bytes more than the old file, while the drawing has 200 further
    // points. The limit lasts for this block only, so it covers the save and nothing after it.
    WriteLimit full(before.size() + 64);
    EXPECT_FALSE(window->Save());
  }
  // The old contents must survive whole, so a failed write may not have shortened or partly
  // replaced the file.
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_TRUE(drawing->Modified());
  EXPECT_TRUE(window->windowTitle().endsWith("*"));
  ASSERT_EQ(messages->Boxes().size(), 1u);
  // The box has to give the system's own reason, here the text for EFBIG, and not just say that
  // saving failed.
  EXPECT_NE(messages->Boxes()[0].request.text.find(std::strerror(EFBIG)), std::string::npos)
      << messages->Boxes()[0].request.text;
}

TEST_F(WindowTests, ASavedWindowStateOfRandomBytesGivesTheDefaultLayout) {
  auto file = window->App().ConfigFolder() / "kcam-host-layout.ini";
  std::filesystem::create_directories(file.parent_path());
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(42);
  auto bytes = [&] {
    QByteArray b;
    for (int i = 0; i < 300; ++i) b.append(static_cast<char>(random() & 0xFF));
    return b;
  };
  {
    // The block ends the QSettings object, which writes its values to disk on destruction. The new
    // HostWindow must read the file after that.
    QSettings s(QString::fromStdString(file.string()), QSettings::IniFormat);
    s.setValue("geometry", bytes());
    s.setValue("state", bytes());
  }
  HostWindow second;
  second.ShowWithLayout();
  QApplication::processEvents();
  // The default size, on the screen that shows it.
  const QSize room = second.screen()->availableGeometry().size() - (second.frameGeometry().size() - second.size());
  EXPECT_EQ(second.size(), QSize(1000, 700).boundedTo(room));
  ASSERT_NE(second.InspectorDock(), nullptr);
  EXPECT_TRUE(second.InspectorDock()->isVisible());
  EXPECT_EQ(second.dockWidgetArea(second.InspectorDock()), Qt::RightDockWidgetArea);
}

TEST_F(WindowTests, ClosingAChangedDrawingAsks) {
  auto path = Temp("close.kcd");
  drawing->Save(path);
  const std::string saved = ReadAll(path);
  drawing->Graphics().AddPoint(0, 0, 0);
  messages->QueueAnswer(ui::IDCANCEL);
  // Cancel keeps the drawing open with its view; No closes it and leaves the file alone; Yes
  // writes the file before closing. The three answers are tried in this order on the same file.
  EXPECT_FALSE(window->CloseDrawing(drawing));
  EXPECT_EQ(window->Views().size(), 1u);
  EXPECT_EQ(messages->Boxes().back().request.text, "Save changes to close.kcd?");
  messages->QueueAnswer(ui::IDNO);
  EXPECT_TRUE(window->CloseDrawing(drawing));
  // Lets the event loop finish closing the tab before the views are counted.
  QApplication::processEvents();
  EXPECT_EQ(window->Views().size(), 0u);
  EXPECT_EQ(ReadAll(path), saved);

  auto again = window->OpenFile(path);
  again->Graphics().AddPoint(1, 0, 0);
  messages->QueueAnswer(ui::IDYES);
  EXPECT_TRUE(window->CloseDrawing(again));
  EXPECT_NE(ReadAll(path), saved);
}

TEST_F(WindowTests, ExitWithTwoChangedDrawingsCancelledAtTheSecond) {
  drawing->Graphics().AddPoint(0, 0, 0);
  auto second = window->NewDrawing();
  second->Graphics().AddPoint(0, 0, 0);
  messages->QueueAnswers({ui::IDNO, ui::IDCANCEL});
  EXPECT_FALSE(window->ExitHost());
  EXPECT_EQ(messages->Boxes().size(), 2u);
  // The first drawing was answered with No, yet it is still open: no drawing is closed until each
  // changed one has been asked about, so Cancel at any question leaves the session whole.
  EXPECT_EQ(window->Views().size(), 2u);
}

TEST_F(WindowTests, NewDrawingsGetUnitsAndGrid) {
  auto d = window->NewDrawing();
  EXPECT_EQ(d->Name(), "Drawing1");
  EXPECT_EQ(d->Properties().Get("TileMode").Type(), com::VarType::I2);
  EXPECT_EQ(d->Properties().Get("LinearUnitName").ToString(), "mm");
  EXPECT_EQ(d->Properties().Get("$LUNITSYS").Type(), com::VarType::I2);
  EXPECT_EQ(d->Properties().Get("$LUNITSYS").ToI4(), 2);
  EXPECT_EQ(d->Properties().Get("$GRIDMSORTHOSTEP").ArrayRef()[0].ToDouble(), 10);
  // Written between two calls of NewDrawing, which shows that the units are read for each new
  // drawing. Millimetres give $LUNITSYS 2 and a grid step of 10, inches give 1 and 0.5.
  settings::SetString("Software\\Kelvor\\CAM\\Host", "Units", "in");
  auto inch = window->NewDrawing();
  EXPECT_EQ(inch->Name(), "Drawing2");
  EXPECT_EQ(inch->Properties().Get("LinearUnitName").ToString(), "in");
  EXPECT_EQ(inch->Properties().Get("$LUNITSYS").ToI4(), 1);
  EXPECT_EQ(inch->Properties().Get("$GRIDMSORTHOSTEP").ArrayRef()[1].ToDouble(), 0.5);
}

TEST_F(WindowTests, DrawingUnitsIsOneUndoStep) {
  // The command opens a modal dialog and does not return until it closes, so the choice of units
  // is queued to run inside the dialog's loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<UnitsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->Units()->setCurrentText("in");
    dialog->accept();
  });
  window->App().HostCommand(39254);
  EXPECT_EQ(drawing->Properties().Get("LinearUnitName").ToString(), "in");
  EXPECT_EQ(drawing->Properties().Get("$LUNITSYS").ToI4(), 1);
  // The undo entry's text is brought up to date when the Edit menu is about to show, so the signal
  // has to be raised before the text is read.
  QMetaObject::invokeMethod(window->EditMenu(), "aboutToShow");
  EXPECT_EQ(window->UndoAction()->text(), "&Undo Drawing Units");
  window->UndoAction()->trigger();
  EXPECT_EQ(drawing->Properties().Get("LinearUnitName").ToString(), "mm");
  // The drawing had no $LUNITSYS before, so undo must remove it and not merely set it back to some
  // value. One undo takes back both properties, which makes the change a single step.
  EXPECT_FALSE(drawing->Properties().Has("$LUNITSYS"));
}

TEST_F(WindowTests, UndoIsDisabledWhileTheToolForbidsIt) {
  // Gives the drawing something to undo. Without it the entry could be disabled simply because
  // there is no step, and the test would not show that the running tool forbids it.
  SetDrawingUnits(*drawing, "cm");
  auto config = host::testing::OffsetConfig();
  config.allowsUndo = false;
  AddTool(config);
  window->ToolAction("&CAM|&Contours|&Offset")->trigger();
  QMetaObject::invokeMethod(window->EditMenu(), "aboutToShow");
  EXPECT_FALSE(window->UndoAction()->isEnabled());
}

TEST_F(WindowTests, PaperSpaceIsAnUndoStep) {
  window->SetPaper(true);
  // TileMode 0 is paper space and 1 is model space. The property, the view's space mode and the
  // status text change together, and undo brings the property back to 1.
  EXPECT_EQ(drawing->Properties().Get("TileMode").ToI4(), 0);
  EXPECT_EQ(View()->View()->SpaceMode(), 0);
  EXPECT_EQ(window->SpaceText(), "PAPER");
  window->Undo();
  EXPECT_EQ(drawing->Properties().Get("TileMode").ToI4(), 1);
}

TEST_F(WindowTests, SwitchingTabsDeactivatesTheFirst) {
  auto tool = AddTool(host::testing::OffsetConfig());
  RecordingToolConfig quiet;
  quiet.endsOnWaysOut = false;
  // Here the recorder is not a loaded tool but an event listener, so its log holds the drawing and
  // window events that the new tab sets off.
  auto listener = std::make_shared<RecordingTool>(quiet);
  int32_t cookie = 0;
  window->App().ConnectEvents(listener, com::Variant(int32_t{-1}), cookie);
  auto second = window->NewDrawing();
  auto calls = listener->Calls();
  auto find = [&](const std::string& prefix) {
    return std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  EXPECT_NE(find("WindowDeactivate"), calls.end());
  // Compares positions in one copy of the log: the drawing being left must hear of it before the
  // new one becomes active.
  EXPECT_LT(find("DrawingDeactivate"), find("DrawingActivate"));
}

// A box a running command raises (a refused pick, a value it checks) opens beside the
// drawing view, on the screen, so that the geometry being picked stays in sight; with no
// room beside the view it stands over the view's top right corner. A box with no command
// running stays where Qt puts it.
TEST_F(WindowTests, ABoxOfTheRunningCommandOpensBesideTheView) {
  // Replaces the recording sink for this test, so that real boxes open on the screen and have a
  // frame to measure.
  ui::ScopedSink windowSink(std::make_shared<QtMessageSink>(window.get()));
  const QRect available = window->screen()->availableGeometry();
  auto tool = AddTool(host::testing::OffsetConfig());
  // The box's frame as it opened, then closed with its default answer.
  auto boxFrame = [&] {
    QRect frame;
    // MessageBox blocks until the box closes, so the measurement is queued first and runs from the
    // box's own loop. The frame is local but stays alive for that time. If no box opened, it stays
    // invalid and the check in the loop fails.
    QTimer::singleShot(0, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        frame = box->frameGeometry();
        box->close();
      }
    });
    ui::MessageBox("The contour is not closed.", "Offset", ui::Buttons::OK, ui::Icon::Warning);
    return frame;
  };
  const struct {
    const char* how;
    QRect window;
    bool docks;
  } rows[] = {
      {"a window on the screen's left half", QRect(available.topLeft(), QSize(available.width() / 2, available.height() * 3 / 4)), true},
      {"a window filling the screen with its docks", available, true},
      {"a view filling the screen", available, false},
  };
  // The view follows the window here, as it does in the program.
  View()->setMinimumSize(0, 0);
  View()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window->setGeometry(rows[0].window);
  QApplication::processEvents();
  ASSERT_FALSE(window->App().Tools().CommandRunning());
  EXPECT_TRUE(boxFrame().intersects(window->frameGeometry())) << "a box with no command running moved";
  window->ToolAction("&CAM|&Contours|&Offset")->trigger();
  ASSERT_TRUE(window->App().Tools().CommandRunning());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    // Hiding the docks lets the view take their space, which leaves no room beside it when the
    // window fills the screen.
    for (auto* dock : window->findChildren<QDockWidget*>()) dock->setVisible(row.docks);
    window->setGeometry(row.window);
    QApplication::processEvents();
    const QRect view(View()->mapToGlobal(QPoint(0, 0)), View()->size());
    const QRect frame = boxFrame();
    ASSERT_TRUE(frame.isValid());
    EXPECT_TRUE(available.contains(frame)) << "off the screen";
    EXPECT_FALSE(frame.contains(view.center()));
    // Room is measured from the view's edges to the screen's edges, not from the window's, so the
    // area covered by docks counts as free. With 500 pixels to the right of the view, a box up to
    // 500 wide fits there.
    const bool room = available.right() - view.right() >= frame.width() || view.left() - available.left() >= frame.width();
    // The first row must have room and the row without docks must not, so both placements are
    // really tested. The middle row may go either way, depending on the width of its docks.
    if (&row == &rows[0]) {
      ASSERT_TRUE(room);
    }
    if (!row.docks) {
      ASSERT_FALSE(room);
    }
    if (room) {
      EXPECT_FALSE(frame.intersects(view)) << "over the view";
    } else {
      // Over the view's top right corner, within the view.
      EXPECT_TRUE(view.contains(frame.topRight()));
      EXPECT_LT(frame.left(), view.right());
    }
  }
}

// The window opens no help of its own: every page it asks for, and every number the
// Inspector shows, goes through the window services the program installed.
TEST_F(WindowTests, HelpAndInspectorNumbersGoThroughTheInstalledServices) {
  struct Recording : ui::WindowServices {
    std::vector<std::pair<std::string, int32_t>> asked;
    std::vector<void*> callers;
    void ShowHelp(void* caller, const std::string& topic, int32_t helpId) override {
      asked.emplace_back(topic, helpId);
      callers.push_back(caller);
    }
    // The leading "n" cannot come from the Inspector's own formatting, so "n3" for the value 3.0
    // proves that the text came from this service.
    std::optional<std::string> NumberText(double value) override { return "n" + std::to_string(int(value)); }
  };
  auto recording = std::make_shared<Recording>();
  ui::ScopedWindowServices scoped(recording);
  window->ShowHelp(0);  // no number of its own: the contents
  window->ShowHelp(42);
  window->ShowHelpTopic("page.html#part");
  EXPECT_EQ(recording->asked, (std::vector<std::pair<std::string, int32_t>>{
                                  {"index.html", 0}, {"", 42}, {"page.html#part", 0}}));
  // The window has to pass itself as the caller with each request, so that the service knows which
  // window the help belongs to.
  for (void* caller : recording->callers) EXPECT_EQ(caller, window.get());
  auto circle = drawing->Graphics().AddCircle(0, 0, 0, 2, 0, 0);
  circle->SetProperty("Depth", 3.0);
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));  // its rim at (0, 2)
  ASSERT_EQ(drawing->Selection().Count(), 1);
  EXPECT_EQ(window->InspectorDock()->ValueOf("Depth"), "n3");
}

// Help that cannot be shown is named on the window's status line, with the help folder,
// and raises no box; a topic that leaves the help folder is refused.
TEST_F(WindowTests, HelpThatCannotBeShownIsNamedOnTheStatusLine) {
  const auto home = std::filesystem::temp_directory_path() / ("kcam-window-help-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / "Help");
  std::ofstream(home / "Help" / "index.html") << "<h1 id=\"top\">Contents</h1>";
  // Each line of the map pairs a help number with a page and an anchor: 7 leads to the heading
  // "top" of index.html. Number 4321 is left out on purpose for the failing case below.
  std::ofstream(home / "Help" / "context.map") << "7=index.html#top\n";
  const char* old = std::getenv("KCAM_HOME");
  // Copied into a string at once, because the later setenv may invalidate the pointer that getenv
  // returned.
  const std::string previousHome = old ? old : "";
  ::setenv("KCAM_HOME", home.c_str(), 1);
  ui::ScopedSink windowSink(std::make_shared<QtMessageSink>(window.get()));
  const std::string folder = (home / "Help").string();
  struct StatusCase {
    std::function<void()> ask;
    std::vector<std::string> says;
  };
  const std::vector<StatusCase> cases = {
      {[&] { window->ShowHelpTopic("../etc/passwd"); }, {"Help topic refused: ../etc/passwd", folder}},
      {[&] { window->ShowHelpTopic("/etc/passwd"); }, {"Help topic refused: /etc/passwd", folder}},
      {[&] { window->ShowHelpTopic("none.html#a"); }, {"No help page for none.html#a", folder}},
      {[&] { window->ShowHelp(4321); }, {"help number 4321", "context.map", folder}},
  };
  for (const StatusCase& c : cases) {
    // Clears the report left by the previous case, so that a message found afterwards belongs to
    // this one.
    window->ShowStatusReport({});
    c.ask();
    // Neither a prompt that follows nor the status tip of a menu that closes hides it.
    window->ShowStatus("Ready");
    QStatusTipEvent tip{QString()};
    QApplication::sendEvent(window.get(), &tip);
    const std::string status = window->StatusReportText().toStdString();
    for (const std::string& part : c.says) EXPECT_NE(status.find(part), std::string::npos) << status << " lacks " << part;
  }
  EXPECT_TRUE(messages->Boxes().empty());
  // A page that is there shows in the help viewer, though no browser could show it here.
  QStringList shown;
  QObject::connect(&common::HelpAnnouncer(), &common::CHelpAnnouncer::pageShown, window.get(),
                   [&](const QUrl& url) { shown << url.toLocalFile() + "#" + url.fragment(); });
  window->ShowStatusReport({});
  window->ShowHelp(7);
  EXPECT_EQ(shown, QStringList{QString::fromStdString(folder + "/index.html#top")});
  EXPECT_TRUE(window->StatusReportText().isEmpty()) << window->StatusReportText().toStdString();
  // A variable that was not set before is removed again rather than set to an empty string, since
  // code that reads it can tell the two apart.
  if (old)
    ::setenv("KCAM_HOME", previousHome.c_str(), 1);
  else
    ::unsetenv("KCAM_HOME");
  std::filesystem::remove_all(home);
}

// Counts how often the host queries it and asks it for a window, and returns no window when fail
// is set. The widget is held in a QPointer, which turns null when the widget is destroyed, by its
// parent or by a test.
class TestPalette : public IPalette {
 public:
  std::string Name() override { return "Test Palette"; }
  double Query() override {
    ++queries;
    return 0;
  }
  QWidget* CreateWindow(QWidget* parent, int32_t) override {
    ++creates;
    if (fail) return nullptr;
    widget = new QWidget(parent);
    return widget;
  }
  int queries = 0, creates = 0;
  bool fail = false;
  QPointer<QWidget> widget;
};

// Docks the only palette, whose own help id is 4321, and gives it a field to press F1 in.
QLineEdit* FieldInAHelpedPalette(HostWindow& window) {
  // Palettes are registered outside any one window, so what earlier tests left is cleared first,
  // and the tests that call this clear them again at the end. The result is null when the palette
  // got no window; otherwise the field belongs to the palette's widget.
  ClearPalettes();
  struct Helped : TestPalette {
    int32_t HelpID() override { return 4321; }
  };
  auto palette = std::make_shared<Helped>();
  RegisterPalette(palette);
  window.LoadPalettes();
  if (!palette->widget) return nullptr;
  auto* field = new QLineEdit(palette->widget);
  field->show();
  return field;
}

// A regeneration method with one page that records the host's calls to it.
struct OnePageMethod : com::Object, host::IRegenMethod {
  std::vector<std::string> calls;
  int32_t GetPageInfo(const host::GraphicPtr&, com::Variant&, com::Variant& names) override {
    calls.push_back("GetPageInfo");
    names = com::Variant(std::vector<com::Variant>{com::Variant("Parameters")});
    return 1;
  }
  bool PageControls(const std::shared_ptr<com::Object>&, const host::GraphicPtr&, int32_t,
                    bool saving) override {
    calls.push_back(saving ? "PageControls(true)" : "PageControls(false)");
    return true;
  }
  bool PropertyPages(const std::shared_ptr<com::Object>&, int32_t) override {
    calls.push_back("PropertyPages");
    return true;
  }
  com::Variant PageDone(const std::shared_ptr<com::Object>&, int32_t) override {
    calls.push_back("PageDone");
    return {};
  }
  com::Variant Regen(const host::GraphicPtr&) override { return {}; }
};

TEST_F(WindowTests, DoubleClickOpensTheGraphicsPagesInTheHostsOrder) {
  auto method = std::make_shared<OnePageMethod>();
  // The factory returns this one instance each time, so the test reads the log of the very object
  // the host calls. The name is registered only while reg lives.
  com::ObjectFactory::ScopedRegistration reg("Test.OnePageMethod", "", [method] { return method; });
  auto g = drawing->Graphics().Add("Test.OnePageMethod");
  g->Vertices().Add(-1, 0, 0);
  g->Vertices().Add(1, 0, 0);
  // Pixel (450, 300) is world (0.5, 0), on the line from -1 to 1. Pixel (450, 500), used further
  // down, is (0.5, -2), where nothing is drawn.
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(450, 300));
  EXPECT_EQ(method->calls,
            (std::vector<std::string>{"GetPageInfo", "PageControls(false)", "PropertyPages",
                                      "PageControls(true)", "PageDone"}));
  // A double click on nothing opens nothing.
  method->calls.clear();
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(450, 500));
  EXPECT_TRUE(method->calls.empty());
}

TEST_F(WindowTests, F1InAPaletteWithoutAHookAsksForItsHelp) {
  QLineEdit* field = FieldInAHelpedPalette(*window);
  ASSERT_NE(field, nullptr);
  QTest::keyClick(field, Qt::Key_F1);
  // With no router and no command to take the key, the request falls through to the palette's own
  // help number.
  EXPECT_EQ(window->HelpRequests(), std::vector<int32_t>{4321});
  ClearPalettes();
}

TEST_F(WindowTests, F1InAPaletteGoesToTheHelpRouterFirst) {
  QLineEdit* field = FieldInAHelpedPalette(*window);
  ASSERT_NE(field, nullptr);
  const host::Application* app = &window->App();
  struct Asked {
    host::HelpKind kind;
    int32_t id;
    host::WindowKind where;
  };
  std::vector<Asked> asked;
  bool takes = true;
  host::SetHelpRouter(app, [&](host::HelpKind kind, int32_t id, host::WindowHandle h) {
    asked.push_back({kind, id, window->App().Windows().KindOf(h)});
    // The return value decides who shows the help: true means the router has dealt with it and the
    // window does nothing more, false passes the key on to the palette's own help id.
    return takes;
  });
  QTest::keyClick(field, Qt::Key_F1);  // the router opened its page: nothing else runs
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, host::HelpKind::Key);
  EXPECT_EQ(asked[0].id, 0);
  EXPECT_EQ(asked[0].where, host::WindowKind::Palette);
  EXPECT_TRUE(window->HelpRequests().empty());
  takes = false;  // it opened nothing: the palette's own help
  QTest::keyClick(field, Qt::Key_F1);
  EXPECT_EQ(window->HelpRequests(), std::vector<int32_t>{4321});
  // The router holds references to locals of this test, so it must be removed before they go out
  // of scope.
  host::SetHelpRouter(app, nullptr);
  ClearPalettes();
}

TEST_F(WindowTests, PalettesDockOnceAndAgainOnlyWhenDestroyed) {
  ClearPalettes();
  auto palette = std::make_shared<TestPalette>();
  auto failing = std::make_shared<TestPalette>();
  failing->fail = true;
  struct Named : TestPalette {
    std::string Name() override { return "Broken"; }
  };
  auto broken = std::make_shared<Named>();
  broken->fail = true;
  RegisterPalette(palette);
  RegisterPalette(broken);
  window->LoadPalettes();
  EXPECT_EQ(palette->queries, 1);
  EXPECT_EQ(palette->creates, 1);
  QDockWidget* dock = window->PaletteDock("Test Palette");
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->windowTitle(), "Test Palette");
  EXPECT_EQ(window->PaletteDock("Broken"), nullptr);
  // Only the palette that returned no window raises a box, and it gets no dock. The other one
  // still docks as usual.
  EXPECT_EQ(messages->Boxes().size(), 1u);
  // Closing a dock only hides it, so showing it again reuses the same widget and the count of
  // creations stays at one.
  dock->close();
  dock->show();
  EXPECT_EQ(palette->creates, 1);
  dock->close();
  // Once the widget itself is gone, the dock has nothing to show and asks the palette for a new
  // one the next time it opens.
  delete palette->widget;
  dock->show();
  EXPECT_EQ(palette->creates, 2);
  ClearPalettes();
}

TEST_F(WindowTests, ViewShowsTheRegisteredCursorAndTheWaitCursorComesBack) {
  auto file = Temp("cursor.png");
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
  auto& windows = window->App().Windows();
  windows.RegisterCursorImage("Test", 7, file.string(), 11, 11);
  const host::WindowHandle h = View()->View()->WindowHandle();
  ASSERT_NE(h, 0);
  windows.SetClassCursor(h, host::Cursor{});
  windows.SetCursor(h, host::Cursor::Resource("Test", 7));
  EXPECT_EQ(View()->cursor().pixmap().size(), QSize(32, 32));
  // The point of the image that marks the position must arrive along with the picture: (11, 11) as
  // registered, not the centre at (16, 16).
  EXPECT_EQ(View()->cursor().hotSpot(), QPoint(11, 11));
  {
    // The wait cursor lasts as long as this object. Leaving the block must take it off again,
    // which is why the override cursor is null afterwards.
    host::HostWindows::WaitCursor wait(windows, h);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The help pages the viewer shows while the recorder lives.
struct ShownHelpPages {
  // The connection ends with the context object, not with the recorder, and the lambda holds a
  // pointer to the recorder. So the recorder must not be copied or moved, and no page may be shown
  // after it goes while the context is still alive.
  explicit ShownHelpPages(QObject* context) {
    QObject::connect(&common::HelpAnnouncer(), &common::CHelpAnnouncer::pageShown, context,
                     [this](const QUrl& url) { pages << url.toLocalFile(); });
  }
  QStringList pages;
};

// F1 in the view that no command's help takes opens the window's own help, its contents,
// in the help viewer (offscreen there is no browser), and raises no box.
TEST_F(WindowTests, F1InTheViewWithNothingRunningOpensTheContents) {
  messages->Clear();
  QObject context;
  ShownHelpPages shown(&context);
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_F1);
  ASSERT_EQ(shown.pages.size(), 1);
  EXPECT_TRUE(shown.pages[0].endsWith("Help/index.html")) << shown.pages[0].toStdString();
  // The streamed text is evaluated only if the check fails, that is, when there is at least one
  // box, so front() is never called on an empty list.
  EXPECT_TRUE(messages->Boxes().empty()) << messages->Boxes().front().request.text;
  EXPECT_TRUE(window->HelpRequests().empty());
}

// In a tool's own menu, and in the window's Help menu that a tool's entry joins; each page
// shows in the help viewer.
TEST_F(WindowTests, F1OnAHighlightedEntryAsksForItsHelp) {
  AddTool(host::testing::OffsetConfig());
  auto config = host::testing::OneCommand("&Help|Kelvor CAM &Help", "Kelvor CAM &Help", "Help", "1030");
  config.description = "Help entry";
  AddTool(config);
  auto plain = host::testing::OneCommand("&Draw|&Line", "&Line", "Line", "0");
  plain.description = "Line";
  AddTool(plain);
  messages->Clear();
  QObject context;
  ShownHelpPages shown(&context);
  for (const char* path : {"&CAM|&Contours|&Offset", "&Help|Kelvor CAM &Help", "&Draw|&Line"}) {
    QAction* entry = window->ToolAction(path);
    ASSERT_NE(entry, nullptr) << path;
    QMenu* menu = qobject_cast<QMenu*>(entry->parent());
    ASSERT_NE(menu, nullptr) << path;
    menu->popup(QPoint(10, 10));
    menu->setActiveAction(entry);
    // F1 is sent to the open menu, not to the view, and the entry must be made active first, since
    // the help asked for is that of the highlighted entry.
    QTest::keyClick(menu, Qt::Key_F1);
    menu->close();
  }
  // The requests come in the order of the paths above: 1038 and 1030 are the help numbers the
  // first two tools declare, and 0 means that the third has none.
  EXPECT_EQ(window->HelpRequests(), (std::vector<int32_t>{1038, 1030, 0}));
  // Each entry's help shows once, as a page or as the reason it cannot.
  EXPECT_EQ(static_cast<size_t>(shown.pages.size()) + messages->Boxes().size(), 3u);
  // An entry without a help number of its own opens the window's contents.
  ASSERT_FALSE(shown.pages.empty());
  EXPECT_TRUE(shown.pages.back().endsWith("Help/index.html")) << shown.pages.back().toStdString();
}

TEST_F(WindowTests, F1OnAHighlightedEntryGoesToTheHelpRouterFirst) {
  AddTool(host::testing::OffsetConfig());
  QAction* offset = window->ToolAction("&CAM|&Contours|&Offset");
  QMenu* contours = qobject_cast<QMenu*>(offset->parent());
  const host::Application* app = &window->App();
  std::vector<std::pair<host::HelpKind, int32_t>> asked;
  bool takes = true;
  host::SetHelpRouter(app, [&](host::HelpKind kind, int32_t id, host::WindowHandle) {
    asked.emplace_back(kind, id);
    return takes;
  });
  auto press = [&] {
    contours->popup(QPoint(10, 10));
    contours->setActiveAction(offset);
    QTest::keyClick(contours, Qt::Key_F1);
    contours->close();
  };
  press();  // the router opened its topic: the window's own help stays out
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, host::HelpKind::Menu);
  // The router gets the entry's menu id. Its value is not fixed, so the test asks only that there
  // is one; the help number 1038 comes into play when the router declines.
  EXPECT_NE(asked[0].second, 0);
  EXPECT_TRUE(window->HelpRequests().empty());
  takes = false;  // it opened nothing: the entry's own help id runs
  press();
  EXPECT_EQ(window->HelpRequests(), std::vector<int32_t>{1038});
  host::SetHelpRouter(app, nullptr);
}

TEST_F(WindowTests, WhatsThisClickAsksTheRouterWithTheClickedWindowAndItsHelpId) {
  // A settings window of a tool: its body carries one help id, a page inside it another,
  // a button on the page none.
  auto* settings = new QDialog(window.get());
  settings->setWindowTitle("CAMSettings");
  // Help ids are stored as a widget property and looked up from the clicked widget through its
  // parents. The button has none and gets 7 from its page; the label has none and gets 1010 from
  // the dialog.
  settings->setProperty(hostwin::kHelpIdProperty, 1010);
  auto* page = new QWidget(settings);
  page->setProperty(hostwin::kHelpIdProperty, 7);
  page->setGeometry(0, 0, 200, 100);
  auto* button = new QPushButton("Reset", page);
  button->setGeometry(10, 10, 80, 25);
  auto* body = new QLabel(settings);
  body->setGeometry(0, 120, 200, 60);
  settings->resize(220, 200);
  settings->show();

  const host::Application* app = &window->App();
  struct Asked {
    host::HelpKind kind;
    int32_t id;
    std::vector<std::string> texts;  // of the window and its parents
  };
  std::vector<Asked> asked;
  bool takes = true;
  host::SetHelpRouter(app, [&](host::HelpKind kind, int32_t id, host::WindowHandle w) {
    Asked a{kind, id, {}};
    // Walks from the clicked window up to the top one, where Parent returns 0, and notes each
    // text, so the test can check both the window passed in and its place in the chain.
    for (host::WindowHandle h = w; h != 0; h = window->App().Windows().Parent(h))
      a.texts.push_back(window->App().Windows().Text(h));
    asked.push_back(a);
    return takes;
  });
  auto whatsThis = [&](QWidget* clicked) {
    // Shift+F1 enters the mode and the next click ends it, so each call of this helper makes one
    // full request and leaves the mode off.
    QTest::keyClick(button, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
  };

  whatsThis(button);  // the page's id; the window is the button inside "CAMSettings"
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, host::HelpKind::WhatsThis);
  EXPECT_EQ(asked[0].id, 7);
  ASSERT_EQ(asked[0].texts.size(), 4u);  // button, page, settings, main window
  EXPECT_EQ(asked[0].texts[2], "CAMSettings");
  // The click was used up by the help mode, so it must not have pressed the button as well.
  EXPECT_FALSE(button->isDown());
  EXPECT_TRUE(window->HelpRequests().empty());

  takes = false;  // the router opened nothing: the window's own help shows the id
  whatsThis(body);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].id, 1010);
  EXPECT_EQ(asked[1].texts.at(1), "CAMSettings");
  EXPECT_EQ(window->HelpRequests(), std::vector<int32_t>{1010});

  // Escape ends the mode without asking anyone.
  QTest::keyClick(button, Qt::Key_F1, Qt::ShiftModifier);
  ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
  QTest::keyClick(button, Qt::Key_Escape);
  // Escape leaves the mode before any click, so the router's count stays at two.
  EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
  EXPECT_EQ(asked.size(), 2u);

  // The dispatcher's request (the router's context-help mode) enters the same mode.
  window->Host().ContextHelpMode();
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].id, 0);  // the main window's own: the help index
  EXPECT_EQ(window->HelpRequests(), std::vector<int32_t>{1010});
  // 0 is the main window's own answer and leads to the help index, while -1 means that neither the
  // widget nor any parent gives an id. Callers have to keep the two apart.
  EXPECT_EQ(hostwin::HelpIdAt(window->statusBar()), 0);
  QWidget stray;
  EXPECT_EQ(hostwin::HelpIdAt(&stray), -1);
  host::SetHelpRouter(app, nullptr);
  delete settings;
}

TEST_F(WindowTests, ZoomWindowShowsTheDraggedRectangle) {
  window->StartZoomWindow();
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 175));
  auto view = View()->View();
  host::Point3 centre = view->CameraTarget();
  // The rectangle's middle is pixel (550, 137.5): 150 right of and 162.5 above the view's centre,
  // at 0.01 units per pixel (1.5, 1.625).
  EXPECT_NEAR(centre.x, 1.5, 1e-9);
  EXPECT_NEAR(centre.y, 1.625, 1e-9);
  // The rectangle is 100 by 75 pixels, the same shape as the 800 by 600 view, so both sides ask
  // for the same zoom of eight: 0.01 becomes 0.00125.
  EXPECT_NEAR(view->Scale(), 0.01 * 100 / 800, 1e-12);
}

TEST_F(WindowTests, ToolWindowsAndPanelsHaveHandles) {
  auto* panel = new QWidget(window.get());
  host::WindowHandle h = window->HandleOf(panel);
  EXPECT_NE(h, 0);
  EXPECT_TRUE(window->App().Windows().IsWindow(h));
  delete panel;
  // A handle ends with its widget. Code that keeps one must ask IsWindow before using it, as the
  // widget may have been deleted meanwhile.
  EXPECT_FALSE(window->App().Windows().IsWindow(h));
  auto* dock = window->AddToolWindow(new QWidget, "Tool", Qt::BottomDockWidgetArea);
  EXPECT_EQ(dock->windowTitle(), "Tool");
}

}  // namespace
}  // namespace hostwin::testing

namespace hostwin::testing {
namespace {

TEST(MnemonicTexts, MarkersComeOffAndLiteralAmpersandsStay) {
  // A single ampersand before a character is a marker and goes, a doubled one becomes one literal,
  // and one before a space or at the end stays. In "&&&x" the first two give "&" and the third
  // marks the x, so "&x" is left.
  const std::pair<const char*, const char*> cases[] = {{"Heigh&t", "Height"},
                                                       {"Feed && Speed Defaults", "Feed & Speed Defaults"},
                                                       {"SMP&M", "SMPM"},
                                                       {"A & B", "A & B"},
                                                       {"&&&x", "&x"},
                                                       {"ends&", "ends&"}};
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(WithoutMnemonic(text).toStdString(), shown) << text;
    // The marker test is true exactly when the shown text differs, so a doubled ampersand counts
    // as well. The std::string makes this a comparison of contents and not of pointers.
    EXPECT_EQ(HasMnemonicMarker(text), std::string(text) != shown) << text;
  }
}

// A dialog of the window, as it shows: a label beside its edit names it (its marker becomes
// the shortcut), a label with nothing beside it, a group-box title and list headers and
// cells lose their markers.
TEST_F(WindowTests, ADialogShownSettlesItsMnemonics) {
  QDialog dialog(window.get());
  auto* grid = new QGridLayout(&dialog);
  // The label and the edit share row 0 of the grid, and this position is what ties them together;
  // no buddy is set by hand. The label below has no neighbour in its row and so gets none.
  auto* height = new QLabel("Heigh&t :", &dialog);
  auto* edit = new QLineEdit(&dialog);
  grid->addWidget(height, 0, 0);
  grid->addWidget(edit, 0, 1);
  auto* alone = new QLabel("&NC program system", &dialog);
  grid->addWidget(alone, 1, 0);
  auto* box = new QGroupBox("Feed && Speed Defaults", &dialog);
  grid->addWidget(box, 2, 0, 1, 2);
  auto* list = new QTreeWidget(&dialog);
  list->setHeaderLabels({"Stepo&ver", "Value"});
  new QTreeWidgetItem(list, QStringList{"SMP&M", "12"});
  grid->addWidget(list, 3, 0, 1, 2);
  dialog.show();
  // The texts and the buddy are settled as part of showing the dialog, so it must have been shown
  // and its events processed before they are read.
  QApplication::processEvents();
  EXPECT_EQ(height->buddy(), edit);
  EXPECT_EQ(alone->text(), "NC program system");
  EXPECT_EQ(alone->buddy(), nullptr);
  EXPECT_EQ(box->title(), "Feed & Speed Defaults");
  EXPECT_EQ(list->headerItem()->text(0), "Stepover");
  EXPECT_EQ(list->topLevelItem(0)->text(0), "SMPM");
}

}  // namespace
}  // namespace hostwin::testing
