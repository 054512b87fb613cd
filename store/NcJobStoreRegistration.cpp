/*
 * Pairs implementation classes with their ProgIDs and class IDs in the one shared object factory.
 */
#include "NcJobStoreRegistration.h"

#include "ObjectFactory.h"
#include "StoreImpl.h"

namespace jobstore {

void RegisterNcJobStore() {
  auto& f = com::ObjectFactory::Instance();
  // CAMGCodeUnitImpl is not registered here; it has no Init and gets its graphic only through
  // Bind.
  f.Register<NcJobStoreImpl>(progid::kNcJobStore, clsid::kNcJobStore);
  f.Register<CAMBlockSetImpl>(progid::kCAMBlockSet, clsid::kCAMBlockSet);
  f.Register<CAMPartImpl>(progid::kCAMPart, clsid::kCAMPart);
  f.Register<CAMToolSetImpl>(progid::kCAMToolSet, clsid::kCAMToolSet);
  f.Register<CAMToolImpl>(progid::kCAMTool, clsid::kCAMTool);
  camprops::RegisterDisplayNames();
}

}  // namespace jobstore
