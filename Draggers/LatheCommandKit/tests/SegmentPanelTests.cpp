// The segment entry panel without a window, over an outline in a drawing: what the
// controls show by kind and count, Add with typed and unchanged values, Back, Finish giving
// the tool back (Add disabled after it), Hide, and the scripted panel service.
#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "SegmentPanel.h"

namespace lathecmd {
namespace {

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing = app->NewDrawing();
    outline.Reset(drawing);
    panel.Init(Link("0", "0", "1"));
  }
  void TearDown() override {
    outline.Reset(nullptr);
    app->CloseDrawing(drawing);
  }
  PanelLink Link(std::string z, std::string x, std::string r) {
    PanelLink link;
    link.outline = &outline;
    link.readNumber = PlainNumber;
    link.writeNumber = [](double v) { return std::to_string(v); };
    link.commit = [this] {
      committed.push_back(outline.Take());
      outline.Reset(drawing);
    };
    link.zText = std::move(z);
    link.xText = std::move(x);
    link.radiusText = std::move(r);
    return link;
  }
  // Types a point ("Z" the drawing's X, "X" its Y) and the radius, and presses Add.
  void AddPoint(const char* z, const char* x, const char* r = "1") {
    panel.Type(PanelBox::Z, z);
    panel.Type(PanelBox::X, x);
    panel.Type(PanelBox::Radius, r);
    panel.Press(PanelButton::Add);
  }

  std::shared_ptr<host::Application> app = host::Application::Instance();
  std::shared_ptr<host::Drawing> drawing;
  LatheOutline outline;
  SegmentPanel panel;
  std::vector<host::GraphicPtr> committed;
};

TEST_F(PanelFixture, KindButtonsSetTheOutlineKindAndTheArcInputs) {
  struct {
    PanelButton button;
    SegmentKind kind;
    bool arcInputs;
  } cases[] = {{PanelButton::ArcCW, SegmentKind::ArcCW, true},
               {PanelButton::Line, SegmentKind::Line, false},
               {PanelButton::ArcCCW, SegmentKind::ArcCCW, true}};
  EXPECT_FALSE(panel.View().arcInputs);
  for (const auto& c : cases) {
    panel.Press(c.button);
    EXPECT_EQ(outline.kind, c.kind);
    EXPECT_EQ(panel.View().kind, c.kind);
    EXPECT_EQ(panel.View().arcInputs, c.arcInputs);
  }
}

TEST_F(PanelFixture, SharpShowsTheOutlineFlagAndTogglesItForArcsOnly) {
  outline.sharp = true;
  panel.Init(Link("", "", ""));
  EXPECT_TRUE(panel.View().sharpChecked);
  EXPECT_TRUE(outline.sharp) << "showing the flag leaves it";
  panel.Press(PanelButton::Sharp);
  EXPECT_TRUE(outline.sharp) << "disabled for a line";
  panel.Press(PanelButton::ArcCCW);
  panel.Press(PanelButton::Sharp);
  EXPECT_FALSE(outline.sharp);
  EXPECT_FALSE(panel.View().sharpChecked);
}

TEST_F(PanelFixture, TheFirstAddPlacesTheStartEvenOnTheCurrentPoint) {
  outline.x1 = 0;
  outline.y1 = 0;
  outline.radius = 1;
  panel.Press(PanelButton::Add);  // the boxes hold "0", "0", "1"
  EXPECT_EQ(outline.Count(), 1);
}

TEST_F(PanelFixture, AddPlacesTypedPointsInLatheAxes) {
  EXPECT_FALSE(panel.View().backEnabled);
  EXPECT_FALSE(panel.View().finishEnabled);
  AddPoint("10", "5");
  ASSERT_EQ(outline.Count(), 1);
  EXPECT_DOUBLE_EQ(outline.x1, 10);
  EXPECT_DOUBLE_EQ(outline.y1, 5);
  EXPECT_TRUE(panel.View().backEnabled);
  EXPECT_FALSE(panel.View().finishEnabled);
  AddPoint("20", "5");
  EXPECT_FALSE(panel.View().finishEnabled) << "one line";
  AddPoint("20", "10");
  EXPECT_EQ(outline.Count(), 3);
  EXPECT_TRUE(panel.View().finishEnabled) << "two lines";
}

