// The direction command end to end under the scripted driver: selection and markers,
// Redirect and Move Entry Point under the same ID, One Step Back by record, the refusals,
// availability and every way out.
#include <gtest/gtest.h>

#include <algorithm>

#include "CommandDrawing.h"
#include "Direction.h"
#include "HostBuilders.h"
#include "KitJob.h"
#include "RecordingTieServer.h"
#include "ScriptedHost.h"

namespace dircmd {
namespace {

using geometry::Point;
using host::testing::Snapshot;

// The pen colour a contour has while it is selected, 0xFF00FF.
constexpr int32_t kMagenta = 16711935;

// A millimetre drawing in model space and a top view, world = view, ViewSize 20.
class DirFixture : public ::testing::Test {
 protected:
  // The class is registered with the factory before the host is asked for the command by its
  // ProgID. The view is 1000 pixels at 0.02 units each, which gives the size of 20 used in the
  // marker checks.
  void SetUp() override {
    RegisterNcContourDirCmd();
    host.RecordPaletteEvents();
    drawing = host::testing::NewMillimetreDrawing(host);
    host.SetView(1000, 1000, 0.02);
    host.Register(kDirectionProgId);
  }

  // Looked up through the tool on each call; the cast to a reference throws if the entry holds
  // another kind of command.
  Direction& Command() {
    return dynamic_cast<Direction&>(*host.App().Tools().Find(kDirectionPath)->Command());
  }
  int32_t ToolId() { return host.App().Tools().FindToolID(kDirectionPath); }
  // Five vertices, the last repeating the first, drawn counter-clockwise from (0, 0). The pen is
  // 255, unlike the highlight, so a test can see whether the colour was given back.
  host::GraphicPtr Rectangle() {
    auto g = host::testing::PolylineBuilder(drawing->Graphics())
                 .MoveTo(0, 0)
                 .LineTo(10, 0)
                 .LineTo(10, 5)
                 .LineTo(0, 5)
                 .LineTo(0, 0)
                 .Graphic();
    g->SetPenColor(255);
    return g;
  }
  // Call it after the drawing is built: the snapshot, undo name and mode taken here are what the
  // tests compare with later. The log is cleared so that beeps and menus count from this run on.
  void Start() {
    before = Snapshot(*drawing);
    undoBefore = drawing->UndoName();
    modeBefore = host.App().AppMode();
    host.ClearLog();
    ASSERT_TRUE(host.Run(kDirectionPath));
    ASSERT_TRUE(Command().Running());
  }
  // The right click comes first, since it brings up the menu from which the caption is chosen. (9,
  // 9) lies off the test contours, and the result tells whether the choice was made.
  bool Menu(const char* caption) {
    host.RightClick(host::Point3{9, 9, 0});
    return host.ChooseLocalMenu(caption);
  }
  void Click(double x, double y) { host.Click(host::Point3{x, y, 0}); }
  // Flattens to x and y. For arcs the list also holds the centre and the mid point, not just the
  // ends.
  std::vector<Point> VerticesOf(const host::GraphicPtr& g) {
    std::vector<Point> out;
    for (int32_t i = 0; i < g->Vertices().Count(); ++i) out.push_back({g->Vertices().Point(i).x, g->Vertices().Point(i).y});
    return out;
  }
  void ExpectVertices(const host::GraphicPtr& g, const std::vector<Point>& expected) {
    const auto v = VerticesOf(g);
    ASSERT_EQ(v.size(), expected.size());
    for (size_t k = 0; k < v.size(); ++k) {
      EXPECT_NEAR(v[k].x, expected[k].x, 1e-9) << k;
      EXPECT_NEAR(v[k].y, expected[k].y, 1e-9) << k;
    }
  }
  // The newest menu in the log, or an empty string if there was none, so that a search in it
  // simply fails.
  std::string LastMenu() {
    const auto menus = host.Entries("menu");
    return menus.empty() ? std::string() : menus.back();
  }
  // Graphics the command draws for itself (kind 11 outlines).
  int Markers() {
    int n = 0;
    for (const auto& g : drawing->Graphics().Live())
      if (g->KindCode() == 11) ++n;
    return n;
  }

  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  std::string before, undoBefore;
  int32_t modeBefore = 0;
};

TEST_F(DirFixture, ToolInfoAndDescription) {
  com::Variant names, captions, prompts, tips, enabled, updates;
  EXPECT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), "&CAM|&Contours|&Direction and Entry Point");
  EXPECT_EQ(captions.At(0).ToString(), "&Direction and Entry Point");
  EXPECT_EQ(tips.At(0).ToString(), "Show CAM Contour's Direction and Entry Point");
  EXPECT_EQ(prompts.At(1, 0).ToString(), " 1018");
  EXPECT_EQ(Command().Description(), "CAMContourDirection");
}

