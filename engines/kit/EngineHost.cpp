/*
 * Creates three host objects at construction and keeps them as long as the EngineHost lives,
 * handing them out as held or cast to a narrower type. The application comes first because the
 * other two are created through it; without it construction stops.
 */
#include "EngineHost.h"

#include "Application.h"
#include "Boolean3D.h"
#include "ComError.h"
#include "HostObjects.h"
#include "ObjectFactory.h"

namespace enginekit {

std::shared_ptr<com::Object> CreateHostObject(const std::shared_ptr<com::Object>& application,
                                              const std::string& progId) {
  return host::CreateHostObject(application, progId);
}

EngineHost::EngineHost(const std::string& engineProgId) {
  application_ = com::ObjectFactory::Instance().Create(host::kApplicationProgId);
  if (!application_)
    throw com::ComError(com::REGDB_E_CLASSNOTREG, "the host application cannot be created",
                        engineProgId);
  booleanServer_ = CreateHostObject(kBoolean3DProgId);
  scratchGraphic_ = CreateHostObject(host::kGraphicProgId);
}

std::shared_ptr<solids::Boolean3D> EngineHost::Boolean3D() const {
  return std::dynamic_pointer_cast<solids::Boolean3D>(booleanServer_);
}

// The pointer is borrowed from the graphic that scratchGraphic_ holds, so don't keep it beyond
// this object.
host::Graphics* EngineHost::GetScratchGraphics() const {
  auto g = std::dynamic_pointer_cast<host::Graphic>(scratchGraphic_);
  return g ? &g->Graphics() : nullptr;
}

}  // namespace enginekit
