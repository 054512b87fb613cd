#include "HostObjects.h"

#include <exception>

#include "Application.h"

namespace host {

void RegisterHostObjects(com::ObjectFactory& factory) {
  if (!factory.IsRegistered(kApplicationProgId))
    factory.Register(kApplicationProgId, "", [] { return Application::Instance(); });
  if (!factory.IsRegistered(kGraphicProgId))
    factory.Register(kGraphicProgId, "",
                     [] { return std::make_shared<Graphic>(nullptr, 0, "GRAPHIC", 7); });
}

namespace {

// The application's own answer; null when it has none or its CreateObject fails (the
// factory is asked next, so the failure is not lost: it shows as a null answer).
std::shared_ptr<com::Object> CreateThroughApplication(const std::shared_ptr<com::Object>& application,
                                                      const std::string& progId) {
  try {
    if (auto app = std::dynamic_pointer_cast<Application>(application)) return app->CreateObject(progId);
    if (application) return application->Call("CreateObject", {com::Variant(progId)}).ToObject();
  } catch (const std::exception&) {
    // A refused or unknown class: the factory below decides.
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<com::Object> CreateHostObject(const std::shared_ptr<com::Object>& application,
                                              const std::string& progId) {
  if (auto obj = CreateThroughApplication(application, progId)) return obj;
  try {
    return com::ObjectFactory::Instance().Create(progId);
  } catch (const std::exception&) {
    // Not registered anywhere, or refused (the palette's site without a palette): answered
    // as null, as the header promises; callers test for none and go on without the object.
    return nullptr;
  }
}

}  // namespace host
