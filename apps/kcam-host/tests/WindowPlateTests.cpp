// The DXF plate machined through kcam-host's own window, as a new user does it: the file
// opened, each command started from its entry in the window's menu bar, every pick a mouse
// click on the drawing view (the window's snap takes the points), each command finished
// from the view's local menu; the drawing saved, `kcam gcode` writes the LINUXCNC program
// and rs274 reads it back: no gouge, no pocket material left, the outside profile in one
// operation, holes at the circle centres.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "Controls.h"
#include "Drawings.h"
#include "ExampleJob.h"
#include "HitTest.h"
#include "HostAppFixture.h"
#include "UserWords.h"
#include "HostText.h"
#include "ImportedDrawing.h"
#include "JoinTies.h"
#include "NcJobStore.h"
#include "PlateJob.h"
#include "PropertySheet.h"
#include "QtMessageSink.h"
#include "SetupPages.h"
#include "SetupSheet.h"
#include "ViewWidget.h"

namespace {

using namespace platejob;
using com::Variant;
using hostapp::Pump;

// The commands' menu paths as their tools name them.
constexpr const char* kJoin = "&CAM|&Contours|&Join Polyline";
constexpr const char* kPocket = "&CAM|&Functions|&Pocket Milling";
constexpr const char* kChain = "&CAM|&Functions|&Chain-Offset Milling";
constexpr const char* kDrill = "&CAM|&Functions|&Drilling";

std::string ReadAs(const QString& text) { return QString(text).remove('&').trimmed().toStdString(); }

// The first child of `parent` of type W with the control id `id`, or null.
template <class W>
W* WithId(QWidget* parent, int id) {
  for (auto* w : parent->findChildren<W*>())
    if (common::GetControlId(w) == id) return w;
  return nullptr;
}

// Runs `act` on the first modal window that shows after `open` starts (within five seconds);
// `act` must end it. Whether one showed.
template <class Open, class Act>
bool OnModal(Open open, Act act) {
  bool shown = false;
  QTimer poll;
  int waited = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      poll.stop();
      shown = true;
      act(modal);
    } else if ((waited += 50) > 5000) {
      poll.stop();
    }
  });
  poll.start(50);
  open();
  poll.stop();
  return shown;
}

// The entry of the menu bar at the path, each level read as a user reads it.
QAction* MenuEntry(const QMenuBar* bar, const std::string& path) {
  QStringList levels = QString::fromStdString(path).split('|');
  for (auto& level : levels) level = QString::fromStdString(ReadAs(level));
  QList<QAction*> actions = bar->actions();
  for (int i = 0; i < levels.size(); ++i) {
    QAction* found = nullptr;
    for (QAction* a : actions)
      if (!a->isSeparator() && ReadAs(a->text()) == levels[i].toStdString()) found = a;
    if (!found) return nullptr;
    if (i + 1 == levels.size()) return found;
    if (!found->menu()) return nullptr;
    actions = found->menu()->actions();
  }
  return nullptr;
}

class WindowPlate : public hostapp::HostAppTest {
 protected:
  virtual std::string Dxf() const { return PlateDxf(17); }
  void SetUp() override {
    HostAppTest::SetUp();
    const fs::path dxf = work / "drawing.dxf";
    std::ofstream(dxf) << Dxf();
    // A drawing without a part has the palette open the part's setup, and a drawing not
    // saved has the window ask for a file when it closes: the user closes both. The job is
    // made below.
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(50);
    StartWindow({dxf});
    view = window->ActiveView();
    ASSERT_TRUE(view);
    drawing = view->Drawing();
    ASSERT_TRUE(drawing);
    drawing->Properties().Set("$LUNITSYS", int16_t{2});
    drawing->Properties().Set("LinearUnitName", "mm");
    jobstore::RegisterNcJobStore();
    store = examples::Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    examples::AddPart(*store);
    AddPlateTools(*store);
    Dlg().Refresh();  // the palette shows the job's part
    Pump();
    messages->Clear();
  }

  // Starts a command from its menu entry, as the user clicks it; its panel narrows the
  // view, so the user fits the drawing in it again (View > Fit).
  void Start(const char* path) {
    QAction* entry = MenuEntry(window->menuBar(), path);
    ASSERT_TRUE(entry) << path;
    ASSERT_TRUE(entry->isEnabled()) << path;
    entry->trigger();
    Pump(20);
    QAction* fit = MenuEntry(window->menuBar(), "View|Fit");
    ASSERT_TRUE(fit);
    fit->trigger();
    Pump(20);
  }
  // The window pixel of a drawing point; the point must lie in the view.
  QPoint PixelOf(const host::Point3& p) {
    auto v = view->View();
    double px = 0, py = 0;
    v->ViewToWindow(v->WorldToView(p), px, py);
    const QPoint at(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
    EXPECT_TRUE(view->rect().contains(at)) << p.x << ", " << p.y << " at " << px << ", " << py;
    return at;
  }
  // The pointer moved onto the point (the snap shows what it takes), then a left click.
  void Click(const host::Point3& p) {
    const QPoint at = PixelOf(p);
    QTest::mouseMove(view, at);
    Pump(10);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    Pump(10);
  }
  // A right click on the view and the local menu's entry chosen.
  void Choose(const std::string& caption, const host::Point3& where = {60, 75, 0}) {
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, PixelOf(where));
    Pump(20);
    QMenu* menu = window->findChild<QMenu*>("LocalMenu");
    ASSERT_TRUE(menu) << "no local menu";
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions())
      if (ReadAs(a->text()) == caption) chosen = a;
    ASSERT_TRUE(chosen) << caption;
    ASSERT_TRUE(chosen->isEnabled()) << caption;
    chosen->trigger();
    menu->close();
    Pump(20);
  }
  void Escape() {
    QTest::keyClick(view, Qt::Key_Escape);
    Pump(10);
  }
  // A value of the running command's panel, as the user types it there.
  void Set(const char* path, const std::string& name, const Variant& value) {
    auto tool = host::Application::Instance()->Tools().Find(path);
    ASSERT_TRUE(tool) << path;
    ASSERT_TRUE(tool->Properties().Find(name)) << path << " is not running: " << Boxes();
    auto p = tool->Properties().Item(name);
    p->SetValue(value.ChangeType(p->Value().Type()));
  }
  // The pocket round its island: the pocket's wall, then the island, picked in the view.
  void MakePocketRoundIsland() {
    Start(kPocket);
    Set(kPocket, "Depth", Variant(kPocketDepth));
    Set(kPocket, "Depth/Pass", Variant(1.5));
    Set(kPocket, "CAM_MillOffsetAmount", Variant(3.0));
    Click({60, 20, 0});
    Click({60 + kIslandRadius, 40, 0});
    Choose("Finish");
    Escape();
  }
  size_t Operations() const { return drawing->Graphics().Query("RegenMethod=CAM.Operation")->Live().size(); }
  std::string Boxes() const {
    std::string all;
    for (const auto& box : messages->Boxes()) all += box.request.text + "\n";
    return all;
  }
  // What the user sees at this step, kept beside the drawing for a look when it fails.
  void Shot(const std::string& name) { window->grab().save(QString::fromStdString((work / (name + ".png")).string())); }

  QTimer closer;
  hostwin::ViewWidget* view = nullptr;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
};

