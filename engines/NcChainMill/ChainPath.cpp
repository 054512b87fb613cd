#include "ChainPath.h"

#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "ContourSelfIntersects.h"
#include "CreateOffset.h"
#include "Levels.h"
#include "RunCleanup.h"

using geometry::ContourRole;
using geometry::RoleText;

namespace chainmill {

namespace contype = geometry::contype;

using geometry::Contour;
using geometry::Segment;
using geometry::kPi;

namespace {

constexpr double kNoOffset = 1e-4;   // a distance this small is no offset
constexpr double kClearance = 1e-6;  // how much nearer than its pass a move may come
constexpr int kSamples = 64;         // points per move in the distance tests

void SetZ(Segment& s, double z) {
  s.xyBeg[2] = s.xyEnd[2] = s.xyCent[2] = s.xyMid[2] = z;
}

// The signed sweep of an arc from its start to its end in its direction (a closed arc is a
// whole turn).
double Sweep(const Segment& s) {
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  double t = s.Rot >= 0 ? a1 - a0 : a0 - a1;
  while (t <= 1e-12) t += 2 * kPi;
  return s.Rot >= 0 ? t : -t;
}

// The point at fraction f along a line or arc.
void PointAt(const Segment& s, double f, double& x, double& y) {
  if (s.IsArc() || s.IsCircle()) {
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    const double a = a0 + f * (s.IsCircle() ? 2 * kPi : Sweep(s));
    x = s.xyCent[0] + s.R * std::cos(a);
    y = s.xyCent[1] + s.R * std::sin(a);
    return;
  }
  x = s.xyBeg[0] + f * (s.xyEnd[0] - s.xyBeg[0]);
  y = s.xyBeg[1] + f * (s.xyEnd[1] - s.xyBeg[1]);
}

// True when every point of the move lies at least `d` - kClearance from the contour.
bool KeepsDistance(const Segment& s, const Contour& c, double d) {
  for (int i = 0; i <= kSamples; ++i) {
    double x = 0, y = 0;
    PointAt(s, static_cast<double>(i) / kSamples, x, y);
    if (DistanceToContour(c, x, y) < d - kClearance) return false;
  }
  return true;
}

// Arcs of an offset result turn the way their mid point says; the main pass also gets its
// end tangents again.
void RefreshArcs(Contour& c, bool tangents) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    Segment& s = c.Segm[i];
    if (!s.IsArc()) continue;
    s.Rot = geometry::ArcDirectionSign(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1], s.xyCent[0],
                                       s.xyCent[1], s.R);
    if (tangents)
      geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0],
                               s.xyCent[1], s.R, s.Rot, s.Alp[0], s.Alp[1]);
  }
}

// Shortens the last segment at its end by 1e-4, so that a self-crossing contour is open.
void OpenAtEnd(Contour& c) {
  Segment& s = c.Segm[c.NumSegm - 1];
  if (s.IsLine()) {
    s.L -= 1e-4;
    s.xyEnd[0] = s.xyBeg[0] + s.L * std::cos(s.Alp[0]);
    s.xyEnd[1] = s.xyBeg[1] + s.L * std::sin(s.Alp[0]);
  } else if (s.IsArc()) {
    const double qx = s.xyEnd[0] - 1e-4 * std::cos(s.Alp[1]);
    const double qy = s.xyEnd[1] - 1e-4 * std::sin(s.Alp[1]);
    const double dx = qx - s.xyCent[0], dy = qy - s.xyCent[1];
    const double len = std::hypot(dx, dy);
    if (len <= 0) return;
    s.xyEnd[0] = s.xyCent[0] + dx * s.R / len;
    s.xyEnd[1] = s.xyCent[1] + dy * s.R / len;
    geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0],
                             s.xyCent[1], s.R, s.Rot, s.Alp[0], s.Alp[1]);
  }
}

}  // namespace

double DistanceToSegment(const Segment& s, double x, double y) {
  if (s.IsArc() || s.IsCircle()) {
    const double toCentre = std::hypot(x - s.xyCent[0], y - s.xyCent[1]);
    if (s.IsCircle() || geometry::PointInArcSweep(s, x, y)) return std::abs(toCentre - s.R);
    return std::min(std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]),
                    std::hypot(x - s.xyEnd[0], y - s.xyEnd[1]));
  }
  const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - s.xyBeg[0]) * dx + (y - s.xyBeg[1]) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (s.xyBeg[0] + t * dx), y - (s.xyBeg[1] + t * dy));
}

double DistanceToContour(const Contour& c, double x, double y) {
  double d = INFINITY;
  for (int32_t i = 0; i < c.NumSegm; ++i) d = std::min(d, DistanceToSegment(c.Segm[i], x, y));
  return d;
}

