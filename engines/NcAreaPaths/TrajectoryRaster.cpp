// The zig-zag raster toolpath: parallel rows chained into zones along the pass contours,
// then the contour passes, at every depth level. The horizontal and the vertical raster are
// one procedure: u runs along the rows, v across them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "AreaPaths.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "PointIntoContour.h"
#include "RunCleanup.h"
#include "TrajectoryBuilder.h"
#include "TrajectoryDetail.h"

namespace sidemill {

using geometry::Segment;
using namespace traj;
using namespace geometry::contype;

// Builds one toolpath from pass contours in three stages that must run in this order. Scan lines
// are first cut against a list of bounding passes to give row pieces, then pieces of neighbouring
// rows are chained into zones that alternate in direction, and lastly the zones and the contour
// passes are fed to one Builder. That Builder holds the moves and with them the tool position, so
// each choice of a nearest zone or enclosing pass depends on what was appended before. The passes
// themselves are changed on the way: levels, roles and TakePart flags are rewritten in parts.
void AreaTrajectory::HorizontalZigZag(Contours& parts, Contour& path) {
  RasterZigZag(parts, path, false);
}

void AreaTrajectory::VerticalZigZag(Contours& parts, Contour& path) {
  RasterZigZag(parts, path, true);
}

namespace {

// The box starts empty: a start value that a coordinate could pass (a drawing placed far
// from its origin) would stretch the rows out of the pocket and leave it uncut.
struct Box {
  static constexpr double kFar = std::numeric_limits<double>::infinity();
  double xMin = kFar, xMax = -kFar, yMin = kFar, yMax = -kFar;
  void Merge(double x, double y) {
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  }
};

// An arc can bulge past both its ends, so its four axis extremes are merged too, but just those
// within its sweep. An empty contour returns the infinite start box, whose range is not finite and
// so yields no rows.
Box BoxOf(const Contour& c) {
  Box b;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    const double xc = s.xyCent[0], yc = s.xyCent[1], R = std::abs(s.R);
    if (s.IsCircle()) {
      b.xMin = xc - R;
      b.xMax = xc + R;
      b.yMin = yc - R;
      b.yMax = yc + R;
      continue;
    }
    b.Merge(s.xyBeg[0], s.xyBeg[1]);
    b.Merge(s.xyEnd[0], s.xyEnd[1]);
    if (s.IsArc()) {
      const double px[4] = {xc + R, xc - R, xc, xc}, py[4] = {yc, yc, yc + R, yc - R};
      for (int k = 0; k < 4; ++k)
        if (geometry::PointInArcSweep(s, px[k], py[k])) b.Merge(px[k], py[k]);
    }
  }
  return b;
}

// A circle as two half arcs, split at the point opposite its start.
void HalveCircle(Contour& c) {
  const Segment circle = c.Segm[0];
  const double xc = circle.xyCent[0], yc = circle.xyCent[1], R = circle.R;
  Segment a = circle, b = circle;
  a.SegType = b.SegType = geometry::segtype::kArc;
  a.xyEnd = {xc - R, yc, circle.xyEnd[2]};
  a.xyMid = {xc, yc + R, circle.xyMid[2]};
  a.Alp[0] = geometry::kPi / 2;
  a.Alp[1] = 3 * geometry::kPi / 2;
  b.xyBeg = {xc - R, yc, circle.xyBeg[2]};
  b.xyMid = {xc, yc - R, circle.xyMid[2]};
  b.Alp[0] = 3 * geometry::kPi / 2;
  b.Alp[1] = geometry::kPi / 2;
  c.Segm = {a, b};
  c.NumSegm = 2;
}

// Appends a segment so that it starts where the zone ends: a boundary piece skipped for
// being shorter than 1e-4 leaves a small gap, which a line closes up.
void AppendJoined(Contour& zone, Segment s) {
  if (zone.NumSegm > 0) {
    const auto& end = zone.Segm[zone.NumSegm - 1].xyEnd;
    if (std::hypot(end[0] - s.xyBeg[0], end[1] - s.xyBeg[1]) > 1e-9) {
      if (s.IsLine()) {
        s.xyBeg[0] = end[0];
        s.xyBeg[1] = end[1];
        FinishLine(s);
      } else {
        zone.AddSegment(MakeLine(end[0], end[1], end[2], s.xyBeg[0], s.xyBeg[1], s.xyBeg[2], 1));
      }
    }
  }
  zone.AddSegment(s);
}

// The pieces of one scan line in rising u, all stored running towards +u. The flags in taken go
// index by index with pieces and tell which already belong to a zone.
struct Row {
  double v = 0;
  std::vector<Segment> pieces;
  std::vector<bool> taken;
};

}  // namespace

