#pragma once
// The host objects one engine object holds: the host application, its 3D boolean server
// and a scratch graphic. Every engine object has its own; none is shared between objects.
#include <memory>
#include <string>

#include "Drawing.h"
#include "Object.h"

namespace solids {
class Boolean3D;
}

namespace enginekit {

inline constexpr const char* kBoolean3DProgId = "NcSolidBool.Boolean3D.1";

// host::CreateHostObject, under the name the engines have always called it by.
std::shared_ptr<com::Object> CreateHostObject(const std::shared_ptr<com::Object>& application,
                                              const std::string& progId);

class EngineHost {
 public:
  // Creates the host application (ComError naming `engineProgId` when it cannot be made),
  // the boolean server and the scratch graphic (each null when it cannot be made).
  explicit EngineHost(const std::string& engineProgId);

  std::shared_ptr<com::Object> CreateHostObject(const std::string& progId) const {
    return enginekit::CreateHostObject(application_, progId);
  }
  const std::shared_ptr<com::Object>& Application() const { return application_; }
  const std::shared_ptr<com::Object>& BooleanServer() const { return booleanServer_; }
  // The boolean server as our solids' type, or null.
  std::shared_ptr<solids::Boolean3D> Boolean3D() const;
  const std::shared_ptr<com::Object>& ScratchGraphic() const { return scratchGraphic_; }
  // The children of the scratch graphic, or null without one.
  host::Graphics* GetScratchGraphics() const;

 private:
  std::shared_ptr<com::Object> application_;
  std::shared_ptr<com::Object> booleanServer_;
  std::shared_ptr<com::Object> scratchGraphic_;
};

}  // namespace enginekit
