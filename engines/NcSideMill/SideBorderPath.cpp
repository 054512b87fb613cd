// The closed border path of side milling: the walls offset by the tool radius with lead
// arcs round their ends, the open sides trimmed to them and routed round the islands,
// everything collected into one path for the passes.
#include <cmath>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "DefineIntersections.h"
#include "Levels.h"
#include "MillSide.h"
#include "PointIntoContour.h"
#include "SideBorders.h"

namespace sidemill {

namespace {

using geometry::Contour;
using geometry::Contours;
using geometry::IntersTwoCont;
using geometry::Segment;

// Length of the straight piece put at the ends of an offset path. It keeps the path's own
// direction, so a path whose end falls on the side contour reaches 0.0015 beyond that point
// instead of stopping on it.
constexpr double kStub = 0.0015;

// The crossings of two contours with points less than 1e-6 apart counted once.
bool Meet(const Contour& a, const Contour& b, IntersTwoCont& out) {
  // A crossing at a joint can come once from each neighbouring segment. The entry met first stays,
  // with its segment indexes: IndInt1 counts in `a`, IndInt2 in `b`. `out` is emptied before the
  // first return, so a failed run leaves no old crossings with the caller.
  IntersTwoCont raw;
  out = IntersTwoCont();
  if (!geometry::DefineIntersections().RunIntersect(a, b, raw)) return false;
  for (int32_t i = 0; i < raw.NumInt; ++i) {
    bool seen = false;
    for (int32_t k = 0; k < out.NumInt && !seen; ++k)
      seen = SamePoint(raw.xInt[i], raw.yInt[i], out.xInt[k], out.yInt[k]);
    if (!seen) out.AddEntry(raw.xInt[i], raw.yInt[i], raw.IndInt1[i], raw.IndInt2[i]);
  }
  return out.NumInt > 0;
}

// One counter-clockwise segment that starts and ends at the rightmost point, so the tangent is
// pi/2 at both ends and the middle point lies opposite the start.
Contour CircleProbe(double cx, double cy, double rho) {
  Segment s;
  s.SegType = geometry::segtype::kCircle;
  s.xyCent = {cx, cy, 0};
  s.xyBeg = s.xyEnd = {cx + rho, cy, 0};
  s.xyMid = {cx - rho, cy, 0};
  s.R = rho;
  s.Rot = 1;
  s.Alp = {kPi / 2, kPi / 2, 0};
  Contour c;
  c.AddSegment(s);
  c.Closed = true;
  return c;
}

Segment Stub(double x0, double y0, double t) {
  Segment s = geometry::LineSegment(x0, y0, x0 + kStub * std::cos(t), y0 + kStub * std::sin(t));
  s.L = kStub;
  s.Alp[0] = s.Alp[1] = t;
  return s;
}

Segment LeadArc(double cx, double cy, double xb, double yb, double xe, double ye, double d,
                int16_t rot) {
  Segment s = geometry::ArcSegment(xb, yb, xe, ye, cx, cy, d, rot);
  s.Distinct = geometry::PointSideOfLine(xb, yb, xe, ye, s.xyMid[0], s.xyMid[1], rot);
  // The signed angle from start to end, measured in the sense of `rot`, is brought up to zero or
  // more. From 90 to 0 degrees, rot -1 gives a sweep of 90 degrees and rot 1 gives -90, hence 270;
  // with d = 5 the lengths are 7.85 and 23.56.
  double sweep = (std::atan2(ye - cy, xe - cx) - std::atan2(yb - cy, xb - cx)) * rot;
  while (sweep < 0) sweep += k2Pi;
  s.L = d * sweep;
  return s;
}

// The travel direction at a segment's start (or end).
double Direction(const Segment& s, bool atEnd) {
  if (!s.IsArc()) {
    double L = 0, a = 0;
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], L, a);
    return a;
  }
  // The turning sense comes from the start, middle and centre points, so the stored Rot and Alp
  // need not be up to date here, but xyMid must be.
  const int16_t rot = geometry::ArcDirectionSign(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1],
                                                 s.xyCent[0], s.xyCent[1], s.R);
  double a0 = 0, a1 = 0;
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1],
                           s.R, rot, a0, a1);
  return atEnd ? a1 : a0;
}

