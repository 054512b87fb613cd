#pragma once
// Toolpath pieces of the removed-material tests: cutting moves, arcs and circles at the
// final depth, paths through points, the area of a closed contour, and a drawing to build
// bodies in.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>

#include "Boolean3D.h"
#include "ContourGeometry.h"
#include "ContourRecords.h"
#include "Drawing.h"
#include "Solids.h"

namespace geometry::testing {

constexpr double D = 10, zTop = 0, zBot = -5;
// The tests judge the bodies, not how long they take: a slow build (the sanitizers) must
// never meet a body's deadline. The tests of the deadline set theirs.
constexpr double kNoTimeLimit = std::numeric_limits<double>::infinity();

inline Segment Move(double x0, double y0, double z0, double x1, double y1, double z1,
                    int16_t upDown = 1) {
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {x0, y0, z0};
  s.xyEnd = {x1, y1, z1};
  LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.UpDown = upDown;
  return s;
}

inline Segment CircleSeg(double xc, double yc, double r, double z = zBot) {
  Segment s;
  s.SegType = segtype::kCircle;
  s.xyCent = {xc, yc, z};
  s.xyBeg = s.xyEnd = {xc + r, yc, z};
  s.xyMid = {xc - r, yc, z};
  s.R = r;
  s.Rot = 1;
  s.UpDown = 1;
  return s;
}

inline Segment ArcSeg(double x0, double y0, double x1, double y1, double xc, double yc,
                      int16_t rot) {
  Segment s;
  s.SegType = segtype::kArc;
  s.xyBeg = {x0, y0, zBot};
  s.xyEnd = {x1, y1, zBot};
  s.xyCent = {xc, yc, zBot};
  s.R = std::hypot(x0 - xc, y0 - yc);
  s.Rot = rot;
  ArcMidPoint(xc, yc, x0, y0, x1, y1, s.R, rot, s.xyMid[0], s.xyMid[1]);
  ArcEndTangents(x0, y0, x1, y1, xc, yc, s.R, rot, s.Alp[0], s.Alp[1]);
  s.UpDown = 1;
  return s;
}

// A plunge at the first point, then cuts through the others at the final depth.
inline Contour Path(std::initializer_list<std::pair<double, double>> pts) {
  Contour c;
  auto it = pts.begin();
  c.AddSegment(Move(it->first, it->second, 2, it->first, it->second, zBot, 2));
  for (auto prev = it++; it != pts.end(); prev = it++)
    c.AddSegment(Move(prev->first, prev->second, zBot, it->first, it->second, zBot, 1));
  return c;
}

// The signed area of a closed contour of lines, arcs and circles.
inline double Area(const Contour& c) {
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    if (s.IsCircle()) return kPi * s.R * s.R;
    a += (s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1]) / 2;
    if (!s.IsArc()) continue;
    double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
    double sweep = std::fmod((s.Rot == 1 ? a1 - a0 : a0 - a1) + 4 * kPi, 2 * kPi);
    if (sweep < 1e-12) sweep = 2 * kPi;
    a += s.Rot * s.R * s.R / 2 * (sweep - std::sin(sweep));
  }
  return a;
}

// A drawing with a part in an operation's graphic set, and a boolean server.
class OperationDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();
    d_ = host::Drawing::Create();
    auto part = d_->Graphics().Add("WFW50Polyline");
    part->Vertices().Add(0, 0, 0);
    set_ = d_->GraphicSets().Add("ops");
    set_->AddGraphic(part);
    server_ = std::make_shared<solids::Boolean3D>();
  }
  std::shared_ptr<host::Drawing> d_;
  std::shared_ptr<host::GraphicSet> set_;
  std::shared_ptr<solids::Boolean3D> server_;
};

}  // namespace geometry::testing