TEST_F(WindowPlate, PocketOutsideProfileAndHolesThroughTheWindowsMenusAsTheInterpreterRunsThem) {
  // The outline joined: one click on it.
  Start(kJoin);
  Click({60, 0, 0});
  Escape();
  ASSERT_EQ(drawing->Graphics().Query("Layer=CAMContours")->Live().size(), 1u) << Boxes();
  // The pocket round its island: the pocket's wall, then the island.
  MakePocketRoundIsland();
  ASSERT_EQ(Operations(), 1u) << Boxes();
  Shot("pocket");
  // The outside profile: one pick on the outline, the side click outside it, clear of the
  // outline by more than the command's side circle (a sixtieth of the view), so that the
  // tool is offset.
  Start(kChain);
  Set(kChain, "Depth", Variant(kProfileDepth));
  Set(kChain, "Depth/Pass", Variant(2.5));
  // The profile's own offset: nothing carries over from the pocket, an operation of another kind.
  Set(kChain, "CAM_MillOffsetAmount", Variant(3.0));
  Click({60, 0, 0});
  Click({60, -12, 0});
  Choose("Finish");
  Escape();
  ASSERT_EQ(Operations(), 2u) << Boxes();
  Shot("profile");
  // The drill chosen in the palette's tool box, then the holes, each clicked on its
  // circle's edge: the snap takes the centre.
  QComboBox* tools = Dlg().ToolsBox();
  ASSERT_TRUE(tools);
  const int drill = tools->findText("T2", Qt::MatchStartsWith);
  ASSERT_GE(drill, 0);
  tools->setCurrentIndex(drill);
  emit tools->activated(drill);  // as a user's choice in the list sends it
  Pump(20);
  Start(kDrill);
  Set(kDrill, "Depth", Variant(kDrillDepth));
  Set(kDrill, "CAM_DrillCicle", Variant("G81"));
  for (const auto& h : kHoles) Click({h.x + kHoleRadius, h.y, 0});
  Choose("Finish");
  Escape();
  ASSERT_EQ(Operations(), 3u) << Boxes();
  Shot("holes");

  const fs::path saved = work / "plate-window.kcd";
  ASSERT_TRUE(window->SaveAs(saved));
  JudgePlateProgram(saved, *drawing, "plate-window");
}

// A delete that changes what an operation machines asks first, naming the operation and
// what it will machine instead; Cancel keeps everything. Deleting the last contour of an
// operation asks once, and that question is the only box the user meets.
TEST_F(WindowPlate, DeleteAsksFirst) {
  MakePocketRoundIsland();
  ASSERT_EQ(Operations(), 1u) << Boxes();
  auto op = store->GetBlockSetByInd(0);
  ASSERT_TRUE(op);
  const auto Listed = [&] {
    std::vector<int32_t> ids;
    const Variant listed = op->ContourIDs();
    if (listed.IsArray())
      for (const auto& v : listed.ArrayRef()) ids.push_back(v.ToI4());
    return ids;
  };
  const std::vector<int32_t> both = Listed();
  ASSERT_EQ(both.size(), 2u);
  QAction* del = MenuEntry(window->menuBar(), "Edit|Delete");
  ASSERT_TRUE(del);
  // The island picked in the view, as the user clicks it.
  const auto PickAndDelete = [&](const host::Point3& at, std::optional<int> answer) {
    drawing->Selection().Clear();
    Click(at);
    messages->Clear();
    if (answer) messages->QueueAnswer(*answer);
    ASSERT_TRUE(del->isEnabled());
    del->trigger();
    Pump(20);
  };
  const int32_t island = both[1], wall = both[0];
  // The drawn circle and outline the pocket's contours were taken from lie on top of them:
  // they go without a question, as the operation machines its own contours.
  for (const host::Point3& at :
       {host::Point3{60 + kIslandRadius, 40, 0}, host::Point3{60, 20, 0}}) {
    PickAndDelete(at, std::nullopt);
    ASSERT_EQ(drawing->Selection().Count(), 0);
    EXPECT_EQ(messages->Boxes().size(), 0u) << Boxes();
  }
  ASSERT_EQ(Listed(), both);
  PickAndDelete({60 + kIslandRadius, 40, 0}, ui::IDCANCEL);
  ASSERT_EQ(messages->Boxes().size(), 1u) << Boxes();
  const ui::MessageBoxRequest asked = messages->Boxes()[0].request;
  EXPECT_EQ(asked.title, "Delete");
  EXPECT_EQ(asked.buttons, ui::Buttons::OKCancel);
  for (const std::string& part :
       {std::string("Operation 1 (Pocket Milling"),
        "no longer machines contour " + std::to_string(island),
        "will machine contour " + std::to_string(wall) + " instead of contours " +
            std::to_string(wall) + " and " + std::to_string(island)})
    EXPECT_NE(asked.text.find(part), std::string::npos) << part << " in: " << asked.text;
  EXPECT_EQ(asked.text.find("PocketMilling"), std::string::npos) << asked.text;
  EXPECT_EQ(Listed(), both) << "Cancel deleted the island";
  ASSERT_TRUE(drawing->GraphicByID(island));

  // Agreed: the island goes, the pocket is computed again, and nothing more is said.
  PickAndDelete({60 + kIslandRadius, 40, 0}, ui::IDOK);
  EXPECT_EQ(messages->Boxes().size(), 1u) << Boxes();
  EXPECT_EQ(Listed(), std::vector<int32_t>{wall});
  EXPECT_FALSE(op->GetPropertyByName("CAM_UpdateFailure").IsString()) << Boxes();

  // The wall, the last contour: one question, which says so and which Return (the default
  // button) answers; no box follows it.
  PickAndDelete({60, 20, 0}, ui::DefaultAnswer({"", "", ui::Buttons::OKCancel}));
  ASSERT_EQ(messages->Boxes().size(), 1u) << Boxes();
  EXPECT_NE(messages->Boxes()[0].request.text.find("cannot be computed"), std::string::npos)
      << Boxes();
  EXPECT_EQ(Operations(), 1u) << "the operation stays in the job";
}

