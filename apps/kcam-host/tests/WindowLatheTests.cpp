// A lathe job made through kcam-host's own window, as a user makes it: on a Ø40 bar the
// turning, groove, thread and part-off commands are started from the menu bar, each tool
// chosen in the palette's tool box, every pick a click on the drawing view, each command
// finished from the view's local menu; the part-off's face is typed again in the palette's
// property pane; the program is saved from the palette and read back by rs274. The finished
// piece keeps its drawn length with the blade's real width, on either side of the cut, and
// every tool change happens at the machine page's tool-change position, which the program
// refuses once it lies within the blank plus the longest tool's reach.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BladeOracle.h"
#include "CncSetup.h"
#include "CncSetupPages.h"
#include "Controls.h"
#include "Commands.h"
#include "EditListCtrl.h"
#include "ExampleJob.h"
#include "FileDialogs.h"
#include "Files.h"
#include "HostAppFixture.h"
#include "HostBuilders.h"
#include "LatheKit.h"
#include "LatheOracle.h"
#include "MachiningOracle.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ViewWidget.h"
#include "ToolChanges.h"

namespace {

using com::Variant;
using hostapp::Pump;
namespace fs = std::filesystem;

constexpr const char* kTurning = "&CAM|&Functions|Lathe &Turning";
constexpr const char* kGroove = "&CAM|&Functions|Lathe &Groove";
constexpr const char* kThread = "&CAM|&Functions|Lathe T&hreading";
constexpr const char* kPartOff = "&CAM|&Functions|Lathe &PartOff";

// The Ø40 bar from Z 0 to 100; the drawing's X runs along the spindle, Y is the radius.
constexpr double kBarLength = 100, kBarRadius = 20;
constexpr double kBladeWidth = 3;
constexpr double kTolerance = 1e-3;
// The turned end (Z 60 to 100 down to radius 14), the groove (Z 50 to 56 down to 16) and
// the thread on the turned end (from Z 105, off the end, to 70, pitch 1.5).
constexpr double kTurnZ = 60, kTurnRadius = 14;
constexpr double kGrooveZ0 = 50, kGrooveZ1 = 56, kGrooveRadius = 16;
constexpr double kThreadStart = 105, kThreadEnd = 70;
// The machine page's tool-change position as the lathe code systems ship it: Z 100, radius
// 100 (X200 on the diameter).
constexpr double kToolChangeZ = 100, kToolChangeRadius = 100;
// How far the cut-off blade stands out of the turret; the longest tool of the job.
constexpr double kBladeReach = 60;

std::string ReadAs(const QString& text) { return QString(text).remove('&').trimmed().toStdString(); }

// The entry of the menu bar at the path, each level read as a user reads it.
QAction* MenuEntry(const QMenuBar* bar, const std::string& path) {
  QStringList levels = QString::fromStdString(path).split('|');
  QList<QAction*> actions = bar->actions();
  for (int i = 0; i < levels.size(); ++i) {
    QAction* found = nullptr;
    for (QAction* a : actions)
      if (!a->isSeparator() && ReadAs(a->text()) == ReadAs(levels[i])) found = a;
    if (!found) return nullptr;
    if (i + 1 == levels.size()) return found;
    if (!found->menu()) return nullptr;
    actions = found->menu()->actions();
  }
  return nullptr;
}

using hostapp::testing::ToolChange;
using hostapp::testing::ToolChangesOfCanon;

class WindowLathe : public hostapp::HostAppTest {
 protected:
  void SetUp() override {
    HostAppTest::SetUp();
    // A drawing without a part has the palette open the part's setup, and a drawing not
    // saved has the window ask for a file when it closes: the user closes both. The job is
    // made below.
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(50);
    NewJob();
  }

  // The window started on a new drawing holding the job.
  void NewJob() {
    CloseWindow();
    auto app = host::Application::Instance();
    for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
    StartWindow();
    view = window->ActiveView();
    ASSERT_TRUE(view);
    drawing = view->Drawing();
    ASSERT_TRUE(drawing);
    drawing->Properties().Set("$LUNITSYS", int16_t{2});
    drawing->Properties().Set("LinearUnitName", "mm");
    MakeJob();
    Dlg().Refresh();  // the palette shows the job's part and its tools
    Pump();
    messages->Clear();
  }

