// The path, pocket and text milling commands with everything kcam-host registers (the real
// setup object and its sheets, the engines and the palette's site; the tie servers
// recorded): on an 80 x 50 rectangle with a round island of radius 8 and the text "KC"
// beside it, a scripted run mills the rectangle's path with a lead-in, pockets the
// rectangle around the island with the depth typed on the "Pocket Milling Setup" sheet and
// engraves the text, then saves. `kcam gcode --control LINUXCNC` writes the program and
// LinuxCNC's interpreter reads it back: the three operations come in the order they were
// made, the path's moves are its stored toolpath, the pocket clears the rectangle around
// the island to its depth, and the engraving cuts only between its clear plane and its
// depth. Side milling on a rectangle around a round boss, with an out segment on the
// rectangle's lower side and the stepover typed on the "Side Milling Setup" sheet, cuts to
// its depth without touching the boss or the walls beside the open stretch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Application.h"
#include "CommandTestApp.h"
#include "Components.h"
#include "Controls.h"
#include "EntryPoint.h"
#include "FanucModal.h"
#include "HostBuilders.h"
#include "JoinTies.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "OperationJob.h"
#include "OperationKinds.h"
#include "ProgramJudge.h"
#include "PropertySheet.h"
#include "RecordingTieServer.h"
#include "ScopedConfigDir.h"
#include "ScriptedHost.h"
#include "SideMillCmd.h"
#include "TextPicks.h"
#include "TrajectoryGraphic.h"
#include "TravelOracle.h"

