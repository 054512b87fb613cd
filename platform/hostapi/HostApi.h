#pragma once
// The host API functions (drawing API and database API) that commands call for what the
// automation model does not give them: the active drawing, graphic and vertex handles,
// undo records, view redraw, matrices and planes.
//
// Every wrapper tries the host generations newest first (12, 11, 10, 90, 80) on every
// call and returns the first result that comes back. A generation fails a call when it is
// not installed, when its library lacks the function, or when the function throws. When
// the oldest generation that has the function fails as well, its error reaches the caller
// as a com::ComError naming the library and the function. A returned value is never a
// failure: a handle of 0 comes back as 0.
#include <cstdint>
#include <string>

namespace hostapi {

int32_t HostDrawingActive();
int32_t HostGraphicAt(int32_t drawing, int32_t index);
int32_t HostVertexAt(int32_t graphic, int32_t index);
// The name is in-out: after the call it holds the text as the host left it (UTF-8).
int32_t HostUndoRecordStart(int32_t drawing, std::string& name);
int32_t HostUndoRecordAddGraphic(int32_t drawing, int32_t graphic);
int32_t HostUndoRecordEnd(int32_t drawing);
// Reverts the `count` most recent undo records of the active drawing.
int32_t HostUndo(int32_t count);
int32_t HostViewRedraw();
int32_t HostViewActive();
int32_t HostIsAutoAddConstraint();
int32_t HostGraphicGetMatrix(int32_t graphic);
int16_t HostGraphicSetMatrix(int32_t graphic, int32_t matrix);
// (A, B, C) is the matrix's z axis negated and D that axis dotted with its origin.
int16_t HostMatrixGetPlane(int32_t matrix, double& A, double& B, double& C, double& D);
int16_t HostMatrixEqual(int32_t matrix1, int32_t matrix2);
// The view's world-to-view matrix.
int32_t HostViewportGetMatrix(int32_t view);
// Writes into the out vertex the in vertex's coordinates expressed in the matrix's frame
// (the inverse of the matrix applied). With a graphic's matrix this takes a world point
// into the graphic's plane; with a viewport matrix, a view point into the world.
int16_t HostWorldToWorkPlane(int32_t drawing, int32_t vertexIn, int32_t vertexOut, int32_t matrix);
int32_t HostVertexGetID(int32_t vertex);

}  // namespace hostapi
