// Writes the example drawing plate.kcd: a millimetre plate job made the way the host
// commands make it, through the job store. Part "Plate" with a 100 x 80 x 20 box stock
// whose top is at Z 0 and whose lower-left corner is the CNC reference point, a tool set
// for a FANUC control with two flat end mills, the G-code unit, and the contours of the
// operations: a 60 x 40 boss centred on the stock and a 24 mm circular pocket in its middle.
#include <cstdio>
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

Variant I(int32_t v) {
  return Variant(v);
}

void AddPart(jobstore::NcJobStore& store) {
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"CAM_PartName", Variant("Plate")},
           {"CAM_Material", Variant("Aluminium")},
           {"CAM_PartBlankBodyType", I(0)},
           {"CAM_PartBlankBodyX0", Variant(0.0)},
           {"CAM_PartBlankBodyY0", Variant(0.0)},
           {"CAM_PartBlankBodyZ0", Variant(0.0)},
           {"CAM_PartBlankBodyLength", Variant(100.0)},
           {"CAM_PartBlankBodyWidth", Variant(80.0)},
           {"CAM_PartBlankBodyHeight", Variant(-20.0)},
           {"CAM_CNC_X0", Variant(0.0)},
           {"CAM_CNC_Y0", Variant(0.0)},
           {"CAM_CNC_Z0", Variant(0.0)},
           {"MaterialZTop", Variant(0.0)},
           {"ClearPlaneHeight", Variant(2.0)},
           {"RapidZPlane", Variant(20.0)}})
    part->SetPropertyByName(name, value);
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
}

void AddToolSet(jobstore::NcJobStore& store) {
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  ts->SetPropertyByName("CAM_CNCControlKind", I(0));
  struct ToolSpec {
    int32_t number;
    double diameter;
    int32_t speed;
    double feed, plungeFeed;
  };
  for (const ToolSpec& t :
       {ToolSpec{1, 10.0, 6000, 600.0, 200.0}, ToolSpec{2, 6.0, 8000, 400.0, 150.0}}) {
    auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(t.number);
    tool->SetPropByName(
        "Name", Variant("D" + std::to_string(static_cast<int>(t.diameter)) + " flat end mill"));
    tool->SetPropByName("CAM_ToolType", Variant("Mill"));
    tool->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
    tool->SetPropByName("Diameter", Variant(t.diameter));
    tool->SetPropByName("Measure", Variant("mm"));
    tool->SetPropByName("Speed", I(t.speed));
    tool->SetPropByName("Feed", Variant(t.feed));
    tool->SetPropByName("CAM_ToolSecondFeed", Variant(t.plungeFeed));
    tool->SetPropByName(
        "Comment", Variant("D" + std::to_string(static_cast<int>(t.diameter)) + " FLAT END MILL"));
    ts->AddTool(tool);
  }
  store.AddToolSet(ts);
  auto unit = store.GetGCodeUnit();
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"CAM_GCodeUnitsSystem", I(1)},
           {"CAM_GCodeCoordValues", I(0)},
           {"CAM_GCodeSpacing", I(1)},
           {"CAM_GCodeOutput", I(1)},
           {"CAM_GCodeGCodes", I(1)},
           {"CAM_GCodeComment", I(1)},
           {"CAM_GCodeNumeration", I(10)},
           {"CAM_GProgNumber", I(1000)},
           {"CAM_GProgComments", Variant("PLATE EXAMPLE")},
           {"CAM_SeqProgramBegin", Variant("")},
           {"CAM_SeqProgramEnd", Variant("")}})
    unit->SetPropertyByName(name, value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-example-plate OUTPUT.kcd\n";
    return 2;
  }
  try {
    jobstore::RegisterNcJobStore();
    auto app = host::Application::Instance();
    auto d = app->NewDrawing();
    d->Properties().Set("$LUNITSYS", int16_t{2});
    d->Properties().Set("LinearUnitName", "mm");
    d->Properties().Set("TileMode", int16_t{1});
    d->Layers().Add("Plate", true, true);
    d->SetActiveLayer("Plate");

    // The boss outline, 60 x 40 about the stock's centre (50, 40), counter-clockwise.
    auto boss = d->Graphics().Add("WFW50Polyline");
    boss->SetName("Boss");
    auto& b = boss->Vertices();
    b.Add(20, 20, 0, false);
    b.Add(80, 20, 0);
    b.Add(80, 60, 0);
    b.Add(20, 60, 0);
    b.Close();
    // The pocket, a circle of diameter 24 in the middle of the boss.
    auto pocket = d->Graphics().AddCircle(50, 40, 0, 62, 40, 0);
    pocket->SetName("Pocket");

    auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    AddPart(*store);
    AddToolSet(*store);

    d->Save(argv[1]);
  } catch (const com::ComError& e) {
    std::cerr << "make-example-plate: " << e.Description() << "\n";
    return 1;
  }
  return 0;
}
