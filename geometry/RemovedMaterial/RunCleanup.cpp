/*
 * Picks the cutting moves at the final depth out of a toolpath and simplifies contours so that
 * fewer and cleaner segments reach the solid building. The functions share no state: each edits or
 * returns the contour it is given, and what links them is the pair of Segm, the places, and
 * NumSegm, how many of them are in use. Some clean-ups shift segments down and leave old values
 * past the count, while others shrink the array to the count, so a reader of a contour must go by
 * the count and not by the array's size. Order matters between them: shallow arcs are flattened
 * before lines are joined, because only then can the new lines take part in a join.
 */
#include "RunCleanup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "Segments.h"

namespace geometry {

namespace {

constexpr double kFinalDepth = 1e-6;   // a segment ends at the final depth
constexpr double kLeast = 1e-6;        // least chord, joint and length tests
constexpr double kDuplicate = 0.001;   // least length and match tolerance of repeats

// Clamped to the array, so a NumSegm that is negative or larger than Segm cannot lead a loop
// outside it.
size_t Used(const Contour& c) {
  return removed::UsedSegments(c);
}

// Takes segment `k` out: the later ones move down one place, the array keeps its size.
void DropSegment(Contour& c, size_t k) {
  // With five segments and k = 1, places 2 to 4 are copied to 1 to 3 and the count becomes 4;
  // place 4 keeps its old value. References to place k name the following segment afterwards.
  size_t n = Used(c);
  for (size_t j = k; j + 1 < n; ++j) c.Segm[j] = c.Segm[j + 1];
  c.NumSegm = static_cast<int32_t>(n - 1);
}

// Strict: a difference of exactly `tol` does not count as the same.
bool Same(double a, double b, double tol) {
  return std::abs(a - b) < tol;
}

// Compares x and y one by one and ignores z, so points above each other are the same point here.
bool SamePoint(const std::array<double, 3>& a, const std::array<double, 3>& b, double tol) {
  return Same(a[0], b[0], tol) && Same(a[1], b[1], tol);
}

// An empty run adds nothing, so several moves in a row that are not wanted leave no empty
// contours. The run is reset for the next segments.
void CloseRun(Contour& run, Contours& runs) {
  if (run.NumSegm > 0) runs.AddContour(run);
  run = Contour();
}

// (ux, uy) must have length 1, since the cross product is a distance only then. The line is
// endless: a point beyond the segment's ends can still be at distance 0.
double DistanceToLine(const Point& p, const Point& a, double ux, double uy) {
  return std::abs((p.y - a.y) * ux - (p.x - a.x) * uy);
}

// The segment as a line between its ends; the arc fields it had stay.
void MakeLine(Segment& s) {
  s.SegType = segtype::kLine;
  LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
}

// An arc whose mid point lies closer than `limit` to its chord becomes a line; an arc
// whose ends meet is left alone.
void StraightenArcs(Contour& c, double limit) {
  for (size_t i = 0; i < Used(c); ++i) {
    Segment& s = c.Segm[i];
    if (!s.IsArc()) continue;
    const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
    const double chord = std::hypot(dx, dy);
    // Without a chord there is no line to measure from, and the division below would fail. The
    // negated test turns away NaN as well.
    if (!(chord > kLeast)) continue;
    // Signed distance of the mid point from the chord. For an arc from (0, 0) to (10, 0) with its
    // mid point at (5, 0.4) it is 0.4. An arc of more than half a turn bulges further than its
    // chord's half length and so stays an arc unless it is tiny.
    const double d = ((s.xyMid[1] - s.xyBeg[1]) * dx - (s.xyMid[0] - s.xyBeg[0]) * dy) / chord;
    if (std::abs(d) < limit) MakeLine(s);
  }
}

// The area engines' join: each line joins the line before it (as joined so far) while the
// joint lies within `deviation` of the joined line and between its ends.
void MergeLinesInOnePass(Contour& cont, double deviation) {
  // Segments are collected in a new list whose last entry is the line still growing. Only the
  // joint being removed now is measured against the longer line, where MergeAlongList checks the
  // vertices removed earlier too.
  std::vector<Segment> out;
  for (size_t i = 0; i < Used(cont); ++i) {
    const Segment& s = cont.Segm[i];
    if (!out.empty() && out.back().IsLine() && s.IsLine()) {
      Segment joined = out.back();
      joined.xyEnd = s.xyEnd;
      const double dx = joined.xyEnd[0] - joined.xyBeg[0], dy = joined.xyEnd[1] - joined.xyBeg[1];
      const double len = std::hypot(dx, dy);
      const double jx = s.xyBeg[0] - joined.xyBeg[0], jy = s.xyBeg[1] - joined.xyBeg[1];
      // For a line without length both fallback values fail the test below, which avoids a
      // division by zero.
      const double along = len > 0 ? (jx * dx + jy * dy) / len : -1;
      const double off = len > 0 ? std::abs(jx * dy - jy * dx) / len : 1;
      // The joint must fall between the ends, or a path that turns back would be swallowed: (0, 0)
      // to (10, 0) followed by (10, 0) to (4, 0) gives a length of 4 with the joint at 10, so both
      // lines stay.
      if (len > kLeast && off < deviation && along > 0 && along < len) {
        MakeLine(joined);
        out.back() = joined;
        continue;
      }
    }
    out.push_back(s);
  }
  cont.Segm = std::move(out);
  cont.NumSegm = static_cast<int32_t>(cont.Segm.size());
}

}  // namespace

Contours SplitIntoRuns(const Contour& path, double zBot, RemovedMaterialForm form, bool textMark) {
  Contours runs;
  Contour run;
  size_t n = Used(path);
  // A move that does not qualify is passed over without ending the run, so segments on either side
  // of it become neighbours in one contour although their ends need not meet.
  if (form == RemovedMaterialForm::NcMilling || form == RemovedMaterialForm::NcTextMill) {
    Contour marked;
    int taken = 0;
    for (size_t i = 0; i < n; ++i) {
      const Segment& s = path.Segm[i];
      if (std::abs(s.xyEnd[2] - zBot) >= kFinalDepth || s.UpDown != 1) continue;
      // Only qualifying segments count towards the four. Of six, the first four go to `marked` and
      // the last two to `run`.
      if (textMark && taken < 4) {
        marked.AddSegment(s);
        ++taken;
      } else {
        run.AddSegment(s);
      }
    }
    // This order makes the marked segments the second contour. When there are no more than four of
    // them, `run` is empty and they become the only one.
    CloseRun(run, runs);
    CloseRun(marked, runs);
    return runs;
  }
  // Two qualifying moves, a lift and one more qualifying move give two runs, of two segments and
  // of one.
  for (size_t i = 0; i < n; ++i) {
    const Segment& s = path.Segm[i];
    if (std::abs(s.xyEnd[2] - zBot) >= kFinalDepth || s.UpDown != 1)
      CloseRun(run, runs);
    else
      run.AddSegment(s);
  }
  // No later move closes the run that reaches the end of the path.
  CloseRun(run, runs);
  return runs;
}

void FlattenShallowArcs(Contour& run, double toolDiameter, ArcScope scope) {
  if (scope == ArcScope::InLongerRuns && Used(run) <= 1) return;
  // For a diameter of 10 the limit is 0.5, so an arc bulging by 0.4 becomes a line and one bulging
  // by 0.6 stays.
  StraightenArcs(run, toolDiameter / 20);
}

void StraightenFlatArcs(Contours& conts) {
  for (int32_t i = 0; i < conts.NumCont; ++i) StraightenArcs(conts.Cont[i], 0.0001);
}

void JoinNearlyCollinearLines(Contour& run, double toolDiameter) {
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i + 1 < Used(run); i += 2) {
      Segment& s1 = run.Segm[i];
      const Segment& s2 = run.Segm[i + 1];
      // The added 1e-18 lets a gap of just 1e-6 pass the strict comparison in SamePoint.
      if (!s1.IsLine() || !s2.IsLine() || !SamePoint(s1.xyEnd, s2.xyBeg, kLeast + 1e-18)) continue;
      double x0 = s1.xyBeg[0], y0 = s1.xyBeg[1], x1 = s1.xyEnd[0], y1 = s1.xyEnd[1];
      double x2 = s2.xyEnd[0], y2 = s2.xyEnd[1];
      double D = std::hypot(x2 - x0, y2 - y0);
      if (D < kLeast) continue;
      double ux = (x2 - x0) / D, uy = (y2 - y0) / D;
      // t is the joint's place along the common chord and e its distance from it. With a diameter
      // of 12 the limit is 0.4: a joint at (5, 0.3) over a chord from (0, 0) to (10, 0) has t = 5
      // and e = 0.3 and is removed. The bounds on t refuse a path that doubles back.
      double t = (x1 - x0) * ux + (y1 - y0) * uy;
      double e = std::abs((y1 - y0) * ux - (x1 - x0) * uy);
      if (!(toolDiameter / 30 > e && t > kLeast && D - kLeast > t)) continue;
      s1.xyEnd[0] = x2;
      s1.xyEnd[1] = y2;
      s1.L = D;
      s1.Alp[0] = AngleFromSinCos(uy, ux);
      // s2 refers to this place and changes its meaning here, which is why its end was copied to
      // x2 and y2 beforehand.
      DropSegment(run, i + 1);
      joined = true;
      // For i = 0 the unsigned index wraps round, and the loop's += 2 brings it to 1. The joined
      // line is therefore not tried as a first line again until the next pass.
      --i;  // the pass goes on at i + 1
    }
  }
}

