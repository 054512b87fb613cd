/*
 * Computes the contours that lie at a given distance from a source contour. RunOffset calls
 * Offset, which checks and copies the source into curves through ReadSource, picks the side, lets
 * OffsetChainOfCurves build the chains, and turns these back into contours with roles and a fixed
 * order. A lone circle and a distance near zero take short cuts past the chain step. Input that
 * cannot be used travels back as a failure value, apart from the case where the offset simply
 * leaves nothing.
 */
#include "CreateOffset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "FaultPoint.h"
#include "MathConstants.h"
#include "OffsetCurves.h"
#include "PointIntoContour.h"
#include "SegmentBoxIndex.h"

namespace geometry {

namespace {

using offsetting::Curve;
using offsetting::OffsetChain;
using offsetting::Point2;

constexpr double kZeroLength = 1e-9;   // a source segment shorter than this is skipped
constexpr double kZeroSweep = 1e-10;   // an arc sweeping less than this is skipped
constexpr double kMinDistance = 1e-6;  // below this the source comes back as it is
// A circle offset inward to less than this radius gives no result, for instance radius 5 at
// distance 5.
constexpr double kSmallestRadius = 1e-6;

Point2 XY(const std::array<double, 3>& p) {
  return {p[0], p[1]};
}

// The usable part of a contour: its segments up to the first Circle, checked.
struct Source {
  // These pointers, like circle below, refer to segments of the caller's contour, which must
  // outlive this object and stay unchanged. A curve's from and src are indexes into this list, so
  // degenerate segments stay in it although they have no curve.
  std::vector<const Segment*> segments;  // up to the first Circle
  const Segment* circle = nullptr;       // the contour is this one circle
  std::vector<Curve> curves;             // non-degenerate segments as curves
  bool closed = false;
};

// The error of an input the offset cannot read, named as the user reads it.
com::Failure Unusable(std::string text) {
  // The failure is returned as a value rather than thrown, so ReadSource can hand it back directly
  // and the caller decides whether to raise it.
  return {com::E_INVALIDARG, 0, std::move(text), "CreateOffset.RunOffset"};
}

std::string SegmentName(int32_t i) {
  return "segment " + std::to_string(i + 1);
}

// Works in two passes. The first checks the segments and collects them up to the first circle; the
// second turns them into curves that join without gaps. A contour that starts with a circle
// returns between the two with no curves.
com::Expected<Source> ReadSource(const Contour& cont) {
  if (cont.NumSegm <= 0) return Unusable("the contour has no segments");
  // NumSegm decides how much is read. Segm may hold more entries, which are ignored, but never
  // fewer.
  if (static_cast<size_t>(cont.NumSegm) > cont.Segm.size())
    return Unusable("the contour counts " + std::to_string(cont.NumSegm) + " segments but holds " +
                    std::to_string(cont.Segm.size()));
  Source src;
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    const Segment& sg = cont.Segm[i];
    bool isLine = sg.SegType == "Line", isArc = sg.SegType == "Arc",
         isCircle = sg.SegType == "Circle";
    if (!isLine && !isArc && !isCircle)
      return Unusable(SegmentName(i) + " is of the kind \"" + sg.SegType +
                      "\", not a line, an arc or a circle");
    if (!Finite(sg.xyBeg) || !Finite(sg.xyEnd))
      return Unusable(SegmentName(i) + " has a coordinate that is not a finite number");
    if ((isArc || isCircle) && (!Finite(sg.xyCent) || !std::isfinite(sg.R)))
      return Unusable(SegmentName(i) + " has a centre or radius that is not a finite number");
    if ((isArc || isCircle) && !(sg.R > 0))
      return Unusable(SegmentName(i) + " has a radius that is not above 0");
    // The circle has passed the checks above before reading stops here. At index 0 it becomes the
    // whole source; later on it only ends the list, and nothing behind it is looked at.
    if (isCircle) {
      if (i == 0) src.circle = &sg;
      break;
    }
    // The factor 1 + 1e-9 lets a gap of exactly the tolerance pass even when rounding makes it
    // come out slightly larger.
    if (!src.segments.empty() &&
        !offsetting::Near(XY(src.segments.back()->xyEnd), XY(sg.xyBeg), tol::kPoint * (1 + 1e-9)))
      return Unusable(SegmentName(i) + " does not begin where " + SegmentName(i - 1) + " ends");
    src.segments.push_back(&sg);
  }
  // Must come before the closure test, since segments is empty for a lone circle and front() and
  // back() need at least one entry.
  if (src.circle) return src;
  src.closed =
      offsetting::Near(XY(src.segments.front()->xyBeg), XY(src.segments.back()->xyEnd), tol::kPoint);
  for (size_t i = 0; i < src.segments.size(); ++i) {
    const Segment& sg = *src.segments[i];
    Point2 a = XY(sg.xyBeg), b = XY(sg.xyEnd);
    // Consecutive segments meet exactly in the working copy.
    if (!src.curves.empty()) a = src.curves.back().b;
    if (offsetting::Dist(a, b) < kZeroLength) continue;
    Curve cv = sg.SegType == "Line" ? offsetting::MakeLine(a, b, static_cast<int32_t>(i))
                                    : offsetting::MakeArc(XY(sg.xyCent), sg.R, sg.Rot == 1 ? 1 : -1,
                                                          a, b, static_cast<int32_t>(i));
    if (cv.arc && cv.sweep < kZeroSweep) continue;
    src.curves.push_back(cv);
  }
  if (src.curves.empty()) return Unusable("the contour has no segment of any length");
  // The end of the last curve is moved onto the start of the first, so a closed source closes
  // exactly and not just within the tolerance.
  if (src.closed) {
    Curve& last = src.curves.back();
    Point2 b = src.curves.front().a;
    last = last.arc ? offsetting::MakeArc(last.c, last.r, last.rot, last.a, b, last.src)
                    : offsetting::MakeLine(last.a, b, last.src);
  }
  return src;
}

// A result segment from the fields of the source segment it carries.
Segment NewSegment(const Segment& from) {
  Segment sg;
  sg.UpDown = from.UpDown;
  sg.Type = from.Type;
  sg.Divided = from.Divided;
  sg.IndexInt = from.IndexInt;
  sg.GCodeStr = from.GCodeStr;
  sg.SegID = from.SegID;
  sg.Deleted = false;
  sg.TakePart = false;
  sg.Parent = 0;
  return sg;
}

Segment ToSegment(const Curve& cv, const Source& src) {
  // from names the source segment whose attributes are carried over. An index out of range makes
  // at() throw, which RunOffset turns into a failure.
  const Segment& from = *src.segments.at(static_cast<size_t>(cv.from));
  Segment sg = NewSegment(from);
  // A piece with a negative src has no source segment of its own and takes the height at the end
  // of the one it is attached to. The negative value is also stored in iSegmInit.
  double z = cv.src >= 0 ? from.xyBeg[2] : from.xyEnd[2];
  sg.xyBeg = {cv.a.x, cv.a.y, z};
  sg.xyEnd = {cv.b.x, cv.b.y, z};
  sg.iSegmInit = cv.src;
  if (!cv.arc) {
    sg.SegType = "Line";
    LineLengthAngle(cv.a.x, cv.a.y, cv.b.x, cv.b.y, sg.L, sg.Alp[0]);
    sg.Alp[1] = sg.Alp[0];
    return sg;
  }
  sg.SegType = "Arc";
  sg.xyCent = {cv.c.x, cv.c.y, z};
  sg.R = cv.r;
  sg.Rot = static_cast<int16_t>(cv.rot);
  sg.L = cv.r * cv.sweep;
  ArcMidPoint(cv.c.x, cv.c.y, cv.a.x, cv.a.y, cv.b.x, cv.b.y, cv.r, sg.Rot, sg.xyMid[0],
              sg.xyMid[1]);
  sg.xyMid[2] = z;
  ArcEndTangents(cv.a.x, cv.a.y, cv.b.x, cv.b.y, cv.c.x, cv.c.y, cv.r, sg.Rot, sg.Alp[0],
                 sg.Alp[1]);
  sg.Distinct = PointSideOfLine(cv.a.x, cv.a.y, cv.b.x, cv.b.y, sg.xyMid[0], sg.xyMid[1], sg.Rot);
  return sg;
}

// Each contour starts out as External; Offset changes the role later for loops found inside
// another.
Contour NewContour(const Contour& cont0, bool closed) {
  Contour c;
  c.ClockWise = 0;
  c.TakePart = false;
  c.ParentIndex = -1;
  c.Deleted = false;
  c.ConType = RoleText(ContourRole::External);
  c.OffsetID = 0;
  c.ClickDirection = cont0.ClickDirection;
  c.Closed = closed;
  c.GrID = 0;
  return c;
}

// The bounding box, arc extremes included.
void SetBox(Contour& c) {
  // Needs at least one segment, because the box starts from the first one and not from an empty
  // box.
  Box b = SegmentBox(c.Segm[0]);
  for (int32_t i = 1; i < c.NumSegm; ++i) b.Add(SegmentBox(c.Segm[i]));
  c.xMin = b.xMin;
  c.yMin = b.yMin;
  c.xMax = b.xMax;
  c.yMax = b.yMax;
}

void AddContour(Contours& conts, Contour c) {
  conts.Cont.push_back(std::move(c));
  conts.NumCont = static_cast<int32_t>(conts.Cont.size());
}

// Scales the circle about its centre. With centre (0,0), radius 5 and distance 2 outward, r is 7
// and k is 1.4, so a start at (3,4) moves to (4.2,5.6). Any direction text other than External
// means inward. A radius that becomes too small returns false without a failure.
bool OffsetCircle(const Contour& cont0, const Segment& circle, bool external, double d,
                  Contours& conts) {
  double r = external ? circle.R + d : circle.R - d;
  if (!(r >= kSmallestRadius)) return false;
  Segment sg = circle;
  sg.iSegmInit = 0;
  sg.Deleted = false;
  sg.TakePart = false;
  sg.Parent = 0;
  sg.R = r;
  double k = r / circle.R;
  for (int i = 0; i < 2; ++i) {
    sg.xyBeg[i] = circle.xyCent[i] + k * (circle.xyBeg[i] - circle.xyCent[i]);
    sg.xyEnd[i] = sg.xyBeg[i];
    sg.xyMid[i] = 2 * circle.xyCent[i] - sg.xyBeg[i];
  }
  sg.L = 2 * kcam::kFullPi * r;
  sg.Distinct = 1;
  ArcEndTangents(sg.xyBeg[0], sg.xyBeg[1], sg.xyEnd[0], sg.xyEnd[1], sg.xyCent[0], sg.xyCent[1], r,
                 sg.Rot, sg.Alp[0], sg.Alp[1]);
  Contour c = NewContour(cont0, true);
  c.Segm.push_back(sg);
  c.NumSegm = 1;
  SetBox(c);
  AddContour(conts, std::move(c));
  return true;
}

// Below the smallest distance the source comes back as it is, each segment its own origin.
bool CopySource(const Contour& cont0, const Source& src, Contours& conts) {
  Contour c = NewContour(cont0, src.closed);
  for (size_t i = 0; i < src.segments.size(); ++i) {
    Segment sg = *src.segments[i];
    sg.iSegmInit = static_cast<int32_t>(i);
    sg.Deleted = false;
    sg.TakePart = false;
    sg.Parent = 0;
    c.Segm.push_back(sg);
  }
  c.NumSegm = static_cast<int32_t>(c.Segm.size());
  RecalcSegmentGeometry(c);
  SetBox(c);
  AddContour(conts, std::move(c));
  return true;
}

// Returns INT32_MAX when no curve has a source index, which sorts such a chain last and matches no
// curve in a search.
int32_t SmallestOrigin(const std::vector<Curve>& curves) {
  int32_t best = INT32_MAX;
  for (const Curve& cv : curves)
    if (cv.src >= 0) best = std::min(best, cv.src);
  return best;
}

// A point of a loop well inside one of its segments, for the nesting test.
Point2 ProbePoint(const std::vector<Curve>& loop) {
  size_t best = 0;
  for (size_t i = 1; i < loop.size(); ++i)
    if (offsetting::Length(loop[i]) > offsetting::Length(loop[best])) best = i;
  return offsetting::PointAt(loop[best], offsetting::Length(loop[best]) / 2);
}

// True with the offset in `conts`; false when nothing results, or with the cause in
// `unusable` when the input cannot be offset at all.
bool Offset(const Contour& cont0, const std::string& direction, double offsetValue,
            int16_t lineLineInt, Contours& conts, std::optional<com::Failure>& unusable) {
  if (!std::isfinite(offsetValue)) {
    unusable = Unusable("the offset distance is not a finite number");
    return false;
  }
  com::Expected<Source> src = ReadSource(cont0);
  if (!src) {
    unusable = src.Error();
    return false;
  }
  // The sign of the distance is dropped; the side comes from the direction text for closed sources
  // and from the click side for open ones.
  double d = std::abs(offsetValue);
  bool external = direction == RoleText(ContourRole::External);
  // The circle is handled before the minimum distance test, so even a tiny distance scales it
  // instead of copying it.
  if (src->circle) return OffsetCircle(cont0, *src->circle, external, d, conts);
  if (d < kMinDistance) return CopySource(cont0, *src, conts);

  offsetting::OffsetRequest rq;
  rq.source = src->curves;
  rq.closed = src->closed;
  double sourceArea = src->closed ? offsetting::SignedArea(src->curves) : 0;
  if (src->closed) {
    bool ccw = sourceArea >= 0;
    // A positive s lies to the left of the running direction. A counter-clockwise source has its
    // outside on the right, so External gives -d; for a clockwise one External gives d. Any other
    // direction text swaps the two.
    rq.s = (external == ccw) ? -d : d;
  } else {
    rq.s = cont0.ClickDirection == -1 ? -d : d;
  }
  rq.roundLineCorners = lineLineInt == 1 || lineLineInt == 2 || lineLineInt == 20;
  std::vector<OffsetChain> chains = offsetting::OffsetChainOfCurves(rq);
  if (chains.empty()) return false;

  // Closed results run the way the source runs, each beginning with its segment of
  // the smallest source index.
  for (OffsetChain& ch : chains) {
    if (!ch.closed) continue;
    // Both steps are needed: reversing the list alone would leave each curve pointing the old way,
    // so ends and starts would no longer meet.
    if (src->closed && (offsetting::SignedArea(ch.curves) >= 0) != (sourceArea >= 0)) {
      std::reverse(ch.curves.begin(), ch.curves.end());
      for (Curve& cv : ch.curves) cv = offsetting::Reversed(cv);
    }
    int32_t first = SmallestOrigin(ch.curves);
    // Only a closed chain can begin anywhere, so only these are rotated. Rotation keeps the
    // sequence, and a chain without any source index stays as it is.
    auto it = std::find_if(ch.curves.begin(), ch.curves.end(),
                           [&](const Curve& cv) { return cv.src == first; });
    if (it != ch.curves.end()) std::rotate(ch.curves.begin(), it, ch.curves.end());
  }

  std::vector<Contour> made;
  for (const OffsetChain& ch : chains) {
    Contour c = NewContour(cont0, ch.closed);
    for (const Curve& cv : ch.curves) c.Segm.push_back(ToSegment(cv, *src));
    c.NumSegm = static_cast<int32_t>(c.Segm.size());
    SetBox(c);
    made.push_back(std::move(c));
  }
  // A closed chain whose probe point lies in another closed chain becomes Internal. For example,
  // offsetting a C shape outward until its mouth shuts gives an outer loop and a hole inside it.
  PointIntoContour inside;
  for (size_t i = 0; i < chains.size(); ++i) {
    if (!chains[i].closed) continue;
    Point2 p = ProbePoint(chains[i].curves);
    for (size_t j = 0; j < chains.size(); ++j) {
      if (j == i || !chains[j].closed) continue;
      if (inside.PointInsideContour(made[j], p.x, p.y) == 1) {
        made[i].ConType = RoleText(ContourRole::Internal);
        break;
      }
    }
  }

  // Indexes are sorted instead of the contours, because made and chains share their positions and
  // the comparison reads both.
  std::vector<size_t> order(chains.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (src->closed) {
    // External loops come before Internal ones, and within a role the loop with the smallest
    // source index leads, so FirstOffsetContour gets an External one whenever there is one.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      bool ia = HasRole(made[a], ContourRole::Internal),
           ib = HasRole(made[b], ContourRole::Internal);
      if (ia != ib) return ib;
      return SmallestOrigin(chains[a].curves) < SmallestOrigin(chains[b].curves);
    });
  } else {
    // For an open source the open chains come first and any closed loops follow, each group in the
    // order it was built.
    std::stable_partition(order.begin(), order.end(), [&](size_t a) { return !chains[a].closed; });
  }
  for (size_t i : order) AddContour(conts, std::move(made[i]));
  return conts.NumCont > 0;
}

}  // namespace