// Each command's local menu as the window shows it while the command runs: every entry
// carries its own cell of the command's menu picture, the strip the command names.
TEST_F(WindowPlate, EachRunningLocalMenuShowsItsPictureCellOnEveryEntry) {
  const struct {
    const char* path;
    const char* component;
    int32_t picture;
  } commands[] = {{"&CAM|&Contours|By &Pick", "NcContourPickCmd", 1003},
                  {"&CAM|&Functions|Path &Milling", "NcMillingCmd", 1001},
                  {kPocket, "NcPocketMillCmd", 1001},
                  {"&CAM|&Functions|Te&xt Milling", "NcTextMillCmd", 1001},
                  {"&CAM|&Functions|&Side Milling", "NcSideMillCmd", 1001}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.path);
    Start(c.path);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host::Application::Instance()->Tools().CommandRunning()) << "not running " << Boxes();
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, PixelOf({60, 75, 0}));
    Pump(20);
    QMenu* menu = window->findChild<QMenu*>("LocalMenu");
    ASSERT_TRUE(menu) << "no local menu " << Boxes();
    const auto file = host::Application::Instance()->Windows().FindPictureImage(c.component, c.picture);
    ASSERT_TRUE(file) << "no picture " << c.picture;
    const QImage strip = hostwin::RenderDrawing(*file, 1).toImage().convertToFormat(QImage::Format_ARGB32);
    const QList<QAction*> entries = menu->actions();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(strip.width(), 16 * entries.size()) << "one cell for every entry";
    for (int i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(ReadAs(entries[i]->text()));
      ASSERT_FALSE(entries[i]->icon().isNull()) << "an entry without its picture";
      const QImage cell = strip.copy(16 * i, 0, 16, strip.height());
      const QImage shown =
          entries[i]->icon().pixmap(cell.size(), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
      EXPECT_EQ(shown, cell) << "the entry shows another cell than its own";
    }
    menu->close();
    Pump(10);
    Escape();
  }
}

// Three lines meeting at (10, 0), opened with "Auto Add Constraints" on as the window
// starts: File > Open binds their touching ends, and By Chain takes its constrained road.
class WindowChain : public WindowPlate {
 protected:
  std::string Dxf() const override {
    return host::testing::LinesDxf({{0, 0, 10, 0}, {10, 0, 20, 10}, {10, 0, 20, -10}});
  }
};

TEST_F(WindowChain, ByChainOnAnImportedDrawingStopsWithAMarkerPerLineAndStoresATiedContour) {
  ASSERT_EQ(drawing->Constraints().Count(), 3) << "the three touching ends bound pair by pair";
  const auto a = host::testing::GraphicFromTo(*drawing, 0, 0, 10, 0);
  const auto b = host::testing::GraphicFromTo(*drawing, 10, 0, 20, 10);
  ASSERT_TRUE(a && b);
  Start("&CAM|&Contours|&By Chain");
  Click({5, 0, 0});
  Click({8, 0, 0});  // on to the branch: a marker along each line that goes on
  std::vector<std::string> markers;
  for (const auto& g : drawing->Graphics().Live())
    if (g->Name().rfind("Dir", 0) == 0) markers.push_back(g->Name());
  std::sort(markers.begin(), markers.end());
  EXPECT_EQ(markers, (std::vector<std::string>{"Dir0", "Dir1"})) << Boxes();
  Shot("chain-markers");
  Click({12, 2, 0});  // the marker along b
  const auto stored = drawing->Graphics().Query("Layer=CAMContours")->Live();
  ASSERT_EQ(stored.size(), 1u) << Boxes();
  for (const auto& source : {a, b}) EXPECT_TRUE(drawing->TieSets().Item(source->ID(), stored[0]->ID()));
}

