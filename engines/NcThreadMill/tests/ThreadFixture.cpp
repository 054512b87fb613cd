/*
 * Builds the small job that the thread tests run on and offers shortcuts for changing it and
 * looking at the result. The constructor registers the classes, then makes a drawing, a store with
 * one part and its blank, and a tool set holding one tool. Operation then creates an engine, draws
 * the hole points, fills a block set from the parameters and runs the engine on it before
 * inserting it into the store. The drawing, store, part and tool set are shared by all helpers of
 * one test, while Operation uses a new engine each time.
 */
#include "ThreadFixture.h"

#include "Boolean3D.h"
#include "HostBuilders.h"
#include "EngineJob.h"
#include "NcJobStoreRegistration.h"
#include "Solids.h"

namespace threadmill::testing {

using com::Variant;

std::string CheckText(const std::string& message) {
  return message + "\r\n\r\nPlease, check parameters.";
}

// An internal thread two turns deep, 3 / 1.5. Tool number 1 is the position at which the
// constructor puts its thread mill, so moving either one breaks the pairing.
Params M20() {
  return {{"RapidZPlane", Variant(20.0)},
          {"ClearPlaneHeight", Variant(0.0)},
          {"MaterialZTop", Variant(0.0)},
          {"FinalZDepth", Variant(-3.0)},
          {"CAM_MillThreadDiameter", Variant(20.0)},
          {"CAM_MillThreadPitch", Variant(1.5)},
          {"CAM_MillThreadHand", Variant("Right Hand")},
          {"CAM_MillThreadDirection", Variant("Internal")},
          {"Speed", Variant(2000.0)},
          {"Feed", Variant(150.0)},
          {"ToolNumber", Variant(int32_t{1})}};
}

// Works on its own copy, so the caller's list keeps its values. A known name is replaced in place
// and an unknown one goes to the end.
Params With(Params p, const char* name, Variant value) {
  for (auto& [n, v] : p)
    if (std::string(n) == name) {
      v = value;
      return p;
    }
  p.emplace_back(name, value);
  return p;
}

// A missing graphic and one without a computable volume both give -1, which no real volume can
// equal.
double VolumeOf(const host::GraphicPtr& g) {
  return g ? solids::Volume(*g).value_or(-1) : -1;
}

// Registration has to come first, because tools and engines are created through the object factory
// by their program identifiers.
ThreadTest::ThreadTest() {
  jobstore::RegisterNcJobStore();
  RegisterNcThreadMill(com::ObjectFactory::Instance());
  app_ = host::Application::Instance();
  d_ = testsupport::NewMillimetreDrawing(*app_);
  store_ = testsupport::NewStore();
  part_ = testsupport::InsertPart(*store_, {{"CAM_PartName", Variant("P1")},
                                            {"RapidZPlane", Variant(20.0)},
                                            {"ClearPlaneHeight", Variant(0.0)},
                                            {"MaterialZTop", Variant(0.0)}});
  // The blank: a solid box (-20, -20, -10)-(20, 20, 0).
  testsupport::ReplaceBlock(*part_, {-20, -20, 20, 20, 10});
  toolSet_ = testsupport::InsertToolSet(*store_);
  AddTool(1, "Thread Mill", 8, 1.5, 1.5)->SetPropByName("Comment", Variant("M20x1.5 thread mill"));
}

std::shared_ptr<MillThread> ThreadTest::NewEngine() {
  return com::ObjectFactory::Instance().CreateAs<MillThread>(kProgId);
}

jobstore::CAMToolPtr ThreadTest::AddTool(int32_t position, const char* subType, double diameter,
                                         double pitchMax, double pitchMin, const char* measure) {
  // A tool already at the position takes the new values.
  auto tool = toolSet_->GetToolByPosition(position);
  // Only a new tool is created, positioned and added to the set. For an occupied position the
  // existing tool is overwritten, so operations that use that number see the new values.
  const bool fresh = !tool;
  if (fresh) {
    tool = com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(position);
  }
  tool->SetPropByName("Name", Variant("T" + std::to_string(position)));
  tool->SetPropByName("CAM_ToolType", Variant("Mill"));
  tool->SetPropByName("CAM_ToolSubType", Variant(subType));
  tool->SetPropByName("Diameter", Variant(diameter));
  tool->SetPropByName("Measure", Variant(measure));
  tool->SetPropByName("CAM_ToolPitchMax", Variant(pitchMax));
  tool->SetPropByName("CAM_ToolPitchMin", Variant(pitchMin));
  if (fresh) toolSet_->AddTool(tool);
  return toolSet_->GetToolByPosition(position);
}

host::GraphicPtr ThreadTest::Point(double x, double y) {
  return d_->Graphics().AddPoint(x, y, 0);
}

std::shared_ptr<host::GraphicSet> ThreadTest::SetOf(const std::vector<host::GraphicPtr>& graphics) {
  auto set = d_->CreateGraphicSet();
  for (const auto& g : graphics) set->AddGraphic(g);
  return set;
}

jobstore::CAMBlockSetPtr ThreadTest::MakeBlockSet(MillThread& engine, const Params& params,
                                                  const std::vector<host::GraphicPtr>& graphics) {
  // Parameters are applied in list order, and a rejected one is reported by name without stopping
  // the rest.
  for (const auto& [name, value] : params) EXPECT_TRUE(engine.SetParameter(name, value)) << name;
  auto bs = engine.CreateBlockSet(*SetOf(graphics));
  EXPECT_TRUE(bs);
  return bs;
}

jobstore::CAMBlockSetPtr ThreadTest::Operation(const Params& params,
                                               const std::vector<std::pair<double, double>>& points,
                                               bool expectDone) {
  auto engine = NewEngine();
  std::vector<host::GraphicPtr> graphics;
  for (const auto& [x, y] : points) graphics.push_back(Point(x, y));
  auto bs = MakeBlockSet(*engine, params, graphics);
  if (!bs) return nullptr;
  // The operation is inserted even when the run is expected to fail, so such tests still find it
  // in the store.
  EXPECT_EQ(engine->DoMillThread(*bs), expectDone);
  EXPECT_TRUE(store_->InsertBlockSet(bs));
  return bs;
}

host::GraphicPtr ThreadTest::Blank() const {
  // Looked up by name on each call rather than kept, so tests see the blank as it is now, or null
  // once it has been deleted.
  return part_->GetGraphic()->Graphics().Find("PartBlank");
}

double ThreadTest::BlankVolume() const {
  return VolumeOf(Blank());
}

host::GraphicPtr ThreadTest::Child(jobstore::CAMBlockSet& bs, const char* name) const {
  // Null covers both an operation without a graphic and one that lacks the named child.
  auto g = bs.GetGraphic();
  return g ? g->Graphics().Find(name) : nullptr;
}

}  // namespace threadmill::testing