// Gives just the first contour in the sorted order. An input that cannot be used or an inner fault
// is raised as an error, while an offset that leaves nothing returns false; in both cases out
// keeps its old value.
bool FirstOffsetContour(const Contour& Cont0, const std::string& Direction, double OffsetValue,
                        int16_t LineLineInt, Contour& out) {
  CreateOffset offsetter;
  Contours conts;
  if (!offsetter.RunOffset(Cont0, Direction, OffsetValue, "Single", LineLineInt, conts)) {
    if (offsetter.LastFailure()) com::Raise(*offsetter.LastFailure());
    return false;
  }
  if (conts.NumCont < 1) return false;
  out = conts.Cont[0];
  return true;
}

bool CreateOffset::RunOffset(const Contour& Cont0, const std::string& Direction, double OffsetValue,
                             const std::string& Sing_Seq, int16_t LineLineInt, Contours& Conts) {
  // Every text of Sing_Seq gives the one offset at the distance asked.
  (void)Sing_Seq;
  Conts = Contours{};
  lastFailure_.reset();
  try {
    // The result is built in a local object and moved out only on success, so an exception midway
    // cannot leave part of it in Conts.
    Contours result;
    com::FaultPoint("offset");
    // When this returns false, lastFailure_ tells the two cases apart: it is set for unusable
    // input and stays empty when nothing results.
    if (Offset(Cont0, Direction, OffsetValue, LineLineInt, result, lastFailure_)) {
      Conts = std::move(result);
      return true;
    }
  } catch (const std::exception& e) {
    // A fault inside is a failed offset, with no half result left behind; its error is
    // kept for the caller to name.
    lastFailure_ = com::FailureOf(e, "CreateOffset.RunOffset");
  }
  Conts = Contours{};
  return false;
}

}  // namespace geometry