// A value typed where the machine cannot take it is refused there, with the property
// editor's range: Pocket Milling Setup > Z Parameters with a depth per pass of 0 (a whole
// depth in one pass of the end mill), or planes beyond any machine's reach; the sheet stays
// open until the value is one the pocket can be milled with.
TEST_F(WindowPlate, TheZParametersPageRefusesADepthPerPassOfZeroAndAbsurdPlanes) {
  closer.stop();  // the sheet is the user's to answer
  Start(kPocket);
  Set(kPocket, "Depth", Variant(kPocketDepth));
  Set(kPocket, "Depth/Pass", Variant(1.5));
  struct Typed {
    int field;
    const char* text;
    std::string refusal;  // empty: taken
  };
  const std::string range = "Please enter a value between -1000000 and 1000000";
  const Typed typed[] = {{271, "0", "Please enter a value between 0.0001 and 3"},
                         {271, "-1", "Please enter a value between 0.0001 and 3"},
                         {271, "abc", "Please enter a number"},
                         {271, "", "Please enter a number"},
                         {266, "1e300", range},
                         {269, "-1e7", range},
                         {271, "1", ""}};
  std::vector<std::string> seen, wanted;
  bool stayedOpen = true, closed = false;
  const auto answer = [&](QWidget* modal) {
    auto* sheet = qobject_cast<common::CNewPropSheet*>(modal);
    if (!sheet) return modal->close(), void();
    sheet->SetActivePage(1);
    Pump(5);
    auto* ok = WithId<QPushButton>(sheet, 1);
    for (const auto& t : typed) {
      auto* edit = WithId<QLineEdit>(sheet->GetPage(1), t.field);
      if (!edit || !ok) break;
      // Each refusal is typed on a sheet with the good values.
      for (auto [field, good] : {std::pair{266, "10"}, std::pair{267, "5"}, std::pair{268, "0"},
                                 std::pair{269, "-3"}, std::pair{270, "3"}, std::pair{271, "1.5"}})
        if (auto* e = WithId<QLineEdit>(sheet->GetPage(1), field)) e->setText(good);
      messages->Clear();
      edit->setFocus();
      edit->setText(t.text);
      emit edit->textEdited(t.text);
      ok->click();
      Pump(5);
      seen.push_back(messages->Boxes().empty() ? std::string()
                                               : messages->Boxes().front().request.text);
      wanted.push_back(t.refusal);
      if (!t.refusal.empty()) stayedOpen = stayedOpen && sheet->isVisible();
      if (!sheet->isVisible()) break;
    }
    closed = !sheet->isVisible();
    if (!closed) sheet->reject();
  };
  const bool shown = OnModal([&] { Choose("Pocket Milling Setup"); }, answer);
  closer.start(50);
  ASSERT_TRUE(shown) << "no sheet";
  EXPECT_EQ(seen, wanted);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(closed);
  EXPECT_DOUBLE_EQ(host::Application::Instance()
                       ->Tools()
                       .Find(kPocket)
                       ->Properties()
                       .Item("Depth/Pass")
                       ->Value()
                       .ToDouble(),
                   1);
  Escape();
}

// The setup wizard's stock: a height no machine reaches, a text that is no number, or a field
// left empty is refused on its page with the property editor's message, and Finish waits.
class WindowWizard : public hostapp::HostAppTest {};

TEST_F(WindowWizard, TheStockPageRefusesAbsurdHeightsAndTextsWhereTheyAreTyped) {
  StartWindow();
  QTest::qWait(600);
  Pump();
  QAction* entry = MenuEntry(window->menuBar(), "CAM|Start CAM Job...");
  ASSERT_TRUE(entry);
  const struct {
    const char* text;
    const char* refusal;
  } typed[] = {{"1e300", "Please enter a value between -1000000 and 1000000"},
               {"abc", "Please enter correct value."},
               {"", "Please enter correct value."}};
  std::vector<std::string> seen;
  bool stayed = true, sawPage = false;
  const auto answer = [&](QWidget* modal) {
    auto* sheet = qobject_cast<opdialogs::CSetupSheet*>(modal);
    if (!sheet) return modal->close(), void();
    for (int i = 0; i < 10 && !qobject_cast<opdialogs::CPartPage*>(sheet->ActivePage()); ++i) {
      sheet->PressNext();
      Pump(5);
    }
    auto* page = qobject_cast<opdialogs::CPartPage*>(sheet->ActivePage());
    sawPage = page != nullptr;
    for (const auto& t : typed) {
      auto* height = page ? WithId<QLineEdit>(page, 228) : nullptr;
      if (!height) break;
      messages->Clear();
      height->setText(t.text);
      sheet->PressFinish();
      Pump(5);
      seen.push_back(messages->Boxes().empty() ? std::string()
                                               : messages->Boxes().front().request.text);
      stayed = stayed && sheet->isVisible() && sheet->ActivePage() == page;
      if (!sheet->isVisible()) break;
    }
    if (sheet->isVisible()) static_cast<QDialog*>(sheet)->reject();
  };
  ASSERT_TRUE(OnModal([&] { entry->trigger(); }, answer)) << "no wizard";
  Pump(20);
  ASSERT_TRUE(sawPage) << "the wizard has no stock page";
  EXPECT_EQ(seen, (std::vector<std::string>{typed[0].refusal, typed[1].refusal, typed[2].refusal}));
  EXPECT_TRUE(stayed);
  window->Host().ActiveDrawing()->SetModified(false);
}

// A rounded 120 x 80 outline drawn as four lines and four arcs, their ends bound as File >
// Open binds them, round a rounded-rectangle island drawn as one closed LWPOLYLINE.
class WindowRoundedChain : public WindowPlate {
 protected:
  std::string Dxf() const override {
    const double b = std::tan(3.14159265358979 / 8);  // a quarter circle's bulge
    std::string island = "0\nLWPOLYLINE\n8\n0\n90\n8\n70\n1\n";
    const std::array<double, 3> v[] = {{45, 25, 0}, {75, 25, b}, {80, 30, 0}, {80, 50, b},
                                       {75, 55, 0}, {45, 55, b}, {40, 50, 0}, {40, 30, b}};
    for (const auto& p : v)
      island += "10\n" + Num(p[0]) + "\n20\n" + Num(p[1]) + "\n42\n" + Num(p[2]) + "\n";
    return "0\nSECTION\n2\nENTITIES\n" +
           host::testing::RoundedRectangleDxfEntities(0, 0, 120, 80, 10) + island +
           "0\nENDSEC\n0\nEOF\n";
  }
  size_t Contours() const { return drawing->Graphics().Query("Layer=CAMContours")->Live().size(); }
};

