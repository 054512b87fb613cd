#pragma once
// What a milling tool has surely cut after some moves: for each height its tip reaches,
// the area its diameter sweeps along the moves there, from the lowest point of its
// cutting end at the rim up to the top of the stock, as solids the stock shown during an
// operation loses while the tool moves. The shown stock never loses more than the tool
// went through; the operation's own removed-material body gives the exact stock at its end.
#include <vector>

#include "ContourRecords.h"
#include "Graphic.h"
#include "SimulatorState.h"

namespace cutsim {

// How far above its tip a tool's cutting end reaches at the rim: its corner radius, or the
// height of a drill point; 0 for a flat end.
double RimRise(const SimulatorState& tool);

// The solids of moves [first, first + count) of `moves` for the state's tool (diameter,
// corner and point) up to zTop, as free graphics in `like`'s drawing; empty when the moves
// sweep nothing below zTop or when the solid of any height they sweep cannot be made.
std::vector<host::GraphicPtr> SweptSolids(const host::Graphic& like, const geometry::Contour& moves,
                                          int32_t first, int32_t count, const SimulatorState& tool, double zTop);

}  // namespace cutsim
