// Text pockets: every outline of a letter is a pocket of its own, with the holes of the
// letter that lie inside it as islands; the letter pockets are joined by rapid lines.
#include "ContourRoles.h"
#include "MillPocket.h"
#include "PocketPlan.h"
#include "PointIntoContour.h"

namespace pocketmill {

using geometry::Contour;
using geometry::Contours;

void AppendJoined(Contour& path, const Contour& next) {
  if (path.NumSegm > 0 && next.NumSegm > 0) {
    geometry::Segment link;
    link.SegType = geometry::segtype::kLine;
    link.xyBeg = path.Segm[path.NumSegm - 1].xyEnd;
    link.xyEnd = next.Segm[0].xyBeg;
    link.UpDown = 0;
    path.AddSegment(link);
  }
  for (int32_t i = 0; i < next.NumSegm; ++i) path.AddSegment(next.Segm[i]);
}

namespace {

Contour AsBase(Contour c, const char* conType) {
  c.ConType = conType;
  c.ParentIndex = -1;
  c.TakePart = false;
  c.Deleted = false;
  return c;
}

}  // namespace

com::Expected<PocketCut> PocketTextLetters(const PocketArea& area, std::vector<Contours> letters) {
  const geometry::PointIntoContour inside;
  PocketCut cut;
  // The limits round the islands of every letter pocket made so far.
  Contours islandOffsets;
  bool result = false;
  for (Contours& letter : letters) {
    for (int32_t k = 0; k < letter.NumCont; ++k) letter.Cont[k].TakePart = false;
    for (int32_t k = 0; k < letter.NumCont; ++k) {
      Contour& outline = letter.Cont[k];
      if (outline.ConType != geometry::RoleText(geometry::ContourRole::External) ||
          outline.TakePart)
        continue;
      Contours base;
      base.AddContour(AsBase(outline, RoleText(ContourRole::ExternalBase)));
      outline.TakePart = true;
      for (int32_t m = 0; m < letter.NumCont; ++m) {
        Contour& hole = letter.Cont[m];
        if (hole.ConType != geometry::RoleText(geometry::ContourRole::Internal) || hole.TakePart ||
            hole.NumSegm < 1)
          continue;
        if (inside.PointInsideContour(base.Cont[0], hole.Segm[0].xyBeg[0],
                                      hole.Segm[0].xyBeg[1]) != 1)
          continue;
        base.AddContour(AsBase(hole, RoleText(ContourRole::InternalBase)));
        hole.TakePart = true;
      }
      auto passes = BuildPocketPasses(area, std::move(base), PassGenerations::All,
                                      std::move(islandOffsets));
      if (!passes) return passes.Error();
      islandOffsets = passes->islandOffsets;
      for (int32_t f = 0; f < passes->firstPasses.NumCont; ++f)
        cut.firstPasses.AddContour(passes->firstPasses.Cont[f]);
      // A letter not machined whole fails the operation, with its cause.
      auto pocket = MakeTrajectory(area, std::move(passes).Value());
      if (!pocket) return pocket.Error();
      if (pocket->NumSegm <= 0) continue;
      AppendJoined(cut.path, *pocket);
      result = true;
    }
  }
  if (!result) return com::Failure{com::E_FAIL, 0, {}, kProgId};
  return cut;
}

}  // namespace pocketmill
