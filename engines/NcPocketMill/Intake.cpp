// Contour intake: the contour graphics of a pocket become the boundary, its islands, the
// letter outlines (islands too) and the letter holes (small pockets of their own).
#include <cmath>

#include "ContourRoles.h"
#include "DefineIntersections.h"
#include "Graphic.h"
#include "InitializeContour.h"
#include "InitializeText.h"
#include "MillPocket.h"
#include "PocketPlan.h"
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

com::Expected<PocketContours> ReadPocketContours(host::GraphicSet& gxCntrSet) {
  auto fail = [](int32_t id) { return Shown(id); };
  PocketContours read;
  Contours& work = read.boundary;
  geometry::InitializeContour reader(geometry::InitializeOptions::ForPocketMill());
  const int32_t count = gxCntrSet.Count();
  for (int32_t i = 0; i < count; ++i) {
    auto g = gxCntrSet.Item(i);
    if (!g) continue;
    if (g->TypeName() == "TEXT") {
      int32_t numLetter = 0;
      std::vector<Contours> letters;
      bool lettersRead = false;
      try {
        lettersRead = geometry::RunInitializeText(*g, numLetter, letters);
      } catch (const std::exception& e) {
        // Letters that cannot be read would leave their islands out: the pocket would be
        // cleared through them.
        return Shown(com::FailureOf(e, kProgId), msg::kFunctionFailed);
      }
      // Text without letters adds nothing.
      if (!lettersRead || numLetter < 1) continue;
      read.numLetter = numLetter;
      for (const Contours& letter : letters)
        for (int32_t k = 0; k < letter.NumCont; ++k) {
          if (letter.Cont[k].ConType == geometry::RoleText(geometry::ContourRole::External))
            Append(work, letter.Cont[k], RoleText(ContourRole::InternalBase));
          else
            Append(read.letterHoles, letter.Cont[k], RoleText(ContourRole::ExternalBase));
        }
      continue;
    }
    Contour c;
    try {
      reader.RunInitialize(*g, c, 0, 0);
    } catch (const std::exception& e) {
      // A graphic that gives no contour (one vertex, no length) cannot bound a pocket.
      return Shown(com::FailureOf(e, kProgId), msg::kUnclosed);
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
  return read;
}

com::Expected<std::vector<Contours>> ReadPocketLetters(host::GraphicSet& set) {
  const com::Failure nothing{com::E_FAIL, 0, {}, kProgId};
  if (set.Count() != 1) return nothing;
  auto text = set.Item(0);
  int32_t numLetter = 0;
  std::vector<Contours> letters;
  try {
    if (!text || !geometry::RunInitializeText(*text, numLetter, letters) || numLetter < 1)
      return nothing;
  } catch (const std::exception& e) {
    return com::FailureOf(e, kProgId);
  }
  return letters;
}

com::Expected<PocketJob> ReadPocketJob(const PocketArea& area, const enginekit::MillTool& tool,
                                       host::GraphicSet& set) {
  PocketJob job;
  job.area = area;
  job.tool = tool;
  // The intake's errors are the function's failure, as the steps' are.
  try {
    auto first = set.Item(0);
    job.text = first && first->TypeName() == "TEXT";
    if (job.text) {
      auto letters = ReadPocketLetters(set);
      if (!letters) return letters.Error();
      job.letters = std::move(letters).Value();
      return job;
    }
    if (set.Count() == 0) return com::Failure{com::E_FAIL, 0, {}, kProgId};
    auto contours = ReadPocketContours(set);
    if (!contours) return contours.Error();
    job.contours = std::move(contours).Value();
    if (area.trajectory == PocketTrajectory::Spiral) job.circles = ReadPocketCircles(set);
  } catch (const std::exception& e) {
    return Shown(com::FailureOf(e, kProgId), msg::kFunctionFailed);
  }
  return job;
}

}  // namespace pocketmill
