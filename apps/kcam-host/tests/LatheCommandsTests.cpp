// The three lathe cycle commands end to end with kcam-host's components: on the bar
// (0, 0)-(100, 25) a scripted run threads the top edge from Z 105 to 70 with T3, drills on
// the axis from Z 102 to 80 with T4 and parts off at Z 30 with T5, and saves; `kcam gcode
// --control LINUXCNC-LATHE` writes the program, LinuxCNC's interpreter reads it back, and
// the thread passes, the drill's feeds and the part-off's feeds are judged where they cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BladeOracle.h"
#include "CAMProps.h"
#include "Components.h"
#include "KcamRun.h"
#include "LatheCommandFixture.h"
#include "MachiningOracle.h"
#include "MenuPictureChecks.h"
#include "NoGhostChecks.h"
#include "ScriptedHost.h"
#include "ThreadPassCheck.h"
#include "ToolChanges.h"

namespace {

using namespace kcamtest;
using com::Variant;
using host::Point3;

inline constexpr const char* kThreadPath = "&CAM|&Functions|Lathe T&hreading";
inline constexpr const char* kDrillPath = "&CAM|&Functions|Lathe &Drilling";
inline constexpr const char* kPartOffPath = "&CAM|&Functions|Lathe &PartOff";
inline constexpr const char* kGroovePath = "&CAM|&Functions|Lathe &Groove";
inline constexpr double kPitch = 1.5, kThreadDepth = 0.92;
inline constexpr double kThreadStart = 105, kThreadEnd = 70, kRadius = 25;
inline constexpr double kDrillStart = 102, kDrillDepth = 80;
inline constexpr double kCut = 30, kBladeWidth = 3;
inline constexpr double kTolerance = 1e-3;
// The lathe code systems' tool-change position as the machine page ships it: X as a
// radius, Z along the spindle.
inline constexpr double kToolChangeRadius = 100, kToolChangeZ = 100;
// How far the longest tool of a common turret stands out of it.
inline constexpr double kToolReach = 60;

QApplication& Gui() {
  static int argc = 1;
  static char name[] = "LatheCommandsTests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

class LatheCommandsAcceptance : public lathecmd::testing::LatheCommandTest {
 protected:
  void SetUp() override {
    Gui();
    kcamhost::RegisterComponents();
    LatheCommandTest::SetUp();
    host_.RecordPaletteEvents();
    host_.AdoptDrawing(d_);
    host_.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight, lathecmd::testing::kViewScale,
                  {lathecmd::testing::kViewCentreX, 0, 0});
    for (const char* id : {"NcLatheThreadCmd.WFLatheThreadTool", "NcLatheDrillCmd.WFLatheDrillTool",
                           "NcPartOffCmd.WFPartOffTool", "NcGroovingCmd.WFGrooveTool"})
      host_.Register(id);
  }

  host::ToolProperties& Props(const char* path) { return host_.App().Tools().Find(path)->Properties(); }
  void Set(const char* path, const std::string& name, const Variant& v) {
    auto p = Props(path).Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  bool Menu(const char* caption) {
    return host_.RightClick(Point3{50, 60, 0}, true).has_value() && host_.ChooseLocalMenu(caption);
  }
  void MoveTo(double x, double y) { host_.Move(Point3{x, y, 0}, 0, true); }
  void ClickAt(double x, double y) { host_.Click(Point3{x, y, 0}, host::kButtonLeft, 0, true); }
  int32_t Operations() const { return d_->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }

  void Thread(double radius = kRadius) {
    const int32_t before = Operations();
    toolSet_->SelectToolByPosition(3);
    ASSERT_TRUE(host_.Run(kThreadPath));
    Set(kThreadPath, "CAM_LatheThreadCycle", Variant(""));
    Set(kThreadPath, "CAM_LatheThreadPitch", Variant(kPitch));
    Set(kThreadPath, "CAM_LatheThreadDepth", Variant(kThreadDepth));
    Set(kThreadPath, "CAM_LatheDepthFirstPass", Variant(0.4));
    MoveTo(50, radius);
    ClickAt(50, 60);
    MoveTo(kThreadStart, 10);
    ClickAt(kThreadStart, 10);
    MoveTo(kThreadEnd, 10);
    ClickAt(kThreadEnd, 10);
    ASSERT_TRUE(Menu("Finish"));
    ASSERT_EQ(Operations(), before + 1) << testing::PrintToString(host_.Entries("box"));
    ASSERT_TRUE(Menu("Cancel"));
  }

  void Drill() {
    const int32_t before = Operations();
    toolSet_->SelectToolByPosition(4);
    ASSERT_TRUE(host_.Run(kDrillPath));
    Set(kDrillPath, camprops::DrillStartPosZName(), Variant(kDrillStart));
    Set(kDrillPath, camprops::DrillDepthName(), Variant(kDrillDepth));
    Set(kDrillPath, "CAM_DrillFirstPeck", Variant(8.0));
    ASSERT_TRUE(Menu("Finish"));
    ASSERT_EQ(Operations(), before + 1) << testing::PrintToString(host_.Entries("box"));
    ASSERT_TRUE(Menu("Cancel"));
  }

  void PartOff() {
    const int32_t before = Operations();
    toolSet_->SelectToolByPosition(5);
    ASSERT_TRUE(host_.Run(kPartOffPath));
    Set(kPartOffPath, camprops::DepthPassName(), Variant(5.0));
    MoveTo(20, 10);
    MoveTo(25, 10);
    ClickAt(kCut, 10);
    ClickAt(kCut, 10);
    ASSERT_TRUE(Menu("Finish"));
    ASSERT_EQ(Operations(), before + 1) << testing::PrintToString(host_.Entries("box"));
  }

  void ExpectNoGhost(int32_t tool, const std::function<void()>& make);

  host::testing::ScriptedHost host_;
};

// Each cycle command's Finish taken back by Undo and brought back by Redo leaves no ghost
// operation, removed material or graphic, in the job, its counter or the saved file. Each
// runs on a job of its own.
void LatheCommandsAcceptance::ExpectNoGhost(int32_t tool, const std::function<void()>& make) {
  // The tool is the command's before the drawing is saved as it was.
  toolSet_->SelectToolByPosition(tool);
  noghost::ExpectUndoneAndRedoneWithoutGhost(
      *d_, *store_, Scratch(),
      [&] {
        make();
        host_.Escape();
      },
      [&] { return testing::PrintToString(host_.Entries("box")); });
}

TEST_F(LatheCommandsAcceptance, NoGhostWhenAThreadIsUndoneAndRedone) {
  ExpectNoGhost(3, [this] { Thread(); });
}

TEST_F(LatheCommandsAcceptance, NoGhostWhenADrillIsUndoneAndRedone) {
  ExpectNoGhost(4, [this] { Drill(); });
}

TEST_F(LatheCommandsAcceptance, NoGhostWhenAPartOffIsUndoneAndRedone) {
  ExpectNoGhost(5, [this] { PartOff(); });
}

// A cycle made after another in the same job: the previews the first command drew after its
// Finish are its own, so the second's Undo gives back only the second's numbers and the
// drawing saves, to the byte and its next graphic number with it, as it did before.
TEST_F(LatheCommandsAcceptance, NoGhostWhenACycleMadeAfterAnotherIsUndoneAndRedone) {
  Thread();
  if (HasFatalFailure()) return;
  host_.Escape();
  ExpectNoGhost(4, [this] { Drill(); });
  if (HasFatalFailure()) return;
  ExpectNoGhost(5, [this] { PartOff(); });
}

// Each lathe command started with a tool of its kind shows its local menu with a picture
// that has one cell for every entry.
TEST_F(LatheCommandsAcceptance, EachLocalMenuHasAPictureCellForEveryEntry) {
  const struct {
    const char* path;
    int32_t tool;
  } commands[] = {{kThreadPath, 3}, {kDrillPath, 4}, {kPartOffPath, 5}, {kGroovePath, 2}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.path);
    toolSet_->SelectToolByPosition(c.tool);
    ASSERT_TRUE(host_.Run(c.path)) << testing::PrintToString(host_.Entries("box"));
    const auto menu = host_.RightClick(Point3{50, 60, 0}, true);
    menupictures::ExpectAPictureCellForEveryEntry(menu, host_.App().Windows(), 1001);
    if (!menu) FAIL() << testing::PrintToString(host_.Entries("box"));
    host_.Escape();
  }
}

TEST_F(LatheCommandsAcceptance, ThreadDrillAndPartOffRunInTheInterpreterWhereTheyCut) {
  Thread();
  Drill();
  PartOff();
  if (HasFatalFailure()) return;
  const fs::path drawing = Scratch() / "lathe-commands.kcd";
  d_->Save(drawing);
  const fs::path program = Scratch() / "lathe-commands.ngc";
  const Result written = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC-LATHE -o " + Quote(program));
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string text = files::ReadFile(program);
  EXPECT_NE(text.find("G33"), std::string::npos);
  EXPECT_NE(text.find("K1.5"), std::string::npos);
  std::map<int, double> tools;
  for (int t = 1; t <= 20; ++t) tools[t] = 1;
  const machining::Rs274Run run = machining::RunRs274(program, tools);
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  const auto three = run.canon.find("CHANGE_TOOL(3)"), four = run.canon.find("CHANGE_TOOL(4)"),
             five = run.canon.find("CHANGE_TOOL(5)");
  ASSERT_NE(three, std::string::npos);
  ASSERT_NE(four, std::string::npos);
  ASSERT_NE(five, std::string::npos);
  EXPECT_LT(three, four);
  EXPECT_LT(four, five);
  EXPECT_NE(run.canon.find("PROGRAM_END"), std::string::npos);

  const auto passes = oracle::ReadThreadPasses(run.canon);
  ASSERT_FALSE(passes.passes.empty());
  const auto verdict =
      oracle::JudgeThread(passes, kThreadStart, kRadius, kThreadEnd, kRadius, kPitch, kThreadDepth, 1, {});
  EXPECT_FALSE(verdict.wrongLead) << verdict.Describe();
  EXPECT_FALSE(verdict.outsideRegion) << verdict.Describe();
  EXPECT_FALSE(verdict.depthUnreached) << verdict.Describe();

  const auto moves = machining::MovesOfCanon(run.canon);
  int drillFeeds = 0, cutFeeds = 0;
  for (const auto& m : machining::MovesOfTool(moves, 4)) {
    if (m.rapid) continue;
    ++drillFeeds;
    EXPECT_NEAR(m.x1, 0, kTolerance);
    EXPECT_LE(m.z1, kDrillStart + kTolerance);
    EXPECT_GE(m.z1, kDrillDepth - kTolerance);
  }
  EXPECT_GT(drillFeeds, 0);
  double cutZ = NAN;
  for (const auto& m : machining::MovesOfTool(moves, 5)) {
    if (m.rapid) continue;
    ++cutFeeds;
    if (std::isnan(cutZ)) cutZ = m.z1;
    EXPECT_NEAR(m.z1, cutZ, kTolerance);
  }
  EXPECT_GT(cutFeeds, 0);
  EXPECT_LE(std::abs(cutZ - kCut), kBladeWidth + kTolerance);
  // The part-off is the last tool's work.
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().tool, 5);

