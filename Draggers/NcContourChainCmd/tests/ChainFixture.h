#pragma once
// The chain command under the scripted driver: a millimetre drawing in model space, an
// 800 x 600 view at 0.01 units per pixel centred on the origin (ViewSize 6), the palette
// recorded and "CAMContour.ByChain" registered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ByChain.h"
#include "HostBuilders.h"
#include "CommandDrawing.h"
#include "ScriptedHost.h"

namespace chaincmd {

class ChainFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterNcContourChainCmd();
    host.RecordPaletteEvents();
    drawing = host::testing::NewMillimetreDrawing(host);
    host.SetView(800, 600, 0.01);
    host.Register(kByChainProgId);
  }

  ByChain& Command() {
    return dynamic_cast<ByChain&>(*host.App().Tools().Find(kByChainPath)->Command());
  }
  int32_t ToolId() { return host.App().Tools().FindToolID(kByChainPath); }
  host::GraphicPtr Line(double x1, double y1, double x2, double y2) {
    return host::testing::AddLine(drawing->Graphics(), {x1, y1}, {x2, y2});
  }
  // Starts a run; with `layerAside` the contour layer is made first, so that the drawing
  // before the run can be compared whole with the drawing after it.
  void Start(bool layerAside = true) {
    if (layerAside && !drawing->Layers().Item("CAMContours")) drawing->Layers().Add("CAMContours");
    before = host::testing::Snapshot(*drawing);
    host.ClearLog();
    ASSERT_TRUE(host.Run(kByChainPath));
  }
  bool Menu(const char* caption) {
    host.RightClick(host::Point3{-3, -2.5, 0});
    return host.ChooseLocalMenu(caption);
  }
  void Click(double x, double y) { host.Click(host::Point3{x, y, 0}); }
  // The graphics on "CAMContours" that the command stored.
  std::vector<host::GraphicPtr> Contours() const {
    std::vector<host::GraphicPtr> found;
    for (const auto& g : drawing->Graphics().Live())
      if (g->Layer() == "CAMContours") found.push_back(g);
    return found;
  }
  std::vector<std::string> MarkerNames() {
    std::vector<std::string> names;
    for (const auto& m : Command().Preview().markers) names.push_back(m->Name());
    return names;
  }
  int Count(const std::string& line) {
    const auto lines = host.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  std::string before;
};

}  // namespace chaincmd
