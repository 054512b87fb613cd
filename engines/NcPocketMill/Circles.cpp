// Circular pockets: one drawn circle, or a circle with a concentric round island, is
// cleared by a spiral from the centre (or from the island) out instead of offset passes.
#include <cmath>

#include "CircleBuilders.h"
#include "MillPocket.h"

namespace pocketmill {

namespace {

// A drawn circle that is no ellipse, read as its centre and a point on it.
bool TrueCircle(const host::GraphicPtr& g, sidemill::CircleData& out) {
  if (!g || g->TypeName() != "CIRCLE") return false;
  try {
    if (std::fabs(g->ArcParameters()[6] - 1) > 1e-6) return false;
  } catch (const com::ComError&) {
    return false;  // no arc parameters: pocketed by the general passes, as any contour
  }
  return sidemill::ReadCircleGraphic(*g, out);
}

}  // namespace

bool MillPocket::MillCircles(host::GraphicSet& gxCntrSet, geometry::Contour& path) {
  const int32_t count = gxCntrSet.Count();
  if (work.TrajectoryCode != "Spiral" || count < 1 || count > 2) return false;
  sidemill::CircleData c0, c1;
  if (!TrueCircle(gxCntrSet.Item(0), c0)) return false;
  if (count == 2 && (!TrueCircle(gxCntrSet.Item(1), c1) || std::fabs(c0.cx - c1.cx) > 1e-6 ||
                     std::fabs(c0.cy - c1.cy) > 1e-6))
    return false;
  sidemill::CircleCut cut;
  cut.D = work.WorkToolDiameter;
  cut.d = work.CutDirectionSign < 0 ? -1 : 1;
  cut.finish = work.WorkFinishPass;
  cut.t = work.WorkFinishThickness;
  // The pocket steps out by half its stepover a half turn, keeps at most 0.95 D/2 of
  // finish stock, and enters the operation's way on a 3-degree ramp.
  cut.options.spiralStep = work.StepoverWork / 2;
  cut.options.capFinish = true;
  cut.options.shallowRamp = true;
  // Its spiral counts quarter turns in 16 bits; a finer spiral goes to the general passes.
  cut.options.maxQuarterTurns = 32767;
  geometry::Contours first;
  geometry::Contour spiral;
  sidemill::CircleRegion region;
  const bool built = count == 1 ? sidemill::CirclePocketPasses(cut, c0, first, spiral, &region)
                                : sidemill::RingPocketPasses(cut, c0, c1, first, spiral, &region);
  // A circle the tool does not fit goes to the general passes, which say why.
  if (!built || spiral.NumSegm <= 0) return false;
  const sidemill::CircleLevels z{work.WorkMaterialTopZ, work.WorkFinalZ,
                                 work.WorkDepthPerPass, work.WorkRapidZ,
                                 work.WorkClearZ,       work.WorkEntryCode == "ZigZag"};
  geometry::Contour circlePath;
  if (!sidemill::MakeCircleEntry(cut, z, region, spiral, circlePath) || circlePath.NumSegm <= 0)
    return false;
  lists.ContsFirst = first;
  path = circlePath;
  return true;
}

}  // namespace pocketmill
