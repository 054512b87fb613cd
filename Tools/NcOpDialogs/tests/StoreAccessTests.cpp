// The null-safe store functions, the work-offset list, the undo helpers and the palette
// notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Fixture.h"
#include "Settings.h"
#include "StoreAccess.h"

namespace opdialogs::test {
namespace {

using com::Variant;

// Several functions under test take no store and work on the active drawing's job, so those tests
// first make a drawing and, where needed, a store with a tool set.
class StoreAccessTest : public DialogsTest {};

// Each row calls one function with a null object and returns true if the answer is its failure
// value: 0, null or false. The functions without a result return true by themselves, so their rows
// check only that nothing is thrown.
TEST_F(StoreAccessTest, EveryWrapperAnswersItsFailureForNull) {
  Variant v(int32_t{5});
  WorkCoordOffset o;
  const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
      {"JobStoreGetPartsCount", [] { return JobStoreGetPartsCount(nullptr) == 0; }},
      {"JobStoreGetPartByInd", [] { return JobStoreGetPartByInd(nullptr, 0) == nullptr; }},
      {"JobStoreGetSelectedPart", [] { return JobStoreGetSelectedPart(nullptr) == nullptr; }},
      {"JobStoreInsertPart", [] { return JobStoreInsertPart(nullptr, nullptr) == nullptr; }},
      {"JobStoreGetToolSet", [] { return JobStoreGetToolSet(nullptr) == nullptr; }},
      {"JobStoreAddToolSet", [] { return JobStoreAddToolSet(nullptr, nullptr) == 0; }},
      {"JobStoreGetPartMaterialsList",
       [&] { return JobStoreGetPartMaterialsList(nullptr, v, v, v, v) == 0; }},
      {"JobStoreGetGCodeUnit", [] { return JobStoreGetGCodeUnit(nullptr) == nullptr; }},
      {"GetStoreProperty",
       [&] { return !GetStoreProperty(nullptr, "CAM_UnitsSystem", v) && v.IsEmpty(); }},
      {"SetStoreProperty", [&] { return !SetStoreProperty(nullptr, "CAM_UnitsSystem", v, true); }},
      {"JobStoreGetWorkCoordOffset", [&] { return !JobStoreGetWorkCoordOffset(nullptr, "a", o); }},
      {"JobStoreSetWorkCoordOffset", [&] { return !JobStoreSetWorkCoordOffset(nullptr, "a", o); }},
      {"JobStoreAddUndoRecord", [] { return JobStoreAddUndoRecord(nullptr, "x") == nullptr; }},
      {"JobStoreCloseUndoRecord",
       [] {
         JobStoreCloseUndoRecord(nullptr, nullptr);
         return true;
       }},
      {"GetPartProperty", [&] { return !GetPartProperty(nullptr, "CAM_PartName", v); }},
      {"SetPartProperty", [&] { return !SetPartProperty(nullptr, "CAM_PartName", v, true); }},
      {"GetToolSetProperty", [&] { return !GetToolSetProperty(nullptr, "CAM_CNCControl", v); }},
      {"SetToolSetProperty",
       [&] { return !SetToolSetProperty(nullptr, "CAM_CNCControl", v, true); }},
      {"GetToolProperty", [&] { return !GetToolProperty(nullptr, "Measure", v); }},
      {"SetToolProperty", [&] { return !SetToolProperty(nullptr, "Measure", v); }},
      {"GetGCodeUnitProperty",
       [&] { return !GetGCodeUnitProperty(nullptr, "CAM_GProgNumber", v); }},
      {"SetGCodeUnitProperty",
       [&] { return !SetGCodeUnitProperty(nullptr, "CAM_GProgNumber", v, true); }},
      {"ToolSetGetToolCount", [] { return ToolSetGetToolCount(nullptr) == 0; }},
      {"ToolSetGetToolByInd", [] { return ToolSetGetToolByInd(nullptr, 0) == nullptr; }},
      {"ToolSetGetToolByPosition", [] { return ToolSetGetToolByPosition(nullptr, 1) == nullptr; }},
      {"ToolSetAddTool", [] { return !ToolSetAddTool(nullptr, nullptr); }},
      {"ToolSetDelete",
       [] {
         ToolSetDelete(nullptr);
         return true;
       }},
      {"NotifyPartAdded",
       [] {
         NotifyPartAdded(nullptr, true, nullptr);
         return true;
       }},
  };
  for (const auto& [name, call] : cases) {
    // The rows share v by reference. Setting it to 5 before each call lets the GetStoreProperty
    // row prove that the function itself emptied the value, and not a row before it.
    v = Variant(int32_t{5});
    bool answered = false;
    // The assignment sits inside the check so the answer can be used afterwards; if the call
    // throws, answered stays false and the row fails twice under its name.
    EXPECT_NO_THROW(answered = call()) << name;
    EXPECT_TRUE(answered) << name;
  }
}

// 1 means inches and is also the answer when no drawing is open. No job store is made here, so the
// later answers follow the drawing alone.
TEST_F(StoreAccessTest, UnitsSystemIsInchWithoutAStore) {
  EXPECT_EQ(GetStoreUnitsSystem(), 1);
  NewDrawing(false);
  EXPECT_EQ(GetStoreUnitsSystem(), 1);
  // The inch drawing is closed first, so that the last answer can come only from the metric one.
  app_->CloseDrawing(app_->ActiveDrawing());
  NewDrawing(true);
  EXPECT_NE(GetStoreUnitsSystem(), 1);
}

TEST_F(StoreAccessTest, WorkOffsetListRoundTrips) {
  NewDrawing();
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
  std::vector<std::string> list;
  std::vector<WorkCoordOffset> offsets;
  ASSERT_EQ(GetWorkCoordOffsetList(list, &offsets), 6);
  EXPECT_EQ(list.front(), "G54:#CoordinateOffset1");
  EXPECT_EQ(offsets.size(), 6u);
  // The three coordinates follow different rules, so swapped axes or rows would show: row 3 gets
  // 3.5, -3 and 6. The index is unsigned and has to become a double before the minus sign, or it
  // would wrap round to a huge number.
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i].Set(i + 0.5, -double(i), 2.0 * i);
  ASSERT_TRUE(SetWorkCoordOffsetList(list, offsets));
  WorkCoordOffset first;
  // The list shows "G54:#CoordinateOffset1", but the store knows the offset by the part after the
  // colon.
  ASSERT_TRUE(JobStoreGetWorkCoordOffset(store, "#CoordinateOffset1", first));
  EXPECT_EQ(first, offsets[0]);
  std::vector<WorkCoordOffset> again;
  ASSERT_EQ(GetWorkCoordOffsetList(list, &again), 6);
  EXPECT_EQ(again, offsets);
}

