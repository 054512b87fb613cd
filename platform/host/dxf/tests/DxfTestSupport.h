#pragma once
// Fixtures and contour checks shared by the DXF importer's tests.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "DxfImport.h"
#include "Graphic.h"
#include "InitializeContour.h"

namespace dxftest {

namespace fs = std::filesystem;
using geometry::Contour;
using geometry::Segment;
constexpr double kPi = 3.14159265358979323846;

inline fs::path Fixture(const std::string& name) {
  return fs::path(DXF_FIXTURES) / name;
}

// The segments of a graphic as the contour reader reads them, in the order drawn.
inline std::vector<Segment> Segments(const host::Graphic& g) {
  auto o = geometry::InitializeOptions::ForGeometry();
  o.orientAndClickSide = false;
  o.circleForm = geometry::InitializeOptions::CircleForm::SingleCircle;
  geometry::InitializeContour reader(o);
  Contour c;
  reader.RunInitialize(g, c, 0, 0);
  return c.Segm;
}

// The signed sweep of an arc segment from its start to its end, in its direction.
inline double Sweep(const Segment& s) {
  double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  double d = s.Rot > 0 ? a1 - a0 : a0 - a1;
  while (d <= 0) d += 2 * kPi;
  while (d > 2 * kPi) d -= 2 * kPi;
  return s.Rot > 0 ? d : -d;
}

// The net area the segments enclose (Green's theorem; counter-clockwise positive).
inline double NetArea(const std::vector<Segment>& segs) {
  double a = 0;
  for (const auto& s : segs) {
    if (s.IsCircle()) {
      a += kPi * s.R * s.R;
      continue;
    }
    a += 0.5 * (s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1]);
    if (s.IsArc()) {
      // The arc's area against its chord, added on the side it bulges.
      double t = std::fabs(Sweep(s));
      double segment = 0.5 * s.R * s.R * (t - std::sin(t));
      a += s.Rot > 0 ? segment : -segment;
    }
  }
  return a;
}

}  // namespace dxftest