  // The lathe job of a user who has set up the bar and the turret: the part "Shaft" whose
  // blank is the Ø40 bar, the five tools, and the profiles of the turning and the groove.
  void MakeJob() {
    jobstore::RegisterNcJobStore();
    store = examples::Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    auto ts = examples::Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    ts->Init();
    ts->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC-LATHE"));
    ts->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
    const auto lathe = [](const char* subType, const char* name, examples::Values more) {
      examples::Values v{{"Name", Variant(name)},
                         {"CAM_ToolType", Variant("Lathe")},
                         {"CAM_ToolSubType", Variant(subType)},
                         {"Measure", Variant("mm")},
                         {"Feed", Variant(100.0)},
                         {"Speed", Variant(800.0)}};
      v.insert(v.end(), more.begin(), more.end());
      return v;
    };
    examples::AddTool(*ts, 1, lathe("Turning", "OD turning", {{"Angle", Variant(55.0)},
                                                              {"CAM_ToolFrontAngle", Variant(3.0)},
                                                              {"CAM_ToolCornerRadius", Variant(0.8)},
                                                              {"CAM_ToolInscribedCircle", Variant(12.7)},
                                                              {"CAM_ToolHeadLength", Variant(25.0)}}));
    examples::AddTool(*ts, 2, lathe("Groove", "Groove blade", {{"CAM_ToolWidth", Variant(3.0)},
                                                               {"CAM_ToolCornerRadius", Variant(0.2)},
                                                               {"CAM_ToolHeadLength", Variant(25.0)}}));
    examples::AddTool(*ts, 3, lathe("Threading", "Thread tool", {{"CAM_ToolHeadLength", Variant(25.0)}}));
    examples::AddTool(*ts, 5, lathe("Cut", "Cut-off blade", {{"CAM_ToolWidth", Variant(kBladeWidth)},
                                                             {"CAM_ToolHeadLength", Variant(kBladeReach)}}));
    store->AddToolSet(ts);
    store->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
    store->SetPropertyByName("CAM_UnitsSystem", Variant(int32_t{2}));
    examples::SetProgramOptions(*store, "WINDOW SHAFT", 2000);
    examples::AddPartOf(*store, {{"CAM_PartName", Variant("Shaft")},
                                 {"CAM_PartBlankBodyType", Variant(int32_t{0})},
                                 {"CAM_PartBlankBodyX0", Variant(0.0)},
                                 {"CAM_PartBlankBodyY0", Variant(0.0)},
                                 {"CAM_PartBlankBodyZ0", Variant(0.0)},
                                 {"CAM_PartBlankBodyLength", Variant(kBarLength)},
                                 {"CAM_PartBlankBodyWidth", Variant(2 * kBarRadius)}});
    // The bar as the part's flat blank outline.
    auto part = store->GetSelectedPart();
    ASSERT_TRUE(part);
    auto body = lathekit::FindBlankBody(part->GetGraphic());
    const std::string name = body ? body->Name() : "PartBlank";
    if (body) body->Delete();
    host::testing::PolylineBuilder b(part->GetGraphic()->Graphics());
    b.MoveTo(0, 0).LineTo(kBarLength, 0).LineTo(kBarLength, kBarRadius).LineTo(0, kBarRadius).Close();
    b.Graphic()->SetName(name);
    examples::Polyline(*drawing, "Turned end",
                       {{kTurnZ, kBarRadius + 5}, {kTurnZ, kTurnRadius}, {kBarLength + 10, kTurnRadius}}, false);
    examples::Polyline(*drawing, "Groove",
                       {{kGrooveZ0, kBarRadius + 5},
                        {kGrooveZ0, kGrooveRadius},
                        {kGrooveZ1, kGrooveRadius},
                        {kGrooveZ1, kBarRadius + 5}},
                       false);
  }

