#pragma once
// Contours from drawing graphics: a polyline with arc groups, a circle, a circular or
// elliptic arc, an ellipse or a spline curve becomes a Contour of "Line", "Arc" and
// "Circle" segments with their derived fields. Closed contours come back
// counter-clockwise with the orientation they were drawn in; open contours and arcs get
// the side the user picked them on.
//
// Every caller reads through the same class and picks its behaviour with an options
// record; the named presets give each caller its row. A polyline's defects below the
// drawing's accuracy (ContourHealing.h) are mended for every caller alike, and the contour
// records what was mended.
#include <cstdint>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "NcGeometryIds.h"
#include "Object.h"

namespace host {
class Graphic;
}

namespace geometry {

struct InitializeOptions {
  enum class ArcOutsidePick {
    Reverse,                // an arc picked outside its circle is reversed
    ClickDirectionMinusOne  // it stays counter-clockwise and ClickDirection becomes -1
  };
  enum class CircleForm {
    SingleCircle,           // one "Circle" from the defining point
    HalfArcsFromPoint,      // two half arcs from the defining point
    HalfArcsFromAngleZero,  // two half arcs from (xC + R, yC)
    CircleFromAngleZero     // one "Circle" from (xC + R, yC)
  };
  enum class Ellipses {
    Arcs,                      // lines crowded to the axis ends, short ones bent into arcs
    ArcsWithoutShortLineArcs,  // the same polygon without bending
    Lines,                     // equal parameter steps joined by lines
    HostPolyline               // the host's polyline of the curve; a full ellipse then arcs
                               // fitted to the ellipse itself
  };
  enum class Curves { Arcs, Lines, NotRead };

  // End-point tolerance of the closed test (each coordinate).
  double closedTolerance = 1e-6;
  // Off: the segments only (no closed test, orientation or pick side); Closed untouched.
  bool orientAndClickSide = true;
  // A closed contour that crosses itself is opened at its start.
  bool openSelfCrossing = true;
  ArcOutsidePick arcOutsidePick = ArcOutsidePick::Reverse;
  CircleForm circleForm = CircleForm::SingleCircle;
  Ellipses ellipses = Ellipses::Arcs;
  Curves curves = Curves::Arcs;
  // The ellipse quadrant end, the point-at-origin test and the least curve edge.
  double approximationTolerance = 1e-6;
  // The closure test of ellipses read as lines.
  double ellipseLineClosureTolerance = 1e-6;

  static InitializeOptions ForContourOffsetCmd();
  static InitializeOptions ForMilling();
  static InitializeOptions ForTextMill();
  static InitializeOptions ForChainMill();
  static InitializeOptions ForChainMillCmd();
  static InitializeOptions ForContourJoinCmd();
  static InitializeOptions ForContourChainCmd();
  static InitializeOptions ForContourPickCmd();
  static InitializeOptions ForMillingCmd();
  static InitializeOptions ForSideMill();
  static InitializeOptions ForPocketMill();
  static InitializeOptions ForGeometry();
  static InitializeOptions ForSideMillCmd();
  static InitializeOptions ForPocketMillCmd();
  static InitializeOptions ForJoinTie();
  static InitializeOptions ForEntryTie();
  static InitializeOptions ForSideTie();
  static InitializeOptions ForLeadPathCmd();
  static InitializeOptions ForContourDirCmd();
};

// A list of points (the pieces of a contour, or a curve's host polyline).
struct PointList {
  std::vector<double> X, Y;
  int32_t PointCount = 0;
};

class InitializeContour : public com::Object {
 public:
  // The object factory's instance reads with the public preset of the geometry library.
  InitializeContour() : options_(InitializeOptions::ForGeometry()) {}
  explicit InitializeContour(InitializeOptions options) : options_(options) {}
  std::string ClassName() const override { return ids::kInitializeContour.progId; }

  const InitializeOptions& Options() const { return options_; }
  void SetOptions(const InitializeOptions& o) { options_ = o; }

  // Reads the graphic into Cont. (xP, yP) is the pick point in drawing coordinates.
  // DrawnOrientation gets the orientation a closed contour was drawn in (1
  // counter-clockwise, -1 clockwise), 0 for an open or opened one. Fills NumSegm, Segm
  // and ClickDirection, and Closed when the preset makes the closed test; other fields
  // keep what the caller set. A graphic that cannot be read raises com::ComError naming
  // the graphic's ID and the reason, and Cont stays exactly as it was passed.
  void RunInitialize(const host::Graphic& Gr, Contour& Cont, double xP, double yP,
                     int16_t& DrawnOrientation);
  void RunInitialize(const host::Graphic& Gr, Contour& Cont, double xP, double yP);

  // Turns every working segment into an arc, the arcs chained with common tangents,
  // starting from the tangent of the spline through the first points.
  void ApprCurveByArc();

  // The segments of the last graphic read, before the contour steps.
  const std::vector<Segment>& WorkSegments() const { return work_; }
  int32_t WorkSegmentCount() const { return static_cast<int32_t>(work_.size()); }
  const PointList& Points() const { return points_; }
  // What the last read mended below the drawing's accuracy (also in the contour's Heals).
  const std::vector<ContourHeal>& Heals() const { return heals_; }

 private:
  void ReadGraphicGeometry(const host::Graphic& Gr);

  InitializeOptions options_;
  std::vector<Segment> work_;
  std::vector<ContourHeal> heals_;
  PointList points_;
};

}  // namespace geometry
