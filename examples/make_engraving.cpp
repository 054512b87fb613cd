// Writes the example drawing engraving.kcd: a millimetre job engraving the text "Kelvor 26"
// (10 high at (5, 15), its letters laid out from the shipped font) into the top of a
// 100 x 40 x 10 block with a ball end mill of diameter 1, in two levels of 0.25 after a
// zig-zag ramp, made the way the text-milling command makes it, through the job store.
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "ExampleJob.h"
#include "HostText.h"
#include "MillText.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

using examples::Create;

// The operation as the text-milling command makes it: the parameters one by one, the block
// set of the picked text, DoMillText, then the store's insertion and its count.
void AddEngraving(jobstore::NcJobStore& store, host::Drawing& d, const host::GraphicPtr& text) {
  auto engine = Create<textmill::MillText>(textmill::kProgId);
  auto bs = examples::AddContourOperation(
      store, *engine, d, {text},
      {{"ToolNumber", Variant(int32_t{1})},
       {"Diameter", Variant(1.0)},
       {"RapidZPlane", Variant(10.0)},
       {"ClearPlaneHeight", Variant(1.0)},
       {"MaterialZTop", Variant(0.0)},
       {"FinalZDepth", Variant(-0.5)},
       {"CAM_MillDepthOnPass", Variant(0.25)},
       {"Speed", Variant(12000.0)},
       {"Feed", Variant(300.0)},
       {"CAM_ToolSecondFeed", Variant(100.0)},
       {"CAM_MillFinishFeed", Variant(300.0)},
       {"CAM_MillEntryMethod", Variant("Zig-Zag")}},
      [&](jobstore::CAMBlockSet& bs) { return engine->DoMillText(bs); }, "the text");
  bs->SetPropertyByName("Name", Variant("Engrave"));
}

}  // namespace

int main(int argc, char** argv) {
  return examples::BuildExample(
      argc, argv, "make-example-engraving",
      [] {
        textmill::RegisterNcTextMill(com::ObjectFactory::Instance());
        hosttext::Register();
      },
      [](const std::shared_ptr<host::Drawing>& d) {
        auto text = d->Graphics().Add("TEXT");
        text->SetName("Kelvor 26");
        text->Vertices().Add(5, 15, 0, false);
        text->SetProperty("Text", "Kelvor 26");
        text->SetProperty("TextHeight", 10.0);
        text->SetProperty("TextAngle", 0.0);
        text->SetProperty("TextFont", "DejaVu Sans");
        text->SetProperty("TextStyle", int16_t{0});
        text->SetProperty("TextMode", int16_t{hosttext::kLettersMode});
        text->Update();
        auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
        examples::AddBoxPart(*store, {"Sign", 0.0, 0.0, 100.0, 40.0, -10.0});
        examples::AddEndMillJob(
            *store, {"D1 ball end mill", "Ball End Mill", 1.0, 12000, 300.0, 100.0, "D1 engraver"},
            1002, "ENGRAVING EXAMPLE");
        // An engraving spindle: the engraver runs at 12000 rpm, beyond a milling machine's usual
        // 10000.
        store->GetToolSet()->SetPropertyByName("CAM_MaxSpeed", com::Variant(24000.0));
        AddEngraving(*store, *d, text);
      });
}