namespace {

using namespace kcamtest;
using com::Variant;
using host::Point3;

inline constexpr const char* kPathMilling = "&CAM|&Functions|Path &Milling";
inline constexpr const char* kPocketMilling = "&CAM|&Functions|&Pocket Milling";
inline constexpr const char* kTextMilling = "&CAM|&Functions|Te&xt Milling";
inline constexpr const char* kSideMilling = "&CAM|&Functions|&Side Milling";
inline constexpr const char* kCommands[] = {"NcMillingCmd.WFMillingTool", "NcPocketMillCmd.WFPocketTool",
                                            "NcTextMillCmd.WFMillTextTool", sidemillcmd::kProgId};
// The Z Parameters page of the sheet, its depth field and the sheet's OK button.
inline constexpr int kZPage = 1, kDepthField = 270, kOkButton = 1;

// A setup sheet answered as a user would: `value` typed into one field of one page, then
// OK. `typed` tells the test that the field was there.
std::function<void(common::CNewPropSheet&)> TypeThenOk(int page, int field, double value, bool& typed) {
  return [page, field, value, &typed](common::CNewPropSheet& sheet) {
    sheet.SetActivePage(page);
    auto* edit = commandtest::ControlOf<QLineEdit>(sheet.GetPage(page), field);
    auto* ok = commandtest::ControlOf<QPushButton>(&sheet, kOkButton);
    if (!edit || !ok) return sheet.reject();
    edit->setFocus();
    edit->selectAll();
    const QString text = QString::number(value);
    edit->setText(text);
    emit edit->textEdited(text);
    typed = true;
    ok->click();
  };
}
inline constexpr double kPixel = 0.2;
inline constexpr double kIslandRadius = 8, kToolDiameter = 10;
inline constexpr double kPathDepth = -2, kPocketDepth = -4, kTextDepth = -1;
inline constexpr Point3 kOnRectangle{0, 25, 0}, kOnIsland{40 + kIslandRadius, 25, 0}, kMenuAt{60, 40, 0};

// The program's moves of one operation follow its stored toolpath: rapids bring the tool
// to the toolpath's start (none when it stands there), then each move of the program is
// the toolpath's next move, of the same kind, ending where it ends (and an arc about the
// same centre, turning the same way) within 1e-4; nothing follows.
void ExpectMovesFollowToolpath(const std::vector<machining::Move>& program, const geometry::Contour& toolpath) {
  constexpr double kWithin = 1e-4;
  const std::vector<machining::Move> wanted = machining::MovesOfToolpath(toolpath);
  ASSERT_FALSE(wanted.empty());
  auto near = [](double a, double b) { return std::fabs(a - b) <= kWithin; };
  auto endsAt = [&](const machining::Move& m, double x, double y, double z) {
    return near(m.x1, x) && near(m.y1, y) && near(m.z1, z);
  };
  const machining::Move& first = wanted.front();
  size_t k = 0;
  while (k < program.size() && !(near(program[k].x0, first.x0) && near(program[k].y0, first.y0) &&
                                 near(program[k].z0, first.z0))) {
    EXPECT_TRUE(program[k].rapid) << "a cut before the toolpath's start, to " << program[k].x1 << " "
                                  << program[k].y1 << " " << program[k].z1;
    ++k;
  }
  ASSERT_LT(k, program.size()) << "the program never reaches the toolpath's start";
  ASSERT_EQ(program.size() - k, wanted.size()) << "moves after the start against the toolpath's";
  for (size_t i = 0; i < wanted.size(); ++i, ++k) {
    const machining::Move& got = program[k];
    const machining::Move& want = wanted[i];
    EXPECT_TRUE(endsAt(got, want.x1, want.y1, want.z1))
        << "move " << i << " ends at " << got.x1 << " " << got.y1 << " " << got.z1 << ", not " << want.x1 << " "
        << want.y1 << " " << want.z1;
    EXPECT_EQ(got.rapid, want.rapid) << "move " << i;
    EXPECT_EQ(got.arc, want.arc) << "move " << i;
    if (got.arc && want.arc) {
      EXPECT_TRUE(near(got.cx, want.cx) && near(got.cy, want.cy)) << "move " << i << "'s centre";
      EXPECT_EQ(got.rot, want.rot) << "move " << i;
    }
  }
}

// Two programs of the same job for other controls move the same way: their motion blocks,
// read modally, have the same codes, end at the same points and turn about the same
// centres, to the programs' precision. Headers and the words around the moves may differ.
void ExpectSameMotions(const std::string& program, const std::string& other) {
  constexpr double kDigits = 1e-3;
  std::vector<int> numbers;
  const auto a = machining::ReadModally(program, numbers), b = machining::ReadModally(other, numbers);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size()) << "motion blocks";
  auto near = [](double u, double v) { return std::fabs(u - v) <= kDigits; };
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].g, b[i].g) << a[i].line << " | " << b[i].line;
    EXPECT_TRUE(near(a[i].x, b[i].x) && near(a[i].y, b[i].y) && near(a[i].z, b[i].z))
        << a[i].line << " | " << b[i].line;
    if (a[i].g == 2 || a[i].g == 3) {
      EXPECT_TRUE(near(a[i].cx, b[i].cx) && near(a[i].cy, b[i].cy)) << a[i].line << " | " << b[i].line;
    }
  }
}

// The stored toolpath of an operation, read from its "Trajectory" graphic.
geometry::Contour StoredToolpath(const jobstore::CAMBlockSetPtr& op) {
  geometry::Contour path;
  auto trajectory = op->GetGraphic()->Graphics().Find("Trajectory");
  EXPECT_TRUE(trajectory && enginekit::ReadTrajectoryGraphic(*trajectory, path)) << "no readable toolpath";
  return path;
}

// Two toolpaths have the same moves, each vertex (and arc centre) within `within`.
void ExpectSameToolpath(const geometry::Contour& now, const geometry::Contour& was, double within) {
  ASSERT_GT(was.NumSegm, 0);
  ASSERT_EQ(now.NumSegm, was.NumSegm) << "moves";
  auto near = [&](const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::fabs(p[0] - q[0]) <= within && std::fabs(p[1] - q[1]) <= within && std::fabs(p[2] - q[2]) <= within;
  };
  for (int32_t i = 0; i < was.NumSegm; ++i) {
    const auto &n = now.Segm[static_cast<size_t>(i)], &w = was.Segm[static_cast<size_t>(i)];
    EXPECT_EQ(n.SegType, w.SegType) << "move " << i;
    EXPECT_EQ(n.UpDown, w.UpDown) << "move " << i;
    EXPECT_TRUE(near(n.xyBeg, w.xyBeg) && near(n.xyEnd, w.xyEnd)) << "move " << i << " moved";
    if (!w.IsLine()) {
      EXPECT_TRUE(near(n.xyCent, w.xyCent)) << "move " << i << "'s centre moved";
    }
  }
}