bool MakeCAMOperation::RunMakeOperation(Contour& ContRes, bool& MakeOffset, Contour& Traj) {
  rampRefused_ = false;
  lostPiece_.clear();
  passContours_.Clear();
  if (ContRes.NumSegm <= 0 || static_cast<size_t>(ContRes.NumSegm) > ContRes.Segm.size())
    return false;
  MakeOffset = state_.OffsetDirection != "None" && !state_.OffsetDirection.empty();
  const auto& first = ContRes.Segm[0];
  const auto& last = ContRes.Segm[ContRes.NumSegm - 1];
  bool closed = std::abs(first.xyBeg[0] - last.xyEnd[0]) < 1e-6 &&
                std::abs(first.xyBeg[1] - last.xyEnd[1]) < 1e-6;
  if (MakeOffset && closed) {
    if (geometry::ContourSelfIntersects(ContRes)) {
      OpenAtEnd(ContRes);
      closed = false;
    }
  }
  state_.ContourClosed = closed;
  contour_ = &ContRes;
  passDistance_ = finishDistance_ = 0;
  if (!MakeOffset) {
    passContours_.AddContour(ContRes);
    return AssembleChainPath(ContRes, Contour(), Traj);
  }

  // The side: a closed contour is turned counter-clockwise and offset into or out of the
  // region; an open chain to the right of its travel for "External", else to the left.
  bool reversed = false;
  std::string side = state_.OffsetDirection;
  Contour work = ContRes;
  int passSide = 1;  // the side the passes lie on, in their own direction of travel
  if (closed) {
    if (geometry::ContourOrientation(ContRes) == -1) {
      geometry::ReverseContour(ContRes);
      reversed = true;
    }
    const bool inside = state_.OffsetDirection == "Internal";
    ContRes.ConType =
        inside ? RoleText(ContourRole::ExternalBase) : RoleText(ContourRole::InternalBase);
    side = inside ? RoleText(ContourRole::Internal) : RoleText(ContourRole::External);
    passSide = (inside ? 1 : -1) * (reversed ? -1 : 1);
    work = ContRes;
  } else {
    work.ClickDirection = state_.OffsetDirection == "External" ? -1 : 1;
    passSide = work.ClickDirection;
  }

  // Every piece an offset comes out in is a pass of its own; a piece with nothing in it
  // cannot be machined, and the operation fails rather than cut the others alone.
  geometry::CreateOffset offsetter;
  auto passesAt = [&](double d, bool tangents, std::vector<Contour>& passes, double& distance) {
    std::vector<Contour> pieces;
    int s = -1;
    if (std::abs(d) <= kNoOffset) {
      pieces.push_back(ContRes);
      distance = 0;
    } else {
      geometry::Contours result;
      if (!offsetter.RunOffset(work, side, d, "Single", state_.LineLineFillet, result) ||
          result.NumCont < 1)
        return false;
      for (int32_t k = 0; k < result.NumCont; ++k) {
        if (result.Cont[k].NumSegm < 1) {
          lostPiece_ = PieceText(k, result.NumCont) + " has no segment";
          return false;
        }
        pieces.push_back(result.Cont[k]);
        RefreshArcs(pieces.back(), tangents);
      }
      distance = std::abs(d);
      s = passSide;
    }
    for (Contour& pass : pieces) {
      passContours_.AddContour(pass);
      if (closed && reversed) geometry::ReverseContour(pass);
      if (state_.EntryKind == "Arc") AddLeadArcs(ContRes, pass, s, distance);
    }
    passes = std::move(pieces);
    return true;
  };

  std::vector<Contour> mains, finishes;
  const double d = state_.OffsetAmount + state_.FinishThickness;
  if (std::abs(d) <= kNoOffset) state_.FinishPass = false;
  if (!passesAt(d, true, mains, passDistance_)) return false;
  if (state_.FinishPass && !passesAt(state_.OffsetAmount, false, finishes, finishDistance_))
    return false;
  if (mains.size() == 1 && finishes.size() <= 1)
    return AssembleChainPath(mains[0], finishes.empty() ? Contour() : finishes[0], Traj);
  return AssemblePieces(mains, finishes, Traj);
}

std::string MakeCAMOperation::PieceText(size_t k, size_t count) {
  return "piece " + std::to_string(k + 1) + " of the " + std::to_string(count) +
         " the offset comes out in";
}