  // Starts a command from its menu entry; its panel narrows the view, so the user fits the
  // drawing in it again (View > Fit).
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
  QPoint PixelOf(const host::Point3& p) {
    auto v = view->View();
    double px = 0, py = 0;
    v->ViewToWindow(v->WorldToView(p), px, py);
    const QPoint at(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
    EXPECT_TRUE(view->rect().contains(at)) << p.x << ", " << p.y << " at " << px << ", " << py;
    return at;
  }
  void Hover(const host::Point3& p) {
    QTest::mouseMove(view, PixelOf(p));
    Pump(10);
  }
  // The pointer moved onto the point, then a left click there.
  void Click(const host::Point3& p) {
    Hover(p);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, PixelOf(p));
    Pump(10);
  }
  // A right click above the bar and the local menu's entry chosen.
  void Choose(const std::string& caption) {
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, PixelOf({kBarLength / 2, kBarRadius + 4, 0}));
    Pump(20);
    QMenu* menu = window->findChild<QMenu*>("LocalMenu");
    ASSERT_TRUE(menu) << "no local menu";
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions())
      if (ReadAs(a->text()) == caption) chosen = a;
    ASSERT_TRUE(chosen) << caption;
    ASSERT_TRUE(chosen->isEnabled()) << caption << " " << Boxes();
    chosen->trigger();
    menu->close();
    Pump(20);
  }
  void Escape() {
    QTest::keyClick(view, Qt::Key_Escape);
    Pump(10);
  }
  // A value of the running command's entries, as the user types it there.
  void Set(const char* path, const std::string& name, const Variant& value) {
    auto tool = host::Application::Instance()->Tools().Find(path);
    ASSERT_TRUE(tool) << path;
    ASSERT_TRUE(tool->Properties().Find(name)) << path << " is not running: " << Boxes();
    auto p = tool->Properties().Item(name);
    p->SetValue(value.ChangeType(p->Value().Type()));
  }
  size_t Operations() const {
    return drawing->Graphics().Query("RegenMethod=CAM.Operation")->Live().size();
  }
  std::string Boxes() const {
    std::string all;
    for (const auto& box : messages->Boxes()) all += box.request.text + "\n";
    return all;
  }
  void Shot(const std::string& name) {
    window->grab().save(QString::fromStdString((work / (name + ".png")).string()));
  }

  // ---- the four commands, each as a user runs it

  void Turn() {
    const size_t before = Operations();
    ChooseTool("OD turning");
    Start(kTurning);
    Click({kTurnZ, (kBarRadius + kTurnRadius) / 2, 0});  // the profile's shoulder
    Click({(kTurnZ + kBarLength) / 2, (kBarRadius + kTurnRadius) / 2, 0});  // the stock to turn
    Choose("Finish");
    Escape();
    ASSERT_EQ(Operations(), before + 1) << Boxes();
  }
  void GrooveIt() {
    const size_t before = Operations();
    ChooseTool("Groove blade");
    Start(kGroove);
    Click({kGrooveZ0, (kBarRadius + kGrooveRadius) / 2, 0});
    Click({(kGrooveZ0 + kGrooveZ1) / 2, (kBarRadius + kGrooveRadius) / 2, 0});
    Choose("Finish");
    Escape();
    ASSERT_EQ(Operations(), before + 1) << Boxes();
  }
  void Thread() {
    const size_t before = Operations();
    ChooseTool("Thread tool");
    Start(kThread);
    Set(kThread, "CAM_LatheThreadCycle", Variant(""));
    Set(kThread, "CAM_LatheThreadPitch", Variant(1.5));
    Set(kThread, "CAM_LatheThreadDepth", Variant(0.92));
    Set(kThread, "CAM_LatheDepthFirstPass", Variant(0.4));
    Click({(kTurnZ + kBarLength) / 2, kTurnRadius, 0});  // the turned edge to thread
    Click({kThreadStart, kTurnRadius / 2, 0});
    Click({kThreadEnd, kTurnRadius / 2, 0});
    Choose("Finish");
    Escape();
    ASSERT_EQ(Operations(), before + 1) << Boxes();
  }
  // The part-off with its line at `line`, the finished piece on the larger-Z side or the
  // smaller.
  void PartOff(double line, bool pieceOnRight) {
    const size_t before = Operations();
    ChooseTool("Cut-off blade");
    Start(kPartOff);
    Set(kPartOff, "Depth/Pass", Variant(5.0));
    Hover({line - 5, kBarRadius / 2, 0});
    Click({line, kBarRadius / 2, 0});
    const double over = pieceOnRight ? (line + kBarLength) / 2 : line / 2;
    Click({over, kBarRadius / 2, 0});
    Choose("Finish");
    Escape();
    ASSERT_EQ(Operations(), before + 1) << Boxes();
  }
  void WholeJob(double line, bool pieceOnRight) {
    Turn();
    if (HasFatalFailure()) return;
    GrooveIt();
    if (HasFatalFailure()) return;
    Thread();
    if (HasFatalFailure()) return;
    PartOff(line, pieceOnRight);
  }

  // ---- the palette

  jobstore::CAMBlockSetPtr LastOperation() {
    const int32_t n = store->GetBlockSetsCount();
    return n > 0 ? store->GetBlockSetByInd(n - 1) : nullptr;
  }
  // The operation's node selected in the palette's job tree, its properties shown.
  void SelectInPalette(int32_t id) {
    QTest::qWait(200);
    Pump();
    Dlg().OnCommand(ncpanel::cmd::kViewProperties);
    Dlg().SelectNodeItem(Dlg().FindNodeItem(Dlg().Objects().FindObjectById(id)));
    Pump();
  }
  int RowOf(const char* key) {
    auto* list = Dlg().PropList();
    for (int r = 0; r < list->GetItemCount(); ++r) {
      const size_t index = list->topLevelItem(r)->data(0, Qt::UserRole).toULongLong();
      if (index < Dlg().Rows().size() && Dlg().Rows()[index].key == key) return r;
    }
    return -1;
  }
  std::string Shown(const char* key) {
    const int row = RowOf(key);
    return row < 0 ? std::string() : Dlg().PropList()->GetItemText(row, 1).toStdString();
  }
  // The text typed into the row's value cell, Return, with Autoapply on as it starts.
  void TypeInThePane(const char* key, const std::string& text) {
    auto* list = Dlg().PropList();
    const int row = RowOf(key);
    ASSERT_GE(row, 0) << key;
    list->scrollTo(list->model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 1)).center());
    Pump();
    auto* edit = qobject_cast<QLineEdit*>(list->ItemControl());
    ASSERT_NE(edit, nullptr) << "no editor on the value";
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    QTest::qWait(200);
    Pump();
  }

  // The part's program saved from the palette (its node, Save G-Code to File) for the
  // control the job's tool set names; its text, or nothing after a refusal box.
  std::optional<std::string> SaveProgram(const char* control, const fs::path& file) {
    store->GetToolSet()->SetPropertyByName("CAM_CNCControl", Variant(control));
    Dlg().OnCommand(ncpanel::cmd::kRefresh);
    Pump();
    Dlg().SelectNodeItem(Dlg().Tree()->topLevelItem(0));
    Pump();
    auto dialogs = std::make_shared<ui::RecordingFileDialogs>();
    ui::ScopedFileDialogs scoped(dialogs);
    dialogs->QueueAnswer(file.string());
    messages->Clear();
    Dlg().OnSaveGCodeToFile();
    Pump();
    if (!fs::is_regular_file(file)) return std::nullopt;
    return files::ReadFile(file);
  }
  // The program read back by the interpreter; nothing when rs274 is missing here (a failure
  // under CI).
  std::optional<machining::Rs274Run> ReadBack(const fs::path& program) {
    std::map<int, double> tools;
    for (int t = 1; t <= 20; ++t) tools[t] = 1;
    machining::Rs274Run run = machining::RunRs274(program, tools);
    if (!run.available) {
      if (std::getenv("CI")) ADD_FAILURE() << "rs274 (Debian package linuxcnc-uspace) is missing";
      return std::nullopt;
    }
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    return run;
  }

  QTimer closer;
  hostwin::ViewWidget* view = nullptr;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
};