void AreaTrajectory::RasterZigZag(Contours& parts, Contour& path, bool vertical) {
  if (!ComputeZLevels()) {
    path = Contour();
    return;
  }
  // Points into parts, so it holds only as long as that contour array is neither freed nor
  // reallocated.
  outerContour = parts.NumCont > 0 ? &parts.Cont[0] : nullptr;
  Builder b(*this, parts);
  const double z1 = b.z1 = ZLevels[0];
  const int32_t n = parts.NumCont;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = 0; k < parts.Cont[i].NumSegm; ++k) SetLevel(parts.Cont[i].Segm[k], z1);

  // u along the rows, v across them.
  auto U = [vertical](double x, double y) { return vertical ? y : x; };
  auto V = [vertical](double x, double y) { return vertical ? x : y; };
  auto XY = [vertical](double u, double v, double& x, double& y) {
    x = vertical ? v : u;
    y = vertical ? u : v;
  };
  const double scanAngle = vertical ? geometry::kPi / 2 : 0;
  const double rowAngle = vertical ? geometry::kPi / 2 : 0,
               backAngle = vertical ? 3 * geometry::kPi / 2 : geometry::kPi;

  // Scan lines from the box of the outer contour.
  int32_t base = -1;
  for (int32_t i = 0; i < n && base < 0; ++i)
    if (parts.Cont[i].ConType == kExternalBase || parts.Cont[i].ConType == kExternalBaseDivided)
      base = i;
  // Without a base contour the last one gives the box; with no contours at all the box stays
  // empty.
  if (base < 0) base = n - 1;
  Box box = base >= 0 ? BoxOf(parts.Cont[base]) : Box();
  // Only the direction across the rows is trimmed, by 1e-4 at each side, so that the first and
  // last scan lines do not lie exactly on the edge of the box.
  if (vertical) {
    box.xMax -= 100 * 1e-6;
    box.xMin += 100 * 1e-6;
  } else {
    box.yMax -= 100 * 1e-6;
    box.yMin += 100 * 1e-6;
  }
  const double vMin = vertical ? box.xMin : box.yMin, vMax = vertical ? box.xMax : box.yMax;
  const double range = vMax - vMin, s0 = params.StepoverWork;
  int64_t N = 0;
  double s = 0;
  if (std::isfinite(range) && range > 0 && s0 > 0 &&
      range / s0 < static_cast<double>(kMaxScanLines)) {
    // Rounding the count up makes the real step s smaller than the stepover asked for. A range of
    // 50 with a stepover of 6 gives floor(8.33) + 3 = 11 steps of about 4.55, hence 12 scan lines.
    // If the test above fails, N and s stay 0.
    N = static_cast<int64_t>(std::floor(range / s0)) + 3;
    s = range / static_cast<double>(N);
  }

  // The pass segment list: the outer bound, then the islands and run-together passes, each
  // started far outside across the rows.
  double xs = 0, ys = 0;
  if (vertical) {
    xs = box.xMin - 1000 * (box.xMax - box.xMin);
    ys = (box.yMin + box.yMax) / 2;
  } else {
    xs = (box.xMin + box.xMax) / 2;
    ys = box.yMin - 1000 * (box.yMax - box.yMin);
  }
  Contour list;
  int32_t k = -1;
  auto appendPass = [&](Contour c) {
    if (c.NumSegm <= 0) return;
    ++k;
    SetContourStartPoint(c, xs, ys, params.WorkToolDiameter);
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      Segment seg = c.Segm[i];
      // The number of the pass within this list, not its index in parts; the crossing search uses
      // it to tell contours apart.
      seg.Parent = k;
      if (seg.IsCircle()) seg.Rot = -1;
      SetLevel(seg, z1);
      list.AddSegment(seg);
    }
  };
  if (params.MachiningKind != "Boss") {
    for (int32_t i = 0; i < n; ++i) {
      if (parts.Cont[i].ConType != kExternal || parts.Cont[i].NumSegm <= 0) continue;
      Contour clean;
      if (options.removeBacktrack)
        geometry::RemoveBacktrackSegments(parts.Cont[i], clean);
      else
        clean = parts.Cont[i];
      appendPass(clean);
    }
  } else {
    // This changes the member BossOutline itself. A second run finds two arcs and leaves them
    // alone.
    if (BossOutline.NumSegm == 1 && BossOutline.Segm[0].IsCircle()) HalveCircle(BossOutline);
    // The outline is the fallback when the offset fails or returns no contour. Otherwise the rows
    // are bounded by the first grown contour, at 1.05 tool radii: 5.25 for a tool diameter of 10.
    Contour bossPass = BossOutline;
    Contours grown;
    if (BossOutline.NumSegm > 0 &&
        geometry::CreateOffset().RunOffset(BossOutline, RoleText(ContourRole::External),
                                           1.05 * params.WorkToolDiameter / 2, "Single", 1,
                                           grown) &&
        grown.NumCont > 0)
      bossPass = grown.Cont[0];
    appendPass(bossPass);
  }
  for (const char* kind : {kInternal, kIntExt})
    for (int32_t i = 0; i < n; ++i)
      if (parts.Cont[i].ConType == kind) appendPass(parts.Cont[i]);

  // Rows: the crossings of each scan line, paired by the even-odd rule.
  std::vector<Row> rows;
  std::vector<std::pair<double, int32_t>> cross;
  // A scan line through a corner meets both adjoining segments at the same u; counting that twice
  // would upset the even-odd pairing. Duplicates are dropped only within one pass, because two
  // different passes crossing at one point are two real boundaries.
  auto add = [&](double value, int32_t p, bool dedupe) {
    if (dedupe)
      for (const auto& c : cross)
        if (c.second == p && std::abs(c.first - value) < 1e-6) return;
    cross.emplace_back(value, p);
  };
  for (int64_t i = 0; list.NumSegm > 0 && i <= N; ++i) {
    // Multiplying instead of adding s repeatedly keeps rounding from building up, so the line for
    // i = N falls on vMax.
    const double v = vMin + static_cast<double>(i) * s;
    cross.clear();
    double lx = 0, ly = 0;
    XY(vertical ? box.yMin : box.xMin, v, lx, ly);
    for (int32_t j = 0; j < list.NumSegm; ++j) {
      const Segment& g = list.Segm[j];
      const int32_t p = g.Parent;
      if (g.IsCircle() || g.IsArc()) {
        const double cv = V(g.xyCent[0], g.xyCent[1]), R = std::abs(g.R);
        // Skips arcs the scan line misses or touches within 1e-6 of their top or bottom, where the
        // two crossings would run into one.
        if (!(cv - R + 1e-6 < v && v < cv + R - 1e-6)) continue;
        geometry::Point p1, p2;
        if (!geometry::LineCircleIntersection(lx, ly, scanAngle, g.xyCent[0], g.xyCent[1], R, p1,
                                              p2))
          continue;
        for (const auto& q : {p1, p2}) {
          // A full circle always adds both its crossings, which keeps the count even. Arc points
          // must lie in the sweep and may coincide with a neighbour's end, so they are checked for
          // duplicates.
          if (g.IsCircle())
            add(U(q.x, q.y), p, false);
          else if (geometry::PointInArcSweep(g, q.x, q.y))
            add(U(q.x, q.y), p, true);
        }
        continue;
      }
      if (!g.IsLine()) continue;
      const double vb = V(g.xyBeg[0], g.xyBeg[1]), ve = V(g.xyEnd[0], g.xyEnd[1]);
      // Both ends on the same side means no crossing. This also drops segments lying along the
      // scan line, whose neighbours supply the crossings.
      if (geometry::SignWithTolerance(vb - v) == geometry::SignWithTolerance(ve - v)) continue;
      // The segment as a * x + bb * y = c, with the normal (a, bb) at right angles to its
      // direction; the scan line is given in the same form as x = v or y = v.
      const double a = -(g.xyEnd[1] - g.xyBeg[1]), bb = g.xyEnd[0] - g.xyBeg[0];
      const double c = a * g.xyBeg[0] + bb * g.xyBeg[1];
      double x = 0, y = 0;
      const bool found = vertical ? geometry::LineLineIntersection(1, 0, v, a, bb, c, x, y)
                                  : geometry::LineLineIntersection(0, 1, v, a, bb, c, x, y);
      if (found) add(U(x, y), p, true);
    }
    // An odd count cannot be split into inside and outside stretches, so the whole scan line is
    // left out.
    if (cross.size() % 2 != 0 || cross.size() < 2) continue;
    std::vector<double> values;
    for (const auto& c : cross) values.push_back(c.first);
    std::sort(values.begin(), values.end());
    Row row;
    row.v = v;
    // Sorted crossings 0, 10, 14, 30 give the pieces 0 to 10 and 14 to 30; the gap from 10 to 14
    // is an island. Pieces of 1e-5 or less are dropped.
    for (size_t m = 0; m + 1 < values.size(); m += 2) {
      if (!(std::abs(values[m + 1] - values[m]) > 10 * 1e-6)) continue;
      Segment piece;
      piece.SegType = geometry::segtype::kLine;
      XY(values[m], v, piece.xyBeg[0], piece.xyBeg[1]);
      XY(values[m + 1], v, piece.xyEnd[0], piece.xyEnd[1]);
      piece.L = values[m + 1] - values[m];
      piece.Alp = {rowAngle, rowAngle, 0};
      row.pieces.push_back(piece);
    }
    if (row.pieces.empty()) continue;
    row.taken.assign(row.pieces.size(), false);
    rows.push_back(std::move(row));
  }

  // Zones: pieces of consecutive rows chained by boundary links, alternating direction.
  IndexSegments(&list);
  std::vector<Contour> zones;
  // r0 moves on only once all pieces of its row are taken. Each other round takes at least one
  // piece, so the loop ends, and a row split by islands starts several zones.
  for (size_t r0 = 0; r0 < rows.size();) {
    size_t first = rows[r0].pieces.size();
    for (size_t p = 0; p < rows[r0].pieces.size(); ++p)
      if (!rows[r0].taken[p]) {
        first = p;
        break;
      }
    if (first == rows[r0].pieces.size()) {
      ++r0;
      continue;
    }
    Contour zone;
    rows[r0].taken[first] = true;
    Segment last = rows[r0].pieces[first];
    zone.AddSegment(last);
    // Travel direction of the current piece: 1 towards +u, -1 back. Each zone starts with 1.
    int d = 1;
    for (size_t r = r0 + 1; r < rows.size(); ++r) {
      const double pbx = last.xyBeg[0], pby = last.xyBeg[1], pex = last.xyEnd[0],
                   pey = last.xyEnd[1];
      const double lambda = std::hypot(pex - pbx, pey - pby);
      if (lambda <= 0) break;
      const double ux = (pex - pbx) / lambda, uy = (pey - pby) / lambda;
      d = -d;
      Row& row = rows[r];
      size_t chosen = row.pieces.size();
      double best = 1000000;
      for (size_t p = 0; p < row.pieces.size(); ++p) {
        if (row.taken[p]) continue;
        const Segment& c = row.pieces[p];
        // c0 is the end where the candidate would be entered in the new direction, c1 where it
        // would be left.
        const auto& c0 = d == 1 ? c.xyBeg : c.xyEnd;
        const auto& c1 = d == 1 ? c.xyEnd : c.xyBeg;
        double delta = std::hypot(c0[0] - pex, c0[1] - pey);
        const double t0 = (c0[0] - pbx) * ux + (c0[1] - pby) * uy;
        const double t1 = (c1[0] - pbx) * ux + (c1[1] - pby) * uy;
        // Projected on the last piece, a candidate wholly before or beyond it does not overlap,
        // and 10000000 puts it above the starting best. After a piece from 0 to 10, one from 12 to
        // 20 projects to 20 and 12 and is refused, while one from 4 to 14 stays in the running.
        if ((t0 < 0 && t1 < 0) || (t0 > lambda && t1 > lambda)) delta = 10000000;
        if (delta < best) {
          best = delta;
          chosen = p;
        }
      }
      if (chosen == row.pieces.size()) break;
      Segment piece = row.pieces[chosen];
      // Scan lines without pieces are not stored, so the next entry in rows may be two or more
      // steps away; the zone then ends here.
      if (std::abs(V(piece.xyBeg[0], piece.xyBeg[1]) - V(pbx, pby)) > 1.5 * s) break;
      if (d == -1) {
        std::swap(piece.xyBeg, piece.xyEnd);
        piece.Alp[0] = backAngle;
      }
      Contour link;
      if (!BuildBoundaryLink(pex, pey, piece.xyBeg[0], piece.xyBeg[1], scanAngle, list, link))
        break;  // an island blocks every way: the piece begins a later zone
      // Marked only after the link has been found, otherwise a blocked piece would never be cut by
      // a later zone.
      row.taken[chosen] = true;
      for (int32_t i = 0; i < link.NumSegm; ++i) AppendJoined(zone, link.Segm[i]);
      AppendJoined(zone, piece);
      last = piece;
    }
    for (int32_t i = 0; i < zone.NumSegm; ++i) SetLevel(zone.Segm[i], z1);
    zones.push_back(std::move(zone));
  }

  // The index was set on list, which is local to this method, so it is cleared once the last link
  // is built.
  IndexSegments(nullptr);

  // The first level: zone 0, then always the zone whose nearer end is nearest.
  std::vector<bool> placed(zones.size(), false);
  if (!zones.empty()) {
    b.Opening(zones[0].Segm[0].xyBeg[0], zones[0].Segm[0].xyBeg[1]);
    b.Entry(zones[0]);
    b.Append(zones[0], movekind::kFeed, true);
    placed[0] = true;
    while (true) {
      const double ex = b.X(), ey = b.Y();
      double best = 1000000;
      size_t chosen = zones.size();
      bool reverse = false;
      // Both ends of each open zone compete, since a zone can be cut either way; on a tie the
      // earlier zone and its own direction win.
      for (size_t z = 0; z < zones.size(); ++z) {
        if (placed[z]) continue;
        const Contour& c = zones[z];
        const double dFirst = std::hypot(c.Segm[0].xyBeg[0] - ex, c.Segm[0].xyBeg[1] - ey);
        const double dLast =
            std::hypot(c.Segm[c.NumSegm - 1].xyEnd[0] - ex, c.Segm[c.NumSegm - 1].xyEnd[1] - ey);
        if (dFirst < best) {
          best = dFirst;
          chosen = z;
          reverse = false;
        }
        if (dLast < best) {
          best = dLast;
          chosen = z;
          reverse = true;
        }
      }
      if (chosen == zones.size() || best >= 999999) break;
      Contour& zone = zones[chosen];
      // Must come before Reach, which heads for the start of the zone's first segment. Reach feeds
      // straight there if no contour is crossed and the way is at most two tool diameters, and
      // lifts otherwise.
      if (reverse) geometry::ReverseContour(zone);
      placed[chosen] = true;
      b.Reach(zone, Builder::Link::Tested);
      b.Append(zone, movekind::kFeed, true);
    }
  }

  // The contour passes after the rows.
  for (int32_t i = 0; i < n; ++i) {
    Contour& c = parts.Cont[i];
    // TakePart means done with: the base contours are marked at once because they are never cut,
    // and all other passes are reset to open.
    c.TakePart = c.ConType == kExternalBase || c.ConType == kExternalBaseDivided ||
                 c.ConType == kInternalBase;
    // Has to wait until the rows are built, as the segment list takes kExternal passes and would
    // otherwise include the divided ones; the loop below then cuts both alike.
    if (c.ConType == kDivided) c.ConType = kExternal;
  }
  const std::string& area = params.MachiningKind;
  auto cut = [&](int32_t i, Builder::Link link) {
    // CutPass sets TakePart even when it returns an empty contour for a dropped or open pass,
    // which is what lets the loops below come to an end.
    const Contour copy = b.CutPass(i, link);
    b.Exit(copy, area);
    return copy;
  };
  auto firstPoint = [&](int32_t i, double& x, double& y) {
    if (parts.Cont[i].NumSegm <= 0) return false;
    x = parts.Cont[i].Segm[0].xyBeg[0];
    y = parts.Cont[i].Segm[0].xyBeg[1];
    return true;
  };
  // Cuts the open finish passes that start inside the given island pass. The Direct link feeds
  // straight across at any length unless a contour is in the way.
  auto finishPassesOf = [&](const Contour& island) {
    for (int32_t f = 0; f < n; ++f) {
      double x = 0, y = 0;
      if (!parts.Cont[f].TakePart && parts.Cont[f].ConType == kInternalFinish &&
          firstPoint(f, x, y) && geometry::PointInside(island, x, y) == 1)
        cut(f, Builder::Link::Direct);
    }
  };
  bool firstExternal = true;
  while (true) {
    int32_t current = -1;
    bool passedOver = false;
    for (int32_t i = 0; i < n && current < 0; ++i) {
      Contour& c = parts.Cont[i];
      if (c.TakePart || c.ConType != kExternal) continue;
      // Round a boss the outer passes are marked done without being cut here, yet each still
      // serves as the region whose island passes are gathered below.
      if (area == "Boss") {
        c.TakePart = true;
        current = i;
        // The first outer pass must hold the tool's present position, unless nothing has been cut
        // yet; later ones follow in index order.
        passedOver = true;
      } else if (!firstExternal || b.moves.empty() || geometry::PointInside(c, b.X(), b.Y()) >= 0) {
        current = i;
      }
    }
    if (current < 0) break;
    if (!passedOver) {
      firstExternal = false;
      cut(current, Builder::Link::Tested);
      // At most one finish pass follows, chosen by where the tool stands after the exit of the
      // pass just cut.
      for (int32_t f = 0; f < n; ++f)
        if (!parts.Cont[f].TakePart && parts.Cont[f].ConType == kExternalFinish &&
            geometry::PointInside(parts.Cont[f], b.X(), b.Y()) == 1) {
          cut(f, Builder::Link::Tested);
          break;
        }
    }
    // Island passes starting inside the current outer pass are cut before the next outer pass is
    // sought, each followed by its own finish passes.
    for (int32_t i = 0; i < n; ++i) {
      double x = 0, y = 0;
      if (parts.Cont[i].TakePart || parts.Cont[i].ConType != kInternal || !firstPoint(i, x, y) ||
          geometry::PointInside(parts.Cont[current], x, y) != 1)
        continue;
      finishPassesOf(cut(i, Builder::Link::Tested));
    }
  }
  // Picks up island passes that lay in none of the outer passes.
  for (int32_t i = 0; i < n; ++i)
    if (!parts.Cont[i].TakePart && parts.Cont[i].ConType == kInternal)
      finishPassesOf(cut(i, Builder::Link::Tested));
  // The finish passes no island claimed come first, then the run-together passes.
  for (const char* kind : {kInternalFinish, kIntExt})
    for (int32_t i = 0; i < n; ++i)
      if (!parts.Cont[i].TakePart && parts.Cont[i].ConType == kind) cut(i, Builder::Link::Tested);

  FinishLevels(b.moves, path);
}

}  // namespace sidemill
