// The join-polyline command under the scripted driver: a millimetre drawing in model space
// and an 800 x 600 view at 0.01 units per pixel centred on the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HostBuilders.h"
#include "JoinBuild.h"
#include "JoinTies.h"
#include "Polyline.h"
#include "RecordingTieServer.h"
#include "CommandDrawing.h"
#include "ScriptedHost.h"

namespace joincmd {
namespace {

using host::testing::AddArc;
using host::testing::AddCircle;
using host::testing::AddLine;
using host::testing::Coincide;
using host::testing::Snapshot;

// The same text is expected in the tool info, as the name of the undo record and as the title of
// the failure message. Tests that call BuildJoinContours themselves pass it as the record's name.
constexpr const char* kTitle = "Create CAM contour by join polyline";
// Expected in two situations: an auto join click on a graphic that lies too deep, and a second
// click on a graphic already picked in the sequence. A click on empty space has a message of its
// own.
constexpr const char* kCannotTakePartText = "Clicked Graphic can't take part in operation.";

// Gives each test its own scripted host, drawing and registered command. Tests draw lines,
// optionally select them, run the command through its menu path and then read the contours,
// messages and log entries back from the host.
class JoinFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ProgID has to be known to the object factory before host.Register below is given nothing
    // but that ProgID.
    RegisterNcContourJoinCmd();
    host.RecordPaletteEvents();
    drawing = host::testing::NewMillimetreDrawing(host);
    host.SetView(800, 600, 0.01);
    host.Register(kProgId);
    // The command is enabled on a drawing with a graphic; this one lies out of the way.
    Line(3, 2.5, 3.5, 2.5);
    drawing->Layers().Add(kContourLayer);  // snapshots compare the drawing, layer aside
  }

  // The menu path must already be registered, since the result of Find is used directly. The cast
  // is to a reference, so a command of another type throws std::bad_cast instead of giving null.
  Polyline& Command() { return dynamic_cast<Polyline&>(*host.App().Tools().Find(kMenuPath)->Command()); }
  host::GraphicPtr Line(double x0, double y0, double x1, double y1, double z0 = 0, double z1 = 0) {
    return AddLine(drawing->Graphics(), {x0, y0, z0}, {x1, y1, z1});
  }
  // Recognises contours by name among the live graphics, so one that was undone or deleted drops
  // out. Tests that make two contours rely on the order of Live(), taking index 1 as the later
  // one.
  std::vector<host::GraphicPtr> Contours() const {
    std::vector<host::GraphicPtr> out;
    for (const auto& g : drawing->Graphics().Live())
      if (g->Name() == kContourName) out.push_back(g);
    return out;
  }
  // Call this before host.Run when the command is to join the selection: graphics count as
  // preselected only if they were selected before the start.
  void Select(std::initializer_list<host::GraphicPtr> graphics) {
    for (const auto& g : graphics) drawing->Selection().AddGraphic(g);
  }
  // Opens the local menu (a right click on empty space) and chooses the entry.
  bool Choose(int32_t index) {
    // The view spans 800 * 0.01 = 8 by 600 * 0.01 = 6 units around the origin, so x runs from -4
    // to 4 and y from -3 to 3. This point is inside it, at the opposite side from the fixture's
    // own line.
    if (!host.RightClick(host::Point3{-3.5, 2.5, 0})) return false;
    return host.ChooseLocalMenu(index);
  }
  // Expects the selection to be made already. A failed ASSERT leaves only this helper, not the
  // calling test, so callers still check the contours themselves.
  void FinishSelection() {
    ASSERT_TRUE(host.Run(kMenuPath));
    ASSERT_TRUE(Choose(kFinish));
  }
  // Walks the log from the newest entry back and skips those that record a menu's removal, which
  // would otherwise hide the last state shown. Without any menu it returns an empty string, in
  // which no entry text is found.
  std::string LastMenu() const {
    auto menus = host.Entries("menu");
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
      if (it->find("removed") == std::string::npos) return *it;
    return {};
  }
  std::vector<std::string> MessageTexts() {
    std::vector<std::string> out;
    for (const auto& box : host.Messages().Boxes()) out.push_back(box.request.text);
    return out;
  }
  // Points of a contour polyline (its vertices, centre and arc points included).
  static std::vector<host::Point3> PointsOf(const host::Graphic& g) {
    std::vector<host::Point3> out;
    for (const auto& v : g.Vertices().Data()) out.push_back({v.x, v.y, v.z});
    return out;
  }

  // Declared before the drawing because members are destroyed in reverse order: the drawing handle
  // is let go first, while the host still exists.
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
};

// ---------------------------------------------------------------- shell