TEST_F(DirFixture, AClickSelectsTheContourAndShowsItsMarkers) {
  auto rect = Rectangle();
  Start();
  EXPECT_EQ(host.StatusLine(), "Select Contour");
  // With nothing selected the entry is present but off; the loop at the end expects it to be on
  // after the click.
  EXPECT_NE(LastMenu().find("Redirect Contour|Redirect Contour|off"), std::string::npos);
  // The click hits the middle of the bottom edge, away from the start at (0, 0), so the entry
  // arrow and the start arrow can be told apart.
  Click(5, 0);
  EXPECT_EQ(rect->PenColor(), kMagenta);
  EXPECT_EQ(host.App().AppMode(), 256);
  const auto dir = Command().DirectionMarker();
  ASSERT_TRUE(dir);
  // One group holds both markers: item 0 for the start, item 1 for the end.
  ASSERT_EQ(dir->Graphics().Count(), 2);
  // The start arrow leaves (0, 0) along +x; its tip lies a 35th of the view size on.
  const auto startArrow = dir->Graphics().Item(0)->Graphics().Item(0);
  EXPECT_NEAR(startArrow->Vertices().Point(0).x, 20.0 / 35, 1e-9);
  EXPECT_NEAR(startArrow->Vertices().Point(0).y, 0, 1e-9);
  EXPECT_EQ(startArrow->GetProperty("BrushStyle").ToString(), "ANSI31");
  // The end arrow's tip lies on the end (0, 0), arriving downward along the left edge.
  const auto endArrow = dir->Graphics().Item(1)->Graphics().Item(0);
  EXPECT_NEAR(endArrow->Vertices().Point(0).x, 0, 1e-9);
  EXPECT_NEAR(endArrow->Vertices().Point(0).y, 0, 1e-9);
  // Vertex 3 lies behind the tip, 20 / 35 or about 0.571 above it, because the last edge comes
  // down from (0, 5).
  EXPECT_NEAR(endArrow->Vertices().Point(3).y, 20.0 / 35, 1e-9);
  const auto entry = Command().EntryMarker();
  ASSERT_TRUE(entry);
  const auto shaft = entry->Graphics().Item(0);
  // The shaft begins at the clicked point and leads one unit out of the rectangle, whose inside
  // lies above this edge.
  ExpectVertices(shaft, {{5, 0}, {5, -1}});
  EXPECT_EQ(entry->Graphics().Item(1)->GetProperty("BrushStyle").ToString(), "ANSI31");
  for (const char* entryText : {"One Step Back", "Redirect Contour", "Move Entry Point", "Finish", "Cancel"})
    EXPECT_NE(LastMenu().find(std::string(entryText) + "|" + entryText + "|on"), std::string::npos) << entryText;
}

TEST_F(DirFixture, RedirectKeepsTheIdAndOneStepBackBringsTheOriginalBack) {
  auto rect = Rectangle();
  // The ID is kept because the redirect replaces the graphic: afterwards rect is no longer the
  // object in the drawing, and only the ID leads to the current one.
  const int32_t id = rect->ID();
  Start();
  Click(5, 0);
  ASSERT_TRUE(Menu("Redirect Contour"));
  auto now = drawing->GraphicByID(id);
  ASSERT_TRUE(now);
  // A different object under the same ID shows that the contour was replaced, not edited in place.
  EXPECT_NE(now, rect);
  ExpectVertices(now, {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}});
  EXPECT_EQ(drawing->UndoName(), "Redirect Contour");
  // The command must move its selection and highlight to the replacement, or the next menu command
  // would work on a graphic that has left the drawing.
  EXPECT_EQ(Command().Selected(), now);
  EXPECT_EQ(now->PenColor(), kMagenta);
  EXPECT_EQ(Command().StepCount(), 1);
  ASSERT_TRUE(Menu("One Step Back"));
  auto back = drawing->GraphicByID(id);
  ExpectVertices(back, {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}});
  // Undoing changes the object under the ID once more, so the selection has to follow again, and
  // the step is dropped from the count.
  EXPECT_EQ(Command().Selected(), back);
  EXPECT_EQ(Command().StepCount(), 0);
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(back->PenColor(), 255);
  // Checked after Finish, since the highlight and the markers would still differ from the state
  // before the run.
  EXPECT_EQ(Snapshot(*drawing), before);
}