void RemoveDuplicateSegments(Contour& run) {
  size_t n = Used(run);
  // A single segment is kept however short it is.
  if (n <= 1) return;
  for (size_t i = 0; i < n; ++i) {
    Segment& s = run.Segm[i];
    // Deleted serves as the working mark of this function, so a mark left from earlier must be
    // cleared first.
    s.Deleted = false;
    double c, a;
    LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], c, a);
    if (s.IsLine() && c < kDuplicate) s.Deleted = true;
    if (s.IsArc() && (c < kDuplicate || s.R < kDuplicate)) s.Deleted = true;
  }
  auto agree = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::abs(p[0] - q[0]) < kDuplicate && std::abs(p[1] - q[1]) < kDuplicate;
  };
  auto near = [](double p, double q) { return !(std::abs(p - q) > kDuplicate); };
  for (size_t i = 0; i + 1 < n; ++i) {
    const Segment& a = run.Segm[i];
    if (a.Deleted) continue;
    for (size_t j = i + 1; j < n; ++j) {
      Segment& b = run.Segm[j];
      if (b.Deleted || b.SegType != a.SegType) continue;
      bool same = (agree(a.xyBeg, b.xyBeg) && agree(a.xyEnd, b.xyEnd)) ||
                  (agree(a.xyBeg, b.xyEnd) && agree(a.xyEnd, b.xyBeg));
      // Two arcs can share both ends and still differ: the halves of a circle from (5, 0) to (-5,
      // 0) have mid points (0, 5) and (0, -5). Centre, radius and mid point must agree before one
      // counts as a repeat.
      if (same && a.IsArc())
        same = near(a.xyCent[0], b.xyCent[0]) && near(a.xyCent[1], b.xyCent[1]) && near(a.R, b.R) &&
               near(a.xyMid[0], b.xyMid[0]) && near(a.xyMid[1], b.xyMid[1]);
      if (same) b.Deleted = true;
    }
  }
  // Copying the run first keeps the contour's other fields; only its segments are collected anew.
  Contour kept = run;
  kept.Segm.clear();
  kept.NumSegm = 0;
  for (size_t i = 0; i < n; ++i)
    if (!run.Segm[i].Deleted) kept.AddSegment(run.Segm[i]);
  run = std::move(kept);
}