TEST_F(JoinFixture, ToolInfoIsTheSameOnEveryCallAndDescriptionNamesTheLayer) {
  // Two separate sets of outputs, so that the second call cannot pass on values left behind by the
  // first.
  com::Variant a[6], b[6];
  EXPECT_EQ(Command().GetToolInfo(a[0], a[1], a[2], a[3], a[4], a[5]), 1);
  EXPECT_EQ(Command().GetToolInfo(b[0], b[1], b[2], b[3], b[4], b[5]), 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(a[i] == b[i]) << i;
  EXPECT_EQ(a[0].At(0, 0).ToString(), kMenuPath);
  EXPECT_EQ(a[0].At(0, 1).ToString(), "Generic Properties");
  EXPECT_EQ(a[0].At(0, 2).ToString(), "Polyline");
  EXPECT_EQ(a[0].At(0, 3).ToString(), "Internal");
  EXPECT_EQ(a[0].UBound(0), 1);
  EXPECT_EQ(a[0].UBound(1), 4);
  EXPECT_EQ(a[1].At(0, 0).ToString(), "&Join Polyline");
  EXPECT_EQ(a[1].At(0, 1).ToString(), "&Join Polyline");
  EXPECT_EQ(a[1].UBound(1), 2);
  EXPECT_EQ(a[2].At(0, 0).ToString(), kTitle);
  EXPECT_EQ(a[2].At(0, 1).ToString(), " 1014");
  EXPECT_EQ(Command().Description(), "CAMContours");
}

// Calls Run on the command itself instead of going through host.Run, so the command's own check is
// what is tested. A cookie of -1 means that no activation is connected, and the drawing must be
// unchanged apart from that.
TEST_F(JoinFixture, OutsideModelSpaceOnlyAMessage) {
  drawing->Properties().Set("TileMode", int16_t{0});
  const std::string before = Snapshot(*drawing);
  Command().Run(host.App().Tools().Find(kMenuPath));
  EXPECT_EQ(Command().Cookie(), -1);
  ASSERT_EQ(host.Messages().Boxes().size(), 1u);
  EXPECT_EQ(Snapshot(*drawing), before);
}

TEST_F(JoinFixture, RunWithoutSelectionPicksSegments) {
  ASSERT_TRUE(host.Run(kMenuPath));
  EXPECT_NE(host.Entries("connect").back().find("mask 0x30042C7F"), std::string::npos);
  EXPECT_EQ(host.StatusLine(), "Pick any segment");
  // Each entry reads name, hint, enabled state and checked state. One Step Back and Finish start
  // disabled because nothing has been picked yet.
  EXPECT_EQ(LastMenu(),
            "CAMContours: Delete Original Objects|Delete Original Objects|on|unchecked; "
            "Auto joining|Join By Sequence or Auto|on|checked; "
            "One Step Back|One Step Back for selection By Sequence|off|unchecked; "
            "Finish CAM Contour|Finish CAM Contour|off|unchecked; Cancel|Cancel CAM Contour|on|unchecked");
  // The application mode is changed only for the length of the activation; Escape has to put back
  // the 1 that was there before.
  EXPECT_EQ(host.App().AppMode(), 256);
  host.Escape();
  EXPECT_EQ(host.App().AppMode(), 1);
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
}

TEST_F(JoinFixture, RunWithSelectionJoinsItOnFinish) {
  auto a = Line(0, 0, 1, 0), b = Line(1, 0, 1, 1);
  Select({a, b});
  ASSERT_TRUE(host.Run(kMenuPath));
  // This mask differs from the one of a run without selection in the single bit 0x1000.
  EXPECT_NE(host.Entries("connect").back().find("mask 0x30043C7F"), std::string::npos);
  EXPECT_EQ(host.StatusLine(), "Open a local menu to choose Finish or Cancel.");
  EXPECT_NE(LastMenu().find("Auto joining|Join By Sequence or Auto|off|checked"), std::string::npos);
  EXPECT_NE(LastMenu().find("Finish CAM Contour|Finish CAM Contour|on"), std::string::npos);
  // With a preselection a click neither picks nor joins. It only shows the message, and the
  // activation has to stay alive so that Finish can still be chosen afterwards.
  host.Click(host::Point3{0.5, 0, 0});
  EXPECT_EQ(MessageTexts().back(),
            "There are some selected objects.Use items 'Finish' or 'Cancel' in Local Menu");
  ASSERT_TRUE(Choose(kFinish));
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_EQ(drawing->UndoName(), kTitle);
  EXPECT_EQ(Command().Cookie(), -1);
}

// SetUp has already added the layer, so both activations must find and reuse it. Counting by name
// would show a second layer of the same name.
TEST_F(JoinFixture, LayerIsAddedOnceOverTwoActivations) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(host.Run(kMenuPath));
    host.Escape();
  }
  int count = 0;
  for (const auto& l : drawing->Layers().All()) count += l->Name() == kContourLayer;
  EXPECT_EQ(count, 1);
}