// The counter-clockwise angle from the direction c->p to c->z.
double TurnFrom(double cx, double cy, double px, double py, double zx, double zy) {
  // p must not coincide with c, as d divides; LeadEnd checks this first. z is expected on the
  // circle through p, since only then are the two quotients a true sine and cosine. With c (0,0),
  // p (5,0) and z (0,5) they are 1 and 0, a quarter turn.
  const double d = std::hypot(px - cx, py - cy);
  const double ux = (px - cx) / d, uy = (py - cy) / d;
  return geometry::AngleFromSinCos((ux * (zy - cy) - uy * (zx - cx)) / d,
                                   ((zx - cx) * ux + (zy - cy) * uy) / d);
}

// Segments `from` to `to`, both included, in a copy of the contour, so that its kind comes along:
// TrimOutBorders looks for the "OutBorder" kind again after CutBorder has replaced a border with
// such a piece.
Contour Pieces(const Contour& c, int32_t from, int32_t to) {
  Contour out = c;
  out.ClearSegments();
  for (int32_t k = from; k <= to; ++k) out.AddSegment(c.Segm[k]);
  return out;
}

// Rewrites the caller's entries in place. The public steps build on each other: OffsetWalls gives
// the walls the kind and ParentIndex that LeadPieces looks for, and TrimOutBorders cuts the open
// sides where the led-out paths cross them. An entry keeps its index throughout, which CutBorder
// relies on.
class BorderPath {
 public:
  BorderPath(const Contour& side, double r, Contours& entries)
      : side_(side), r_(r), entries_(entries), snapshot_(entries) {
    o_ = geometry::ContourOrientation(side);
  }

  bool OffsetWalls() {
    for (int32_t i = 0; i < entries_.NumCont; ++i) {
      if (entries_.Cont[i].ConType != RoleText(ContourRole::InBorder)) continue;
      Contour wall = entries_.Cont[i];
      // An open stretch has no orientation of its own, so the wall gets the one computed from the
      // whole side contour.
      wall.ClickDirection = o_;
      wall.Closed = false;
      Contours result;
      if (!geometry::CreateOffset().RunOffset(wall, RoleText(ContourRole::Internal), r_, "Single",
                                              1, result) ||
          result.NumCont < 1 || result.Cont[0].NumSegm < 1)
        return false;
      Contour path = result.Cont[0];
      // The offset takes the wall's place in the list, so its own index is also the index of the
      // original wall in snapshot_.
      path.ParentIndex = i;
      path.ConType = RoleText(ContourRole::InBorderOffset);
      entries_.Cont[i] = path;
    }
    return true;
  }

  bool LeadPieces() {
    for (int32_t i = 0; i < entries_.NumCont; ++i) {
      Contour& path = entries_.Cont[i];
      if (path.ConType != RoleText(ContourRole::InBorderOffset)) continue;
      const Contour& wall = snapshot_.Cont[path.ParentIndex];
      if (wall.NumSegm < 1) return false;
      if (!LeadEnd(path, wall.Segm[0].xyBeg[0], wall.Segm[0].xyBeg[1], false)) return false;
      const Segment& w = wall.Segm[wall.NumSegm - 1];
      if (!LeadEnd(path, w.xyEnd[0], w.xyEnd[1], true)) return false;
    }
    return true;
  }

  void TrimOutBorders() {
    for (int32_t i = 0; i < entries_.NumCont; ++i) {
      if (entries_.Cont[i].ConType != geometry::RoleText(ContourRole::OutBorder)) continue;
      for (int32_t j = 0; j < entries_.NumCont; ++j)
        if (entries_.Cont[j].ConType == RoleText(ContourRole::InBorderOffset)) CutBorder(i, j);
    }
    // Joining waits until every border has been cut by all offset paths, because JoinBorder starts
    // from the final end points of a border.
    for (int32_t i = 0; i < entries_.NumCont; ++i) {
      if (entries_.Cont[i].ConType != geometry::RoleText(ContourRole::OutBorder)) continue;
      JoinBorder(i);
    }
  }

