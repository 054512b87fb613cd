// The lathe region commands end to end with kcam-host's components, on the bar
// (0, 0)-(100, 25): a scripted run grooves G (40, 30)-(40, 20)-(50, 20)-(50, 30) with the
// blade T2 (width 3, corner radius 0.2), or turns T (40, 30)-(40, 15)-(110, 15) with T1
// (nose radius 0.8), and saves the drawing; `kcam gcode --control LINUXCNC-LATHE` writes
// the program, LinuxCNC's interpreter reads it back, and the blade or nose check judges
// the moves: no gouge of the stock the operation leaves, the region reached.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>

#include "BladeOracle.h"
#include "Components.h"
#include "GrooveDriver.h"
#include "TurningDriver.h"
#include "Controls.h"
#include "HostBuilders.h"
#include "NcOpDialogs.h"
#include "Nodes.h"
#include "OperationKinds.h"
#include "Files.h"
#include "GCGenerator.h"
#include "JobConsistency.h"
#include "KcamRun.h"
#include "LatheOracle.h"
#include "MachiningOracle.h"
#include "NoGhostChecks.h"

namespace {

using namespace kcamtest;
using groovecmd::testing::GrooveTest;
using turncmd::testing::TurningTest;
using host::Point3;

constexpr double kBladeWidth = 3, kCornerRadius = 0.2;
constexpr double kGrooveX0 = 40, kGrooveX1 = 50, kGrooveBottom = 20, kBarTop = 25;
// Reach points keep this far from the groove's walls and bottom, where the corner radius
// leaves its fillet.
constexpr double kCornerBand = kCornerRadius + 0.1;
constexpr int kToolTableSize = 20;
constexpr double kToolTableDiameter = 1.6;

// The window components' panels need the process's one application object.
void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "kcam-lathe-commands";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// A command's fixture with the window's components: the real engines, setup object and
// palette site.
template <class Fixture>
class WithComponents : public Fixture {
 public:
  void SetUp() override {
    EnsureQtApplication();
    kcamhost::RegisterComponents();
    Fixture::SetUp();
    this->setup_.reset();  // the real setup object, panel and keyboard hook
  }
  // The command run on a profile drawn before: a click on it at `pick`, the region clicked at
  // `region`, Finish; Undo and Redo of it then leave no ghost.
  void ExpectNoGhostOfARegion(const char* path, const Point3& pick, const Point3& region) {
    noghost::ExpectUndoneAndRedoneWithoutGhost(
        this->Dwg(), *this->store_, Scratch(),
        [&] {
          ASSERT_TRUE(this->host.Run(path));
          this->host.Click(pick);
          this->host.Move(region);
          this->host.Click(region);
          ASSERT_TRUE(this->Menu("Finish"));
          this->Menu("Cancel");
        },
        [&] { return this->LogText(); });
  }
};
using GrooveCommandApp = WithComponents<GrooveTest>;
using TurningCommandApp = WithComponents<TurningTest>;

// The run of a saved drawing's program: kcam writes it, rs274 reads it back.
struct ProgramRun {
  std::string text;
  machining::Rs274Run read;
};

// Writes and reads the program; nothing when rs274 is missing (the caller skips, or fails
// under CI).
std::optional<ProgramRun> RunProgram(const fs::path& drawing, const std::string& name) {
  const fs::path program = Scratch() / (name + ".ngc");
  const Result run = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC-LATHE -o " + Quote(program));
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<int, double> tools;
  for (int n = 1; n <= kToolTableSize; ++n) tools[n] = kToolTableDiameter;
  ProgramRun out{files::ReadFile(program), machining::RunRs274(program, tools)};
  if (!out.read.available) return std::nullopt;
  EXPECT_EQ(out.read.status, 0) << out.read.messages;
  EXPECT_EQ(out.read.messages.find("rror"), std::string::npos) << out.read.messages;
  EXPECT_NE(out.read.canon.find("PROGRAM_END"), std::string::npos);
  return out;
}

#define SKIP_WITHOUT_RS274(run)                                                     \
  if (!(run)) {                                                                     \
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing"; \
    GTEST_SKIP() << "rs274 is not installed";                                       \
  }

// The points of the groove the blade must cover.
std::vector<std::pair<double, double>> GrooveReach() {
  std::vector<std::pair<double, double>> out;
  for (double x = kGrooveX0 + kCornerBand; x <= kGrooveX1 - kCornerBand; x += 0.1)
    for (double y = kGrooveBottom + kCornerBand; y < kBarTop; y += 0.1) out.emplace_back(x, y);
  return out;
}

TEST_F(GrooveCommandApp, TheGrooveIsCutAndTheProgramRunsInTheInterpreter) {
  PickGroove();
  ASSERT_EQ(Command().Step(), 2);
  const double sx = Entry("StartPointZ").ToDouble(), sy = Entry("StartPointX").ToDouble() / 2;
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1);
  ASSERT_TRUE(Menu("Cancel"));
  const fs::path drawing = Scratch() / "groove-command.kcd";
  ASSERT_TRUE(host.SaveDrawing(drawing));

  const auto run = RunProgram(drawing, "groove-command");
  SKIP_WITHOUT_RS274(run);
  EXPECT_NE(run->read.canon.find("CHANGE_TOOL(2)"), std::string::npos);

  const auto moves = oracle::ReadLatheCanon(run->read.canon, sx, sy);
  ASSERT_FALSE(moves.empty());
  const oracle::Ring left = {{0, 0}, {100, 0}, {100, kBarTop}, {kGrooveX1, kBarTop}, {kGrooveX1, kGrooveBottom},
                             {kGrooveX0, kGrooveBottom}, {kGrooveX0, kBarTop}, {0, kBarTop}};
  const oracle::Blade blade{.width = kBladeWidth, .radius = kCornerRadius, .turn = true, .body = 1};
  const auto v = oracle::JudgeBlade(moves, blade, left, GrooveReach(), 3e-3, 1e-3);
  EXPECT_FALSE(v.gouge || v.rapidInside || v.unreached || v.nonFinite) << v.Describe();
}

// A rectangular groove from x0 to x1 down to `floor`, cut through the command with the
// finish amount the entry holds (or `finish`), and the program as the interpreter reads it.
struct RectGroove {
  double x0, x1, floor;
};

std::optional<std::vector<oracle::LatheMove>> CutGrooveAndReadProgram(GrooveCommandApp& t, const RectGroove& g,
                                                                      std::optional<double> finish,
                                                                      const std::string& name) {
  t.AddPolyline({{g.x0, 30}, {g.x0, g.floor}, {g.x1, g.floor}, {g.x1, 30}}, "G");
  EXPECT_TRUE(t.host.Run(groovecmd::testing::kPath));
  t.host.Click(Point3{g.x0, (g.floor + kBarTop) / 2, 0});
  const Point3 inside{(g.x0 + g.x1) / 2, (g.floor + kBarTop) / 2, 0};
  t.host.Move(inside);
  t.host.Click(inside);
  EXPECT_EQ(t.Command().Step(), 2);
  if (finish) t.SetEntry("CAM_TurningFinishThickness", com::Variant(*finish));
  const double sx = t.Entry("StartPointZ").ToDouble(), sy = t.Entry("StartPointX").ToDouble() / 2;
  EXPECT_TRUE(t.Menu("Finish"));
  EXPECT_EQ(t.Operations(), 1) << ::testing::PrintToString(t.host.Entries("box"));
  EXPECT_TRUE(t.Menu("Cancel"));
  const fs::path drawing = Scratch() / (name + ".kcd");
  EXPECT_TRUE(t.host.SaveDrawing(drawing));
  const auto run = RunProgram(drawing, name);
  if (!run) return std::nullopt;
  return oracle::ReadLatheCanon(run->read.canon, sx, sy);
}

// The moves judged against the bar less the groove: no gouge, no rapid in the stock, the
// groove swept; and the blade's edges reach the drawn walls and floor. The program moves the
// low corner's centre, so the floor is reached where that centre stands a corner radius
// above it, and the walls where the blade's two corner centres stand a radius inside them.
void ExpectGrooveReachedAsDrawn(const std::vector<oracle::LatheMove>& moves, const RectGroove& g) {
  ASSERT_FALSE(moves.empty());
  const oracle::Ring left = {{0, 0},      {100, 0},      {100, kBarTop}, {g.x1, kBarTop},
                             {g.x1, g.floor}, {g.x0, g.floor}, {g.x0, kBarTop}, {0, kBarTop}};
  std::vector<std::pair<double, double>> reach;
  for (double x = g.x0 + kCornerBand; x <= g.x1 - kCornerBand; x += 0.1)
    for (double y = g.floor + kCornerBand; y < kBarTop; y += 0.1) reach.emplace_back(x, y);
  const oracle::Blade blade{.width = kBladeWidth, .radius = kCornerRadius, .turn = true, .body = 1};
  const auto v = oracle::JudgeBlade(moves, blade, left, reach, 3e-3, 1e-3);
  EXPECT_FALSE(v.gouge || v.rapidInside || v.unreached || v.nonFinite) << v.Describe();
  double lowest = 1e300, leftmost = 1e300, rightmost = -1e300;
  for (const auto& m : moves) {
    if (m.rapid) continue;
    lowest = std::min({lowest, m.y0, m.y1});
    leftmost = std::min({leftmost, m.x0, m.x1});
    rightmost = std::max({rightmost, m.x0, m.x1});
  }
  EXPECT_NEAR(lowest - kCornerRadius, g.floor, 1e-3) << "the blade's edge on the floor";
  EXPECT_NEAR(leftmost - kCornerRadius, g.x0, 1e-3) << "the blade's side on the low wall";
  EXPECT_NEAR(rightmost + kBladeWidth - kCornerRadius, g.x1, 1e-3) << "the blade's side on the high wall";
}

// A groove exactly as wide as the blade, 2.5 deep, with the finish amount the command
// offers: cut by plunging, the rough plunge the amount short of the floor and a finish
// plunge to it.
TEST_F(GrooveCommandApp, BladeWideGrooveWithTheOfferedFinishIsPlungedToItsFloor) {
  const RectGroove g{60, 60 + kBladeWidth, kBarTop - 2.5};
  const auto moves = CutGrooveAndReadProgram(*this, g, std::nullopt, "blade-wide-groove");
  if (HasFatalFailure()) return;
  SKIP_WITHOUT_RS274(moves);
  ExpectGrooveReachedAsDrawn(*moves, g);
  auto op = Store().GetBlockSetByInd(0);
  ASSERT_TRUE(op);
  EXPECT_GT(op->GetPropertyByName("CAM_TurningFinishThickness").ToDouble(), 0) << "a finish amount was kept";
  // Every feed stands at the one place across the groove.
  for (const auto& m : *moves)
    if (!m.rapid) {
      EXPECT_NEAR(m.x0, g.x0 + kCornerRadius, 1e-3);
    }
}

// A groove narrower than the blade says so, and the Finish it refuses keeps the picks.
TEST_F(GrooveCommandApp, AGrooveNarrowerThanTheBladeSaysSoAndKeepsThePicks) {
  AddPolyline({{60, 30}, {60, 22.5}, {62.5, 22.5}, {62.5, 30}}, "G");
  ASSERT_TRUE(host.Run(groovecmd::testing::kPath));
  host.Click(Point3{60, 23.5, 0});
  host.Move(Point3{61.25, 23.5, 0});
  host.Click(Point3{61.25, 23.5, 0});
  ASSERT_EQ(Command().Step(), 2);
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(Operations(), 0);
  EXPECT_EQ(Command().Step(), 2) << "the picks are kept for the next Finish";
  const auto boxes = host.Entries("box");
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
    return b.find("the groove is narrower than the blade") != std::string::npos;
  })) << ::testing::PrintToString(boxes);
}