  // Each Undo takes one operation away, the last first.
  for (int32_t left = 2; left >= 0; --left) {
    ASSERT_TRUE(d_->Undo());
    EXPECT_EQ(Operations(), left);
  }
}

using hostapp::testing::ToolChange;
using hostapp::testing::ToolChangesOfCanon;

// A Ø40 bar, the outline (0, 0)-(100, 20), whose finished piece comes off one end or the
// other: the piece keeps the cut line as its face, so it is as long as it is drawn, and the
// blade, 3 wide, cuts on the bar's side of the line.
class PartOffOnTheBar : public LatheCommandsAcceptance {
 protected:
  static constexpr double kBarRadius = 20;
  void SetUp() override {
    LatheCommandsAcceptance::SetUp();
    NewBar();
  }
  void NewBar() {
    BuildJob({{0, 0}, {100, 0}, {100, kBarRadius}, {0, kBarRadius}});
    host_.AdoptDrawing(d_);
    host_.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight,
                  lathecmd::testing::kViewScale, {lathecmd::testing::kViewCentreX, 0, 0});
  }
  // The part-off with its line at `line`, the piece on the larger-Z side or the smaller.
  void PartOffAt(double line, bool pieceOnRight) {
    const int32_t before = Operations();
    toolSet_->SelectToolByPosition(5);
    ASSERT_TRUE(host_.Run(kPartOffPath));
    EXPECT_EQ(host_.StatusLine(), "Define CutLine location: the face the finished piece keeps");
    Set(kPartOffPath, camprops::DepthPassName(), Variant(5.0));
    MoveTo(line - 5, 10);
    MoveTo(line, 10);
    ClickAt(line, 10);
    EXPECT_EQ(host_.StatusLine(),
              "Define side of Part off: the finished piece, which keeps the line as its face");
    const double over = pieceOnRight ? (line + 100) / 2 : line / 2;
    MoveTo(over, 10);
    ClickAt(over, 10);
    ASSERT_TRUE(Menu("Finish"));
    ASSERT_EQ(Operations(), before + 1) << testing::PrintToString(host_.Entries("box"));
  }
  // The job written for `control` and read back by the interpreter; none when rs274 is
  // missing here (after a failure on CI).
  std::optional<machining::Rs274Run> Program(const char* control, std::string* text = nullptr) {
    const fs::path drawing = Scratch() / "part-off.kcd";
    d_->Save(drawing);
    const fs::path program = Scratch() / (std::string("part-off.") + control + ".ngc");
    const Result written =
        Kcam("gcode " + Quote(drawing) + " --control " + control + " -o " + Quote(program));
    EXPECT_EQ(written.status, 0) << written.err;
    if (text) *text = files::ReadFile(program);
    std::map<int, double> tools;
    for (int t = 1; t <= 20; ++t) tools[t] = 1;
    machining::Rs274Run run = machining::RunRs274(program, tools);
    if (!run.available) {
      if (std::getenv("CI")) ADD_FAILURE() << "rs274 (Debian package linuxcnc-uspace) is missing";
      return std::nullopt;
    }
    EXPECT_EQ(run.status, 0) << run.messages;
    return run;
  }
};

