#pragma once
// The profile-milling tests' drawing: a millimetre drawing with a part, a tool set holding T1,
// a flat end mill of diameter 10, and the engine's message sink.
#include <gtest/gtest.h>

#include <cmath>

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

class MillTest : public ::testing::Test {
 protected:
  MillTest() {
    jobstore::RegisterNcJobStore();
    RegisterNcMilling(com::ObjectFactory::Instance());
    app_ = host::Application::Instance();
    d_ = app_->NewDrawing();
    d_->Properties().Set("LinearUnitName", Variant("mm"));
    store_ = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
    part_ = com::ObjectFactory::Instance().CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
    part_->Init();
    part_->SetPropertyByName("CAM_PartName", Variant("P1"));
    part_ = store_->InsertPart(part_);
    store_->SelectPartByID(part_->ID(), true);
    toolSet_ = com::ObjectFactory::Instance().CreateAs<jobstore::CAMToolSet>(
        jobstore::progid::kCAMToolSet);
    toolSet_->Init();
    store_->AddToolSet(toolSet_);
    toolSet_ = store_->GetToolSet();
    AddTool(1, "Flat End Mill", 10.0);
  }
  ~MillTest() override {
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
  }
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter) {
    auto tool =
        com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(position);
    tool->SetPropByName("CAM_ToolSubType", Variant(subType));
    tool->SetPropByName("Diameter", Variant(diameter));
    tool->SetPropByName("Measure", Variant("mm"));
    toolSet_->AddTool(tool);
    return toolSet_->GetToolByPosition(position);
  }
  host::GraphicPtr Polyline(const Points& pts) {
    host::testing::PolylineBuilder b(d_->Graphics());
    b.MoveTo(pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
    return b.Graphic();
  }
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
  Contour Toolpath(jobstore::CAMBlockSet& bs) {
    Contour path;
    auto t = bs.GetGraphic()->Graphics().Find("Trajectory");
    if (t) {
      EXPECT_TRUE(enginekit::ReadTrajectoryGraphic(*t, path));
    }
    return path;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& b : sink_->Boxes()) out.push_back(b.request.text);
    return out;
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (const auto& b : sink_->Boxes()) out.push_back(b.request.title);
    return out;
  }

  settings::ScopedConfigDir config_;
  std::shared_ptr<ui::RecordingSink> sink_ = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scopedSink_{sink_};
  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> d_;
  std::shared_ptr<jobstore::NcJobStore> store_;
  jobstore::CAMPartPtr part_;
  jobstore::CAMToolSetPtr toolSet_;
};

inline void ExpectLine(const Segment& s, double x0, double y0, double z0, double x1, double y1,
                       double z1, int k) {
  EXPECT_NEAR(s.xyBeg[0], x0, 1e-9);
  EXPECT_NEAR(s.xyBeg[1], y0, 1e-9);
  EXPECT_NEAR(s.xyBeg[2], z0, 1e-9);
  EXPECT_NEAR(s.xyEnd[0], x1, 1e-9);
  EXPECT_NEAR(s.xyEnd[1], y1, 1e-9);
  EXPECT_NEAR(s.xyEnd[2], z1, 1e-9);
  EXPECT_EQ(s.UpDown, k);
}

inline const std::string kCheckTitle = "NcMilling function cannot be performed.";
inline std::string Check(const std::string& m) {
  return m + "\r\n\r\nPlease, check parameters.";
}

}  // namespace profilemill::testing