void RemoveBacktrackSegments(const Contour& source, Contour& result) {
  result = source;
  size_t n = Used(result);
  if (n == 0) result.ClearSegments();
  if (n == 0 || (n == 1 && result.Segm[0].IsCircle())) return;
  // Decided once from the source; later rounds go on treating the shrinking contour as closed or
  // open accordingly.
  bool closed = SamePoint(source.Segm[0].xyBeg, source.Segm[n - 1].xyEnd, kLeast);
  for (bool found = true; found;) {
    found = false;
    n = Used(result);
    for (size_t k = 0; k < n; ++k) result.Segm[k].Deleted = false;
    for (size_t k = 0; k < n && !found; ++k) {
      // In an open contour the last segment is compared with itself. A line passes the tests below
      // in that case only if its ends coincide, and then it goes alone.
      size_t m = k + 1 < n ? k + 1 : closed ? 0 : k;
      const Segment& a = result.Segm[k];
      const Segment& b = result.Segm[m];
      if (a.SegType != b.SegType || a.IsCircle()) continue;
      if (!SamePoint(a.xyEnd, b.xyBeg, kLeast) || !SamePoint(a.xyBeg, b.xyEnd, kLeast)) continue;
      if (a.IsArc() &&
          !(SamePoint(a.xyCent, b.xyCent, kLeast) && Same(a.R, b.R, kLeast) && a.Rot + b.Rot == 0))
        continue;
      if (!a.IsLine() && !a.IsArc()) continue;
      result.Segm[k].Deleted = result.Segm[m].Deleted = true;
      // One pair ends the round, because its removal brings new neighbours together. For the lines
      // A-B, B-C, C-B, B-A the middle pair goes first, and the next round finds A-B beside B-A and
      // leaves nothing.
      found = true;
    }
    if (!found) break;
    Contour kept = result;
    kept.Segm.clear();
    kept.NumSegm = 0;
    for (size_t k = 0; k < n; ++k)
      if (!result.Segm[k].Deleted) kept.AddSegment(result.Segm[k]);
    result = std::move(kept);
    if (result.NumSegm == 0) break;
  }
}