TEST_F(StoreAccessTest, UndoScopeMakesOneRecordThatRevertsAllItsWrites) {
  auto d = NewDrawing();
  SetModuleApplication(app_);
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
  auto set = JobStoreGetToolSet(store);
  Variant before;
  ASSERT_TRUE(GetToolSetProperty(set, "CAM_MaxFeed_XY", before));
  {
    // The record ends with this block, so its name is checked only after the closing brace. Both
    // writes ask for undo themselves and must still end up in the one record that is open.
    CUndoScope scope(store, "Both");
    ASSERT_TRUE(SetToolSetProperty(set, "CAM_MaxFeed_XY", Variant(1234.0), true));
    ASSERT_TRUE(SetToolSetProperty(set, "CAM_CNCControl", Variant("LINUXCNC"), true));
  }
  EXPECT_EQ(d->UndoName(), "Both");
  ASSERT_TRUE(d->Undo());
  Variant after, control;
  // The tool set is fetched from the store again after Undo, so the checks see what the job holds
  // now.
  GetToolSetProperty(JobStoreGetToolSet(store), "CAM_MaxFeed_XY", after);
  GetToolSetProperty(JobStoreGetToolSet(store), "CAM_CNCControl", control);
  EXPECT_EQ(after, before);
  EXPECT_EQ(control, Variant("Fanuc"));
  // With the record undone, its name must be gone from the top of the stack.
  EXPECT_NE(d->UndoName(), "Both");
}

TEST_F(StoreAccessTest, RecordGraphicForUndoRecordsOnlyInsideAnOpenRecord) {
  auto d = NewDrawing();
  SetModuleApplication(app_);
  auto store = CreateJobStore();
  auto part = JobStoreInsertPart(store, CreatePartObject());
  ASSERT_NE(part, nullptr);
  // With no record open, the call must not start one of its own; the caller decides where a record
  // begins and ends.
  RecordPartForUndo(part);
  EXPECT_FALSE(d->IsUndoRecordOpen());
  auto record = d->StartUndoRecord("Outer");
  RecordPartForUndo(part);
  // Inside the open record, the same call adds exactly one entry for the part.
  EXPECT_EQ(record->Count(), 1);
  record->Close();
}

