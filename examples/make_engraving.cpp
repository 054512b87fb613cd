// Writes the example drawing engraving.kcd: a millimetre job engraving the text "Kelvor 26"
// (10 high at (5, 15), its letters laid out from the shipped font) into the top of a
// 100 x 40 x 10 block with a ball end mill of diameter 1, in two levels of 0.25 after a
// zig-zag ramp, made the way the text-milling command makes it, through the job store.
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "HostText.h"
#include "MillText.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

void SetAll(const std::function<void(const char*, const Variant&)>& set,
            std::initializer_list<std::pair<const char*, Variant>> values) {
  for (const auto& [name, value] : values) set(name, value);
}

void AddPart(jobstore::NcJobStore& store) {
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  SetAll([&](const char* n, const Variant& v) { part->SetPropertyByName(n, v); },
         {{"CAM_PartName", Variant("Sign")},
          {"CAM_PartBlankBodyType", Variant(int32_t{0})},
          {"CAM_PartBlankBodyX0", Variant(0.0)},
          {"CAM_PartBlankBodyY0", Variant(0.0)},
          {"CAM_PartBlankBodyZ0", Variant(0.0)},
          {"CAM_PartBlankBodyLength", Variant(100.0)},
          {"CAM_PartBlankBodyWidth", Variant(40.0)},
          {"CAM_PartBlankBodyHeight", Variant(-10.0)},
          {"MaterialZTop", Variant(0.0)}});
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
}

void AddToolSet(jobstore::NcJobStore& store) {
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  SetAll([&](const char* n, const Variant& v) { tool->SetPropByName(n, v); },
         {{"Name", Variant("D1 ball end mill")},
          {"CAM_ToolType", Variant("Mill")},
          {"CAM_ToolSubType", Variant("Ball End Mill")},
          {"Diameter", Variant(1.0)},
          {"Measure", Variant("mm")},
          {"Speed", Variant(int32_t{12000})},
          {"Feed", Variant(300.0)},
          {"CAM_ToolSecondFeed", Variant(100.0)},
          {"Comment", Variant("D1 engraver")}});
  ts->AddTool(tool);
  store.AddToolSet(ts);
  auto unit = store.GetGCodeUnit();
  SetAll([&](const char* n, const Variant& v) { unit->SetPropertyByName(n, v); },
         {{"CAM_GCodeUnitsSystem", Variant(int32_t{1})},
          {"CAM_GCodeNumeration", Variant(int32_t{10})},
          {"CAM_GProgNumber", Variant(int32_t{1002})},
          {"CAM_GProgComments", Variant("ENGRAVING EXAMPLE")}});
}

// The operation as the text-milling command makes it: the parameters one by one, the block
// set of the picked text, DoMillText, then the store's insertion and its count.
void AddEngraving(jobstore::NcJobStore& store, host::Drawing& d, const host::GraphicPtr& text) {
  auto engine = Create<textmill::MillText>(textmill::kProgId);
  SetAll(
      [&](const char* n, const Variant& v) {
        if (!engine->SetParameter(n, v))
          throw com::ComError(com::E_FAIL, std::string("parameter ") + n + " was refused", "");
      },
      {{"ToolNumber", Variant(int32_t{1})},
       {"Diameter", Variant(1.0)},
       {"RapidZPlane", Variant(10.0)},
       {"ClearPlaneHeight", Variant(1.0)},
       {"MaterialZTop", Variant(0.0)},
       {"FinalZDepth", Variant(-0.5)},
       {"CAM_MillDepthOnPass", Variant(0.25)},
       {"Speed", Variant(12000.0)},
       {"Feed", Variant(300.0)},
       {"CAM_ToolSecondFeed", Variant(100.0)},
       {"CAM_MillFinishFeed", Variant(300.0)},
       {"CAM_MillEntryMethod", Variant("Zig-Zag")}});
  auto set = d.CreateGraphicSet();
  set->AddGraphic(text);
  auto bs = engine->CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, "no block set for the text", "");
  if (!engine->DoMillText(*bs)) throw com::ComError(com::E_FAIL, "the engraving failed", "");
  const Variant count = store.GetPropertyByName("CAM_OperationsCount");
  const int32_t number = count.IsEmpty() ? 1 : count.ToI4() + 1;
  if (!store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, "the operation could not be inserted", "");
  store.SetPropertyByName("CAM_OperationsCount", Variant(number));
  bs->SetPropertyByName("OperationNumber", Variant(number));
  bs->SetPropertyByName("Name", Variant("Engrave"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-example-engraving OUTPUT.kcd\n";
    return 2;
  }
  try {
    jobstore::RegisterNcJobStore();
    textmill::RegisterNcTextMill(com::ObjectFactory::Instance());
    hosttext::Register();
    auto d = host::Application::Instance()->NewDrawing();
    d->Properties().Set("$LUNITSYS", int16_t{2});
    d->Properties().Set("LinearUnitName", "mm");
    auto text = d->Graphics().Add("TEXT");
    text->SetName("Kelvor 26");
    text->Vertices().Add(5, 15, 0, false);
    text->SetProperty("Text", "Kelvor 26");
    text->SetProperty("TextHeight", 10.0);
    text->SetProperty("TextAngle", 0.0);
    text->SetProperty("TextFont", "DejaVu Sans");
    text->SetProperty("TextStyle", int16_t{0});
    text->SetProperty("TextMode", int16_t{hosttext::kLettersMode});
    text->Update();
    auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    AddPart(*store);
    AddToolSet(*store);
    AddEngraving(*store, *d, text);
    d->Save(argv[1]);
  } catch (const com::ComError& e) {
    std::cerr << "make-example-engraving: " << e.Description() << "\n";
    return 1;
  }
  return 0;
}
