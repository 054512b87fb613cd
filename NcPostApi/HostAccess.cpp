#include "HostAccess.h"

#include <limits>
#include <new>
#include <utility>

#include "Graphic.h"

using com::HRESULT;
using com::VarType;

namespace {

// Runs one host step. A ComError with a failing code answers that code when the caller
// passes host codes on, E_FAIL otherwise; anything else thrown is E_OUTOFMEMORY or E_FAIL.
template <class F>
HRESULT Guarded(bool passHostCode, F&& step) noexcept {
  try {
    return std::forward<F>(step)();
  } catch (const com::ComError& e) {
    return passHostCode && com::Failed(e.Hr()) ? e.Hr() : com::E_FAIL;
  } catch (const std::bad_alloc&) {
    return passHostCode ? com::E_OUTOFMEMORY : com::E_FAIL;
  } catch (...) {
    return com::E_FAIL;
  }
}

// Reads the value and, when its type is one the destination takes, stores it.
template <class T, class Convert>
HRESULT ReadTyped(host::Properties* properties, std::string_view name, T& dest, Convert convert) {
  com::Variant value;
  HRESULT hr = jGetProperty(properties, name, value);
  if (hr != com::S_OK) return hr;
  return Guarded(false, [&] {
    T converted{};
    if (!convert(value, converted)) return com::E_FAIL;
    dest = std::move(converted);
    return com::S_OK;
  });
}

// A read through the graphic's properties; a failure of it is E_FAIL, success as it came.
template <class T>
HRESULT ReadFromGraphic(host::Graphic* graphic, std::string_view name, T& dest) {
  if (!graphic) return com::E_FAIL;
  HRESULT hr = jGetProperty(&graphic->Properties(), name, dest);
  return com::Failed(hr) ? com::E_FAIL : hr;
}

}  // namespace

// ---------------------------------------------------------------- properties

HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName, com::Variant& vDest) {
  if (!piPsSrc) return com::E_FAIL;
  return Guarded(false, [&] {
    // Value raises for a missing name and creates nothing.
    vDest = piPsSrc->Value(csPropName);
    return com::S_OK;
  });
}

HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName, std::string& csDest) {
  return ReadTyped(piPsSrc, csPropName, csDest, [](const com::Variant& v, std::string& out) {
    if (v.Type() != VarType::String) return false;
    out = v.StringRef();
    return true;
  });
}

HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName, int32_t& lDest) {
  return ReadTyped(piPsSrc, csPropName, lDest, [](const com::Variant& v, int32_t& out) {
    // Integer() sign-extends the signed kinds and zero-extends the unsigned ones; only a
    // UI4 can lie above the long range, and wrapping it would invent a negative number.
    if (!v.IsInteger() || v.Integer() > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v.Integer());
    return true;
  });
}

HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName, bool& bDest) {
  return ReadTyped(piPsSrc, csPropName, bDest, [](const com::Variant& v, bool& out) {
    if (v.Type() != VarType::Bool) return false;
    out = v.ToBool();
    return true;
  });
}

HRESULT jGetProperty(host::Properties* piPsSrc, std::string_view csPropName, double& dDest) {
  return ReadTyped(piPsSrc, csPropName, dDest, [](const com::Variant& v, double& out) {
    if (v.Type() != VarType::R8) return false;
    out = v.ToDouble();
    return true;
  });
}

HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName, com::Variant& vDest) {
  return ReadFromGraphic(piGrSrc, csPropName, vDest);
}
HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName, std::string& csDest) {
  return ReadFromGraphic(piGrSrc, csPropName, csDest);
}
HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName, int32_t& lDest) {
  return ReadFromGraphic(piGrSrc, csPropName, lDest);
}
HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName, bool& bDest) {
  return ReadFromGraphic(piGrSrc, csPropName, bDest);
}
HRESULT jGetProperty(host::Graphic* piGrSrc, std::string_view csPropName, double& dDest) {
  return ReadFromGraphic(piGrSrc, csPropName, dDest);
}