// The whole job with the finished piece on either side of the cut. The part-off is first
// picked 5 mm off and its face then typed in the palette, which shows and takes the face the
// piece keeps, not the blade's Z. The blade, 3 wide, cuts through to the axis on the bar's
// side of the face, so the piece comes out at its drawn length.
TEST_F(WindowLathe, PartOffKeepsThePartAtItsDrawnLengthOnEitherSideMadeInTheWindow) {
  const struct {
    double picked, face;
    bool pieceOnRight;
    const char* name;
  } cases[] = {{20, 15, true, "piece Z 15..100, bar held at Z 0"},
               {80, 85, false, "piece Z 0..85, bar held at Z 100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) NewJob();
    if (HasFatalFailure()) return;
    WholeJob(c.picked, c.pieceOnRight);
    if (HasFatalFailure()) return;
    Shot(std::string("lathe-job-") + (c.pieceOnRight ? "right" : "left"));
    auto partOff = LastOperation();
    ASSERT_TRUE(partOff);
    // The click's pixel holds the face to the view's scale; the blade stands beside it.
    const double pixel = view->View()->Scale();
    const double blade = partOff->GetPropertyByName("CAM_ZPartOff").ToDouble();
    const double picked = c.pieceOnRight ? blade + kBladeWidth : blade - kBladeWidth;
    EXPECT_NEAR(picked, c.picked, pixel);
    // Opened in the palette, the part-off shows the picked face; the face typed there is
    // the one the piece keeps.
    SelectInPalette(partOff->ID());
    EXPECT_NEAR(std::stod(Shown("CAM_ZPartOff")), picked, kTolerance) << Shown("CAM_ZPartOff");
    TypeInThePane("CAM_ZPartOff", std::to_string(static_cast<int>(c.face)));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(messages->Boxes().empty()) << Boxes();
    partOff = LastOperation();
    const double typedBlade = c.pieceOnRight ? c.face - kBladeWidth : c.face + kBladeWidth;
    EXPECT_NEAR(partOff->GetPropertyByName("CAM_ZPartOff").ToDouble(), typedBlade, kTolerance);
    SelectInPalette(partOff->ID());
    EXPECT_NEAR(std::stod(Shown("CAM_ZPartOff")), c.face, kTolerance) << "the face, not the blade's Z";

    const fs::path program = work / (std::string("shaft-") + (c.pieceOnRight ? "right" : "left") + ".ngc");
    const auto text = SaveProgram("LINUXCNC-LATHE", program);
    ASSERT_TRUE(text) << Boxes();
    const auto run = ReadBack(program);
    if (HasFailure() || !run) return;
    // The blade's moves, judged from the tool-change position where the program starts.
    std::vector<oracle::LatheMove> blade5;
    {
      const auto changes = ToolChangesOfCanon(run->canon);
      ASSERT_EQ(changes.size(), 4u) << run->canon;
      // The part-off is the last tool's work: its moves follow the last CHANGE_TOOL.
      const size_t last = run->canon.rfind("CHANGE_TOOL(5)");
      ASSERT_NE(last, std::string::npos);
      blade5 = oracle::ReadLatheCanon(run->canon.substr(last), kToolChangeZ, kToolChangeRadius);
    }
    std::vector<oracle::LatheMove> cuts;
    double lowest = 1e300;
    for (const auto& m : blade5) {
      if (m.rapid || m.arc) continue;
      cuts.push_back(m);
      lowest = std::min(lowest, m.y1);
    }
    ASSERT_FALSE(cuts.empty());
    EXPECT_LE(lowest, kTolerance) << "through to the axis";
    // Its face on the piece's side stands on the typed face: the piece is as drawn.
    for (const auto& m : cuts)
      EXPECT_NEAR(c.pieceOnRight ? m.x1 + kBladeWidth : m.x1, c.face, kTolerance);
    // The stock at the cut: the bar's radius at Z 15, the turned radius at Z 85.
    const double r = c.pieceOnRight ? kBarRadius : kTurnRadius;
    const oracle::Ring piece = c.pieceOnRight
                                   ? oracle::Ring{{c.face, 0}, {kBarLength, 0}, {kBarLength, r}, {c.face, r}}
                                   : oracle::Ring{{0, 0}, {c.face, 0}, {c.face, r}, {0, r}};
    std::vector<std::pair<double, double>> reach;
    const double beside = c.pieceOnRight ? c.face - 0.05 : c.face + 0.05;
    for (double y = 0.5; y < r; y += 0.5) reach.emplace_back(beside, y);
    const oracle::Blade bladeShape{.width = kBladeWidth, .radius = 0, .turn = true, .body = 1};
    const auto v = oracle::JudgeBlade(blade5, bladeShape, piece, reach, 1e-3, 1e-3);
    EXPECT_FALSE(v.gouge || v.rapidInside || v.unreached || v.nonFinite) << v.Describe();

  }
}

// The same job written for each shipped lathe control from the window: every tool change
// happens at the machine page's tool-change position, clear of the Ø40 bar by more than the
// blade's reach, never where the last operation ended beside the stock.
TEST_F(WindowLathe, EveryToolChangeHappensAtTheToolChangePositionMadeInTheWindow) {
  WholeJob(15, true);
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("LINUXCNC-LATHE ToolChangePosition");
    const fs::path program = work / "shaft.ngc";
    const auto text = SaveProgram("LINUXCNC-LATHE", program);
    ASSERT_TRUE(text) << Boxes();
    EXPECT_EQ(text->find("G28"), std::string::npos) << "the interpreter's own G28 point is not set up";
    const auto run = ReadBack(program);
    if (run) {
      const auto changes = ToolChangesOfCanon(run->canon);
      ASSERT_EQ(changes.size(), 4u) << run->canon;
      for (const auto& c : changes) {
        SCOPED_TRACE("T" + std::to_string(c.tool));
        EXPECT_NEAR(c.z, kToolChangeZ, kTolerance);
        EXPECT_NEAR(c.radius, kToolChangeRadius, kTolerance);
        EXPECT_GE(c.radius - kBarRadius, kBladeReach) << "clear of the bar by the blade's reach";
      }
    }
  }
  {
    // FANUC-LATHE returns to its reference point through the same position before each tool
    // that follows another's work.
    SCOPED_TRACE("FANUC-LATHE ToolChangePosition");
    const auto text = SaveProgram("FANUC-LATHE", work / "shaft.nc");
    ASSERT_TRUE(text) << Boxes();
    std::istringstream in(*text);
    std::string line, previous;
    int tools = 0;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '(') continue;
      if (line.find(" T0") != std::string::npos) {
        ++tools;
        if (tools > 1) {
          EXPECT_NE(previous.find("G28 X200. Z100."), std::string::npos) << line;
        }
      }
      previous = line;
    }
    EXPECT_EQ(tools, 4);
  }
}

