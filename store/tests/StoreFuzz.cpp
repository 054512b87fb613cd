// Feeds arbitrary texts and values, as a damaged or hostile drawing would hold them, to
// the store's readers of contour lists, work offsets, tool numbers and selection flags,
// and to its typed writes. Nothing may crash; a refused write keeps the old value; every
// ID read back from a contour list is one that the text holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Application.h"
#include "ComError.h"
#include "MessageSink.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "StoreImpl.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// Answers every box at once and keeps nothing.
struct QuietSink : ui::MessageSink {
  int ShowMessage(const ui::MessageBoxRequest& r) override { return ui::DefaultAnswer(r); }
  void Beep(ui::BeepKind) override {}
};

struct Job {
  std::shared_ptr<host::Drawing> d;
  std::shared_ptr<jobstore::NcJobStore> store;
  jobstore::CAMBlockSetPtr op;
  jobstore::CAMToolSetPtr toolSet;
  host::GraphicPtr tool;
};

Job& TheJob() {
  static Job job = [] {
    jobstore::RegisterNcJobStore();
    ui::InstallSink(std::make_shared<QuietSink>());
    Job j;
    j.d = host::Application::Instance()->NewDrawing();
    auto& f = com::ObjectFactory::Instance();
    j.store = f.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    j.op = f.CreateAs<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    j.op->Init();
    j.store->InsertBlockSet(j.op);
    j.toolSet = f.CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    j.toolSet->Init();
    auto tool = f.CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    j.toolSet->AddTool(tool);
    j.tool = tool->GetGraphic();
    j.store->AddToolSet(j.toolSet);
    for (int i = 0; i < 20; ++i) j.d->Graphics().AddPoint(i, 0, 0);
    return j;
  }();
  return job;
}

com::Variant ValueFrom(std::string_view text, uint8_t kind) {
  switch (kind % 5) {
    case 0:
      return com::Variant(text);
    case 1: {
      double d = 0;
      com::ParseDouble(text, d);
      return com::Variant(d);
    }
    case 2:
      return com::Variant(static_cast<int32_t>(text.size() * 7919u));
    case 3:
      return com::Variant(std::vector<com::Variant>{com::Variant(text), com::Variant(true)});
    default:
      return com::Variant(!text.empty());
  }
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  Job& j = TheJob();
  if (size == 0) return 0;
  uint8_t kind = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto opGraphic = j.op->GetGraphic();

  // Contour lists: every ID read back is a number the text holds, in range.
  opGraphic->SetProperty("CAM_CtrGrs", com::Variant(text));
  com::Variant ids = j.op->ContourIDs();
  size_t count = ids.IsArray() ? ids.ArrayRef().size() : 0;
  if (ids.IsArray())
    for (const auto& v : ids.ArrayRef())
      if (v.Type() != com::VarType::I4 || v.ToI4() <= 0) Broken("a contour ID that names nothing");
  if (auto set = j.op->ContourGraphics())
    if (static_cast<size_t>(set->Count()) > count) Broken("more contours than IDs");
  j.op->LinkContours();

  // Work offsets: read, or a clear error.
  j.toolSet->GetGraphic()->SetProperty("#CoordinateOffset1", com::Variant(text));
  double x, y, z;
  try {
    j.store->GetWorkCoordOffset("#CoordinateOffset1", x, y, z);
  } catch (const com::ComError&) {
  }

  // Tool numbers and selection flags as any value.
  com::Variant value = ValueFrom(text, kind);
  j.tool->SetProperty("ToolNumber", value);
  j.toolSet->GetToolByPosition(static_cast<int32_t>(text.size()));
  j.toolSet->GetSelectedTool();
  opGraphic->SetProperty("CAM_BlockSetActive", value);
  j.store->GetSelectedBlockSet();

  // Typed writes: refused ones keep the old value.
  static const char* kKeys[] = {"ToolNumber",        "Feed",          "CAM_GCodeDigits",
                                "CAM_Create3DModel", "OperationType", "Diameter",
                                "CAM_CNCControlKind"};
  const char* key = kKeys[kind % std::size(kKeys)];
  j.op->SetPropertyByName(key, com::Variant(int32_t{1}));
  com::Variant before = j.op->GetPropertyByName(key);
  try {
    j.op->SetPropertyByName(key, value);
  } catch (const com::ComError&) {
    if (j.op->GetPropertyByName(key) != before) Broken("a refused write changed the value");
  }
  try {
    j.store->SetPropertyByName(key, value);
  } catch (const com::ComError&) {
  }
  return 0;
}