 private:
  // A lead piece at the start (atEnd false) or end of an offset path about the wall's end
  // point (sx, sy).
  bool LeadEnd(Contour& path, double sx, double sy, bool atEnd) {
    // F refers into path.Segm and is corrected in place below; it must not be used once the
    // segment list has been replaced at the end of either branch.
    Segment& F = atEnd ? path.Segm[path.NumSegm - 1] : path.Segm[0];
    const double a = Direction(F, atEnd);
    const double ua = std::cos(a), va = std::sin(a);
    double px = atEnd ? F.xyEnd[0] : F.xyBeg[0], py = atEnd ? F.xyEnd[1] : F.xyBeg[1];
    const int16_t K = geometry::PointInside(side_, px, py);
    // PointInside answers 1 inside the side contour, 0 on it and a negative value outside. An
    // offset end already outside needs no lead piece, because the path crosses the contour by
    // itself.
    if (K < 0) return true;
    int16_t K2 = K;
    if (K == 1) {
      // The last line should end at distance r from the wall's end. If it does not, it is
      // stretched by 100 r and its end moved to where it meets the circle of radius r about that
      // point. With r = 5, a line along y = 5 that stops at x = 40 for a wall ending at (60,0) is
      // 20.6 away, and its end moves to (60,5).
      if (F.IsLine() && std::fabs(std::hypot(px - sx, py - sy) - r_) > 1e-6) {
        Segment longer = F;
        if (atEnd) {
          longer.xyEnd[0] += 100 * r_ * ua;
          longer.xyEnd[1] += 100 * r_ * va;
        } else {
          longer.xyBeg[0] -= 100 * r_ * ua;
          longer.xyBeg[1] -= 100 * r_ * va;
        }
        longer.L += 100 * r_;
        Contour line;
        line.AddSegment(longer);
        IntersTwoCont hit;
        if (Meet(CircleProbe(sx, sy, r_), line, hit)) {
          int32_t pick = 0;
          if (hit.NumInt >= 2 && std::hypot(hit.xInt[1] - px, hit.yInt[1] - py) <=
                                     std::hypot(hit.xInt[0] - px, hit.yInt[0] - py))
            pick = 1;
          px = hit.xInt[pick];
          py = hit.yInt[pick];
          if (atEnd)
            MoveSegmentEnd(F, px, py);
          else
            MoveSegmentStart(F, px, py);
        }
      }
      K2 = geometry::PointInside(side_, px, py);
    }
    if (K == 1 && K2 == 1) {
      // The lead arc turns about the wall's end point with the distance the path end really has,
      // normally r. A circle that misses the side contour makes the whole border path fail.
      const double d = std::hypot(px - sx, py - sy);
      if (!(d > 1e-9)) return false;
      IntersTwoCont hit;
      if (!Meet(side_, CircleProbe(sx, sy, d), hit)) return false;
      int32_t best = 0;
      double bestTurn = 1e300;
      // Of the places where the circle meets the side contour, the one reached with the smallest
      // turn from the path end wins. The turn counts clockwise at the end of a path and
      // counter-clockwise at its start, so a crossing 90 degrees counter-clockwise counts as 90 at
      // a start and 270 at an end.
      for (int32_t k = 0; k < hit.NumInt; ++k) {
        double t = TurnFrom(sx, sy, px, py, hit.xInt[k], hit.yInt[k]);
        if (atEnd) t = k2Pi - t;
        if (t < bestTurn) {
          bestTurn = t;
          best = k;
        }
      }
      double xx = hit.xInt[best], xy = hit.yInt[best];
      const int16_t rot = static_cast<int16_t>(-o_);
      // Captures by reference, so a second call builds the arc to the corrected xx, xy. At the end
      // of a path the arc leaves from the path; at the start it arrives there.
      auto build = [&] {
        return atEnd ? LeadArc(sx, sy, px, py, xx, xy, d, rot)
                     : LeadArc(sx, sy, xx, xy, px, py, d, rot);
      };
      Segment arc = build();
      // When the chosen point does not test as lying on the contour, the arc itself is intersected
      // with the contour and shortened or moved to the first crossing found.
      if (geometry::PointInside(side_, xx, xy) != 0) {
        Contour alone;
        alone.AddSegment(arc);
        IntersTwoCont cross;
        if (Meet(alone, side_, cross)) {
          xx = cross.xInt[0];
          xy = cross.yInt[0];
          arc = build();
        }
      }
      const bool onSide = geometry::PointInside(side_, xx, xy) == 0;
      // Only the first NumSegm elements of Segm count; the vector may be longer, so the copy stops
      // there before anything is added.
      std::vector<Segment> s(path.Segm.begin(), path.Segm.begin() + path.NumSegm);
      if (atEnd) {
        s.push_back(arc);
        if (onSide) s.push_back(Stub(xx, xy, arc.Alp[1]));
      } else {
        s.insert(s.begin(), arc);
        if (onSide) {
          const double t = arc.Alp[0];
          s.insert(s.begin(), Stub(xx - kStub * std::cos(t), xy - kStub * std::sin(t), t));
        }
      }
      path.Segm = std::move(s);
      path.NumSegm = static_cast<int32_t>(path.Segm.size());
      return true;
    }
    // On the side contour, or moved off the inside: a stub only.
    std::vector<Segment> s(path.Segm.begin(), path.Segm.begin() + path.NumSegm);
    // At the end the stub leaves from the path's point; at the start it begins 0.0015 before the
    // point and runs into it, so both follow the direction of travel.
    if (atEnd)
      s.push_back(Stub(px, py, a));
    else
      s.insert(s.begin(), Stub(px - kStub * ua, py - kStub * va, a));
    path.Segm = std::move(s);
    path.NumSegm = static_cast<int32_t>(path.Segm.size());
    return true;
  }

