#pragma once
// An active drawing with the store and the engine registered, a recording message sink,
// a selected part and a tool set; helpers that make engines, tools and block sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "HostBuilders.h"
#include "JobFixture.h"
#include "MessageSink.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace sidemill::testing {

class EngineTest : public testsupport::JobFixture {
 protected:
  EngineTest();

  std::shared_ptr<MillSide> NewEngine();
  // A tool in the job's tool set at that position.
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter,
                               const char* measure = "mm");
  // A block set made by the engine from the graphics, with ToolNumber `toolNumber` and
  // stepover 4.
  jobstore::CAMBlockSetPtr MakeBlockSet(MillSide& engine, const std::vector<host::GraphicPtr>& g,
                                        int32_t toolNumber = 1);
  std::shared_ptr<host::GraphicSet> SetOf(const std::vector<host::GraphicPtr>& graphics);
  // A planner whose job has this tool diameter and stepover, with the builders of a new
  // engine (or these).
  static std::unique_ptr<SidePlanner> NewPlanner(double toolDiameter, double stepover);
  static std::unique_ptr<SidePlanner> NewPlanner(double toolDiameter, double stepover,
                                                 TrajectoryBuilder& trajectories,
                                                 SideServices& services);
  // Shows what a planner's failure names, as the engine does; nothing without a failure.
  void ShowFailure(const SidePlanner& planner);
};

// The texts the checks show.
std::string CheckText(const std::string& message);
inline const char* kCheckTitle = "CAMSideMilling function cannot be performed.";

}  // namespace sidemill::testing