// Covers the empty group, the single child and an odd count, where the middle child keeps its
// place: with three children, positions 0, 1, 2 must hold the former 2, 1, 0. Comparing IDs shows
// that the children are the same objects, not copies.
TEST_F(JoinFixture, ReverseGroupOrderReversesChildren) {
  for (int n : {0, 1, 3}) {
    auto group = host::testing::AddGroup(drawing->Graphics(), [&](host::Graphics& children) {
      for (int i = 0; i < n; ++i) AddLine(children, {double(i), 0}, {double(i), 1});
    });
    std::vector<int32_t> ids;
    for (int i = 0; i < n; ++i) ids.push_back(group->Graphics().Item(i)->ID());
    ReverseGroupOrder(*group);
    ASSERT_EQ(group->Graphics().Count(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(group->Graphics().Item(i)->ID(), ids[size_t(n - 1 - i)]);
  }
}

// ---------------------------------------------------------------- builder

struct BuilderCase {
  const char* name;
  // Draws the sources into the drawing's own graphics and returns them in the order in which they
  // are to be selected, which may differ from the order of drawing.
  std::function<std::vector<host::GraphicPtr>(host::Graphics&)> make;
  size_t contours;
  // May be left empty, in which case only the number of contours is checked.
  std::vector<int32_t> vertexCounts;  // of each contour, in the order made
};

// JoinFixture already derives from ::testing::Test, so only the parameter interface is added here;
// TestWithParam would bring in a second Test base.
class BuilderTable : public JoinFixture, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(BuilderTable, FinishOfASelection) {
  const BuilderCase& c = GetParam();
  auto set = c.make(drawing->Graphics());
  // Taken after the sources are drawn and before the command runs, so a single Undo has to lead
  // back to exactly this state.
  const std::string before = Snapshot(*drawing);
  for (const auto& g : set) drawing->Selection().AddGraphic(g);
  const size_t undoBefore = drawing->CanUndo();
  FinishSelection();
  const auto made = Contours();
  ASSERT_EQ(made.size(), c.contours);
  // Bounded by both sizes, because a case may give fewer vertex counts than contours or none at
  // all.
  for (size_t i = 0; i < made.size() && i < c.vertexCounts.size(); ++i)
    EXPECT_EQ(made[i]->Vertices().Count(), c.vertexCounts[i]) << i;
  for (const auto& g : made) {
    // 255 is pure red, with red in the lowest byte.
    EXPECT_EQ(g->PenColor(), 255);
    EXPECT_DOUBLE_EQ(g->PenWidth(), 0.02);
    EXPECT_EQ(g->Layer(), kContourLayer);
  }
  // When every source is left out, the command must not leave an empty undo record behind, which
  // the user would have to step through without seeing a change.
  if (c.contours == 0) {
    EXPECT_EQ(size_t(drawing->CanUndo()), undoBefore);
    return;
  }
  EXPECT_EQ(drawing->UndoName(), kTitle);
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
}

// The same U in two orders. Starting at the left line the chain grows in one direction only;
// starting at the bottom line it must grow at both ends. Either way three lines give four
// vertices.
std::vector<host::GraphicPtr> ULines(host::Graphics& g, bool middleFirst) {
  auto left = AddLine(g, {0, 1}, {0, 0}), bottom = AddLine(g, {0, 0}, {1, 0}), right = AddLine(g, {1, 0}, {1, 1});
  return middleFirst ? std::vector{bottom, right, left} : std::vector{left, bottom, right};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderTable,
    ::testing::Values(
        BuilderCase{"OneLine", [](host::Graphics& g) { return std::vector{AddLine(g, {0, 0}, {1, 0})}; }, 1, {2}},
        BuilderCase{"U", [](host::Graphics& g) { return ULines(g, false); }, 1, {4}},
        BuilderCase{"UMiddleFirst", [](host::Graphics& g) { return ULines(g, true); }, 1, {4}},
        BuilderCase{"ThreeAtAPoint",
                    [](host::Graphics& g) {
                      // All three lines meet at (1,0). The expected counts 2 and 3 mean that the
                      // first contour holds one line alone and the second the other two: a fork is
                      // not joined through, but lines that remain can still pair up.
                      return std::vector{AddLine(g, {0, 0}, {1, 0}), AddLine(g, {1, 0}, {2, 0}),
                                         AddLine(g, {1, 0}, {1, 1})};
                    },
                    2, {2, 3}},
        BuilderCase{"CircleNeverJoined",
                    [](host::Graphics& g) { return std::vector{AddCircle(g, 0, 0, 1), AddLine(g, {1, 0}, {2, 0})}; },
                    2, {}},
        BuilderCase{"ZOnlyDifferenceCoincides",
                    [](host::Graphics& g) {
                      // The ends at (1,0) differ by 0.5 in z and still join to three vertices, so
                      // joining a selection compares x and y only. Auto joining is stricter about
                      // z.
                      return std::vector{AddLine(g, {0, 0, 0}, {1, 0, 0}), AddLine(g, {1, 0, 0.5}, {2, 0, 0})};
                    },
                    1, {3}},
        BuilderCase{"ArcWithCoincidentEndsLeftOut",
                    [](host::Graphics& g) { return std::vector{AddArc(g, 0, 0, 1, 0, 2 * M_PI)}; }, 0, {}},
        BuilderCase{"ClosedPolylineNeverJoined",
                    [](host::Graphics& g) {
                      // The line starts exactly on the rectangle's corner (1,0), yet each becomes
                      // a contour of its own, since a closed outline has no free end to join at.
                      return std::vector{host::testing::AddRectangle(g, 0, 0, 1, 1), AddLine(g, {1, 0}, {2, 0})};
                    },
                    2, {}},
        BuilderCase{"WidthPolylineLeftOut",
                    [](host::Graphics& g) {
                      return std::vector{host::testing::AddWidthPolyline(g, {{0, 0}, {1, 0}, {1, 1}})};
                    },
                    0, {}},
        BuilderCase{"ThickGraphicLeftOut",
                    [](host::Graphics& g) {
                      auto l = AddLine(g, {0, 0}, {1, 0});
                      l->Properties().Set("Thickness", com::Variant(2.5));
                      return std::vector{l};
                    },
                    0, {}},
        BuilderCase{"GroupLeftOut",
                    [](host::Graphics& g) {
                      // The line inside would make a contour if it were selected by itself, so
                      // this shows that groups are not searched for usable children.
                      return std::vector{host::testing::AddGroup(
                          g, [](host::Graphics& c) { AddLine(c, {0, 0}, {1, 0}); })};
                    },
                    0, {}},
        BuilderCase{"BrokenGraphicLeftOut",
                    [](host::Graphics& g) {
                      auto l = AddLine(g, {0, 0}, {1, 0});
                      l->Vertices().Add(2, 0, 0, false);
                      return std::vector{l};
                    },
                    0, {}},
        BuilderCase{"TextLeftOut",
                    [](host::Graphics& g) { return std::vector{host::testing::AddText(g, "A", 0, 0, 1)}; }, 0, {}},
        BuilderCase{"TwoChains",
                    [](host::Graphics& g) {
                      // The first and third line meet at (1,0) although another line is listed
                      // between them, so neighbours are found by position and not by list order.
                      // The contour of the first listed line comes first: 3 vertices, then 2.
                      return std::vector{AddLine(g, {0, 0}, {1, 0}), AddLine(g, {0, 2}, {1, 2}),
                                         AddLine(g, {1, 0}, {1, 1})};
                    },
                    2, {3, 2}},
        BuilderCase{"ListedTwiceHandledOnce",
                    [](host::Graphics& g) {
                      auto l = AddLine(g, {0, 0}, {1, 0});
                      return std::vector{l, l};
                    },
                    1, {2}}),
    [](const ::testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.name); });

TEST_F(JoinFixture, EndsWithin1e5CloseAndEndsApartStayOpen) {
  // The last line ends `gap` above the start of the first. 0.9e-5 lies below the limit of 1e-5 and
  // closes the contour, 2e-5 does not.
  for (double gap : {0.9e-5, 2e-5}) {
    auto a = Line(0, 0, 1, 0), b = Line(1, 0, 1, 1), c = Line(1, 1, 0, gap);
    // The lines are handed over directly, so those left in the drawing by the previous pass play
    // no part. The false keeps the originals.
    const auto made = BuildJoinContours(drawing, std::vector{a, b, c}, false, kTitle).contours;
    ASSERT_EQ(made.size(), 1u) << gap;
    const auto pts = PointsOf(*made[0]);
    // Compared exactly on purpose: a closed contour must repeat its first point, not merely end
    // within the tolerance of it.
    const bool closed = pts.front().x == pts.back().x && pts.front().y == pts.back().y;
    EXPECT_EQ(closed, gap < 1e-5) << gap;
  }
}

// Both lines have an end given as (1,0); only the plane set on the second keeps them apart.
TEST_F(JoinFixture, DifferentMatricesGiveTwoContours) {
  auto a = Line(0, 0, 1, 0), b = Line(1, 0, 2, 0);
  host::testing::SetPlane(b, 0.5);
  EXPECT_EQ(BuildJoinContours(drawing, std::vector{a, b}, false, kTitle).contours.size(), 2u);
}

TEST_F(JoinFixture, DeleteOriginalsInTheSameRecordAndUndoGivesThemBack) {
  auto a = Line(0, 0, 1, 0), b = Line(1, 0, 1, 1);
  const std::string before = Snapshot(*drawing);
  BuildJoinContours(drawing, std::vector{a, b}, true, kTitle);
  // Accepts either way of being gone, taken out of the drawing or flagged as deleted.
  EXPECT_FALSE(a->InDrawing() && !a->Deleted());
  EXPECT_FALSE(b->InDrawing() && !b->Deleted());
  ASSERT_TRUE(drawing->Undo());
  // Nothing may be left to undo after one step. That proves the new contour and the deletion of
  // both sources share one record.
  EXPECT_FALSE(drawing->CanUndo());
  EXPECT_EQ(Snapshot(*drawing), before);
}

// The operation is a graphic with the regen method "CAM.Operation" and a tie to one of the two
// sources. Deletion is decided for each source on its own: the tied one stays, while the other
// goes although both were joined into the same contour.
TEST_F(JoinFixture, DeleteOriginalsKeepsASourceThatAnOperationUses) {
  host::testing::RecordingTieServer server("Test.OperationTie");
  auto used = Line(0, 0, 1, 0), free = Line(1, 0, 1, 1);
  auto operation = drawing->Graphics().Add("GRAPHIC");
  operation->SetRegenMethod("CAM.Operation");
  drawing->TieSets().Add("Test.OperationTie", operation, used);
  drawing->Selection().AddGraphic(used);
  drawing->Selection().AddGraphic(free);
  ASSERT_TRUE(host.Run(kMenuPath));
  ASSERT_TRUE(Choose(kDeleteOriginals));
  ASSERT_TRUE(Choose(kFinish));
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_TRUE(used->InDrawing() && !used->Deleted());
  EXPECT_FALSE(free->InDrawing() && !free->Deleted());
  auto record = drawing->LastUndoRecord();
  ASSERT_TRUE(record);
  ASSERT_TRUE(drawing->Undo());
  EXPECT_TRUE(free->InDrawing() && !free->Deleted());
  EXPECT_EQ(Contours().size(), 0u);
}

// ---------------------------------------------------------------- auto join

TEST_F(JoinFixture, RectangleOfFourLinesGivesOneClosedContour) {
  Line(0, 0, 2, 0);
  Line(2, 0, 2, 1);
  Line(2, 1, 0, 1);
  Line(0, 1, 0, 0);
  ASSERT_TRUE(host.Run(kMenuPath));
  // Clicks the middle of the right side. Four joined sides give five points, the fifth repeating
  // the first, and the activation ends by itself after the join.
  host.Click(host::Point3{2, 0.5, 0});
  ASSERT_EQ(Contours().size(), 1u);
  const auto pts = PointsOf(*Contours()[0]);
  EXPECT_EQ(pts.size(), 5u);
  EXPECT_DOUBLE_EQ(pts.front().x, pts.back().x);
  EXPECT_DOUBLE_EQ(pts.front().y, pts.back().y);
  EXPECT_EQ(Command().Cookie(), -1);
  EXPECT_EQ(host.App().AppMode(), 1);
}

// Being stopped at one end must not end the search at the other. The fork at (1,0) blocks the end,
// while the start leads through (0,0) to (-1,0) and on to (-2,0.5). Three lines in a row give four
// vertices.
TEST_F(JoinFixture, TJunctionStopsOneDirectionAndFollowContinuesFromTheStart) {
  Line(-1, 0, 0, 0);        // before the picked line's start
  Line(0, 0, 1, 0);         // picked
  Line(1, 0, 2, 0);         // T at the end ...
  Line(1, 0, 1, 1);         // ... two neighbours
  Line(-2, 0.5, -1, 0);     // continues at the start, reached at its end
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{0.5, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_EQ(Contours()[0]->Vertices().Count(), 4);  // three lines
}

// The ends agree in x and y and differ by just 1e-5 in z, which is enough to keep auto joining
// from taking the neighbour. Two vertices mean the picked line alone.
TEST_F(JoinFixture, NeighbourDifferingInZIsNotJoined) {
  Line(0, 0, 1, 0);
  Line(1, 0, 2, 0, 1e-5, 0);
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{0.5, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_EQ(Contours()[0]->Vertices().Count(), 2);
}

// The end at (1,0) has only a neighbour in another plane. The start leads to the line that reaches
// (-1,0), where the zero-length line and the one from (-2,0) are two candidates, so the chain
// stops there.
TEST_F(JoinFixture, NeighbourInAnotherPlaneIsNotJoinedAndAZeroLengthOneIsAFork) {
  Line(0, 0, 1, 0);
  auto tilted = Line(1, 0, 2, 0);
  host::testing::SetPlane(tilted, 0.5);
  Line(-1, 0, 0, 0);
  Line(-1, 0, -1, 0);  // zero length at the far end of the start's neighbour
  Line(-2, 0, -1, 0);
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{0.5, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_EQ(Contours()[0]->Vertices().Count(), 3);  // the picked line and its start neighbour
}

TEST_F(JoinFixture, ClickOnNothingAndReachTwiceTheAperture) {
  // The aperture is the view width / 50 = 0.16: a line right under the click but 0.32 deep
  // is out of reach, just inside it is taken.
  struct Case {
    double depth;
    bool taken;
  };
  // The reach is twice the aperture, 2 * 0.16 = 0.32, and the limit itself is already outside.
  for (const Case c : {Case{0.32, false}, Case{0.3199, true}}) {
    // A fresh drawing for each case, so no line or contour of the case before can be hit or
    // counted. It lacks the fixture's setup, hence the model space setting and the view are given
    // again.
    drawing = host.NewDrawing();
    drawing->Properties().Set("TileMode", int16_t{1});
    host.SetView(800, 600, 0.01);
    Line(0, 0, 1, 0, c.depth, c.depth);
    host.Messages().Clear();
    ASSERT_TRUE(host.Run(kMenuPath));
    host.Click(host::Point3{0.5, 0, 0});
    EXPECT_EQ(Contours().size(), c.taken ? 1u : 0u) << c.depth;
    if (!c.taken) {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{kCannotTakePartText});
    }
    // One click ends an auto join activation whether it made a contour or was refused.
    EXPECT_EQ(Command().Cookie(), -1);
  }
  host.Messages().Clear();
  ASSERT_TRUE(host.Run(kMenuPath));
  // Nothing at all lies under this click, which has to be told apart from a graphic that is hit
  // but out of reach.
  host.Click(host::Point3{-3, -2, 0});
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"There is no clicked Object."});
  EXPECT_EQ(Command().Cookie(), -1);
}

TEST_F(JoinFixture, HighlightCopiesAreGoneAndUndoRestoresExactly) {
  Line(0, 0, 1, 0);
  Line(1, 0, 1, 1);
  const std::string before = Snapshot(*drawing);
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{0.5, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  // Counts every live graphic and not only contours, because a highlight copy left behind need not
  // carry the contour's name and Contours() would miss it.
  EXPECT_EQ(drawing->Graphics().Live().size(), 4u);  // two lines, the fixture's, the contour
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
}

// ---------------------------------------------------------------- sequence

class SequenceFixture : public JoinFixture {
 protected:
  void SetUp() override {
    JoinFixture::SetUp();
    lines = {Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(1, 1, 2, 1)};
    // Given a colour other than the default before the snapshot and the run, so that restored
    // colours can be told from reset ones.
    for (auto& l : lines) l->SetPenColor(7);
    before = Snapshot(*drawing);
    ASSERT_TRUE(host.Run(kMenuPath));
    // Auto joining is checked at the start of an activation, so choosing the entry once switches
    // to picking in sequence.
    ASSERT_TRUE(Choose(kAutoJoining));
  }
  // Clicks the middle of each line, away from the shared ends, so that no neighbour competes for
  // the pick.
  void PickAll() {
    host.Click(host::Point3{0.5, 0, 0});
    host.Click(host::Point3{1, 0.5, 0});
    host.Click(host::Point3{1.5, 1, 0});
  }
  std::vector<host::GraphicPtr> lines;
  std::string before;
};

TEST_F(SequenceFixture, PicksHighlightAndFinishJoins) {
  PickAll();
  for (auto& l : lines) EXPECT_EQ(l->PenColor(), kPickColor);
  EXPECT_NE(LastMenu().find("Auto joining|Join By Sequence or Auto|off|unchecked"), std::string::npos);
  ASSERT_TRUE(Choose(kFinish));
  // The pick colour is only a marker: Finish must give the sources their own colour back as well
  // as build the contour.
  for (auto& l : lines) EXPECT_EQ(l->PenColor(), 7);
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_EQ(Contours()[0]->Vertices().Count(), 4);
}

// The two lines coincide, so distance cannot decide between them. The one added second must be
// picked and the first must keep its default colour 0.
TEST_F(SequenceFixture, OfTwoHitsAtTheSameDistanceTheLaterIsTaken) {
  auto first = Line(0, -1, 1, -1), second = Line(0, -1, 1, -1);
  host.Click(host::Point3{0.5, -1, 0});
  EXPECT_EQ(first->PenColor(), 0);
  EXPECT_EQ(second->PenColor(), kPickColor);
}

// The second click is refused with a message instead of being added or taking the pick back. Two
// beeps are expected for the two clicks.
TEST_F(SequenceFixture, SameGraphicTwiceIsAddedOnce) {
  host.Click(host::Point3{0.5, 0, 0});
  host.Click(host::Point3{0.5, 0, 0});
  EXPECT_EQ(Command().PickCount(), 1u);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kCannotTakePartText});
  EXPECT_EQ(host.Messages().Beeps().size(), 2u);
}

