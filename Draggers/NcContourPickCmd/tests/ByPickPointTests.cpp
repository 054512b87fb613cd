// The contour-by-pick command end to end under the scripted driver: its shell, the pick
// with islands, One Step Back by record, the refusals and every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ByPickPoint.h"
#include "CommandDrawing.h"
#include "Generations.h"
#include "HandleTable.h"
#include "HostBuilders.h"
#include "KitTestCommand.h"
#include "ScriptedHost.h"

namespace pickcmd {
namespace {

using host::testing::Snapshot;

// A millimetre drawing in model space and a top view, world = view, ViewSize 100.
class PickFixture : public ::testing::Test {
 protected:
  // The command class has to be registered before its ProgID is handed to the host, and palette
  // recording is on before that, so that the "palette:" lines the tests search for are in the log.
  void SetUp() override {
    RegisterNcContourPickCmd();
    host.RecordPaletteEvents();
    drawing = host::testing::NewMillimetreDrawing(host);
    host.SetView(1000, 1000, 0.1);
    host.Register(kByPickProgId);
  }
  // This setting is a free function's state, not a member of the host, so it is put back after
  // each test and cannot leak into the next one.
  void TearDown() override { hostapi::SetAutoAddConstraint(false); }

  // Looks the command up afresh on each call. The cast is to a reference, so a tool of another
  // class throws std::bad_cast instead of giving null.
  ByPickPoint& Command() {
    return dynamic_cast<ByPickPoint&>(*host.App().Tools().Find(kByPickPath)->Command());
  }
  int32_t ToolId() { return host.App().Tools().FindToolID(kByPickPath); }
  host::GraphicPtr Line(double x1, double y1, double x2, double y2) {
    return host::testing::AddLine(drawing->Graphics(), {x1, y1}, {x2, y2});
  }
  // Draws the rectangle as four separate lines, counter-clockwise when x0 < x1 and y0 < y1. No
  // single graphic is the boundary, so the pick has to chain it from pieces.
  void FourLines(double x0, double y0, double x1, double y1) {
    Line(x0, y0, x1, y0);
    Line(x1, y0, x1, y1);
    Line(x1, y1, x0, y1);
    Line(x0, y1, x0, y0);
  }
  // Starts a run with the contour layer made first, so that the drawing before the run
  // compares whole with the drawing after it.
  void Start() {
    if (!drawing->Layers().Item("CAMContours")) drawing->Layers().Add("CAMContours");
    // The snapshot and undo name are taken after the layer exists and before the run, and the log
    // is cleared last, so later searches see only what the run wrote. A failed ASSERT here leaves
    // only Start; the calling test goes on.
    before = Snapshot(*drawing);
    undoBefore = drawing->UndoName();
    host.ClearLog();
    ASSERT_TRUE(host.Run(kByPickPath));
    ASSERT_TRUE(Command().Running());
  }
  bool Menu(const char* caption) {
    host.RightClick(host::Point3{40, 40, 0});
    return host.ChooseLocalMenu(caption);
  }
  void Click(double x, double y) { host.Click(host::Point3{x, y, 0}); }
  // Selects by layer alone, in the order Live() gives. A test graphic placed on CAMContours would
  // be counted as a result.
  std::vector<host::GraphicPtr> Contours() const {
    std::vector<host::GraphicPtr> found;
    for (const auto& g : drawing->Graphics().Live())
      if (g->Layer() == "CAMContours") found.push_back(g);
    return found;
  }
  std::vector<geometry::Point> VerticesOf(const host::GraphicPtr& g) {
    std::vector<geometry::Point> out;
    for (int32_t i = 0; i < g->Vertices().Count(); ++i) out.push_back({g->Vertices().Point(i).x, g->Vertices().Point(i).y});
    return out;
  }
  // The order and the starting vertex count: the same ring begun at another corner fails. A closed
  // ring is expected with its first point repeated, so a rectangle has five. The size is asserted
  // first because the loop indexes both lists.
  void ExpectVertices(const host::GraphicPtr& g, const std::vector<geometry::Point>& expected) {
    const auto v = VerticesOf(g);
    ASSERT_EQ(v.size(), expected.size());
    for (size_t k = 0; k < v.size(); ++k) {
      EXPECT_NEAR(v[k].x, expected[k].x, 1e-9) << k;
      EXPECT_NEAR(v[k].y, expected[k].y, 1e-9) << k;
    }
  }
  // Matches whole log lines, so an entry with anything before or after the text is not counted.
  int Count(const std::string& line) {
    const auto lines = host.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Gives an empty string when no menu was logged, so that back() is not called on an empty list.
  std::string LastMenu() {
    const auto menus = host.Entries("menu");
    return menus.empty() ? std::string() : menus.back();
  }

  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  std::string before, undoBefore;
};

TEST_F(PickFixture, ToolInfoAndDescription) {
  com::Variant names, captions, prompts, tips, enabled, updates;
  EXPECT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), "&CAM|&Contours|By &Pick");
  EXPECT_EQ(captions.At(0).ToString(), "By &Pick");
  EXPECT_EQ(tips.At(0).ToString(), "Create CAM Contour By Pick Into Contour");
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Create CAM Contour By Pick Into Contour");
  EXPECT_EQ(prompts.At(1, 0).ToString(), " 1008");
  EXPECT_EQ(Command().Description(), "NcContourPickCmdPoint");
}

// At y = 5 the circle spans x = 6 to 10, so going left from the click at x = 15 it is met before
// the rectangle's side at x = 0. The pick has to go on past it to reach the outer boundary.
TEST_F(PickFixture, AClickInsideARectanglePassesTheCircleIslandAndStoresTheRectangle) {
  FourLines(0, 0, 20, 10);
  const auto circle = host::testing::AddCircle(drawing->Graphics(), 8, 5, 2);
  Start();
  EXPECT_EQ(host.StatusLine(), "Pick point into contour");
  EXPECT_EQ(Count("palette: OnChange(16, " + std::to_string(ToolId()) + ")"), 1);
  // Cleared again so that the mode, box and beep entries checked below come from the click and not
  // from the start of the run.
  host.ClearLog();
  Click(15, 5);
  const auto modes = host.Entries("mode");
  // At least two entries are needed because the mode is changed for the walk and then put back:
  // the first carries 256, and the mode read afterwards is 1.
  ASSERT_GE(modes.size(), 2u);
  EXPECT_NE(modes.front().find("256"), std::string::npos);
  EXPECT_EQ(host.App().AppMode(), 1);
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  const auto& g = stored[0];
  EXPECT_EQ(g->TypeName(), "WFW50Polyline");
  // The stored ring runs clockwise from the lower left corner although the four lines were drawn
  // counter-clockwise, so its direction comes from the command and not from the user's lines.
  ExpectVertices(g, {{0, 0}, {0, 10}, {20, 10}, {20, 0}, {0, 0}});
  EXPECT_EQ(g->PenColor(), 255);
  EXPECT_DOUBLE_EQ(g->PenWidth(), 0.02);
  EXPECT_TRUE(g->Closed());
  EXPECT_EQ(drawing->UndoName(), "Contour By Pick");
  EXPECT_TRUE(host.Entries("box").empty());
  EXPECT_TRUE(host.Entries("beep").empty());
  EXPECT_NE(LastMenu().find("One Step Back|One Step Back|on"), std::string::npos);
  EXPECT_EQ(Command().NumCreated(), 1);
  EXPECT_TRUE(Command().Running());
  EXPECT_TRUE(circle->InDrawing());
  // The record holds exactly the contour.
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
}

TEST_F(PickFixture, TwoContoursAndOneStepBackTwiceGiveTheDrawingBack) {
  FourLines(0, 0, 20, 10);
  FourLines(30, 0, 40, 10);
  Start();
  Click(15, 5);
  Click(35, 5);
  ASSERT_EQ(Contours().size(), 2u);
  EXPECT_EQ(Command().NumCreated(), 2);
  // The ID is kept before the step back because the graphic leaves the list with it; comparing IDs
  // afterwards shows which of the two contours remained.
  const int32_t secondId = Contours()[1]->ID();
  ASSERT_TRUE(Menu("One Step Back"));
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_NE(Contours()[0]->ID(), secondId);  // the later one went first
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_TRUE(Contours().empty());
  EXPECT_EQ(Command().NumCreated(), 0);
  // The menu entry follows the count: it was on with one contour stored and turns off when the
  // count is back to 0, while the run itself continues.
  EXPECT_NE(LastMenu().find("One Step Back|One Step Back|off"), std::string::npos);
  EXPECT_EQ(Snapshot(*drawing), before);
  EXPECT_TRUE(Command().Running());
}

// The dividers cross at (10, 5), where neither has an end, and they meet the sides at mid-side, as
// at (10, 10). The contour can only be right if the walk splits lines at such points: the click at
// (15, 7.5) gives x 10 to 20 and y 5 to 10.
TEST_F(PickFixture, APlusInARectangleGivesTheClickedQuadrant) {
  FourLines(0, 0, 20, 10);
  Line(10, 0, 10, 10);
  Line(0, 5, 20, 5);
  Start();
  Click(15, 7.5);
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  ExpectVertices(stored[0], {{10, 5}, {10, 10}, {20, 10}, {20, 5}, {10, 5}});
}

TEST_F(PickFixture, OneStepBackAfterTheUsersOwnRecordUndoesNothing) {
  FourLines(0, 0, 20, 10);
  const auto other = Line(50, 50, 60, 50);
  Start();
  Click(15, 5);
  ASSERT_EQ(Contours().size(), 1u);
  {
    auto record = drawing->StartUndoRecord("Move line");
    record->AddGraphic(other);
    other->Vertices().SetPoint(1, {61, 50, 0});
    record->Close();
  }
  // The comparison is with the drawing after the user's own change, not with the one before the
  // run, since both the contour and the moved line must survive the refused step.
  const std::string afterUser = Snapshot(*drawing);
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_EQ(Snapshot(*drawing), afterUser);
  EXPECT_EQ(drawing->UndoName(), "Move line");
  EXPECT_EQ(host.StatusLine(), "The last change is not this command's contour: nothing was undone");
  // The contour is still in the drawing, so a refused step must not lower the count.
  EXPECT_EQ(Command().NumCreated(), 1);
}

// Each case fails differently: the only line lies far to the right, the polyline to the left never
// closes, a text bounds nothing, and the rectangle does surround (5, 5) but has a thickness of 2.
TEST_F(PickFixture, ClicksThatFindNoBoundaryChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> build;
    double x, y;
  } cases[] = {
      {"empty space", [&] { Line(40, 40, 45, 40); }, 0, 0},
      {"beside an open polyline",
       [&] {
         host::testing::PolylineBuilder(drawing->Graphics()).MoveTo(0, 0).LineTo(0, 10).LineTo(5, 12);
       },
       3, 5},
      {"a text to the left", [&] { host::testing::AddText(drawing->Graphics(), "A", -5, 0, 4); }, 3, 1},
      {"a thick rectangle",
       [&] { host::testing::SetThickness(host::testing::AddRectangle(drawing->Graphics(), 0, 0, 10, 10), 2); }, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the case before drew, so that its graphics cannot serve as a boundary in this
    // one.
    for (const auto& g : drawing->Graphics().Live()) g->Delete();
    c.build();
    // Called after the build, so that the snapshot and undo name belong to this case's drawing.
    Start();
    Click(c.x, c.y);
    EXPECT_EQ(Snapshot(*drawing), before);
    EXPECT_EQ(drawing->UndoName(), undoBefore);
    EXPECT_TRUE(Command().Running());
    EXPECT_EQ(host.App().AppMode(), 1);
    EXPECT_TRUE(host.Entries("box").empty());
    // The run has to be ended here: running the tool while it is active ends it, so the next Start
    // would find no running command.
    Command().EndCommand();
  }
}

// The text at (9, 4) and the thick rectangle from x = 5 to 7 lie between the click and the left
// side. The result has to be the same as if neither were there.
TEST_F(PickFixture, ATextOrThickGraphicToTheLeftIsPassed) {
  FourLines(0, 0, 20, 10);
  host::testing::AddText(drawing->Graphics(), "A", 9, 4, 2);
  host::testing::SetThickness(host::testing::AddRectangle(drawing->Graphics(), 5, 2, 7, 8), 1);
  Start();
  Click(15, 5);
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  ExpectVertices(stored[0], {{0, 0}, {0, 10}, {20, 10}, {20, 0}, {0, 0}});
}

TEST_F(PickFixture, AWalkPastItsTimeLimitStoresNothing) {
  FourLines(0, 0, 20, 10);
  Line(10, 0, 10, 10);
  Start();
  double now = 0;
  // Every reading moves the clock on by 31, giving 31, 62, 93 and so on, so the limit is passed
  // between any two readings without the test waiting.
  Command().SetWalkClock([&] { return now += 31; });
  Click(15, 5);
  EXPECT_TRUE(Contours().empty());
  EXPECT_EQ(Snapshot(*drawing), before);
  EXPECT_TRUE(Command().Running());
}

TEST_F(PickFixture, AUserGraphicWithAnEmptyBrushStyleIsNotTouched) {
  FourLines(0, 0, 20, 10);
  auto island = host::testing::AddRectangle(drawing->Graphics(), 6, 3, 9, 7);
  island->SetProperty("BrushStyle", std::string());
  // Started only after the island's property is set, so the snapshot includes it and the last
  // comparison would show a change made to it by the pick or by the step back.
  Start();
  Click(15, 5);
  ASSERT_EQ(Contours().size(), 1u);
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_EQ(Snapshot(*drawing), before);
}

TEST_F(PickFixture, AutoAddedConstraintsKeepTheCommandOff) {
  // The drawing needs graphics here, because an empty one disables the entry by itself and would
  // hide the reason under test.
  FourLines(0, 0, 20, 10);
  // A host that adds constraints to the graphics a command makes (this program's window
  // binds ends only as it imports a drawing, and answers no).
  bool adding = true;
  // A copy of the default table is altered, for the installed generations only, before it is put
  // in force. The replaced function reads the local flag by reference, so clearing the flag later
  // changes the answer without a new table.
  hostapi::GenerationTable table = hostapi::DefaultGenerationTable();
  for (auto& g : table)
    if (g.installed) g.drawing.wfIsAutoAddConstraint = [&adding] { return adding ? 1 : 0; };
  hostapi::ScopedGenerations generations(table);
  // Both flags start as true, so a false result has to have been written by the call.
  bool enabled = true, checked = true;
  Command().UpdateToolStatus(host.App().Tools().Find(kByPickPath), enabled, checked);
  EXPECT_FALSE(enabled);
  host.Run(kByPickPath);
  EXPECT_FALSE(Command().Running());
  adding = false;
  Command().UpdateToolStatus(host.App().Tools().Find(kByPickPath), enabled, checked);
  EXPECT_TRUE(enabled);
}

TEST_F(PickFixture, AnEmptyDrawingDisablesTheEntry) {
  bool enabled = true, checked = true;
  Command().UpdateToolStatus(host.App().Tools().Find(kByPickPath), enabled, checked);
  EXPECT_FALSE(enabled);
}

TEST_F(PickFixture, RunOutsideModelSpaceOnlyTellsTheUser) {
  FourLines(0, 0, 20, 10);
  drawing->Properties().Set("TileMode", int16_t{0});
  host.ClearLog();
  // Calls the command directly, so the false result is its own answer. The log was cleared just
  // before, which makes the single box the one this call showed.
  EXPECT_FALSE(Command().Run(host.App().Tools().Find(kByPickPath)));
  EXPECT_FALSE(Command().Running());
  const auto boxes = host.Entries("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Kelvor CAM works only in the Model space"), std::string::npos);
}