// A 5 mm groove down to Ø21 with no finish amount: the blade's edges reach its walls and
// its floor. (The program's X21.4 and its plunges 0.2 inside the walls are the positions of
// the low corner's centre, 0.2 from the cutting edge.)
TEST_F(GrooveCommandApp, AFiveMillimetreGrooveWithNoFinishIsCutToItsDrawnWallsAndFloor) {
  const RectGroove g{60, 65, 10.5};
  const auto moves = CutGrooveAndReadProgram(*this, g, 0.0, "five-mm-groove");
  if (HasFatalFailure()) return;
  SKIP_WITHOUT_RS274(moves);
  ExpectGrooveReachedAsDrawn(*moves, g);
  auto op = Store().GetBlockSetByInd(0);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetPropertyByName("CAM_TurningFinishThickness").ToDouble(), 0);
}

// F1 asks the help router for the running command's help by this number.
TEST_F(GrooveCommandApp, WhileItRunsTheSetupObjectsKeyboardHookNamesTheTool) {
  ASSERT_TRUE(host.App().Tools().Find("&CAM|&Functions|Lathe &Groove"));
  ASSERT_TRUE(host.Run("&CAM|&Functions|Lathe &Groove"));
  ASSERT_TRUE(Command().Running());
  EXPECT_EQ(opdialogs::CurrentCamCommandId(), Tool().ID());
  host.Escape();
  EXPECT_EQ(opdialogs::CurrentCamCommandId(), 0);
}

