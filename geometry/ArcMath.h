#pragma once
// Small arc helpers shared inside NcGeometry.
#include <array>
#include <cstdint>

#include "ContourGeometry.h"

namespace geometry::detail {

// Angle swept from `from` to `to` in the direction Rot (1 counter-clockwise), in [0, 2π).
double SweepBetween(double from, double to, int16_t rot);

// Angle of (x, y) about the centre c, for radius R.
double AngleAbout(const std::array<double, 3>& c, double R, double x, double y);

}  // namespace geometry::detail
