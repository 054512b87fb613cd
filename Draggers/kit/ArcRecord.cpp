// The arc segment record built from its ends, centre, radius and sense.
#include "ArcRecord.h"

#include "ContourGeometry.h"

namespace cmdkit {

geometry::Segment ArcRecord(double xb, double yb, double xe, double ye, double xc, double yc, double r, int16_t rot) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kArc;
  s.xyBeg = {xb, yb, 0};
  s.xyEnd = {xe, ye, 0};
  s.xyCent = {xc, yc, 0};
  s.R = r;
  s.Rot = rot;
  geometry::ArcMidPoint(xc, yc, xb, yb, xe, ye, r, rot, s.xyMid[0], s.xyMid[1]);
  geometry::ArcEndTangents(xb, yb, xe, ye, xc, yc, r, rot, s.Alp[0], s.Alp[1]);
  return s;
}

}  // namespace cmdkit