TEST_F(TurningCommandApp, WhileItRunsTheSetupObjectsKeyboardHookNamesTheTool) {
  ASSERT_TRUE(host.Run(turncmd::testing::kPath));
  ASSERT_TRUE(Command().Running());
  EXPECT_EQ(opdialogs::CurrentCamCommandId(), Tool().ID());
  host.Escape();
  EXPECT_EQ(opdialogs::CurrentCamCommandId(), 0);
}

constexpr double kNoseRadius = 0.8;
constexpr double kSemiFinishFeed = 80;

// The points of T's lines inside the bar the nose must come near, less 1.5 r at the
// corners where a round nose leaves its fillet.
std::vector<std::pair<double, double>> ProfileTarget() {
  const std::pair<std::pair<double, double>, std::pair<double, double>> lines[] = {{{40, 25}, {40, 15}},
                                                                                  {{40, 15}, {100, 15}}};
  std::vector<std::pair<double, double>> out;
  for (const auto& [a, b] : lines) {
    const double len = std::hypot(b.first - a.first, b.second - a.second);
    for (double t = 0; t <= 1; t += 0.05)
      if (t * len >= 1.5 * kNoseRadius && (1 - t) * len >= 1.5 * kNoseRadius)
        out.emplace_back(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
  }
  return out;
}

// An operation opened again in the palette shows, and takes, the side the user picked:
// the outside of a profile drawn towards the face reads "External", though the operation
// stores the side of the profile's run ("Internal"); asking for the inside stores the other
// run side, and the operation then machines inside the profile.
TEST_F(TurningCommandApp, TheOperationOpenedAgainShowsTheDirectionPicked) {
  AddPolyline({{110, 15}, {40, 15}, {40, 30}}, "T");
  ASSERT_TRUE(host.Run(turncmd::testing::kPath));
  host.Click(Point3{40, 20, 0});
  ASSERT_EQ(Command().Step(), 1) << LogText();
  host.Move(Point3{70, 20, 0});
  host.Click(Point3{70, 20, 0});
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1) << LogText();
  ASSERT_TRUE(Menu("Cancel"));
  auto op = Store().GetBlockSetByInd(0);
  ASSERT_TRUE(op);
  ASSERT_EQ(op->GetPropertyByName("CAM_TurningDirection").ToString(), "Internal");
  ncpanel::CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  const common::StringArray keys{"CAM_TurningDirection"};
  common::StringArray shown;
  node.GetProps(&keys, &shown);
  EXPECT_EQ(shown, common::StringArray{"External"});
  for (const auto& [picked, stored] : {std::pair{"Internal", "External"}, {"External", "Internal"}}) {
    SCOPED_TRACE(picked);
    const common::StringArray texts{picked};
    ASSERT_TRUE(node.PutProps(&keys, &texts, 1));
    EXPECT_EQ(op->GetPropertyByName("CAM_TurningDirection").ToString(), stored);
    node.GetProps(&keys, &shown);
    EXPECT_EQ(shown, common::StringArray{picked});
  }
}