// By Chain follows the closed chain of lines and arcs by itself from one click while there is
// one way on, and stores one contour of the eight.
TEST_F(WindowRoundedChain, ByChainFollowsAClosedChainOfLinesAndArcsFromOneClick) {
  ASSERT_GE(drawing->Constraints().Count(), 8) << "the eight touching ends bound";
  Start("&CAM|&Contours|&By Chain");
  Click({60, 0, 0});
  Click({70, 0, 0});  // the direction: along the bottom line to the right
  Shot("rounded-chain");
  // Stored at once: the chain closed by itself, with no marker to choose.
  ASSERT_EQ(Contours(), 1u) << Boxes();
  for (const auto& g : drawing->Graphics().Live())
    EXPECT_NE(g->Name().rfind("Dir", 0), 0u) << g->Name();
  Escape();
  const auto stored = drawing->Graphics().Query("Layer=CAMContours")->Live().front();
  EXPECT_EQ(cmdkit::ReadJoinIds(*stored).size(), 8u) << "each of the eight pieces a source";
  const host::Box3 box = stored->BoundingBox();
  EXPECT_NEAR(box.min.x, 0, 1e-6);
  EXPECT_NEAR(box.max.x, 120, 1e-6);
  EXPECT_NEAR(box.max.y, 80, 1e-6);
}

// A pocket whose outline By Chain made takes the rounded island (a closed LWPOLYLINE that
// is no CAM contour) with one click, and its Finish makes the pocket round it; a second pocket
// can pick the same outline again.
TEST_F(WindowRoundedChain, APocketOnAChainedOutlineTakesAClosedIslandAndTheOutlineAgain) {
  Start("&CAM|&Contours|&By Chain");
  Click({60, 0, 0});
  Click({70, 0, 0});
  Escape();
  ASSERT_EQ(Contours(), 1u) << Boxes();
  for (int pocket = 1; pocket <= 2; ++pocket) {
    SCOPED_TRACE("pocket " + std::to_string(pocket));
    messages->Clear();
    Start(kPocket);
    Set(kPocket, "Depth", Variant(kPocketDepth));
    Set(kPocket, "Depth/Pass", Variant(1.5));
    Set(kPocket, "CAM_MillOffsetAmount", Variant(3.0));
    Click({60, 0, 0});
    Click({60, 25, 0});
    Shot("pocket-island-" + std::to_string(pocket));
    EXPECT_EQ(Boxes(), "");
    Choose("Finish");
    Escape();
    ASSERT_EQ(Operations(), static_cast<size_t>(pocket)) << Boxes();
    auto op = store->GetSelectedBlockSet();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->ContourGraphics()->Count(), 2) << "the outline and the island";
  }
  // The island's CAM contour is made once and taken again by the second pocket.
  EXPECT_EQ(drawing->Graphics().Query("Layer=CAMHideContours")->Live().size(), 2u);
}

// A DXF TEXT opened in the window: its letters are drawn, a click on a letter's stroke picks
// it, and Text Milling takes it from that click and engraves it.
class WindowText : public WindowPlate {
 protected:
  // The program registers the text kind as it starts; so does this window.
  void SetUp() override {
    hosttext::Register();
    WindowPlate::SetUp();
  }
  void TearDown() override {
    WindowPlate::TearDown();
    hosttext::Unregister();
  }
  std::string Dxf() const override {
    return host::testing::LinesDxf(
        {{0, 0, 120, 0}, {120, 0, 120, 80}, {120, 80, 0, 80}, {0, 80, 0, 0}},
        "0\nTEXT\n8\n0\n10\n10\n20\n30\n30\n0\n40\n12\n1\nKELVOR\n");
  }
};

TEST_F(WindowText, AnImportedTextIsDrawnPickedAndEngraved) {
  host::GraphicPtr text;
  for (const auto& g : drawing->Graphics().Live())
    if (g->TypeName() == "TEXT") text = g;
  ASSERT_TRUE(text) << "the TEXT was not imported";
  const auto letters = hosttext::LayOut(*text);
  ASSERT_FALSE(letters.empty());
  // A point on the first letter's outline, midway along its first stroke.
  const auto& k = letters.front();
  ASSERT_GE(k.size(), 2u);
  const host::Point3 onLetter{(k[0].x + k[1].x) / 2, (k[0].y + k[1].y) / 2, 0};
  const QPoint at = PixelOf(onLetter);
  // Drawn: dark pixels round the letter's stroke in the view's own picture.
  const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int dark = 0;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      const QColor c = picture.pixelColor(at.x() + dx, at.y() + dy);
      if (std::max({c.red(), c.green(), c.blue()}) < 128) ++dark;
    }
  EXPECT_GT(dark, 0) << "no letter drawn at " << at.x() << ", " << at.y();
  Shot("text");
  // Picked where the user clicks its letter.
  com::Variant aperture;
  const auto entries = view->View()->Pick(at.x(), at.y(), aperture)->entries;
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [&](const host::PickEntry& e) { return e.graphic == text; }));
  // And engraved.
  Start("&CAM|&Functions|Te&xt Milling");
  Set("&CAM|&Functions|Te&xt Milling", "Depth", Variant(-0.5));
  Click(onLetter);
  Choose("Finish");
  Escape();
  EXPECT_EQ(Operations(), 1u) << Boxes();
}

