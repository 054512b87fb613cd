#pragma once
// A border that came loose from its side contour (its ends moved off an edited outline)
// is rebuilt from the positions its side-contour tie keeps.
#include <memory>
#include <string>

#include "BorderStretch.h"
#include "ContourRecords.h"
#include "Graphic.h"
#include "Object.h"

namespace sidemill {

// The record the side-contour tie keeps as element 0 of its data: the border's first,
// middle and last points and their positions along the side contour as fractions of its
// length. Its fields answer by name.
class NcBlockSetTieData : public com::Object {
 public:
  double xBeg = 0, yBeg = 0, xMid = 0, yMid = 0, xEnd = 0, yEnd = 0, LBeg = 0, LMid = 0, LEnd = 0;
  std::string ClassName() const override { return "NcBlockSetTieData"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;
};

// The border geometry is the geometry library's (BorderStretch.h).
using geometry::ContourLength;
using geometry::ExtractBorderStretch;
using geometry::PointAtLength;

// For an open border with an end off the side contour: reads the tie that joins the side
// contour graphic to the border (the one live non-border graphic tied to it), rebuilds the stretch
// and replaces the border graphic's vertices in one step, then reads the border again. False, with
// the border graphic untouched, for a closed border, a border on the contour, a missing tie or
// unusable tie data (a position missing, out of range or no number), or a stretch that
// cannot be found. A tie or a drawing that fails to answer raises its cause.
bool RebuildLooseBorder(host::Graphic& border, const geometry::Contour& side,
                        geometry::Contour& borderContour);

}  // namespace sidemill
