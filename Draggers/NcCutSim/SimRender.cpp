#include "SimRender.h"

#include <string>

#include "Application.h"
#include "ComError.h"
#include "HostReport.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "Render.h"

namespace cutsim {

namespace {

struct ModeName {
  std::string_view name;
  int32_t mode;
};
constexpr ModeName kModes[] = {{"Flat", 0},
                               {"Gouraud", 1},
                               {"Phong", 2},
                               {"Preview", 3},
                               {"Full", 4},
                               {"Raytrace Preview", 5},
                               {"Raytrace Full", 6},
                               {"Wireframe", 7},
                               {"Hidden Line", 8},
                               {"Radiosity", 10},
                               {"LWOpenGL_Flat", 11},
                               {"LWOpenGL_Smooth", 12},
                               {"LWOpenGL_Wire", 13},
                               {"LWOpenGL_Wire_Color", 14},
                               {"LWOpenGL_Hidden", 15},
                               {"LWOpenGL_Hidden_Color", 16}};
constexpr int32_t kNoModeName = 9;
// The key of the render buttons' report: told once until a render succeeds.
constexpr const char* kRenderReport = "NcCutSim.Render";

// The application the report goes to; null (the report then goes to the standard error)
// when the body's drawing cannot name it.
std::shared_ptr<com::Object> AppOf(const SimulatorState& state) {
  if (state.SimOperationGraphic && state.SimOperationGraphic->InDrawing()) return state.SimOperationGraphic->Application();
  if (state.SimToolBody && state.SimToolBody->InDrawing()) return state.SimToolBody->Application();
  return nullptr;
}

// The render job of the view the render buttons act on, or null when they do nothing.
std::shared_ptr<host::RenderJob> ButtonRenderJob(const SimulatorState& state,
                                                 std::shared_ptr<host::View>& view) {
  if (!state.SimToolBody || state.SimBlankBodyType == kNoBlankBody) return nullptr;
  auto app = state.SimToolBody->Application();
  auto drawing = app ? app->ActiveDrawing() : nullptr;
  view = drawing ? drawing->ActiveView() : nullptr;
  return view ? view->RenderJob() : nullptr;
}

JobSettingReader StoreSettings() {
  auto store =
      com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  if (!store) return {};
  return [store](std::string_view key) { return store->GetPropertyByName(key); };
}

std::string Text(const com::Variant& v) {
  return v.IsString() ? v.ToString() : std::string();
}

}  // namespace

int32_t RenderModeFromName(std::optional<std::string_view> name) {
  if (!name) return kNoModeName;
  for (const auto& m : kModes)
    if (m.name == *name) return m.mode;
  return 0;
}

void ImageRenderInClick(SimulatorState& state, const JobSettingReader& readSetting) {
  try {
    std::shared_ptr<host::View> view;
    auto job = ButtonRenderJob(state, view);
    if (!job) return;
    JobSettingReader read = readSetting ? readSetting : StoreSettings();
    if (!read || job->Status() != 0) return;
    const std::string typeName = Text(read("CAM_RenderType"));
    if (typeName.empty()) return;
    auto type = state.SimToolBody->Application()->RenderTypes()->Item(typeName);
    const std::string modeName = Text(read("CAM_RenderMode"));
    if (modeName.empty()) return;
    type->SetMode(RenderModeFromName(modeName));
    type->RenderView(*view);
    cmdkit::ClearReport(AppOf(state), kRenderReport);
  } catch (const std::exception& e) {
    // A render that cannot be made leaves the view as it was and the simulation goes on
    // without it; the user reads why the button did nothing.
    cmdkit::ReportOnce(AppOf(state), kRenderReport, "the view cannot be rendered: " + com::CauseText(e));
  }
}

void ImageRenderOutClick(SimulatorState& state) {
  try {
    std::shared_ptr<host::View> view;
    auto job = ButtonRenderJob(state, view);
    if (job && job->Status() == 1) job->EndRender();
  } catch (const std::exception& e) {
    // A render that cannot be ended leaves the picture it made; the drawing is untouched,
    // and the user reads why.
    cmdkit::ReportOnce(AppOf(state), kRenderReport, "the rendered view cannot be ended: " + com::CauseText(e));
  }
}

}  // namespace cutsim
