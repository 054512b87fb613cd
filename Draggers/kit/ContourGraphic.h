#pragma once
// The one writer of a contour record into the drawing as a host graphic, for every command
// that shows or stores a contour: a "WFW50Polyline" whose vertices follow the contour's
// lines and arcs, or a host circle or arc where the command draws one. The commands differ
// only in a few rules (when an arc is too short to draw, how the ends close, which point
// shows an arc's sense, when a circle or arc graphic is made); each command names its
// preset. Whatever the preset, what is written reads back through the contour reader
// (geometry::InitializeContour) as the contour it came from, up to the rules the preset
// states.
#include "ContourRecords.h"
#include "Drawing.h"
#include "Graphic.h"

namespace cmdkit {

using geometry::Contour;

// The point that follows an arc's centre in its polyline group: the arc's mid point (the
// record's xyMid), or the point a quarter turn from its start in its sense.
enum class ArcPoint { Mid, Quarter };

// How the graphic is closed.
enum class Closing {
  None,         // never marked closed
  MarkWithin,   // marked closed when the contour's ends meet within the tolerance
  SnapGraphic,  // a polyline's last vertex within the tolerance of its first is moved onto it
  SnapRecord,   // the record's last end within the tolerance of its start is moved onto it
};

// The host circle of a one-"Circle" contour.
enum class CircleForm {
  ThroughAngleZero,  // centre and the point (xc + R, yc)
  FromStart,         // vertices 1 and 2 on the start, vertex 3 a quarter turn on in Rot
};

// Which contours become a host circle.
enum class CircleWhen { FirstSegment, OnlySegment };

// The pen the writer leaves on the graphic.
enum class PenRule {
  Untouched,    // the host's default; the caller sets its own
  RedPolyline,  // "PenColor" RGB(255, 0, 0) on a polyline
  BlackThin,    // "PenColor" 0 and "PenWidth" 0 on any graphic
};

struct ContourGraphicPreset {
  // An arc whose chord is at most this (and whose sweep is below a half turn) is written as
  // its end only; 0: every arc is written whole. An arc of a half turn or more whose chord
  // is at most this, or at most 1e-5, is split at its mid point and its halves written, so
  // no arc that closes (or almost closes) its circle is lost.
  double endOnlyChord = 1e-3;
  Closing closing = Closing::None;
  double closingTolerance = 0;
  ArcPoint arcPoint = ArcPoint::Mid;
  CircleForm circleForm = CircleForm::ThroughAngleZero;
  CircleWhen circleWhen = CircleWhen::FirstSegment;
  // A contour of one arc becomes a host "ARC" (centre, start, end and a point showing its
  // sense) instead of a polyline.
  bool loneArcAsHostArc = false;
  // A line is written only when it is longer than this.
  double leastLine = 0;
  // An arc whose chord is at most 1e-5 and whose radius is at most 1e-6 writes nothing.
  bool dropDegenerateArcs = false;
  PenRule pen = PenRule::Untouched;

  // The offsets of the offset command: arcs of a chord up to 1e-3 as their end, the mid
  // point, closed within 1e-6, a lone circle or arc as a host circle or arc.
  static ContourGraphicPreset ForContourOffsetCmd();
  // The chain and pick contours: 1e-3, the mid point, the last vertex snapped within 1e-4,
  // a circle with its start and sense.
  static ContourGraphicPreset ForContourChainCmd();
  static ContourGraphicPreset ForContourPickCmd();
  // The joined contour and the chain of the chain-offset milling command: every arc whole
  // but the degenerate, the quarter point, lines longer than 1e-5, the record closed within
  // 1e-5, a red polyline.
  static ContourGraphicPreset ForContourJoinCmd();
  static ContourGraphicPreset ForChainMillCmd();
  // The rebuilt contour of the direction command: 1e-3, the mid point, never closed, a
  // lone circle as a host circle.
  static ContourGraphicPreset ForContourDirCmd();
  // The contour with its leads: arcs of a chord up to 1e-5 as their end, the mid point,
  // never closed.
  static ContourGraphicPreset ForLeadPathCmd();
  // The contours of the side, profile, pocket and text milling commands: 1e-3, the mid
  // point, the last vertex snapped within 1e-4.
  static ContourGraphicPreset ForSideMillCmd();
  // A side border drawn by the join-contour tie: as the side milling command's contours.
  static ContourGraphicPreset ForSideTie();
  // A joined contour rebuilt by the join-contour tie: arcs of a chord up to 1e-5 as their
  // end, the quarter point, the last vertex snapped within 1e-4 (and the graphic closed).
  static ContourGraphicPreset ForJoinTie();
  // The outlines of the grooving command: as the joined contour, and left black with pen
  // width 0.
  static ContourGraphicPreset ForGroovingCmd();
  // A side border drawn by the side-contour tie: arcs of a chord up to 1e-5 as their end,
  // the quarter point, never closed.
  static ContourGraphicPreset ForSideContourTie();
};

// Writes `contour` as a new graphic at the end of `graphics` by the preset, updates and
// draws it, and returns it. With Closing::SnapRecord the record's last end may be moved
// onto its start. `styleFrom`, when given, lends a polyline its "PenColor", "PenWidth",
// layer and name (a rebuilt contour keeps the look of the one it replaces).
// A contour without segments, a coordinate or radius that is not finite, and a circle or
// an arc to be drawn whole with a radius of 0 raise ComError(E_INVALIDARG); nothing is
// added to `graphics` then, and the record is unchanged.
host::GraphicPtr WriteContourGraphic(Contour& contour, host::Graphics& graphics,
                                     const ContourGraphicPreset& preset,
                                     const host::Graphic* styleFrom = nullptr);

// The same graphic made as a free graphic of `drawing` (in none of its collections) and
// not drawn, for a caller that puts it in the place of another graphic with
// Drawing::ReplaceGraphic inside an undo record. Raises as WriteContourGraphic does, with
// nothing made then.
host::GraphicPtr WriteFreeContourGraphic(Contour& contour, host::Drawing& drawing,
                                         const ContourGraphicPreset& preset,
                                         const host::Graphic* styleFrom = nullptr);

}  // namespace cmdkit
