#pragma once
// The fixture of the run skeleton's tests: a scripted host with a millimetre drawing in
// model space ("PaperLinearUnitName3" "mm", "TileMode" 1), an 800 x 600 view at 0.01 units
// per pixel centred on the origin, two lines, the palette recorded and the test command
// registered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HostBuilders.h"
#include "KitTestCommand.h"
#include "CommandDrawing.h"
#include "ScriptedHost.h"

namespace cmdkit::testing {

class KitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host.RecordPaletteEvents();
    drawing = NewDrawing();
    lineA = host::testing::AddLine(drawing->Graphics(), {0, 0}, {2, 0});
    lineB = host::testing::AddLine(drawing->Graphics(), {0, 3}, {2, 3});
    registration = RegisterKitTestCommand();
    host.Register(kKitTestProgId);
    host.ClearLog();
    before = host::testing::Snapshot(*drawing);
  }

  std::shared_ptr<host::Drawing> NewDrawing() {
    auto d = host::testing::NewMillimetreDrawing(host);
    host.SetView(800, 600, 0.01);
    return d;
  }
  KitTestCommand& Command() {
    return dynamic_cast<KitTestCommand&>(*host.App().Tools().Find(kKitTestPath)->Command());
  }
  int32_t ToolId() { return host.App().Tools().FindToolID(kKitTestPath); }
  std::string Snapshot() { return host::testing::Snapshot(*drawing); }

  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr lineA, lineB;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> registration;
  std::string before;
};

}  // namespace cmdkit::testing
