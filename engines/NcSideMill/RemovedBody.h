#pragma once
// The material a side-milling operation removes: the flat-tool body built from the first
// passes of the last computation, shown as a green solid under the operation and cut out
// of the part's blank, and given back to the blank before a regeneration.
#include <functional>
#include <vector>

#include "AreaBodies.h"
#include "MillSide.h"

namespace sidemill {

// Any non-zero "ShowBody" shows the body; 0, nothing or an unreadable value hides it.
using enginekit::ShowBodyVisible;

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