TEST_F(PickFixture, RunTwiceEndsThroughTheEndRoutine) {
  FourLines(0, 0, 20, 10);
  Start();
  // The second run is accepted by the host, yet its effect is to end the command: the same entry
  // works as a switch.
  ASSERT_TRUE(host.Run(kByPickPath));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(host.App().AppMode(), 1);
  EXPECT_NE(host.StatusLine(), "Pick point into contour");
  EXPECT_EQ(LastMenu().find("One Step Back"), std::string::npos);
  const auto lines = host.Lines();
  const std::string id = std::to_string(ToolId());
  const auto started = std::find(lines.begin(), lines.end(), "palette: OnChange(16, " + id + ")");
  const auto ended = std::find(lines.begin(), lines.end(), "palette: OnChange(32, " + id + ")");
  // Both positions must exist before they are subtracted. The lines are held in one local list
  // because iterators into separate copies could not be compared.
  ASSERT_NE(started, lines.end());
  ASSERT_NE(ended, lines.end());
  EXPECT_LT(started - lines.begin(), ended - lines.begin());
}

TEST_F(PickFixture, EveryWayOutEndsTheRunAndLeavesNothingBehind) {
  FourLines(0, 0, 20, 10);
  // Kept in a named variable to the end of the test, so that whatever the registration holds lasts
  // while the other tool is in use.
  const auto registration = cmdkit::testing::RegisterKitTestCommand();
  host.Register(cmdkit::testing::kKitTestProgId);
  const auto path = std::filesystem::temp_directory_path() / "pickcmd-ways-out.kcd";
  struct Case {
    const char* name;
    std::function<void()> leave;
  } cases[] = {
      {"menu Cancel", [&] { ASSERT_TRUE(Menu("Cancel")); }},
      {"Escape", [&] { host.Escape(); }},
      {"DrawingBeforeSave", [&] { host.SaveDrawing(path); }},
      // The other tool is ended too, so that only what the pick left is compared.
      {"another tool",
       [&] {
         host.Run(cmdkit::testing::kKitTestPath);
         EXPECT_FALSE(Command().Running());
         host.Escape();
       }},
  };
  // Every case starts the same command again, so a way out that left it unable to restart would
  // fail in the next case. An ASSERT inside a leave function returns from that function only, and
  // the checks below still run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    c.leave();
    EXPECT_FALSE(Command().Running());
    EXPECT_EQ(host.App().AppMode(), 1);
    EXPECT_NE(host.StatusLine(), "Pick point into contour");
    EXPECT_EQ(Snapshot(*drawing), before);
  }
  // Only the save case uses this path; removing a file that does not exist is no error.
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace pickcmd