void StraightenShortArcs(Contour& c) {
  for (size_t i = 0; i < Used(c); ++i) {
    Segment& s = c.Segm[i];
    if (!s.IsArc() || !(s.R >= kLeast)) continue;
    double ux = (s.xyBeg[0] - s.xyCent[0]) / s.R, uy = (s.xyBeg[1] - s.xyCent[1]) / s.R;
    double wx = s.xyEnd[0] - s.xyCent[0], wy = s.xyEnd[1] - s.xyCent[1];
    // With u the unit vector from the centre to the start, t is R times the sine and cc R times
    // the cosine of the angle to the end.
    double t = ux * wy - uy * wx, cc = ux * wx + uy * wy;
    bool turning = s.Rot == 1 ? t > 0 : t < 0;
    // A positive cc limits the angle to less than a quarter turn, and `turning` rules out an arc
    // that reaches a near end the long way round. For R = 10 the limit on t is about 1.32: a sweep
    // of 5 degrees gives 0.87 and becomes a line, one of 10 degrees gives 1.74 and stays.
    if (cc > 1e-6 && turning && std::abs(t) < 0.042 * kPi * s.R) MakeLine(s);
  }
}

void JoinShortTextLines(Contour& run, double toolDiameter) {
  for (size_t i = 0; i + 1 < Used(run);) {
    Segment& s1 = run.Segm[i];
    const Segment& s2 = run.Segm[i + 1];
    double l1, a1, l2, a2;
    LineLengthAngle(s1.xyBeg[0], s1.xyBeg[1], s1.xyEnd[0], s1.xyEnd[1], l1, a1);
    LineLengthAngle(s2.xyBeg[0], s2.xyBeg[1], s2.xyEnd[0], s2.xyEnd[1], l2, a2);
    // The remainder brings the turn into -π to π, so directions of 359 and 1 degrees differ by 2
    // degrees and stay below the limit of 3.
    double turn = std::remainder(a2 - a1, kTwoPi);
    bool join = s1.IsLine() && s2.IsLine() && l1 <= toolDiameter / 8 && l2 <= toolDiameter / 8 &&
                SamePoint(s1.xyEnd, s2.xyBeg, kLeast) && std::abs(turn) < kPi / 60;
    if (!join) {
      ++i;
      continue;
    }
    s1.xyEnd[0] = s2.xyEnd[0];
    s1.xyEnd[1] = s2.xyEnd[1];
    LineLengthAngle(s1.xyBeg[0], s1.xyBeg[1], s1.xyEnd[0], s1.xyEnd[1], s1.L, s1.Alp[0]);
    DropSegment(run, i + 1);
    // The joined line has a new length and direction, so the pair before it must be judged again.
    // With a diameter of 8 two lines of 0.6 become one of about 1.2, which is over the limit of 1
    // and joins no further. Each join removes a segment, so the restarts come to an end.
    i = 0;
  }
}