// Picks are taken back last first, each getting its own colour again. Finish stays enabled while a
// pick remains; when none is left, Finish is disabled and Auto joining can be changed again, and
// picking goes on as from a new start.
TEST_F(SequenceFixture, StepBackRestoresAndReenables) {
  PickAll();
  ASSERT_TRUE(Choose(kStepBack));
  EXPECT_EQ(lines[2]->PenColor(), 7);
  EXPECT_EQ(lines[1]->PenColor(), kPickColor);
  EXPECT_NE(LastMenu().find("Finish CAM Contour|Finish CAM Contour|on"), std::string::npos);
  ASSERT_TRUE(Choose(kStepBack));
  ASSERT_TRUE(Choose(kStepBack));
  EXPECT_NE(LastMenu().find("Auto joining|Join By Sequence or Auto|on"), std::string::npos);
  EXPECT_NE(LastMenu().find("Finish CAM Contour|Finish CAM Contour|off"), std::string::npos);
  host.Click(host::Point3{1.5, 1, 0});
  EXPECT_EQ(Command().PickCount(), 1u);
}

// Goes through three ways of ending a sequence, each compared with the one snapshot from SetUp, so
// a colour missed by one way also fails the next.
TEST_F(SequenceFixture, CancelEscapeAndDrawingEventGiveEverythingBack) {
  PickAll();
  ASSERT_TRUE(Choose(kCancel));
  EXPECT_EQ(Command().Cookie(), -1);
  EXPECT_EQ(host.Entries("prompt").back(), "CAMContours: \"\"");
  EXPECT_EQ(Snapshot(*drawing), before);

  ASSERT_TRUE(host.Run(kMenuPath));
  // The entry is a toggle, so this relies on each activation starting with Auto joining checked
  // again. If the last choice were kept, it would switch auto joining on here.
  ASSERT_TRUE(Choose(kAutoJoining));
  PickAll();
  host.Escape();
  EXPECT_EQ(Snapshot(*drawing), before);

  ASSERT_TRUE(host.Run(kMenuPath));
  ASSERT_TRUE(Choose(kAutoJoining));
  PickAll();
  bool cancel = false;
  // The activation has to end before the drawing is saved, or the temporary pick colour would be
  // saved with it.
  Command().DrawingBeforeSave(drawing, cancel, cancel);
  EXPECT_EQ(Command().Cookie(), -1);
  EXPECT_EQ(Snapshot(*drawing), before);
  EXPECT_EQ(host.App().AppMode(), 1);
}

