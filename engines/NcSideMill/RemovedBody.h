#pragma once
// The material a side-milling operation removes: the flat-tool body built from the first
// passes of a plan, shown as a green solid under the operation and cut out
// of the part's blank, and given back to the blank before a regeneration.
#include <functional>
#include <vector>

#include "AreaBodies.h"
#include "MillSide.h"

namespace sidemill {

// Any non-zero "ShowBody" shows the body; 0, nothing or an unreadable value hides it.
using enginekit::ShowBodyVisible;

// The flat-tool body of the first passes `passes` of a plan for `area`, between the
// material top and the final depth; null when there is no outer region or no boolean
// server.
host::GraphicPtr BuildRemovedBody(MillSide& engine, host::Drawing& drawing, const AreaParams& area,
                                  geometry::Contours passes);
// The body of a plan's first passes for the job's tool: swept for tools other than flat end
// mills, falling back to the flat body; null when there are no passes.
host::GraphicPtr RemovedBodyOf(MillSide& engine, jobstore::CAMBlockSet& camBSet, const SideJob& job,
                               const geometry::Contours& firstPasses);
// Puts the body `makeBody` gives under the operation graphic and cuts it out of the
// part's "PartBlank"; an existing body is cut again and not doubled. False without a
// blank or a body.
bool ShowRemovedMaterialOf(MillSide& engine, jobstore::CAMBlockSet& camBSet,
                           const std::function<host::GraphicPtr()>& makeBody);
// Unites the operation's body back into the part's blank (the boolean server's road).
bool RestorePartBlankOf(MillSide& engine, jobstore::CAMBlockSet& camBSet);

}  // namespace sidemill