namespace {

// The merge of lines and arcs over the first n (at least 2) segments.
void MergeAlongList(Contour& cont, size_t n, double deviation) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<size_t> next(n), prev(n);
  for (size_t k = 0; k < n; ++k) {
    next[k] = k + 1 < n ? k + 1 : kNone;
    prev[k] = k > 0 ? k - 1 : kNone;
  }
  size_t last = n - 1, count = n;
  // The original vertices inside each merged line, to hold every merge within
  // `deviation` of the outline it replaces.
  std::vector<std::vector<Point>> inside(n);
  // Taking a segment out moves the later ones down one place in the array and leaves its
  // last place as it was: the places past the count keep those values.
  std::vector<Segment> past(n);
  // Copies the current last segment before `last` moves back, as shifting the array would leave it
  // there. Only links and `past` change; the dropped segment itself can still be read. The first
  // segment is never dropped, since it is always the second of a pair that goes.
  auto drop = [&](size_t k) {
    past[--count] = cont.Segm[last];
    if (k == last) last = prev[k];
    if (prev[k] != kNone) next[prev[k]] = next[k];
    if (next[k] != kNone) prev[next[k]] = prev[k];
  };
  size_t back = kNone;  // the first pair a split changed since the last join
  // Gives the segment to go on from after a join at `i`: the one before it, or an earlier one
  // noted in `back`. Indices rise along the list, so the smaller is the earlier.
  auto rejoin = [&](size_t i) {
    size_t at = prev[i] != kNone ? prev[i] : i;
    if (back != kNone && back < at) at = back;
    back = kNone;
    return at;
  };
  for (size_t i = 0; next[i] != kNone;) {
    const size_t j = next[i];
    const Segment& a = cont.Segm[i];
    const Segment& b = cont.Segm[j];
    if (a.IsLine() && b.IsLine()) {
      Point p0{a.xyBeg[0], a.xyBeg[1]}, p2{b.xyEnd[0], b.xyEnd[1]};
      double d = std::hypot(p2.x - p0.x, p2.y - p0.y);
      double dev = 1;
      double ux = 0, uy = 0;
      // The merged line must be longer than either part, which refuses lines that fold back.
      // Otherwise dev stays 1, far above the default deviation.
      if (d > 1e-6 && d > a.L && d > b.L) {
        ux = (p2.x - p0.x) / d;
        uy = (p2.y - p0.y) / d;
        dev = (a.xyEnd[1] - a.xyBeg[1]) * ux - (a.xyEnd[0] - a.xyBeg[0]) * uy;
      }
      if (std::abs(dev) < deviation) {
        const Point joint{a.xyEnd[0], a.xyEnd[1]};
        auto near = [&](const Point& p) { return DistanceToLine(p, p0, ux, uy) < deviation; };
        // The new joint and all vertices swallowed by either line are measured against the new
        // line. For (0, 0), (5, 0.002), (10, 0) the joint is 0.002 away, the lines merge at the
        // default 0.003, and the joint is remembered for the next merge.
        if (std::all_of(inside[i].begin(), inside[i].end(), near) && near(joint) &&
            std::all_of(inside[j].begin(), inside[j].end(), near)) {
          drop(j);
          Segment& m = cont.Segm[i];
          m.xyEnd[0] = p2.x;
          m.xyEnd[1] = p2.y;
          m.L = d;
          m.Alp[0] = AngleFromSinCos(uy, ux);
          inside[i].push_back(joint);
          inside[i].insert(inside[i].end(), inside[j].begin(), inside[j].end());
          inside[j] = {};
          i = rejoin(i);
          continue;
        }
      }
    } else if (a.IsArc() && b.IsArc()) {
      // Joining two arcs that close their circle would give an arc with equal ends, whose sweep
      // can no longer be told from them.
      bool closing = !(std::abs(a.xyBeg[0] - b.xyEnd[0]) > 1e-6) &&
                     !(std::abs(a.xyBeg[1] - b.xyEnd[1]) > 1e-6);
      bool oneCircle = Same(a.xyCent[0], b.xyCent[0], 1e-6) &&
                       Same(a.xyCent[1], b.xyCent[1], 1e-6) && Same(a.R, b.R, 1e-6) &&
                       a.Rot == b.Rot;
      if (oneCircle && !closing) {
        drop(j);
        Segment& m = cont.Segm[i];
        m.xyEnd = b.xyEnd;
        // The mid point and Distinct depend on both ends and are computed anew; the start tangent
        // stays and the end tangent comes from b.
        ArcMidPoint(m.xyCent[0], m.xyCent[1], m.xyBeg[0], m.xyBeg[1], m.xyEnd[0], m.xyEnd[1], m.R,
                    m.Rot, m.xyMid[0], m.xyMid[1]);
        m.Alp[1] = b.Alp[1];
        m.Distinct = PointSideOfLine(m.xyBeg[0], m.xyBeg[1], m.xyEnd[0], m.xyEnd[1], m.xyMid[0],
                                     m.xyMid[1], m.Rot);
        i = rejoin(i);
        continue;
      }
      if (oneCircle && closing) {
        // Split again, an already split pair stays as it is.
        const double px = 2 * a.xyCent[0] - a.xyBeg[0], py = 2 * a.xyCent[1] - a.xyBeg[1];
        const bool moves =
            a.xyEnd[0] != px || a.xyEnd[1] != py || b.xyBeg[0] != px || b.xyBeg[1] != py;
        SplitArcPairAtOpposite(cont.Segm[i], cont.Segm[j]);
        if (moves && prev[i] != kNone && (back == kNone || prev[i] < back)) back = prev[i];
      }
    }
    i = j;
  }
  if (count < n) {
    std::vector<Segment> kept;
    kept.reserve(count);
    // The survivors are gathered in full before the array is written. Then the places past the
    // count receive the values saved by `drop`.
    for (size_t k = 0; k != kNone; k = next[k]) kept.push_back(std::move(cont.Segm[k]));
    for (size_t k = 0; k < count; ++k) cont.Segm[k] = std::move(kept[k]);
    for (size_t k = count; k < n; ++k) cont.Segm[k] = std::move(past[k]);
    cont.NumSegm = static_cast<int32_t>(count);
  }
}

}  // namespace

