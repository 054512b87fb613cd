// Writes the example drawing holes.kcd: a millimetre job of two hole operations made the way
// the host commands make them, through the job store. Part "Plate", a tool set for a FANUC
// control with a Ø6.8 twist drill (tool 2) and an M8x1.25 tap (tool 3), the G-code unit, and
// the operations: "Holes", G83 peck drilling of two holes down to Z -20, and "Taps", G84
// tapping of the same holes down to Z -15.
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "Drill.h"
#include "ExampleJob.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Tap.h"

namespace {

using com::Variant;
using examples::AddOperation;
using examples::AddTool;
using examples::Create;

void AddToolSet(jobstore::NcJobStore& store) {
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  AddTool(*ts, 2,
          {{"Name", Variant("D6.8 twist drill")},
           {"CAM_ToolType", Variant("Drill")},
           {"CAM_ToolSubType", Variant("Twist Drill")},
           {"Diameter", Variant(6.8)},
           {"Angle", Variant(118.0)},
           {"Measure", Variant("mm")},
           {"Comment", Variant("D6.8 twist drill")}});
  AddTool(*ts, 3,
          {{"Name", Variant("M8x1.25 tap")},
           {"CAM_ToolType", Variant("Tap")},
           {"CAM_ToolSubType", Variant("Tap")},
           {"Diameter", Variant(8.0)},
           {"CAM_ToolPitch", Variant(1.25)},
           {"Measure", Variant("mm")},
           {"Comment", Variant("M8x1.25 tap")},
           {"Feed", Variant(500.0)},
           {"Speed", Variant(400.0)}});
  store.AddToolSet(ts);
  examples::SetProgramOptions(store, "Holes and taps");
}

}  // namespace

int main(int argc, char** argv) {
  return examples::BuildExample(
      argc, argv, "make-example-holes",
      [] {
        drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
        tapping::RegisterNcTapping(com::ObjectFactory::Instance());
      },
      [](const std::shared_ptr<host::Drawing>& d) {
        auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
        examples::AddPart(*store);
        AddToolSet(*store);
        auto drill = Create<drilling::Drill>(drilling::kProgId);
        AddOperation(*store, *drill, *d, {{15, 25}, {35, 40}},
                     {{"ToolNumber", Variant(int32_t{2})},
                      {"CAM_DrillCicle", Variant("G83")},
                      {"CAM_DrillFirstPeck", Variant(5.0)},
                      {"CAM_DrillSecondPeck", Variant(8.0)},
                      {"Speed", Variant(1200.0)},
                      {"Feed", Variant(150.0)}},
                     "Holes");
        auto tap = Create<tapping::Tap>(tapping::kProgId);
        AddOperation(*store, *tap, *d, {{35, 40}, {15, 25}},
                     {{"ToolNumber", Variant(int32_t{3})},
                      {"CAM_TapCicle", Variant("G84")},
                      {"FinalZDepth", Variant(-15.0)},
                      {"Speed", Variant(400.0)},
                      {"Feed", Variant(500.0)}},
                     "Taps");
      });
}