// Snapping to points takes an end, centre or vertex only within the pick aperture, and shows
// the point it will take before the click: a hole clicked on the middle of the plate's bottom
// edge lands there, not at a corner 60 mm away; one clicked beside a corner takes the corner;
// one clicked on a circle's edge takes its centre.
TEST_F(WindowPlate, PointsSnapTakesAPointWithinTheApertureAndShowsItBeforeTheClick) {
  QComboBox* tools = Dlg().ToolsBox();
  ASSERT_TRUE(tools);
  const int drill = tools->findText("T2", Qt::MatchStartsWith);
  ASSERT_GE(drill, 0);
  tools->setCurrentIndex(drill);
  emit tools->activated(drill);
  Pump(20);
  Start(kDrill);
  Set(kDrill, "Depth", Variant(kDrillDepth));
  const double pixel = view->View()->Scale();
  const struct {
    host::Point3 click, taken;
  } holes[] = {{{60, 0, 0}, {60, 0, 0}},
               {{1.5 * pixel, -1.5 * pixel, 0}, {0, 0, 0}},
               {{10 + kHoleRadius, 10, 0}, {10, 10, 0}}};
  for (const auto& h : holes) {
    QTest::mouseMove(view, PixelOf(h.click));
    Pump(10);
    const auto marker = view->SnapMarker();
    ASSERT_TRUE(marker) << "no point shown before the click at " << h.click.x << ", " << h.click.y;
    EXPECT_NEAR(marker->x, h.taken.x, pixel) << h.click.x << ", " << h.click.y;
    EXPECT_NEAR(marker->y, h.taken.y, pixel) << h.click.x << ", " << h.click.y;
    Click(h.click);
  }
  Shot("snapped-holes");
  Choose("Finish");
  Escape();
  ASSERT_EQ(Operations(), 1u) << Boxes();
  std::vector<std::pair<double, double>> points;
  for (const auto& g : drawing->Graphics().Live())
    if (g->TypeName() == "POINT" || g->TypeName() == "WFW30POINT")
      points.emplace_back(g->Vertices().Point(0).x, g->Vertices().Point(0).y);
  ASSERT_EQ(points.size(), std::size(holes));
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].first, holes[i].taken.x, pixel) << i;
    EXPECT_NEAR(points[i].second, holes[i].taken.y, pixel) << i;
  }
}

// In Free mode a click takes the cursor's own point, and the view shows it before the click
// as a cross, not the square of a snapped point: a hole clicked on a circle's edge is seen
// to land on the edge, and lands where the cross stood.
TEST_F(WindowPlate, FreeSnapShowsThePointAClickTakesBeforeTheClick) {
  QComboBox* snap = window->findChild<QComboBox*>("Snap");
  ASSERT_TRUE(snap);
  const int free = snap->findText("Free");
  ASSERT_GE(free, 0);
  snap->setCurrentIndex(free);
  emit snap->activated(free);  // as a user's choice in the list sends it
  Pump(10);
  ASSERT_EQ(host::SnapKindOf(host::Application::Instance()->SnapMode()), host::SnapKind::Free);
  QComboBox* tools = Dlg().ToolsBox();
  ASSERT_TRUE(tools);
  const int drill = tools->findText("T2", Qt::MatchStartsWith);
  ASSERT_GE(drill, 0);
  tools->setCurrentIndex(drill);
  emit tools->activated(drill);
  Pump(20);
  QTest::mouseMove(view, PixelOf({30, 30, 0}));
  Pump(10);
  EXPECT_FALSE(view->SnapMarker()) << "a marker with no command running";
  Start(kDrill);
  Set(kDrill, "Depth", Variant(kDrillDepth));
  const double pixel = view->View()->Scale();
  const host::Point3 onEdge{kHoles[0].x + kHoleRadius, kHoles[0].y, 0};
  QTest::mouseMove(view, PixelOf(onEdge));
  Pump(10);
  const auto marker = view->SnapMarker();
  ASSERT_TRUE(marker) << "no point shown before the click";
  EXPECT_TRUE(view->SnapMarkerIsFree());
  EXPECT_NEAR(marker->x, onEdge.x, pixel);
  EXPECT_NEAR(marker->y, onEdge.y, pixel);
  Shot("free-snap-on-edge");
  // The cross is drawn there: marker-green pixels on its diagonal in the view's picture.
  const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint at = PixelOf(*marker);
  int green = 0;
  for (int k = -4; k <= 4; ++k) {
    const QColor c = picture.pixelColor(at.x() + k, at.y() + k);
    if (c.green() > 120 && c.red() < 80 && c.blue() < 80) ++green;
  }
  EXPECT_GE(green, 5) << "no cross at the point";
  Click(onEdge);
  Choose("Finish");
  Escape();
  ASSERT_EQ(Operations(), 1u) << Boxes();
  std::vector<host::Point3> points;
  for (const auto& g : drawing->Graphics().Live())
    if (g->TypeName() == "POINT" || g->TypeName() == "WFW30POINT") points.push_back(g->Vertices().Point(0));
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].x, marker->x, 1e-6) << "the hole lies where the cross stood";
  EXPECT_NEAR(points[0].y, marker->y, 1e-6);
}

