// The insert's edges kept out of undercuts, and the side, sub type and orientation of
// external, internal, facing and back-facing runs.
#include <cmath>

#include "ContourGeometry.h"
#include "TurningFixture.h"

namespace turning::testing {
namespace {

using com::Variant;

// Compares a contour with the list of its corner points. A contour of n segments has n + 1 points,
// so the last one is read from the end of the final segment and the others from segment starts. A
// wrong count leaves this helper before it can index past the segments, but the calling test goes
// on.
void ExpectVertices(const geometry::Contour& c, const Points& want) {
  ASSERT_EQ(c.NumSegm + 1, static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& p = i < want.size() - 1 ? c.Segm[i].xyBeg : c.Segm[i - 1].xyEnd;
    EXPECT_NEAR(p[0], want[i].first, 1e-8);
    EXPECT_NEAR(p[1], want[i].second, 1e-8);
    if (i > 0 && i < want.size() - 1) {
      EXPECT_NEAR(c.Segm[i - 1].xyEnd[0], p[0], 1e-9);
      EXPECT_NEAR(c.Segm[i - 1].xyEnd[1], p[1], 1e-9);
    }
  }
}

// The groove's right wall at x 70 is too steep for the trailing edge. A line from its top (70,15)
// at 32 degrees reaches the floor y 10 after 5 / tan 32 = 8.0017, at x 61.9983, and replaces the
// wall. The outer ends lie 0.0001 outside the 100 by 25 stock, the overhang left by clipping.
TEST_F(TurningTest, GrooveWallIsBridgedAlongTheTrailingEdge) {
  auto e = NewEngine();
  bool ok = false;
  auto bs =
      Operation(*e, {{30, 30}, {30, 15}, {60, 15}, {60, 10}, {70, 10}, {70, 15}, {110, 15}}, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  // 212 is 180 + 32, the bridge's direction taken down to the left; the other edge lies 55 degrees
  // further on.
  EXPECT_NEAR(e->edgeAngle1 * 180 / geometry::kPi, 212, 1e-9);
  EXPECT_NEAR(e->edgeAngle2 * 180 / geometry::kPi, 267, 1e-9);
  ExpectVertices(
      e->WorkContourOrig,
      {{30, 25.0001}, {30, 15}, {60, 15}, {60, 10}, {61.998317355, 10}, {70, 15}, {100.0001, 15}});
  // Cut to the drawn groove the piece would be 70 x 10 + 10 x 5 = 750. The triangle left under the
  // bridge, 8.0017 x 5 / 2 = 20.0042, brings it to 729.9958, and the two areas add up to the
  // stock's 2500.
  EXPECT_NEAR(Area(*lathekit::OperationChild(*bs, lathekit::kRemovedMaterial)), 729.995793, 1e-5);
  EXPECT_NEAR(Area(*lathekit::BlankProfile(lathekit::FindBlankBody(part_->GetGraphic()))),
              1770.004207, 1e-5);
}

TEST_F(TurningTest, RoundGrooveIsBridgedFromItsRim) {
  auto e = NewEngine();
  host::testing::PolylineBuilder b(d_->Graphics());
  b.MoveTo(30, 30).LineTo(30, 15).LineTo(50, 15).ArcTo(60, 15, 55, 15, true).LineTo(110, 15);
  b.Graphic()->SetName("WorkContour");
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(b.Graphic());
  auto bs = e->CreateBlockSet(*set);
  ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
  ASSERT_TRUE(e->DoTurning(*bs)) << (Texts().empty() ? "" : Texts().back());
  const auto& c = e->WorkContourOrig;
  // The arc split at (55,10) first, the bridge from the rim (60,15) to where the probe
  // leaves the circle.
  ASSERT_EQ(c.NumSegm, 5);
  ASSERT_TRUE(c.Segm[2].IsArc());
  EXPECT_NEAR(c.Segm[2].xyBeg[0], 50, 1e-9);
  EXPECT_NEAR(c.Segm[2].R, 5, 1e-9);
  // The bridge falls at the same 32 degrees as in the straight groove, 4.494 down over 7.192
  // along, and ends on the circle of radius 5 about (55,15).
  EXPECT_NEAR(c.Segm[2].xyEnd[0], 52.808138650, 1e-8);
  EXPECT_NEAR(c.Segm[2].xyEnd[1], 10.506032508, 1e-8);
  EXPECT_NEAR(c.Segm[3].xyBeg[0], c.Segm[2].xyEnd[0], 1e-9);
  EXPECT_NEAR(c.Segm[3].xyEnd[0], 60, 1e-9);
  EXPECT_NEAR(c.Segm[3].xyEnd[1], 15, 1e-9);
  EXPECT_NEAR(c.Segm[4].xyEnd[0], 100.0001, 1e-9);
  EXPECT_NEAR(ContourArea(e->WorkArea), 725.197537, 1e-5);
  EXPECT_NEAR(ContourArea(e->NewBlankContour), 1774.802463, 1e-5);
}

TEST_F(TurningTest, SideSubTypeAndOrientationFollowTheWork) {
  // The last case shows that the type is matched exactly: "face" still takes the facing branch and
  // orientation, but its sub type stays empty.
  struct Case {
    const char* name;
    Points pts;
    const char* type;
    int side;
    const char* subType;
    const char* orientation;
  } cases[] = {
      {"T1", {{40, 30}, {40, 15}, {110, 15}}, "Turn", 1, "External", "TurnExternal"},
      {"T3", {{96, 30}, {96, -5}}, "Face", 1, "Face", "Face"},
      {"T7", {{4, -5}, {4, 30}}, "Face", -1, "BackFace", "BackFace"},
      {"T3 face", {{96, 30}, {96, -5}}, "face", 1, "", "Face"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one tool, which keeps the orientation a run records, so it is blanked to let
    // each run decide its own.
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    store_->SetPropertyByName("CAM_Create3DModel", Variant(false));
    auto e = NewEngine();
    e->SetParameter("CAM_TurningTrajectoryType", Variant(c.type));
    bool ok = false;
    auto bs = Operation(*e, c.pts, &ok);
    ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    EXPECT_EQ(CutSideOfOrientation(tool_->GetPropByName("CAM_ToolOrientation")), c.side);
    EXPECT_EQ(bs->GetPropertyByName("CAM_LatheTrajectorySubType"), Variant(c.subType));
    EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation"), Variant(c.orientation));
    store_->RemoveBlockSetByID(bs->ID());
  }
}

TEST_F(TurningTest, BoreIsInternal) {
  // A tube: the blank body replaced by the outline (0,5)–(100,25).
  auto body = lathekit::FindBlankBody(part_->GetGraphic());
  auto& v = body->Vertices();
  v.Clear();
  // The first point is repeated to close the outline; DefineWorkArea refuses a stock whose ends
  // lie more than 15e-6 apart.
  for (auto [x, y] : Points{{0, 5}, {100, 5}, {100, 25}, {0, 25}, {0, 5}}) v.Add(x, y, 0);
  auto e = NewEngine();
  e->SetParameter("CAM_TurningDirection", Variant("Internal"));
  bool ok = false;
  auto bs = Operation(*e, {{60, 2}, {60, 10}, {110, 10}}, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  EXPECT_EQ(CutSideOfOrientation(tool_->GetPropByName("CAM_ToolOrientation")), -1);
  EXPECT_EQ(bs->GetPropertyByName("CAM_LatheTrajectorySubType"), Variant("Internal"));
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation"), Variant("TurnInternal"));
  // The nose-centre path lies on the work-area side.
  const auto& w = e->WorkContour;
  ASSERT_GT(w.NumSegm, 0);
  double minY = 1e9, maxY = -1e9;
  for (int32_t i = 0; i < w.NumSegm; ++i) {
    minY = std::min({minY, w.Segm[i].xyBeg[1], w.Segm[i].xyEnd[1]});
    maxY = std::max({maxY, w.Segm[i].xyBeg[1], w.Segm[i].xyEnd[1]});
  }
  // The bore's profile at y 10 less the nose radius 0.8 gives 9.2. The lower limit is the tube's
  // inner wall at y 5, where the path is cut off.
  EXPECT_NEAR(maxY, 9.2, 1e-6);
  EXPECT_NEAR(minY, 5, 1e-6);
}

TEST_F(TurningTest, AToolBoundToAnotherOrientationIsRefused) {
  // Tool 1 is used by another operation that bound it to internal turning.
  auto first = NewEngine();
  bool ok = false;
  auto other = Operation(*first, {{40, 30}, {40, 15}, {110, 15}}, &ok);
  ASSERT_TRUE(ok);
  // The first operation stays in the store, so the tool still counts as used. The orientation is
  // then changed by hand to one that the back-facing run below cannot share.
  tool_->SetPropByName("CAM_ToolOrientation", Variant("TurnInternal"));
  sink_->Clear();
  auto e = NewEngine();
  e->SetParameter("CAM_TurningTrajectoryType", Variant("Face"));
  Operation(*e, {{4, -5}, {4, 30}}, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(),
            "Current Tool was used for TurnInternal operation and can't be used for BackFace "
            "operation");
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation"), Variant("TurnInternal"));
  (void)other;
}

}  // namespace
}  // namespace turning::testing
