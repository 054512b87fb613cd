// Text pockets: every outline of a letter is a pocket of its own, with the holes of the
// letter that lie inside it as islands; the letter pockets are joined by rapid lines.
#include "Application.h"
#include "ContourRoles.h"
#include "InitializeText.h"
#include "MillPocket.h"
#include "PointIntoContour.h"

namespace pocketmill {

using geometry::Contour;
using geometry::Contours;

namespace {}  // namespace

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

bool MillPocket::PocketTextLetters(host::GraphicSet& gxCntrSet, geometry::Contour& path) {
  path = Contour();
  if (gxCntrSet.Count() != 1) return false;
  auto text = gxCntrSet.Item(0);
  int32_t numLetter = 0;
  std::vector<Contours> letters;
  try {
    if (!text || !geometry::RunInitializeText(*text, numLetter, letters) || numLetter < 1)
      return false;
  } catch (const std::exception& e) {
    SetLastFailure(com::FailureOf(e, kProgId));
    return false;
  }
  lists.LetterContours = letters;
  lists.NumLetter = numLetter;
  const geometry::PointIntoContour inside;
  bool result = false;
  for (Contours& letter : letters) {
    for (int32_t k = 0; k < letter.NumCont; ++k) letter.Cont[k].TakePart = false;
    for (int32_t k = 0; k < letter.NumCont; ++k) {
      Contour& outline = letter.Cont[k];
      if (outline.ConType != geometry::RoleText(geometry::ContourRole::External) ||
          outline.TakePart)
        continue;
      lists.WorkContours.Clear();
      lists.WorkContours.AddContour(AsBase(outline, RoleText(ContourRole::ExternalBase)));
      outline.TakePart = true;
      for (int32_t m = 0; m < letter.NumCont; ++m) {
        Contour& hole = letter.Cont[m];
        if (hole.ConType != geometry::RoleText(geometry::ContourRole::Internal) || hole.TakePart ||
            hole.NumSegm < 1)
          continue;
        if (inside.PointInsideContour(lists.WorkContours.Cont[0], hole.Segm[0].xyBeg[0],
                                      hole.Segm[0].xyBeg[1]) != 1)
          continue;
        lists.WorkContours.AddContour(AsBase(hole, RoleText(ContourRole::InternalBase)));
        hole.TakePart = true;
      }
      int16_t done = 0;
      if (!BuildPocketPasses(done)) {
        path = Contour();
        return false;
      }
      for (int32_t f = 0; f < lists.ContsFirst.NumCont; ++f)
        lists.LetterPassContours.AddContour(lists.ContsFirst.Cont[f]);
      Contour pocket;
      bool uncut = false;
      if (!MakeTrajectory(pocket, &uncut)) {
        if (!uncut) continue;
        // A letter not machined whole fails the operation, with its cause.
        ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kPocketMillingTitle));
        path = Contour();
        return false;
      }
      AppendJoined(path, pocket);
      result = true;
    }
  }
  return result;
}

}  // namespace pocketmill