// A move uses the point of the latest click, hence the second click before the second move. The
// first move cuts the bottom edge at (5, 0); the second cuts at (2, 0) and closes the first cut,
// so both results have six vertices.
TEST_F(DirFixture, MoveEntryPointTwiceJoinsTheFirstCut) {
  auto rect = Rectangle();
  const int32_t id = rect->ID();
  Start();
  Click(5, 0);
  ASSERT_TRUE(Menu("Move Entry Point"));
  ExpectVertices(drawing->GraphicByID(id), {{5, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {5, 0}});
  EXPECT_EQ(drawing->UndoName(), "New Entry Point");
  Click(2, 0);
  ASSERT_TRUE(Menu("Move Entry Point"));
  ExpectVertices(drawing->GraphicByID(id), {{2, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {2, 0}});
  // Each change is one undo step, and the command's own graphics are gone at the end.
  ASSERT_TRUE(Menu("Cancel"));
  // Cancel ends the run and clears the highlight and markers but keeps the changes made: it takes
  // two undos to get back to the start.
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(Markers(), 0);
  EXPECT_EQ(drawing->GraphicByID(id)->PenColor(), 255);
  EXPECT_EQ(host.App().AppMode(), modeBefore);
  ASSERT_TRUE(drawing->Undo());
  ASSERT_TRUE(drawing->Undo());
  // Equality after exactly two undos also shows that selecting and marking left nothing behind in
  // the drawing.
  EXPECT_EQ(Snapshot(*drawing), before);
}

// Each half circle adds centre, mid point and end to the list, so two halves give 1 + 2 * 3 = 7
// points. The counter-clockwise circle must come back through (0, -1) first, the clockwise one
// through (0, 1) first.
TEST_F(DirFixture, CirclesAreRedirectedWhicheverWayTheyWereDrawn) {
  struct Case {
    const char* name;
    std::function<host::GraphicPtr()> make;
    std::vector<Point> vertices;
  } cases[] = {
      {"counter-clockwise circle", [&] { return host::testing::AddCircle(drawing->Graphics(), 0, 0, 1); },
       {{1, 0}, {0, 0}, {0, -1}, {-1, 0}, {0, 0}, {0, 1}, {1, 0}}},
      {"clockwise halves",
       [&] {
         return host::testing::PolylineBuilder(drawing->Graphics())
             .MoveTo(1, 0)
             .ArcTo(-1, 0, 0, 0, false)
             .ArcTo(1, 0, 0, 0, false)
             .Graphic();
       },
       {{1, 0}, {0, 0}, {0, 1}, {-1, 0}, {0, 0}, {0, -1}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case, so that the click at (1, 0) can only meet the circle made here.
    for (const auto& g : drawing->Graphics().Live()) g->Delete();
    const int32_t id = c.make()->ID();
    Start();
    Click(1, 0);
    ASSERT_TRUE(Command().Selected());
    ASSERT_TRUE(Menu("Redirect Contour"));
    const auto now = drawing->GraphicByID(id);
    // The replacement is a polyline in both cases, also where a circle graphic was drawn, and it
    // still answers to the old ID.
    EXPECT_EQ(now->TypeName(), "WFW50Polyline");
    ExpectVertices(now, c.vertices);
    // Ends the run before the next case, because running the entry while the command is active
    // would end it instead of starting it.
    Command().EndCommand();
  }
}

// Each case puts something else at (5, 0) that the command must refuse: no selection, one beep, no
// change and no undo record.
TEST_F(DirFixture, PicksItMayNotChangeBeepAndChangeNothing) {
  host::testing::RecordingTieServer ties("DirTest.OperationTie");
  struct Case {
    const char* name;
    std::function<void()> build;
  } cases[] = {
      {"nothing", [] {}},
      {"tied to an operation",
       [&] {
         auto operation = drawing->Graphics().Add("CAM.Operation");
         drawing->TieSets().Add("DirTest.OperationTie", operation, Rectangle());
       }},
      {"joined", [&] { Rectangle()->SetProperty("IDsJoinContour", std::string("1 2 ")); }},
      {"constrained",
       [&] {
         // The line starts on the rectangle's corner at (10, 0) and is constrained to it; the
         // click at (5, 0) still meets only the rectangle.
         auto a = Rectangle();
         host::testing::Constrain(*drawing, 1, {a, host::testing::AddLine(drawing->Graphics(), {10, 0}, {10, -3})});
       }},
      {"a text", [&] { host::testing::AddText(drawing->Graphics(), "A", 5, 0, 2); }},
      {"a thick rectangle", [&] { host::testing::SetThickness(Rectangle(), 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& g : drawing->Graphics().Live()) g->Delete();
    // A line far from the click keeps the drawing from being empty, also in the case where nothing
    // lies under the cursor.
    host::testing::AddLine(drawing->Graphics(), {-8, -8}, {-7, -8});
    c.build();
    Start();
    Click(5, 0);
    EXPECT_FALSE(Command().Selected());
    EXPECT_EQ(host.Entries("beep").size(), 1u);
    EXPECT_EQ(Snapshot(*drawing), before);
    // Redirect and Move with nothing selected do nothing.
    Command().DoLMCommand(*std::make_unique<int32_t>(kRedirect));
    // The command takes its index by reference; the temporary lives until the end of the statement
    // and so outlasts the call. Calling it directly gets past the menu, where the entry is off.
    Command().DoLMCommand(*std::make_unique<int32_t>(kMoveEntry));
    EXPECT_EQ(Snapshot(*drawing), before);
    // An unchanged undo name shows that not even an empty record was opened.
    EXPECT_EQ(drawing->UndoName(), undoBefore);
    Command().EndCommand();
  }
}

// One Step Back may only undo a record of its own. Here a later change by the user is on top, so
// undoing would take back the wrong work.
TEST_F(DirFixture, OneStepBackAfterTheUsersOwnRecordUndoesNothing) {
  auto rect = Rectangle();
  auto other = host::testing::AddLine(drawing->Graphics(), {-8, -8}, {-7, -8});
  Start();
  Click(5, 0);
  ASSERT_TRUE(Menu("Redirect Contour"));
  {
    // The record is closed before the menu is used, which makes it the newest one in the drawing.
    auto record = drawing->StartUndoRecord("Move line");
    record->AddGraphic(other);
    other->Vertices().SetPoint(1, {-6, -8, 0});
    record->Close();
  }
  const auto id = rect->ID();
  ASSERT_TRUE(Menu("One Step Back"));
  // Both changes survive: the user's move is still the newest record and the contour is still
  // reversed.
  EXPECT_EQ(drawing->UndoName(), "Move line");
  ExpectVertices(drawing->GraphicByID(id), {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}});
  EXPECT_EQ(host.StatusLine(), "The last change is not this command's: nothing was undone");
}

// Switching drawings ends the run. The highlight and markers must be cleared in the drawing where
// they were made, not in the one that has just become active.
TEST_F(DirFixture, ActivatingAnotherDrawingGivesTheContourBackAndWritesNothingThere) {
  auto rect = Rectangle();
  Start();
  Click(5, 0);
  ASSERT_EQ(rect->PenColor(), kMagenta);
  auto other = host.NewDrawing();
  // Taken before the switch, so that anything the clean-up wrote into the new drawing would show.
  const std::string otherBefore = Snapshot(*other);
  host.ActivateDrawing(other);
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(rect->PenColor(), 255);
  EXPECT_EQ(Markers(), 0);
  EXPECT_EQ(Snapshot(*drawing), before);
  EXPECT_EQ(Snapshot(*other), otherBefore);
  const std::string id = std::to_string(ToolId());
  const auto lines = host.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "palette: OnChange(32, " + id + ")"), lines.end());
}

// Running the entry a second time switches the command off. The run call still succeeds, and
// colour, markers and mode are restored as on the other ways out.
TEST_F(DirFixture, RunTwiceEndsThroughTheEndRoutine) {
  auto rect = Rectangle();
  Start();
  Click(5, 0);
  ASSERT_TRUE(host.Run(kDirectionPath));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(rect->PenColor(), 255);
  EXPECT_EQ(Markers(), 0);
  EXPECT_EQ(host.App().AppMode(), modeBefore);
}

// The store reads the active drawing of the process's application: the drawing is made
// there and handed to the scripted host.
TEST(DirAvailability, ALatheControlDisablesTheEntryAndPollsOnlyRead) {
  RegisterNcContourDirCmd();
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  d->Properties().Set("TileMode", int16_t{1});
  host::testing::AddLine(d->Graphics(), {0, 0}, {1, 0});
  host::testing::ScriptedHost host;
  host.AdoptDrawing(d);
  host.SetView(1000, 1000, 0.02);
  host.Register(kDirectionProgId);
  auto tool = host.App().Tools().Find(kDirectionPath);
  auto& command = dynamic_cast<Direction&>(*tool->Command());
  bool enabled = false, checked = false;
  const std::string plain = Snapshot(*d);
  // Status polls come again and again, so a hundred of them must leave the drawing as it was and
  // create nothing to undo.
  for (int i = 0; i < 100; ++i) command.UpdateToolStatus(tool, enabled, checked);
  EXPECT_TRUE(enabled) << "no tool set: a milling drawing";
  EXPECT_EQ(Snapshot(*d), plain);
  EXPECT_FALSE(d->CanUndo());
  cmdkit::testing::KitJob lathe;
  lathe.controlKind = 1;
  cmdkit::testing::BuildKitJob(*d, lathe);
  // The same command object is asked again after the job was built: the answer has to follow the
  // drawing's present state, not the earlier result.
  command.UpdateToolStatus(tool, enabled, checked);
  EXPECT_FALSE(enabled);
  // The application is shared by the whole process, so the drawing is closed here and does not
  // stay behind for other tests.
  app->CloseDrawing(d);
}

}  // namespace
}  // namespace dircmd
