// Writes the example drawing bores.kcd: a millimetre job of a boring, a tapping-head and a
// tool-move operation made the way the host commands make them, through the job store. Part
// "Plate", a tool set for a FANUC control with a Ø10 flat end mill (tool 1), a Ø10 straight
// reamer (tool 4) and an M10 tapping head (tool 5), and the operations: "Bores", G82 boring
// of (20, 10) and (40, 10) down to Z -12 with a dwell of 500 ms; "Heads", the tapping head
// in and out of (10, 20); and "Move", a positioning move through (0, 0), (50, 0) and
// (50, 30) at Z 30.
#include <iostream>

#include "Application.h"
#include "Bore.h"
#include "ExampleJob.h"
#include "NcJobStoreRegistration.h"
#include "TapHead.h"
#include "ToolMove.h"

using com::Variant;
using examples::Create;

int main(int argc, char** argv) {
  return examples::BuildExample(
      argc, argv, "make-example-bores",
      [] {
        boring::RegisterNcBoring(com::ObjectFactory::Instance());
        taphead::RegisterNcTapHead(com::ObjectFactory::Instance());
        toolmove::RegisterNcToolMove(com::ObjectFactory::Instance());
      },
      [](const std::shared_ptr<host::Drawing>& d) {
        auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
        examples::AddPart(*store);
        auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
        ts->Init();
        ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
        examples::AddTool(*ts, 1,
                          {{"Name", Variant("D10 flat end mill")},
                           {"CAM_ToolType", Variant("Mill")},
                           {"CAM_ToolSubType", Variant("Flat End Mill")},
                           {"Diameter", Variant(10.0)},
                           {"Measure", Variant("mm")},
                           {"Comment", Variant("D10 flat end mill")}});
        examples::AddTool(*ts, 4,
                          {{"Name", Variant("D10 reamer")},
                           {"CAM_ToolType", Variant("Reamer")},
                           {"CAM_ToolSubType", Variant("Straight Reamer")},
                           {"Diameter", Variant(10.0)},
                           {"Measure", Variant("mm")},
                           {"Comment", Variant("D10 reamer")}});
        examples::AddTool(*ts, 5,
                          {{"Name", Variant("M10 tapping head")},
                           {"CAM_ToolType", Variant("Tapping Head")},
                           {"CAM_ToolSubType", Variant("Tapping Head")},
                           {"Diameter", Variant(10.0)},
                           {"CAM_ToolPitch", Variant(1.5)},
                           {"CAM_ToolTHRetractionRatio", Variant(1.2)},
                           {"Measure", Variant("mm")},
                           {"Comment", Variant("M10 tapping head")},
                           {"Feed", Variant(750.0)},
                           {"Speed", Variant(500.0)}});
        store->AddToolSet(ts);
        examples::SetProgramOptions(*store, "Bores");
        auto bore = Create<boring::Bore>(boring::kProgId);
        examples::AddOperation(*store, *bore, *d, {{20, 10}, {40, 10}},
                               {{"ToolNumber", Variant(int32_t{4})},
                                {"FinalZDepth", Variant(-12.0)},
                                {"CAM_BoreCicle", Variant("G82")},
                                {"CAM_BoreDwellAtBottom", Variant(int32_t{500})},
                                {"Speed", Variant(300.0)},
                                {"Feed", Variant(60.0)}},
                               "Bores");
        auto head = Create<taphead::TapHead>(taphead::kProgId);
        examples::AddOperation(*store, *head, *d, {{10, 20}},
                               {{"ToolNumber", Variant(int32_t{5})},
                                {"Speed", Variant(500.0)},
                                {"Feed", Variant(750.0)},
                                {"CAM_TapHeadRetractZPlane", Variant(12.0)},
                                {"CAM_TapHeadInsertionFeed", Variant(750.0)},
                                {"CAM_TapHeadRetractionFeed", Variant(900.0)}},
                               "Heads");
        auto move = Create<toolmove::ToolMove>(toolmove::kProgId);
        examples::AddOperation(*store, *move, *d, {{0, 0}, {50, 0}, {50, 30}},
                               {{"ToolNumber", Variant(int32_t{1})},
                                {"FinalZDepth", Variant(30.0)},
                                {"Speed", Variant(1300.0)},
                                {"Feed", Variant(115.0)}},
                               "Move");
      });
}
