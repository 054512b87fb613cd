// Healing a contour read from a drawing of its defects below the drawing's accuracy, in
// five steps over the chain:
//   1. take out pieces shorter than the accuracy, joining their neighbours;
//   2. merge two lines that fold back on each other (a collinear overlap, a spike) into one;
//   3. join consecutive ends that miss each other;
//   4. close a chain whose ends lie within the accuracy of each other;
//   5. make arcs of one circle that follow each other the one arc they stand for.
// Each step is one walk over the chain, so that a dense polyline costs no more than its
// length.
#include "ContourHealing.h"

#include <cmath>
#include <iterator>
#include <locale>
#include <sstream>

#include "ContourGeometry.h"
#include "Drawing.h"
#include "Graphic.h"

namespace geometry {

namespace {

using Kind = ContourHeal::Kind;

// A chain no longer than this many accuracies in all is too small to be an outline that was
// drawn with defects: it is left alone.
constexpr double kLeastChainInAccuracies = 8;

double Gap(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// The angle an arc sweeps from its start to its end in its direction, in (0, 2π].
double ArcSweep(const Segment& s) {
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  double t = s.Rot == 1 ? a1 - a0 : a0 - a1;
  while (t <= 0) t += kTwoPi;
  while (t > kTwoPi) t -= kTwoPi;
  return t;
}

double PieceLength(const Segment& s) {
  if (s.IsArc()) return std::fabs(s.R) * ArcSweep(s);
  return Gap(s.xyBeg, s.xyEnd);
}

// The line or arc again after one of its ends moved: a line from its ends; an arc through
// its new ends and its old middle, turning as before.
void Refresh(Segment& s) {
  const double xb = s.xyBeg[0], yb = s.xyBeg[1], xe = s.xyEnd[0], ye = s.xyEnd[1];
  if (s.IsLine()) {
    double L = 0, a = 0;
    LineLengthAngle(xb, yb, xe, ye, L, a);
    s.L = L;
    s.Alp[0] = s.Alp[1] = a;
    return;
  }
  if (!s.IsArc()) return;
  // The centre of the circle through B, M and E.
  const double xm = s.xyMid[0], ym = s.xyMid[1];
  const double d = 2 * (xb * (ym - ye) + xm * (ye - yb) + xe * (yb - ym));
  if (std::fabs(d) > 1e-12) {
    const double b2 = xb * xb + yb * yb, m2 = xm * xm + ym * ym, e2 = xe * xe + ye * ye;
    s.xyCent[0] = (b2 * (ym - ye) + m2 * (ye - yb) + e2 * (yb - ym)) / d;
    s.xyCent[1] = (b2 * (xe - xm) + m2 * (xb - xe) + e2 * (xm - xb)) / d;
  }
  const double xc = s.xyCent[0], yc = s.xyCent[1];
  s.R = std::hypot(xb - xc, yb - yc);
  ArcMidPoint(xc, yc, xb, yb, xe, ye, s.R, s.Rot, s.xyMid[0], s.xyMid[1]);
  ArcEndTangents(xb, yb, xe, ye, xc, yc, s.R, s.Rot, s.Alp[0], s.Alp[1]);
  s.Distinct = PointSideOfLine(xb, yb, xe, ye, s.xyMid[0], s.xyMid[1], s.Rot);
}

void MoveStart(Segment& s, const std::array<double, 3>& p) {
  s.xyBeg[0] = p[0];
  s.xyBeg[1] = p[1];
  Refresh(s);
}

void MoveEnd(Segment& s, const std::array<double, 3>& p) {
  s.xyEnd[0] = p[0];
  s.xyEnd[1] = p[1];
  Refresh(s);
}

// Joins the end of `before` and the start of `after` at one point: a line moves rather than
// an arc, and `after`'s start moves when both may.
void Join(Segment& before, Segment& after) {
  if (before.IsLine() && !after.IsLine())
    MoveEnd(before, after.xyBeg);
  else
    MoveStart(after, before.xyEnd);
}

// Step 1. A short piece goes; the piece after it starts where it started (or the piece
// before ends where it ended, when only that one can move or should). One walk over the
// chain: a drawing's dense polyline may have many such pieces.
void DropShortPieces(std::vector<Segment>& segs, bool closed, double accuracy,
                     std::vector<ContourHeal>& heals) {
  const size_t n = segs.size();
  std::vector<Segment> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    Segment& s = segs[i];  // its start may have moved with the piece before it
    const double length = PieceLength(s);
    if (!(length < accuracy) || out.size() + (n - i) <= 2) {
      out.push_back(std::move(s));
      continue;
    }
    Segment* before = !out.empty() ? &out.back() : closed ? &segs[n - 1] : nullptr;
    Segment* after = i + 1 < n ? &segs[i + 1] : closed && !out.empty() ? &out.front() : nullptr;
    if (after && (!before || !(before->IsLine() && !after->IsLine())))
      MoveStart(*after, s.xyBeg);
    else if (before)
      MoveEnd(*before, s.xyEnd);
    heals.push_back({Kind::ShortPiece, length, s.xyBeg[0], s.xyBeg[1]});
  }
  segs = std::move(out);
}

// How far apart two lines that meet at a vertex and run back on each other lie where the
// shorter one ends; a negative answer when they do not run back.
double FoldWidth(const Segment& u, const Segment& v) {
  if (!u.IsLine() || !v.IsLine()) return -1;
  const double ux = u.xyEnd[0] - u.xyBeg[0], uy = u.xyEnd[1] - u.xyBeg[1];
  const double vx = v.xyEnd[0] - v.xyBeg[0], vy = v.xyEnd[1] - v.xyBeg[1];
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  if (!(lu > 0) || !(lv > 0) || ux * vx + uy * vy >= 0) return -1;
  const double sine = std::fabs(ux * vy - uy * vx) / (lu * lv);
  return sine * std::min(lu, lv);
}

// Step 2. Two lines that fold back within the accuracy become the line from the first's
// start to the second's end; that line may fold again with the one before it, so the
// chain is walked as a stack.
void MergeFolds(std::vector<Segment>& segs, bool closed, double accuracy,
                std::vector<ContourHeal>& heals) {
  auto merge = [&](Segment& first, const Segment& second) {
    const double overlap = std::min(PieceLength(first), PieceLength(second));
    heals.push_back({Kind::Overlap, overlap, first.xyEnd[0], first.xyEnd[1]});
    MoveEnd(first, second.xyEnd);
  };
  auto folds = [&](const Segment& u, const Segment& v) {
    const double width = FoldWidth(u, v);
    return width >= 0 && width < accuracy;
  };
  std::vector<Segment> out;
  out.reserve(segs.size());
  for (Segment& v : segs) {
    while (!out.empty() && folds(out.back(), v)) {
      merge(out.back(), v);
      v = std::move(out.back());
      out.pop_back();
    }
    out.push_back(std::move(v));
  }
  // Across the closed chain's joint: the last piece takes the first one's end.
  size_t first = 0;
  while (closed && out.size() - first > 2 && folds(out.back(), out[first])) {
    merge(out.back(), out[first]);
    ++first;
    while (out.size() - first > 2 && out.size() >= 2 && folds(out[out.size() - 2], out.back())) {
      merge(out[out.size() - 2], out.back());
      out.pop_back();
    }
  }
  segs.assign(std::make_move_iterator(out.begin() + static_cast<std::ptrdiff_t>(first)),
              std::make_move_iterator(out.end()));
}

// Step 3. Consecutive ends that miss each other by less than the accuracy.
void JoinInnerGaps(std::vector<Segment>& segs, double accuracy, std::vector<ContourHeal>& heals) {
  for (size_t i = 0; i + 1 < segs.size(); ++i) {
    const double gap = Gap(segs[i].xyEnd, segs[i + 1].xyBeg);
    if (!(gap > 0) || !(gap < accuracy)) continue;
    heals.push_back({Kind::Gap, gap, segs[i].xyEnd[0], segs[i].xyEnd[1]});
    Join(segs[i], segs[i + 1]);
  }
}

// Whether `v` goes on along the circle of `u`: both arcs turn the same way about centres and
// with radii within the accuracy of each other, and `v` starts where `u` ends.
bool SameCircle(const Segment& u, const Segment& v, double accuracy) {
  return u.IsArc() && v.IsArc() && u.Rot == v.Rot && Gap(u.xyCent, v.xyCent) < accuracy &&
         std::fabs(std::fabs(u.R) - std::fabs(v.R)) < accuracy && Gap(u.xyEnd, v.xyBeg) < accuracy;
}

// Step 5. Each run of arcs on one circle becomes one arc from the run's start to its end,
// through the point where its first two pieces met; a run short of a whole turn only, so
// that the arc's ends never meet. The chain keeps its start: a run across a closed chain's
// joint stays in two.
void MergeSplitArcs(std::vector<Segment>& segs, double accuracy, std::vector<ContourHeal>& heals) {
  constexpr double kMostSweep = kTwoPi - 1e-3;
  std::vector<Segment> out;
  out.reserve(segs.size());
  for (size_t i = 0; i < segs.size();) {
    Segment arc = std::move(segs[i]);
    size_t next = i + 1;
    if (arc.IsArc()) {
      double sweep = ArcSweep(arc);
      const std::array<double, 3> joint = arc.xyEnd;
      while (next < segs.size() && SameCircle(arc, segs[next], accuracy) &&
             sweep + ArcSweep(segs[next]) < kMostSweep) {
        sweep += ArcSweep(segs[next]);
        arc.xyEnd = segs[next].xyEnd;
        ++next;
      }
      if (next > i + 1) {
        heals.push_back({Kind::SplitArc, std::fabs(arc.R), arc.xyBeg[0], arc.xyBeg[1],
                         static_cast<int32_t>(next - i)});
        // The circle through the run's ends and a point of it.
        arc.xyMid = joint;
        Refresh(arc);
      }
    }
    out.push_back(std::move(arc));
    i = next;
  }
  segs = std::move(out);
}

std::string Number(double v) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(6);
  out << v;
  return out.str();
}

}  // namespace

