/*
 * Groups the downward vertical feeds one tool makes at one place into hole visits, and finds
 * rapids that travel sideways too low, both by one test in which an arc always counts as sideways.
 */
#include "HoleOracle.h"

#include <algorithm>
#include <cmath>

namespace machining {

double HoleVisit::Deepest() const {
  return feedBottoms.empty() ? 0 : *std::min_element(feedBottoms.begin(), feedBottoms.end());
}

namespace {
bool Across(const Move& m, double tolerance) {
  return std::fabs(m.x1 - m.x0) > tolerance || std::fabs(m.y1 - m.y0) > tolerance || m.arc;
}
}  // namespace

std::vector<HoleVisit> HolesOfMoves(const std::vector<Move>& moves, double tolerance) {
  std::vector<HoleVisit> out;
  bool open = false;
  int tool = moves.empty() ? 0 : moves.front().tool;
  for (const Move& m : moves) {
    // A tool change ends the visit: the next tool's hole may be at the same place.
    if (m.tool != tool) open = false;
    tool = m.tool;
    if (Across(m, tolerance)) {
      open = false;
      continue;
    }
    // Vertical rapids leave the visit open, so a pecked hole stays one visit: a feed to -5, a
    // rapid retract and a feed to -10 give the bottoms -5 and -10.
    if (m.rapid) continue;
    if (m.z1 < m.z0 - tolerance) {
      if (!open) {
        out.push_back({m.x0, m.y0, {}, 0});
        open = true;
      }
      out.back().feedBottoms.push_back(m.z1);
    } else if (m.z1 > m.z0 + tolerance && open) {
      ++out.back().feedsUp;
    }
  }
  return out;
}

std::optional<size_t> LowRapidAcross(const std::vector<Move>& moves, double clearZ,
                                     double tolerance) {
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    // The lower end decides, so a rapid slanting down below `clearZ` counts too.
    if (m.rapid && Across(m, tolerance) && std::min(m.z0, m.z1) < clearZ - tolerance) return i;
  }
  return std::nullopt;
}

}  // namespace machining