TEST_F(StoreAccessTest, SetStorePropertyWithUndoLeavesTheCallersValue) {
  auto d = NewDrawing();
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreInsertPart(store, CreatePartObject()), nullptr);
  const Variant value("Metals\\Chromium");
  // The call gets a copy that it could change, and value stays as the measure for both the
  // argument and the stored text.
  Variant copy = value;
  ASSERT_TRUE(SetStoreProperty(store, "CAM_PartBlankBodyMaterial", copy, true));
  EXPECT_EQ(copy, value);
  Variant read;
  ASSERT_TRUE(GetStoreProperty(store, "CAM_PartBlankBodyMaterial", read));
  EXPECT_EQ(read, value);
  // The last argument, true, made the write undoable, so one Undo must remove the new material.
  ASSERT_TRUE(d->Undo());
  GetStoreProperty(store, "CAM_PartBlankBodyMaterial", read);
  EXPECT_NE(read, value);
}

TEST_F(StoreAccessTest, CodeSystemListsAndTheDefaultControl) {
  std::vector<std::string> mill, lathe;
  // The second argument picks the kind of machine: 0 for mills, 1 for lathes. The last search
  // below shows that a lathe system does not slip into the mill list.
  EXPECT_GT(GetCodeSystemList(mill, 0), 0);
  EXPECT_GT(GetCodeSystemList(lathe, 1), 0);
  EXPECT_NE(std::find(mill.begin(), mill.end(), "LINUXCNC"), mill.end());
  EXPECT_NE(std::find(lathe.begin(), lathe.end(), "LINUXCNC-LATHE"), lathe.end());
  EXPECT_EQ(std::find(mill.begin(), mill.end(), "LINUXCNC-LATHE"), mill.end());

  auto d = NewDrawing();
  // The job has no tool set to ask, so the default has to come from elsewhere. Whatever is made to
  // find it must leave nothing behind, neither in the drawing nor among its free graphics.
  const int32_t before = d->GraphicCount();
  EXPECT_EQ(GetCNCControlName(), "Fanuc");
  EXPECT_EQ(d->GraphicCount(), before);
  EXPECT_TRUE(d->FreeGraphics().empty());
}

// A generator that answers the work-offset list it is given.
class OffsetsGenerator : public com::Object {
 public:
  // Static because the object factory makes the generator, so a test has no instance to set up. It
  // must hold the wanted value before the list is asked for.
  static inline Variant answer;
  // The list goes back through the first argument and the call's own result stays empty. Other
  // names go to the base class.
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "GetGSystemWorkCoordOffsets") {
      args.at(0) = answer;
      return {};
    }
    return com::Object::Invoke(name, kind, args);
  }
};

TEST_F(StoreAccessTest, WorkOffsetListTakesTheNameAfterTheColonAndRefusesWhatIsNoList) {
  NewDrawing();
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
  // The registration is tied to this local, which lives to the end of the test, since all the list
  // calls below depend on the generator it supplies.
  com::ObjectFactory::ScopedRegistration generator(
      jobstore::kGCGeneratorProgId, "", [] { return std::make_shared<OffsetsGenerator>(); });
  const auto list = [](std::vector<Variant> items) { return Variant(std::move(items)); };
  struct Case {
    const char* name;
    Variant answer;
    std::vector<std::string> texts;
  } cases[] = {
      {"with and without colon",
       list({Variant("G54:#CoordinateOffset1"), Variant("#Fixture")}),
       {"G54:#CoordinateOffset1", "#Fixture"}},
      {"a number", Variant(5.0), {}},
      {"a text", Variant("G54:#CoordinateOffset1"), {}},
      {"an array holding a number", list({Variant("G54:#CoordinateOffset1"), Variant(2.0)}), {}},
  };
  // The output vectors go in filled, so a refused answer must also empty them and not just return
  // 0. The last row starts with a good name followed by a number: the whole list is refused, not
  // cut short after the first item.
  for (const auto& c : cases) {
    OffsetsGenerator::answer = c.answer;
    std::vector<std::string> texts = {"left over"};
    std::vector<WorkCoordOffset> offsets(3);
    EXPECT_EQ(GetWorkCoordOffsetList(texts, &offsets), static_cast<int32_t>(c.texts.size()))
        << c.name;
    EXPECT_EQ(texts, c.texts) << c.name;
    EXPECT_EQ(offsets.size(), c.texts.size()) << c.name;
  }
  // Each offset is written and read back under its own name.
  OffsetsGenerator::answer = list({Variant("G54:#CoordinateOffset1"), Variant("#Fixture")});
  std::vector<std::string> texts;
  // The offsets are optional; with null only the texts are filled.
  ASSERT_EQ(GetWorkCoordOffsetList(texts, nullptr), 2);
  std::vector<WorkCoordOffset> values(2);
  values[0].Set(1, 2, 3);
  values[1].Set(-4.5, 0, 7.25);
  ASSERT_TRUE(SetWorkCoordOffsetList(texts, values));
  WorkCoordOffset fixture;
  // A text without a colon is used whole as the name, so the second offset is found under
  // "#Fixture" with the values -4.5, 0 and 7.25.
  ASSERT_TRUE(JobStoreGetWorkCoordOffset(store, "#Fixture", fixture));
  EXPECT_EQ(fixture, values[1]);
  std::vector<WorkCoordOffset> again;
  ASSERT_EQ(GetWorkCoordOffsetList(texts, &again), 2);
  EXPECT_EQ(again, values);
}

