#pragma once
// What the contour commands (direction, by pick, by chain, offset, leads) do alike around a
// pick: the plain family's table from their text numbers, the world point under the pointer,
// and a picked graphic shown in a pen and given its own pen back.
#include <cstdint>
#include <memory>

#include "CommandBase.h"
#include "CommandTable.h"
#include "Drawing.h"
#include "Graphic.h"
#include "Texts.h"

namespace cmdkit {

// The plain family's table of a contour command from its text numbers, with its help context
// and the local-menu entry that cancels.
inline CommandTable ContourFamilyTable(const Texts& texts, const TableTextIds& ids, int32_t helpId,
                                       int32_t cancelIndex) {
  CommandTable table = PlainFamilyTable(texts, ids, helpId);
  table.cancelIndex = cancelIndex;
  return table;
}

// The drawing point under the event's window pixel. The event must have a view.
host::Point3 EventWorldPoint(const MouseEvent& event);

// Draws `graphic` again in the pen `color`.
void ShowInPen(host::Graphic& graphic, int32_t color);

// Gives the graphic `id` of `drawing` its pen `color` back and draws it; nothing when the
// drawing is gone or no longer holds the graphic.
void RestorePen(const std::shared_ptr<host::Drawing>& drawing, int32_t id, int32_t color);

}  // namespace cmdkit