// The engraving's moves: once the tool stands at its clear plane, every rapid stays at or
// above it and every cut between it and the depth, which the cuts reach.
void ExpectEngravingBetween(const std::vector<machining::Move>& moves, double clear, double depth) {
  auto first = std::find_if(moves.begin(), moves.end(), [&](const machining::Move& m) { return m.z1 >= clear - 1e-9; });
  ASSERT_NE(first, moves.end());
  double deepest = clear;
  int cuts = 0;
  for (auto m = first + 1; m != moves.end(); ++m) {
    if (m->rapid) {
      EXPECT_GE(std::min(m->z0, m->z1), clear - 1e-9) << "rapid to " << m->x1 << " " << m->y1;
    } else {
      ++cuts;
      EXPECT_LE(std::max(m->z0, m->z1), clear + 1e-9) << "cut to " << m->x1 << " " << m->y1;
      EXPECT_GE(std::min(m->z0, m->z1), depth - 1e-9) << "cut to " << m->x1 << " " << m->y1;
      deepest = std::min({deepest, m->z0, m->z1});
    }
  }
  EXPECT_GT(cuts, 10);
  EXPECT_NEAR(deepest, depth, 1e-9);
}

class MillingCommandsInHost : public ::testing::Test {
 protected:
  void SetUp() override {
    commandtest::App("kcamHostMillingCommandsTests");
    kcamhost::RegisterComponents();
    app = host::Application::Instance();
    drawing = app->NewDrawing();
    store = cmdkit::testing::BuildOperationJob(*drawing, {});
    host.RecordPaletteEvents();
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, kPixel, {50, 25, 0});
    for (const char* id : kCommands) host.Register(id);
  }
  void TearDown() override {
    opdialogs::SetOperationSheetHook(nullptr);
    opdialogs::DestroyOperationPanels();
    app->CloseDrawing(drawing);
  }

  host::ToolProperties& Props(const char* path) { return host.App().Tools().Find(path)->Properties(); }
  void Set(const char* path, const std::string& name, const Variant& v) {
    auto p = Props(path).Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  bool Menu(const std::string& caption) {
    return host.RightClick(kMenuAt).has_value() && host.ChooseLocalMenu(caption);
  }
  size_t Operations() const { return drawing->Graphics().Query("RegenMethod=CAM.Operation")->Live().size(); }

  // The rectangle's path from its left side with a lead-in; its stored toolpath.
  void MillPath(geometry::Contour& toolpath) {
    ASSERT_TRUE(host.Run(kPathMilling));
    Set(kPathMilling, "Depth", Variant(kPathDepth));
    Set(kPathMilling, "Depth/Pass", Variant(1.0));
    host.Click(kOnRectangle);
    ASSERT_TRUE(Menu("Add LeadIn"));
    ASSERT_TRUE(Menu("Finish"));
    ASSERT_EQ(Operations(), 1u) << ::testing::PrintToString(host.Entries("box"));
    host.Escape();
    auto path = store->GetSelectedBlockSet();
    ASSERT_TRUE(path);
    auto trajectory = path->GetGraphic()->Graphics().Find("Trajectory");
    ASSERT_TRUE(trajectory && enginekit::ReadTrajectoryGraphic(*trajectory, toolpath));
  }

  // The rectangle around the island, the depth typed on the setup sheet.
  void Pocket() {
    ASSERT_TRUE(host.Run(kPocketMilling));
    bool typed = false;
    opdialogs::SetOperationSheetHook(TypeThenOk(kZPage, kDepthField, -kPocketDepth, typed));
    ASSERT_TRUE(Menu("Pocket Milling Setup"));
    ASSERT_TRUE(typed) << "the pocket sheet has no depth field";
    EXPECT_DOUBLE_EQ(Props(kPocketMilling).Item("Depth")->Value().ToDouble(), kPocketDepth);
    Set(kPocketMilling, "Depth/Pass", Variant(2.0));
    Set(kPocketMilling, "CAM_MillOffsetAmount", Variant(4.0));
    host.Click(kOnRectangle);
    host.Click(kOnIsland);
    ASSERT_TRUE(Menu("Finish"));
    ASSERT_EQ(Operations(), 2u) << ::testing::PrintToString(host.Entries("box"));
    host.Escape();
    auto pocket = store->GetSelectedBlockSet();
    ASSERT_TRUE(pocket);
    EXPECT_DOUBLE_EQ(pocket->GetPropertyByName("FinalZDepth").ToDouble(), kPocketDepth);
  }

  // The text beside the pocket, engraved; its clear plane.
  void Engrave(const host::GraphicPtr& text, double& clear) {
    ASSERT_TRUE(host.Run(kTextMilling));
    Set(kTextMilling, "Depth", Variant(kTextDepth));
    host.Click(cmdkit::testing::OnLetter(text, kPixel));
    ASSERT_TRUE(Menu("Finish"));
    ASSERT_EQ(Operations(), 3u) << ::testing::PrintToString(host.Entries("box"));
    host.Escape();
    auto engraving = store->GetSelectedBlockSet();
    ASSERT_TRUE(engraving);
    clear = engraving->GetPropertyByName("ClearPlaneHeight").ToDouble();
  }

  // Settings the sheet or the palette write stay in a folder of the test's own.
  settings::ScopedConfigDir config;
  // The letters of texts from the shipped font, as the program lays them out.
  cmdkit::testing::TextLayout layout;
  host::testing::RecordingTieServer entryTies{cmdkit::kEntryTieProgId}, joinTies{cmdkit::kJoinTieProgId},
      sideTies{sidemillcmd::kSideTieProgId};
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
};

