// Writes the example drawing chain.kcd: a millimetre job of two chain-offset operations
// made the way the host command makes them, through the job store. Part "Chain" with a
// 90 x 90 x 20 box stock from (-20, -20) whose top is at Z 0, a FANUC tool set with a
// flat end mill of diameter 10 as T1, and two chains: a 40 x 30 rectangle milled outside
// with a finish pass and lead arcs, and an open chain milled beside it after a zig-zag ramp.
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "ExampleJob.h"
#include "MillChain.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

using examples::Create;

using examples::Polyline;

// One operation as the chain-offset command makes it: the parameters one by one, the block
// set of the picked chain, DoMillChainOffset, then the store's insertion and its count.
void AddChain(jobstore::NcJobStore& store, host::Drawing& d, const host::GraphicPtr& chain,
              const char* entry, double finalZ, double finish) {
  auto engine = Create<chainmill::MillChain>(chainmill::kProgId);
  examples::AddContourOperation(
      store, *engine, d, {chain},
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
       {"CAM_MillOffsetDirection", Variant("External")}},
      [&](jobstore::CAMBlockSet& bs) { return engine->DoMillChainOffset(bs); }, chain->Name());
}

}  // namespace

int main(int argc, char** argv) {
  return examples::BuildExample(
      argc, argv, "make-example-chain",
      [] { chainmill::RegisterNcChainMill(com::ObjectFactory::Instance()); },
      [](const std::shared_ptr<host::Drawing>& d) {
        auto rect = Polyline(*d, "Rectangle", {{0, 0}, {40, 0}, {40, 30}, {0, 30}}, true);
        auto open = Polyline(*d, "Chain", {{0, 50}, {50, 50}, {50, 60}}, false);
        auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
        examples::AddBoxPart(*store, {"Chain", -20.0, -20.0, 90.0, 90.0, -20.0});
        examples::AddEndMillJob(
            *store,
            {"D10 flat end mill", "Flat End Mill", 10.0, 6000, 600.0, 200.0, "D10 FLAT END MILL"},
            1001, "CHAIN EXAMPLE");
        AddChain(*store, *d, rect, "Arc", -6.0, 1.0);
        AddChain(*store, *d, open, "Zig-Zag", -3.0, 0.0);
      });
}
