// The offset command under the scripted driver: registration, the start, the main road of
// picks, forms and side clicks, the offsets' geometry, Finish with its undo step, and the
// local menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "InitializeContour.h"
#include "OffsetFixture.h"

namespace offsetcmd::testing {
namespace {

// The fixture's view has its centre at (5, 2) and 0.01 units to a pixel, so kOnSquare, the middle
// of the bottom edge, lands at pixel (400, 500) and kInSquare at (400, 300). The expected log
// below names these pixels, so moving a point or the view changes it.
const host::Point3 kOnSquare{5, 0, 0};
const host::Point3 kInSquare{5, 2, 0};
const host::Point3 kOutSquare{5, -1, 0};

// Just two entries vary with the state of the run: going back and finishing. The parameters page
// and Cancel are on in each expected menu, and nothing is checked.
std::string MenuLine(bool back, bool finish) {
  auto flag = [](bool on) { return on ? "on" : "off"; };
  return std::string("menu: CAMCreateOffset: One Step Back|One Step Back|") + flag(back) +
         "|unchecked; Show Offset Parameters Page|Show Offset Parameters Page|on|unchecked; "
         "Finish Create Offset|Finish Create Offset|" + flag(finish) + "|unchecked; Cancel|Cancel|on|unchecked";
}

// The offset read back as a contour, in drawing coordinates.
geometry::Contour ReadBack(const host::GraphicPtr& g, int16_t* drawn = nullptr) {
  // RunInitialize fills the contour and the orientation through its reference arguments. The sign
  // of the orientation tells the direction: 1 for counter-clockwise and -1 for clockwise in the
  // tests below. Callers that don't need it leave `drawn` null.
  geometry::Contour c;
  int16_t orientation = 0;
  geometry::InitializeContour(geometry::InitializeOptions::ForContourOffsetCmd()).RunInitialize(*g, c, 0, 0, orientation);
  if (drawn) *drawn = orientation;
  return c;
}

// The defaults are inverted, with the minimum far above the maximum, so an extent that was not
// filled cannot pass for a real box.
struct Extent {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};

Extent ExtentOf(const host::GraphicPtr& g) {
  const host::Box3 box = g->BoundingBox();
  return {box.min.x, box.min.y, box.max.x, box.max.y};
}

// The tolerance is absolute and in drawing units, which suits the coordinates here, none of them
// larger than a few hundred.
bool Near(double a, double b) { return std::abs(a - b) < 1e-6; }

// Points along every segment of the contour, ends and a few between.
std::vector<host::Point3> Samples(const geometry::Contour& c) {
  // Eight steps give nine points for a segment, both ends included, so a joint between two
  // segments is sampled twice.
  constexpr int kSteps = 8;
  std::vector<host::Point3> out;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const auto& s = c.Segm[i];
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    // The difference of two atan2 angles can have the wrong sign for the direction of travel, so
    // whole turns are added or taken off until it agrees with Rot. From 180 to -90 degrees
    // counter-clockwise the difference is -270, which becomes 90. A difference of zero becomes a
    // full turn, so an arc whose ends meet is sampled all round.
    double sweep = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]) - a0;
    if (s.IsArc()) {
      while (s.Rot > 0 && sweep <= 0) sweep += 2 * M_PI;
      while (s.Rot < 0 && sweep >= 0) sweep -= 2 * M_PI;
    }
    for (int k = 0; k <= kSteps; ++k) {
      // The parameter runs from 0 to 1 inclusive. An arc applies it to the angle and a line to the
      // straight way between its ends.
      const double t = static_cast<double>(k) / kSteps;
      if (s.IsArc())
        out.push_back({s.xyCent[0] + s.R * std::cos(a0 + t * sweep), s.xyCent[1] + s.R * std::sin(a0 + t * sweep), 0});
      else
        out.push_back({s.xyBeg[0] + t * (s.xyEnd[0] - s.xyBeg[0]), s.xyBeg[1] + t * (s.xyEnd[1] - s.xyBeg[1]), 0});
    }
  }
  return out;
}

// The distance of a point from the outline of the 10 x 10 square at the origin.
double DistanceFromSquare(const host::Point3& p) {
  // dx and dy say how far the point lies beyond the square along each axis, and are 0 within its
  // span. For (5, -1) they are 0 and 1, distance 1; for (-0.6, -0.8), off a corner, hypot gives 1
  // again.
  const double dx = std::max({-p.x, 0.0, p.x - 10}), dy = std::max({-p.y, 0.0, p.y - 10});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  // Inside, the nearest edge counts: (1, 5) gives 1. The result has no sign, so a point at the
  // same distance on the other side of the outline gives the same number; the tests check the
  // extent as well to tell inside from outside.
  return std::min({p.x, 10 - p.x, p.y, 10 - p.y});
}

