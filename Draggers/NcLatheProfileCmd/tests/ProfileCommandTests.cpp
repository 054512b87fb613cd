// The lathe polyline command under the scripted driver on a lathe job: lines and arcs from
// clicks, the arc of a radius by sense and sharpness, "Create Contour" with its undo record,
// One Step Back, the prompts by kind and count, typed points, and the ways out.
#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "HostBuilders.h"
#include "HostWindows.h"
#include "KitJob.h"
#include "LatheProfile.h"
#include "ProfileTexts.h"
#include "ScriptedHost.h"
#include "StatusPolls.h"

namespace lathepoly {
namespace {

constexpr const char* kProfilePath = "&CAM|&Contours|&Lathe Polyline";
const double kRoot3 = std::sqrt(3.0);

class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterNcLatheProfileCmd();
    // The job store reads the drawing of the process's application: the lathe job is
    // built there and the scripted host adopts the drawing.
    drawing = app->NewDrawing();
    drawing->Properties().Set("LinearUnitName", "mm");
    drawing->Properties().Set("TileMode", int16_t{1});
    cmdkit::testing::BuildKitJob(*drawing, {.controlKind = cmdkit::kLatheControlKind});
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.01, {1, 0, 0});
    host.Register(kProgId);
    graphicsBefore = drawing->Graphics().Count();
    jobRecord = drawing->LastUndoRecord();
  }
  void TearDown() override { app->CloseDrawing(drawing); }

  WFTool& Command() { return dynamic_cast<WFTool&>(*host.App().Tools().Find(kProfilePath)->Command()); }
  host::Tool& Tool() { return *host.App().Tools().Find(kProfilePath); }
  void SetProperty(const char* name, const char* value) {
    Tool().Properties().Find(name)->SetValue(com::Variant(value));
  }
  bool Choose(int32_t index) {
    host.RightClick({1, -2, 0});
    return host.ChooseLocalMenu(index);
  }
  // The graphics the command added to the drawing.
  std::vector<host::GraphicPtr> Added() {
    std::vector<host::GraphicPtr> out;
    for (int32_t i = graphicsBefore; i < drawing->Graphics().Count(); ++i) out.push_back(drawing->Graphics().Item(i));
    return out;
  }

  std::shared_ptr<host::Application> app = host::Application::Instance();
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  int32_t graphicsBefore = 0;
  std::shared_ptr<host::UndoRecord> jobRecord;
};

void ExpectVertices(const host::GraphicPtr& g, const std::vector<std::array<double, 3>>& want) {
  const auto& v = g->Vertices();
  ASSERT_EQ(v.Count(), static_cast<int32_t>(want.size()));
  for (int32_t i = 0; i < v.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(v.Point(i).x, want[i][0], 1e-9);
    EXPECT_NEAR(v.Point(i).y, want[i][1], 1e-9);
    EXPECT_EQ((v.Flags(i) & host::VertexArcControl) != 0, want[i][2] != 0);
  }
}

TEST_F(ProfileFixture, ACounterClockwiseArcOfRadiusTwoIsCommittedInOneRecord) {
  ASSERT_TRUE(host.Run(kProfilePath));
  ASSERT_TRUE(Choose(kCCWItem));
  SetProperty("Radius", "2");
  host.Click({0, 0, 0});
  host.Click({2, 0, 0});
  ASSERT_TRUE(Choose(kCreateContour));
  const auto added = Added();
  ASSERT_EQ(added.size(), 1u);
  ExpectVertices(added[0], {{0, 0, 0}, {1, kRoot3, 1}, {1 + kRoot3, kRoot3 - 1, 1}, {2, 0, 0}});
  EXPECT_EQ(drawing->UndoName(), "CAM Lathe PolylineContour");
  EXPECT_EQ(Command().Outline().Count(), 0);
  EXPECT_TRUE(Command().Running());
}

