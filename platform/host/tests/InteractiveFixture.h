#pragma once
// The main fixture of the interactive host's tests: a scripted host with a millimetre
// drawing in model space, an 800 x 600 view at 0.01 units per pixel centred on the world
// origin (world (1, 2) is pixel (500, 100)), and the offset command as a recording tool.
#include <gtest/gtest.h>

#include "RecordingTool.h"
#include "ScriptedHost.h"

namespace host::testing {

inline RecordingToolConfig OffsetConfig() {
  RecordingToolConfig c = OneCommand("&CAM|&Contours|&Offset", "&Offset", "Create CAM Contour Offset", "1038");
  c.description = "CAMCreateOffset";
  c.mask = 0x3004147F;
  c.firstPrompt = "Select a contour";
  c.menu = {{"One Step Back", "One Step Back", false, false},
            {"Show Offset Parameters Page", "Show Offset Parameters Page", true, false},
            {"Finish Create Offset", "Finish Create Offset", false, false},
            {"Cancel", "Cancel", true, false}};
  return c;
}

class InteractiveHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.RecordPaletteEvents();
    drawing = Drawing::Create();
    drawing->Properties().Set("LinearUnitName", "mm");
    drawing->Properties().Set("TileMode", int16_t{1});
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.01);
    host.ClearLog();
  }

  std::shared_ptr<RecordingTool> AddTool(RecordingToolConfig config, const std::string& name = {}) {
    auto tool = std::make_shared<RecordingTool>(std::move(config));
    host.Register(tool, name.empty() ? tool->Config().description : name);
    return tool;
  }
  std::shared_ptr<RecordingTool> AddOffset() { return AddTool(OffsetConfig()); }
  // A sink that only listens (as the palette does), connected for every event.
  std::shared_ptr<RecordingTool> ConnectListener() {
    RecordingToolConfig quiet;
    quiet.endsOnWaysOut = false;
    auto sink = std::make_shared<RecordingTool>(quiet);
    int32_t cookie = 0;
    host.App().ConnectEvents(sink, com::Variant(int32_t{-1}), cookie);
    return sink;
  }

  ScriptedHost host;
  std::shared_ptr<Drawing> drawing;
};

}  // namespace host::testing
