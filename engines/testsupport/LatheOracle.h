#pragma once
// The lathe check: the moves of a lathe program read back from rs274's canonical output
// (XZ plane, diameter mode) into the profile plane (x along the spindle, y the radius), and
// the checks that the tool nose never enters the finished profile, every cut stays within
// reach of the stock, and the profile is reached.
#include <string>
#include <utility>
#include <vector>

namespace oracle {

using Ring = std::vector<std::pair<double, double>>;  // a closed polygon, last point != first

struct LatheMove {
  bool rapid = false;
  bool arc = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double cx = 0, cy = 0;  // an arc's centre
  int rot = 0;            // +1 counter-clockwise in the profile plane, -1 clockwise
};

// The moves of the canonical output in order; the first starts where the first traverse
// starts (at `x0`, `y0`). Lines other than traverses, feeds and arcs are passed over.
std::vector<LatheMove> ReadLatheCanon(const std::string& canon, double x0, double y0);

// Points along a move every `step` (its ends included).
std::vector<std::pair<double, double>> SampleMove(const LatheMove& m, double step);

// Distance from a point to the ring's outline, and whether it lies inside.
double DistanceToRing(const Ring& ring, double x, double y);
bool InsideRing(const Ring& ring, double x, double y);

struct LatheVerdict {
  bool gouge = false;  // a nose (radius r) entered the finished profile
  double gougeDepth = 0;
  bool outsideStock = false;  // a feed move farther from the stock than the margin
  bool unreached = false;     // a point of the target stretch the nose never came near
  std::string Describe() const;
};
// `finished`: the stock left after the operation; `stock`: the stock before it; `target`:
// points of the profile the finishing pass must reach within r + `allowance`.
LatheVerdict JudgeLathe(const std::vector<LatheMove>& moves, double noseRadius,
                        const Ring& finished, const Ring& stock, double stockMargin,
                        const std::vector<std::pair<double, double>>& target, double allowance,
                        double tolerance = 1e-3);

}  // namespace oracle
