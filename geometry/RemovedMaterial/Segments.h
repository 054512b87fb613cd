#pragma once
// Inside RemovedMaterial: making line and circle segments, and the count of used ones.
#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "ContourRecords.h"

namespace geometry::removed {

// The pen of removed-material bodies and their sweeps: green, RGB(0, 255, 0).
inline constexpr int32_t kRemovedPen = 0x00FF00;

// The number of segments in use: NumSegm, within the array's size.
inline size_t UsedSegments(const Contour& c) {
  return static_cast<size_t>(
      std::max<int32_t>(0, std::min<int32_t>(c.NumSegm, static_cast<int32_t>(c.Segm.size()))));
}

// A "Line" from (x0, y0) to (x1, y1) with its length and direction.
inline Segment LineSeg(double x0, double y0, double x1, double y1) {
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

// A counter-clockwise "Circle" about (x, y) starting and ending at (x + rho, y).
inline Segment CircleSeg(double x, double y, double rho) {
  Segment s;
  s.SegType = segtype::kCircle;
  s.xyCent = {x, y, 0};
  s.R = rho;
  s.Rot = 1;
  s.Distinct = 1;
  s.xyBeg = s.xyEnd = {x + rho, y, 0};
  s.xyMid = {x - rho, y, 0};
  s.Alp[0] = s.Alp[1] = kHalfPi;
  return s;
}

}  // namespace geometry::removed
