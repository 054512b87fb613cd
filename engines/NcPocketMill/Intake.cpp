// Contour intake: the contour graphics of a pocket become the boundary, its islands, the
// letter outlines (islands too) and the letter holes (small pockets of their own).
#include <cmath>

#include "ContourRoles.h"
#include "DefineIntersections.h"
#include "Graphic.h"
#include "InitializeContour.h"
#include "InitializeText.h"
#include "MillPocket.h"
#include "PointIntoContour.h"
#include "SelfIntersections.h"

namespace pocketmill {

using geometry::Contour;
using geometry::Contours;

namespace {

constexpr double kTol = 1e-6;

// Whether the contour's end meets its start within the point tolerance in x and in y.
bool EndsMeet(const Contour& c) {
  if (c.NumSegm < 1) return false;
  const auto& b = c.Segm[0].xyBeg;
  const auto& e = c.Segm[c.NumSegm - 1].xyEnd;
  return std::fabs(b[0] - e[0]) <= kTol && std::fabs(b[1] - e[1]) <= kTol;
}

void Append(Contours& list, Contour c, const char* conType) {
  c.ConType = conType;
  c.ParentIndex = -1;
  c.TakePart = false;
  c.Deleted = false;
  list.AddContour(c);
}

}  // namespace

bool MillPocket::ReadContours(host::GraphicSet& gxCntrSet) {
  auto fail = [this](int32_t id) {
    ShowMessage(LoadLangString(id), LoadLangString(msg::kCannotPerform));
    return false;
  };
  Contours& work = lists.WorkContours;
  work.Clear();
  geometry::InitializeContour reader(geometry::InitializeOptions::ForPocketMill());
  const int32_t count = gxCntrSet.Count();
  for (int32_t i = 0; i < count; ++i) {
    auto g = gxCntrSet.Item(i);
    if (!g) continue;
    if (g->TypeName() == "TEXT") {
      int32_t numLetter = 0;
      std::vector<Contours> letters;
      bool read = false;
      try {
        read = geometry::RunInitializeText(*g, numLetter, letters);
      } catch (const std::exception&) {
        read = false;  // letters that cannot be read, as text with none
      }
      // Text whose letters cannot be read adds nothing.
      if (!read || numLetter < 1) continue;
      lists.LetterContours = letters;
      lists.NumLetter = numLetter;
      for (const Contours& letter : letters)
        for (int32_t k = 0; k < letter.NumCont; ++k) {
          if (letter.Cont[k].ConType == geometry::RoleText(geometry::ContourRole::External))
            Append(work, letter.Cont[k], RoleText(ContourRole::InternalBase));
          else
            Append(lists.LetterHoleContours, letter.Cont[k], RoleText(ContourRole::ExternalBase));
        }
      continue;
    }
    Contour c;
    try {
      reader.RunInitialize(*g, c, 0, 0);
    } catch (const std::exception& e) {
      // A graphic that gives no contour (one vertex, no length) cannot bound a pocket.
      SetLastFailure(com::FailureOf(e, kProgId));
      return fail(msg::kUnclosed);
    }
    if (geometry::FindSelfIntersections(c)) return fail(msg::kSelfIntersections);
    if (!EndsMeet(c)) return fail(msg::kUnclosed);
    Append(work, c,
           i == 0 ? RoleText(ContourRole::ExternalBase) : RoleText(ContourRole::InternalBase));
  }
  // No two contours may cross, and no contour may start on another.
  const geometry::DefineIntersections crossing;
  const geometry::PointIntoContour inside;
  for (int32_t i = 0; i < work.NumCont; ++i) {
    if (work.Cont[i].NumSegm < 1) return fail(msg::kUnclosed);
    const auto& p = work.Cont[i].Segm[0].xyBeg;
    for (int32_t j = 0; j < work.NumCont; ++j) {
      if (i == j || work.Cont[j].NumSegm < 1) continue;
      geometry::IntersTwoCont at;
      if (crossing.RunIntersect(work.Cont[i], work.Cont[j], at))
        return fail(msg::kContoursIntersect);
      if (inside.PointInsideContour(work.Cont[j], p[0], p[1]) == 0)
        return fail(msg::kContoursIntersect);
    }
  }
  // The first contour is the boundary; islands that start outside it are dropped.
  if (work.NumCont > 1) {
    Contours kept;
    kept.AddContour(work.Cont[0]);
    for (int32_t i = 1; i < work.NumCont; ++i) {
      const auto& p = work.Cont[i].Segm[0].xyBeg;
      if (inside.PointInsideContour(work.Cont[0], p[0], p[1]) >= 0) kept.AddContour(work.Cont[i]);
    }
    work = kept;
  }
  return true;
}

}  // namespace pocketmill
