#include "HostObjects.h"

#include "Application.h"

namespace host {

void RegisterHostObjects(com::ObjectFactory& factory) {
  if (!factory.IsRegistered(kApplicationProgId))
    factory.Register(kApplicationProgId, "", [] { return Application::Instance(); });
  if (!factory.IsRegistered(kGraphicProgId))
    factory.Register(kGraphicProgId, "",
                     [] { return std::make_shared<Graphic>(nullptr, 0, "GRAPHIC", 7); });
}

}  // namespace host