// Every sampled point of the offset lies `distance` from the square.
void ExpectAtDistance(const host::GraphicPtr& g, double distance) {
  for (const auto& p : Samples(ReadBack(g))) EXPECT_NEAR(DistanceFromSquare(p), distance, 1e-6) << p.x << ", " << p.y;
}

TEST_F(OffsetFixture, RegistrationAnswersTheMenuEntry) {
  auto& c = Command();
  com::Variant names, captions, prompts, tips, enabled, updates;
  // The returned 1 is the number of tools. Index 0 holds that tool's entry, and the loop below
  // expects the next element of each one-dimensional list to be empty. The prompts take two
  // indices and are checked by themselves.
  EXPECT_EQ(c.GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), "&CAM|&Contours|&Offset");
  EXPECT_EQ(captions.At(0).ToString(), "&Offset");
  EXPECT_EQ(tips.At(0).ToString(), "Create CAM Contour Offset");
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Create CAM Contour Offset");
  EXPECT_EQ(prompts.At(1, 0).ToString(), "1038");
  EXPECT_TRUE(enabled.At(0).ToBool());
  EXPECT_FALSE(updates.At(0).ToBool());
  for (const com::Variant* v : {&names, &captions, &tips, &enabled, &updates}) EXPECT_TRUE(v->At(1).IsEmpty());
  EXPECT_EQ(c.Description(), "CAMCreateOffset");
  // The value is asserted before it is read through the arrow, since reading an empty optional is
  // undefined.
  ASSERT_TRUE(c.GetLMPicture().has_value());
  EXPECT_EQ(c.GetLMPicture()->resource, 1003);
}

TEST_F(OffsetFixture, InPaperSpaceOnlyTheMessageShows) {
  drawing->Properties().Set("TileMode", int16_t{0});
  // The snapshot is taken after the switch to paper space, so the comparison at the end covers
  // what Run and the status query do and not the test's own change.
  const std::string before = Snapshot();
  EXPECT_FALSE(Command().Run(host.App().Tools().Find(kPath)));
  const auto boxes = host.Messages().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, "Kelvor CAM works only in the Model space");
  EXPECT_EQ(boxes[0].request.title, "CAM Create Offset Curve");
  EXPECT_EQ(boxes[0].request.buttons, ui::Buttons::OK);
  // `checked` starts as true so that the false expected below has to come from the command.
  bool enabled = false, checked = true;
  Command().UpdateToolStatus(nullptr, enabled, checked);
  EXPECT_FALSE(checked);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(OffsetFixture, TheStartPreparesTheDrawingAndShowsTheMenu) {
  // The name differs from the command's layer in case alone. The start is expected to add
  // "CAMContours" beside it, so this layer does not stand in for the command's own.
  drawing->Layers().Add("camcontours");
  // Something has to be selected beforehand, or the zero count after the start would prove
  // nothing.
  drawing->Selection().AddGraphic(square);
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_EQ(std::count_if(drawing->Layers().All().begin(), drawing->Layers().All().end(),
                          [](const auto& l) { return l->Name() == "CAMContours"; }), 1);
  EXPECT_NE(drawing->Layers().Item("CAMOperations"), nullptr);
  EXPECT_EQ(drawing->Selection().Count(), 0);
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "in");
  const auto lines = host.Lines();
  const std::string id = std::to_string(ToolId());
  // These lines are looked up wherever they stand in the log. Their order is checked in
  // TheMainRoadFromTheFullLog, which compares the log as a whole.
  for (const std::string& line : {std::string("connect: CAMCreateOffset mask 0x3004147F cookie 1"), MenuLine(false, false),
                                  std::string("prompt: CAMCreateOffset: \"Select a contour\""),
                                  "palette: OnChange(16, " + id + ")"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("prepare:", 0) == 0; }),
            lines.end());
  // Starting again does not add the layers a second time.
  host.Escape();
  // The layers made by the first run outlive Escape, so this start finds them and the count stays
  // at four.
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_EQ(drawing->Layers().Count(), 4);  // "0", "camcontours" and the two
}

