#pragma once
// The standard drawing of the thread tests: a millimetre drawing with a part whose blank is
// the box (-20, -20, -10)-(20, 20, 0), a tool set holding the M20x1.5 thread mill as tool 1,
// a recording message sink, and helpers that make engines, tools, points and operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JobFixture.h"
#include "Application.h"
#include "MessageSink.h"
#include "MillThread.h"
#include "NcJobStore.h"
#include "ScopedConfigDir.h"

namespace threadmill::testing {

inline constexpr const char* kCheckTitle = "CAMThreadMilling function cannot be performed.";
std::string CheckText(const std::string& message);

struct Params : std::vector<std::pair<const char*, com::Variant>> {
  using vector::vector;
};

// The parameters with one of them set to `value` (added when missing).
Params With(Params p, const char* name, com::Variant value);

// The M20 thread: internal right-hand 1.5 pitch from 0 down to -3, tool 1.
Params M20();

class ThreadTest : public testsupport::JobFixture {
 protected:
  ThreadTest();

  std::shared_ptr<MillThread> NewEngine();
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter,
                               double pitchMax, double pitchMin, const char* measure = "mm");
  host::GraphicPtr Point(double x, double y);
  std::shared_ptr<host::GraphicSet> SetOf(const std::vector<host::GraphicPtr>& graphics);
  // The engine given the parameters, then a block set of it on the graphics.
  jobstore::CAMBlockSetPtr MakeBlockSet(MillThread& engine, const Params& params,
                                        const std::vector<host::GraphicPtr>& graphics);
  // A new engine's DoMillThread of the parameters on the points, inserted into the store.
  jobstore::CAMBlockSetPtr Operation(const Params& params,
                                     const std::vector<std::pair<double, double>>& points = {{0,
                                                                                              0}},
                                     bool expectDone = true);
  host::GraphicPtr Blank() const;
  double BlankVolume() const;
  host::GraphicPtr Child(jobstore::CAMBlockSet& bs, const char* name) const;

};

double VolumeOf(const host::GraphicPtr& g);

}  // namespace threadmill::testing