double DrawingAccuracy(const host::Graphic& g) {
  auto d = g.Drawing();
  const bool inch = d && d->Properties().Get("$LUNITSYS").ToI4() == 1;
  return inch ? 0.001 / 25.4 : 0.001;
}

std::vector<ContourHeal> HealBelowAccuracy(std::vector<Segment>& segs, double accuracy) {
  std::vector<ContourHeal> heals;
  if (segs.size() < 2 || !(accuracy > 0)) return heals;
  double total = 0;
  for (const Segment& s : segs) {
    if (!s.IsLine() && !s.IsArc()) return heals;
    total += PieceLength(s);
  }
  if (!(total > kLeastChainInAccuracies * accuracy)) return heals;
  const bool closed = Gap(segs.front().xyBeg, segs.back().xyEnd) < accuracy;
  DropShortPieces(segs, closed, accuracy, heals);
  MergeFolds(segs, closed, accuracy, heals);
  // A fold of two equal lines leaves a piece of no length.
  DropShortPieces(segs, closed, accuracy, heals);
  JoinInnerGaps(segs, accuracy, heals);
  const double gap = Gap(segs.front().xyBeg, segs.back().xyEnd);
  if (closed && gap > 0) {
    heals.push_back({Kind::Gap, gap, segs.back().xyEnd[0], segs.back().xyEnd[1]});
    // The chain keeps its start: the last piece ends there, unless only the first can move.
    if (!segs.back().IsLine() && segs.front().IsLine())
      MoveStart(segs.front(), segs.back().xyEnd);
    else
      MoveEnd(segs.back(), segs.front().xyBeg);
  }
  MergeSplitArcs(segs, accuracy, heals);
  return heals;
}

std::string DescribeHeals(const std::vector<ContourHeal>& heals) {
  if (heals.empty()) return {};
  int doubled = 0;
  std::string out;
  for (const ContourHeal& h : heals) {
    if (h.kind == Kind::DoubledVertex) {
      ++doubled;
      continue;
    }
    const std::string point = "(" + Number(h.x) + ", " + Number(h.y) + ")";
    std::string what;
    if (h.kind == Kind::SplitArc)
      what = "an arc of radius " + Number(h.size) + " in " + std::to_string(h.pieces) +
             " pieces from " + point;
    else
      what = std::string(h.kind == Kind::ShortPiece ? "a piece of "
                         : h.kind == Kind::Overlap  ? "an overlap of "
                                                    : "a gap of ") +
             Number(h.size) + " at " + point;
    out += (out.empty() ? "" : ", ") + what;
  }
  if (doubled > 0) {
    const std::string vertices =
        doubled == 1 ? "a doubled vertex" : std::to_string(doubled) + " doubled vertices";
    out = out.empty() ? vertices : vertices + ", " + out;
  }
  return "healed below the drawing's accuracy: " + out;
}

}  // namespace geometry
