// Laps that remove nothing, judged on moves with the plane helpers of the machining check:
// each lap's sweep, within the reach of the tool, less the sweep of every other cutting
// move of its level.
#include "LapOracle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "MathConstants.h"
#include "OracleDetail.h"

namespace machining {

using ClipperLib::Paths;
using namespace detail;

namespace {

// Two ends nearer than this meet: the programs carry three decimals.
constexpr double kMeet = 1e-3;

struct LapRun {
  std::vector<const Move*> moves;
  bool finishing = false;
};

bool Meet(double x0, double y0, double x1, double y1) {
  return std::hypot(x1 - x0, y1 - y0) < kMeet;
}

double LengthOf(const Move& m) {
  if (!m.arc) return std::hypot(m.x1 - m.x0, m.y1 - m.y0);
  const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
  double sweep = std::atan2(m.y1 - m.cy, m.x1 - m.cx) - std::atan2(m.y0 - m.cy, m.x0 - m.cx);
  if (m.rot < 0) sweep = -sweep;
  while (sweep <= 1e-12) sweep += 2 * kcam::kPi;
  return r * sweep;
}

// The cutting moves of one level split into laps, closed runs in program order, and the
// rest (links, leads and exits).
void SplitLaps(const std::vector<const Move*>& level, std::vector<LapRun>& laps,
               std::vector<const Move*>& rest) {
  size_t i = 0;
  while (i < level.size()) {
    const Move& first = *level[i];
    size_t end = level.size();
    double length = 0;
    for (size_t j = i; j < level.size(); ++j) {
      if (j > i && !Meet(level[j - 1]->x1, level[j - 1]->y1, level[j]->x0, level[j]->y0)) break;
      length += LengthOf(*level[j]);
      if (length > 10 * kMeet && Meet(level[j]->x1, level[j]->y1, first.x0, first.y0)) {
        end = j;
        break;
      }
    }
    if (end == level.size()) {
      rest.push_back(level[i++]);
      continue;
    }
    laps.push_back({{level.begin() + static_cast<std::ptrdiff_t>(i),
                     level.begin() + static_cast<std::ptrdiff_t>(end) + 1}});
    i = end + 1;
  }
}

// The region the tool sweeps along the moves, to a chord error well inside the slit width.
Paths Sweep(const std::vector<const Move*>& moves, double radius, double chord) {
  return Offset(Centres(moves, chord), radius, ClipperLib::etOpenRound, chord);
}

struct Box {
  ClipperLib::cInt x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

Box BoxOf(const Paths& ps) {
  Box b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (const auto& p : ps)
    for (const auto& q : p)
      b.x0 = std::min(b.x0, q.X), b.y0 = std::min(b.y0, q.Y), b.x1 = std::max(b.x1, q.X),
      b.y1 = std::max(b.y1, q.Y);
  return b;
}

// Whether every point of the lap lies within `band` of a wall: inside the allowed region
// and outside the region shrunk by `band`.
bool AlongWalls(const LapRun& lap, const Paths& allowed, const Paths& core) {
  auto inside = [](const Paths& region, double x, double y) {
    bool in = false;
    for (const auto& ring : region)
      if (ClipperLib::PointInPolygon(Int(x, y), ring) != 0) in = !in;
    return in;
  };
  for (const Move* m : lap.moves)
    if (!inside(allowed, m->x1, m->y1) || inside(core, m->x1, m->y1)) return false;
  return true;
}

}  // namespace

std::vector<RedundantLap> RedundantLaps(const std::vector<Move>& moves, const Job& job,
                                        const LapJudging& judging) {
  std::vector<RedundantLap> out;
  const double top = job.materialTop - 1e-6;
  std::vector<double> levels;
  for (const Move& m : moves)
    if (!m.rapid && std::fabs(m.z0 - m.z1) < kLevelTol && m.z1 < top) levels.push_back(m.z1);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end(),
                           [](double a, double b) { return std::fabs(a - b) < kLevelTol; }),
               levels.end());
  const Paths allowed = AllowedOf(job);
  const Paths reach = ReachOf(allowed, job);
  const double wallBand = job.toolRadius + judging.finishStock / 2;
  const Paths core = Offset(allowed, -wallBand, ClipperLib::etClosedPolygon, kFine);

  for (double z : levels) {
    std::vector<const Move*> level;
    for (const Move& m : moves)
      if (!m.rapid && std::fabs(m.z0 - z) < kLevelTol && std::fabs(m.z1 - z) < kLevelTol)
        level.push_back(&m);
    std::vector<LapRun> laps;
    std::vector<const Move*> rest;
    SplitLaps(level, laps, rest);
    for (LapRun& lap : laps)
      lap.finishing = judging.finishStock > 0 && AlongWalls(lap, allowed, core);
    // Each lap's material less the sweep of the other moves, one at a time: the nearest
    // ones first, and a lap is found needed or not long before a union of all would be.
    const double chord = judging.slitWidth / 4;
    std::vector<Paths> sweeps;
    std::vector<Box> boxes;
    for (const LapRun& lap : laps) {
      sweeps.push_back(Sweep(lap.moves, job.toolRadius, chord));
      boxes.push_back(BoxOf(sweeps.back()));
    }
    const Paths links = Sweep(rest, job.toolRadius, chord);
    auto slitFree = [&](const Paths& region) {
      return Offset(Offset(region, -judging.slitWidth / 2, ClipperLib::etClosedPolygon, chord),
                    judging.slitWidth / 2, ClipperLib::etClosedPolygon, chord);
    };
    for (size_t k = 0; k < laps.size(); ++k) {
      if (laps[k].finishing) continue;
      Paths left = Boolean(sweeps[k], reach, ClipperLib::ctIntersection);
      if (!links.empty()) left = Boolean(left, links, ClipperLib::ctDifference);
      std::vector<size_t> near;
      for (size_t o = 0; o < laps.size(); ++o)
        if (o != k && !laps[o].finishing) near.push_back(o);
      std::sort(near.begin(), near.end(), [&](size_t a, size_t b) {
        return std::max(a, k) - std::min(a, k) < std::max(b, k) - std::min(b, k);
      });
      for (size_t o : near) {
        if (AreaOf(left) <= 1e-9) break;
        if (boxes[o].Overlaps(BoxOf(left)))
          left = Boolean(left, sweeps[o], ClipperLib::ctDifference);
      }
      if (AreaOf(slitFree(left)) > 1e-9) continue;
      double length = 0;
      for (const Move* m : laps[k].moves) length += LengthOf(*m);
      out.push_back({z, {laps[k].moves.front()->x0, laps[k].moves.front()->y0}, length});
    }
  }
  return out;
}

std::string DescribeLaps(const std::vector<RedundantLap>& laps) {
  if (laps.empty()) return "no redundant lap";
  std::string s;
  for (const RedundantLap& lap : laps) {
    char b[160];
    std::snprintf(b, sizeof b, "lap of %.3f mm from (%.3f, %.3f) at Z %.3f removes nothing\n",
                  lap.length, lap.start.x, lap.start.y, lap.z);
    s += b;
  }
  return s;
}

}  // namespace machining