TEST_F(SequenceFixture, MouseUpAndDoubleClickAreTakenAndDeleteOriginalsToggles) {
  bool cancel = false;
  // Null arguments are passed on purpose: both handlers must set Cancel without using the drawing,
  // view, window or point.
  Command().MouseUp(nullptr, nullptr, nullptr, 1, 0, 0, 0, cancel);
  EXPECT_TRUE(cancel);
  cancel = false;
  Command().BeforeDoubleClick(nullptr, nullptr, nullptr, nullptr, cancel);
  EXPECT_TRUE(cancel);
  ASSERT_TRUE(Choose(kDeleteOriginals));
  EXPECT_NE(LastMenu().find("Delete Original Objects|Delete Original Objects|on|checked"), std::string::npos);
  ASSERT_TRUE(Choose(kDeleteOriginals));
  EXPECT_NE(LastMenu().find("Delete Original Objects|Delete Original Objects|on|unchecked"), std::string::npos);
}

// A selection made while a sequence runs must not leave the picks magenta at Finish.
TEST_F(SequenceFixture, FinishWithASelectionPresentGivesColoursBack) {
  PickAll();
  drawing->Selection().AddGraphic(lines[0]);
  ASSERT_TRUE(Choose(kFinish));
  for (auto& l : lines) EXPECT_EQ(l->PenColor(), 7);
}

