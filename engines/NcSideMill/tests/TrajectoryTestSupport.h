#pragma once
// Pass sets and move checks shared by the toolpath tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ContourFixtures.h"
#include "Trajectory.h"

namespace sidemill::testing {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

inline Contour Pass(const std::vector<std::pair<double, double>>& pts, const char* kind,
                    int32_t parent = -1) {
  Contour c = geometry::testing::Polyline(pts, true);
  c.ConType = kind;
  c.ParentIndex = parent;
  return c;
}

inline Contour Rect(double x0, double y0, double x1, double y1, const char* kind,
                    int32_t parent = -1) {
  return Pass({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, kind, parent);
}

inline Contours Set(std::vector<Contour> cs) {
  Contours s;
  for (auto& c : cs) s.AddContour(c);
  return s;
}

// The engine state every fixture starts from.
inline AreaTrajectory Fixture(double D, double finalZ, double depth) {
  AreaTrajectory t;
  t.params.WorkToolDiameter = D;
  t.params.WorkRapidZ = 10;
  t.params.WorkClearZ = 2;
  t.params.WorkMaterialTopZ = 0;
  t.params.WorkFinalZ = finalZ;
  t.params.WorkDepthPerPass = depth;
  t.params.CutDirectionSign = 1;
  t.params.WorkEntryCode = "Plunge";
  t.params.MachiningKind = "Pocket";
  t.params.TrajectoryCode = "Spiral";
  return t;
}

struct Move {
  double x1, y1, z1, x2, y2, z2;
  int kind;
};

// Compares the lines of a path with the expected list (within 1e-6).
inline void ExpectMoves(const Contour& path, const std::vector<Move>& expected) {
  ASSERT_EQ(path.NumSegm, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const Segment& s = path.Segm[i];
    const Move& e = expected[i];
    SCOPED_TRACE("move " + std::to_string(i + 1));
    EXPECT_NEAR(s.xyBeg[0], e.x1, 1e-6);
    EXPECT_NEAR(s.xyBeg[1], e.y1, 1e-6);
    EXPECT_NEAR(s.xyBeg[2], e.z1, 1e-6);
    EXPECT_NEAR(s.xyEnd[0], e.x2, 1e-6);
    EXPECT_NEAR(s.xyEnd[1], e.y2, 1e-6);
    EXPECT_NEAR(s.xyEnd[2], e.z2, 1e-6);
    EXPECT_EQ(s.UpDown, e.kind);
  }
}

// Moves through a list of points at level z, kind 1.
inline std::vector<Move> Through(const std::vector<std::pair<double, double>>& pts, double z) {
  std::vector<Move> m;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    m.push_back({pts[i].first, pts[i].second, z, pts[i + 1].first, pts[i + 1].second, z, 1});
  return m;
}

inline void Add(std::vector<Move>& to, const std::vector<Move>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// A toolpath that a consumer can run: moves meet, it opens with the rapid descent to the
// clearance and closes with the climb, rapids stay at or above the clearance, arcs are
// flat cutting moves and no line is shorter than 1e-6.
inline void ExpectWellFormed(const Contour& path, double rapidZ = 10, double clearZ = 2) {
  ASSERT_GT(path.NumSegm, 2);
  const Segment& first = path.Segm[0];
  EXPECT_EQ(first.UpDown, 0);
  EXPECT_NEAR(first.xyBeg[2], rapidZ, 1e-9);
  EXPECT_NEAR(first.xyEnd[2], clearZ, 1e-9);
  const Segment& last = path.Segm[path.NumSegm - 1];
  EXPECT_EQ(last.UpDown, 0);
  EXPECT_NEAR(last.xyEnd[2], rapidZ, 1e-9);
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    if (i > 0) {
      const Segment& p = path.Segm[i - 1];
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(p.xyEnd[k], s.xyBeg[k], 1e-9) << "move " << i;
    }
    // Below the clear plane a rapid only climbs straight out of the cut.
    const bool climb = s.IsLine() && s.xyEnd[2] > s.xyBeg[2] &&
                       std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]) < 1e-9;
    if (s.UpDown == 0 && !climb) {
      EXPECT_GE(std::min(s.xyBeg[2], s.xyEnd[2]), clearZ - 1e-9) << "move " << i;
    }
    if (s.IsArc()) {
      EXPECT_EQ(s.UpDown, 1);
      EXPECT_NEAR(s.xyBeg[2], s.xyEnd[2], 1e-12);
    } else {
      EXPECT_GE(
          std::sqrt(std::pow(s.xyEnd[0] - s.xyBeg[0], 2) + std::pow(s.xyEnd[1] - s.xyBeg[1], 2) +
                    std::pow(s.xyEnd[2] - s.xyBeg[2], 2)),
          1e-6);
    }
  }
}

}  // namespace sidemill::testing