// The profile a groove or a turning is cut from is a CAM contour like the others: red on
// "CAMContours", and the prompt goes on to the next point once the first is placed.
TEST_F(ProfileFixture, BladeWideGrooveProfileIsARedCamContourAndThePromptMovesOn) {
  ASSERT_TRUE(host.Run(kProfilePath));
  EXPECT_EQ(host.StatusLine(), "Define position for the first point of the Line segment");
  host.Click({0, 0, 0});
  EXPECT_EQ(host.StatusLine(), "Define position for the next point of the Line segment");
  host.Move({1, 1, 0});
  EXPECT_EQ(host.StatusLine(), "Define position for the next point of the Line segment");
  host.Click({-2, 1, 0});
  ASSERT_TRUE(Choose(kCreateContour));
  const auto added = Added();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->PenColor(), 255);
  EXPECT_DOUBLE_EQ(added[0]->PenWidth(), 0.02);
  EXPECT_EQ(added[0]->Layer(), "CAMContours");
  EXPECT_TRUE(drawing->Layers().Item("CAMContours"));
}

TEST_F(ProfileFixture, ARadiusBelowHalfTheChordGivesALine) {
  ASSERT_TRUE(host.Run(kProfilePath));
  ASSERT_TRUE(Choose(kCWItem));
  SetProperty("Radius", "0.5");
  host.Click({0, 0, 0});
  host.DoubleClick({2, 0, 0});
  const auto added = Added();
  ASSERT_EQ(added.size(), 1u);
  ExpectVertices(added[0], {{0, 0, 0}, {2, 0, 0}});
}

TEST_F(ProfileFixture, PromptsFollowTheKindAndTheCount) {
  struct {
    int32_t item;
    const char* first;
    const char* next;
  } cases[] = {
      {kLineItem, "Define position for the first point of the Line segment",
       "Define position for the next point of the Line segment"},
      {kCWItem, "Define position for the first point and radius of the CW Arc segment",
       "Define position for the next point and radius of the CW Arc segment"},
      {kCCWItem, "Define position for the first point and radius of the CCW Arc segment",
       "Define position for the last point and radius of the CCW Arc segment"},
  };
  ASSERT_TRUE(host.Run(kProfilePath));
  EXPECT_EQ(host.StatusLine(), cases[0].first);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    if (c.item != kLineItem) { ASSERT_TRUE(Choose(c.item)); }
    EXPECT_EQ(host.StatusLine(), c.first);
    host.Click({0, 0, 0});
    EXPECT_EQ(host.StatusLine(), c.next);
    ASSERT_TRUE(Choose(kOneStepBack));
    EXPECT_EQ(Command().Outline().Count(), 0);
  }
}

// The cursor over the view names the kind of the next segment, and goes with the command.
TEST_F(ProfileFixture, TheCursorFollowsTheSegmentKind) {
  const struct {
    int32_t item;
    int32_t cursor;
  } cases[] = {{kCWItem, kArcCWCursor}, {kCCWItem, kArcCCWCursor}, {kLineItem, kLineCursor}};
  ASSERT_TRUE(host.Run(kProfilePath));
  host.Move({1, 1, 0});
  EXPECT_EQ(host.App().Windows().CurrentCursor(), host::Cursor::Resource(kComponent, kLineCursor));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    ASSERT_TRUE(Choose(c.item));
    EXPECT_EQ(host.App().Windows().CurrentCursor(), host::Cursor::Resource(kComponent, c.cursor));
    host.Move({2, 1, 0});
    EXPECT_EQ(host.App().Windows().CurrentCursor(), host::Cursor::Resource(kComponent, c.cursor));
  }
  ASSERT_TRUE(Choose(kCancelItem));
  EXPECT_EQ(host.App().Windows().CurrentCursor(), host::Cursor::Standard("arrow"));
}

// With the points snap a click beside a drawn profile's vertex takes the vertex itself;
// a click in empty space still takes the cursor's point, and the rubber band's moving end
// is never snapped to.
TEST_F(ProfileFixture, SnapsToCentreOrVertexOfTheDrawnProfile) {
  host::testing::PolylineBuilder(drawing->Graphics()).MoveTo(0, 0).LineTo(-3, 1.2).LineTo(-3, 2).Graphic();
  graphicsBefore = drawing->Graphics().Count();
  host.App().SetSnapMode(2);
  ASSERT_TRUE(host.Run(kProfilePath));
  host.Click({-0.02, 0.01, 0});
  host.Move({-1.5, -1.5, 0});
  host.Click({-1.51, -1.5, 0});  // a pixel beside the rubber band's end
  host.Click({-3.02, 1.19, 0});
  host.Click({-1.5, 3, 0});  // nothing near: the point clicked
  ASSERT_TRUE(Choose(kCreateContour));
  const auto added = Added();
  ASSERT_EQ(added.size(), 1u);
  ExpectVertices(added[0], {{0, 0, 0}, {-1.51, -1.5, 0}, {-3, 1.2, 0}, {-1.5, 3, 0}});
}