TEST_F(TurningCommandApp, TheProfileIsTurnedWithTheSemiFinishFeedAndTheProgramRunsInTheInterpreter) {
  PickTurning();
  ASSERT_EQ(Command().Step(), 2) << LogText();
  ASSERT_TRUE(host.EditProperty("CAM_TurningSemiFinishFeed", "80"));
  ASSERT_DOUBLE_EQ(Entry("CAM_TurningSemiFinishFeed").ToDouble(), kSemiFinishFeed);
  const double sx = Entry("StartPointZ").ToDouble(), sy = Entry("StartPointX").ToDouble() / 2;
  const double depth = Entry("Depth/Pass").ToDouble();
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1) << LogText();
  ASSERT_TRUE(Menu("Cancel"));
  const fs::path drawing = Scratch() / "turning-command.kcd";
  ASSERT_TRUE(host.SaveDrawing(drawing));

  const auto run = RunProgram(drawing, "turning-command");
  SKIP_WITHOUT_RS274(run);
  EXPECT_NE(run->read.canon.find("CHANGE_TOOL(1)"), std::string::npos);
  // The semi-finish pass's first feed move carries the feed set in the property display.
  const size_t f80 = run->text.find("F80.");
  ASSERT_NE(f80, std::string::npos) << run->text;
  const size_t lineStart = run->text.rfind('\n', f80) + 1;
  const std::string line = run->text.substr(lineStart, run->text.find('\n', f80) - lineStart);
  EXPECT_NE(line.find("G01"), std::string::npos) << line;

  const auto moves = oracle::ReadLatheCanon(run->read.canon, sx, sy);
  ASSERT_GT(moves.size(), 10u);
  const oracle::Ring finished = {{0, 0}, {100, 0}, {100, 15}, {40, 15}, {40, kBarTop}, {0, kBarTop}};
  const oracle::Ring stock = {{0, 0}, {100, 0}, {100, kBarTop}, {0, kBarTop}};
  const double margin = std::max(depth, kNoseRadius + 1e-4);
  const auto v = oracle::JudgeLathe(moves, kNoseRadius, finished, stock, margin, ProfileTarget(), 0.0);
  EXPECT_FALSE(v.gouge || v.outsideStock || v.unreached) << v.Describe();
}

