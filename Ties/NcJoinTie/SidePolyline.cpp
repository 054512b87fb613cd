#include "SidePolyline.h"

#include "ContourGraphic.h"

namespace jointie {

host::GraphicPtr CreatePolylineFromContour(const geometry::Contour& contour, host::Drawing& drawing) {
  geometry::Contour copy = contour;  // the writer may snap a record; the caller's stays as it is
  return cmdkit::WriteContourGraphic(copy, drawing.Graphics(), cmdkit::ContourGraphicPreset::ForSideTie());
}

}  // namespace jointie
