#pragma once
// The rubber-band preview of the offset copy: one outline vector per picked operation, a
// dashed line from the operation's reference point (the base) to its last copy (the end),
// a marker at the base, and copy markers at the further positions of the rows × columns
// layout from base to end (the line's children). The copy markers are the copy positions
// themselves: the copy reads them from GetOutline. All graphics are the drawing's; the
// outline deletes them again (DragInit).
#include <cstdint>
#include <memory>
#include <vector>

#include "CorePoint.h"
#include "Drawing.h"

namespace arraycopycmd {

// A point of the drawing's plane (the geometry core's point).
using PlanePoint = geometry::core::Point2;

// The copy positions of a line from (x0, y0) to (x1, y1) for `rows` × `cols` copies, the
// base left out: a grid row by row when both counts are above 1, else a single line of
// markers; none for 1 × 1 (or 0 × 0). Negative counts lay the layout the other way.
// Positions are reached step by step, as the markers are placed.
std::vector<PlanePoint> CopyPositions(PlanePoint base, PlanePoint end, int32_t rows, int32_t cols);

// Marker pens (0x00BBGGRR) and sizes in screen pixels.
inline constexpr int32_t kMarkerColour = 0xFF00FF;
inline constexpr double kMarkerPixels = 10;

class WFDragOutline {
 public:
  int32_t clrDrag = 0;
  int32_t nRows = 0, nCols = 0;
  double dx = 0, dy = 0;

  ~WFDragOutline() { DragInit(); }

  // Deletes every line and marker; the outline is empty.
  void DragInit();
  // A vector whose base and end are (xW, yW, 0), in `d`.
  void DragAddVector(host::Drawing& d, double xW, double yW);
  // Deletes vector `ind` and closes the gap; an index past the last does nothing.
  void DragRemoveVector(int32_t ind);
  // The last vector's end to the pointer, every other end by the same offset (dx, dy).
  void DragContinue(const host::View& view, int32_t x, int32_t y);
  // The line pens and the copy markers after the counts or the colour changed.
  void DragContinueEx();
  // Every end to its base plus (offsetX, offsetY); dx and dy keep the last drag's.
  void DragOffset(double offsetX, double offsetY);
  void Hide();
  void Show();
  // The lines, one per vector, in order.
  std::vector<host::GraphicPtr> GetOutline() const { return lines_; }

  int32_t LastVector() const { return static_cast<int32_t>(lines_.size()) - 1; }
  const std::vector<host::GraphicPtr>& BaseMarkers() const { return points_; }

 private:
  void RedrawOutline();
  void UpdateCopyMarkers(double pointSize);
  void BuildCopyMarkers(host::Graphic& line, double pointSize, bool rebuild) const;
  void SetEnd(host::Graphic& line, double x, double y, double z) const;

  std::vector<host::GraphicPtr> lines_, points_;
  double pixelSize_ = 0;
  int32_t rowsShown_ = 0, colsShown_ = 0, lastShown_ = 0;
};

// The length of one screen pixel of `view`, in view units.
double PixelSize(const host::View& view);

}  // namespace arraycopycmd