void MergeCollinearSegments(Contour& cont, double deviation, MergeForm form) {
  if (form == MergeForm::LinesOnly) return MergeLinesInOnePass(cont, deviation);
  // One pass along a linked list of the segments. A join changes only the joined segment,
  // so the pass steps back one pair to the joint before it; a pair that closes its circle
  // and is split changes the segment before it too, so the next join steps back to that
  // pair as well. The pairs before were judged on segments that did not change since, so
  // the result is that of a merge that starts again from the first segment after every
  // join.
  const size_t n = Used(cont);
  if (n >= 2) MergeAlongList(cont, n, deviation);
  if (cont.NumSegm == 1 && !cont.Segm.empty() && cont.Segm[0].IsArc() &&
      !(std::abs(cont.Segm[0].xyBeg[0] - cont.Segm[0].xyEnd[0]) > 1e-6) &&
      !(std::abs(cont.Segm[0].xyBeg[1] - cont.Segm[0].xyEnd[1]) > 1e-6)) {
    // The array grows only when it has no second place; a longer one keeps its size.
    if (cont.Segm.size() < 2) cont.Segm.resize(2);
    cont.Segm[1] = cont.Segm[0];
    cont.NumSegm = 2;
    SplitArcPairAtOpposite(cont.Segm[0], cont.Segm[1]);
  }
}

void DropDegenerateSegments(Contour& cont) {
  std::vector<Segment> kept;
  for (size_t i = 0; i < Used(cont); ++i) {
    const Segment& s = cont.Segm[i];
    // A line is judged by its stored L, which must be up to date. A circle's ends coincide, so 1.0
    // stands in to keep it.
    const double size = s.IsLine() ? s.L
                        : s.IsCircle()
                            ? 1.0
                            : std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    if (size > kLeast) kept.push_back(s);
  }
  cont.Segm = std::move(kept);
  cont.NumSegm = static_cast<int32_t>(cont.Segm.size());
}

