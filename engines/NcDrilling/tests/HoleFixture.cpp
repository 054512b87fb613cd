#include "HoleFixture.h"

#include "Boolean3D.h"
#include "Drill.h"
#include "HostBuilders.h"
#include "NcJobStoreRegistration.h"
#include "Solids.h"

namespace holetest {

using com::Variant;

HoleTest::HoleTest() {
  solids::Register();
  solids::RegisterBoolean3D();
  jobstore::RegisterNcJobStore();
  drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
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
  auto part = part_->GetGraphic();
  while (auto old = part->Graphics().Find("PartBlank")) old->Delete();
  auto blank = part->Graphics().Add("WFW40EXTRUDE");
  blank->SetName("PartBlank");
  blank->Vertices().Add(0, 0, -30, false);
  blank->Vertices().Add(0, 0, 0, false);
  host::testing::AddRectangle(blank->Graphics(), 0, 0, 100, 50);
  blank->Graphics().Item(0)->Move(0, 0, -30);
  blank->SetProperty("Solid", int16_t{1});
  blank->SetProperty("Thickness", 30.0);
  toolSet_ =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  toolSet_->Init();
  store_->AddToolSet(toolSet_);
  toolSet_ = store_->GetToolSet();
}

HoleTest::~HoleTest() {
  for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
}

jobstore::CAMToolPtr HoleTest::AddTool(int32_t position, const char* subType, double diameter,
                                       const char* measure, double angle) {
  auto tool =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(position);
  tool->SetPropByName("Name", Variant(std::string("T") + std::to_string(position)));
  tool->SetPropByName("CAM_ToolSubType", Variant(subType));
  tool->SetPropByName("Diameter", Variant(diameter));
  tool->SetPropByName("Measure", Variant(measure));
  tool->SetPropByName("Angle", Variant(angle));
  toolSet_->AddTool(tool);
  return toolSet_->GetToolByPosition(position);
}

host::GraphicPtr HoleTest::Point(double x, double y) {
  return d_->Graphics().AddPoint(x, y, 0);
}

std::shared_ptr<host::GraphicSet> HoleTest::SetOf(const std::vector<host::GraphicPtr>& graphics) {
  auto set = d_->CreateGraphicSet();
  for (const auto& g : graphics) set->AddGraphic(g);
  return set;
}

std::shared_ptr<host::GraphicSet> HoleTest::Points(
    const std::vector<std::pair<double, double>>& xy) {
  std::vector<host::GraphicPtr> g;
  for (const auto& [x, y] : xy) g.push_back(Point(x, y));
  return SetOf(g);
}

host::GraphicPtr HoleTest::Blank() const {
  return part_->GetGraphic()->Graphics().Find("PartBlank");
}

double HoleTest::BlankVolume() const {
  auto blank = Blank();
  return blank ? solids::Volume(*blank).value_or(-1) : -1;
}

int HoleTest::Children(const host::GraphicPtr& g, const std::string& name) {
  int n = 0;
  for (const auto& c : g->Graphics().Live()) n += c->Name() == name;
  return n;
}

std::vector<std::string> HoleTest::Texts() const {
  std::vector<std::string> out;
  for (const auto& b : sink_->Boxes()) out.push_back(b.request.text);
  return out;
}

std::vector<std::string> HoleTest::Titles() const {
  std::vector<std::string> out;
  for (const auto& b : sink_->Boxes()) out.push_back(b.request.title);
  return out;
}

std::string CheckText(const std::string& message) {
  return message + "\r\n\r\nPlease, check parameters.";
}

}  // namespace holetest
