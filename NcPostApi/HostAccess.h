#pragma once
// The G-code library's reads and writes of the host drawing: properties by name, new
// graphics and vertices, vertex points and matrices. Each function answers an HRESULT
// (jAddGraphic: the new graphic or null) and lets no exception out, so a host that raises
// halfway through a block set is one failing step for the caller, never an unwinding
// machine.
//
// Typed property reads are strict: the destination takes only the value types listed at
// its overload; any other type, a missing property or a failing host gives E_FAIL and
// leaves the destination as it was, so a caller that needs a default sets it first.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ComError.h"
#include "Geometry3D.h"
#include "Variant.h"

namespace host {
class Graphic;
class Graphics;
class Properties;
class Vertex;
class Vertices;
}  // namespace host

// ---------------------------------------------------------------- properties

// Any type: the value as the host keeps it.
com::HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName,
                          com::Variant& vDest);
// Text only.
com::HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName,
                          std::string& csDest);
// The signed kinds I1, I2 and I4 sign-extended, the unsigned UI1, UI2 and UI4
// zero-extended; a UI4 above the long range is refused rather than wrapped.
com::HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName,
                          int32_t& lDest);
// Booleans only; any non-zero value is true.
com::HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName, bool& bDest);
// Doubles (R8) only: no integer, single or date is widened.
com::HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName,
                          double& dDest);

// The same five reads from a graphic's properties (its host attributes such as "Layer",
// "PenColor" and "ID" answer too).
com::HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName,
                          com::Variant& vDest);
com::HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName,
                          std::string& csDest);
com::HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName, int32_t& lDest);
com::HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName, bool& bDest);
com::HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName, double& dDest);

// Writes a property the graphic already has; a missing one is not created (E_FAIL). A
// change that the graphic's regeneration method refuses is E_FAIL as well.
com::HRESULT jSetProperty(host::Graphic* piGrDest, std::string_view csPropName,
                          const com::Variant& vValue);
com::HRESULT jSetProperty(host::Graphic* piGrDest, std::string_view csPropName,
                          const std::string& csValue);

// ---------------------------------------------------------------- graphics and vertices

// A new graphic of host type `lType` at the end of the collection, of kind `csTypeName`
// when one is given (the host's default kind for the type otherwise); null when the host
// refuses.
std::shared_ptr<host::Graphic> jAddGraphic(host::Graphics* piGrsDest, int32_t lType,
                                           std::string_view csTypeName = {});

// Adds a vertex at `point`. The six flags are the host vertex flags in the host's order
// (pen down, selectable, arc control and three more; non-zero sets one). On success the
// new vertex goes to `ppVertex` when asked for. A failing host result is answered as it is.
com::HRESULT itAddVertex(host::Vertices* piVsDest, const CGPoint3D& point, int16_t flag1,
                         int16_t flag2, int16_t flag3, int16_t flag4, int16_t flag5,
                         int16_t flag6, std::shared_ptr<host::Vertex>* ppVertex = nullptr);
com::HRESULT itAddVertex(host::Graphic* piGrDest, const CGPoint3D& point, int16_t flag1,
                         int16_t flag2, int16_t flag3, int16_t flag4, int16_t flag5,
                         int16_t flag6, std::shared_ptr<host::Vertex>* ppVertex = nullptr);

// The point of a vertex as its collection reads it at the time. The collection and
// graphic forms read in drawing coordinates (through the graphic's matrix) and leave the
// collection's coordinate mode as they found it. A failing host result (an index out of
// range is DISP_E_BADINDEX) is answered as it is and the point is left unchanged.
com::HRESULT jGetVertexPoint(host::Vertex* piVSrc, CGPoint3D& point);
com::HRESULT jGetVertexPoint(host::Vertices* piVsSrc, int32_t lIndex, CGPoint3D& point);
com::HRESULT jGetVertexPoint(host::Graphic* piGrSrc, int32_t lIndex, CGPoint3D& point);

// ---------------------------------------------------------------- matrices

// The graphic's matrix, entry for entry (both keep m[row][column] with the translation
// in column 3).
com::HRESULT jGetMatrix(host::Graphic* piGrSrc, CGMatrix& matrix);
com::HRESULT jSetMatrix(const CGMatrix& matrix, host::Graphic* piGrDest);
