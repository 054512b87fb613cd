/*
 * Answers constraint queries by resolving the drawing handle and asking that drawing's constraint
 * store, with 0 as the answer when there is no drawing.
 */
#include "ConstraintApi.h"

#include "Application.h"
#include "HandleTable.h"

namespace hostapi {

namespace {

// The drawing a handle names (0: the active one), or null.
std::shared_ptr<host::Drawing> DrawingOf(int32_t handle) {
  if (handle == 0) return host::Application::Instance()->ActiveDrawing();
  // FindDrawing gives null for a bad handle, where HandleTable::Drawing would throw.
  return HandleTable::Instance().FindDrawing(handle);
}

}  // namespace

int32_t wfmGraphicGetConstrainCount(int32_t drawing, int32_t graphicId, int32_t kind) {
  auto d = DrawingOf(drawing);
  return d ? d->Constraints().CountFor(graphicId, kind) : 0;
}

int32_t wfmIsCoincidentVertices(int32_t drawing, int32_t vertexId, int32_t otherVertexId) {
  auto d = DrawingOf(drawing);
  return d && d->Constraints().Coincident(vertexId, otherVertexId) ? 1 : 0;
}

}  // namespace hostapi