TEST_F(ProfileFixture, OneStepBackTakesTheArcAndGivesBackTheSegmentBefore) {
  ASSERT_TRUE(host.Run(kProfilePath));
  SetProperty("Radius", "2");
  ASSERT_TRUE(Choose(kCWItem));
  ASSERT_TRUE(Choose(kSharpItem));
  host.Click({0, 0, 0});
  host.Click({2, 0, 0});  // a clockwise obtuse arc
  ASSERT_TRUE(Choose(kSharpItem));
  ASSERT_TRUE(Choose(kCCWItem));
  host.Click({4, 0, 0});  // a counter-clockwise sharp arc
  EXPECT_EQ(Command().Outline().Count(), 3);
  ASSERT_TRUE(Choose(kOneStepBack));
  EXPECT_EQ(Command().Outline().Count(), 2);
  EXPECT_EQ(Command().Kind(), SegmentKind::ArcCW);
  EXPECT_FALSE(Command().Sharp());
  EXPECT_DOUBLE_EQ(Command().Outline().radius, 2);
  ASSERT_TRUE(Choose(kOneStepBack));
  ASSERT_TRUE(Choose(kOneStepBack));
  EXPECT_EQ(Command().Outline().Count(), 0);
  EXPECT_TRUE(Added().empty());
}

TEST_F(ProfileFixture, TypedPointsAreTakenOnEnterOutsideTheViewWhenChanged) {
  ASSERT_TRUE(host.Run(kProfilePath));
  host.Move({1, 1, 0});
  const host::WindowHandle view = drawing->ActiveView()->WindowHandle();
  auto& windows = host.App().Windows();
  SetProperty(kXProperty, "5");
  SetProperty(kZProperty, "10");
  windows.SetFocus(view);
  Command().UpdatePropertiesStatus(host::kVkReturn, 0);
  EXPECT_EQ(Command().Outline().Count(), 0) << "Enter in the view";
  windows.SetFocus(0);  // the property display, not the view
  Command().UpdatePropertiesStatus(host::kVkReturn, 0);
  ASSERT_EQ(Command().Outline().Count(), 1);
  EXPECT_DOUBLE_EQ(Command().Outline().x1, 10);
  EXPECT_DOUBLE_EQ(Command().Outline().y1, 5);
  Command().UpdatePropertiesStatus(host::kVkReturn, 0);
  EXPECT_EQ(Command().Outline().Count(), 1) << "nothing changed";
  SetProperty(kXProperty, "abc");
  Command().UpdatePropertiesStatus(host::kVkReturn, 0);
  EXPECT_EQ(Command().Outline().Count(), 1) << "no number";
  EXPECT_NE(Tool().Properties().Find(kXProperty)->Value().ToString(), "abc");
}

// Escape, the host's cancel and a selection change end the run and take the uncommitted
// outline out of the drawing.
TEST_F(ProfileFixture, EveryWayOutLeavesNothingUncommitted) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(host.Run(kProfilePath));
    host.Click({0, 0, 0});
    host.Move({1, 1, 0});
    host.Click({1, 1, 0});
    EXPECT_FALSE(Added().empty());
    if (way == 0) host.Escape();
    if (way == 1) {
      bool doIt = true, can = false;
      Command().Cancel(doIt, can);
      EXPECT_TRUE(can);
    }
    if (way == 2) host.SelectByUser(Added().front());
    EXPECT_FALSE(Command().Running());
    EXPECT_TRUE(Added().empty());
    EXPECT_EQ(drawing->LastUndoRecord(), jobRecord);
  }
}

// The segment entry panel through a scripted service: it opens at the start and from
// "Polyline Setup", works on the command's outline, and the command takes its kind and
// sharpness over when it is hidden.
class PanelCommandFixture : public ProfileFixture {
 protected:
  std::shared_ptr<lathecmd::ScriptedPanelService> panels = std::make_shared<lathecmd::ScriptedPanelService>();
  lathecmd::ScopedPanelService scoped{panels};
};

