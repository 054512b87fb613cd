/*
 * Hands the geometry classes to the shared object factory, pairing every C++ type with the ProgID
 * and class id it is registered under.
 */
#include "NcGeometry.h"

#include "Boolean2D.h"
#include "CAMContours.h"
#include "CreateOffset.h"
#include "DefineIntersections.h"
#include "InitializeContour.h"
#include "ObjectFactory.h"
#include "PointIntoContour.h"

namespace geometry {

namespace {

// The compiler can't check that id belongs to T: every id constant has the same type, so a
// mismatched pair still builds and registers T under another class's identity.
template <class T>
void RegisterClass(const ids::ClassIds& id) {
  com::ObjectFactory::Instance().Register<T>(id.progId, id.clsid);
}

}  // namespace

void RegisterNcGeometry() {
  RegisterClass<NcGeometryTypes>(ids::kNcGeometryTypes);
  RegisterClass<PointIntoContour>(ids::kPointIntoContour);
  RegisterClass<DefineIntersections>(ids::kDefineIntersections);
  RegisterClass<CreateOffset>(ids::kCreateOffset);
  RegisterClass<InitializeContour>(ids::kInitializeContour);
  RegisterClass<Boolean2D>(ids::kBoolean2D);
  RegisterClass<CAMContours>(ids::kCAMContours);
  RegisterClass<InitializeContour>(ids::kInitializeContour);
}

}  // namespace geometry
