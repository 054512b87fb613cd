// The contour commands' shared pick steps.
#include "ContourCommandParts.h"

namespace cmdkit {

host::Point3 EventWorldPoint(const MouseEvent& event) {
  return event.view->ViewToWorld(event.view->WindowToView(event.x, event.y));
}

void ShowInPen(host::Graphic& graphic, int32_t color) {
  // This changes the graphic's own pen, so a caller must read the old colour beforehand.
  graphic.SetPenColor(color);
  graphic.Draw();
}

void RestorePen(const std::shared_ptr<host::Drawing>& drawing, int32_t id, int32_t color) {
  // Looking it up by id means callers need not hold the graphic until the restore.
  if (auto g = drawing ? drawing->GraphicByID(id) : nullptr) ShowInPen(*g, color);
}

}  // namespace cmdkit