using lathecmd::PanelBox;
using lathecmd::PanelButton;
using lathecmd::PanelStep;

TEST_F(PanelCommandFixture, TheStartOpensThePanelWithTheToolsValues) {
  ASSERT_TRUE(host.Run(kProfilePath));  // nothing queued: answered "Hide"
  EXPECT_EQ(panels->Openings(), 1);
  EXPECT_TRUE(Command().Running());
  const lathecmd::PanelView& first = panels->Views().front();
  EXPECT_EQ(first.zText, "0");
  EXPECT_EQ(first.xText, "0");
  EXPECT_EQ(first.radiusText, "1");
  EXPECT_TRUE(first.addEnabled);
  EXPECT_FALSE(first.backEnabled);
  EXPECT_FALSE(first.finishEnabled);
}

TEST_F(PanelCommandFixture, AddBackFinishHideDrawsAndCommitsAProfile) {
  ASSERT_TRUE(host.Run(kProfilePath));
  panels->Queue({PanelStep::Press(PanelButton::ArcCCW), PanelStep::Type(PanelBox::Radius, "2"),
                 PanelStep::Press(PanelButton::Add),  // the start (0, 0)
                 PanelStep::Type(PanelBox::Z, "2"), PanelStep::Press(PanelButton::Add),
                 PanelStep::Type(PanelBox::Z, "5"), PanelStep::Press(PanelButton::Add),
                 PanelStep::Press(PanelButton::Back), PanelStep::Press(PanelButton::Finish),
                 PanelStep::Press(PanelButton::Add), PanelStep::Press(PanelButton::Hide)});
  ASSERT_TRUE(Choose(kPolylineSetupItem));
  const auto added = Added();
  ASSERT_EQ(added.size(), 1u);
  ExpectVertices(added[0], {{0, 0, 0}, {1, kRoot3, 1}, {1 + kRoot3, kRoot3 - 1, 1}, {2, 0, 0}});
  EXPECT_EQ(drawing->UndoName(), "CAM Lathe PolylineContour");
  const auto& views = panels->Views();
  EXPECT_FALSE(views[views.size() - 3].addEnabled) << "after Finish";
  EXPECT_EQ(Command().Outline().Count(), 0) << "Add after Finish adds nothing";
  // The kind chosen in the panel is the command's now.
  EXPECT_EQ(Command().Kind(), SegmentKind::ArcCCW);
  EXPECT_EQ(host.StatusLine(), "Define position for the first point and radius of the CCW Arc segment");
  EXPECT_TRUE(Command().Running());
}

TEST_F(PanelCommandFixture, EscapeAfterAPanelOutlineLeavesNothing) {
  ASSERT_TRUE(host.Run(kProfilePath));
  panels->Queue({PanelStep::Press(PanelButton::Add), PanelStep::Type(PanelBox::Z, "3"),
                 PanelStep::Press(PanelButton::Add)});
  ASSERT_TRUE(Choose(kPolylineSetupItem));
  EXPECT_EQ(Command().Outline().Count(), 2);
  host.Escape();
  EXPECT_FALSE(Command().Running());
  EXPECT_TRUE(Added().empty());
  EXPECT_EQ(drawing->LastUndoRecord(), jobRecord);
}

TEST(ProfileStatus, TheEntryIsEnabledForALatheControlOnly) {
  RegisterNcLatheProfileCmd();
  for (int32_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    auto app = host::Application::Instance();
    auto d = app->NewDrawing();
    d->Properties().Set("TileMode", int16_t{1});
    cmdkit::testing::BuildKitJob(*d, {.controlKind = kind});
    host::testing::ScriptedHost host;
    host.AdoptDrawing(d);
    host.Register(kProgId);
    auto tool = host.App().Tools().Find(kProfilePath);
    bool enabled = kind == 0, checked = true;
    dynamic_cast<WFTool&>(*tool->Command()).UpdateToolStatus(tool, enabled, checked);
    EXPECT_EQ(enabled, kind == 1);
    app->CloseDrawing(d);
  }
}

}  // namespace
}  // namespace lathepoly
