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
#include "ExampleJob.h"
#include "Mill.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

using examples::Create;

using examples::Polyline;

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
  examples::AddContourOperation(
      store, *engine, d, contours,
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
       {"CAM_MillEntryMethod", Variant(entry)}},
      [&](jobstore::CAMBlockSet& bs) { return engine->DoMill(bs); }, "the contours");
}

}  // namespace

int main(int argc, char** argv) {
  return examples::BuildExample(
      argc, argv, "make-example-profile",
      [] { profilemill::RegisterNcMilling(com::ObjectFactory::Instance()); },
      [](const std::shared_ptr<host::Drawing>& d) {
        auto rect = Polyline(*d, "Rectangle", {{20, 20}, {80, 20}, {80, 60}, {20, 60}}, true);
        auto circle = Circle(*d, "Circle", 50, 40, 10);
        auto open = Polyline(*d, "Open", {{10, 70}, {90, 70}, {90, 75}}, false);
        auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
        examples::AddBoxPart(*store, {"Profile", 0.0, 0.0, 100.0, 80.0, -20.0});
        examples::AddEndMillJob(
            *store,
            {"D6 flat end mill", "Flat End Mill", 6.0, 8000, 500.0, 150.0, "D6 FLAT END MILL"},
            1002, "PROFILE EXAMPLE");
        AddProfile(*store, *d, {rect, circle}, "Plunge", -4.0, 2.0);
        AddProfile(*store, *d, {open}, "Zig-Zag", -1.0, 1.0);
      });
}
