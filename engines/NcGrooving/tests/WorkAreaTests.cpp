// The work area against the stock, the side and direction of the plunges, and the
// profile a straight plunge of the blade can reach.
#include <cmath>

#include "ContourGeometry.h"
#include "GrooveFixture.h"
#include "HostBuilders.h"
#include "LatheContours.h"
#include "WorkSide.h"

namespace grooving::testing {
namespace {

using com::Variant;

// The area a closed contour of lines encloses.
double Area(const geometry::Contour& c) {
  double a = 0;
  for (const auto& s : c.Segm) a += s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1];
  return std::fabs(a) / 2;
}

using WorkAreaTest = GrooveTest;

TEST_F(WorkAreaTest, ReachableProfilesOfTheWorkedExamples) {
  struct Case {
    const char* name;
    const char* side;
    Points contour;
    Points reached;
    double removed, remains;
  } cases[] = {
      {"G1 flat groove",
       "External",
       kG1,
       {{40, 25.0001}, {40, 20}, {50, 20}, {50, 25.0001}},
       50,
       2450},
      {"G6 dovetail: drops from the rim corners",
       "External",
       {{40, 32}, {40, 24}, {38, 20}, {52, 20}, {50, 24}, {50, 32}},
       {{40, 25.0001}, {40, 24}, {40, 20}, {50, 20}, {50, 24}, {50, 25.0001}},
       50,
       2450},
      // Drawn the other way, the same side of the groove lies on the right.
      {"G1 drawn backwards leaves backwards",
       "Internal",
       {{50, 32}, {50, 20}, {40, 20}, {40, 32}},
       {{50, 25.0001}, {50, 20}, {40, 20}, {40, 25.0001}},
       50,
       2450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_->Clear();
    auto e = NewEngine();
    e->SetParameter("CAM_TurningDirection", Variant(c.side));
    ASSERT_EQ(Prepare(*e, c.contour), 0) << (Texts().empty() ? "" : Texts().back());
    EXPECT_EQ(e->nDirection, 1);
    ExpectPath(e->ContWorkFull, c.reached);
    EXPECT_NEAR(Area(e->ContWorkArea), c.removed, 1e-3);
    EXPECT_NEAR(Area(e->ContNewBlank), c.remains, 1e-3);
  }
}

TEST_F(WorkAreaTest, AVWiderThanTheBladeIsClosedWhereItIsBladeWide) {
  auto e = NewEngine();
  ASSERT_EQ(Prepare(*e, {{38, 30}, {45, 18}, {52, 30}}), 0);
  const Points got = Vertices(e->ContWorkFull);
  ASSERT_EQ(got.size(), 4u);
  const double y = 18 + 48.0 / 14;
  EXPECT_NEAR(got[1].first, 43, 1e-6);
  EXPECT_NEAR(got[1].second, y, 1e-6);
  EXPECT_NEAR(got[2].first, 47, 1e-6);
  EXPECT_NEAR(got[2].second, y, 1e-6);
}

TEST_F(WorkAreaTest, ARecessNarrowerThanTheBladeIsBridgedAtItsRim) {
  // W 5: down a wall at x = 0 to y 4, along to x 3, up to y 6 and on.
  tool_->SetPropByName("CAM_ToolWidth", Variant(5.0));
  FlatBlank({{-10, 0}, {20, 0}, {20, 8}, {-10, 8}});
  auto e = NewEngine();
  ASSERT_EQ(Prepare(*e, {{-5, 10}, {0, 10}, {0, 4}, {3, 4}, {3, 6}, {15, 6}, {15, 12}}), 0);
  const Points got = Vertices(e->ContWorkFull);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_NEAR(got[1].first, 0, 1e-9);
  EXPECT_NEAR(got[1].second, 6, 1e-9);
  EXPECT_NEAR(got[2].first, 3, 1e-9);
  EXPECT_NEAR(got[2].second, 6, 1e-9);
  // A groove narrower than the blade is left as drawn by the reach routine (the work
  // area step refuses it before, as its stretch of stock is narrower than the blade).
  tool_->SetPropByName("CAM_ToolWidth", Variant(2.0));
  auto narrow = NewEngine();
  ASSERT_EQ(Prepare(*narrow, {{-5, 10}, {2, 10}, {2, 3}, {4, 3}, {4, 10}, {15, 10}}), 0);
  narrow->ContWork = narrow->ContWorkFull;
  narrow->tool.dblToolWidth = 4;
  ASSERT_TRUE(narrow->ReachWorkContour());
  ExpectPath(narrow->ContWork, {{2, 8.0001}, {2, 3}, {4, 3}, {4, 8.0001}});
  // A contour that does not meet the stock cannot be reached.
  narrow->ContWork = narrow->ContWorkFull;
  for (auto& seg : narrow->ContWork.Segm) {
    seg.xyBeg[1] += 100;
    seg.xyEnd[1] += 100;
  }
  EXPECT_FALSE(narrow->ReachWorkContour());
}

TEST_F(WorkAreaTest, ArcsAreSplitAtTheirQuadrantPointsOnly) {
  // A groove floor with an arc of the circle about (50,10) of radius 10: from 30° to 120°
  // it passes the quadrant point at 90°, (50,20), and is split there; from 0° to 90° its
  // ends are the quadrant points and it stays whole.
  const double c30x = 50 + 10 * std::cos(M_PI / 6), c30y = 10 + 10 * std::sin(M_PI / 6);
  const double c120x = 50 + 10 * std::cos(2 * M_PI / 3), c120y = 10 + 10 * std::sin(2 * M_PI / 3);
  struct Case {
    const char* name;
    Points before, after;  // the lines before and after the clockwise arc
    std::pair<double, double> arcEnd;
    int arcs;
  } cases[] = {
      {"30 to 120",
       {{30, 32}, {30, c120y}, {c120x, c120y}},
       {{70, c30y}, {70, 32}},
       {c30x, c30y},
       2},
      {"0 to 90", {{30, 32}, {30, 20}, {50, 20}}, {{70, 10}, {70, 32}}, {60, 10}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::testing::PolylineBuilder b(d_->Graphics());
    b.MoveTo(c.before[0].first, c.before[0].second);
    for (size_t i = 1; i < c.before.size(); ++i) b.LineTo(c.before[i].first, c.before[i].second);
    b.ArcTo(c.arcEnd.first, c.arcEnd.second, 50, 10, false);
    for (const auto& [x, y] : c.after) b.LineTo(x, y);
    b.Graphic()->SetName("WorkContour");
    auto set = d_->CreateGraphicSet();
    set->AddGraphic(b.Graphic());
    auto e = NewEngine();
    auto bs = e->CreateBlockSet(*set);
    ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
    ASSERT_TRUE(e->ReadToolData(*bs));
    ASSERT_EQ(e->PrepareWorkArea(*bs, *bs->ContourGraphics()), 0)
        << (Texts().empty() ? "" : Texts().back());
    std::vector<geometry::Segment> arcs;
    for (const auto& s : e->ContWorkFull.Segm)
      if (s.IsArc()) arcs.push_back(s);
    ASSERT_EQ(static_cast<int>(arcs.size()), c.arcs);
    if (c.arcs == 2) {
      EXPECT_NEAR(arcs[0].xyEnd[0], 50, 1e-9);
      EXPECT_NEAR(arcs[0].xyEnd[1], 20, 1e-9);
      EXPECT_NEAR(arcs[1].xyBeg[0], 50, 1e-9);
      EXPECT_NEAR(arcs[1].xyBeg[1], 20, 1e-9);
    }
    for (const auto& a : arcs) {
      // Each piece keeps its derived fields: mid point on the circle, length of its sweep.
      EXPECT_NEAR(std::hypot(a.xyMid[0] - 50, a.xyMid[1] - 10), 10, 1e-9);
      EXPECT_NEAR(a.L, 10 * (c.arcs == 2 ? (a.xyBeg[0] < 50 ? M_PI / 6 : M_PI / 3) : M_PI / 2),
                  1e-9);
    }
    store_->RemoveBlockSetByID(bs->ID());
  }
}

TEST_F(WorkAreaTest, ASlotInTheBottomFarFromTheWallsStaysInTheProfile) {
  // A slot 2 wide (the blade is 4) in the middle of a bottom 30 wide: no wall of the
  // groove is within a blade width of it, so the reach routine leaves it as drawn.
  auto e = NewEngine();
  ASSERT_EQ(
      Prepare(*e, {{30, 32}, {30, 20}, {44, 20}, {44, 18}, {46, 18}, {46, 20}, {60, 20}, {60, 32}}),
      0)
      << (Texts().empty() ? "" : Texts().back());
  ExpectPath(
      e->ContWorkFull,
      {{30, 25.0001}, {30, 20}, {44, 20}, {44, 18}, {46, 18}, {46, 20}, {60, 20}, {60, 25.0001}});
}

TEST_F(WorkAreaTest, ReachRoundsPastTheirBoundFail) {
  auto e = NewEngine();
  e->reachRoundFactor = 0;
  EXPECT_EQ(Prepare(*e, {{40, 32}, {40, 24}, {38, 20}, {52, 20}, {50, 24}, {50, 32}}),
            text::kTurnFailed);
}

TEST_F(WorkAreaTest, SideDirectionAndRefusals) {
  struct Case {
    const char* name;
    const char* type;
    const char* direction;
    Points contour;
    double width;
    int32_t want;
    int32_t nDirection;
  } cases[] = {
      {"G1", "Turn", "External", kG1, 4, 0, 1},
      {"G3 face", "Face", "External", {{105, 18}, {94, 18}, {94, 10}, {105, 10}}, 4, 0, 1},
      {"G4 back face", "Face", "External", {{-5, 10}, {6, 10}, {6, 18}, {-5, 18}}, 4, 0, -1},
      {"G1 with W 12", "Turn", "External", kG1, 12, text::kTurnNarrower, 0},
      {"G1 with W 10", "Turn", "External", kG1, 10, 0, 1},
      {"closed work contour",
       "Turn",
       "External",
       {{40, 32}, {40, 20}, {50, 20}, {50, 32}, {40.00001, 32.00001}},
       4,
       text::kWorkClosed,
       0},
      {"self-crossing work contour",
       "Turn",
       "External",
       {{40, 32}, {40, 20}, {50, 20}, {30, 22}, {45, 32}},
       4,
       text::kWorkSelfCrossing,
       0},
      {"one crossing", "Turn", "External", {{40, 32}, {40, 20}, {50, 20}}, 4, text::kNoCrossing, 0},
      {"four crossings",
       "Turn",
       "External",
       {{40, 32}, {40, 20}, {50, 20}, {50, 32}, {60, 32}, {60, 20}, {70, 20}, {70, 32}},
       4,
       text::kManyCrossings,
       0},
      {"an undercut shelf",
       "Turn",
       "External",
       {{40, 32}, {40, 20}, {60, 20}, {60, 24.5}, {50, 24.5}, {50, 32}},
       4,
       0,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_->Clear();
    tool_->SetPropByName("CAM_ToolWidth", Variant(c.width));
    auto e = NewEngine();
    e->SetParameter("CAM_TurningTrajectoryType", Variant(c.type));
    e->SetParameter("CAM_TurningDirection", Variant(c.direction));
    const int32_t got = Prepare(*e, c.contour);
    EXPECT_EQ(got, c.want) << (Texts().empty() ? "" : Texts().back());
    if (c.want == 0) {
      EXPECT_EQ(e->nDirection, c.nDirection);
    }
  }
}

// The closing and crossing tolerances of the blank and the work contour, and a stretch of
// stock that runs both ways along the spindle.
TEST_F(WorkAreaTest, BlanksAndContoursAtTheirTolerances) {
  struct Case {
    const char* name;
    Points blank;
    bool closeBlank;
    Points contour;
    int32_t want;
  } cases[] = {
      {"blank gap 1.5e-5", {{0, 0}, {100, 0}, {100, 25}, {0, 25}, {1.5e-5, 1.5e-5}}, false, kG1, 0},
      // Ends nearer than the drawing's accuracy (0.001) meet as the blank is read.
      {"blank gap 2e-5", {{0, 0}, {100, 0}, {100, 25}, {0, 25}, {2e-5, 2e-5}}, false, kG1, 0},
      {"blank gap 2e-3",
       {{0, 0}, {100, 0}, {100, 25}, {0, 25}, {2e-3, 2e-3}},
       false,
       kG1,
       text::kBlankOpen},
      {"self-crossing blank",
       {{0, 0}, {100, 0}, {100, 25}, {60, 25}, {30, -5}, {0, -5}},
       true,
       kG1,
       text::kBlankSelfCrossing},
      // Ends apart by more than the drawing's accuracy: the work contour stays open.
      {"work contour ends 1.5e-3 apart",
       {{0, 0}, {100, 0}, {100, 25}, {0, 25}},
       true,
       {{40, 32}, {40, 20}, {50, 20}, {50, 32}, {40.0015, 32.0015}},
       0},
      {"a stretch running 10.5 towards -x and 0.5 towards +x",
       {{0, 0}, {100, 0}, {100, 25}, {46, 25}, {46, 24.5}, {46.5, 24.5}, {46.5, 24}, {0, 24}},
       true,
       kG1,
       text::kTurnFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_->Clear();
    FlatBlank(c.blank, c.closeBlank);
    auto e = NewEngine();
    EXPECT_EQ(Prepare(*e, c.contour), c.want) << (Texts().empty() ? "" : Texts().back());
  }
}

TEST_F(WorkAreaTest, NoTestPointInsideTheBlankRefusesTheDirection) {
  // A V just 5e-5 into the stock: its test points, 1e-4 beside each flank's middle on the
  // work side, all lie outside it, so no blank stretch is chosen and no side is known.
  struct Case {
    const char* type;
    Points contour;
    int32_t want;
  } cases[] = {
      {"Turn", {{20, 25.5}, {45, 25 - 5e-5}, {70, 25.5}}, text::kTurnFailed},
      {"Face", {{100.5, 40}, {100 - 5e-5, 15}, {100.5, -10}}, text::kFaceFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    sink_->Clear();
    auto e = NewEngine();
    e->SetParameter("CAM_TurningTrajectoryType", Variant(c.type));
    EXPECT_EQ(Prepare(*e, c.contour), c.want);
    bool pieceA = true;
    EXPECT_FALSE(lathekit::PickBlankSide(e->ContWork, e->ContBlank, e->split, 1e-4, pieceA));
  }
}

TEST_F(WorkAreaTest, ThePartBlankIsItsLastChildNotNamedData) {
  // No blank body at all, and a part whose only children are named "DATA": 129.
  lathekit::FindBlankBody(part_->GetGraphic())->Delete();
  auto e = NewEngine();
  EXPECT_EQ(Prepare(*e, kG1), text::kNoBlank);
  for (int i = 0; i < 2; ++i) {
    host::testing::PolylineBuilder b(part_->GetGraphic()->Graphics());
    b.MoveTo(0, 0).LineTo(100, 0).LineTo(100, 25).LineTo(0, 25).Close();
    b.Graphic()->SetName("DATA");
  }
  auto data = NewEngine();
  EXPECT_EQ(Prepare(*data, kG1), text::kNoBlank);
}

TEST_F(WorkAreaTest, ABlankBodyIsReadFlatOrThroughItsProfileByItsZExtent) {
  // The body's outline reaches y 25; its child's, which a solid was revolved from, 30.
  for (const auto& [dz, top] : {std::pair{0.5e-6, 25.0}, std::pair{2e-6, 30.0}}) {
    SCOPED_TRACE(dz);
    lathekit::FindBlankBody(part_->GetGraphic())->Delete();
    host::testing::PolylineBuilder body(part_->GetGraphic()->Graphics());
    body.MoveTo(0, 0, 0).LineTo(100, 0, 0).LineTo(100, 25, dz).LineTo(0, 25, 0).Close();
    body.Graphic()->SetName("PartBlank");
    host::testing::PolylineBuilder profile(body.Graphic()->Graphics());
    profile.MoveTo(0, 0).LineTo(100, 0).LineTo(100, 30).LineTo(0, 30).Close();
    auto e = NewEngine();
    ASSERT_EQ(Prepare(*e, kG1), 0) << (Texts().empty() ? "" : Texts().back());
    geometry::Contour box = e->ContBlank;
    geometry::ContourBoundingBox(box);
    EXPECT_NEAR(box.yMax, top, 1e-9);
  }
}

TEST_F(WorkAreaTest, InternalGrooveOfATube) {
  FlatBlank({{0, 5}, {100, 5}, {100, 25}, {0, 25}});
  auto e = NewEngine();
  e->SetParameter("CAM_TurningDirection", Variant("Internal"));
  ASSERT_EQ(Prepare(*e, {{40, 2}, {40, 9}, {50, 9}, {50, 2}}), 0)
      << (Texts().empty() ? "" : Texts().back());
  EXPECT_EQ(e->nDirection, -1);
  EXPECT_EQ(e->orientationToWrite, "TurnInternal");
  EXPECT_NEAR(Area(e->ContWorkArea), 40, 1e-3);
  // A work area that dips below the blade's width in radius is refused.
  for (const auto& [radius, want] : {std::pair{1.9, text::kInternalTooNarrow}, {2.0, 0}}) {
    SCOPED_TRACE(radius);
    tool_->SetPropByName("CAM_ToolWidth", Variant(2.0));
    FlatBlank({{0, radius}, {100, radius}, {100, 25}, {0, 25}});
    auto thin = NewEngine();
    thin->SetParameter("CAM_TurningDirection", Variant("Internal"));
    EXPECT_EQ(Prepare(*thin, {{40, 1}, {40, 9}, {50, 9}, {50, 1}}), want);
  }
}

TEST_F(WorkAreaTest, ABoundToolRefusesAnotherOrientation) {
  // Tool 1 already serves an external groove of another operation.
  auto first = NewEngine();
  ASSERT_TRUE(Operation(*first, kG1));
  tool_->SetPropByName("CAM_ToolOrientation", Variant("TurnExternal"));
  auto e = NewEngine();
  e->SetParameter("CAM_TurningTrajectoryType", Variant("Face"));
  EXPECT_EQ(Prepare(*e, {{105, 18}, {94, 18}, {94, 10}, {105, 10}}), -1);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(),
            "Current Tool was used for TurnExternal operation and can't be used for Face "
            "operation");
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation"), Variant("TurnExternal"));
}

}  // namespace
}  // namespace grooving::testing