// ---- the setup sheet from the command's local menu, on empty values

// Control ids of the sheet: OK, the General page's name and work offset, the Feed / Speed
// page's feed, speed, finish feed and finish speed.
constexpr int kSheetOk = 1, kNameField = 250, kOffsetList = 345, kFeedField = 243, kSpeedField = 242,
              kFinishFeedField = 246, kFinishSpeedField = 101;

// The sheet the local menu's `caption` opens: `act` sees it and says whether to press OK.
// False when no sheet showed.
bool ChooseSetup(lathecmd::testing::RegionCommandTest& test, const std::string& caption,
                 const std::function<bool(common::CNewPropSheet&)>& act) {
  bool shown = false;
  opdialogs::SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
    shown = true;
    if (act(sheet))
      qobject_cast<QPushButton*>(common::FindControl(&sheet, kSheetOk))->click();
    else
      sheet.reject();
  });
  test.Menu(caption);
  opdialogs::SetOperationSheetHook({});
  return shown;
}

template <class W = QLineEdit>
W* SheetControl(common::CNewPropSheet& sheet, int page, int id) {
  sheet.SetActivePage(page);
  QApplication::processEvents();
  return qobject_cast<W*>(common::FindControl(sheet.GetPage(page), id));
}

// The blade has no cutting data: the command's feed and speed entries keep the engine's,
// which the groove is written with. The sheet opens on them, shows them and keeps them,
// whether cancelled or confirmed, and the drawing is as it was. A feed and a speed typed
// there reach the entries, and Finish then makes the groove.
TEST_F(GrooveCommandApp, GrooveSetupOpensOnABladeWithoutCuttingDataAndShowsTheEnginesFeeds) {
  auto blade = toolSet_->GetToolByPosition(groovecmd::testing::kGrooveTool);
  blade->GetGraphic()->Properties().Remove("Feed");
  blade->GetGraphic()->Properties().Remove("Speed");
  PickGroove();
  ASSERT_EQ(Command().Step(), 2);
  const std::string before = host::testing::Snapshot(*d_);
  const char* entries[] = {"Feed", "Speed", "CAM_TurningFinishFeed", "CAM_TurningFinishSpeed"};
  std::map<std::string, double> engines;
  for (const char* entry : entries) {
    ASSERT_TRUE(Entry(entry).IsNumeric()) << entry;
    engines[entry] = Entry(entry).ToDouble();
    EXPECT_GT(engines[entry], 0) << entry;
  }
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ASSERT_TRUE(ChooseSetup(*this, "Groove Setup", [&](common::CNewPropSheet& sheet) {
      const int feedPage = sheet.GetPageCount() - 1;
      EXPECT_DOUBLE_EQ(SheetControl(sheet, feedPage, kFeedField)->text().toDouble(), engines["Feed"]);
      EXPECT_DOUBLE_EQ(SheetControl(sheet, feedPage, kSpeedField)->text().toDouble(), engines["Speed"]);
      return ok;
    }));
    EXPECT_TRUE(host.Entries("box").empty()) << LogText();
    for (const char* entry : entries) EXPECT_DOUBLE_EQ(Entry(entry).ToDouble(), engines[entry]) << entry;
    EXPECT_EQ(host::testing::Snapshot(*d_), before);
  }
  ASSERT_TRUE(ChooseSetup(*this, "Groove Setup", [&](common::CNewPropSheet& sheet) {
    const int feedPage = sheet.GetPageCount() - 1;
    for (const auto& [id, text] : {std::pair{kFeedField, "40"}, std::pair{kSpeedField, "600"},
                                   std::pair{kFinishFeedField, "30"}, std::pair{kFinishSpeedField, "700"}}) {
      QLineEdit* field = SheetControl(sheet, feedPage, id);
      field->setText(text);
      emit field->textEdited(field->text());
    }
    return true;
  }));
  EXPECT_DOUBLE_EQ(Entry("Feed").ToDouble(), 40);
  EXPECT_DOUBLE_EQ(Entry("CAM_TurningFinishSpeed").ToDouble(), 700);
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(Operations(), 1) << LogText();
}

