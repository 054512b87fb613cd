/*
 * Builds polylines in a host drawing, runs the contour reader over them and checks the numbers
 * that come back. A test passes points to AddPolyline, hands the graphic to Read with one of the
 * presets, and inspects the contour and count in the ReadResult. No state is kept here between
 * calls; the drawing belongs to the caller.
 */
#pragma once
// Drawings and checks shared by the contour reader's tests.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "ContourRecords.h"
#include "Drawing.h"
#include "HostBuilders.h"
#include "InitializeContour.h"

namespace geometry::testing {

// A polyline through the points; a point with `arc` set carries the arc flag.
struct V {
  double x, y;
  bool arc = false;
};
// Adds no closing vertex: for an outline that returns to its start, the caller repeats the first
// point at the end, as in (0,0), (20,20), (20,0), (0,20), (0,0).
inline host::GraphicPtr AddPolyline(host::Drawing& d, const std::vector<V>& pts) {
  auto g = d.Graphics().Add("WFW50Polyline");
  for (const auto& p : pts) g->Vertices().Add(p.x, p.y, 0, true, true, p.arc);
  return g;
}

struct ReadResult {
  Contour cont;
  int16_t drawn = 0;
};

inline ReadResult Read(const host::Graphic& g,
                       InitializeOptions o = InitializeOptions::ForContourOffsetCmd(),
                       double xP = 0, double yP = 0) {
  // A new reader and an empty result for each call, so one reading cannot colour the next.
  InitializeContour reader(o);
  ReadResult r;
  reader.RunInitialize(g, r.cont, xP, yP, r.drawn);
  return r;
}

// Infinities and NaN both fail; a contour without segments passes.
inline bool AllFinite(const Contour& c) {
  for (const auto& s : c.Segm) {
    // The braced list of pointers compiles only while these five members share one type.
    for (const auto* a : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid, &s.Alp})
      for (double v : *a)
        if (!std::isfinite(v)) return false;
    if (!std::isfinite(s.L) || !std::isfinite(s.R)) return false;
  }
  return true;
}

// Every preset with its name.
inline std::vector<std::pair<std::string, InitializeOptions>> AllPresets() {
  using O = InitializeOptions;
  return {{"ContourOffsetCmd", O::ForContourOffsetCmd()},
          {"Milling", O::ForMilling()},
          {"TextMill", O::ForTextMill()},
          {"ChainMill", O::ForChainMill()},
          {"ChainMillCmd", O::ForChainMillCmd()},
          {"ContourJoinCmd", O::ForContourJoinCmd()},
          {"ContourChainCmd", O::ForContourChainCmd()},
          {"ContourPickCmd", O::ForContourPickCmd()},
          {"MillingCmd", O::ForMillingCmd()},
          {"SideMill", O::ForSideMill()},
          {"PocketMill", O::ForPocketMill()},
          {"Geometry", O::ForGeometry()},
          {"SideMillCmd", O::ForSideMillCmd()},
          {"PocketMillCmd", O::ForPocketMillCmd()},
          {"JoinTie", O::ForJoinTie()},
          {"EntryTie", O::ForEntryTie()},
          {"SideTie", O::ForSideTie()},
          {"LeadPathCmd", O::ForLeadPathCmd()},
          {"ContourDirCmd", O::ForContourDirCmd()}};
}

}  // namespace geometry::testing
