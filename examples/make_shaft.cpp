// Writes the example drawing shaft.kcd: a millimetre lathe job made the way the host
// commands make it, through the job store. Part "Shaft" with a flat blank 100 long and 50
// across (the outline (0,0)-(100,25)), a lathe tool set for a FANUC-LATHE control with a
// 55° turning insert of nose radius 0.8, the G-code unit, and five operations on the part,
// each starting from the stock the one before it left: the turning of the shaft step
// (40,30)->(40,15)->(110,15), roughed 3 deep and finished at the feeds 80 and 60; with a
// grooving blade 4 wide of corner radius 0.4, the groove (60,20)->(60,12)->(70,12)->(70,20),
// plunged 2 deep per peck and finished 0.2 at the feed 50; an M30x1.5 thread from Z 102 to
// 72 in passes of growing depth; a drilling 8 across from Z 102 to 80 in pecks of 8; and the
// part-off at Z 5.
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "ExampleJob.h"
#include "Groove.h"
#include "LatheDrill.h"
#include "LatheThread.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "PartOff.h"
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
  // The threading, drilling and cut-off tools of the lathe cycles.
  const std::initializer_list<std::pair<const char*, Variant>> cycleTools[] = {
      {{"Name", Variant("OD thread tool")},
       {"CAM_ToolType", Variant("Lathe")},
       {"CAM_ToolSubType", Variant("Threading")},
       {"Measure", Variant("mm")},
       {"Comment", Variant("OD THREAD TOOL")}},
      {{"Name", Variant("Twist drill 8")},
       {"CAM_ToolType", Variant("Lathe")},
       {"CAM_ToolSubType", Variant("Twist Drill")},
       {"Measure", Variant("mm")},
       {"Diameter", Variant(8.0)},
       {"Comment", Variant("D8 DRILL")}},
      {{"Name", Variant("Cut-off tool 3")},
       {"CAM_ToolType", Variant("Lathe")},
       {"CAM_ToolSubType", Variant("Cut")},
       {"Measure", Variant("mm")},
       {"CAM_ToolWidth", Variant(3.0)},
       {"Comment", Variant("CUT-OFF TOOL W3")}},
  };
  for (int32_t i = 0; i < 3; ++i) {
    auto t = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    t->Init();
    t->SetPosition(3 + i);
    for (const auto& [name, value] : cycleTools[i]) t->SetPropByName(name, value);
    ts->AddTool(t);
  }
  store.AddToolSet(ts);
  store.SetPropertyByName("CAM_CNCControlKind", I(1));
  store.SetPropertyByName("CAM_UnitsSystem", I(2));
  examples::SetProgramOptions(store, "SHAFT EXAMPLE", 2000);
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
  // The next operation goes in after this one.
  if (auto previous = store.GetSelectedBlockSet()) store.SelectBlockSetByID(previous->ID(), false);
  store.SelectBlockSetByID(bs->ID(), true);
}

// A lathe cycle as its command makes it: the parameters one by one, a block set without
// contours, the Do method, then the store's insertion as operation `number`.
template <class Engine>
void AddCycle(jobstore::NcJobStore& store, const std::shared_ptr<host::Drawing>& d,
              const char* progId, bool (Engine::*run)(jobstore::CAMBlockSet&), int32_t number,
              std::initializer_list<std::pair<const char*, Variant>> parameters) {
  auto engine = Create<Engine>(progId);
  for (const auto& [name, value] : parameters) engine->SetParameter(name, value);
  auto set = d->CreateGraphicSet();
  auto bs = engine->CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, std::string("no block set for ") + progId, "");
  if (!((*engine).*run)(*bs))
    throw com::ComError(com::E_FAIL, std::string(progId) + " could not be computed", "");
  if (!store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, "the operation could not be inserted", "");
  store.SetPropertyByName("CAM_OperationsCount", I(number));
  bs->SetPropertyByName("OperationNumber", I(number));
  // The next operation goes in after this one.
  if (auto previous = store.GetSelectedBlockSet()) store.SelectBlockSetByID(previous->ID(), false);
  store.SelectBlockSetByID(bs->ID(), true);
}

void AddLatheCycles(jobstore::NcJobStore& store, const std::shared_ptr<host::Drawing>& d) {
  AddCycle(store, d, lathethread::kProgId, &lathethread::LatheThread::DoLatheThread, 3,
           {{"ToolNumber", I(3)},
            {"Speed", Variant(600.0)},
            {"StartPosX", Variant(32.0)},
            {"StartPosZ", Variant(102.0)},
            {"EndPosZ", Variant(72.0)},
            {"CAM_LatheThreadDiameter", Variant(30.0)},
            {"CAM_LatheThreadPitch", Variant(1.5)},
            {"CAM_LatheThreadDepth", Variant(0.92)},
            {"CAM_LatheDepthFirstPass", Variant(0.4)},
            {"CAM_LatheThreadInfeed", Variant(int16_t{1})},
            {"CAM_LatheThreadCycle", Variant("")},
            {"CAM_LatheThreadDirection", Variant("External")}});
  AddCycle(store, d, lathedrill::kProgId, &lathedrill::LatheDrill::DoLatheDrill, 4,
           {{"ToolNumber", I(4)},
            {"Speed", Variant(1000.0)},
            {"CAM_LatheDrillStartPosZ", Variant(102.0)},
            {"CAM_LatheDrillDepth", Variant(80.0)},
            {"CAM_DrillFirstPeck", Variant(8.0)}});
  AddCycle(store, d, partoff::kProgId, &partoff::LathePartOff::DoLathePartOff, 5,
           {{"ToolNumber", I(5)},
            {"Speed", Variant(800.0)},
            {"CAM_ZPartOff", Variant(5.0)},
            {"CAM_TurningDepthOnPass", Variant(5.0)}});
}

}  // namespace

int main(int argc, char** argv) {
  return examples::BuildExample(
      argc, argv, "make-example-shaft",
      [] {
        turning::RegisterNcTurning(com::ObjectFactory::Instance());
        grooving::RegisterNcGrooving(com::ObjectFactory::Instance());
        lathethread::RegisterNcLatheThreading(com::ObjectFactory::Instance());
        lathedrill::RegisterNcLatheDrilling(com::ObjectFactory::Instance());
        partoff::RegisterNcPartingOff(com::ObjectFactory::Instance());
      },
      [](const std::shared_ptr<host::Drawing>& d) {
        examples::UseLayer(*d, "Shaft");
        // The finished profile: a step from the blank's top down to radius 15 at Z 40.
        auto contour =
            examples::Polyline(*d, "WorkContour", {{40, 30}, {40, 15}, {110, 15}}, false);

        auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
        AddToolSet(*store);
        AddPart(*store);
        AddTurning(*store, d, contour);
        auto groove =
            examples::Polyline(*d, "WorkContour", {{60, 20}, {60, 12}, {70, 12}, {70, 20}}, false);
        AddGroove(*store, d, groove);
        AddLatheCycles(*store, d);
      });
}