bool MakeCAMOperation::AssemblePieces(const std::vector<Contour>& mains,
                                      const std::vector<Contour>& finishes, Contour& Traj) {
  Traj.ClearSegments();
  Contour out;
  // Each piece is cut level by level on its own, from the rapid plane back to it; the
  // finish passes follow once every main pass is cut.
  const double mainDistance = passDistance_;
  auto append = [&](const Contour& pass, double distance, size_t k, size_t count) {
    Contour piece;
    passDistance_ = distance;
    const bool made = AssembleChainPath(pass, Contour(), piece);
    passDistance_ = mainDistance;
    if (!made || piece.NumSegm < 1) {
      if (lostPiece_.empty())
        lostPiece_ = PieceText(k, count) + (rampRefused_ ? " leaves no room for its ramp" : " cannot be machined");
      return false;
    }
    if (out.NumSegm > 0) {
      const Segment& end = out.Segm[static_cast<size_t>(out.NumSegm - 1)];
      const Segment& start = piece.Segm[0];
      out.AddSegment(enginekit::MoveLine(end.xyEnd[0], end.xyEnd[1], end.xyEnd[2], start.xyBeg[0],
                                         start.xyBeg[1], start.xyBeg[2], 0));
    }
    for (int32_t i = 0; i < piece.NumSegm; ++i) out.AddSegment(piece.Segm[static_cast<size_t>(i)]);
    return true;
  };
  for (size_t k = 0; k < mains.size(); ++k)
    if (!append(mains[k], mainDistance, k, mains.size())) return false;
  for (size_t k = 0; k < finishes.size(); ++k) {
    Contour finish = finishes[k];
    if (state_.FinishKind == "ReverseToolPath") geometry::ReverseContour(finish);
    if (!append(finish, finishDistance_, k, finishes.size())) return false;
  }
  Traj = std::move(out);
  return true;
}

void MakeCAMOperation::AddLeadArcs(const Contour& cont, Contour& path, int s, double distance) {
  const double D = state_.ToolDiameter;
  if (path.NumSegm < 1 || !(D > 1e-6)) return;
  const double r = 1.1 * D / 2;
  const bool guard = distance > kNoOffset;
  const Segment& head = path.Segm[0];
  const double px = head.xyBeg[0], py = head.xyBeg[1], beta = head.Alp[0];
  double tx = std::cos(beta), ty = std::sin(beta);
  double cx = px - s * r * ty, cy = py + s * r * tx;
  const auto rot = static_cast<int16_t>(s);
  const Segment in = geometry::ArcSegment(cx - r * tx, cy - r * ty, px, py, cx, cy, r, rot);
  const Segment& tail = path.Segm[path.NumSegm - 1];
  const double ex = tail.xyEnd[0], ey = tail.xyEnd[1];
  const double gamma = tail.IsLine() ? tail.Alp[0] : tail.Alp[1];
  tx = std::cos(gamma);
  ty = std::sin(gamma);
  cx = ex - s * r * ty;
  cy = ey + s * r * tx;
  const Segment out = geometry::ArcSegment(ex, ey, cx + r * tx, cy + r * ty, cx, cy, r, rot);
  if (!guard || KeepsDistance(in, cont, distance)) {
    path.Segm.insert(path.Segm.begin(), in);
    ++path.NumSegm;
  }
  if (!guard || KeepsDistance(out, cont, distance)) path.AddSegment(out);
}

bool MakeCAMOperation::Entry(const Contour& pass, double z0, bool plunge, Contour& out) {
  out.ClearSegments();
  const Segment& head = pass.Segm[0];
  const double px = head.xyBeg[0], py = head.xyBeg[1], zc = state_.ClearPlaneHeight;
  if (!plunge) {
    switch (enginekit::AppendRampLegs(px, py, head.Alp[0], state_.ToolDiameter, zc, z0, out)) {
      case enginekit::RampLegs::Made:
        return true;
      case enginekit::RampLegs::TooMany:
        rampRefused_ = true;
        return false;
    }
  }
  out.AddSegment(enginekit::MoveLine(px, py, zc, px, py, z0, 2));
  return true;
}

void MakeCAMOperation::MergeContinuingSegments(Contour& list) {
  geometry::MergeContinuingSegments(list);
}