TEST_F(MillingCommandsInHost, PathPocketAndTextAreMilledInOrderAsTheInterpreterRunsThem) {
  auto& g = drawing->Graphics();
  host::testing::AddRectangle(g, 0, 0, 80, 50);
  host::testing::AddCircle(g, 40, 25, kIslandRadius);
  auto text = host::testing::AddText(g, "KC", 83, 21, 8);
  geometry::Contour pathToolpath;
  double textClear = 0;
  MillPath(pathToolpath);
  if (HasFatalFailure()) return;
  Pocket();
  if (HasFatalFailure()) return;
  Engrave(text, textClear);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(host.Entries("box").empty()) << ::testing::PrintToString(host.Entries("box"));
  const fs::path saved = Scratch() / "milling-commands-host.kcd";
  ASSERT_TRUE(host.SaveDrawing(saved));

  const fs::path program = Scratch() / "milling-commands-host.ngc";
  const Result r = Kcam("gcode " + Quote(saved) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, kToolDiameter}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  ASSERT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;

  // The operations in the order they were made, each from the comment naming its kind.
  const std::string written = files::ReadFile(program);
  const size_t path = written.find("( MILLING )"), pocket = written.find("( MILLING POCKET )"),
               engraving = written.find("( MILLING TEXT )");
  ASSERT_NE(path, std::string::npos) << written;
  ASSERT_NE(pocket, std::string::npos) << written;
  ASSERT_NE(engraving, std::string::npos) << written;
  EXPECT_LT(path, pocket);
  EXPECT_LT(pocket, engraving);
  const machining::TravelProgram travel = machining::TravelOfCanon(run.canon);
  ASSERT_EQ(travel.starts.size(), 3u) << run.canon;
  auto movesOf = [&](size_t op) { return hosttest::MovesOfOperation(travel, op); };

  {
    SCOPED_TRACE("path milling");
    ExpectMovesFollowToolpath(movesOf(0), pathToolpath);
  }
  {
    SCOPED_TRACE("pocket");
    machining::Job job = hosttest::ProgramJob(kToolDiameter / 2, kPocketDepth);
    machining::SetArea(job, machining::RectRing(0, 0, 80, 50), {machining::CircleRing(40, 25, kIslandRadius)}, false);
    const machining::Verdict v = machining::Judge(movesOf(1), job);
    EXPECT_TRUE(v.Clean()) << v.Describe();
  }
  {
    SCOPED_TRACE("engraving");
    ExpectEngravingBetween(movesOf(2), textClear, kTextDepth);
  }
}

