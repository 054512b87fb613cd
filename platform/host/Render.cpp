/*
 * Records on a view's render job the type name and mode it is shown with. The job gets copies, so
 * a later SetMode reaches it at the next RenderView.
 */
#include "Render.h"

#include "ComError.h"
#include "Drawing.h"

namespace host {

namespace {
constexpr int32_t kLastRenderMode = 16;
}

void RenderJob::Start(std::string type, int32_t mode) {
  type_ = std::move(type);
  mode_ = mode;
  status_ = 1;
}

// Type and mode keep their last values; the status alone tells that the picture ended.
void RenderJob::EndRender() {
  status_ = 0;
}

void RenderType::SetMode(int32_t mode) {
  if (mode < 0 || mode > kLastRenderMode)
    throw com::ComError(com::E_INVALIDARG, "render mode " + std::to_string(mode) + " is unknown");
  mode_ = mode;
}

void RenderType::RenderView(View& view) const {
  view.RenderJob()->Start(name_, mode_);
}

RenderTypes::RenderTypes() {
  types_.push_back(std::make_shared<RenderType>("OpenGL"));
}

std::shared_ptr<RenderType> RenderTypes::Item(std::string_view name) const {
  for (const auto& t : types_)
    if (t->Name() == name) return t;
  throw com::ComError(com::E_INVALIDARG, "render type \"" + std::string(name) + "\" is unknown");
}

}  // namespace host
