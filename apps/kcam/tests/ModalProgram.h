#pragma once
// A FANUC program read in order and tracked modally, and the check that its motion blocks
// follow the toolpaths the example drawing stores, operation by operation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Application.h"
#include "ContourRecords.h"
#include "FanucModal.h"
#include "HostText.h"
#include "JobCommands.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "TrajectoryGraphic.h"

namespace kcamtest {

using machining::Motion;
using machining::ReadModally;

// The toolpath of every operation of an example drawing, in the store's order, read back
// from the "Trajectory" graphics the drawing holds.
inline std::vector<geometry::Contour> StoredToolpaths(const std::string& drawing) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  kcamjob::RegisterComponents();
  hosttext::Register();
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(drawing);
  std::vector<geometry::Contour> out;
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
  for (int32_t i = 0; d && i < store->GetBlockSetsCount(); ++i) {
    auto bs = store->GetBlockSetByInd(i);
    auto trajectory = bs ? bs->GetGraphic()->Graphics().Find("Trajectory") : nullptr;
    geometry::Contour path;
    EXPECT_TRUE(trajectory && enginekit::ReadTrajectoryGraphic(*trajectory, path))
        << "operation " << i + 1;
    out.push_back(path);
  }
  if (d) app->CloseDrawing(d);
  return out;
}

// The program's motions follow the toolpaths: before each operation only rapids position the
// tool over the start of its first move; from there every motion block ends where the next
// move of the toolpath ends, to the program's 4 decimals, a rapid as G00, a line as G01 and
// an arc as G02 or G03 by its turn about its centre. Nothing moves after the last operation.
inline void ExpectMotionsFollowToolpaths(const std::vector<Motion>& motions,
                                         const std::vector<geometry::Contour>& toolpaths) {
  constexpr double kDigits = 5e-5 + 1e-9;
  auto at = [&](const Motion& m, const std::array<double, 3>& p) {
    return std::fabs(m.x - p[0]) <= kDigits && std::fabs(m.y - p[1]) <= kDigits &&
           std::fabs(m.z - p[2]) <= kDigits;
  };
  size_t k = 0;
  for (size_t op = 0; op < toolpaths.size(); ++op) {
    SCOPED_TRACE("operation " + std::to_string(op + 1));
    const geometry::Contour& path = toolpaths[op];
    ASSERT_GT(path.NumSegm, 0);
    // Positioning over the start, by rapids alone.
    while (k < motions.size() && !(motions[k].g == 0 && at(motions[k], path.Segm[0].xyBeg))) {
      EXPECT_EQ(motions[k].g, 0) << motions[k].line;
      ++k;
    }
    ASSERT_LT(k, motions.size()) << "the program never reaches the operation's start";
    ++k;
    for (int32_t s = 0; s < path.NumSegm; ++s) {
      const geometry::Segment& seg = path.Segm[s];
      ASSERT_LT(k, motions.size()) << "the program ends before move " << s;
      const Motion& m = motions[k++];
      EXPECT_TRUE(at(m, seg.xyEnd)) << m.line << " against move " << s << " ending at "
                                    << seg.xyEnd[0] << ", " << seg.xyEnd[1] << ", "
                                    << seg.xyEnd[2];
      if (seg.IsArc()) {
        EXPECT_EQ(m.g, seg.Rot > 0 ? 3 : 2) << m.line;
        EXPECT_NEAR(m.cx, seg.xyCent[0], 2 * kDigits) << m.line;
        EXPECT_NEAR(m.cy, seg.xyCent[1], 2 * kDigits) << m.line;
      } else {
        EXPECT_EQ(m.g, seg.UpDown == 0 ? 0 : 1) << m.line;
      }
    }
  }
  EXPECT_EQ(k, motions.size()) << "motions after the last operation";
}

}  // namespace kcamtest
