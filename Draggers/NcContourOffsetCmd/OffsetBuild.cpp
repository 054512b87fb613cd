/*
 * Reads a picked graphic into a contour, marks the side to offset to in its ConType, then computes
 * the offset and draws the results. ChooseOffsetSide must fill the OffsetBase before
 * BuildOffsetGraphics uses it. Both work in the graphic's own coordinates; only the finished
 * graphics are moved by its matrix. An exception during the build becomes false with a cause,
 * while one raised during the reading reaches the caller.
 */
#include "OffsetBuild.h"

#include <cmath>
#include <exception>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "InitializeContour.h"
#include "MessageSink.h"
#include "PointIntoContour.h"

using geometry::ContourRole;
using geometry::HasRole;
using geometry::RoleText;

namespace offsetcmd {

namespace {

inline constexpr const char* kSingleOffset = "Single";
inline constexpr int16_t kInside = 1;

// Draws one offset contour with the offset's pen, layer and name.
host::GraphicPtr DrawOffset(geometry::Contour& contour, const OffsetBuild& build, const host::Graphic& picked,
                            host::Graphics& into) {
  auto g = cmdkit::WriteContourGraphic(contour, into, cmdkit::ContourGraphicPreset::ForContourOffsetCmd());
  g->SetPenColor(kOffsetPenColor);
  g->SetPenWidth(build.penWidth);
  g->SetLayer(kOffsetLayer);
  g->SetName(kOffsetName);
  // The contour was read in the picked graphic's own coordinates.
  if (!picked.HasIdentityMatrix()) g->Transform(picked.Matrix());
  g->Draw();
  return g;
}

bool BuildAndDraw(const OffsetBase& base, const OffsetBuild& build, const host::Graphic& picked,
                  host::Graphics& into, std::vector<int32_t>& made) {
  const geometry::Contour& source = base.contour;
  // Compared below with the direction the graphic was drawn in: if the contour was read as 1 but
  // drawn as -1, each result is reversed to run like the original.
  const int16_t orientation = IsClosedContour(source) ? geometry::ContourOrientation(source) : int16_t{0};
  // A closed contour clicked inside keeps "ExternalBase" and goes inwards; an open
  // contour takes its side from its ClickDirection.
  const bool outwards = source.ConType.rfind("Int", 0) == 0;
  geometry::Contours result;
  geometry::CreateOffset offset;
  const bool madeAll = offset.RunOffset(source, outwards ? kSideExternal : kSideInternal, build.distance,
                                        kSingleOffset, static_cast<int16_t>(build.corner), result);
  // No exception is involved here, so `cause` stays empty and the caller shows its message without
  // one.
  if (result.NumCont == 0) {
    ui::Beep();
    return false;
  }
  for (int32_t j = 0; j < result.NumCont; ++j) {
    geometry::Contour& c = result.Cont[j];
    if (orientation != base.pickedOrientation) geometry::ReverseContour(c);
    // Each ID is listed as soon as its graphic is drawn, so a failure at a later contour leaves
    // the earlier ones known to the run.
    made.push_back(DrawOffset(c, build, picked, into)->ID());
  }
  // Can be false although contours were drawn: a partial result is kept and still reported as a
  // failure.
  return madeAll;
}

}  // namespace

bool IsClosedContour(const geometry::Contour& c) {
  // Without a segment there are no ends to compare, and the index below would be -1. Ends
  // 0.0000005 apart in x count as closed, 0.000002 apart as open.
  if (c.NumSegm < 1) return false;
  const auto& first = c.Segm[0].xyBeg;
  const auto& last = c.Segm[c.NumSegm - 1].xyEnd;
  return std::abs(first[0] - last[0]) < kClosedTolerance && std::abs(first[1] - last[1]) < kClosedTolerance;
}

std::string ChooseOffsetSide(const host::Graphic& picked, double xP, double yP, OffsetBase& base) {
  geometry::Contour contour;
  geometry::InitializeContour reader(geometry::InitializeOptions::ForContourOffsetCmd());
  int16_t drawn = 0;
  reader.RunInitialize(picked, contour, xP, yP, drawn);
  contour.ConType = geometry::RoleText(geometry::ContourRole::ExternalBase);
  contour.ParentIndex = -1;
  contour.TakePart = false;
  // `base` is written only after the reading succeeded; if that raises, it keeps its former
  // content.
  base.contour = std::move(contour);
  base.pickedOrientation = drawn;
  if (!IsClosedContour(base.contour)) return {};
  if (geometry::PointIntoContour().PointInsideContour(base.contour, xP, yP) == kInside) return kSideInternal;
  // A point not reported as inside counts as outside. The leading "Int" of this role is what
  // BuildAndDraw tests to offset outwards.
  base.contour.ConType = geometry::RoleText(geometry::ContourRole::InternalBase);
  return kSideExternal;
}

bool BuildOffsetGraphics(const OffsetBase& base, const OffsetBuild& build, const host::Graphic& picked,
                         host::Graphics& into, std::vector<int32_t>& made, std::string* cause) {
  try {
    return BuildAndDraw(base, build, picked, into, made);
  } catch (const std::exception& e) {
    // The caller tells the user that the offset was not made, and why; what was drawn
    // stays listed.
    if (cause) *cause = com::CauseText(e);
    return false;
  }
}

}  // namespace offsetcmd
