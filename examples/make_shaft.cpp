// Writes the example drawing shaft.kcd: a millimetre lathe job made the way the host
// commands make it, through the job store. Part "Shaft" with a flat blank 100 long and 50
// across (the outline (0,0)-(100,25)), a lathe tool set for a FANUC-LATHE control with a
// 55° turning insert of nose radius 0.8, the G-code unit, and one turning operation: the
// shaft step (40,30)->(40,15)->(110,15), roughed 3 deep and finished at the feeds 80 and 60;
// then, with a grooving blade 4 wide of corner radius 0.4, the groove
// (60,20)->(60,12)->(70,12)->(70,20) into the turned stock, plunged 2 deep per peck and
// finished 0.2 at the feed 50.
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "Groove.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Turning.h"

namespace {

using com::Variant;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

Variant I(int32_t v) {
  return Variant(v);
}

void AddToolSet(jobstore::NcJobStore& store) {
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC-LATHE"));
  ts->SetPropertyByName("CAM_CNCControlKind", I(1));
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"Name", Variant("OD turning tool")},
           {"CAM_ToolType", Variant("Lathe")},
           {"CAM_ToolSubType", Variant("Turning")},
           {"Measure", Variant("mm")},
           {"Angle", Variant(55.0)},
           {"CAM_ToolFrontAngle", Variant(3.0)},
           {"CAM_ToolCornerRadius", Variant(0.8)},
           {"CAM_ToolInscribedCircle", Variant(12.7)},
           {"Comment", Variant("OD TURNING TOOL R0.8")}})
    tool->SetPropByName(name, value);
  ts->AddTool(tool);
  auto blade = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  blade->Init();
  blade->SetPosition(2);
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"Name", Variant("OD grooving tool")},
           {"CAM_ToolType", Variant("Lathe")},
           {"CAM_ToolSubType", Variant("Groove")},
           {"Measure", Variant("mm")},
           {"CAM_ToolWidth", Variant(4.0)},
           {"CAM_ToolCornerRadius", Variant(0.4)},
           {"Comment", Variant("OD GROOVING TOOL W4 R0.4")}})
    blade->SetPropByName(name, value);
  ts->AddTool(blade);
  store.AddToolSet(ts);
  store.SetPropertyByName("CAM_CNCControlKind", I(1));
  store.SetPropertyByName("CAM_UnitsSystem", I(2));
  auto unit = store.GetGCodeUnit();
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"CAM_GCodeUnitsSystem", I(1)},
           {"CAM_GCodeCoordValues", I(0)},
           {"CAM_GCodeSpacing", I(1)},
           {"CAM_GCodeOutput", I(1)},
           {"CAM_GCodeGCodes", I(1)},
           {"CAM_GCodeComment", I(1)},
           {"CAM_GCodeNumeration", I(10)},
           {"CAM_GProgNumber", I(2000)},
           {"CAM_GProgComments", Variant("SHAFT EXAMPLE")},
           {"CAM_SeqProgramBegin", Variant("")},
           {"CAM_SeqProgramEnd", Variant("")}})
    unit->SetPropertyByName(name, value);
}

void AddPart(jobstore::NcJobStore& store) {
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"CAM_PartName", Variant("Shaft")},
           {"CAM_Material", Variant("Steel")},
           {"CAM_PartBlankBodyType", I(0)},
           {"CAM_PartBlankBodyX0", Variant(0.0)},
           {"CAM_PartBlankBodyY0", Variant(0.0)},
           {"CAM_PartBlankBodyZ0", Variant(0.0)},
           {"CAM_PartBlankBodyLength", Variant(100.0)},
           {"CAM_PartBlankBodyWidth", Variant(50.0)}})
    part->SetPropertyByName(name, value);
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
}

