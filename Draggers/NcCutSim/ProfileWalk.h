#pragma once
// Tool outlines in the plane, drawn as a pen walk of lines and arcs: the profiles the
// simulator revolves or extrudes into tool bodies.
#include <cstdint>

#include "ArcRecord.h"
#include "ContourGeometry.h"
#include "ContourRecords.h"

namespace cutsim {

inline geometry::Segment LineSegment(double x1, double y1, double x2, double y2) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  geometry::LineLengthAngle(x1, y1, x2, y2, s.L, s.Alp[0]);
  return s;
}

// An arc (counter-clockwise unless `rot` is -1) about (xc, yc) from (xb, yb) to (xe, ye).
inline geometry::Segment ArcSegment(double xb, double yb, double xe, double ye, double xc,
                                    double yc, double R, int16_t rot = 1) {
  return cmdkit::ArcRecord(xb, yb, xe, ye, xc, yc, R, rot);
}

// An outline drawn as a pen walk: every segment starts where the one before ended.
struct PenWalk {
  geometry::Contour c;
  double x = 0, y = 0;
  PenWalk(double x0, double y0) : x(x0), y(y0) {}
  void LineTo(double x2, double y2) {
    c.AddSegment(LineSegment(x, y, x2, y2));
    x = x2;
    y = y2;
  }
  void ArcTo(double xc, double yc, double x2, double y2, double R, int16_t rot = 1) {
    c.AddSegment(ArcSegment(x, y, x2, y2, xc, yc, R, rot));
    x = x2;
    y = y2;
  }
};

}  // namespace cutsim
