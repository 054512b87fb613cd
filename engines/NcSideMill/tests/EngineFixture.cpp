#include "EngineFixture.h"

#include "NcJobStoreRegistration.h"

namespace sidemill::testing {

using com::Variant;

EngineTest::EngineTest() {
  jobstore::RegisterNcJobStore();
  RegisterNcSideMill(com::ObjectFactory::Instance());
  app_ = host::Application::Instance();
  d_ = app_->NewDrawing();
  d_->Properties().Set("LinearUnitName", Variant("mm"));
  store_ =
      com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  part_ = com::ObjectFactory::Instance().CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part_->Init();
  part_->SetPropertyByName("CAM_PartName", Variant("P1"));
  part_ = store_->InsertPart(part_);
  store_->SelectPartByID(part_->ID(), true);
  toolSet_ =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  toolSet_->Init();
  store_->AddToolSet(toolSet_);
  toolSet_ = store_->GetToolSet();
  AddTool(1, "Flat End Mill", 10.0);
}

EngineTest::~EngineTest() {
  // Closing takes the drawing out of the list: walk a copy.
  for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
}

std::shared_ptr<MillSide> EngineTest::NewEngine() {
  return com::ObjectFactory::Instance().CreateAs<MillSide>(kProgId);
}

jobstore::CAMToolPtr EngineTest::AddTool(int32_t position, const char* subType, double diameter,
                                         const char* measure) {
  auto tool =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(position);
  tool->SetPropByName("Name", Variant(std::string("T") + std::to_string(position)));
  tool->SetPropByName("CAM_ToolSubType", Variant(subType));
  tool->SetPropByName("Diameter", Variant(diameter));
  tool->SetPropByName("Measure", Variant(measure));
  toolSet_->AddTool(tool);
  return toolSet_->GetToolByPosition(position);
}

std::shared_ptr<host::GraphicSet> EngineTest::SetOf(const std::vector<host::GraphicPtr>& graphics) {
  auto set = d_->CreateGraphicSet();
  for (const auto& g : graphics) set->AddGraphic(g);
  return set;
}

jobstore::CAMBlockSetPtr EngineTest::MakeBlockSet(MillSide& engine,
                                                  const std::vector<host::GraphicPtr>& g,
                                                  int32_t toolNumber) {
  engine.SetParameter("ToolNumber", Variant(toolNumber));
  // A stepover the fixture's tool (diameter 10) can make.
  engine.SetParameter("CAM_MillOffsetAmount", Variant(4.0));
  auto set = SetOf(g);
  auto bs = engine.CreateBlockSet(*set);
  EXPECT_TRUE(bs);
  return bs;
}

std::vector<std::string> EngineTest::Texts() const {
  std::vector<std::string> out;
  for (const auto& b : sink_->Boxes()) out.push_back(b.request.text);
  return out;
}

std::vector<std::string> EngineTest::Titles() const {
  std::vector<std::string> out;
  for (const auto& b : sink_->Boxes()) out.push_back(b.request.title);
  return out;
}

std::string CheckText(const std::string& message) {
  return message + "\r\n\r\nPlease, check parameters.";
}

}  // namespace sidemill::testing
