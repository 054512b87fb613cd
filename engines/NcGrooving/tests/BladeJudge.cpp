/*
 * Turns a computed grooving run into plain moves, polygons and a blade description, and hands them
 * to the oracle, which decides whether the blade cut where it should. JudgeMoves draws the other
 * helpers together. The engine must already have finished its run, because the blade, the work
 * area and the stock before and after are all read from its fields.
 */
#include "BladeJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "LatheContours.h"
#include "LatheTravel.h"
#include "PointIntoContour.h"

namespace grooving::testing {

using geometry::Contour;

// UpDown 0 marks a rapid and any other value counts as a feed. A Rot of zero is taken as
// counterclockwise, like a positive one.
oracle::LatheMove MoveOf(const geometry::Segment& s) {
  oracle::LatheMove m;
  m.rapid = s.UpDown == 0;
  m.x0 = s.xyBeg[0];
  m.y0 = s.xyBeg[1];
  m.x1 = s.xyEnd[0];
  m.y1 = s.xyEnd[1];
  if (s.IsArc()) {
    m.arc = true;
    m.cx = s.xyCent[0];
    m.cy = s.xyCent[1];
    m.rot = s.Rot < 0 ? -1 : 1;
  }
  return m;
}

std::vector<oracle::LatheMove> MovesOf(const Contour& path) {
  std::vector<oracle::LatheMove> moves;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    // A gap is reported with the index of the later segment, but the move is still added, so the
    // sweep is judged as well.
    if (i > 0) {
      EXPECT_NEAR(path.Segm[i].xyBeg[0], path.Segm[i - 1].xyEnd[0], 1e-9) << i;
      EXPECT_NEAR(path.Segm[i].xyBeg[1], path.Segm[i - 1].xyEnd[1], 1e-9) << i;
    }
    moves.push_back(MoveOf(path.Segm[i]));
  }
  return moves;
}

oracle::Ring RingOf(const Contour& c) {
  oracle::Ring ring;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    if (!c.Segm[i].IsArc()) {
      ring.emplace_back(c.Segm[i].xyBeg[0], c.Segm[i].xyBeg[1]);
      continue;
    }
    // The last sample is dropped because the next segment contributes that same point as its
    // start; keeping it would double the vertex.
    const auto pts = oracle::SampleMove(MoveOf(c.Segm[i]), 0.01);
    ring.insert(ring.end(), pts.begin(), pts.end() - 1);
  }
  return ring;
}

oracle::Blade BladeOf(const Groove& e) {
  oracle::Blade b;
  b.width = e.tool.dblToolWidth;
  b.radius = e.tool.dblCornerRadiusEff;
  b.turn = e.Builder() == PathCase::TurnExternal || e.Builder() == PathCase::TurnInternal;
  b.body = (e.Builder() == PathCase::TurnExternal || e.Builder() == PathCase::Face) ? 1 : -1;
  return b;
}

std::vector<std::pair<double, double>> ReachPoints(const Groove& e) {
  Contour box = e.ContWorkArea;
  // The bounding box is written into the contour itself, hence the copy of the engine's const work
  // area.
  geometry::ContourBoundingBox(box);
  std::vector<std::pair<double, double>> out;
  geometry::PointIntoContour pic;
  // A corner radius of 0.4 gives a band of 0.45; a point 0.3 from the reached profile is not
  // demanded of the blade.
  const double keep = e.tool.dblCornerRadiusEff + 0.05;
  for (double x = std::ceil(box.xMin * 10) / 10; x <= box.xMax; x += 0.1)
    for (double y = std::ceil(box.yMin * 10) / 10; y <= box.yMax; y += 0.1)
      if (pic.PointInsideContour(e.ContWorkArea, x, y) == 1 &&
          geometry::lathe::DistanceToContour(e.ContWorkFull, x, y) > keep)
        out.emplace_back(x, y);
  return out;
}

void JudgeMoves(const Groove& e, const std::vector<oracle::LatheMove>& moves, double feedTolerance,
                double rapidTolerance, const std::string& label) {
  ASSERT_FALSE(moves.empty()) << label;
  const auto blade = BladeOf(e);
  const auto v = oracle::JudgeBlade(moves, blade, RingOf(e.ContNewBlank), ReachPoints(e),
                                    feedTolerance, rapidTolerance);
  EXPECT_FALSE(v.gouge || v.rapidInside || v.unreached || v.nonFinite)
      << label << ": " << v.Describe();
  // The approach keeps the blade out of the stock the operation starts from.
  std::vector<oracle::LatheMove> approach;
  // Only the rapids before the first feed count as the approach; from that feed on, the starting
  // stock is no longer whole.
  for (const auto& m : moves) {
    if (!m.rapid) break;
    approach.push_back(m);
  }
  const auto a =
      oracle::JudgeBlade(approach, blade, RingOf(e.ContBlank), {}, feedTolerance, rapidTolerance);
  EXPECT_FALSE(a.rapidInside) << label << " approach: " << a.Describe();
  // No rapid drags the blade through the stock of that moment: the stock the run starts
  // from less what every earlier feed swept, the finish allowance included.
  const auto t = oracle::JudgeLatheRapids(moves, oracle::InsertOfBlade(blade), RingOf(e.ContBlank),
                                          std::max(feedTolerance, 1e-3));
  EXPECT_FALSE(t.intrudes) << label << " travel: " << t.Describe();
}

}  // namespace grooving::testing
