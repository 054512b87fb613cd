#pragma once
// The grooving command's test job: the region commands' fixture (part "Bar", blank
// (0, 0)-(100, 25), tools T1 to T5) with T2 "Groove" selected and the grooving command
// registered; the groove contour G; and the recording grooving engine.
#include <gtest/gtest.h>

#include "Groove.h"
#include "GroovingCmd.h"
#include "RegionCommandFixture.h"

namespace groovecmd::testing {

inline constexpr const char* kPath = "&CAM|&Functions|Lathe &Groove";
inline constexpr int32_t kGrooveTool = 2;

using RecordingGroove = lathecmd::testing::RecordingEngine<grooving::Groove>;

class GrooveTest : public lathecmd::testing::RegionCommandTest {
 public:
  GrooveTest() : RegionCommandTest(kPath, kProgId, kGrooveTool) {}

  void SetUp() override {
    grooving::RegisterNcGrooving(com::ObjectFactory::Instance());
    RegisterNcGroovingCmd();
    RegionCommandTest::SetUp();
  }

  WFGrooveTool& Command() { return dynamic_cast<WFGrooveTool&>(Region()); }
  static std::unique_ptr<com::ObjectFactory::ScopedRegistration> RecordEngine() {
    return RecordingGroove::Register(kEngineProgId);
  }

  // G: (40, 30)-(40, 20)-(50, 20)-(50, 30), across the blank's top.
  host::GraphicPtr AddG() { return AddPolyline({{40, 30}, {40, 20}, {50, 20}, {50, 30}}, "G"); }
  // Run, pick G and click the groove region.
  host::GraphicPtr PickGroove() {
    auto g = AddG();
    EXPECT_TRUE(host.Run(kPath));
    host.Click(host::Point3{40, 22, 0});
    host.Move(host::Point3{45, 22.5, 0});
    host.Click(host::Point3{45, 22.5, 0});
    return g;
  }
};

}  // namespace groovecmd::testing
