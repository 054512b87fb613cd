// Writes the example drawing threads.kcd: a millimetre job with two M20x1.5 internal
// threads, made the way the host command makes it, through the job store. Part "Threads"
// with a 40 x 40 x 10 box stock about the origin whose top is at Z 0, a tool set for a
// FANUC control holding the M20x1.5 thread mill as tool 1, and one operation "Threads"
// milling a right-hand thread 3 mm deep round the points (0, 0) and (30, 0).
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "ExampleJob.h"
#include "MillThread.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;
using Settings = std::initializer_list<std::pair<const char*, Variant>>;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

Variant I(int32_t v) {
  return Variant(v);
}

void AddPart(jobstore::NcJobStore& store) {
  examples::AddMachinePart(store, {"Threads", "Steel", -20.0, -20.0, 40.0, 40.0, -10.0, 0.0, 20.0});
}

void AddToolSet(jobstore::NcJobStore& store) {
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  ts->SetPropertyByName("CAM_CNCControlKind", I(0));
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  for (const auto& [name, value] : Settings{{"Name", Variant("M20x1.5 thread mill")},
                                            {"CAM_ToolType", Variant("Mill")},
                                            {"CAM_ToolSubType", Variant("Thread Mill")},
                                            {"Diameter", Variant(8.0)},
                                            {"Measure", Variant("mm")},
                                            {"CAM_ToolPitchMax", Variant(1.5)},
                                            {"CAM_ToolPitchMin", Variant(1.5)},
                                            {"Speed", I(2000)},
                                            {"Feed", Variant(150.0)},
                                            {"Comment", Variant("M20x1.5 thread mill")}})
    tool->SetPropByName(name, value);
  ts->AddTool(tool);
  store.AddToolSet(ts);
  examples::SetProgramOptions(store, "THREADS EXAMPLE", 1001);
}

// The thread operation the way the host command makes it: the parameters one by one, a
// block set for the picked points, DoMillThread, then the store's insertion.
void AddThreads(jobstore::NcJobStore& store, const std::shared_ptr<host::Drawing>& d,
                const std::vector<host::GraphicPtr>& points) {
  auto engine = Create<threadmill::MillThread>(threadmill::kProgId);
  for (const auto& [name, value] : Settings{{"ToolNumber", I(1)},
                                            {"Diameter", Variant(8.0)},
                                            {"RapidZPlane", Variant(20.0)},
                                            {"ClearPlaneHeight", Variant(0.0)},
                                            {"MaterialZTop", Variant(0.0)},
                                            {"FinalZDepth", Variant(-3.0)},
                                            {"Speed", Variant(2000.0)},
                                            {"Feed", Variant(150.0)},
                                            {"CAM_SpeedFactor", Variant(1.0)},
                                            {"CAM_FeedFactor", Variant(1.0)},
                                            {"CAM_MillThreadDiameter", Variant(20.0)},
                                            {"CAM_MillThreadHand", Variant("Right Hand")},
                                            {"CAM_MillThreadDirection", Variant("Internal")},
                                            {"CAM_MillThreadPitch", Variant(1.5)},
                                            {"CAM_MillThreadSpindleRotation", Variant("CW")}})
    if (!engine->SetParameter(name, value))
      throw com::ComError(com::E_FAIL, std::string("parameter ") + name + " was refused", "");
  auto set = d->CreateGraphicSet();
  for (const auto& g : points) set->AddGraphic(g);
  auto bs = engine->CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, "no block set for the threads", "");
  if (!engine->DoMillThread(*bs)) throw com::ComError(com::E_FAIL, "the threads failed", "");
  if (!store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, "the operation could not be inserted", "");
  store.SetPropertyByName("CAM_OperationsCount", I(1));
  bs->SetPropertyByName("OperationNumber", I(1));
  bs->SetPropertyByName("OperationGroupName", Variant("Threads"));
  store.SelectBlockSetByID(bs->ID(), true);
}

}  // namespace

int main(int argc, char** argv) {
  return examples::BuildExample(
      argc, argv, "make-example-threads",
      [] { threadmill::RegisterNcThreadMill(com::ObjectFactory::Instance()); },
      [](const std::shared_ptr<host::Drawing>& d) {
        d->Properties().Set("TileMode", int16_t{1});
        d->Layers().Add("Threads", true, true);
        d->SetActiveLayer("Threads");
        auto first = d->Graphics().AddPoint(0, 0, 0);
        first->SetName("Hole 1");
        auto second = d->Graphics().AddPoint(30, 0, 0);
        second->SetName("Hole 2");

        auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
        AddPart(*store);
        AddToolSet(*store);
        AddThreads(*store, d, {first, second});
      });
}