TEST_F(PartOffOnTheBar, PartOffKeepsThePartAtItsDrawnLengthOnEitherSide) {
  const struct {
    double line;
    bool pieceOnRight;
    const char* name;
  } cases[] = {{15, true, "piece Z 15..100, bar held at Z 0"},
               {85, false, "piece Z 0..85, bar held at Z 100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewBar();
    PartOffAt(c.line, c.pieceOnRight);
    if (HasFatalFailure()) return;
    // The operation opened again shows the line, not the blade's Z.
    ASSERT_TRUE(host_.Run(kPartOffPath));
    EXPECT_NEAR(Props(kPartOffPath).Item(camprops::ZPartOffName())->Value().ToDouble(), c.line,
                kTolerance);
    host_.Escape();
    const auto run = Program("LINUXCNC-LATHE");
    if (HasFailure() || !run) return;
    // The interpreter starts at its origin; the program's first move takes the machine to the
    // tool-change position before anything else, so the moves are judged from there.
    const auto moves = oracle::ReadLatheCanon(run->canon, kToolChangeZ, kToolChangeRadius);
    std::vector<oracle::LatheMove> cut;
    double lowest = 1e300;
    for (const auto& m : moves) {
      if (m.rapid || m.arc) continue;
      cut.push_back(m);
      lowest = std::min(lowest, m.y1);
    }
    ASSERT_FALSE(cut.empty());
    // Through to the axis, and the piece untouched by the blade's real width.
    EXPECT_LE(lowest, 0 + kTolerance);
    const oracle::Ring piece =
        c.pieceOnRight
            ? oracle::Ring{{c.line, 0}, {100, 0}, {100, kBarRadius}, {c.line, kBarRadius}}
            : oracle::Ring{{0, 0}, {c.line, 0}, {c.line, kBarRadius}, {0, kBarRadius}};
    std::vector<std::pair<double, double>> reach;
    const double beside = c.pieceOnRight ? c.line - 0.05 : c.line + 0.05;
    for (double y = 0.5; y < kBarRadius; y += 0.5) reach.emplace_back(beside, y);
    const oracle::Blade blade{.width = kBladeWidth, .radius = 0, .turn = true, .body = 1};
    const auto v = oracle::JudgeBlade(moves, blade, piece, reach, 1e-3, 1e-3);
    EXPECT_FALSE(v.gouge || v.rapidInside || v.unreached || v.nonFinite) << v.Describe();
    // The blade's face on the piece's side stands on the line: the piece is as drawn.
    for (const auto& m : cut)
      EXPECT_NEAR(c.pieceOnRight ? m.x1 + kBladeWidth : m.x1, c.line, kTolerance);
  }
}

// A job of several tools (thread, drilling, part-off) written for each shipped lathe control:
// every tool change happens at the machine page's tool-change position, well clear of the
// Ø40 bar, never where the last operation ended beside the stock.
TEST_F(PartOffOnTheBar, EveryToolChangeHappensAtTheToolChangePosition) {
  Thread(kBarRadius);
  Drill();
  PartOffAt(15, true);
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("LINUXCNC-LATHE ToolChangePosition");
    std::string text;
    const auto run = Program("LINUXCNC-LATHE", &text);
    if (!HasFailure() && run) {
      const auto changes = ToolChangesOfCanon(run->canon);
      ASSERT_EQ(changes.size(), 3u) << run->canon;
      for (const auto& c : changes) {
        SCOPED_TRACE("T" + std::to_string(c.tool));
        EXPECT_NEAR(c.z, kToolChangeZ, kTolerance);
        EXPECT_NEAR(c.radius, kToolChangeRadius, kTolerance);
        EXPECT_GE(c.radius - kBarRadius, kToolReach) << "clear of the bar by a tool's reach";
      }
      EXPECT_EQ(text.find("G28"), std::string::npos)
          << "the interpreter's own G28 point is not set up";
    }
  }
  {
    // FANUC-LATHE returns to the reference point through the same position before each
    // tool that follows another's work.
    SCOPED_TRACE("FANUC-LATHE ToolChangePosition");
    const fs::path drawing = Scratch() / "part-off.kcd";
    d_->Save(drawing);
    const fs::path program = Scratch() / "part-off.FANUC-LATHE.nc";
    const Result written =
        Kcam("gcode " + Quote(drawing) + " --control FANUC-LATHE -o " + Quote(program));
    ASSERT_EQ(written.status, 0) << written.err;
    std::istringstream in(files::ReadFile(program));
    std::string line, previousBlock;
    int tools = 0;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '(') continue;
      const auto t = line.find(" T0");
      if (t != std::string::npos) {
        ++tools;
        if (tools > 1) {
          EXPECT_NE(previousBlock.find("G28 X200. Z100."), std::string::npos) << line;
        }
      }
      previousBlock = line;
    }
    EXPECT_EQ(tools, 3);
  }
}

}  // namespace
