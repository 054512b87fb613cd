#pragma once
// Contours built in code, a path builder with the state the engine would give it, and an
// engine test drawing: the store, a selected part with its blank, a tool set with a flat end
// mill of diameter 10 at position 1, and a recording message sink.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "ChainPath.h"
#include "JobFixture.h"
#include "MessageSink.h"
#include "MillChain.h"
#include "NcJobStore.h"

namespace chainmill::testing {

using Points = std::vector<std::pair<double, double>>;

// A chain of lines through the points (closed when the last equals the first).
geometry::Contour Chain(const Points& pts);
// The rectangle R: (0,0),(40,0),(40,30),(0,30),(0,0).
geometry::Contour Rect(double x0 = 0, double y0 = 0, double x1 = 40, double y1 = 30);

// The builder's state: D 10, rapid 5, clear 1, top 0, the given levels, no finish.
ChainMillState State(std::vector<double> levels, const std::string& side = "None",
                     double offset = 0, const std::string& entry = "Plunge");

// Runs the builder over a copy of `c` (kept in `contour`).
struct Built {
  bool ok = false;
  geometry::Contour contour, traj;
  geometry::Contours passes;
  ChainMillState state;
};
Built Build(const geometry::Contour& c, ChainMillState state);

class ChainEngineTest : public testsupport::JobFixture {
 protected:
  ChainEngineTest();

  std::shared_ptr<MillChain> NewEngine();
  // The part's "PartBlank": the box (-100..100) x (-100..100) x (-20..0).
  void AddBlank();
  double BlankVolume() const;
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter,
                               const char* measure = "mm");
  std::shared_ptr<host::GraphicSet> SetOf(const std::vector<host::GraphicPtr>& graphics);
  // A polyline of the points in the drawing.
  host::GraphicPtr Polyline(const Points& pts);
  // A block set of one chain made by `engine` with ToolNumber 1.
  jobstore::CAMBlockSetPtr MakeBlockSet(MillChain& engine, const host::GraphicPtr& chain);
  // The operation's "Trajectory" read back.
  geometry::Contour Toolpath(jobstore::CAMBlockSet& bs);
  // A millimetre drawing whose job writes LINUXCNC programs: T1 a mill at 8000 rpm and feed
  // 400, the part's blank 200 x 200 x 10 below the top at 0.
  void UseLinuxCnc();
};

std::string CheckText(const std::string& message);
inline const char* kCheckTitle = "CAMOffsetMilling function cannot be performed.";

}  // namespace chainmill::testing