TEST_F(JoinFixture, ElevenHundredSegmentsPickedInSequenceAreJoined) {
  constexpr int kSegments = 1100;
  std::vector<host::GraphicPtr> segs;
  // Each segment is 0.005 long in x, half a pixel, and the row runs from -3 to 2.5, inside the
  // view. Odd segments end at y = 0.01 while the next one starts at y = 0, so the chain breaks
  // there and several contours result.
  for (int i = 0; i < kSegments; ++i) segs.push_back(Line(-3 + i * 0.005, 0, -3 + (i + 1) * 0.005, 0.01 * (i % 2)));
  ASSERT_TRUE(host.Run(kMenuPath));
  ASSERT_TRUE(Choose(kAutoJoining));
  // Each segment is picked near its own middle vertex set; picks go straight to the command.
  for (int i = 0; i < kSegments; ++i) {
    const auto& d = segs[size_t(i)]->Vertices().Data();
    const host::Point3 mid{(d[0].x + d[1].x) / 2, (d[0].y + d[1].y) / 2, 0};
    auto [px, py] = host.Pixel(mid, true);
    host.Click(px, py);
  }
  // With two segments to a pixel a click can hit a neighbour, so not every click needs to add a
  // pick. More than 1000 is what the test needs.
  ASSERT_GT(Command().PickCount(), 1000u);
  ASSERT_TRUE(Choose(kFinish));
  ASSERT_GE(Contours().size(), 1u);
}

