#pragma once
// The simulator's tool body: the half profile of a milling or hole-making tool revolved
// about its axis, or the lathe tool's body, standing with its tip on the drawing origin
// and its axis along +Z on the simulation layer.
#include <functional>

#include "ContourRecords.h"
#include "Graphic.h"
#include "SimulatorState.h"

namespace cutsim {

// Bodies larger than this in any coordinate are not tool geometry.
inline constexpr double kLargestBodyCoordinate = 1e6;

// The half profile of the state's milling tool, from the tip (0, 0) along +x (the axis)
// with y the distance from the axis, closed back to the tip. A drill point whose angle
// has |sin A| < 0.01 sets the state's point angle to pi. A profile with a coordinate that
// is not finite or beyond the bound becomes the plain cylinder of D and L; empty when D or
// L is not a finite number above 0.
geometry::Contour MillingToolProfile(SimulatorState& state);

// Makes the lathe tool's body in the state's drawing, or null (CreateToolGraphic unless a
// test stands in).
using LatheBodyMaker = std::function<host::GraphicPtr(SimulatorState&)>;

// Builds the body into state.SimToolBody (null when none could be made) in the state's
// drawing graphics. In lathe mode the tool diameter becomes half the smaller extent of the
// lathe body. A body that cannot be made leaves the drawing's graphics as they were.
void BuildToolBody(SimulatorState& state, const LatheBodyMaker& latheBody = {});

}  // namespace cutsim