// The sheet's Tool Path page and its stepover field.
inline constexpr int kToolPathPage = 2, kStepoverField = 310;
inline constexpr double kSideDepth = -4, kSideStepover = 4;

// The side milling of a 60 x 40 rectangle around a boss of radius 8: the depth typed in the
// properties, the stepover on the sheet, an out segment along the middle of the lower side.
TEST_F(MillingCommandsInHost, SideMillingCutsToItsDepthAroundTheBossAsTheInterpreterRunsIt) {
  constexpr double x0 = 20, y0 = 5, x1 = 80, y1 = 45, cx = 50, cy = 25;
  constexpr double outFrom = 40, outTo = 60;
  auto& g = drawing->Graphics();
  host::testing::AddRectangle(g, x0, y0, x1, y1);
  host::testing::AddCircle(g, cx, cy, kIslandRadius);
  ASSERT_TRUE(host.Run(kSideMilling));
  Set(kSideMilling, "Depth", Variant(kSideDepth));
  Set(kSideMilling, "Depth/Pass", Variant(2.0));
  bool typed = false;
  opdialogs::SetOperationSheetHook(TypeThenOk(kToolPathPage, kStepoverField, kSideStepover, typed));
  ASSERT_TRUE(Menu("Side Milling Setup"));
  ASSERT_TRUE(typed) << "the side milling sheet has no stepover field";
  EXPECT_DOUBLE_EQ(Props(kSideMilling).Item("CAM_MillOffsetAmount")->Value().ToDouble(), kSideStepover);
  host.Click({x0, cy, 0});
  host.Click({cx + kIslandRadius, cy, 0});
  // The out segment: its start, a point on the way, its end.
  host.Click({outFrom, y0, 0});
  host.Click({cx, y0, 0});
  host.Click({outTo, y0, 0});
  const auto live = drawing->Graphics().Live();
  ASSERT_EQ(std::count_if(live.begin(), live.end(), [](const host::GraphicPtr& b) { return b->Name() == "OutBorder"; }), 1);
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1u) << ::testing::PrintToString(host.Entries("box"));
  host.Escape();
  EXPECT_TRUE(host.Entries("box").empty()) << ::testing::PrintToString(host.Entries("box"));
  auto side = store->GetSelectedBlockSet();
  ASSERT_TRUE(side);
  EXPECT_DOUBLE_EQ(side->GetPropertyByName("FinalZDepth").ToDouble(), kSideDepth);
  EXPECT_DOUBLE_EQ(side->GetPropertyByName("CAM_MillOffsetAmount").ToDouble(), kSideStepover);
  const fs::path saved = Scratch() / "side-milling-host.kcd";
  ASSERT_TRUE(host.SaveDrawing(saved));
  const std::string savedBytes = files::ReadFile(saved);

  const fs::path program = Scratch() / "side-milling-host.ngc";
  const Result r = Kcam("gcode " + Quote(saved) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files::ReadFile(saved), savedBytes) << "writing the program changed the drawing file";

  // The FANUC program of the same drawing makes the same moves, and leaves the file alone too.
  const fs::path fanuc = Scratch() / "side-milling-host.nc";
  const Result f = Kcam("gcode " + Quote(saved) + " --control FANUC -o " + Quote(fanuc));
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_EQ(files::ReadFile(saved), savedBytes) << "writing the FANUC program changed the drawing file";
  ExpectSameMotions(files::ReadFile(program), files::ReadFile(fanuc));

  // Computing the operation again from its stored contours and parameters gives back the
  // toolpath Finish made, in the drawing and in the saved file opened again.
  const geometry::Contour made = StoredToolpath(side);
  ASSERT_TRUE(side->Update(true, false));
  ExpectSameToolpath(StoredToolpath(side), made, 1e-6);
  {
    auto reopened = app->OpenDrawing(saved);
    ASSERT_TRUE(reopened);
    auto again = store->GetSelectedBlockSet();
    EXPECT_TRUE(again && again->GetGraphic()->Drawing() == reopened);
    if (again) {
      EXPECT_TRUE(again->Update(true, false));
      ExpectSameToolpath(StoredToolpath(again), made, 1e-6);
    }
    app->CloseDrawing(reopened);
  }

  const machining::Rs274Run run = machining::RunRs274(program, {{1, kToolDiameter}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  ASSERT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  ASSERT_FALSE(moves.empty()) << run.canon;

  // The tool may run out over the open stretch of the lower side; the rest of the
  // rectangle is wall, and the boss stays.
  machining::Job job;
  job.toolRadius = kToolDiameter / 2;
  job.materialTop = 0;
  job.finalZ = kSideDepth;
  // The program's coordinates have three decimals.
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  const machining::Ring open = {{x0, y0}, {outFrom, y0}, {outFrom, y0 - 1e3}, {outTo, y0 - 1e3},
                                {outTo, y0}, {x1, y0},   {x1, y1},           {x0, y1}};
  job.allowed.rings = {open, machining::CircleRing(cx, cy, kIslandRadius)};
  job.material = machining::Region{{machining::RectRing(x0, y0, x1, y1)}};
  const machining::Verdict v = machining::Judge(moves, job);
  // No gouge, the depth reached, and every piece of the rectangle's material the tool can
  // reach cut.
  EXPECT_TRUE(v.Clean()) << v.Describe();
}

}  // namespace