// With an operation selected that was never named nor given a work offset, the command
// takes both empty; the sheet shows them empty, and OK with a feed typed writes that feed
// and keeps the name and the offset empty.
TEST_F(TurningCommandApp, TurningSetupOpensWithAnUnnamedOperationSelected) {
  PickTurning();
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1) << LogText();
  host.Escape();
  auto made = Store().GetBlockSetByInd(0);
  ASSERT_NE(made, nullptr);
  made->GetGraphic()->Properties().Remove("OperationGroupName");
  made->GetGraphic()->Properties().Remove("CAM_OperationWorkCoordOffset");
  ASSERT_TRUE(Store().SelectBlockSetByID(made->ID(), com::Variant(int32_t{1})));
  ASSERT_TRUE(host.Run(turncmd::testing::kPath));
  ASSERT_TRUE(Entry("CAM_OperationWorkCoordOffset").IsEmpty());
  const std::string before = host::testing::Snapshot(*d_);
  ASSERT_TRUE(ChooseSetup(*this, "Turning Setup", [&](common::CNewPropSheet& sheet) {
    EXPECT_EQ(SheetControl(sheet, 0, kNameField)->text(), "");
    EXPECT_EQ(SheetControl<QComboBox>(sheet, 0, kOffsetList)->currentIndex(), -1);
    QLineEdit* feed = SheetControl(sheet, sheet.GetPageCount() - 1, kFeedField);
    feed->setText("150");
    emit feed->textEdited(feed->text());
    return true;
  }));
  EXPECT_TRUE(host.Entries("box").empty()) << LogText();
  EXPECT_DOUBLE_EQ(Entry("Feed").ToDouble(), 150);
  EXPECT_TRUE(Entry("OperationGroupName").IsEmpty());
  EXPECT_TRUE(Entry("CAM_OperationWorkCoordOffset").IsEmpty());
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

