#pragma once
// A grooving run's moves judged as the blade sweeps them: no feed or rapid into the stock
// the run leaves, every point of the work area covered, the approach clear of the stock
// the run starts from.
#include <string>
#include <utility>
#include <vector>

#include "BladeOracle.h"
#include "ContourRecords.h"
#include "Groove.h"

namespace grooving::testing {

oracle::LatheMove MoveOf(const geometry::Segment& s);
// The toolpath's moves, each checked to start where the one before ends.
std::vector<oracle::LatheMove> MovesOf(const geometry::Contour& path);
// A contour as a polygon, its arcs in steps of 0.01.
oracle::Ring RingOf(const geometry::Contour& c);
oracle::Blade BladeOf(const Groove& e);
// The points of the work area the blade must cover: a 0.1 grid, less the band along the
// reached profile that the corner radius leaves.
std::vector<std::pair<double, double>> ReachPoints(const Groove& e);
void JudgeMoves(const Groove& e, const std::vector<oracle::LatheMove>& moves, double feedTolerance,
                double rapidTolerance, const std::string& label);

}  // namespace grooving::testing
