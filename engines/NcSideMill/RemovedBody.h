#pragma once
// The material a side-milling operation removes: the flat-tool body built from the first
// passes of the last computation, shown as a green solid under the operation and cut out
// of the part's blank, and given back to the blank before a regeneration.
#include <functional>
#include <vector>

#include "MillSide.h"

namespace solids {
class Boolean3D;
}

namespace sidemill {

// Any non-zero "ShowBody" shows the body; 0, nothing or an unreadable value hides it.
using enginekit::ShowBodyVisible;

// A closed contour as a flat polyline in `scratch`'s drawing, extruded upward by
// `thickness` from `z`; null when it cannot be drawn.
host::GraphicPtr ExtrudedContour(geometry::Contour c, double thickness, double z,
                                 host::Graphics& scratch);

// The body with every piece united (or cut out) in one boolean of the server, the result
// checked once: one boolean per island or boss checks and measures the whole growing body
// each time. Without a body, the first piece is the body; the body as it was when the
// server gives nothing. Consumed operands are deleted.
host::GraphicPtr CombineAll(solids::Boolean3D& server, host::GraphicPtr body,
                            const std::vector<host::GraphicPtr>& pieces, bool subtract);

// The flat-tool body of the engine's first passes (PassContours), between the material
// top and the final depth; null when there is no outer region or no boolean server.
host::GraphicPtr BuildRemovedBody(MillSide& engine, host::Drawing& drawing);
// The body for the operation's tool: swept for tools other than flat end mills, falling
// back to the flat body; null when the engine has computed nothing.
host::GraphicPtr RemovedBodyOf(MillSide& engine, jobstore::CAMBlockSet& camBSet);
// Puts the body under the operation graphic and cuts it out of the part's "PartBlank";
// an existing body is cut again and not doubled. False without a blank or a body. The
// body comes from `makeBody` when given (another area engine's), else RemovedBodyOf.
bool ShowRemovedMaterialOf(MillSide& engine, jobstore::CAMBlockSet& camBSet,
                           const std::function<host::GraphicPtr()>& makeBody = {});
// Unites the operation's body back into the part's blank (the boolean server's road).
bool RestorePartBlankOf(MillSide& engine, jobstore::CAMBlockSet& camBSet);

}  // namespace sidemill
