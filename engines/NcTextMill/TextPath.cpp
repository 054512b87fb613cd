/*
 * Turns texts into chains of pen strokes and builds the engraving moves over them. ReadTextContour
 * gathers the letters as pen-flagged points, trims their undrawn ends and links the letters with
 * jump lines, all at z 0. MakeTextPath takes one such chain per text, makes its checks before it
 * writes a move, then walks texts and levels in order and lays the strokes at each depth. Nothing
 * is kept between calls; the result goes into the caller's contour, which is cleared first.
 */
#include "TextPath.h"

#include <cmath>

#include "ContourGeometry.h"
#include "CorePoint.h"
#include "HostText.h"
#include "Levels.h"
#include "MathConstants.h"
#include "RunCleanup.h"

namespace textmill {

using geometry::Contour;
using geometry::Segment;

namespace {

using kcam::kPi;

struct PenPoint {
  double x, y;
  bool pen;
};

Segment StrokeLine(const PenPoint& a, const PenPoint& b, int16_t upDown) {
  Segment s = enginekit::MoveLine(a.x, a.y, 0, b.x, b.y, 0, upDown);
  // Only the plan direction counts for a stroke.
  geometry::LineLengthAngle(a.x, a.y, b.x, b.y, s.L, s.Alp[0]);
  return s;
}

using geometry::core::Point2;

// One zig-zag leg's points: the stretch of length `Lr` from S along the first run.
std::vector<Point2> RampStretch(const Contour& strokes, double D) {
  // Starts with the chain's first point, so the chain must have a segment and the result is never
  // empty. With strokes of 3 and 4 and D = 5, the first stroke is taken whole, leaving 2, and the
  // last point falls halfway along the second. A run shorter than D is used whole.
  std::vector<Point2> pts{{strokes.Segm[0].xyBeg[0], strokes.Segm[0].xyBeg[1]}};
  double runLength = 0;
  for (int32_t i = 0; i < strokes.NumSegm && strokes.Segm[i].UpDown == 1; ++i)
    runLength += std::hypot(strokes.Segm[i].xyEnd[0] - strokes.Segm[i].xyBeg[0],
                            strokes.Segm[i].xyEnd[1] - strokes.Segm[i].xyBeg[1]);
  double left = std::min(D, runLength);
  for (int32_t i = 0; i < strokes.NumSegm && strokes.Segm[i].UpDown == 1 && left > 0; ++i) {
    const Segment& s = strokes.Segm[i];
    const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
    const double len = std::hypot(dx, dy);
    // A repeated point gives a stroke of no length, which would divide by zero below.
    if (len <= 0) continue;
    if (len >= left) {
      pts.push_back({s.xyBeg[0] + dx * left / len, s.xyBeg[1] + dy * left / len});
      break;
    }
    pts.push_back({s.xyEnd[0], s.xyEnd[1]});
    left -= len;
  }
  return pts;
}

class PathBuilder {
 public:
  explicit PathBuilder(Contour& path) : path_(path) {}

  void Line(double x1, double y1, double z1, double x2, double y2, double z2, int16_t kind) {
    path_.AddSegment(enginekit::MoveLine(x1, y1, z1, x2, y2, z2, kind));
  }

  // Legs of the ramp from zTop down by n·dz, along `pts` forwards and back.
  void Ramp(const std::vector<Point2>& pts, int64_t n, double dz, double zTop) {
    // Distance from the first point to each point, which spreads a leg's drop evenly over its
    // length.
    std::vector<double> at(pts.size(), 0);
    for (size_t i = 1; i < pts.size(); ++i)
      at[i] = at[i - 1] + std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    const double Lr = at.back();
    double z = zTop;
    for (int64_t j = 0; j < n; ++j) {
      // Counted from zTop rather than from the previous leg, so rounding does not build up.
      const double zEnd = zTop - static_cast<double>(j + 1) * dz;
      // With no length to ramp along, the legs become vertical steps at the start point.
      if (pts.size() < 2 || Lr <= 0) {
        Line(pts[0].x, pts[0].y, z, pts[0].x, pts[0].y, zEnd, 2);
        z = zEnd;
        continue;
      }
      const bool forward = j % 2 == 0;
      for (size_t m = 1; m < pts.size(); ++m) {
        const size_t a = forward ? m - 1 : pts.size() - m, b = forward ? m : pts.size() - m - 1;
        const double travelled = forward ? at[b] : Lr - at[b];
        // With points at 0, 3 and 5 and dz = 1, a leg from z 0 passes -0.6 and ends at -1; the leg
        // back passes -1.4 and ends at -2. The last point takes zEnd itself.
        const double zb = m + 1 == pts.size() ? zEnd : z - dz * travelled / Lr;
        const double za = m == 1 ? z : path_.Segm[path_.NumSegm - 1].xyEnd[2];
        Line(pts[a].x, pts[a].y, za, pts[b].x, pts[b].y, zb, 2);
      }
      z = zEnd;
    }
  }

