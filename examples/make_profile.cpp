// Writes the example drawing profile.kcd: a millimetre job of two profile-milling operations
// made the way the milling command makes them, through the job store. Part "Profile" with a
// 100 x 80 x 20 box stock from (0, 0) whose top is at Z 0, a FANUC tool set with a flat end
// mill of diameter 6 as T1; operation 1 runs along a closed rectangle and then a circle, two
// levels down to -4 after a plunge; operation 2 along an open polyline, one level down to -1
// after a zig-zag ramp.
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "Mill.h"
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
         {{"CAM_PartName", Variant("Profile")},
          {"CAM_PartBlankBodyType", Variant(int32_t{0})},
          {"CAM_PartBlankBodyX0", Variant(0.0)},
          {"CAM_PartBlankBodyY0", Variant(0.0)},
          {"CAM_PartBlankBodyZ0", Variant(0.0)},
          {"CAM_PartBlankBodyLength", Variant(100.0)},
          {"CAM_PartBlankBodyWidth", Variant(80.0)},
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
         {{"Name", Variant("D6 flat end mill")},
          {"CAM_ToolType", Variant("Mill")},
          {"CAM_ToolSubType", Variant("Flat End Mill")},
          {"Diameter", Variant(6.0)},
          {"Measure", Variant("mm")},
          {"Speed", Variant(int32_t{8000})},
          {"Feed", Variant(500.0)},
          {"CAM_ToolSecondFeed", Variant(150.0)},
          {"Comment", Variant("D6 FLAT END MILL")}});
  ts->AddTool(tool);
  store.AddToolSet(ts);
  auto unit = store.GetGCodeUnit();
  SetAll([&](const char* n, const Variant& v) { unit->SetPropertyByName(n, v); },
         {{"CAM_GCodeUnitsSystem", Variant(int32_t{1})},
          {"CAM_GCodeNumeration", Variant(int32_t{10})},
          {"CAM_GProgNumber", Variant(int32_t{1002})},
          {"CAM_GProgComments", Variant("PROFILE EXAMPLE")}});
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

host::GraphicPtr Circle(host::Drawing& d, const char* name, double cx, double cy, double r) {
  auto g = d.Graphics().AddCircle(cx, cy, 0, cx + r, cy, 0);
  g->SetName(name);
  return g;
}

// One operation as the milling command makes it: the parameters one by one, the block set
// of the picked contours in pick order, DoMill, then the store's insertion and its count.
void AddProfile(jobstore::NcJobStore& store, host::Drawing& d,
                std::initializer_list<host::GraphicPtr> contours, const char* entry, double finalZ,
                double depthOnPass) {
  auto engine = Create<profilemill::Mill>(profilemill::kProgId);
  SetAll(
      [&](const char* n, const Variant& v) {
        if (!engine->SetParameter(n, v))
          throw com::ComError(com::E_FAIL, std::string("parameter ") + n + " was refused", "");
      },
      {{"ToolNumber", Variant(int32_t{1})},
       {"Diameter", Variant(6.0)},
       {"RapidZPlane", Variant(20.0)},
       {"ClearPlaneHeight", Variant(2.0)},
       {"MaterialZTop", Variant(0.0)},
       {"FinalZDepth", Variant(finalZ)},
       {"Speed", Variant(8000.0)},
       {"Feed", Variant(500.0)},
       {"CAM_MillDepthOnPass", Variant(depthOnPass)},
       {"CAM_ToolSecondFeed", Variant(150.0)},
       {"CAM_MillEntryMethod", Variant(entry)}});
  auto set = d.CreateGraphicSet();
  for (const auto& c : contours) set->AddGraphic(c);
  auto bs = engine->CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, "no block set", "");
  if (!engine->DoMill(*bs)) throw com::ComError(com::E_FAIL, "the operation failed", "");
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
    std::cerr << "usage: make-example-profile OUTPUT.kcd\n";
    return 2;
  }
  try {
    jobstore::RegisterNcJobStore();
    profilemill::RegisterNcMilling(com::ObjectFactory::Instance());
    auto d = host::Application::Instance()->NewDrawing();
    d->Properties().Set("$LUNITSYS", int16_t{2});
    d->Properties().Set("LinearUnitName", "mm");
    auto rect = Polyline(*d, "Rectangle", {{20, 20}, {80, 20}, {80, 60}, {20, 60}}, true);
    auto circle = Circle(*d, "Circle", 50, 40, 10);
    auto open = Polyline(*d, "Open", {{10, 70}, {90, 70}, {90, 75}}, false);
    auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    AddPart(*store);
    AddToolSet(*store);
    AddProfile(*store, *d, {rect, circle}, "Plunge", -4.0, 2.0);
    AddProfile(*store, *d, {open}, "Zig-Zag", -1.0, 1.0);
    d->Save(argv[1]);
  } catch (const com::ComError& e) {
    std::cerr << "make-example-profile: " << e.Description() << "\n";
    return 1;
  }
  return 0;
}