// A groove or a turned profile made, taken back by Undo and brought back by Redo leaves no
// ghost operation, removed material or graphic, in the job, its counter or the saved file.
// The profile is drawn first: it is the user's, not the command's.
TEST_F(GrooveCommandApp, NoGhostWhenAGrooveIsUndoneAndRedone) {
  AddG();
  ExpectNoGhostOfARegion(groovecmd::testing::kPath, {40, 22, 0}, {45, 22.5, 0});
}

TEST_F(TurningCommandApp, NoGhostWhenATurnedProfileIsUndoneAndRedone) {
  AddT();
  ExpectNoGhostOfARegion(turncmd::testing::kPath, {40, 20, 0}, {70, 20, 0});
}

// Random runs of grooves, Undo, Redo and the removal of an operation on the lathe job: after
// every step the drawing and its file hold only what the job holds, and the program the
// window's G-code Save builds is the program `kcam gcode` writes of the saved drawing.
TEST_F(GrooveCommandApp, NoOrphanAfterRandomRunsOfGroovesUndoRedoAndDelete) {
  constexpr int kSteps = 10;
  const fs::path saved = Scratch() / "lathe-random.kcd";
  int made = 0, compared = 0;
  for (unsigned seed : {1u, 2u}) {
    std::mt19937 random(seed);
    for (int step = 0; step < kSteps; ++step) {
      const int choice = static_cast<int>(random() % 5);
      std::string what;
      if (choice <= 1) {
        what = "groove";
        const int32_t before = store_->GetBlockSetsCount();
        PickGroove();
        Menu("Finish");
        Menu("Cancel");
        made += store_->GetBlockSetsCount() - before;
      } else if (choice == 2) {
        what = "undo";
        Dwg().Undo();
      } else if (choice == 3) {
        what = "redo";
        Dwg().Redo();
      } else if (store_->GetBlockSetsCount() > 0) {
        what = "delete";
        store_->RemoveBlockSetByID(
            store_->GetBlockSetByInd(static_cast<int32_t>(random() % store_->GetBlockSetsCount()))->ID());
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what);
      EXPECT_EQ(jobstore::JobOrphansLine(Dwg()), "");
      Dwg().Save(saved);
      EXPECT_EQ(jobstore::JobOrphansLine(*host::OpenDrawing(saved)), "");
    }
    if (store_->GetBlockSetsCount() == 0) continue;
    auto generator = com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    const auto window = ncpostgen::BuildRegeneratedJobGCode(store_, generator, false);
    ASSERT_TRUE(window.ok) << window.error;
    Dwg().Save(saved);
    const Result cli = Kcam("gcode " + Quote(saved));
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(cli.out, window.text) << "seed " << seed;
    ++compared;
  }
  EXPECT_GT(made, 0) << "no groove was made";
  EXPECT_GT(compared, 0) << "no run ended with an operation";
}

}  // namespace