// The turning operation as the turning command makes it: the parameters one by one, a
// block set for the picked contour, DoTurning, then the store's insertion.
void AddTurning(jobstore::NcJobStore& store, const std::shared_ptr<host::Drawing>& d,
                const host::GraphicPtr& contour) {
  auto engine = Create<turning::Turning>(turning::kProgId);
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"ToolNumber", I(1)},
           {"CAM_TurningDepthOnPass", Variant(3.0)},
           {"CAM_TurningFinishThickness", Variant(0.2)},
           {"CAM_TurningSemiFinishThickness", Variant(0.5)},
           {"CAM_TurningSemiFinishFeed", Variant(80.0)},
           {"CAM_TurningFinishFeed", Variant(60.0)}})
    engine->SetParameter(name, value);
  auto set = d->CreateGraphicSet();
  set->AddGraphic(contour);
  auto bs = engine->CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, "no block set for the work contour", "");
  if (!engine->DoTurning(*bs)) throw com::ComError(com::E_FAIL, "the turning failed", "");
  if (!store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, "the operation could not be inserted", "");
  store.SetPropertyByName("CAM_OperationsCount", I(1));
  bs->SetPropertyByName("OperationNumber", I(1));
  store.SelectBlockSetByID(bs->ID(), true);
}

// The grooving operation as the grooving command makes it, after the turning operation of
// the same part, whose stock it starts from.
void AddGroove(jobstore::NcJobStore& store, const std::shared_ptr<host::Drawing>& d,
               const host::GraphicPtr& contour) {
  auto engine = Create<grooving::Groove>(grooving::kProgId);
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"ToolNumber", I(2)},
           {"CAM_TurningTrajectoryType", Variant("Turn")},
           {"CAM_TurningDirection", Variant("External")},
           {"CAM_TurningDepthOnPass", Variant(2.0)},
           {"CAM_TurningFinishThickness", Variant(0.2)},
           {"CAM_TurningFinishFeed", Variant(50.0)}})
    engine->SetParameter(name, value);
  auto set = d->CreateGraphicSet();
  set->AddGraphic(contour);
  auto bs = engine->CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, "no block set for the groove contour", "");
  if (!store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, "the groove could not be inserted", "");
  if (!engine->DoGroove(*bs)) throw com::ComError(com::E_FAIL, "the grooving failed", "");
  store.SetPropertyByName("CAM_OperationsCount", I(2));
  bs->SetPropertyByName("OperationNumber", I(2));
  store.SelectBlockSetByID(bs->ID(), true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-example-shaft OUTPUT.kcd\n";
    return 2;
  }
  try {
    jobstore::RegisterNcJobStore();
    turning::RegisterNcTurning(com::ObjectFactory::Instance());
    grooving::RegisterNcGrooving(com::ObjectFactory::Instance());
    auto app = host::Application::Instance();
    auto d = app->NewDrawing();
    d->Properties().Set("$LUNITSYS", int16_t{2});
    d->Properties().Set("LinearUnitName", "mm");
    d->Properties().Set("TileMode", int16_t{1});
    d->Layers().Add("Shaft", true, true);
    d->SetActiveLayer("Shaft");
    // The finished profile: a step from the blank's top down to radius 15 at Z 40.
    auto contour = d->Graphics().Add("WFW50Polyline");
    contour->SetName("WorkContour");
    auto& v = contour->Vertices();
    v.Add(40, 30, 0, false);
    v.Add(40, 15, 0);
    v.Add(110, 15, 0);

    auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    AddToolSet(*store);
    AddPart(*store);
    AddTurning(*store, d, contour);
    auto groove = d->Graphics().Add("WFW50Polyline");
    groove->SetName("WorkContour");
    auto& g = groove->Vertices();
    g.Add(60, 20, 0, false);
    g.Add(60, 12, 0);
    g.Add(70, 12, 0);
    g.Add(70, 20, 0);
    AddGroove(*store, d, groove);

    d->Save(argv[1]);
  } catch (const com::ComError& e) {
    std::cerr << "make-example-shaft: " << e.Description() << "\n";
    return 1;
  }
  return 0;
}