TEST_F(OffsetFixture, APickHighlightsAsksTheFormAndMarksTheClick) {
  ASSERT_TRUE(host.Run(kPath));
  // The answer has to be queued before the click, because the form is asked while the click is
  // still being handled.
  AnswerForm("1");
  host.ClearLog();
  host.Click(kOnSquare);
  EXPECT_EQ(square->PenColor(), kPickedPenColor);
  const auto forms = host.Messages().Forms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].caption, "Offset Parameters");
  EXPECT_EQ(forms[0].helpId, 38);
  // The form opens with its own text "0.25", not with the 0.5 that the command holds at the start
  // of a run. The command's value becomes 1 once the form is confirmed.
  EXPECT_EQ(ui::FindField(forms[0].inputs, kValueBox)->text, "0.25");
  EXPECT_EQ(ui::FindField(forms[0].inputs, kCornerGroup)->chosen, kRoundedOption);
  const auto unit = std::find_if(forms[0].fields.begin(), forms[0].fields.end(),
                                 [](const auto& f) { return f.first == "Unit0"; });
  ASSERT_NE(unit, forms[0].fields.end());
  EXPECT_EQ(unit->second, "mm");
  auto marker = Command().Marker();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->TypeName(), "CIRCLE");
  const Extent e = ExtentOf(marker);
  // Half the width of the box is the circle's radius. At 0.01 units to a pixel, 0.04 is 4 pixels
  // on the screen.
  EXPECT_NEAR((e.x1 - e.x0) / 2, 0.04, 1e-9);
  EXPECT_NEAR((e.x1 + e.x0) / 2, 5, 1e-9);
  EXPECT_EQ(host.StatusLine(), "Click Directional Point");
  const auto menus = host.Entries("menu");
  ASSERT_FALSE(menus.empty());
  // Entries gives the lines of one kind without their prefix, so the prefix is put back before
  // comparing with MenuLine.
  EXPECT_EQ("menu: " + menus.back(), MenuLine(true, false));
  EXPECT_EQ(Command().OffsetValue(), 1);
  // The log is emptied so that a cursor entry found below must come from the move and not from the
  // pick.
  host.ClearLog();
  host.Move(kInSquare);
  EXPECT_FALSE(host.Entries("cursor").empty());
}

TEST_F(OffsetFixture, ASideClickInsideDrawsTheInnerOffset) {
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  // The side click lies 2 units inside, yet the offset is expected at 1: the click chooses the
  // side and the form gives the distance.
  Offset(kOnSquare, kInSquare);
  const auto offsets = Offsets();
  ASSERT_EQ(offsets.size(), 1u);
  const auto& g = offsets[0];
  EXPECT_EQ(g->TypeName(), "WFW50Polyline");
  EXPECT_TRUE(g->Closed());
  EXPECT_EQ(g->Layer(), "CAMContours");
  EXPECT_EQ(g->PenColor(), kOffsetPenColor);
  EXPECT_EQ(g->GetProperty("PenColor").ToI4(), 65280);
  EXPECT_DOUBLE_EQ(g->PenWidth(), 0.02);
  const Extent e = ExtentOf(g);
  // Each edge of the 0 to 10 square moves inward by 1, which leaves 1 to 9 on both axes. This also
  // proves the side, which the unsigned distance check cannot.
  EXPECT_TRUE(Near(e.x0, 1) && Near(e.y0, 1) && Near(e.x1, 9) && Near(e.y1, 9));
  ExpectAtDistance(g, 1);
  EXPECT_EQ(square->PenColor(), 0);
  EXPECT_EQ(Command().Marker(), nullptr);
  EXPECT_EQ(host.StatusLine(), "Select next contour or Finish");
  EXPECT_EQ("menu: " + host.Entries("menu").back(), MenuLine(true, true));
}