  static void Lengthen(Segment& s, bool atEnd) {
    // Moves one end outwards by 1e-4 along the segment. For an arc this is an angle of e / R in
    // the sense of Rot: with R = 5, 2e-5 radians forward at the end or back at the start.
    const double e = 100 * 1e-6;
    if (s.IsArc() && s.R > 0) {
      const double px = atEnd ? s.xyEnd[0] : s.xyBeg[0], py = atEnd ? s.xyEnd[1] : s.xyBeg[1];
      const double ang =
          std::atan2(py - s.xyCent[1], px - s.xyCent[0]) + (atEnd ? 1 : -1) * s.Rot * e / s.R;
      const double nx = s.xyCent[0] + s.R * std::cos(ang), ny = s.xyCent[1] + s.R * std::sin(ang);
      if (atEnd)
        MoveSegmentEnd(s, nx, ny);
      else
        MoveSegmentStart(s, nx, ny);
      return;
    }
    const double c = std::cos(s.Alp[0]), sn = std::sin(s.Alp[0]);
    if (atEnd) {
      s.xyEnd[0] += e * c;
      s.xyEnd[1] += e * sn;
    } else {
      s.xyBeg[0] -= e * c;
      s.xyBeg[1] -= e * sn;
    }
    s.L += e;
  }

  void CutBorder(int32_t i, int32_t j) {
    // Works on copies: the lengthened offset path serves the intersection only, so that an end
    // stopping just short of the border still crosses it. The border comes from the list each
    // time, already shortened by earlier paths.
    Contour B = entries_.Cont[i];
    Contour E = entries_.Cont[j];
    Lengthen(E.Segm[0], false);
    Lengthen(E.Segm[E.NumSegm - 1], true);
    IntersTwoCont hit;
    if (!Meet(B, E, hit)) return;
    // Two crossings keep the stretch between them, one keeps the side away from the wall, and
    // three or more leave the border as it is.
    if (hit.NumInt == 2) {
      double x0 = hit.xInt[0], y0 = hit.yInt[0], x1 = hit.xInt[1], y1 = hit.yInt[1];
      int32_t k0 = hit.IndInt1[0], k1 = hit.IndInt1[1];
      if (k0 == k1) {
        Segment s = B.Segm[k0];
        bool forward = true;
        if (s.IsArc()) {
          forward =
              geometry::ArcDirectionSign(x0, y0, x1, y1, s.xyCent[0], s.xyCent[1], s.R) == s.Rot;
        } else {
          double L = 0, u = 0;
          geometry::LineLengthAngle(x0, y0, x1, y1, L, u);
          // Compares directions by sine and cosine, which avoids the jump of angles at a full
          // turn. Equal directions give a sum near 0, opposite ones at least 2. On a line heading
          // along +x with crossings at x = 30 and then x = 10 the sum is 2, so the points are
          // swapped and 10 to 30 stays.
          forward = std::fabs(std::sin(u) - std::sin(s.Alp[0])) +
                        std::fabs(std::cos(u) - std::cos(s.Alp[0])) <
                    0.1;
        }
        if (!forward) {
          std::swap(x0, x1);
          std::swap(y0, y1);
        }
        MoveSegmentStart(s, x0, y0);
        MoveSegmentEnd(s, x1, y1);
        B.ClearSegments();
        B.AddSegment(s);
      } else {
        if (k1 < k0) {
          std::swap(k0, k1);
          std::swap(x0, x1);
          std::swap(y0, y1);
        }
        B = Pieces(B, k0, k1);
        MoveSegmentStart(B.Segm[0], x0, y0);
        MoveSegmentEnd(B.Segm[B.NumSegm - 1], x1, y1);
      }
    } else if (hit.NumInt == 1) {
      const int32_t k = hit.IndInt1[0];
      // Borders and walls alternate in the list, so the entry right after a border is the wall
      // that follows it, and the border ends at the crossing. Any other wall lies before it, and
      // the border starts there. Border 2 ends at wall 3 and starts at wall 1; border 0 starts at
      // the last wall.
      if (j == i + 1) {
        B = Pieces(B, 0, k);
        MoveSegmentEnd(B.Segm[B.NumSegm - 1], hit.xInt[0], hit.yInt[0]);
      } else {
        B = Pieces(B, k, B.NumSegm - 1);
        MoveSegmentStart(B.Segm[0], hit.xInt[0], hit.yInt[0]);
      }
    } else {
      return;
    }
    entries_.Cont[i] = B;
  }