TEST_F(StoreAccessTest, NotificationsReachThePalettesSite) {
  RecordPalette();
  NewDrawing();
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
  auto part = JobStoreInsertPart(store, CreatePartObject());
  ASSERT_NE(part, nullptr);
  // The log must match exactly, so an extra notification fails a row as much as a missing one. The
  // part rows pass null as first argument: the part's ID is still reported, and with the flag off
  // nothing is.
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> log;
  } cases[] = {
      {"panel changed", [] { NotifyPanelChanged(); }, {"OnChange(1, 0)"}},
      {"tools changed", [] { NotifyToolsChanged(); }, {"OnChange(2, 0)"}},
      {"panel command", [] { NotifyPanelCommand(); }, {"OnChange(4, 0)"}},
      {"part added",
       [&] { NotifyPartAdded(nullptr, true, part); },
       {"OnAddPart(" + std::to_string(part->ID()) + ")"}},
      {"part added, flag off", [&] { NotifyPartAdded(nullptr, false, part); }, {}},
  };
  for (const auto& c : cases) {
    // The log is shared, and the setup or the row before may have written to it.
    RecordingSite::Log().clear();
    c.call();
    EXPECT_EQ(RecordingSite::Log(), c.log) << c.name;
  }
}

TEST_F(StoreAccessTest, SelectToolByPositionSelectsItAndTellsThePalette) {
  RecordPalette();
  NewDrawing();
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
  auto set = JobStoreGetToolSet(store);
  // The numbers start at 1, so a position taken for a zero-based index would select tool 3 instead
  // of tool 2.
  for (int32_t number : {1, 2, 3}) {
    auto tool = CreateToolObject();
    SetToolProperty(tool, "ToolNumber", Variant(number));
    ASSERT_TRUE(ToolSetAddTool(set, tool));
  }
  // Cleared after the tools are added, so the single entry expected next comes from the selection.
  RecordingSite::Log().clear();
  SelectToolByPosition(2);
  EXPECT_EQ(RecordingSite::Log(), std::vector<std::string>{"OnChange(2, 0)"});
  Variant number;
  GetToolProperty(set->GetSelectedTool(), "ToolNumber", number);
  EXPECT_EQ(number.ToI4(), 2);
}

TEST_F(StoreAccessTest, TheDefaultControlIsTheSettingsValueWhenSet) {
  NewDrawing();
  // Whether the value exists is remembered apart from its text, so that a missing value is deleted
  // again at the end and not left behind as an empty one.
  const bool had = settings::HasValue(settings::kCamKey, "CNCControl");
  const std::string before = settings::GetString(settings::kCamKey, "CNCControl");
  // From here to the restore the user's setting is changed. The checks between are EXPECTs, which
  // carry on after a failure; an ASSERT would return early and leave the setting as the test wrote
  // it.
  settings::DeleteValue(settings::kCamKey, "CNCControl");
  EXPECT_EQ(GetCNCControlName(), "Fanuc");
  settings::SetString(settings::kCamKey, "CNCControl", "LINUXCNC");
  // The second call must see the value just written, so the name may not be kept from the first
  // call.
  EXPECT_EQ(GetCNCControlName(), "LINUXCNC");
  if (had)
    settings::SetString(settings::kCamKey, "CNCControl", before);
  else
    settings::DeleteValue(settings::kCamKey, "CNCControl");
  EXPECT_TRUE(app_->ActiveDrawing()->FreeGraphics().empty());
}

}  // namespace
}  // namespace opdialogs::test