// Every point of each offset lies at the distance from the square, for both corner modes.
TEST_F(OffsetFixture, TheMainRoadFromTheFullLog) {
  // The log was emptied at the end of SetUp, so it starts with this run's own calls. Nothing here
  // may clear it again before the comparison.
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  Offset(kOnSquare, kInSquare);
  host.RightClick(kInSquare);
  ASSERT_TRUE(host.ChooseLocalMenu("Finish Create Offset"));
  const std::string id = std::to_string(ToolId());
  const std::string sink = "CAMCreateOffset";
  // After a pick and again after a side click the local menu is taken down and built anew, so
  // these three lines come before each new menu line.
  const std::vector<std::string> rebuild = {"properties: detached", "menu: " + sink + ": removed",
                                            "properties: attached &CAM|&Contours|&Offset"};
  std::vector<std::string> expected = {
      "call: CAMCreateOffset.UpdateToolStatus(&CAM|&Contours|&Offset)",
      "answer: CAMCreateOffset.UpdateToolStatus => Enabled true, Checked false",
      "call: CAMCreateOffset.Run(&CAM|&Contours|&Offset)",
      "prepare: 4", "focus: 4",
      "connect: CAMCreateOffset mask 0x3004147F cookie 1",
      "properties: attached &CAM|&Contours|&Offset",
      MenuLine(false, false),
      "prompt: CAMCreateOffset: \"\"", "prompt: CAMCreateOffset: \"Select a contour\"",
      "palette: OnChange(16, " + id + ")",
      // The pick: highlight, the form, the marker, the menu and the prompt.
      "call: CAMCreateOffset.MouseDown(Button 1, Shift 1, x 400, y 500)",
      "repaint: Untitled", "form: NcContourOffsetCmd Form1", "repaint: Untitled"};
  expected.insert(expected.end(), rebuild.begin(), rebuild.end());
  for (const std::string& line :
       {MenuLine(true, false), std::string("prompt: CAMCreateOffset: \"\""),
        std::string("prompt: CAMCreateOffset: \"Click Directional Point\""),
        std::string("answer: CAMCreateOffset.MouseDown => Cancel true"),
        // The side: the marker goes, the colour comes back, the offset is drawn.
        std::string("call: CAMCreateOffset.MouseDown(Button 1, Shift 1, x 400, y 300)"),
        std::string("repaint: Untitled"), std::string("repaint: Untitled"), std::string("repaint: Untitled"),
        std::string("repaint: Untitled")})
    expected.push_back(line);
  expected.insert(expected.end(), rebuild.begin(), rebuild.end());
  for (const std::string& line :
       {MenuLine(true, true), std::string("prompt: CAMCreateOffset: \"\""),
        std::string("prompt: CAMCreateOffset: \"Select next contour or Finish\""),
        std::string("answer: CAMCreateOffset.MouseDown => Cancel true"),
        // Finish: one undo step under the wait cursor, then the end routine.
        std::string("call: CAMCreateOffset.MouseDown(Button 2, Shift 2, x 400, y 300)"),
        std::string("call: CAMCreateOffset.GetLMPicture()"), std::string("call: CAMCreateOffset.DoLMCommand(2)"),
        std::string("cursor: 0 wait"), std::string("cursor: 0 arrow"), std::string("prompt: CAMCreateOffset: \"\""),
        std::string("disconnect: CAMCreateOffset cookie 1"), std::string("properties: detached"),
        std::string("menu: CAMCreateOffset: removed"), "palette: OnChange(32, " + id + ")"})
    expected.push_back(line);
  // The two lists must agree line for line, so an additional repaint, a second prompt or a changed
  // order fails here too.
  EXPECT_EQ(host.Lines(), expected);
  EXPECT_TRUE(host.Messages().Boxes().empty());
  EXPECT_TRUE(host.Messages().Beeps().empty());
  EXPECT_EQ(drawing->UndoName(), "Offset Curves");
}

TEST_F(OffsetFixture, OutsideOffsetsAreRoundedOrSharpAsChosen) {
  struct Case {
    const char* corner;
    // The square has four convex corners. Rounded, each gives one arc; sharp, the neighbouring
    // lines run on until they meet and no arc is left.
    int arcs;
  } cases[] = {{kRoundedOption, 4}, {kStraightOption, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corner);
    ASSERT_TRUE(host.Run(kPath));
    AnswerForm("1", c.corner);
    Offset(kOnSquare, kOutSquare);
    const auto offsets = Offsets();
    ASSERT_EQ(offsets.size(), 1u);
    const geometry::Contour back = ReadBack(offsets[0]);
    int arcs = 0;
    for (int32_t i = 0; i < back.NumSegm; ++i) {
      const auto& s = back.Segm[i];
      if (s.IsArc()) {
        ++arcs;
        // A rounded corner is an arc about the square's own corner, so its radius equals the
        // offset distance.
        EXPECT_NEAR(s.R, 1, 1e-9);
      }
    }
    EXPECT_EQ(arcs, c.arcs);
    // Sharp corners are left out of the distance check, because (-1, -1) lies at the square root
    // of 2, about 1.414, from the square and not at 1.
    if (c.arcs > 0) ExpectAtDistance(offsets[0], 1);
    const Extent e = ExtentOf(offsets[0]);
    // The extent is the same for both modes, since the straight edges already reach -1 and 11.
    EXPECT_TRUE(Near(e.x0, -1) && Near(e.y0, -1) && Near(e.x1, 11) && Near(e.y1, 11));
    if (c.arcs == 0) {
      // Sharp: four lines whose ends are the corners (-1, -1) ... (11, 11).
      ASSERT_EQ(back.NumSegm, 4);
      for (int32_t i = 0; i < back.NumSegm; ++i) {
        const auto& p = back.Segm[i].xyBeg;
        EXPECT_TRUE((Near(p[0], -1) || Near(p[0], 11)) && (Near(p[1], -1) || Near(p[1], 11))) << p[0] << ", " << p[1];
      }
    }
    // Escape ends the run and takes its unfinished offsets away, so the next case again starts
    // from a drawing without any.
    host.Escape();
    EXPECT_TRUE(Offsets().empty());
  }
}