  static Contour ProbeLine(double x, double y, double t) {
    const double h = 100 * 1e-6;
    Contour c;
    c.AddSegment(geometry::LineSegment(x + h * std::cos(t), y + h * std::sin(t),
                                       x - h * std::cos(t), y - h * std::sin(t)));
    return c;
  }

  // Runs f on every offset path the probe crosses, then splits that path at the first
  // crossing.
  template <class F>
  void ForEachCrossedPath(const Contour& probe, F f) {
    for (int32_t j = 0; j < entries_.NumCont; ++j) {
      if (entries_.Cont[j].ConType != RoleText(ContourRole::InBorderOffset)) continue;
      Contour& path = entries_.Cont[j];
      IntersTwoCont hit;
      if (!Meet(path, probe, hit)) continue;
      // f runs before the split, while the segment indexes in `hit` still fit the path.
      f(path, hit);
      SplitContourAtPoint(path, hit.xInt[0], hit.yInt[0]);
    }
  }

  void JoinBorder(int32_t i) {
    {
      const Contour& B = entries_.Cont[i];
      const Segment& first = B.Segm[0];
      const double sx = first.xyBeg[0], sy = first.xyBeg[1];
      // The offset path runs a little past the border's start. That remainder is put in front of
      // the border in reverse, so the collected path goes out to the end of the offset path,
      // returns to the crossing and continues along the border without a gap.
      ForEachCrossedPath(ProbeLine(sx, sy, first.Alp[0]), [&](Contour& path, IntersTwoCont& hit) {
        int32_t k = hit.IndInt1[0];
        // A crossing at the end of segment k leaves nothing of that segment beyond it, so the
        // remainder begins with the next one.
        if (SamePoint(path.Segm[k].xyEnd[0], path.Segm[k].xyEnd[1], sx, sy)) ++k;
        Contour T;
        for (int32_t m = path.NumSegm - 1; m >= k; --m) {
          Contour one;
          one.AddSegment(path.Segm[m]);
          geometry::ReverseContour(one);
          T.AddSegment(one.Segm[0]);
        }
        Contour& b = entries_.Cont[i];
        if (T.NumSegm > 0) {
          MoveSegmentEnd(T.Segm[T.NumSegm - 1], sx, sy);
          for (int32_t m = 0; m < b.NumSegm; ++m) T.AddSegment(b.Segm[m]);
          b.Segm = T.Segm;
          b.NumSegm = T.NumSegm;
        }
      });
    }
    const Contour& B = entries_.Cont[i];
    const Segment& last = B.Segm[B.NumSegm - 1];
    const double ex = last.xyEnd[0], ey = last.xyEnd[1];
    ForEachCrossedPath(ProbeLine(ex, ey, last.IsLine() ? last.Alp[0] : last.Alp[1]),
                       [&](Contour& path, IntersTwoCont& hit) {
                         int32_t k = hit.IndInt1[0];
                         if (SamePoint(path.Segm[k].xyBeg[0], path.Segm[k].xyBeg[1], ex, ey)) --k;
                         if (k >= 0) {
                           // The mirror case at the border's end: the part of the next offset path
                           // before the crossing is appended in reverse, so the border leads back
                           // to where that path starts.
                           Contour H = Pieces(path, 0, k);
                           MoveSegmentEnd(H.Segm[H.NumSegm - 1], ex, ey);
                           geometry::ReverseContour(H);
                           Contour& b = entries_.Cont[i];
                           b.Segm.resize(b.NumSegm);
                           for (int32_t m = 0; m < H.NumSegm; ++m) b.AddSegment(H.Segm[m]);
                         }
                       });
  }

