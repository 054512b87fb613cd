// The spiral toolpath: the offset passes cut themselves, from the innermost outwards along
// their chains, then the finish passes, the island passes and the run-together passes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "AreaPaths.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "FaultPoint.h"
#include "PointIntoContour.h"
#include "RunCleanup.h"
#include "TrajectoryBuilder.h"
#include "TrajectoryDetail.h"

namespace sidemill {

using geometry::Segment;
using namespace traj;
using namespace geometry::contype;

// ---- The shared working state --------------------------------------------------------------

AreaTrajectory::Builder::Builder(AreaTrajectory& owner, Contours& passes)
    : t(owner), parts(passes) {}

double AreaTrajectory::Builder::X() const {
  return moves.empty() ? 0 : moves.back().xyEnd[0];
}
double AreaTrajectory::Builder::Y() const {
  return moves.empty() ? 0 : moves.back().xyEnd[1];
}
double AreaTrajectory::Builder::Z() const {
  return moves.empty() ? 0 : moves.back().xyEnd[2];
}

void AreaTrajectory::Builder::Append(const Contour& list, int16_t kind, bool atLevel) {
  for (int32_t i = 0; i < list.NumSegm; ++i) {
    Segment s = list.Segm[i];
    s.UpDown = kind;
    if (atLevel) SetLevel(s, z1);
    moves.push_back(s);
  }
}

void AreaTrajectory::Builder::AppendAsIs(const Contour& list) {
  for (int32_t i = 0; i < list.NumSegm; ++i) moves.push_back(list.Segm[i]);
}

void AreaTrajectory::Builder::Opening(double xe, double ye) {
  const double zr = t.params.WorkRapidZ;
  moves.push_back(MakeLine(0, 0, 0, 0, 0, zr, movekind::kRapid));
  moves.push_back(MakeLine(0, 0, zr, xe, ye, zr, movekind::kRapid));
  moves.push_back(MakeLine(xe, ye, zr, xe, ye, t.params.WorkClearZ, movekind::kRapid));
}

void AreaTrajectory::Builder::Entry(const Contour& c) {
  Contour entry;
  t.EntryMoves(c, t.params.WorkClearZ, z1, entry);
  AppendAsIs(entry);
}

void AreaTrajectory::Builder::LiftTo(const Contour& c) {
  Contour lift;
  t.MakeLiftLink(X(), Y(), c.Segm[0].xyBeg[0], c.Segm[0].xyBeg[1], Z(), t.params.WorkClearZ, lift);
  AppendAsIs(lift);
  Entry(c);
}

void AreaTrajectory::Builder::Reach(const Contour& c, Link link) {
  const double sx = c.Segm[0].xyBeg[0], sy = c.Segm[0].xyBeg[1];
  if (moves.empty()) {
    Opening(sx, sy);
    Entry(c);
    return;
  }
  double length = 0;
  const bool crosses = t.LinkCrossesContours(X(), Y(), sx, sy, length);
  const double twoD = 2 * t.params.WorkToolDiameter;
  const bool straight =
      !crosses && (link == Link::Direct || (link == Link::Spiral && length < twoD) ||
                   (link == Link::Tested && length <= twoD));
  if (straight)
    moves.push_back(MakeLine(X(), Y(), z1, sx, sy, z1, movekind::kFeed));
  else
    LiftTo(c);
}

Contour AreaTrajectory::Builder::CutPass(int32_t i, Link link) {
  Contour c = parts.Cont[i];
  parts.Cont[i].TakePart = true;
  if (t.Dropped(i)) return Contour();
  // A pass that does not close cannot be cut around: it is passed over, and kept in
  // UncutPasses for the engine to answer. The closure test is a step of its own for the
  // fault points, as no sound drawing gives an open offset pass to prove the answer with.
  if (c.NumSegm <= 0) return Contour();
  if (!geometry::IsContourClosed(c) || com::Fault("pass closure")) {
    t.UncutPasses.push_back(i);
    return Contour();
  }
  SetContourStartPoint(c, X(), Y(), t.params.WorkToolDiameter);
  geometry::MergeCollinearSegments(c, 1e-4, geometry::MergeForm::LinesOnly);
  Reach(c, link);
  Append(c, movekind::kFeed, true);
  return c;
}

Contour AreaTrajectory::Builder::CutPassFromOutside(int32_t i) {
  Contour c = parts.Cont[i];
  if (t.Dropped(i) || c.NumSegm <= 0 || !geometry::IsContourClosed(c) || !moves.empty())
    return CutPass(i, Link::Spiral);
  SetContourStartPoint(c, X(), Y(), t.params.WorkToolDiameter);
  geometry::MergeCollinearSegments(c, 1e-4, geometry::MergeForm::LinesOnly);
  // The exit an outer pass round a boss would take from here leads out beyond the stock.
  Contour probe = c, out;
  probe.ConType = geometry::RoleText(geometry::ContourRole::External);
  t.PassExitMoves(probe, out, "Boss");
  if (out.NumSegm <= 0 || !out.Segm[out.NumSegm - 1].IsArc()) return CutPass(i, Link::Spiral);
  // The exit arc leaves along the pass's direction there; its mirror across the normal
  // comes in along it.
  const Segment exit = WidenBeyondOuter(out.Segm[out.NumSegm - 1]);
  const double kx = exit.xyBeg[0], ky = exit.xyBeg[1], cx = exit.xyCent[0], cy = exit.xyCent[1];
  const double tx = std::cos(exit.Alp[0]), ty = std::sin(exit.Alp[0]), r = exit.R;
  Segment lead = exit;
  lead.xyBeg = {cx - r * tx, cy - r * ty, exit.xyBeg[2]};
  lead.xyEnd = exit.xyBeg;
  geometry::ArcMidPoint(cx, cy, lead.xyBeg[0], lead.xyBeg[1], kx, ky, r, lead.Rot, lead.xyMid[0],
                        lead.xyMid[1]);
  geometry::ArcEndTangents(lead.xyBeg[0], lead.xyBeg[1], kx, ky, cx, cy, r, lead.Rot, lead.Alp[0],
                           lead.Alp[1]);
  SetContourStartPoint(c, kx, ky, t.params.WorkToolDiameter);
  parts.Cont[i].TakePart = true;
  const Contour in = OneSegment(lead);
  Opening(lead.xyBeg[0], lead.xyBeg[1]);
  Entry(in);
  Append(in, movekind::kFeed, true);
  Append(c, movekind::kFeed, true);
  return c;
}

Segment AreaTrajectory::Builder::WidenBeyondOuter(const Segment& exit) const {
  if (!t.outerContour || !exit.IsArc() || !(exit.R > 0)) return exit;
  const double kx = exit.xyBeg[0], ky = exit.xyBeg[1];
  const double tx = std::cos(exit.Alp[0]), ty = std::sin(exit.Alp[0]);
  const double nx = (exit.xyCent[0] - kx) / exit.R, ny = (exit.xyCent[1] - ky) / exit.R;
  double beyond = std::numeric_limits<double>::infinity();
  for (int32_t k = 0; k < t.outerContour->NumSegm; ++k)
    beyond = std::min(beyond, DistanceToPassSegment(t.outerContour->Segm[k], kx, ky));
  // A quarter of the tool's diameter clear of the stock: the tool comes down in air.
  const double D = t.params.WorkToolDiameter, r = beyond + D / 2 + D / 4;
  if (!std::isfinite(r) || r <= exit.R || t.InIslandLimit(kx + r * (nx + tx), ky + r * (ny + ty)) ||
      t.InIslandLimit(kx + r * (nx - tx), ky + r * (ny - ty)))
    return exit;
  Segment wide = exit;
  wide.R = r;
  wide.xyCent = {kx + r * nx, ky + r * ny, exit.xyCent[2]};
  wide.xyEnd = {wide.xyCent[0] + r * tx, wide.xyCent[1] + r * ty, exit.xyEnd[2]};
  geometry::ArcMidPoint(wide.xyCent[0], wide.xyCent[1], kx, ky, wide.xyEnd[0], wide.xyEnd[1], r,
                        wide.Rot, wide.xyMid[0], wide.xyMid[1]);
  geometry::ArcEndTangents(kx, ky, wide.xyEnd[0], wide.xyEnd[1], wide.xyCent[0], wide.xyCent[1], r,
                           wide.Rot, wide.Alp[0], wide.Alp[1]);
  return wide;
}

void AreaTrajectory::Builder::Exit(const Contour& cut, const std::string& areaKind,
                                   bool beyondOuter) {
  Contour out;
  t.PassExitMoves(cut, out, areaKind);
  if (beyondOuter && out.NumSegm > 0)
    out.Segm[out.NumSegm - 1] = WidenBeyondOuter(out.Segm[out.NumSegm - 1]);
  Append(out, movekind::kFeed, true);
}

// ---- The spiral ------------------------------------------------------------------------------

namespace {

bool IsOneOf(const std::string& k, std::initializer_list<const char*> kinds) {
  for (const char* s : kinds)
    if (k == s) return true;
  return false;
}

// Reverses one move in place (ends swapped, tangents turned, an arc's direction flipped).
void ReverseMove(Segment& s) {
  std::swap(s.xyBeg, s.xyEnd);
  auto turn = [](double a) {
    a += geometry::kPi;
    return a > 2 * geometry::kPi ? a - 2 * geometry::kPi : a;
  };
  if (s.IsArc()) {
    const double a0 = s.Alp[0], a1 = s.Alp[1];
    s.Alp[0] = turn(a1);
    s.Alp[1] = turn(a0);
    s.Rot = static_cast<int16_t>(-s.Rot);
  } else {
    const double a0 = turn(s.Alp[0]);
    s.Alp[0] = a0;
    s.Alp[1] = a0;
  }
}

}  // namespace

void AreaTrajectory::SpiralTrajectory(Contours& parts, Contour& path) {
  if (!ComputeZLevels()) {
    path = Contour();
    return;
  }
  outerContour = parts.NumCont > 0 ? &parts.Cont[0] : nullptr;
  Builder b(*this, parts);
  b.z1 = ZLevels[0];
  const std::string& area = params.MachiningKind;
  const int32_t n = parts.NumCont;
  for (int32_t i = 0; i < n; ++i) parts.Cont[i].TakePart = false;
  auto kind = [&](int32_t i) -> const std::string& { return parts.Cont[i].ConType; };
  auto valid = [&](int32_t i) { return i >= 0 && i < n; };
  auto uncut = [&](int32_t i) { return !parts.Cont[i].TakePart; };
  auto highestUncut = [&](std::initializer_list<const char*> kinds) {
    for (int32_t i = n - 1; i >= 0; --i)
      if (uncut(i) && IsOneOf(kind(i), kinds)) return i;
    return int32_t{-1};
  };
  auto uncutLastExists = [&] { return highestUncut({kLast}) >= 0; };
  auto firstPoint = [&](int32_t i, double& x, double& y) {
    if (parts.Cont[i].NumSegm <= 0) return false;
    x = parts.Cont[i].Segm[0].xyBeg[0];
    y = parts.Cont[i].Segm[0].xyBeg[1];
    return true;
  };
  // An uncut "Last" of another branch of the dividing pass p.
  auto otherBranch = [&](int32_t p) {
    for (int32_t k = n - 1; k > p; --k) {
      double x = 0, y = 0;
      if (uncut(k) && kind(k) == kLast && parts.Cont[k].ParentIndex >= p && firstPoint(k, x, y) &&
          geometry::PointInside(parts.Cont[p], x, y) == 1)
        return true;
    }
    return false;
  };
  // The last pass cut and whether its exit was cut after it: a pass that went leaves the
  // tool at the end of the one before.
  Contour lastCut;
  bool lastLeft = false;
  auto cutCopy = [&](int32_t i) {
    Contour cut = b.CutPass(i, Builder::Link::Spiral);
    if (cut.NumSegm > 0) {
      lastCut = cut;
      lastLeft = false;
    }
    return cut;
  };
  auto exitAfter = [&](const Contour& cut) {
    if (cut.NumSegm > 0) {
      b.Exit(cut, area);
      lastLeft = true;
    } else if (lastCut.NumSegm > 0 && !lastLeft) {
      // The outer pass that went would have left the stock; its exit, run backwards round
      // a boss, is the way in.
      b.Exit(lastCut, area, area == "Boss");
      lastLeft = true;
    }
  };
  int32_t J = 0;

  // Phase 1: the innermost passes and the walk outwards.
  {
    enum class Step { PickLast, Walk, Done } step = Step::PickLast;
    for (int64_t guard = 0; step != Step::Done && guard < 8 * int64_t{n} + 16; ++guard) {
      if (step == Step::PickLast) {
        const int32_t last = highestUncut({kLast});
        if (last >= 0) {
          cutCopy(last);
          J = last;
          step = Step::Walk;
          continue;
        }
        const int32_t ext = highestUncut({kExternal, kDivided});
        if (ext >= 0) {
          parts.Cont[ext].ConType = kLast;
          continue;
        }
        step =
            (valid(J) && kind(J) == kDivided && parts.Cont[J].TakePart) ? Step::Walk : Step::Done;
        if (step == Step::Walk && !valid(parts.Cont[J].ParentIndex)) step = Step::Done;
        continue;
      }
      // The walk from pass J towards the wall.
      const int32_t p = parts.Cont[J].ParentIndex;
      // A pass joined from others has no parent to follow: the other innermost passes are
      // still cut before the walk gives way to the finish passes.
      if (!valid(p)) {
        step = uncutLastExists() || highestUncut({kExternal, kDivided}) >= 0 ? Step::PickLast
                                                                             : Step::Done;
        continue;
      }
      if ((kind(p) == kDivided || kind(p) == kExternalBaseDivided) && otherBranch(p)) {
        step = Step::PickLast;
        continue;
      }
      if (kind(p) == kExternalFinish || kind(p) == kExternalBaseDivided) {
        step = uncutLastExists() ? Step::PickLast : Step::Done;
        continue;
      }
      if ((kind(p) == kExternal || kind(p) == kDivided) && uncut(p)) {
        const Contour cut = cutCopy(p);
        const int32_t pp = parts.Cont[p].ParentIndex;
        if (valid(pp) && (kind(pp) == kExternalBase || kind(pp) == kExternalBaseDivided))
          exitAfter(cut);
        J = p;
        if (kind(J) == kDivided) {
          const int32_t q = parts.Cont[J].ParentIndex;
          if (valid(q) && otherBranch(q)) step = Step::PickLast;
        }
        continue;
      }
      step = uncutLastExists() ? Step::PickLast : Step::Done;
    }
  }

  // Phase 2: the outer finish passes.
  for (int32_t i = 0; i < n; ++i) {
    if (kind(i) != kExternalFinish || !uncut(i)) continue;
    const Contour cut = cutCopy(i);
    J = i;
    exitAfter(cut);
  }

  if (area == "Boss") ReverseBossPath(b);

  // Phase 3: island passes, from the farthest towards each island.
  auto islandKind = [&](int32_t i) {
    return IsOneOf(kind(i), {kInternal, kInternalFinish, kInternalDivided});
  };
  auto nextToIsland = [&](int32_t i) {
    const int32_t p = parts.Cont[i].ParentIndex;
    return valid(p) && kind(p) == kInternalBase;
  };
  // Round a boss whose outer passes all went, the first island pass is entered from outside.
  const bool outerWent =
      std::find(DroppedPasses.begin(), DroppedPasses.end(), true) != DroppedPasses.end();
  auto cutIsland = [&](int32_t i) {
    return area == "Boss" && outerWent && b.moves.empty() ? b.CutPassFromOutside(i) : cutCopy(i);
  };
  for (int64_t guard = 0; guard < int64_t{n} + 1; ++guard) {
    const int32_t i = highestUncut({kInternal, kInternalFinish, kInternalDivided});
    if (i < 0) break;
    Contour cut = cutIsland(i);
    J = i;
    if (nextToIsland(i)) b.Exit(cut, area);
    int32_t p = parts.Cont[J].ParentIndex;
    while (p > 0 && valid(p) && islandKind(p) && uncut(p)) {
      cut = cutIsland(p);
      J = p;
      if (nextToIsland(p)) b.Exit(cut, area);
      p = parts.Cont[p].ParentIndex;
    }
  }

  // Phase 4: passes where island and outer offsets have run together.
  for (int64_t guard = 0; guard < int64_t{n} + 1; ++guard) {
    const int32_t i = highestUncut({kLastInt});
    if (i < 0) break;
    Contour cut = cutCopy(i);
    J = i;
    for (int64_t walk = 0; walk < int64_t{n} + 1; ++walk) {
      const int32_t p = parts.Cont[J].ParentIndex;
      if (p < 1 || !valid(p)) break;
      if (kind(p) == kInternalBase || kind(p) == kInternalDivided) {
        b.Exit(cut, "Pocket");
        break;
      }
      cut = cutCopy(p);
      J = p;
    }
  }

  FinishLevels(b.moves, path);
}

void AreaTrajectory::ReverseBossPath(Builder& b) {
  std::vector<Segment>& T = b.moves;
  const double z1 = b.z1;
  size_t f = T.size();
  for (size_t i = 0; i < T.size(); ++i)
    if (T[i].UpDown == movekind::kFeed && std::abs(T[i].xyBeg[2] - z1) < 1e-6 &&
        std::abs(T[i].xyEnd[2] - z1) < 1e-6) {
      f = i;
      break;
    }
  if (f == T.size()) return;
  const double zr = params.WorkRapidZ, zc = params.WorkClearZ;
  const double xL = T.back().xyEnd[0], yL = T.back().xyEnd[1];
  std::vector<Segment> N;
  N.push_back(MakeLine(0, 0, 0, 0, 0, zr, movekind::kRapid));
  N.push_back(MakeLine(0, 0, zr, xL, yL, zr, movekind::kRapid));
  N.push_back(MakeLine(xL, yL, zr, xL, yL, zc, movekind::kRapid));
  N.push_back(MakeLine(xL, yL, zc, xL, yL, z1, movekind::kPlunge));
  const bool zigzag = params.WorkEntryCode == "ZigZag";
  for (size_t i = T.size(); i-- > f;) {
    Segment M = T[i];
    if (zigzag && M.UpDown == movekind::kPlunge) {
      if (M.xyBeg[2] - M.xyEnd[2] > 1e-6) {
        if (std::abs(M.xyEnd[2] - z1) >= 1e-6) continue;
        M.xyBeg = {M.xyEnd[0], M.xyEnd[1], zc};
      }
      if (M.xyEnd[2] - M.xyBeg[2] > 1e-6) {
        if (i == 0) continue;
        Contour R = OneSegment(T[i - 1]);
        geometry::ReverseContour(R);
        Contour entry;
        EntryMoves(R, zc, z1, entry);
        for (int32_t k = 0; k < entry.NumSegm; ++k) N.push_back(entry.Segm[k]);
        continue;
      }
    }
    ReverseMove(M);
    N.push_back(M);
  }
  T = std::move(N);
}

}  // namespace sidemill