// A tool-change position the user moves in onto the work on the machine page (CNC Setup,
// home position radius 50: X100, only 30 above the bar, where the blade standing 60 out of
// the turret reaches into it) makes no program: the Save says why, naming the position, the
// blank and the tool, and writes no file. Moved back clear, the program is written again.
TEST_F(WindowLathe, AToolChangePositionWithinTheBladesReachOfTheBarIsRefused) {
  WholeJob(15, true);
  if (HasFatalFailure()) return;
  const auto setHome = [&](double radius) {
    auto tool = std::make_shared<host::Tool>(host::Application::Instance(), 7, 0,
                                             host::CommandInfo{}, nullptr);
    tool->Properties().Add("CAM_CNCControl", Variant("LINUXCNC-LATHE"));
    ncsetup::CncSetupSheet* sheet = ncsetup::cncCreate(window.get(), tool, nullptr);
    ASSERT_NE(sheet, nullptr);
    auto* home = qobject_cast<QLineEdit*>(common::FindControl(sheet, 1053));
    ASSERT_NE(home, nullptr);
    home->setText(QString::number(radius));
    emit home->editingFinished();
    sheet->accept();
    Pump();
  };
  setHome(50);
  if (HasFatalFailure()) return;
  const fs::path program = work / "refused.ngc";
  EXPECT_FALSE(SaveProgram("LINUXCNC-LATHE", program)) << "a program with the turret in the work";
  ASSERT_EQ(messages->Boxes().size(), 1u) << Boxes();
  const std::string said = messages->Boxes()[0].request.text;
  for (const char* part : {"tool-change position X100 Z100", "Z 0 to 100", "diameter 40",
                           "reach 60", "T5", "\"Cut-off blade\""})
    EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
  EXPECT_FALSE(fs::exists(program));

  setHome(kToolChangeRadius);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(SaveProgram("LINUXCNC-LATHE", program)) << Boxes();
}

}  // namespace