// A new operation proposes its own values from its kind, its tool and the stock, as the first
// operation of a job does, whatever operation of another kind is selected: after a pocket at
// a depth of its own, the drilling and the chain-offset profile open as they open on a job
// without operations; a second pocket starts from the first's values.
TEST_F(WindowPlate, ANewOperationProposesItsOwnValuesNotThoseOfAnotherKind) {
  auto value = [&](const char* path, const char* row) {
    return host::Application::Instance()
        ->Tools()
        .Find(path)
        ->Properties()
        .Item(row)
        ->Value()
        .ToDouble();
  };
  QComboBox* tools = Dlg().ToolsBox();
  ASSERT_TRUE(tools);
  auto choose = [&](const char* name) {
    const int at = tools->findText(name, Qt::MatchStartsWith);
    ASSERT_GE(at, 0);
    tools->setCurrentIndex(at);
    emit tools->activated(at);
    Pump(20);
  };
  const char* rows[] = {"Depth", "Depth/Pass"};
  std::map<std::string, double> first;
  Start(kChain);
  for (const char* row : rows) first[std::string("chain ") + row] = value(kChain, row);
  Escape();
  choose("T2");
  Start(kDrill);
  first["drill Depth"] = value(kDrill, "Depth");
  Escape();
  choose("T1");
  Start(kJoin);
  Click({60, 0, 0});
  Escape();
  Start(kPocket);
  constexpr double kOwnDepth = -7.25, kOwnPass = 1.25;
  Set(kPocket, "Depth", Variant(kOwnDepth));
  Set(kPocket, "Depth/Pass", Variant(kOwnPass));
  Set(kPocket, "CAM_MillOffsetAmount", Variant(3.0));
  Click({60, 20, 0});
  Choose("Finish");
  Escape();
  ASSERT_EQ(Operations(), 1u) << Boxes();
  ASSERT_TRUE(store->GetSelectedBlockSet());
  Start(kChain);
  for (const char* row : rows)
    EXPECT_DOUBLE_EQ(value(kChain, row), first[std::string("chain ") + row]) << row;
  Escape();
  choose("T2");
  Start(kDrill);
  EXPECT_DOUBLE_EQ(value(kDrill, "Depth"), first["drill Depth"]);
  Escape();
  choose("T1");
  Start(kPocket);
  EXPECT_DOUBLE_EQ(value(kPocket, "Depth"), kOwnDepth)
      << "a pocket after a pocket starts from its values";
  EXPECT_DOUBLE_EQ(value(kPocket, "Depth/Pass"), kOwnPass);
  Escape();
}

// The window's own message sink, so that a report reaches the status line as the user sees
// it; a box is recorded and answered by its default instead of waiting for a click.
class StatusLineSink : public hostwin::QtMessageSink {
 public:
  using hostwin::QtMessageSink::QtMessageSink;
  int ShowMessage(const ui::MessageBoxRequest& request) override {
    boxes += request.text + "\n";
    return ui::DefaultAnswer(request);
  }
  void Beep(ui::BeepKind) override {}
  std::string boxes;
};

// The plate as a drawing program leaves it: on the lower edge of the pocket's wall a vertex
// at (60, 20) is followed by one 0.00015 behind it before the edge goes on to (85, 20).
class WindowHealedPlate : public WindowPlate {
 protected:
  std::string Dxf() const override {
    std::string dxf = PlateDxf(17);
    const std::string wallStart = "90\n8\n70\n1\n10\n35\n20\n20\n42\n0\n";
    const size_t at = dxf.find(wallStart);
    if (at == std::string::npos) return dxf;  // the test below then finds nothing healed
    return dxf.replace(
        at, wallStart.size(),
        "90\n10\n70\n1\n10\n35\n20\n20\n42\n0\n10\n60\n20\n20\n42\n0\n10\n59.99985\n20\n"
        "20\n42\n0\n");
  }
};

// What the contour reader mended in an operation's contours is on the status line when the
// operation is made and when it is computed again after an edit in the palette: the lines
// `kcam info` lists under the operation, after its name. Holes on sound circles say nothing
// of it.
TEST_F(WindowHealedPlate, TheStatusLineTellsWhatWasHealedWhenAnOperationIsMadeOrComputedAgain) {
  auto sink = std::make_shared<StatusLineSink>(window.get());
  ui::ScopedSink windowSink(sink);
  window->ShowStatusReport({});
  MakePocketRoundIsland();
  ASSERT_EQ(Operations(), 1u) << sink->boxes;
  auto pocket = store->GetSelectedBlockSet();
  ASSERT_TRUE(pocket);
  const std::string made = window->StatusReportText().toStdString();
  Shot("healed-pocket");

  const fs::path saved = work / "healed-plate.kcd";
  ASSERT_TRUE(window->SaveAs(saved));
  const Result info = Kcam("info " + Quote(saved));
  ASSERT_EQ(info.status, 0) << info.err;
  std::vector<std::string> listed;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("     contour ", 0) == 0) listed.push_back(line.substr(5));
  // The wall, not the island's circle.
  ASSERT_EQ(listed.size(), 1u) << info.out;
  EXPECT_NE(listed[0].find("healed below the drawing's accuracy: a piece of 0.00015 at (60, 20)"),
            std::string::npos)
      << listed[0];
  const std::string name = "operation 1 (" + pocket->GetPropertyByName("OperationType").ToString() +
                           ", ID " + std::to_string(pocket->ID()) + "): ";
  // The window tells it in the user's words: the operation by its menu name.
  const std::string told = hostwin::InUserWords(QString::fromStdString(name + listed[0])).toStdString();
  EXPECT_NE(told.find("(Pocket Milling, ID "), std::string::npos) << told;
  EXPECT_EQ(made, told);

  // Computed again: a new depth per pass typed into the palette's property list.
  window->ShowStatusReport({});
  Dlg().Refresh();
  Pump(20);
  Dlg().ShowCodeView(false);
  Dlg().ShowPropertyList(true);
  Dlg().AutoapplyBox()->setChecked(true);
  // The operation's node is clicked until its properties show: the tree the refresh rebuilds
  // may still be on its way on a loaded machine, and a node found before it is gone after.
  for (int attempt = 0; attempt < 50 && Dlg().Rows().empty(); ++attempt) {
    auto* node = Dlg().FindNodeItem(Dlg().Objects().FindObjectById(pocket->ID()));
    ASSERT_TRUE(node) << "the operation is not in the palette's tree";
    Dlg().SelectNodeItem(node);
    Pump(20);
    // A node that was current already is shown as its selection would show it.
    if (Dlg().Rows().empty()) Dlg().ShowSelection();
  }
  auto* list = Dlg().PropList();
  int row = -1;
  for (int r = 0; r < list->GetItemCount(); ++r) {
    const size_t index = list->topLevelItem(r)->data(0, Qt::UserRole).toULongLong();
    if (index < Dlg().Rows().size() && Dlg().Rows()[index].key == "CAM_MillDepthOnPass") row = r;
  }
  std::string keys;
  for (const auto& r : Dlg().Rows()) keys += r.key + " ";
  ASSERT_GE(row, 0) << "no depth per pass in the palette: " << keys << list->GetItemCount();
  list->EditSubItem(row, 1);
  auto* edit = qobject_cast<QLineEdit*>(list->ItemControl());
  ASSERT_TRUE(edit);
  edit->setText("1");
  list->DeleteItemControl();
  Pump(20);
  for (int wait = 0; wait < 100 && window->StatusReportText().toStdString() != told; ++wait) Pump(20);
  EXPECT_DOUBLE_EQ(pocket->GetPropertyByName("CAM_MillDepthOnPass").ToDouble(), 1.0) << sink->boxes;
  EXPECT_EQ(window->StatusReportText().toStdString(), told);

  // Holes on the plate's circles: nothing healed, nothing said of it.
  window->ShowStatusReport({});
  QComboBox* tools = Dlg().ToolsBox();
  ASSERT_TRUE(tools);
  const int drill = tools->findText("T2", Qt::MatchStartsWith);
  ASSERT_GE(drill, 0);
  tools->setCurrentIndex(drill);
  emit tools->activated(drill);
  Pump(20);
  Start(kDrill);
  Set(kDrill, "Depth", Variant(kDrillDepth));
  Set(kDrill, "CAM_DrillCicle", Variant("G81"));
  for (const auto& h : kHoles) Click({h.x + kHoleRadius, h.y, 0});
  Choose("Finish");
  Escape();
  ASSERT_EQ(Operations(), 2u) << sink->boxes;
  EXPECT_EQ(window->StatusReportText().toStdString().find("healed"), std::string::npos)
      << window->StatusReportText().toStdString();
  EXPECT_EQ(sink->boxes, "");
}

