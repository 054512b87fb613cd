/*
 * Builds a job in memory and drives the engine through its public calls, so a test states only
 * what differs. The usual path is Polyline for the geometry, NewEngine for the parameters,
 * BlockSet to join them, DoMill on the result, then Toolpath to read back the moves. The engine
 * must have its parameters before DoMill runs.
 */
#pragma once
// The profile-milling tests' drawing: a millimetre drawing with a part, a tool set holding T1,
// a flat end mill of diameter 10, and the engine's message sink.
#include <gtest/gtest.h>

#include <cmath>

#include "JobFixture.h"
#include "Application.h"
#include "EngineKit.h"
#include "HostBuilders.h"
#include "MessageSink.h"
#include "Mill.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "ScopedConfigDir.h"

namespace profilemill::testing {

using com::Variant;
using geometry::Contour;
using geometry::Segment;
using Points = std::vector<std::pair<double, double>>;

class MillTest : public testsupport::JobFixture {
 protected:
  // The engine is registered before NewEngine can create it by kProgId, and AddTool has to follow
  // the tie, which fills toolSet_.
  MillTest() {
    jobstore::RegisterNcJobStore();
    RegisterNcMilling(com::ObjectFactory::Instance());
    std::tie(app_, d_, store_, toolSet_, part_) = testsupport::NewMillJob();
    AddTool(1, "Flat End Mill", 10.0);
  }
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter) {
    return testsupport::AddTool(*toolSet_, position,
                                {{"CAM_ToolSubType", Variant(subType)},
                                 {"Diameter", Variant(diameter)},
                                 {"Measure", Variant("mm")}});
  }

  // Needs at least one point, as pts[0] is read unchecked. A closed contour repeats its first
  // point: five points make a square of four lines.
  host::GraphicPtr Polyline(const Points& pts) {
    host::testing::PolylineBuilder b(d_->Graphics());
    b.MoveTo(pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
    return b.Graphic();
  }
  // Depth and pass are left for the test to set.
  std::shared_ptr<Mill> NewEngine(double rapid = 1, double clear = 0.1) {
    auto e = com::ObjectFactory::Instance().CreateAs<Mill>(kProgId);
    e->SetParameter("ToolNumber", Variant(int32_t{1}));
    e->SetParameter("RapidZPlane", Variant(rapid));
    e->SetParameter("ClearPlaneHeight", Variant(clear));
    e->SetParameter("MaterialZTop", Variant(0.0));
    e->SetParameter("CAM_MillEntryMethod", Variant("Plunge"));
    return e;
  }
  jobstore::CAMBlockSetPtr BlockSet(Mill& e, const std::vector<host::GraphicPtr>& graphics) {
    auto set = d_->CreateGraphicSet();
    for (const auto& g : graphics) set->AddGraphic(g);
    auto bs = e.CreateBlockSet(*set);
    EXPECT_TRUE(bs);
    return bs;
  }
  // Without a "Trajectory" the path comes back empty and nothing fails, so check NumSegm before
  // comparing two paths.
  Contour Toolpath(jobstore::CAMBlockSet& bs) {
    Contour path;
    auto t = bs.GetGraphic()->Graphics().Find("Trajectory");
    if (t) {
      EXPECT_TRUE(enginekit::ReadTrajectoryGraphic(*t, path));
    }
    return path;
  }
};

inline void ExpectLine(const Segment& s, double x0, double y0, double z0, double x1, double y1,
                       double z1, int k) {
  EXPECT_NEAR(s.xyBeg[0], x0, 1e-9);
  EXPECT_NEAR(s.xyBeg[1], y0, 1e-9);
  EXPECT_NEAR(s.xyBeg[2], z0, 1e-9);
  EXPECT_NEAR(s.xyEnd[0], x1, 1e-9);
  EXPECT_NEAR(s.xyEnd[1], y1, 1e-9);
  EXPECT_NEAR(s.xyEnd[2], z1, 1e-9);
  // MakeProfilePath marks contour cuts 1.
  EXPECT_EQ(s.UpDown, k);
}

inline const std::string kCheckTitle = "NcMilling function cannot be performed.";
// Texts are compared whole, so the line breaks count too.
inline std::string Check(const std::string& m) {
  return m + "\r\n\r\nPlease, check parameters.";
}

}  // namespace profilemill::testing
