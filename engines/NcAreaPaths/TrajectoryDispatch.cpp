// The toolpath dispatcher: pass normalisation, depth levels, the repetition of the first
// level at the deeper ones with the opening and closing moves, and the contour helpers
// the builders share.
#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "Levels.h"
#include "RunCleanup.h"
#include "Trajectory.h"
#include "TrajectoryDetail.h"

namespace sidemill {

using geometry::Contour;
using geometry::Contours;

using geometry::Segment;
using namespace traj;

// Climbs ParentIndex from the first uncut pass to the contour it was made from. The climb stops at
// a parent below 0 or past the last index, and the guard ends it if parents form a ring. The
// number in the text counts from 1: base 2 reads "contour 3".
std::string AreaTrajectory::UncutText(const Contours& partContours) const {
  if (UncutPasses.empty()) return {};
  int32_t base = UncutPasses.front();
  for (int32_t guard = 0; guard <= partContours.NumCont; ++guard) {
    const int32_t parent = partContours.Cont[static_cast<size_t>(base)].ParentIndex;
    if (parent < 0 || parent >= partContours.NumCont) break;
    base = parent;
  }
  return "contour " + std::to_string(base + 1) +
         ": an offset pass round it does not close and "
         "cannot be cut round; nothing is machined";
}

namespace {

// A full circle as eight counter-clockwise arcs of one eighth of the engine's turn each.
void SplitCircleIntoEighths(Contour& c) {
  const Segment circle = c.Segm[0];
  const double xc = circle.xyCent[0], yc = circle.xyCent[1], R = std::abs(circle.R);
  // An eighth of a turn is π/4. With R = 10 about the origin the first arc runs from (10, 0) to
  // about (7.07, 7.07), with its mid point at 22.5 degrees, about (9.24, 3.83).
  const double a = 2 * geometry::kPi / 8;
  std::vector<Segment> arcs;
  for (int k = 1; k <= 8; ++k) {
    Segment s;
    s.SegType = geometry::segtype::kArc;
    s.xyBeg = {xc + R * std::cos((k - 1) * a), yc + R * std::sin((k - 1) * a), 0};
    s.xyMid = {xc + R * std::cos((k - 0.5) * a), yc + R * std::sin((k - 0.5) * a), 0};
    s.xyEnd = {xc + R * std::cos(k * a), yc + R * std::sin(k * a), 0};
    s.xyCent = {xc, yc, 0};
    s.R = R;
    s.Rot = 1;
    geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], xc, yc, R, 1, s.Alp[0],
                             s.Alp[1]);
    s.Distinct = 1;
    arcs.push_back(s);
  }
  c.Segm = std::move(arcs);
  // NumSegm is kept apart from the vector's size, so it must be set whenever Segm is replaced.
  c.NumSegm = 8;
}

bool IsIslandPass(const std::string& k) {
  using namespace geometry::contype;
  return k == kInternal || k == kInternalFinish || k == kInternalDivided;
}

}  // namespace

// Circles are split first, so the direction step below works on eight arcs with a definite start
// and Rot. A circle of radius 1e-9 or less is left as it is.
void AreaTrajectory::MakeTrajectory(Contours& parts, Contour& path) {
  for (int32_t i = 0; i < parts.NumCont; ++i) {
    Contour& c = parts.Cont[i];
    if (c.NumSegm == 1 && c.Segm[0].IsCircle() && std::abs(c.Segm[0].R) > 1e-9)
      SplitCircleIntoEighths(c);
  }
  for (int32_t i = 0; i < parts.NumCont; ++i) {
    Contour& c = parts.Cont[i];
    if (c.NumSegm <= 0) continue;
    // The two reversals are independent: an island pass under conventional milling is turned twice
    // and so ends in the direction it came with.
    if (IsIslandPass(c.ConType)) geometry::ReverseContour(c);
    if (params.CutDirectionSign == -1) geometry::ReverseContour(c);
  }
  const std::string& code = params.TrajectoryCode;
  if (code == "Spiral")
    SpiralTrajectory(parts, path);
  else if (code == "HorStraight")
    HorizontalZigZag(parts, path);
  else if (code == "VerStraight")
    VerticalZigZag(parts, path);
}

bool AreaTrajectory::ComputeZLevels() {
  const bool made = enginekit::ComputeZLevels(params.WorkMaterialTopZ, params.WorkFinalZ,
                                              params.WorkDepthPerPass, ZLevels);
  // The count follows the vector even when the computation fails, so both always tell the same
  // number of levels.
  NumZLevels = static_cast<int32_t>(ZLevels.size());
  return made;
}