// A value a new operation takes over from the selected operation of its kind is marked on its
// setup sheet, where the user sees it: a note by the field names the operation it came from.
// A value the operation proposes from its own kind, tool and stock (the stock's planes) carries
// no note, and one the user types loses it.
TEST_F(WindowPlate, TheSetupSheetMarksTheValuesCarriedOverFromThePreviousOperation) {
  Start(kJoin);
  Click({60, 0, 0});
  Escape();
  Start(kPocket);
  Set(kPocket, "Depth", Variant(-7.25));
  Set(kPocket, "Depth/Pass", Variant(1.25));
  Set(kPocket, "CAM_MillOffsetAmount", Variant(3.0));
  Click({60, 20, 0});
  Choose("Finish");
  Escape();
  ASSERT_EQ(Operations(), 1u) << Boxes();
  ASSERT_TRUE(store->GetSelectedBlockSet());
  closer.stop();  // the sheets are the user's to look at
  // The notes every page of the sheet shows, by field id; the Z page is shot as seen.
  const auto notesOf = [&](const std::string& setup, const std::string& shot) {
    std::map<int, std::string> notes;
    const bool shown = OnModal([&] { Choose(setup); }, [&](QWidget* modal) {
      auto* sheet = qobject_cast<common::CNewPropSheet*>(modal);
      if (!sheet) return modal->close(), void();
      for (int page = 0; page < sheet->GetPageCount(); ++page) {
        sheet->SetActivePage(page);
        Pump(5);
        for (auto* label : sheet->GetPage(page)->findChildren<QLabel*>()) {
          if (!label->objectName().startsWith("CarriedNote") || !label->isVisible()) continue;
          notes[label->objectName().mid(11).toInt()] = label->text().toStdString();
          if (!shot.empty()) modal->grab().save(QString::fromStdString((work / (shot + ".png")).string()));
        }
      }
      static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_TRUE(shown) << setup;
    return notes;
  };
  const std::string fromPocket = "carried over from Operation 1 (Pocket Milling)";
  {
    SCOPED_TRACE("a pocket after the pocket");
    Start(kPocket);
    const auto notes = notesOf("Pocket Milling Setup", "carried-notes");
    for (int field : {269, 270, 271}) {
      ASSERT_TRUE(notes.count(field)) << field;
      EXPECT_EQ(notes.at(field), fromPocket) << field;
    }
    // The planes are the stock's, as every operation of the part proposes them.
    for (int field : {266, 267, 268}) EXPECT_FALSE(notes.count(field)) << field;
    // Typed in the command's entry, the depth is the new pocket's own.
    Set(kPocket, "Depth", Variant(-4.0));
    const auto typed = notesOf("Pocket Milling Setup", "");
    EXPECT_FALSE(typed.count(269)) << typed.at(269);
    EXPECT_TRUE(typed.count(271)) << "the depth per pass is still the pocket's";
    Escape();
  }
  {
    SCOPED_TRACE("a drilling after the pocket");
    QComboBox* tools = Dlg().ToolsBox();
    ASSERT_TRUE(tools);
    const int drill = tools->findText("T2", Qt::MatchStartsWith);
    ASSERT_GE(drill, 0);
    tools->setCurrentIndex(drill);
    emit tools->activated(drill);
    Pump(20);
    Start(kDrill);
    const auto notes = notesOf("Drilling Setup", "");
    EXPECT_TRUE(notes.empty()) << notes.begin()->first << ": " << notes.begin()->second;
    Escape();
  }
  closer.start(50);
}

}  // namespace
