#pragma once
// A lathe job for the lathe cycle engines' tests: the store with a lathe tool set, a part
// whose flat blank is the outline given, tools added by their properties, and the boxes
// shown.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JobFixture.h"
#include "Application.h"
#include "HostBuilders.h"
#include "LatheKit.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "ScopedConfigDir.h"
#include "TrajectoryGraphic.h"

namespace lathekit::testing {

using Points = std::vector<std::pair<double, double>>;
using ToolProps = std::vector<std::pair<const char*, com::Variant>>;

// "metric bar": (-50…0) × (0…20).
inline const Points kMetricBar{{-50, 0}, {0, 0}, {0, 20}, {-50, 20}};

// The area of a polyline graphic's straight edges.
inline double Area(const host::Graphic& g) {
  const auto& v = g.Vertices().Data();
  double a = 0;
  for (size_t i = 0; i + 1 < v.size(); ++i) a += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  if (!v.empty()) a += v.back().x * v.front().y - v.front().x * v.back().y;
  return std::fabs(a) / 2;
}

class LatheJobTest : public testsupport::JobFixture {
 protected:
  explicit LatheJobTest(std::function<void()> registerEngine)
      : register_(std::move(registerEngine)) {}

  // A new drawing and store whose selected part has the blank given; tools are added by
  // AddTool afterwards.
  void Build(const Points& blank, bool inch = false, bool close = true) {
    jobstore::RegisterNcJobStore();
    register_();
    app_ = host::Application::Instance();
    testsupport::CloseDrawings(*app_);
    d_ = app_->NewDrawing();
    d_->Properties().Set("LinearUnitName", com::Variant(inch ? "in" : "mm"));
    auto& f = com::ObjectFactory::Instance();
    store_ = f.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    auto toolSet = f.CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    toolSet->Init();
    store_->AddToolSet(toolSet);
    toolSet_ = store_->GetToolSet();
    store_->SetPropertyByName("CAM_CNCControlKind", com::Variant(int32_t{1}));
    store_->SetPropertyByName("CAM_UnitsSystem", com::Variant(int32_t{inch ? 1 : 2}));
    part_ = NewPart("Bar", blank, close);
  }

  // A part whose flat blank is the outline, selected.
  jobstore::CAMPartPtr NewPart(const char* name, const Points& blank, bool close = true) {
    auto& f = com::ObjectFactory::Instance();
    auto part = f.CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
    part->Init();
    part->SetPropertyByName("CAM_PartName", com::Variant(name));
    part->SetPropertyByName("CAM_PartBlankBodyLength", com::Variant(50.0));
    part->SetPropertyByName("CAM_PartBlankBodyWidth", com::Variant(40.0));
    part = store_->InsertPart(part);
    store_->SelectPartByID(part->ID(), true);
    auto body = FindBlankBody(part->GetGraphic());
    const std::string blankName = body ? body->Name() : "PartBlank";
    if (body) body->Delete();
    host::testing::PolylineBuilder b(part->GetGraphic()->Graphics());
    b.MoveTo(blank[0].first, blank[0].second);
    for (size_t i = 1; i < blank.size(); ++i) b.LineTo(blank[i].first, blank[i].second);
    if (close) b.Close();
    b.Graphic()->SetName(blankName);
    return part;
  }

  void AddTool(int32_t position, const ToolProps& props) {
    auto tool =
        com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(position);
    tool->SetPropByName("Name", com::Variant("T" + std::to_string(position)));
    for (const auto& [key, value] : props) tool->SetPropByName(key, value);
    toolSet_->AddTool(tool);
  }

  // A block set of the engine inserted in the store and computed by `run`.
  template <class Engine>
  jobstore::CAMBlockSetPtr Operation(Engine& e, const std::function<bool()>& run, bool* ok) {
    auto set = d_->CreateGraphicSet();
    auto bs = e.CreateBlockSet(*set);
    EXPECT_TRUE(bs);
    if (!bs) return nullptr;
    EXPECT_TRUE(store_->InsertBlockSet(bs));
    current_ = bs;
    const bool done = run();
    if (ok) *ok = done;
    return bs;
  }

  host::GraphicPtr PartBlank(jobstore::CAMPart& part) {
    return BlankProfile(FindBlankBody(part.GetGraphic()));
  }
  double ChildArea(jobstore::CAMBlockSet& op, const char* name) {
    auto g = OperationChild(op, name);
    return g ? Area(*g) : -1;
  }


  jobstore::CAMBlockSetPtr current_;  // the block set Operation is computing

 private:
  std::function<void()> register_;
};

// One straight move of a lathe toolpath: from (x0, y0) to (x1, y1) of that move kind.
struct LineMove {
  double x0, y0, x1, y1;
  int16_t upDown;
};

// The toolpath is those straight moves, one by one.
inline void ExpectMoves(const geometry::Contour& path, const std::vector<LineMove>& want) {
  ASSERT_EQ(path.NumSegm, static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& s = path.Segm[i];
    SCOPED_TRACE("move " + std::to_string(i + 1));
    EXPECT_TRUE(s.IsLine());
    EXPECT_NEAR(s.xyBeg[0], want[i].x0, 1e-9);
    EXPECT_NEAR(s.xyBeg[1], want[i].y0, 1e-9);
    EXPECT_NEAR(s.xyEnd[0], want[i].x1, 1e-9);
    EXPECT_NEAR(s.xyEnd[1], want[i].y1, 1e-9);
    EXPECT_EQ(s.UpDown, want[i].upDown);
  }
}

// The moves of the operation's "Trajectory" graphic, read back as the G-code writer reads
// them; empty (with a failure) when it has none or cannot be read.
inline geometry::Contour WrittenMoves(jobstore::CAMBlockSet& bs) {
  geometry::Contour moves;
  auto graphic = bs.GetGraphic();
  auto trajectory = graphic ? graphic->Graphics().Find("Trajectory") : nullptr;
  EXPECT_TRUE(trajectory) << "the operation has no toolpath";
  if (trajectory && !enginekit::ReadTrajectoryGraphic(*trajectory, moves)) {
    ADD_FAILURE() << "the toolpath cannot be read back";
    return geometry::Contour{};
  }
  return moves;
}

}  // namespace lathekit::testing