bool MakeCAMOperation::AssembleChainPath(Contour main, Contour finish, Contour& Traj) {
  Traj.ClearSegments();
  if (main.NumSegm < 1 || state_.ZLevels.empty()) return false;
  const double zr = state_.RapidZPlane, zc = state_.ClearPlaneHeight;
  const double z0 = state_.ZLevels.front();
  const bool hasFinish = finish.NumSegm > 0;
  if (hasFinish && state_.FinishKind == "ReverseToolPath") geometry::ReverseContour(finish);

  // Whether a ramp may enter a pass: its forward leg keeps the pass's distance from the
  // contour, or, on the contour itself, runs along a first line at least D long.
  const double D = state_.ToolDiameter;
  auto rampFits = [&](const Contour& pass, double distance) {
    if (state_.EntryKind != "ZigZag" || !(D > 1e-6) || !contour_) return false;
    const Segment& head = pass.Segm[0];
    if (distance > kNoOffset) {
      const Segment leg = enginekit::MoveLine(head.xyBeg[0], head.xyBeg[1], 0,
                                              head.xyBeg[0] + D * std::cos(head.Alp[0]),
                                              head.xyBeg[1] + D * std::sin(head.Alp[0]), 0, 0);
      return KeepsDistance(leg, *contour_, distance);
    }
    return head.IsLine() && head.L >= D - 1e-6;
  };
  Contour entryS, entryF;
  if (!Entry(main, z0, !rampFits(main, passDistance_), entryS)) return false;
  if (hasFinish && !Entry(finish, z0, !rampFits(finish, finishDistance_), entryF)) return false;

  const double sx = main.Segm[0].xyBeg[0], sy = main.Segm[0].xyBeg[1];
  const Segment& mainEnd = main.Segm[main.NumSegm - 1];
  const double px = mainEnd.xyEnd[0], py = mainEnd.xyEnd[1];
  double fx = 0, fy = 0;
  bool link = false;
  if (hasFinish) {
    fx = finish.Segm[0].xyBeg[0];
    fy = finish.Segm[0].xyBeg[1];
    link = state_.FinishKind == "ReverseToolPath" || state_.ContourClosed;
    // The one cutting link at depth must keep the finish pass's distance too.
    if (link && contour_ && state_.OffsetAmount > kNoOffset) {
      const Segment probe = enginekit::MoveLine(px, py, 0, fx, fy, 0, 1);
      link = KeepsDistance(probe, *contour_, state_.OffsetAmount);
    }
  }
  const Contour& last = hasFinish ? finish : main;
  const double ex = last.Segm[last.NumSegm - 1].xyEnd[0];
  const double ey = last.Segm[last.NumSegm - 1].xyEnd[1];

  // Every level repeats the passes and entries: one allocation for the whole path.
  Traj.Segm.reserve(state_.ZLevels.size() *
                    static_cast<size_t>(main.NumSegm + finish.NumSegm + entryS.NumSegm + entryF.NumSegm + 12));
  auto add = [&](double x1, double y1, double z1, double x2, double y2, double z2, int16_t k) {
    Traj.AddSegment(enginekit::MoveLine(x1, y1, z1, x2, y2, z2, k));
  };
  auto cut = [&](const Contour& pass, double z) {
    for (int32_t i = 0; i < pass.NumSegm; ++i) {
      Traj.AddSegment(pass.Segm[i]);
      Segment& s = Traj.Segm[static_cast<size_t>(Traj.NumSegm - 1)];
      SetZ(s, z);
      s.UpDown = 1;
    }
  };
  // The entry of a level from the height `from` (the clear plane, or the level before where
  // the tool steps down in place): the first level's entry, lowered; a lowered ramp is
  // reached by a vertical line, upwards through the cut slot at rapid.
  auto enter = [&](const Contour& entry, double x, double y, double z, double from) {
    const double delta = z0 - z;
    if (entry.NumSegm == 1) {
      add(x, y, from, x, y, z, 2);
      return;
    }
    const double rampTop = zc - delta;
    if (rampTop != from) add(x, y, from, x, y, rampTop, rampTop > from ? 0 : 2);
    for (int32_t i = 0; i < entry.NumSegm; ++i) {
      Segment s = entry.Segm[i];
      s.xyBeg[2] -= delta;
      s.xyEnd[2] -= delta;
      Traj.AddSegment(s);
    }
  };

  for (size_t l = 0; l < state_.ZLevels.size(); ++l) {
    const double z = state_.ZLevels[l];
    // A closed chain's next level starts where the last one ended: the tool steps down there
    // instead of climbing out and coming back.
    const bool inPlace = l > 0 && enginekit::StartsInPlace(ex, ey, sx, sy);
    if (l == 0) {
      add(sx, sy, zr, sx, sy, zc, 0);
    } else if (!inPlace) {
      add(ex, ey, state_.ZLevels[l - 1], ex, ey, zc, 0);
      add(ex, ey, zc, ex, ey, zr, 0);
      add(ex, ey, zr, sx, sy, zr, 0);
      add(sx, sy, zr, sx, sy, zc, 0);
    }
    enter(entryS, sx, sy, z, inPlace ? state_.ZLevels[l - 1] : zc);
    cut(main, z);
    if (hasFinish) {
      if (link) {
        add(px, py, z, fx, fy, z, 1);
      } else {
        add(px, py, z, px, py, zc, 0);
        add(px, py, zc, px, py, zr, 0);
        add(px, py, zr, fx, fy, zr, 0);
        add(fx, fy, zr, fx, fy, zc, 0);
        enter(entryF, fx, fy, z, zc);
      }
      cut(finish, z);
    }
  }
  if (!state_.ZLevels.empty()) add(ex, ey, state_.ZLevels.back(), ex, ey, zc, 0);
  add(ex, ey, zc, ex, ey, zr, 0);
  geometry::RemoveShortLines(Traj);
  return true;
}

}  // namespace chainmill
