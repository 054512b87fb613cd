#pragma once
// Rendering of a view without a display: the render types the host knows, the mode each
// is set to, and the render job of a view that records what is shown. The window draws
// from the render job; nothing here is saved with the drawing or undone.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Object.h"

namespace host {

class View;

// What a view shows as its rendered picture: status 0 none, 1 shown.
class RenderJob : public com::Object {
 public:
  int32_t Status() const { return status_; }
  const std::string& TypeName() const { return type_; }
  int32_t Mode() const { return mode_; }
  void Start(std::string type, int32_t mode);
  void EndRender();

 private:
  int32_t status_ = 0;
  std::string type_;
  int32_t mode_ = 0;
};

class RenderType : public com::Object {
 public:
  explicit RenderType(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  int32_t Mode() const { return mode_; }
  // 0 to 16; any other value raises ComError (E_INVALIDARG).
  void SetMode(int32_t mode);
  // Shows the view rendered with this type and its mode.
  void RenderView(View& view) const;

 private:
  std::string name_;
  int32_t mode_ = 0;
};

class RenderTypes : public com::Object {
 public:
  RenderTypes();
  int32_t Count() const { return static_cast<int32_t>(types_.size()); }
  // The type of that name; an unknown name raises ComError (E_INVALIDARG).
  std::shared_ptr<RenderType> Item(std::string_view name) const;

 private:
  std::vector<std::shared_ptr<RenderType>> types_;
};

}  // namespace host
