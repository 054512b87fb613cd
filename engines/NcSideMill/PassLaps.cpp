// The spiral's laps that remove nothing are dropped before the passes are linked.
#include "ComError.h"
#include "LapCover.h"
#include "MillSide.h"

namespace sidemill {

using geometry::Contour;
using namespace geometry::contype;

namespace {

bool IsBase(const std::string& kind) {
  return kind == kExternalBase || kind == kExternalBaseDivided || kind == kInternalBase;
}

// A lap offset at the first level from a wall of the part: round an island, and in side
// milling the border path along the walls.
bool Finishing(const geometry::Contours& part, const Contour& lap, int32_t bases, bool side) {
  const int32_t p = lap.ParentIndex;
  if (p < 0 || p >= bases) return false;
  const std::string& parent = part.Cont[p].ConType;
  return parent == kInternalBase ||
         (side && (parent == kExternalBase || parent == kExternalBaseDivided));
}

}  // namespace

std::vector<bool> DropRedundantLaps(const AreaParams& area, const std::string& machiningKind,
                                    const geometry::Contours& part) {
  // Letters picked without an outer contour bound no material.
  if (area.trajectory != TrajectoryKind::Spiral || part.NumCont < 2 ||
      (part.Cont[0].ConType != kExternalBase && part.Cont[0].ConType != kExternalBaseDivided))
    return {};
  int32_t bases = 0;
  while (bases < part.NumCont && IsBase(part.Cont[bases].ConType)) ++bases;
  LapMaterial material;
  material.outline = &part.Cont[0];
  for (int32_t i = 1; i < bases; ++i)
    if (part.Cont[i].ConType == kInternalBase) material.islands.push_back(&part.Cont[i]);
  std::vector<Lap> laps;
  std::vector<int32_t> where;
  const bool side = machiningKind == "Side";
  for (int32_t i = bases; i < part.NumCont; ++i) {
    const Contour& c = part.Cont[i];
    if (IsBase(c.ConType) || c.NumSegm < 1 || !geometry::IsContourClosed(c)) continue;
    laps.push_back({&c, Finishing(part, c, bases, side) ? LapRole::Finishing : LapRole::Roughing});
    where.push_back(i);
  }
  LapCheck check;
  check.toolRadius = area.toolDiameter / 2;
  check.separateFinish = area.finishPass;
  // A contour the check cannot read is one the passes were made from: its failure goes up
  // with its cause rather than a toolpath from material that could not be read.
  std::vector<bool> dropped(static_cast<size_t>(part.NumCont), false);
  for (size_t k : RedundantLaps(laps, material, check))
    dropped[static_cast<size_t>(where[k])] = true;
  return dropped;
}

}  // namespace sidemill
