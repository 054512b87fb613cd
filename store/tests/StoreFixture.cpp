/*
 * Builds a small job for each store test through the store's own calls. The constructor registers
 * the store's classes before it creates anything, and makes the drawing before the store. The
 * helpers set an object's properties first and only then hand it to the store, so insertion sees
 * them filled in. An operation joins the part selected at that moment, so a test that needs one
 * adds its part first.
 */
#include "StoreFixture.h"

#include "CAMProps.h"
#include "NcJobStoreRegistration.h"

namespace jobstore::testing {

using com::Variant;

StoreTest::StoreTest() {
  RegisterNcJobStore();
  app_ = host::Application::Instance();
  d_ = app_->NewDrawing();
  store_ = NewStore();
}

StoreTest::~StoreTest() {
  // Closing takes the drawing out of the list: walk a copy.
  for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
}

CAMPartPtr StoreTest::AddPart(const char* name) {
  auto part = Create<CAMPart>(progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", Variant(name));
  part->SetPropertyByName("CAM_PartBlankBodyX0", Variant(0.0));
  part->SetPropertyByName("CAM_PartBlankBodyY0", Variant(0.0));
  part->SetPropertyByName("CAM_PartBlankBodyZ0", Variant(0.0));
  part->SetPropertyByName("CAM_PartBlankBodyLength", Variant(100.0));
  part->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(50.0));
  // The negative height runs the stock from Z0 down to -20, so a solid blank measures 100 x 50 x
  // 20 = 100000.
  part->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(-20.0));
  return store_->InsertPart(part);
}

CAMBlockSetPtr StoreTest::AddOperation(const char* type, int32_t tool,
                                       const std::vector<host::GraphicPtr>& contours) {
  auto bs = Create<CAMBlockSet>(progid::kCAMBlockSet);
  bs->Init();
  bs->SetPropertyByName("OperationType", Variant(type));
  auto part = store_->GetSelectedPart();
  // With no part selected the operation carries part ID 0.
  bs->SetPropertyByName("CAM_PartID", Variant(part ? part->ID() : int32_t{0}));
  bs->SetPropertyByName("ToolNumber", Variant(tool));
  if (!contours.empty()) bs->AddContourGraphics(SetOf(contours));
  // A refused insertion is reported but does not stop the test; the operation is returned either
  // way.
  EXPECT_TRUE(store_->InsertBlockSet(bs));
  return bs;
}

CAMToolPtr StoreTest::NewTool(int32_t number, const char* subType, double diameter) {
  auto tool = Create<CAMTool>(progid::kCAMTool);
  tool->Init();
  tool->SetPosition(number);
  tool->SetPropByName("Name", Variant(std::string("T") + std::to_string(number)));
  tool->SetPropByName("CAM_ToolSubType", Variant(subType));
  tool->SetPropByName("Diameter", Variant(diameter));
  tool->SetPropByName("Measure", Variant("mm"));
  return tool;
}

CAMToolSetPtr StoreTest::AddToolSet() {
  auto ts = Create<CAMToolSet>(progid::kCAMToolSet);
  ts->Init();
  ts->AddTool(NewTool(1, "Flat End Mill", 10.0));
  ts->AddTool(NewTool(2, "Twist Drill", 6.0));
  EXPECT_NE(store_->AddToolSet(ts), 0);
  return ts;
}

std::shared_ptr<host::GraphicSet> StoreTest::SetOf(const std::vector<host::GraphicPtr>& graphics) {
  auto set = d_->CreateGraphicSet();
  for (const auto& g : graphics) set->AddGraphic(g);
  return set;
}

}  // namespace jobstore::testing
