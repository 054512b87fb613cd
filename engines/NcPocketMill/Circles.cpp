// Circular pockets: one drawn circle, or a circle with a concentric round island, is
// cleared by a spiral from the centre (or from the island) out instead of offset passes.
#include <cmath>

#include "CircleBuilders.h"
#include "MillPocket.h"
#include "PocketPlan.h"

namespace pocketmill {

namespace {

// A drawn circle that is no ellipse, read as its centre and a point on it. A circle
// without its two points has no arc parameters and is none; a circle whose parameters the
// drawing cannot answer raises the cause: taken as round, an elliptic one would be milled
// as the wrong shape.
bool TrueCircle(const host::GraphicPtr& g, sidemill::CircleData& out) {
  if (!g || g->TypeName() != "CIRCLE" || g->Vertices().Count() < 2) return false;
  if (std::fabs(g->ArcParameters()[6] - 1) > 1e-6) return false;
  return sidemill::ReadCircleGraphic(*g, out);
}

}  // namespace

std::vector<sidemill::CircleData> ReadPocketCircles(host::GraphicSet& set) {
  const int32_t count = set.Count();
  std::vector<sidemill::CircleData> circles;
  if (count < 1 || count > 2) return circles;
  for (int32_t i = 0; i < count; ++i) {
    sidemill::CircleData c;
    if (!TrueCircle(set.Item(i), c)) return {};
    circles.push_back(c);
  }
  return circles;
}

std::optional<PocketCut> MillCircles(const PocketArea& area,
                                     const std::vector<sidemill::CircleData>& circles) {
  const size_t count = circles.size();
  if (area.trajectory != PocketTrajectory::Spiral || count < 1 || count > 2) return std::nullopt;
  const sidemill::CircleData& c0 = circles[0];
  if (count == 2 &&
      (std::fabs(c0.cx - circles[1].cx) > 1e-6 || std::fabs(c0.cy - circles[1].cy) > 1e-6))
    return std::nullopt;
  sidemill::CircleCut cut;
  cut.D = area.toolDiameter;
  cut.d = area.direction == CutDirection::Conventional ? -1 : 1;
  cut.finish = area.finishPass;
  cut.t = area.finishThickness;
  // The pocket steps out by half its stepover a half turn, keeps at most 0.95 D/2 of
  // finish stock, and enters the operation's way on a 3-degree ramp.
  cut.options.spiralStep = area.stepover / 2;
  cut.options.capFinish = true;
  cut.options.shallowRamp = true;
  // Its spiral counts quarter turns in 16 bits; a finer spiral goes to the general passes.
  cut.options.maxQuarterTurns = 32767;
  PocketCut result;
  geometry::Contour spiral;
  sidemill::CircleRegion region;
  const bool built =
      count == 1 ? sidemill::CirclePocketPasses(cut, c0, result.firstPasses, spiral, &region)
                 : sidemill::RingPocketPasses(cut, c0, circles[1], result.firstPasses, spiral, &region);
  // A circle the tool does not fit goes to the general passes, which say why.
  if (!built || spiral.NumSegm <= 0) return std::nullopt;
  const sidemill::CircleLevels z{area.topZ,   area.finalZ, area.depthPerPass,
                                 area.rapidZ, area.clearZ, area.entry == PocketEntry::ZigZag};
  if (!sidemill::MakeCircleEntry(cut, z, region, spiral, result.path) || result.path.NumSegm <= 0)
    return std::nullopt;
  return result;
}

}  // namespace pocketmill
