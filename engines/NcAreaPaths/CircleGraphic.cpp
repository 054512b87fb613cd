// Circle graphics of a drawing as circle data for the builders.
#include "CircleBuilders.h"
#include "Drawing.h"

namespace sidemill {

bool ReadCircleGraphic(const host::Graphic& g, CircleData& out) {
  auto drawing = g.Drawing();
  if (!drawing || !drawing->FindGraphic(g.ID())) return false;
  const auto& v = g.Vertices();
  if (v.Count() < 2) return false;
  const auto c = v.Point(0), p = v.Point(1);
  return MakeCircleData(c.x, c.y, p.x, p.y, out);
}

}  // namespace sidemill