// Expects the moves of the first level, beginning with three opening rapids. Each deeper level is
// a copy of those moves with its heights rewritten by the kinds of the neighbouring moves, so a
// builder that changes the order of kinds round a lift or an entry changes what is recognised
// here.
void AreaTrajectory::FinishLevels(std::vector<Segment>& moves, Contour& path) const {
  path = Contour();
  if (moves.empty() || ZLevels.empty()) return;
  const double zc = params.WorkClearZ, zr = params.WorkRapidZ;
  const double x0 = 0, y0 = 0, z0 = 0;  // the start point
  const bool zigzag = params.WorkEntryCode == "ZigZag";
  // The length of the first level is fixed before anything is appended; the loops below copy only
  // indices under m, never the copies.
  const size_t m = moves.size();
  moves.reserve(m * ZLevels.size() + 4 * ZLevels.size() + 8);
  auto kind = [&](size_t j) { return moves[j].UpDown; };
  // The first level opens with three rapids (up, across, down to the clear plane) and, with
  // a plunge entry, goes straight down from there.
  const bool plungeOpens = !zigzag && m > 4 && kind(3) == movekind::kPlunge &&
                           enginekit::StartsInPlace(moves[3].xyBeg[0], moves[3].xyBeg[1],
                                                    moves[3].xyEnd[0], moves[3].xyEnd[1]);
  for (size_t level = 1; level < ZLevels.size(); ++level) {
    // Levels run from high to low, so d is negative: levels -1, -2 and -3 give d = -1 and then -2,
    // both measured from the first level.
    const double d = ZLevels[level] - ZLevels[0];
    const Segment last = moves.back();
    size_t from = 0;
    if (plungeOpens && enginekit::StartsInPlace(last.xyEnd[0], last.xyEnd[1], moves[3].xyEnd[0],
                                                moves[3].xyEnd[1])) {
      // The level starts where the last one ended: the tool steps down in place.
      moves.push_back(MakeLine(last.xyEnd[0], last.xyEnd[1], last.xyEnd[2], last.xyEnd[0],
                               last.xyEnd[1], ZLevels[level], movekind::kPlunge));
      // The three rapids and the opening plunge are skipped, because the plunge just added
      // replaces them.
      from = 4;
    } else {
      // With no step in place the tool first rises to the clear plane; copied move 0 then carries
      // on from there to the rapid height.
      moves.push_back(MakeLine(last.xyEnd[0], last.xyEnd[1], last.xyEnd[2], last.xyEnd[0],
                               last.xyEnd[1], zc, movekind::kRapid));
    }
    for (size_t j = from; j < m; ++j) {
      Segment s = moves[j];
      const Segment& prev = moves.back();
      bool general = true;
      if (j == 0) {
        // The first level's rise began at the start point; here it must begin where the tool now
        // stands. Move 1 is joined on in the same way and keeps its own end above the entry.
        s.xyBeg = {prev.xyEnd[0], prev.xyEnd[1], prev.xyEnd[2]};
        s.xyEnd = {prev.xyEnd[0], prev.xyEnd[1], zr};
        general = false;
      } else if (j == 1) {
        s.xyBeg = {prev.xyEnd[0], prev.xyEnd[1], zr};
        general = false;
      } else if (j == 2) {
        s.xyEnd[2] = zc;
      } else if (j + 2 <= m) {
        // The bound j + 2 <= m keeps kind(j + 1) inside the first level. The last move has no
        // successor and takes the plain shift below.
        const bool rapid = kind(j) == movekind::kRapid, plunge = kind(j) == movekind::kPlunge;
        if (rapid && kind(j + 1) == movekind::kPlunge) {
          s.xyEnd[2] = zc;
          general = false;
        } else if (!zigzag && plunge && kind(j - 1) == movekind::kRapid) {
          // With a plunge entry, a plunge after a rapid is a way down, from the clear plane to
          // this level. This is tested before the retract case, so a plunge between two rapids
          // counts as an entry.
          s.xyBeg[2] = zc;
          s.xyEnd[2] = ZLevels[level];
          general = false;
        } else if (plunge && kind(j + 1) == movekind::kRapid) {
          // A plunge followed by a rapid is the retract of a lift link: it starts at this level
          // but still ends at the clear plane, so a plain shift would end it too low.
          s.xyBeg[2] = ZLevels[level];
          s.xyEnd[2] = zc;
          general = false;
        } else if (rapid && kind(j - 1) == movekind::kPlunge) {
          s.xyBeg[2] = zc;
          general = false;
        }
      }
      // Rapids keep their heights, since the clear plane and the rapid height are the same for
      // every level. Cuts and ramp legs move down by d.
      if (general && s.UpDown != movekind::kRapid) {
        s.xyBeg[2] += d;
        s.xyEnd[2] += d;
        s.xyCent[2] += d;
        s.xyMid[2] += d;
      }
      moves.push_back(s);
      const bool rampFollows = j == 2 || (j >= 3 && j + 2 <= m && kind(j) == movekind::kRapid &&
                                          kind(j + 1) == movekind::kPlunge);
      // Copied ramp legs are shifted by d, so legs that began at the clear plane now begin lower.
      // With zc = 2 and d = -2 this extra plunge goes from 2 to 0 and closes that gap.
      if (zigzag && rampFollows && j + 1 < m) {
        moves.push_back(MakeLine(s.xyBeg[0], s.xyBeg[1], zc, s.xyEnd[0], s.xyEnd[1], zc + d,
                                 movekind::kPlunge));
      }
    }
  }
  const Segment last = moves.back();
  const double xe = last.xyEnd[0], ye = last.xyEnd[1];
  moves.push_back(MakeLine(xe, ye, last.xyEnd[2], xe, ye, zc, movekind::kRapid));
  moves.push_back(MakeLine(xe, ye, zc, xe, ye, zr, movekind::kRapid));
  moves.push_back(MakeLine(xe, ye, zr, x0, y0, zr, movekind::kRapid));
  moves.push_back(MakeLine(x0, y0, zr, x0, y0, z0, movekind::kRapid));
  // The path begins above the first entry and ends above the last cut: the moves from and
  // back to the start point go.
  path.Segm.assign(moves.begin() + 2, moves.end() - 2);
  // The count must be renewed before the clean-ups below, which work on the trimmed path.
  path.NumSegm = static_cast<int32_t>(path.Segm.size());
  RemoveZeroLengthLines(path);
  enginekit::RapidClimbs(path);
}

}  // namespace sidemill