void NudgeContour(Contour& cont, double dx, double dy) {
  for (size_t i = 0; i < Used(cont); ++i) {
    cont.Segm[i].xyBeg[0] += dx;
    cont.Segm[i].xyEnd[0] += dx;
    cont.Segm[i].xyBeg[1] += dy;
    cont.Segm[i].xyEnd[1] += dy;
  }
}

void RemoveContours(Contours& conts, const std::function<bool(int32_t)>& drop) {
  // Pass building removes a few contours from a set that holds every earlier pass, once
  // a level: the survivors move down in place, none is copied.
  const int32_t n = std::max(0, conts.NumCont);
  std::vector<int32_t> newIndex(n, -1);
  int32_t kept = 0;
  // `drop` is asked about every index before a contour moves, so it may read the list itself, as
  // RemoveDeletedContours does.
  for (int32_t i = 0; i < n; ++i)
    if (!drop(i)) newIndex[i] = kept++;
  // A survivor's new index is never above its old one, so moving in rising order overwrites no
  // survivor still waiting to move.
  for (int32_t i = 0; i < n; ++i)
    if (newIndex[i] >= 0 && newIndex[i] != i) conts.Cont[newIndex[i]] = std::move(conts.Cont[i]);
  conts.Cont.resize(kept);
  conts.NumCont = kept;
  for (int32_t i = 0; i < kept; ++i) {
    int32_t& p = conts.Cont[i].ParentIndex;
    // With contour 1 of four removed, parent 3 becomes 2 and parent 1 becomes -1.
    p = (p >= 0 && p < n) ? newIndex[p] : -1;
  }
}

void RemoveDeletedContours(Contours& conts) {
  RemoveContours(conts, [&](int32_t i) { return conts.Cont[i].Deleted; });
}

void RemoveZeroLengthLines(Contour& list) {
  std::vector<Segment> kept;
  kept.reserve(static_cast<size_t>(std::max(0, list.NumSegm)));
  for (int32_t i = 0; i < list.NumSegm; ++i) {
    const Segment& s = list.Segm[i];
    if (s.IsLine()) {
      const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1],
                   dz = s.xyEnd[2] - s.xyBeg[2];
      // The squared length is compared with the square of 1e-6. z counts, so a vertical move stays
      // although it has no length in the plane.
      if (dx * dx + dy * dy + dz * dz < 1e-12) continue;
    }
    kept.push_back(s);
  }
  list.Segm = std::move(kept);
  list.NumSegm = static_cast<int32_t>(list.Segm.size());
}

void RemoveShortLines(Contour& list) {
  // Compacted in place: a long toolpath is neither copied nor given a second buffer.
  const size_t used = static_cast<size_t>(std::max(list.NumSegm, 0));
  auto end =
      std::remove_if(list.Segm.begin(), list.Segm.begin() + static_cast<std::ptrdiff_t>(used),
                     [](const Segment& s) {
                       if (!s.IsLine()) return false;
                       const double len = std::sqrt(std::pow(s.xyEnd[0] - s.xyBeg[0], 2) +
                                                    std::pow(s.xyEnd[1] - s.xyBeg[1], 2) +
                                                    std::pow(s.xyEnd[2] - s.xyBeg[2], 2));
                       return len < 1e-5;
                     });
  // Takes away the short lines and also the old places past the count.
  list.Segm.erase(end, list.Segm.end());
  list.NumSegm = static_cast<int32_t>(list.Segm.size());
}

host::GraphicPtr ExtrudedContour(Contour c, double thickness, double z, host::Graphics& scratch) {
  host::GraphicPtr g = ContourToPolyline(c, scratch);
  // A contour that cannot be drawn is answered with null, so the caller has to test the result.
  if (!g) return nullptr;
  if (z != 0) g->Move(0, 0, z);
  g->SetProperty("Thickness", thickness);
  g->SetProperty("Solid", int16_t{1});
  return g;
}

}  // namespace geometry
