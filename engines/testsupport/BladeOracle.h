#pragma once
// The grooving check: a blade of width W whose two corners have radius r, moved along the
// lathe moves read back from rs274. The moves carry the centre of the blade's low corner;
// the other corner lies W − 2r further along the blade's main axis, and the body runs W
// long from the corners away from the cut.
#include <string>
#include <utility>
#include <vector>

#include "LatheOracle.h"

namespace oracle {

struct Blade {
  double width = 0, radius = 0;
  bool turn = true;  // main axis x (radial grooves); false: main axis y (face grooves)
  int body = 1;      // +1: the body runs towards + of the other axis, -1 towards -
};

// Points of the blade's outline with its low corner centre at (x, y): the corner circles
// every 5°, the flanks and the cutting edge between the corners every 0.05.
std::vector<std::pair<double, double>> BladeOutline(const Blade& b, double x, double y);
// Whether (px, py) lies inside the blade with its low corner centre at (x, y).
bool InsideBlade(const Blade& b, double x, double y, double px, double py);

struct BladeVerdict {
  bool gouge = false;        // a feed sample put the blade into the finished stock
  bool rapidInside = false;  // a rapid move put it into the finished stock
  bool unreached = false;    // a point of the work area the blade never covered
  bool nonFinite = false;
  double worst = 0;
  double wx = 0, wy = 0;
  std::string Describe() const;
};
// `finished`: the stock left; `reach`: points the blade must cover at some feed sample.
BladeVerdict JudgeBlade(const std::vector<LatheMove>& moves, const Blade& blade,
                        const Ring& finished, const std::vector<std::pair<double, double>>& reach,
                        double feedTolerance = 1e-3, double rapidTolerance = 1e-6);

}  // namespace oracle