HRESULT jSetProperty(host::Graphic* piGrDest, std::string_view csPropName,
                     const com::Variant& vValue) {
  if (!piGrDest) return com::E_FAIL;
  return Guarded(false, [&] {
    // SetValue raises for a property the graphic does not have, so nothing is added.
    return piGrDest->Properties().SetValue(csPropName, vValue) ? com::S_OK : com::E_FAIL;
  });
}

HRESULT jSetProperty(host::Graphic* piGrDest, std::string_view csPropName,
                     const std::string& csValue) {
  return Guarded(false, [&] { return jSetProperty(piGrDest, csPropName, com::Variant(csValue)); });
}

// ---------------------------------------------------------------- graphics and vertices

std::shared_ptr<host::Graphic> jAddGraphic(host::Graphics* piGrsDest, int32_t lType,
                                           std::string_view csTypeName) {
  std::shared_ptr<host::Graphic> added;
  if (!piGrsDest) return added;
  Guarded(false, [&] {
    added = piGrsDest->Add(lType, csTypeName);
    return com::S_OK;
  });
  return added;
}

HRESULT itAddVertex(host::Vertices* piVsDest, const CGPoint3D& point, int16_t flag1,
                    int16_t flag2, int16_t flag3, int16_t flag4, int16_t flag5, int16_t flag6,
                    std::shared_ptr<host::Vertex>* ppVertex) {
  if (!piVsDest) return com::E_POINTER;
  return Guarded(true, [&] {
    auto vertex = piVsDest->Add(point.X, point.Y, point.Z, flag1 != 0, flag2 != 0, flag3 != 0,
                                flag4 != 0, flag5 != 0, flag6 != 0);
    if (ppVertex) *ppVertex = std::move(vertex);
    return com::S_OK;
  });
}

HRESULT itAddVertex(host::Graphic* piGrDest, const CGPoint3D& point, int16_t flag1,
                    int16_t flag2, int16_t flag3, int16_t flag4, int16_t flag5, int16_t flag6,
                    std::shared_ptr<host::Vertex>* ppVertex) {
  if (!piGrDest) return com::E_POINTER;
  return itAddVertex(&piGrDest->Vertices(), point, flag1, flag2, flag3, flag4, flag5, flag6,
                     ppVertex);
}

HRESULT jGetVertexPoint(host::Vertex* piVSrc, CGPoint3D& point) {
  if (!piVSrc) return com::E_POINTER;
  return Guarded(true, [&] {
    CGPoint3D read(piVSrc->X(), piVSrc->Y(), piVSrc->Z());
    point = read;
    return com::S_OK;
  });
}

HRESULT jGetVertexPoint(host::Vertices* piVsSrc, int32_t lIndex, CGPoint3D& point) {
  if (!piVsSrc) return com::E_POINTER;
  const bool world = piVsSrc->WorldCoordinates();
  piVsSrc->SetWorldCoordinates(true);
  HRESULT hr = Guarded(true, [&] {
    host::Point3 p = piVsSrc->Point(lIndex);
    point = {p.x, p.y, p.z};
    return com::S_OK;
  });
  piVsSrc->SetWorldCoordinates(world);
  return hr;
}

HRESULT jGetVertexPoint(host::Graphic* piGrSrc, int32_t lIndex, CGPoint3D& point) {
  if (!piGrSrc) return com::E_POINTER;
  return jGetVertexPoint(&piGrSrc->Vertices(), lIndex, point);
}

// ---------------------------------------------------------------- matrices

HRESULT jGetMatrix(host::Graphic* piGrSrc, CGMatrix& matrix) {
  if (!piGrSrc) return com::E_POINTER;
  return Guarded(true, [&] {
    const host::Matrix4& m = piGrSrc->Matrix();
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) matrix.m[row][col] = m.At(row, col);
    return com::S_OK;
  });
}

HRESULT jSetMatrix(const CGMatrix& matrix, host::Graphic* piGrDest) {
  if (!piGrDest) return com::E_POINTER;
  return Guarded(true, [&] {
    host::Matrix4 m;
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) m.At(row, col) = matrix.m[row][col];
    piGrDest->SetMatrix(m);
    return com::S_OK;
  });
}
