// The render and stop buttons of the simulator window.
#include <gtest/gtest.h>

#include <map>

#include "Application.h"
#include "Render.h"
#include "SimRender.h"

namespace cutsim {
namespace {

// Checks how a render mode name becomes a number, and how the render-in and render-out clicks
// drive the render job of the active view. The fixture supplies a drawing, a tool body and a blank
// type in one SimulatorState, which both clicks read. Settings come through a callback over a map,
// so a test changes the map between clicks to see which values a click picks up. The job's status
// tells whether a click took effect: 1 after rendering in, 0 before it and after rendering out.
TEST(RenderMode, FromName) {
  // Names match exactly, case included: "Phong" gives 2 but "phong" gives 0. An unknown or empty
  // name falls back to 0, the same number as "Flat", so 0 alone does not show that a name was
  // found.
  const std::pair<const char*, int32_t> table[] = {{"Flat", 0},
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
                                                   {"LWOpenGL_Hidden_Color", 16},
                                                   {"phong", 0},
                                                   {"", 0},
                                                   {"Nine", 0}};
  for (const auto& [name, mode] : table) EXPECT_EQ(RenderModeFromName(name), mode) << name;
  // An absent name is not the same as an empty one: it gives 9, a number that no name in the table
  // gives.
  EXPECT_EQ(RenderModeFromName(std::nullopt), 9);
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = host::Application::Create();
    drawing = app->NewDrawing();
    // The clicks need both a tool body and a blank type other than kNoBlankBody, so the fixture
    // starts with both in place.
    state.SimToolBody = drawing->Graphics().Add("WFW40SPIN");
    state.SimBlankBodyType = 0;
  }
  // The map is searched when the callback runs, not when it is made. A key that is not there gives
  // an empty variant.
  JobSettingReader Settings() {
    return [this](std::string_view key) {
      auto it = settings.find(std::string(key));
      return it == settings.end() ? com::Variant() : com::Variant(it->second);
    };
  }
  std::shared_ptr<host::RenderJob> Job() { return drawing->ActiveView()->RenderJob(); }

  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  SimulatorState state;
  std::map<std::string, std::string> settings{{"CAM_RenderType", "OpenGL"},
                                              {"CAM_RenderMode", "Phong"}};
};

TEST_F(RenderTest, RendersTheActiveViewOnce) {
  ImageRenderInClick(state, Settings());
  EXPECT_EQ(Job()->Status(), 1);
  EXPECT_EQ(Job()->TypeName(), "OpenGL");
  EXPECT_EQ(Job()->Mode(), 2);
  // Wireframe would give mode 7, so a mode still at 2 after the next click proves that the running
  // job was left alone.
  settings["CAM_RenderMode"] = "Wireframe";
  ImageRenderInClick(state, Settings());  // already shown: nothing changes
  EXPECT_EQ(Job()->Mode(), 2);
  ImageRenderOutClick(state);
  EXPECT_EQ(Job()->Status(), 0);
  ImageRenderOutClick(state);
  EXPECT_EQ(Job()->Status(), 0);
  // Once the job is out, a new click reads the settings again: the mode goes from 2 to 0, because
  // the lower-case name is unknown.
  settings["CAM_RenderMode"] = "phong";
  ImageRenderInClick(state, Settings());
  EXPECT_EQ(Job()->Mode(), 0);
}

TEST_F(RenderTest, NothingHappensWithoutWhatItNeeds) {
  const std::map<std::string, std::string> cases[] = {
      {{"CAM_RenderType", ""}, {"CAM_RenderMode", "Phong"}},
      {{"CAM_RenderType", "OpenGL"}, {"CAM_RenderMode", ""}},
      {{"CAM_RenderType", "Nope"}, {"CAM_RenderMode", "Phong"}}};
  // Each case spoils one setting: an empty type, an empty mode, then an unknown type. The click
  // must neither throw nor start the job.
  for (const auto& c : cases) {
    settings = c;
    EXPECT_NO_THROW(ImageRenderInClick(state, Settings()));
    EXPECT_EQ(Job()->Status(), 0);
  }
  // Good settings are put back first, so that only the missing blank, and then the missing tool
  // body, can hold the click back.
  settings = {{"CAM_RenderType", "OpenGL"}, {"CAM_RenderMode", "Phong"}};
  state.SimBlankBodyType = kNoBlankBody;
  ImageRenderInClick(state, Settings());
  EXPECT_EQ(Job()->Status(), 0);
  state.SimBlankBodyType = 0;
  auto body = state.SimToolBody;
  state.SimToolBody = nullptr;
  ImageRenderInClick(state, Settings());
  EXPECT_EQ(Job()->Status(), 0);
  // Cancel follows the same conditions.
  state.SimToolBody = body;
  // This click has to start the job; otherwise the status of 1 expected below would not show that
  // the render-out click was ignored for want of a blank.
  ImageRenderInClick(state, Settings());
  state.SimBlankBodyType = kNoBlankBody;
  ImageRenderOutClick(state);
  EXPECT_EQ(Job()->Status(), 1);
}

}  // namespace
}  // namespace cutsim
