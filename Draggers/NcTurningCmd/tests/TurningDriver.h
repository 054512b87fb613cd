#pragma once
// The turning command's test job: the region commands' fixture (part "Bar", blank
// (0, 0)-(100, 25), tools T1 to T5) with T1 "Turning" selected and the turning command
// registered; the shaft's turning profile T; and the recording turning engine.
#include <gtest/gtest.h>

#include "RegionCommandFixture.h"
#include "Turning.h"
#include "TurningCmd.h"

namespace turncmd::testing {

inline constexpr const char* kPath = "&CAM|&Functions|Lathe &Turning";
inline constexpr int32_t kTurningTool = 1;

using RecordingTurning = lathecmd::testing::RecordingEngine<turning::Turning>;

class TurningTest : public lathecmd::testing::RegionCommandTest {
 public:
  TurningTest() : RegionCommandTest(kPath, kProgId, kTurningTool) {}

  void SetUp() override {
    turning::RegisterNcTurning(com::ObjectFactory::Instance());
    RegisterNcTurningCmd();
    RegionCommandTest::SetUp();
  }

  WFTurningTool& Command() { return dynamic_cast<WFTurningTool&>(Region()); }
  static std::unique_ptr<com::ObjectFactory::ScopedRegistration> RecordEngine() {
    return RecordingTurning::Register(kEngineProgId);
  }

  // T: (40, 30)-(40, 15)-(110, 15), crossing the blank at (40, 25) and (100, 15).
  host::GraphicPtr AddT() { return AddPolyline({{40, 30}, {40, 15}, {110, 15}}, "T"); }
  // Run, pick T and click the region to turn.
  host::GraphicPtr PickTurning() {
    auto t = AddT();
    EXPECT_TRUE(host.Run(kPath));
    host.Click(host::Point3{40, 20, 0});
    host.Move(host::Point3{70, 20, 0});
    host.Click(host::Point3{70, 20, 0});
    return t;
  }
};

}  // namespace turncmd::testing