TEST_F(OffsetFixture, OffsetsKeepTheDirectionOfAClosedContour) {
  struct Case {
    const char* name;
    host::Point3 centre, on, side;
    // The orientation expected when the offset is read back, with the same sign as that of the
    // source contour. Both cases click outside, so the direction is all that differs.
    int16_t drawn;
  } cases[] = {{"counter-clockwise", {5, 2, 0}, kOnSquare, kOutSquare, 1},
               {"clockwise", {25, 2, 0}, {25, 0, 0}, {25, -1, 0}, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clicks are turned into pixels of the current view, so the view is moved to the contour
    // before it is picked.
    Look(c.centre);
    ASSERT_TRUE(host.Run(kPath));
    AnswerForm("1");
    Offset(c.on, c.side);
    ASSERT_EQ(Offsets().size(), 1u);
    int16_t drawn = 0;
    ReadBack(Offsets()[0], &drawn);
    EXPECT_EQ(drawn, c.drawn);
    host.Escape();
  }
}

TEST_F(OffsetFixture, AnOpenPolylineIsOffsetToTheClickedSide) {
  Look({45, 2, 0});
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  Offset({45, 0, 0}, {45, 1, 0});
  // No second answer is queued: once confirmed, the form's values serve the further picks of the
  // same run.
  Offset({45, 0, 0}, {45, -1, 0});
  const auto offsets = Offsets();
  ASSERT_EQ(offsets.size(), 2u);
  // The offsets come in the order they were made. The upright leg at x = 50 moves to the same side
  // as the flat one, to 49 for the click above and to 51 for the click below.
  const Extent above = ExtentOf(offsets[0]), below = ExtentOf(offsets[1]);
  EXPECT_FALSE(offsets[0]->Closed());
  // The first run along y = 1 inside the corner, the second along y = -1 outside it.
  EXPECT_TRUE(Near(above.y0, 1) && Near(above.x1, 49));
  EXPECT_TRUE(Near(below.y0, -1) && Near(below.x1, 51));
}

TEST_F(OffsetFixture, ACircleAndALoneArcStayCircleAndArc) {
  auto circle = host::testing::AddCircle(drawing->Graphics(), 100, 0, 5);
  auto arc = host::testing::AddArc(drawing->Graphics(), 120, 0, 5, 0, 1.5);
  Look({100, 2, 0});
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  Offset({105, 0, 0}, {107, 0, 0});
  Look({120, 2, 0});
  // The click is set 0.01 above the arc's start at (125, 0), so it falls on the arc itself and not
  // on its very end.
  Offset({125, 0.01, 0}, {127, 0.01, 0});
  const auto offsets = Offsets();
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0]->TypeName(), "CIRCLE");
  const Extent e = ExtentOf(offsets[0]);
  // Radius 5 with the side clicked outside, at distance 1, gives 6.
  EXPECT_NEAR((e.x1 - e.x0) / 2, 6, 1e-9);
  EXPECT_EQ(offsets[1]->TypeName(), "ARC");
}

TEST_F(OffsetFixture, ATooNarrowInwardOffsetBeepsAndTellsAndTheRunGoesOn) {
  ASSERT_TRUE(host.Run(kPath));
  // The square is 10 wide, so an inward offset vanishes at 5. A distance of 6 leaves no contour to
  // draw.
  AnswerForm("6");
  const int beeps = Beeps();
  Offset(kOnSquare, kInSquare);
  EXPECT_TRUE(Offsets().empty());
  EXPECT_GT(Beeps(), beeps);
  const auto boxes = host.Messages().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, "Offset can not be created from selected contour.");
  EXPECT_EQ(boxes[0].request.title, "CAMOffsetContour");
  EXPECT_TRUE(Command().Running());
  // The prompt is the one of a fresh run and not "Select next contour or Finish", because no
  // offset has been made yet.
  EXPECT_EQ(host.StatusLine(), "Select a contour");
  EXPECT_EQ(square->PenColor(), 0);
}