// ---------------------------------------------------------------- constrained

class ConstrainedFixture : public JoinFixture {
 protected:
  void SetUp() override {
    JoinFixture::SetUp();
    // Answers for the tie ProgID of joined contours as long as this member lives. Joining
    // constrained graphics needs it, and a test can take it away with reset().
    ties = std::make_unique<host::testing::RecordingTieServer>(cmdkit::kJoinTieProgId);
  }
  // Ties vertex 1 of each line to vertex 0 of the next and the last back to the first. Touching
  // ends alone would not do, as a constrained chain follows only vertices that are held
  // coincident.
  std::vector<host::GraphicPtr> Triangle() {
    auto a = Line(0, 0, 2, 0), b = Line(2, 0, 1, 1), c = Line(1, 1, 0, 0);
    Coincide(*drawing, a, 1, b, 0);
    Coincide(*drawing, b, 1, c, 0);
    Coincide(*drawing, c, 1, a, 0);
    return {a, b, c};
  }
  std::unique_ptr<host::testing::RecordingTieServer> ties;
};

TEST_F(ConstrainedFixture, TriangleIsJoinedWithIdsAndThreeTiesInOneRecord) {
  auto t = Triangle();
  const std::string before = Snapshot(*drawing);
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{1, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  const std::string ids = cmdkit::JoinIdsText(*Contours()[0]);
  // The chain closes at the start's first end, turns once and so runs c, b, a.
  EXPECT_EQ(ids, std::to_string(t[2]->ID()) + " " + std::to_string(t[1]->ID()) + " " + std::to_string(t[0]->ID()) + " ");
  // One tie for each source graphic, the same three that the ID text lists.
  EXPECT_EQ(ties->Count("AddTie"), 3);
  EXPECT_EQ(drawing->UndoName(), kTitle);
  ASSERT_TRUE(drawing->Undo());
  EXPECT_FALSE(drawing->CanUndo());
  EXPECT_EQ(Contours().size(), 0u);
}

TEST_F(ConstrainedFixture, EndsTouchingButNotHeldCoincidentAreNotJoined) {
  auto a = Line(0, 0, 1, 0), b = Line(1, 0, 1, 1), c = Line(1, 1, 2, 1);
  // The picked line a reaches b through the constraint, and the chain ends there. The contour
  // lists b before a.
  Coincide(*drawing, a, 1, b, 0);  // b-c touch but are not held
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{0.5, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_EQ(cmdkit::ReadJoinIds(*Contours()[0]), (std::vector<int32_t>{b->ID(), a->ID()}));
}

TEST_F(ConstrainedFixture, HeldCoincidentButApartOrInAnotherPlaneIsNotJoined) {
  // b starts 1.1e-6 beyond the end of a. BuildJoinContours would still count a gap of 0.9e-5 as
  // touching, so constrained joining keeps a tighter limit. c touches a exactly but lies in
  // another plane.
  auto a = Line(0, 0, 1, 0), b = Line(1.0000011, 0, 1, 1), c = Line(0, 0, -1, 0);
  Coincide(*drawing, a, 1, b, 0);
  Coincide(*drawing, a, 0, c, 0);
  host::testing::SetPlane(c, 0.5);
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{0.5, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  EXPECT_EQ(cmdkit::ReadJoinIds(*Contours()[0]), std::vector<int32_t>{a->ID()});
}

TEST_F(ConstrainedFixture, AJoinedContourUnderTheClickIsPassedOver) {
  Triangle();
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{1, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  const int32_t first = Contours()[0]->ID();
  // The contour lies on the triangle's side and comes first in the pick; the side is taken.
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{1, 0, 0});
  ASSERT_EQ(Contours().size(), 2u);
  const auto ids = cmdkit::ReadJoinIds(*Contours()[1]);
  EXPECT_EQ(ids.size(), 3u);
  // A contour made by the command must never be recorded as a source of another one.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), first), 0);
}

TEST_F(ConstrainedFixture, ConstrainedModeIsPerActivation) {
  Triangle();
  auto lone = Line(-2, -2, -1, -2);
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{1, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  ASSERT_TRUE(host.Run(kMenuPath));
  // The mode must be cleared at the start and not carried over from the constrained join before,
  // or the lone line would get IDs and ties.
  EXPECT_FALSE(Command().TiedPick());
  host.Click(host::Point3{-1.5, -2, 0});
  ASSERT_EQ(Contours().size(), 2u);
  EXPECT_EQ(cmdkit::JoinIdsText(*Contours()[1]), "");  // a plain contour: no IDs, no ties
  // Still the three ties of the triangle; the plain contour added none.
  EXPECT_EQ(ties->Count("AddTie"), 3);
  (void)lone;
}

// Without the server no tie can be made. A contour that claims sources but is not tied to them
// must not remain, so the whole build is taken back and the activation still ends properly.
TEST_F(ConstrainedFixture, MissingTieServerTakesTheContourBackWithOneMessage) {
  ties.reset();
  Triangle();
  const std::string before = Snapshot(*drawing);
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{1, 0, 0});
  EXPECT_EQ(Contours().size(), 0u);
  ASSERT_EQ(host.Messages().Boxes().size(), 1u);
  EXPECT_EQ(host.Messages().Boxes()[0].request.title, kTitle);
  EXPECT_EQ(Command().Cookie(), -1);
  EXPECT_EQ(Snapshot(*drawing), before);
}

// Delete Original Objects is switched on and has no effect here: the contour is tied to its
// sources, so they have to stay in the drawing.
TEST_F(ConstrainedFixture, SourcesStayWithDeleteOriginals) {
  auto t = Triangle();
  ASSERT_TRUE(host.Run(kMenuPath));
  ASSERT_TRUE(Choose(kDeleteOriginals));
  host.Click(host::Point3{1, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  for (auto& g : t) EXPECT_FALSE(g->Deleted());
}

// Each ID is followed by a space, the last one too: three times two digits and a space make nine
// characters.
TEST(JoinIds, ThreeIdsGiveNineCharacters) {
  const std::vector<int32_t> ids{12, 15, 17};
  EXPECT_EQ(cmdkit::FormatJoinIds(ids), "12 15 17 ");
}

TEST_F(ConstrainedFixture, OpenChainClickedInTheMiddleRunsAlongTheChain) {
  auto l1 = Line(0, 0, 1, 0), l2 = Line(1, 0, 2, 0), l3 = Line(2, 0, 3, 0);
  Coincide(*drawing, l1, 1, l2, 0);
  Coincide(*drawing, l2, 1, l3, 0);
  ASSERT_TRUE(host.Run(kMenuPath));
  host.Click(host::Point3{1.5, 0, 0});
  ASSERT_EQ(Contours().size(), 1u);
  // Taken as L2, L3, L1; the contour runs L3, L2, L1, as the green copies did.
  EXPECT_EQ(cmdkit::ReadJoinIds(*Contours()[0]), (std::vector<int32_t>{l3->ID(), l2->ID(), l1->ID()}));
  EXPECT_EQ(ties->Count("AddTie"), 3);
}

// ---------------------------------------------------------------- ways out

TEST_F(JoinFixture, BuilderFailureTakesEverythingBackWithOneMessage) {
  // A three-vertex "GRAPHIC" whose middle vertex is no number: the contour cannot be made.
  auto bad = Line(0, 0, 1, 0);
  bad->Vertices().Add(2, 0, 0);
  bad->Vertices().SetPoint(1, {NAN, NAN, 0});
  // A usable source next to the bad one: no contour may remain for it either, since the build
  // succeeds or is undone as a whole.
  auto good = Line(2, 0, 2, 1);
  Select({bad, good});
  const std::string before = Snapshot(*drawing);
  FinishSelection();
  EXPECT_EQ(Contours().size(), 0u);
  ASSERT_EQ(host.Messages().Boxes().size(), 1u);
  EXPECT_EQ(host.Messages().Boxes()[0].request.title, kTitle);
  EXPECT_EQ(Command().Cookie(), -1);
  EXPECT_EQ(Snapshot(*drawing), before);
}

TEST_F(JoinFixture, LeavingModelSpaceWhileRunningEndsTheActivation) {
  ASSERT_TRUE(host.Run(kMenuPath));
  drawing->Properties().Set("TileMode", int16_t{0});
  // The status poll, as the host sends it when it draws the menu (the command asks for no
  // polls after every event).
  bool enabled = true, checked = true;
  // Both flags go in as true, so the false values checked below must come from this call.
  Command().UpdateToolStatus(host.App().Tools().Find(kMenuPath), enabled, checked);
  EXPECT_EQ(Command().Cookie(), -1);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(checked);
}

TEST_F(SequenceFixture, AnotherToolsRunEndsWithOneNoticeAndEverythingBack) {
  PickAll();
  auto other = std::make_shared<host::Tool>(host.AppPtr(), 9999, 0, host::CommandInfo{}, nullptr);
  Command().RunTool(other);
  EXPECT_EQ(Command().Cookie(), -1);
  EXPECT_EQ(Snapshot(*drawing), before);
  int ends = 0;
  // Counts the notices, since a clean-up that ran twice would send a second one even though the
  // drawing looks right.
  for (const auto& p : host.Entries("palette")) ends += p.find("OnChange(32") != std::string::npos;
  EXPECT_EQ(ends, 1);
}

TEST_F(SequenceFixture, ClosingTheDrawingMidSequenceGivesColoursBack) {
  PickAll();
  auto other = host.NewDrawing();
  // The new drawing is only there so that another one remains after the close; the one with the
  // picks is made active again first.
  host.ActivateDrawing(drawing);
  ASSERT_TRUE(host.CloseDrawing(drawing));
  // The fixture's own handles allow the colours to be read after the drawing is closed.
  for (auto& l : lines) EXPECT_EQ(l->PenColor(), 7);
  EXPECT_EQ(Command().Cookie(), -1);
  // The clean-up must work on the drawing it was started in and leave the remaining one empty.
  EXPECT_EQ(other->Graphics().Count(), 0);
}

// The second run must end the activation and restore what the first one saved. Saving again at
// that point would take the running values for the original ones.
TEST_F(JoinFixture, SecondRunEndsWithTheSavedValuesBack) {
  ASSERT_TRUE(host.Run(kMenuPath));
  ASSERT_TRUE(host.Run(kMenuPath));  // the toggle
  EXPECT_EQ(Command().Cookie(), -1);
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  EXPECT_EQ(host.App().AppMode(), 1);
}

}  // namespace
}  // namespace joincmd