  Contour side_;
  double r_;
  int16_t o_ = 1;
  Contours& entries_;
  // The entries as given to the constructor. LeadPieces takes the true wall ends from here, since
  // OffsetWalls has overwritten them in entries_.
  Contours snapshot_;
};

}  // namespace

void RouteBordersAroundIslands(const Contours& work, const Contours& borders, double r,
                               Contours& entries) {
  const Contour& side = work.Cont[0];
  for (int32_t i = 0; i < borders.NumCont; ++i) {
    const Contour& b = borders.Cont[i];
    // A border that starts and ends in one point is closed. All entries made so far, wall offsets
    // included, then give way to the whole side contour as the single open side.
    if (b.NumSegm > 0 &&
        SamePoint(b.Segm[0].xyBeg[0], b.Segm[0].xyBeg[1], b.Segm[b.NumSegm - 1].xyEnd[0],
                  b.Segm[b.NumSegm - 1].xyEnd[1])) {
      Contour whole = side;
      whole.ConType = geometry::RoleText(ContourRole::OutBorder);
      entries.Clear();
      entries.AddContour(whole);
      break;
    }
  }
  std::vector<Contour> islands;
  for (int32_t i = 0; i < work.NumCont; ++i)
    if (work.Cont[i].ConType == geometry::RoleText(ContourRole::InternalBase)) {
      Contour island = work.Cont[i];
      Contours grown;
      // The island grows by the tool radius plus 0.001, so a tool centre travelling on the grown
      // outline stays that much clear of the island itself.
      if (geometry::CreateOffset().RunOffset(island, RoleText(ContourRole::External),
                                             r + 1000 * 1e-6, "Single", 1, grown) &&
          grown.NumCont > 0)
        island = grown.Cont[0];
      islands.push_back(island);
    }
  for (int32_t e = 0; e < entries.NumCont; ++e) {
    if (entries.Cont[e].ConType != geometry::RoleText(ContourRole::OutBorder)) continue;
    // An entry already routed round one island is what the next island is tested against. Only
    // exactly two crossings lead to a detour; a mere touch or a larger number leaves the entry
    // alone.
    for (Contour island : islands) {
      Contour& entry = entries.Cont[e];
      IntersTwoCont hit;
      if (!Meet(entry, island, hit) || hit.NumInt != 2) continue;
      double x1 = hit.xInt[0], y1 = hit.yInt[0], x2 = hit.xInt[1], y2 = hit.yInt[1];
      int32_t i1 = hit.IndInt1[0], i2 = hit.IndInt1[1];
      if (i1 == i2) {
        const Segment& s = entry.Segm[i1];
        bool swap = false;
        if (s.IsArc()) {
          swap = geometry::ArcDirectionSign(x1, y1, x2, y2, s.xyCent[0], s.xyCent[1], s.R) != s.Rot;
        } else {
          double L = 0, a = 0;
          geometry::LineLengthAngle(x1, y1, x2, y2, L, a);
          swap = std::fabs(std::sin(a) - std::sin(s.Alp[0])) +
                     std::fabs(std::cos(a) - std::cos(s.Alp[0])) >
                 0.1;
        }
        // Both crossings lie on one segment, so their indexes cannot order them; the travel
        // direction does. Everything below needs point 1 to come before point 2 along the entry.
        if (swap) {
          std::swap(x1, x2);
          std::swap(y1, y2);
        }
      }
      if (i2 < i1) {
        std::swap(i1, i2);
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      // Head and tail both contain their crossing segment, cut at the crossing. When i1 equals i2,
      // that segment appears in both, once before the island and once after it.
      Contour head = Pieces(entry, 0, i1);
      MoveSegmentEnd(head.Segm[head.NumSegm - 1], x1, y1);
      Contour tail = Pieces(entry, i2, entry.NumSegm - 1);
      MoveSegmentStart(tail.Segm[0], x2, y2);
      // The island starts at the segment that holds the first crossing.
      IntersTwoCont on;
      // Intersected again because the swaps above reordered the points without their island
      // indexes; the points are matched by position instead.
      Meet(entry, island, on);
      int32_t j1 = -1;
      for (int32_t k = 0; k < on.NumInt; ++k)
        if (SamePoint(on.xInt[k], on.yInt[k], x1, y1)) j1 = on.IndInt2[k];
      if (j1 < 0) continue;
      Contour turned = island;
      turned.Segm.resize(turned.NumSegm);
      // On an island of four segments crossed first on 2 and then on 0, the order becomes 2, 3, 0,
      // 1 and the indexes 0 and 2, so the detour is one plain run of 2, 3, 0. It follows the
      // island's own segment order.
      std::rotate(turned.Segm.begin(), turned.Segm.begin() + j1, turned.Segm.end());
      IntersTwoCont again;
      Meet(entry, turned, again);
      int32_t a1 = -1, a2 = -1;
      for (int32_t k = 0; k < again.NumInt; ++k) {
        if (SamePoint(again.xInt[k], again.yInt[k], x1, y1)) a1 = again.IndInt2[k];
        if (SamePoint(again.xInt[k], again.yInt[k], x2, y2)) a2 = again.IndInt2[k];
      }
      if (a1 < 0 || a2 < 0) continue;
      Contour detour;
      if (a2 >= a1) {
        detour = Pieces(turned, a1, a2);
      } else {
        detour = Pieces(turned, a1, turned.NumSegm - 1);
        for (int32_t k = 0; k <= a2; ++k) detour.AddSegment(turned.Segm[k]);
      }
      if (detour.NumSegm == 1 && a1 == a2) {
        Segment s = detour.Segm[0];
        MoveSegmentStart(s, x1, y1);
        MoveSegmentEnd(s, x2, y2);
        detour.Segm[0] = s;
      } else {
        MoveSegmentStart(detour.Segm[0], x1, y1);
        MoveSegmentEnd(detour.Segm[detour.NumSegm - 1], x2, y2);
      }
      Contour joined = entry;
      joined.ClearSegments();
      for (const Contour* part : {&head, &detour, &tail})
        for (int32_t k = 0; k < part->NumSegm; ++k) joined.AddSegment(part->Segm[k]);
      entry = joined;
    }
  }
}

void CollectBorderToolPath(const Contours& entries, Contour& toolPath) {
  toolPath.ClearSegments();
  for (int32_t i = 0; i < entries.NumCont; ++i)
    for (int32_t k = 0; k < entries.Cont[i].NumSegm; ++k) {
      Segment s = entries.Cont[i].Segm[k];
      if (s.IsLine()) {
        // Reads the stored L before it is computed afresh, so any step that changes a line must
        // keep its length right.
        if (std::fabs(s.L) < 1e-6) continue;
        geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
        s.Alp[1] = s.Alp[0];
      } else {
        const double R = std::fabs(s.R);
        if (!(R > 0)) continue;
        // Reversed and trimmed arcs may carry an old sense of rotation. Rot comes first, as the
        // tangents and Distinct are derived from it.
        s.Rot = geometry::ArcDirectionSign(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1],
                                           s.xyCent[0], s.xyCent[1], R);
        geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0],
                                 s.xyCent[1], s.R, s.Rot, s.Alp[0], s.Alp[1]);
        s.Distinct = geometry::PointSideOfLine(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1],
                                               s.xyMid[0], s.xyMid[1], s.Rot);
      }
      toolPath.AddSegment(s);
    }
}

bool OffsetInBorders(const Contours& work, const Contours& borders, double D, Contours& entries,
                     Contour& toolPath) {
  toolPath = Contour();
  // Written as a negation so that a D that is not a number is refused too. On a later failure
  // toolPath is still empty, but the entries may already be partly rewritten.
  if (entries.NumCont <= 0 || work.NumCont <= 0 || !(D >= 1e-6)) return false;
  BorderPath path(work.Cont[0], D / 2, entries);
  if (!path.OffsetWalls() || !path.LeadPieces()) return false;
  path.TrimOutBorders();
  RouteBordersAroundIslands(work, borders, D / 2, entries);
  CollectBorderToolPath(entries, toolPath);
  return toolPath.NumSegm > 0;
}

}  // namespace sidemill
