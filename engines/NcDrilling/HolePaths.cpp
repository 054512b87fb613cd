/*
 * Builds the tool path of a drilling or tapping cycle from hole centres and three levels.
 * DrillPath and TapPath choose a vertical pattern that knows only z, and Assemble repeats it at
 * each centre, adding the approach, the links at the clear plane and the final retract. All moves
 * go through Add, which keeps the segment count right and filters short lines. PecksPerHole works
 * out the number of pecks by arithmetic, without building a path.
 */
#include "HolePaths.h"

#include <cmath>
#include <string>

#include "AsciiText.h"

namespace drilling {

using geometry::Contour;
using geometry::Segment;

namespace {

// One vertical move of the pattern at the origin; x and y are set per hole.
struct Step {
  double z0, z1;
  int16_t kind;
  bool line;
};

// Only moves with `line` set are tested for length and given a SegType. The G81 and tapping feeds
// pass false, so they stay in the path at any length. NumSegm is refreshed on each append and so
// matches the vector.
void Add(Contour& path, double x0, double y0, double z0, double x1, double y1, double z1,
         int16_t kind, bool line) {
  // A line shorter than 1e-5 is dropped here, as RemoveShortLines would drop it, so the
  // path is never copied a second time.
  if (line && std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0)) <
                  1e-5)
    return;
  path.Segm.emplace_back();
  Segment& s = path.Segm.back();
  if (line) s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, z0};
  s.xyEnd = {x1, y1, z1};
  s.UpDown = kind;
  path.NumSegm = static_cast<int32_t>(path.Segm.size());
}

// With C 2.5, F -20, a first peck of 5 and a peck of 8 the feeds end at -2.5, -10.5, -18.5 and
// -20. The first peck retracts fully to C in both cycles; only the regular pecks differ between
// G73 and G83.
std::vector<Step> PeckPattern(bool g73, const HoleLevels& z, double firstPeck, double peck) {
  std::vector<Step> p;
  const double C = z.clear, F = z.final;
  // A level within the tolerance of F is F itself, so every hole ends exactly there.
  auto snap = [&](double d) { return d < F || std::fabs(d - F) <= kPeckTolerance ? F : d; };
  double d = C;
  if (std::fabs(firstPeck) > 1e-6) {
    d = snap(C - firstPeck);
    p.push_back({C, d, 1, true});
    p.push_back({d, C, 0, true});
    if (d != F) p.push_back({C, d, 0, true});
  }
  // The exact comparison of doubles works because snap returns F itself once a level is close to
  // it or past it.
  while (d != F) {
    const double top = d;
    d = std::fabs(peck) < kPeckTolerance ? F : snap(d - peck);
    p.push_back({top, d, 1, true});
    if (!g73) {
      p.push_back({d, C, 0, true});
      // The rapid goes back to the depth just reached, so the next feed starts at uncut material.
      if (d != F) p.push_back({C, d, 0, true});
      continue;
    }
    // G73 backs off by half a peck instead of leaving the hole: from -10.5 with a peck of 8 it
    // rises to -6.5 and returns. After the last peck it goes on from there up to C.
    const double back = d + peck / 2;
    p.push_back({d, back, 0, true});
    if (d != F)
      p.push_back({back, d, 0, true});
    else
      p.push_back({back, C, 0, true});
  }
  return p;
}

Contour Assemble(const std::vector<Step>& pattern, std::span<const enginekit::CircleParam> centres,
                 const HoleLevels& z) {
  Contour path;
  if (centres.empty()) return path;
  // This is the exact upper bound: n patterns, n - 1 links, one approach and one retract make n *
  // (pattern + 1) + 1.
  path.Segm.reserve(centres.size() * (pattern.size() + 1) + 1);
  const auto& first = centres.front();
  Add(path, first.xc, first.yc, z.rapid, first.xc, first.yc, z.clear, 0, true);
  for (size_t k = 0; k < centres.size(); ++k) {
    const auto& c = centres[k];
    if (k > 0) {
      const auto& prev = centres[k - 1];
      Add(path, prev.xc, prev.yc, z.clear, c.xc, c.yc, z.clear, 0, true);
    }
    for (const auto& s : pattern) Add(path, c.xc, c.yc, s.z0, c.xc, c.yc, s.z1, s.kind, s.line);
  }
  const auto& last = centres.back();
  Add(path, last.xc, last.yc, z.clear, last.xc, last.yc, z.rapid, 0, true);
  return path;
}

}  // namespace

std::optional<DrillCycle> DrillCycleOf(std::string_view text) {
  if (com::EqualsNoCase(text, "G73")) return DrillCycle::G73;
  if (com::EqualsNoCase(text, "G81")) return DrillCycle::G81;
  if (com::EqualsNoCase(text, "G83")) return DrillCycle::G83;
  return std::nullopt;
}

bool IsTapCycle(std::string_view text) {
  return com::EqualsNoCase(text, "G74") || com::EqualsNoCase(text, "G84");
}

// With C 2.5, F -20, a first peck of 5 and a peck of 8 this gives 1 + ceil(17.5 / 8) = 4. The
// count is a double, so a tiny peck yields a large number rather than an integer overflow.
double PecksPerHole(const HoleLevels& z, double firstPeck, double peck) {
  double pecks = 0, d0 = z.clear;
  if (std::fabs(firstPeck) > 1e-6) {
    pecks = 1;
    d0 = std::max(z.clear - firstPeck, z.final);
  }
  if (d0 - z.final <= kPeckTolerance) return pecks;
  // A peck below the tolerance means the rest of the hole is taken in one feed, as in PeckPattern.
  if (std::fabs(peck) < kPeckTolerance) return pecks + 1;
  return pecks + std::ceil((d0 - z.final) / peck);
}

Contour DrillPath(DrillCycle cycle, std::span<const enginekit::CircleParam> centres,
                  const HoleLevels& z, double firstPeck, double peck) {
  if (cycle == DrillCycle::G81)
    return Assemble({{z.clear, z.final, 1, false}, {z.final, z.clear, 0, false}}, centres, z);
  return Assemble(PeckPattern(cycle == DrillCycle::G73, z, firstPeck, peck), centres, z);
}

Contour TapPath(std::span<const enginekit::CircleParam> centres, const HoleLevels& z) {
  return Assemble({{z.clear, z.final, 1, false}, {z.final, z.clear, 1, false}}, centres, z);
}

}  // namespace drilling
