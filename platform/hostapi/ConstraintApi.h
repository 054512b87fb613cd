#pragma once
// The host's constraint functions over the drawing's constraint store (Constraints.h).
// They have one generation, so there is no fall-back. A drawing handle of 0 means the
// active drawing; an unknown handle, graphic or vertex answers 0 and raises nothing.
#include <cstdint>

namespace hostapi {

// How many constraints of `kind` bind the graphic (kind 1: coincidences among them).
int32_t wfmGraphicGetConstrainCount(int32_t drawing, int32_t graphicId, int32_t kind);
// 1 when coincidences bind the two vertices, directly or through other vertices; else 0.
int32_t wfmIsCoincidentVertices(int32_t drawing, int32_t vertexId, int32_t otherVertexId);

}  // namespace hostapi
