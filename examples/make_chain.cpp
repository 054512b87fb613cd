// Writes the example drawing chain.kcd: a millimetre job of two chain-offset operations
// made the way the host command makes them, through the job store. Part "Chain" with a
// 90 x 90 x 20 box stock from (-20, -20) whose top is at Z 0, a FANUC tool set with a
// flat end mill of diameter 10 as T1, and two chains: a 40 x 30 rectangle milled outside
// with a finish pass and lead arcs, and an open chain milled beside it after a zig-zag ramp.
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "MillChain.h"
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
         {{"CAM_PartName", Variant("Chain")},
          {"CAM_PartBlankBodyType", Variant(int32_t{0})},
          {"CAM_PartBlankBodyX0", Variant(-20.0)},
          {"CAM_PartBlankBodyY0", Variant(-20.0)},
          {"CAM_PartBlankBodyZ0", Variant(0.0)},
          {"CAM_PartBlankBodyLength", Variant(90.0)},
          {"CAM_PartBlankBodyWidth", Variant(90.0)},
          {"CAM_PartBlankBodyHeight", Variant(-20.0)},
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
         {{"Name", Variant("D10 flat end mill")},
          {"CAM_ToolType", Variant("Mill")},
          {"CAM_ToolSubType", Variant("Flat End Mill")},
          {"Diameter", Variant(10.0)},
          {"Measure", Variant("mm")},
          {"Speed", Variant(int32_t{6000})},
          {"Feed", Variant(600.0)},
          {"CAM_ToolSecondFeed", Variant(200.0)},
          {"Comment", Variant("D10 FLAT END MILL")}});
  ts->AddTool(tool);
  store.AddToolSet(ts);
  auto unit = store.GetGCodeUnit();
  SetAll([&](const char* n, const Variant& v) { unit->SetPropertyByName(n, v); },
         {{"CAM_GCodeUnitsSystem", Variant(int32_t{1})},
          {"CAM_GCodeNumeration", Variant(int32_t{10})},
          {"CAM_GProgNumber", Variant(int32_t{1001})},
          {"CAM_GProgComments", Variant("CHAIN EXAMPLE")}});
}

host::GraphicPtr Polyline(host::Drawing& d, const char* name,
                          std::initializer_list<std::pair<double, double>> points, bool closed) {
  auto g = d.Graphics().Add("WFW50Polyline");
  g->SetName(name);
  bool first = true;
  for (const auto& [x, y] : points) {
    g->Vertices().Add(x, y, 0, !first);
    first = false;
  }
  if (closed) g->Vertices().Close();
  return g;
}

// One operation as the chain-offset command makes it: the parameters one by one, the block
// set of the picked chain, DoMillChainOffset, then the store's insertion and its count.
void AddChain(jobstore::NcJobStore& store, host::Drawing& d, const host::GraphicPtr& chain,
              const char* entry, double finalZ, double finish) {
  auto engine = Create<chainmill::MillChain>(chainmill::kProgId);
  SetAll(
      [&](const char* n, const Variant& v) {
        if (!engine->SetParameter(n, v))
          throw com::ComError(com::E_FAIL, std::string("parameter ") + n + " was refused", "");
      },
      {{"ToolNumber", Variant(int32_t{1})},
       {"Diameter", Variant(10.0)},
       {"RapidZPlane", Variant(20.0)},
       {"ClearPlaneHeight", Variant(2.0)},
       {"MaterialZTop", Variant(0.0)},
       {"FinalZDepth", Variant(finalZ)},
       {"Speed", Variant(6000.0)},
       {"Feed", Variant(600.0)},
       {"CAM_MillDepthOnPass", Variant(3.0)},
       {"CAM_MillFinishThickness", Variant(finish)},
       {"CAM_MillFinishFinishPassCut", Variant(int16_t{1})},
       {"CAM_MillOffsetAmount", Variant(5.0)},
       {"CAM_ToolSecondFeed", Variant(200.0)},
       {"CAM_MillFinishFeed", Variant(600.0)},
       {"CAM_MillFinishSpeed", Variant(6000.0)},
       {"CAM_MillEntryMethod", Variant(entry)},
       {"CAM_MillFinishPass", Variant("Return To Start")},
       {"CAM_MillLineLineFillet", Variant(int16_t{1})},
       {"CAM_MillOffsetDirection", Variant("External")}});
  auto set = d.CreateGraphicSet();
  set->AddGraphic(chain);
  auto bs = engine->CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, "no block set for " + chain->Name(), "");
  if (!engine->DoMillChainOffset(*bs))
    throw com::ComError(com::E_FAIL, "the operation on " + chain->Name() + " failed", "");
  const Variant count = store.GetPropertyByName("CAM_OperationsCount");
  const int32_t number = count.IsEmpty() ? 1 : count.ToI4() + 1;
  if (!store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, "the operation could not be inserted", "");
  store.SetPropertyByName("CAM_OperationsCount", Variant(number));
  bs->SetPropertyByName("OperationNumber", Variant(number));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-example-chain OUTPUT.kcd\n";
    return 2;
  }
  try {
    jobstore::RegisterNcJobStore();
    chainmill::RegisterNcChainMill(com::ObjectFactory::Instance());
    auto d = host::Application::Instance()->NewDrawing();
    d->Properties().Set("$LUNITSYS", int16_t{2});
    d->Properties().Set("LinearUnitName", "mm");
    auto rect = Polyline(*d, "Rectangle", {{0, 0}, {40, 0}, {40, 30}, {0, 30}}, true);
    auto open = Polyline(*d, "Chain", {{0, 50}, {50, 50}, {50, 60}}, false);
    auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    AddPart(*store);
    AddToolSet(*store);
    AddChain(*store, *d, rect, "Arc", -6.0, 1.0);
    AddChain(*store, *d, open, "Zig-Zag", -3.0, 0.0);
    d->Save(argv[1]);
  } catch (const com::ComError& e) {
    std::cerr << "make-example-chain: " << e.Description() << "\n";
    return 1;
  }
  return 0;
}