// A dumbbell: two 10 x 10 squares joined by a neck 2 wide; an inward offset of 1.5 splits.
TEST_F(OffsetFixture, ASplitInwardOffsetGivesTwoGraphicsKeptOrRemovedTogether) {
  // The neck lies between y = 24 and y = 26. Moving both its edges inward by 1.5 would need a
  // width of 3, so it closes, while each square keeps a 7 x 7 contour of its own.
  auto bell = host::testing::PolylineBuilder(drawing->Graphics())
                  .MoveTo(0, 20).LineTo(10, 20).LineTo(10, 24).LineTo(20, 24).LineTo(20, 20).LineTo(30, 20)
                  .LineTo(30, 30).LineTo(20, 30).LineTo(20, 26).LineTo(10, 26).LineTo(10, 30).LineTo(0, 30)
                  .LineTo(0, 20).Close().Graphic();
  Look({5, 22, 0});
  // Cancel comes first because it leaves no offsets behind. Finish then leaves two, and the single
  // Undo after the loop must remove both.
  for (bool finish : {false, true}) {
    SCOPED_TRACE(finish ? "Finish" : "Cancel");
    ASSERT_TRUE(host.Run(kPath));
    AnswerForm("1.5");
    Offset({5, 20, 0}, {5, 22, 0});
    EXPECT_EQ(Offsets().size(), 2u);
    host.RightClick({5, 22, 0});
    ASSERT_TRUE(host.ChooseLocalMenu(finish ? "Finish Create Offset" : "Cancel"));
    EXPECT_EQ(Offsets().size(), finish ? 2u : 0u);
  }
  ASSERT_TRUE(drawing->Undo());
  EXPECT_TRUE(Offsets().empty());
}

