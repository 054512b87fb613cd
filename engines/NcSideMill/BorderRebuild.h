#pragma once
// A border that came loose from its side contour (its ends moved off an edited outline)
// is rebuilt from the positions its side-contour tie keeps.
#include <memory>
#include <string>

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

// Every segment's L rewritten from its geometry; the total.
double ContourLength(geometry::Contour& cont);
// The point at that length from the contour's start; x and y stay as they are when no
// segment holds it.
void PointAtLength(const geometry::Contour& cont, double length, double& x, double& y);
// The stretch of the side contour from B to E that passes the middle position, in the
// side contour's direction. Works on a copy: the side contour keeps its start and
// direction. False when B or E is not found on it.
bool ExtractBorderStretch(const geometry::Contour& side, double& xB, double& yB, double& xE,
                          double& yE, double LBeg, double LMid, double LEnd,
                          geometry::Contour& stretch);
// For an open border with an end off the side contour: reads the tie that joins the side
// contour graphic to the border (the one live non-border graphic tied to it), rebuilds the stretch
// and replaces the border graphic's vertices in one step, then reads the border again. False, with
// the border graphic untouched, for a closed border, a border on the contour, a missing tie or
// unusable tie data, or a stretch that cannot be found.
bool RebuildLooseBorder(host::Graphic& border, const geometry::Contour& side,
                        geometry::Contour& borderContour);

}  // namespace sidemill