 private:
  Contour& path_;
};

}  // namespace

namespace {

// The letters of a text as runs of pen-flagged points: the letter children it presents,
// or, when it presents none, the letters laid out from its own properties, so that a text
// is engraved whatever its "TextMode" and without copying or taking apart the user's
// graphic. Other graphics give their children only.
std::vector<std::vector<PenPoint>> TextLetters(const host::Graphic& text) {
  std::vector<std::vector<PenPoint>> letters;
  for (const auto& child : text.Graphics().Live()) {
    if (child->KindCode() == kAuxiliaryKind) continue;
    auto& pts = letters.emplace_back();
    for (const auto& d : child->Vertices().Data())
      pts.push_back({d.x, d.y, (d.flags & host::VertexPenDown) != 0});
  }
  if (!letters.empty() || text.TypeName() != "TEXT") return letters;
  for (const hosttext::Letter& letter : hosttext::LayOut(text)) {
    auto& pts = letters.emplace_back();
    for (const hosttext::LetterPoint& p : letter) pts.push_back({p.x, p.y, p.pen});
  }
  return letters;
}

}  // namespace

void ReadTextContour(const host::Graphic& text, Contour& strokes) {
  strokes.ClearSegments();
  for (auto& pts : TextLetters(text)) {
    if (pts.empty()) continue;
    // No edge leads to a letter's first point, so its flag must not count as a drawn stroke.
    pts[0].pen = false;
    // A run starts at the last pen-up vertex before the first drawn edge.
    size_t first = 0;
    while (pts.size() - first >= 2 && !pts[first + 1].pen) ++first;
    while (pts.size() > first && !pts.back().pen) pts.pop_back();
    // Flags up, up, down, down, up keep points 1 to 3, giving two strokes. The trimming stops at
    // `first`, so this unsigned difference cannot wrap.
    if (pts.size() - first < 2) continue;
    if (strokes.NumSegm > 0) {
      const Segment& last = strokes.Segm[strokes.NumSegm - 1];
      strokes.AddSegment(StrokeLine({last.xyEnd[0], last.xyEnd[1], false}, pts[first], 0));
    }
    for (size_t j = first + 1; j < pts.size(); ++j)
      strokes.AddSegment(StrokeLine(pts[j - 1], pts[j], pts[j].pen ? 1 : 0));
  }
}

TextPathResult MakeTextPath(const std::vector<Contour>& texts, const TextPathValues& v,
                            Contour& path) {
  path.ClearSegments();
  if (texts.empty() || v.levels.empty()) return TextPathResult::NoStrokes;
  for (const Contour& t : texts) {
    bool drawn = false;
    for (int32_t i = 0; i < t.NumSegm && !drawn; ++i) drawn = t.Segm[i].UpDown == 1;
    if (!drawn) return TextPathResult::NoStrokes;
  }
  const double R = v.rapidZ, C = v.clearZ, Z0 = v.levels.front();
  int64_t legs = 0;
  double dz = 0;
  if (v.zigZag) {
    // The drop of one leg as long as the tool diameter at 3 degrees. C = 2, Z0 = -1 and D = 10
    // give s = 0.524 and q = 5.72, so 5 legs, made 6, with dz = 0.5.
    const double s = std::tan(3 * kPi / 180) * v.toolDiameter;
    const double q = (C - Z0) / s;
    // Catches a zero diameter and a clear plane below the first level.
    if (!std::isfinite(q) || q < 0) return TextPathResult::NoStrokes;
    if (q > static_cast<double>(enginekit::kMaxZLevels)) return TextPathResult::TooManyLegs;
    legs = static_cast<int64_t>(std::floor(q));
    // An even count brings the tool back to the start point, where the first stroke begins.
    if (legs == 0) legs = 2;
    if (legs % 2 != 0) ++legs;
    dz = (C - Z0) / static_cast<double>(legs);
  }
  PathBuilder b(path);
  bool first = true;
  double px = 0, py = 0;
  for (const Contour& t : texts) {
    const double sx = t.Segm[0].xyBeg[0], sy = t.Segm[0].xyBeg[1];
    const std::vector<Point2> stretch =
        v.zigZag ? RampStretch(t, v.toolDiameter) : std::vector<Point2>{};
    for (double zk : v.levels) {
      if (first) {
        b.Line(sx, sy, R, sx, sy, C, 0);
        first = false;
      } else {
        b.Line(px, py, C, px, py, R, 0);
        b.Line(px, py, R, sx, sy, R, 0);
        b.Line(sx, sy, R, sx, sy, C, 0);
      }
      if (!v.zigZag) {
        b.Line(sx, sy, C, sx, sy, zk, 2);
      } else {
        // Lower levels start their ramp lower by the same amount, so the same legs and dz end
        // exactly at zk: with C = 2, Z0 = -1 and zk = -2, it runs from 1 down to -2.
        const double lowered = C - (Z0 - zk);
        if (zk != Z0) b.Line(sx, sy, C, sx, sy, lowered, 2);
        b.Ramp(stretch, legs, dz, lowered);
      }
      for (int32_t i = 0; i < t.NumSegm; ++i) {
        const Segment& s = t.Segm[i];
        const double bx = s.xyBeg[0], by = s.xyBeg[1], ex = s.xyEnd[0], ey = s.xyEnd[1];
        if (s.UpDown == 1) {
          Segment cut = s;
          cut.xyBeg[2] = cut.xyEnd[2] = cut.xyCent[2] = cut.xyMid[2] = zk;
          path.AddSegment(cut);
        } else {
          // A jump is crossed at the clear plane, and the tool is back at depth before the next
          // stroke.
          b.Line(bx, by, zk, bx, by, C, 2);
          b.Line(bx, by, C, ex, ey, C, 0);
          b.Line(ex, ey, C, ex, ey, zk, 2);
        }
        px = ex;
        py = ey;
      }
      b.Line(px, py, zk, px, py, C, 2);
    }
  }
  b.Line(px, py, C, px, py, R, 0);
  geometry::RemoveShortLines(path);
  return TextPathResult::Made;
}

}  // namespace textmill