TEST_F(OffsetFixture, FinishKeepsThreeOffsetsAsOneUndoStep) {
  // The start would add these layers if they were missing. With both present beforehand, the
  // snapshot can match exactly after Undo.
  drawing->Layers().Add("CAMContours");
  drawing->Layers().Add("CAMOperations");
  const std::string before = Snapshot();
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  Offset(kOnSquare, kOutSquare);
  Offset(kOnSquare, kInSquare);
  Offset(kOnSquare, {5, -2, 0});
  ASSERT_EQ(Offsets().size(), 3u);
  host.ClearLog();
  host.RightClick(kInSquare);
  ASSERT_TRUE(host.ChooseLocalMenu("Finish Create Offset"));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(drawing->UndoName(), "Offset Curves");
  const auto palette = host.Entries("palette");
  EXPECT_EQ(std::count(palette.begin(), palette.end(), "OnChange(32, " + std::to_string(ToolId()) + ")"), 1);
  EXPECT_EQ(Offsets().size(), 3u);
  ASSERT_TRUE(drawing->Undo());
  // One Undo emptied the history, so the three offsets were indeed a single step.
  EXPECT_FALSE(drawing->CanUndo());
  EXPECT_TRUE(Offsets().empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(OffsetFixture, ASecondRunAsksAgainFromHalfAndRounded) {
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("2", kStraightOption);
  host.Click(kOnSquare);
  EXPECT_EQ(Command().Corner(), CornerMode::Straight);
  host.Escape();
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_EQ(Command().OffsetValue(), 0.5);
  EXPECT_EQ(Command().Corner(), CornerMode::Rounded);
  // The form of the first run is still recorded, so the messages are cleared to let the count
  // below stand for this run alone.
  host.Messages().Clear();
  AnswerForm("1");
  host.Click(kOnSquare);
  const auto forms = host.Messages().Forms();
  ASSERT_EQ(forms.size(), 1u);
  // The form keeps the corner the user chose last; the value box starts at "0.25".
  EXPECT_EQ(ui::FindField(forms[0].inputs, kCornerGroup)->chosen, kStraightOption);
  EXPECT_EQ(ui::FindField(forms[0].inputs, kValueBox)->text, "0.25");
}

TEST_F(OffsetFixture, ACancelledFormGivesTheColourBackAndAsksAgainAtTheNextPick) {
  ASSERT_TRUE(host.Run(kPath));
  // Cancelling the form drops the pick. The run goes on without confirmed values, which is why the
  // second click below has to bring the form up again.
  host.Messages().QueueFormAnswer(ui::IDCANCEL);
  const int beeps = Beeps();
  host.Click(kOnSquare);
  EXPECT_EQ(square->PenColor(), 0);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_FALSE(Command().PickPending());
  EXPECT_EQ(Command().Marker(), nullptr);
  AnswerForm("1");
  host.Click(kOnSquare);
  EXPECT_EQ(host.Messages().Forms().size(), 2u);
  EXPECT_TRUE(Command().PickPending());
}

TEST_F(OffsetFixture, ClicksThatPickNothingOnlyBeep) {
  auto text = host::testing::AddText(drawing->Graphics(), "A", 1, -2, 0.5);
  auto group = host::testing::AddGroup(drawing->Graphics(), [](host::Graphics& children) {
    host::testing::AddLine(children, {3, -2}, {4, -2});
  });
  auto excluded = host::testing::AddLine(drawing->Graphics(), {5, -2}, {6, -2});
  excluded->SetExcluded(true);
  auto arc = host::testing::AddArc(drawing->Graphics(), 8, -2, 0.5, 0, 3);
  host::testing::AddDataChild(arc);
  ASSERT_TRUE(host.Run(kPath));
  // Taken after the start, so the layers it adds don't count as a change made by the clicks.
  const std::string before = Snapshot();
  // In order: the empty inside of the square, the text, the line within the group, the excluded
  // line and the arc that has a data child. Each must be refused with exactly one beep and no
  // form.
  const host::Point3 where[] = {{2, 1, 0}, {1, -2, 0}, {3.5, -2, 0}, {5.5, -2, 0}, {8.5, -2, 0}};
  for (const auto& at : where) {
    SCOPED_TRACE(at.x);
    const int beeps = Beeps();
    host.Click(at, host::kButtonLeft, 0, true);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_FALSE(Command().PickPending());
  }
  EXPECT_TRUE(host.Messages().Forms().empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(OffsetFixture, AClickOverABoundGraphicOnlyBeeps) {
  Look({65, 2, 0});
  ASSERT_TRUE(host.Run(kPath));
  const int beeps = Beeps();
  // No form answer is queued, as a bound graphic is refused before the form would be asked.
  host.Click({65, 0, 0});
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_FALSE(Command().PickPending());
  // And over it while the side is awaited: the pick stays.
  Look({5, 2, 0});
  AnswerForm("1");
  host.Click(kOnSquare);
  Look({65, 2, 0});
  // This click could have served as the side. Over a bound graphic it is refused instead, so
  // nothing is drawn and the picked contour still waits for its side.
  host.Click({65, 0, 0});
  EXPECT_TRUE(Command().PickPending());
  EXPECT_TRUE(Offsets().empty());
}

TEST_F(OffsetFixture, RightAndMiddleClicksChangeNothing) {
  ASSERT_TRUE(host.Run(kPath));
  const std::string before = Snapshot();
  bool cancel = true;
  for (int16_t button : {host::kButtonRight, host::kButtonMiddle}) {
    // Set to true before each call, so the false expected after it must have been written by the
    // command.
    cancel = true;
    Command().MouseDown(drawing, drawing->ActiveView(), nullptr, button, 0, 500, 500, cancel);
    EXPECT_FALSE(cancel);
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(Command().PickPending());
}

TEST_F(OffsetFixture, OneStepBackDropsThePickAndThenTheLastOffset) {
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  Offset(kOnSquare, kOutSquare);
  Offset(kOnSquare, {5, -2, 0});
  const auto made = Offsets();
  host.Click(kOnSquare);
  ASSERT_TRUE(Command().PickPending());
  host.RightClick(kInSquare);
  // With a pick pending, a single step back does two things: it drops the pick with its marker and
  // colour, and it removes the latest offset. Two offsets therefore become one.
  ASSERT_TRUE(host.ChooseLocalMenu("One Step Back"));
  EXPECT_EQ(square->PenColor(), 0);
  EXPECT_FALSE(Command().PickPending());
  EXPECT_EQ(Command().Marker(), nullptr);
  ASSERT_EQ(Offsets().size(), 1u);
  EXPECT_EQ(Offsets()[0], made[0]);
  EXPECT_EQ(host.StatusLine(), "Select next contour or Finish");
  host.RightClick(kInSquare);
  ASSERT_TRUE(host.ChooseLocalMenu("One Step Back"));
  EXPECT_TRUE(Offsets().empty());
  EXPECT_EQ(host.StatusLine(), "Select a contour");
  // With no offset left, going back and finishing are both off again, as at the start of the run.
  EXPECT_EQ("menu: " + host.Entries("menu").back(), MenuLine(false, false));
}

TEST_F(OffsetFixture, OneStepBackPassesOverAnOffsetTheUserRemovedOrRenamed) {
  for (bool rename : {false, true}) {
    SCOPED_TRACE(rename ? "renamed" : "deleted");
    ASSERT_TRUE(host.Run(kPath));
    AnswerForm("1");
    Offset(kOnSquare, kOutSquare);
    Offset(kOnSquare, {5, -2, 0});
    auto made = Offsets();
    ASSERT_EQ(made.size(), 2u);
    if (rename)
      made[1]->SetName("Mine");
    else
      made[1]->Delete();
    // The latest offset is already deleted or bears another name, so the step back passes over it
    // and removes the first one. Offsets() also goes by name, so the renamed graphic is absent
    // from its result although it still exists.
    host.RightClick(kInSquare);
    ASSERT_TRUE(host.ChooseLocalMenu("One Step Back"));
    EXPECT_TRUE(Offsets().empty());
    host.Escape();
    if (rename) {
      EXPECT_FALSE(made[1]->Deleted());  // the reset leaves the renamed one too
    }
  }
}

TEST_F(OffsetFixture, ShowParametersChangesTheNextBuildOnlyWhenConfirmed) {
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  host.Click(kOnSquare);
  host.Messages().QueueFormAnswer(ui::IDCANCEL);
  host.RightClick(kInSquare);
  // The page is opened while the pick waits for its side, and the pick survives both the cancelled
  // and the confirmed form. The side click further down builds with the values confirmed last.
  ASSERT_TRUE(host.ChooseLocalMenu("Show Offset Parameters Page"));
  EXPECT_EQ(Command().OffsetValue(), 1);
  EXPECT_EQ(Command().Corner(), CornerMode::Rounded);
  AnswerForm("2", kStraightOption);
  host.RightClick(kInSquare);
  ASSERT_TRUE(host.ChooseLocalMenu("Show Offset Parameters Page"));
  host.Click(kOutSquare);
  ASSERT_EQ(Offsets().size(), 1u);
  const Extent e = ExtentOf(Offsets()[0]);
  // Distance 2 moves the edges to -2 and 12, although the side was clicked just 1 unit away.
  EXPECT_TRUE(Near(e.x0, -2) && Near(e.y1, 12));
  EXPECT_EQ(ReadBack(Offsets()[0]).NumSegm, 4);  // sharp corners: four lines
}

}  // namespace
}  // namespace offsetcmd::testing

namespace offsetcmd::testing {
namespace {

// The arc's sweep in radians, in its sense of travel.
double Sweep(const geometry::Segment& s) {
  const double a1 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a2 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  // The difference is taken in the direction of travel and lifted above zero, so the result lies
  // above 0 and up to a full turn. Counter-clockwise from 120 to 60 degrees gives -60, which
  // becomes 300.
  double d = s.Rot > 0 ? a2 - a1 : a1 - a2;
  while (d <= 0) d += 2 * M_PI;
  return d;
}

// A closed "D" of a 300-degree arc of radius 5 and its chord, offset outward by 1: the
// offset's arc of radius 6 keeps its whole sweep when read back.
TEST_F(OffsetFixture, AnArcOfLargeSweepIsWrittenWhole) {
  // With c = 2.5 and s about 4.33 the arc runs from 120 degrees counter-clockwise through the
  // bottom to 60 degrees. The chord across the top closes it.
  const double c = std::cos(M_PI / 3) * 5, s = std::sin(M_PI / 3) * 5;
  host::testing::PolylineBuilder(drawing->Graphics())
      .MoveTo(100 - c, s).ArcTo(100 + c, s, 100, 0, true).LineTo(100 - c, s).Close();
  Look({100, -3, 0});
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  Offset({100, -5, 0}, {100, -6.5, 0});
  ASSERT_EQ(Offsets().size(), 1u);
  const geometry::Contour back = ReadBack(Offsets()[0]);
  double length = 0;
  // The sweep may come back in several pieces, so their lengths are added. The radius test keeps
  // out the rounded corners, whose radius is 1. In total 300 degrees at radius 6 make 10 pi, about
  // 31.4.
  for (int32_t i = 0; i < back.NumSegm; ++i)
    if (back.Segm[i].IsArc() && std::abs(back.Segm[i].R - 6) < 1e-6) length += 6 * Sweep(back.Segm[i]);
  EXPECT_NEAR(length, 6 * 5 * M_PI / 3, 1e-6);
}

// The command cursor shows over the view while the side is awaited; moving to another view
// gives the first window its class cursor back before the second takes the command's.
TEST_F(OffsetFixture, MovingToAnotherViewGivesTheFirstItsCursorBack) {
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  host.Click(kOnSquare);
  // The move gives the first window the command's cursor; without it there would be nothing to
  // restore.
  host.Move(kInSquare);
  auto first = drawing->ActiveView();
  auto second = std::make_shared<host::View>("View2");
  second->SetOwnerDrawing(drawing);
  // A different handle keeps the two windows apart in the log, where cursor entries are told by
  // it.
  second->SetWindowHandle(first->WindowHandle() + 100);
  host.ClearLog();
  bool cancel = true;
  Command().MouseMove(drawing, second, nullptr, 0, 10, 10, cancel);
  EXPECT_FALSE(cancel);
  const auto cursors = host.Entries("cursor");
  ASSERT_GE(cursors.size(), 2u) << ::testing::PrintToString(cursors);
  const std::string firstWindow = "class " + std::to_string(first->WindowHandle()) + " ";
  const std::string secondWindow = "class " + std::to_string(second->WindowHandle()) + " ";
  // rfind with position 0 tests whether the entry begins with the text. The space that ends the
  // prefix keeps one handle from matching a longer one with the same first digits.
  EXPECT_EQ(cursors[0].rfind(firstWindow, 0), 0u) << cursors[0];
  EXPECT_EQ(cursors[1].rfind(secondWindow, 0), 0u) << cursors[1];
}

}  // namespace
}  // namespace offsetcmd::testing