TEST_F(PanelFixture, OneArcEnablesFinish) {
  panel.Press(PanelButton::ArcCCW);
  AddPoint("0", "0", "2");
  AddPoint("2", "0", "2");
  EXPECT_EQ(outline.Count(), 2);
  EXPECT_EQ(outline.VertexCount(), 4);
  EXPECT_TRUE(panel.View().finishEnabled);
}

TEST_F(PanelFixture, AddWithUnchangedOrUnreadableValuesAddsNothing) {
  AddPoint("10", "5");
  struct {
    const char *z, *x, *r;
  } cases[] = {{"10", "5", "1"}, {"abc", "6", "1"}, {"11", "", "1"}, {"11", "6", ""}, {"11", "6", "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.z) + "," + c.x + "," + c.r);
    AddPoint(c.z, c.x, c.r);
    EXPECT_EQ(outline.Count(), 1);
  }
}

TEST_F(PanelFixture, BackShowsThePointNowLastAndKeepsTheTextsWhenEmpty) {
  AddPoint("0", "0");
  AddPoint("4", "0");
  AddPoint("4", "3");
  panel.Press(PanelButton::Back);
  EXPECT_EQ(outline.Count(), 2);
  EXPECT_EQ(PlainNumber(panel.View().zText), 4.0);
  EXPECT_EQ(PlainNumber(panel.View().xText), 0.0);
  // The point shown is the outline's current one: Add with it adds nothing, a changed one
  // goes on from there.
  panel.Press(PanelButton::Add);
  EXPECT_EQ(outline.Count(), 2);
  panel.Press(PanelButton::Back);
  EXPECT_EQ(outline.Count(), 0);
  EXPECT_EQ(PlainNumber(panel.View().zText), 4.0) << "the last shown values stay";
  EXPECT_FALSE(panel.View().backEnabled);
  panel.Press(PanelButton::Back);  // disabled: nothing happens
  EXPECT_EQ(outline.Count(), 0);
}

TEST_F(PanelFixture, FinishCommitsAndDisablesAddUntilTheNextOpening) {
  AddPoint("0", "0");
  AddPoint("4", "0");
  panel.Press(PanelButton::Finish);
  EXPECT_TRUE(committed.empty()) << "disabled with one line";
  AddPoint("4", "3");
  panel.Press(PanelButton::Finish);
  ASSERT_EQ(committed.size(), 1u);
  EXPECT_EQ(committed[0]->Vertices().Count(), 3);
  EXPECT_EQ(outline.Count(), 0);
  EXPECT_FALSE(panel.HoldsTool());
  EXPECT_FALSE(panel.View().addEnabled);
  AddPoint("9", "9");
  EXPECT_EQ(outline.Count(), 0) << "no tool after Finish";
  panel.Press(PanelButton::ArcCW);  // the kind buttons keep working
  EXPECT_EQ(outline.kind, SegmentKind::ArcCW);
  panel.Press(PanelButton::Hide);
  panel.Init(Link("9", "9", "1"));
  EXPECT_TRUE(panel.View().addEnabled);
  panel.Press(PanelButton::Add);
  EXPECT_EQ(outline.Count(), 1);
}

TEST_F(PanelFixture, HideReleasesTheOutline) {
  panel.Press(PanelButton::Hide);
  EXPECT_FALSE(panel.Open());
  panel.Press(PanelButton::ArcCW);
  EXPECT_EQ(outline.kind, SegmentKind::Line);
  AddPoint("1", "1");
  EXPECT_EQ(outline.Count(), 0);
}

TEST_F(PanelFixture, ScriptedServiceRunsEachOpeningsStepsAndHides) {
  ScriptedPanelService service;
  service.Queue({PanelStep::Type(PanelBox::Z, "3"), PanelStep::Press(PanelButton::Add)});
  service.ShowModal(panel);
  EXPECT_FALSE(panel.Open()) << "hidden at the end of the script";
  EXPECT_EQ(outline.Count(), 1);
  EXPECT_DOUBLE_EQ(outline.x1, 3);
  ASSERT_EQ(service.Views().size(), 3u);
  EXPECT_EQ(service.Views()[1].zText, "3");
  panel.Init(Link("0", "0", "1"));
  service.ShowModal(panel);  // nothing queued: hidden at once
  EXPECT_EQ(service.Openings(), 2);
  EXPECT_FALSE(panel.Open());
}

}  // namespace
}  // namespace lathecmd