namespace {

// A field of the pocket's setup panel by its control id, typed as a user types.
void TypeInPanel(int id, const char* text) {
  auto* panel = opdialogs::OperationPanel(opdialogs::OperationKind::PocketMilling);
  ASSERT_NE(panel, nullptr) << "the pocket command shows no setup panel";
  auto* field = panel->findChild<QLineEdit*>(QString::number(id));
  ASSERT_NE(field, nullptr) << id;
  field->setFocus();
  field->selectAll();
  field->setText(text);
  emit field->textEdited(text);
  QApplication::processEvents();
}

bool AnyBoxSays(const std::vector<std::string>& boxes, const std::string& part) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) { return b.find(part) != std::string::npos; });
}

}  // namespace

// What the pocket's setup panel shows is what Finish uses: an unreadable feed or a
// negative stepover is refused by name, nothing is made, the picks stay, and the values
// the user typed reach the operation once they are mended.
TEST_F(MillingCommandsInHost, PanelRefusesWhatFinishCannotUseAndFinishUsesWhatItShows) {
  constexpr int kFeedField = 239, kStepoverField = 310;
  auto& g = drawing->Graphics();
  host::testing::AddRectangle(g, 0, 0, 80, 50);
  host::testing::AddCircle(g, 40, 25, kIslandRadius);
  ASSERT_TRUE(host.Run(kPocketMilling));
  Set(kPocketMilling, "Depth", Variant(kPocketDepth));
  TypeInPanel(kFeedField, "xyz");
  TypeInPanel(kStepoverField, "-7");
  host.Click(kOnRectangle);
  host.Click(kOnIsland);
  ASSERT_TRUE(Menu("Finish"));
  QApplication::processEvents();
  EXPECT_EQ(Operations(), 0u);
  EXPECT_TRUE(AnyBoxSays(host.Entries("box"), "XY Feed: Please enter a number"))
      << ::testing::PrintToString(host.Entries("box"));
  host.ClearLog();
  TypeInPanel(kFeedField, "123");
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(Operations(), 0u);
  EXPECT_TRUE(AnyBoxSays(host.Entries("box"), "Stepover Amount must be more than Zero"))
      << ::testing::PrintToString(host.Entries("box"));
  host.ClearLog();
  TypeInPanel(kStepoverField, "4");
  ASSERT_TRUE(Menu("Finish"));  // the picks were kept
  ASSERT_EQ(Operations(), 1u) << ::testing::PrintToString(host.Entries("box"));
  auto pocket = store->GetSelectedBlockSet();
  ASSERT_TRUE(pocket);
  EXPECT_DOUBLE_EQ(pocket->GetPropertyByName("Feed").ToDouble(), 123);
  EXPECT_DOUBLE_EQ(pocket->GetPropertyByName("CAM_MillOffsetAmount").ToDouble(), 4);
}
