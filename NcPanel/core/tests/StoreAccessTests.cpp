// Store access, the host graphic routines with the "Undo" set, undo records and the
// operation types with their engines.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "HostBuilders.h"
#include "HostHelpers.h"
#include "HostInterfaces.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "OperationTypes.h"
#include "PaletteFailures.h"
#include "StandIns.h"
#include "StoreAccess.h"
#include "StoreFixture.h"

namespace ncpanel {
namespace {

using com::Variant;
using jobstore::testing::StoreTest;

class StoreAccessTest : public StoreTest {};

TEST_F(StoreAccessTest, UnitsSystem) {
  d_->Properties().Set("$LUNITSYS", Variant(int32_t{5}));
  // Only a stored 2 is shown to give 2. The value 5 gives 1, the same answer as with no drawing or
  // no store.
  EXPECT_EQ(GetStoreUnitsSystem(), 1);
  d_->Properties().Set("$LUNITSYS", Variant(int32_t{2}));
  EXPECT_EQ(GetStoreUnitsSystem(), 2);
  // No active drawing: the store answers an empty value.
  app_->CloseDrawing(d_);
  EXPECT_EQ(GetStoreUnitsSystem(), 1);
  // No store at all.
  com::ObjectFactory::Instance().Unregister(jobstore::progid::kNcJobStore);
  EXPECT_EQ(GetStoreUnitsSystem(), 1);
  // Put back at once, since the factory is shared and the following tests create the store through
  // it.
  jobstore::RegisterNcJobStore();
}

TEST_F(StoreAccessTest, WorkCoordOffsets) {
  testing::ScopedFanucGenerator generator;
  using testing::OffsetsGenerator;
  // Starts with text of its own, to show that the offsets are added behind it and do not replace
  // it.
  std::string text = "x|";
  AppendWorkCoordOffsets(text);
  EXPECT_EQ(text,
            "x|G54:#CoordinateOffset1|G55:#CoordinateOffset2|G56:#CoordinateOffset3|"
            "G57:#CoordinateOffset4|G58:#CoordinateOffset5|G59:#CoordinateOffset6|");
  // A single text, a number, an empty value and a list with a number in it. None of them adds
  // anything; the mixed list does not even add its text entry.
  for (const Variant& other : {Variant("G54"), Variant(int32_t{3}), Variant(),
                               Variant(std::vector<Variant>{Variant("G54"), Variant(1.0)})}) {
    // Replaces the FANUC list that the generator's constructor set. The answer is static, so the
    // generator created inside the call sees it.
    OffsetsGenerator::answer = other;
    std::string unchanged = "y";
    AppendWorkCoordOffsets(unchanged);
    EXPECT_EQ(unchanged, "y");
  }
}

// A job value the store cannot read (a control kind that holds no number) reads as absent,
// and the palette's status line tells which and why instead of a value made up.
TEST_F(StoreAccessTest, AJobValueThatCannotBeReadIsToldAsAbsent) {
  // Written on the graphic itself, so that a text can stand where the store expects a number.
  AddToolSet()->GetGraphic()->SetProperty("CAM_CNCControlKind", Variant("a mill"));
  std::vector<std::string> notes;
  // Must exist before the read, so that the note of the failure reaches this callback.
  FailureNotes shown([&](const std::string& text) { notes.push_back(text); });
  // Starts as 7, so an empty value afterwards proves that the failed read cleared it and did not
  // just leave it alone.
  Variant value(int32_t{7});
  EXPECT_FALSE(GetStoreProperty(store_, "CAM_CNCControlKind", value));
  EXPECT_TRUE(value.IsEmpty());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("The job value \"CAM_CNCControlKind\" could not be read"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("a mill"), std::string::npos) << notes[0];
}

TEST_F(StoreAccessTest, MachinePropertyAndSetWithUndo) {
  Variant value;
  // A null store is accepted here: the call succeeds and gives 0 as the control kind.
  EXPECT_TRUE(GetMachineProperty(nullptr, "CAM_CNCControlKind", value));
  EXPECT_EQ(value, Variant(int32_t{0}));
  EXPECT_TRUE(GetMachineProperty(store_, "CAM_CNCControlKind", value));
  EXPECT_FALSE(value.IsEmpty());

  Variant pair(Variant(1.5));
  // With the last argument true the value goes in as a pair of value and flag. The caller's
  // variant is changed in place: 1.5 becomes the list {1.5, true}.
  SetStoreProperty(store_, "CAM_Create3DModel", pair, true);
  ASSERT_TRUE(pair.IsArray());
  ASSERT_EQ(pair.ArrayRef().size(), 2u);
  EXPECT_EQ(pair.ArrayRef()[0], Variant(1.5));
  EXPECT_TRUE(pair.ArrayRef()[1].ToBool());
}

TEST_F(StoreAccessTest, SelectOnlyBlockSetByID) {
  AddPart();
  auto a = AddOperation("Drilling", 1);
  auto b = AddOperation("Drilling", 1);
  store_->SelectBlockSetByID(a->ID(), Variant(true));
  SelectOnlyBlockSetByID(store_, b->ID(), false);  // the flag false: a stays selected
  ASSERT_TRUE(store_->GetSelectedBlockSet());
  EXPECT_EQ(store_->GetSelectedBlockSet()->ID(), a->ID());
  SelectOnlyBlockSetByID(store_, b->ID(), true);
  EXPECT_EQ(store_->GetSelectedBlockSet()->ID(), b->ID());
  // Checked on the graphic as well, because the selection mark is kept there and not only in the
  // store's answer.
  EXPECT_FALSE(common::GraphicGetSelected(a->GetGraphic()));
  SelectOnlyBlockSetByID(store_, 0, true);  // only deselects
  EXPECT_EQ(store_->GetSelectedBlockSet(), nullptr);
}

class LateClass : public com::Object {};

TEST(ClassIdCacheTest, AFailedLookupIsTriedAgain) {
  auto& factory = com::ObjectFactory::Instance();
  // Makes sure the first lookup has nothing to find.
  factory.Unregister("Test.Palette.Late");
  ClassIdCache cache("Test.Palette.Late");
  EXPECT_EQ(cache.Create(), nullptr);
  factory.Register<LateClass>("Test.Palette.Late", "{0D7A8A41-1B7C-4E55-9E0C-3E1C0A4B7711}");
  // The same cache object is asked again after the class was registered. If it had kept the
  // failure, this would still be null.
  EXPECT_NE(cache.Create(), nullptr);
  // Removes the test class from the shared factory again.
  factory.Unregister("Test.Palette.Late");
}

TEST_F(StoreAccessTest, UndoSetProtocol) {
  GraphicSetPtr first, second;
  // The set does not exist until it is asked for; the next call creates it.
  EXPECT_EQ(d_->GraphicSets().Item(kUndoSetName), nullptr);
  EXPECT_GE(GetNamedGraphicSet(nullptr, kUndoSetName, Variant(int32_t{1}), first), 0);
  ASSERT_TRUE(first);
  EXPECT_GE(GetNamedGraphicSet(d_, kUndoSetName, Variant(int32_t{1}), second), 0);
  // A null drawing leads to the same set as d_, and asking twice does not make a second one.
  EXPECT_EQ(first, second);
  EXPECT_EQ(d_->GraphicSets().Count(), 1);

  // Clearing a set that does not exist gives 0 and, as the next line checks, does not create it.
  EXPECT_EQ(ClearNamedGraphicSet(nullptr, "Missing"), 0);
  EXPECT_EQ(d_->GraphicSets().Item("Missing"), nullptr);

  // Starts as 7, so the -1 for "not found" must have been written by the call, which itself still
  // succeeds.
  int32_t index = 7;
  EXPECT_GE(FindGraphicIDInSet(first, 12345, index), 0);
  EXPECT_EQ(index, -1);

  auto kept = host::testing::AddCircle(d_->Graphics(), 0, 0, 5);
  auto twice = host::testing::AddCircle(d_->Graphics(), 9, 0, 5);
  // This circle is added both before and after the other one, to see how the set deals with a
  // repeated graphic.
  AddToNamedGraphicSet(twice, kUndoSetName);
  AddToNamedGraphicSet(kept, kUndoSetName);
  AddToNamedGraphicSet(twice, kUndoSetName);
  EXPECT_GE(FindGraphicInSet(first, kept, index), 0);
  // Positions count from zero in the order of adding: "twice" is at 0 and "kept" at 1.
  EXPECT_EQ(index, 1);
  RemoveFromNamedGraphicSet(twice, kUndoSetName);
  // After one removal "twice" is gone altogether, although it was added two times.
  EXPECT_EQ(first->Live(), std::vector<host::GraphicPtr>{kept});
  ClearNamedGraphicSet(nullptr, kUndoSetName);
  EXPECT_EQ(first->Count(), 0);
  // Clearing empties the set only; the graphics stay in the drawing.
  EXPECT_TRUE(kept->InDrawing());
}

// A listener of the application that fails as the undo list changes: the close of a record
// raises with its error.
class FailingUndoListener : public host::IApplicationEvents {
 public:
  // Called when the undo list changes, so the error comes out of the code that closes a record,
  // after the edit's own work is done.
  void OnUndoChanged(const std::shared_ptr<host::Drawing>&) override {
    throw com::ComError(com::E_OUTOFMEMORY, "the undo list cannot grow", "test");
  }
};

// The one box `edit` shows while the undo list fails to change; empty when it shows none or
// several, or throws.
std::string OnlyBoxWhileTheUndoListFails(host::Application& app, ui::RecordingSink& sink,
                                         const std::function<void()>& edit) {
  // Connected only around the edit, so that setup and later steps of the test can change the undo
  // list without failing.
  const uint32_t cookie = app.Events().Connect(std::make_shared<FailingUndoListener>(), host::EventUndoChanged);
  sink.Clear();
  // The check is not fatal, so the listener is disconnected even when the edit throws.
  EXPECT_NO_THROW(edit());
  app.Events().Disconnect(cookie);
  const auto boxes = sink.Boxes();
  EXPECT_EQ(boxes.size(), 1u);
  // An empty text makes the callers' searches fail, so a wrong number of boxes cannot pass as the
  // expected message.
  return boxes.size() == 1 ? boxes[0].request.text : std::string();
}

TEST_F(StoreAccessTest, AFailingUndoRecordCloseIsReportedWithItsCause) {
  const auto record = OpenUndoRecord(store_, "Modify Feed");
  ASSERT_TRUE(record);
  const auto circle = host::testing::AddCircle(d_->Graphics(), 0, 0, 5);
  // Puts a change into the record, so that closing it has something to add to the undo list.
  record->AddGraphic(circle, host::UndoAction::Added);
  const std::string text = OnlyBoxWhileTheUndoListFails(*app_, *sink_, [&] { CloseStoreUndoRecord(store_, record); });
  // The message names the step by its title and ends with the text of the thrown error.
  EXPECT_NE(text.find("Undo \"Modify Feed\": closing the step failed: the undo list cannot grow"), std::string::npos)
      << text;
  EXPECT_TRUE(circle->InDrawing()) << "the change is kept";
  // A close that succeeds says nothing.
  sink_->Clear();
  // The listener is disconnected by now, so this second record closes normally.
  const auto next = OpenUndoRecord(store_, "Modify Speed");
  next->AddGraphic(host::testing::AddCircle(d_->Graphics(), 9, 0, 5), host::UndoAction::Added);
  CloseStoreUndoRecord(store_, next);
  EXPECT_TRUE(sink_->Boxes().empty());
}

// The delete of an operation whose undo step fails to close tells the user so, with the
// cause, and keeps what was done.
TEST_F(StoreAccessTest, AFailingUndoStepOfADeleteIsReportedWithItsCause) {
  AddPart();
  auto contour = host::testing::AddCircle(d_->Graphics(), 50, 25, 10);
  auto pocket = AddOperation("PocketMilling", 1, {contour});
  // Kept as a number, because the operation is looked up again after it has been deleted.
  const int32_t id = pocket->ID();
  const std::string text = OnlyBoxWhileTheUndoListFails(*app_, *sink_, [&] { DeleteBlockSetWithContours(store_, id); });
  EXPECT_NE(text.find("closing the step failed: the undo list cannot grow"), std::string::npos) << text;
  // The delete itself went through, so the message must speak of the undo step only and not claim
  // that the operation is still there.
  EXPECT_EQ(text.find("cannot be deleted"), std::string::npos) << text;
  EXPECT_EQ(store_->GetBlockSetByID(id), nullptr) << "the operation is deleted";
  EXPECT_TRUE(contour->Deleted());
}

TEST_F(StoreAccessTest, RecordGraphicSetInUndoAndHostUndo) {
  auto removed = host::testing::AddCircle(d_->Graphics(), 0, 0, 5);
  // The IDs are kept because the undo is checked by looking the graphics up in the drawing again.
  const int32_t removedId = removed->ID();
  auto record = OpenUndoRecord(store_, "Edit");
  ASSERT_TRUE(record);
  auto added = host::testing::AddCircle(d_->Graphics(), 9, 0, 5);
  const int32_t addedId = added->ID();
  // Marked as deleted after the record was opened. One graphic deleted and one added cover both
  // directions of the undo.
  removed->SetDeleted(true);
  AddToNamedGraphicSet(removed, kUndoSetName);
  AddToNamedGraphicSet(added, kUndoSetName);
  // The set must be filled before this call and the record still open. The set's graphics go into
  // the record, and the set is emptied only after the close.
  RecordUndoSet(store_, record);
  CloseStoreUndoRecord(store_, record);
  ClearNamedGraphicSet(nullptr, kUndoSetName);
  ASSERT_TRUE(d_->Undo());
  auto back = d_->GraphicByID(removedId);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->Deleted());
  // Undoing an addition takes the graphic out of the drawing, so its ID finds nothing.
  EXPECT_EQ(d_->GraphicByID(addedId), nullptr);
}

TEST_F(StoreAccessTest, GraphicNameOfExactlyTheBufferLength) {
  auto g = host::testing::AddCircle(d_->Graphics(), 0, 0, 5);
  g->SetName("ABCDEFGH");
  // One byte more than the length passed below. The zeros put in first leave the ninth byte as the
  // end of the string when all eight characters are used.
  char buffer[9];
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_GE(GetGraphicName(g, buffer, 8), 0);
  EXPECT_STREQ(buffer, "ABCDEFGH");
  char small[5] = {0, 0, 0, 0, 0};
  // A name longer than the given length is cut: four of the eight characters arrive, and the fifth
  // byte stays zero.
  GetGraphicName(g, small, 4);
  EXPECT_STREQ(small, "ABCD");
}

TEST_F(StoreAccessTest, SmartTieWithoutItsClassFailsAndCallersGoOn) {
  auto a = host::testing::AddCircle(d_->Graphics(), 0, 0, 5);
  auto b = host::testing::AddCircle(d_->Graphics(), 9, 0, 5);
  // A negative result means failure. It is returned, not thrown, so a caller can carry on without
  // the tie.
  EXPECT_LT(AddSmartTie(a, b, kBlockSetTieClass), 0);
}

TEST_F(StoreAccessTest, RevertUndoRecordAndRestore) {
  AddPart();
  auto contour = host::testing::AddCircle(d_->Graphics(), 50, 25, 10);
  auto pocket = AddOperation("PocketMilling", 1, {contour});
  const int32_t id = pocket->ID();
  const int32_t contourId = contour->ID();

  // Without graphics the record is only reverted.
  auto plain = OpenUndoRecord(store_, "Rename");
  host::GraphicPtr copy;
  // The state to go back to is recorded before the property is changed; a change made earlier
  // would not be reverted.
  RecordBlockSetForModify(store_, plain, pocket, &copy);
  pocket->SetPropertyByName("CAM_Name", Variant("changed"));
  RevertUndoRecordAndRestore(store_, plain, nullptr);
  // The operation is fetched again by ID, so the check sees what the store holds after the revert.
  EXPECT_NE(store_->GetBlockSetByID(id)->GetPropertyByName("CAM_Name"), Variant("changed"));
  // Empties the set, so that the second half of the test does not start with graphics recorded by
  // the first.
  ClearNamedGraphicSet(nullptr, kUndoSetName);

  // Deleting with the kept contours, then reverting: the contours come back unmarked.
  auto record = OpenUndoRecord(store_, "Apply G-code Changes");
  GraphicSetPtr kept;
  // The third argument receives the set of deleted contours, which the revert below needs to bring
  // them back.
  DeleteBlockSetWithContours(store_, id, &kept);
  ASSERT_TRUE(kept);
  EXPECT_EQ(store_->GetBlockSetByID(id), nullptr);
  // Takes the record back and uses the kept set to clear the deleted mark of the contours.
  RevertUndoRecordAndRestore(store_, record, kept);
  auto back = d_->GraphicByID(contourId);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->Deleted());
}

TEST_F(StoreAccessTest, DeleteBlockSetWithContours) {
  AddPart();
  auto contour = host::testing::AddCircle(d_->Graphics(), 50, 25, 10);
  auto pocket = AddOperation("PocketMilling", 1, {contour});
  const int32_t id = pocket->ID();
  const std::string before = host::testing::Snapshot(*d_);

  GraphicSetPtr none;
  DeleteBlockSetWithContours(store_, 987654, &none);
  // An unknown ID leaves the out argument null, and the snapshot below shows that the drawing is
  // not touched.
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(host::testing::Snapshot(*d_), before);

  DeleteBlockSetWithContours(store_, id);
  EXPECT_EQ(store_->GetBlockSetByID(id), nullptr);
  EXPECT_TRUE(contour->Deleted());
  // One undo step brings back both the operation and its contour, although no record was opened by
  // the test.
  ASSERT_TRUE(d_->Undo());
  EXPECT_NE(store_->GetBlockSetByID(id), nullptr);
  ASSERT_TRUE(d_->GraphicByID(contour->ID()));
  EXPECT_FALSE(d_->GraphicByID(contour->ID())->Deleted());
}

TEST_F(StoreAccessTest, RecordBlockSetForModifyWithoutOutArguments) {
  AddPart();
  auto op = AddOperation("Drilling", 1);
  auto record = OpenUndoRecord(store_, "Modify");
  // The out argument for the copy is left out here; the graphics must still be put into the "Undo"
  // set.
  RecordBlockSetForModify(store_, record, op);
  GraphicSetPtr set;
  GetNamedGraphicSet(nullptr, kUndoSetName, Variant(int32_t{1}), set);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->All().size(), 2u);
  // The operation's own graphic is the last of the two.
  EXPECT_EQ(set->All().back(), op->GetGraphic());
  // The record is dropped, so it is not left open when the fixture closes down.
  DiscardUndoRecord(store_, record);
}

// ---- operation types ---------------------------------------------------------------------

// What the stand-in engine heard.
struct EngineLog {
  int calls = 0;
  // The value UseUndo had at the moment UpdateBlockSet was called, which cannot be seen any more
  // once the call is over.
  Variant useUndoDuring;
  bool updToolPath = false;
};

// A stand-in engine that records the calls it gets.
class RecordingEngine : public com::Object {
 public:
  using Log = EngineLog;
  // Static, because the factory creates the engine and the test has no instance to ask. The same
  // holds for useUndo and answer, so each test must start from known values.
  static inline Log log;
  static inline Variant useUndo = Variant(int32_t{-1});
  enum class Answer { Yes, No, Throw };
  static inline Answer answer = Answer::Yes;

  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "UseUndo") {
      if (kind == com::InvokeKind::PropertyGet) return useUndo;
      // On a put the new value is the last argument.
      useUndo = args.back();
      return {};
    }
    if (name == "UpdateBlockSet") {
      // Everything is logged before the answer is given, so the log is complete even when the
      // engine throws.
      ++log.calls;
      log.useUndoDuring = useUndo;
      log.updToolPath = args.at(1).ToBool();
      if (answer == Answer::Throw) throw com::ComError(com::E_FAIL, "engine failed");
      return Variant(answer == Answer::Yes);
    }
    return com::Object::Invoke(name, kind, args);
  }
};

class OperationTypesTest : public StoreTest {
 protected:
  OperationTypesTest() {
    const auto* row = camprops::FindOperationType("PocketMilling");
    progId_ = row->engineProgId;
    auto& factory = com::ObjectFactory::Instance();
    factory.Unregister(progId_);
    // Registered under the class ID from the store's own table, so the code under test finds it in
    // its usual way.
    factory.Register<RecordingEngine>(progId_, row->engineClsid);
    RecordingEngine::log = {};
    RecordingEngine::useUndo = Variant(int32_t{-1});
    RecordingEngine::answer = RecordingEngine::Answer::Yes;
    AddPart();
  }
  ~OperationTypesTest() override { com::ObjectFactory::Instance().Unregister(progId_); }
  std::string progId_;
};

TEST_F(OperationTypesTest, CurrentAndOlderFormsReachTheEngine) {
  // "MillingPocket" is the older form of "PocketMilling"; both must reach the same engine.
  for (const char* type : {"MillingPocket", "PocketMilling"}) {
    SCOPED_TRACE(type);
    // Reset for each form, so that exactly one call is counted per operation.
    RecordingEngine::log = {};
    EXPECT_TRUE(RegenerateBlockSet(AddOperation(type, 1)));
    EXPECT_EQ(RecordingEngine::log.calls, 1);
  }
  // A lower-case name and an empty one return false, as does a null operation; none of them raises
  // an error.
  for (const char* type : {"drilling", ""}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(RegenerateBlockSet(AddOperation(type, 1)));
  }
  EXPECT_FALSE(RegenerateBlockSet(nullptr));
}

TEST_F(OperationTypesTest, UseUndoIsOffDuringTheCallAndPutBackAfter) {
  using A = RecordingEngine::Answer;
  // The three answers cover each way out of the engine call, the thrown error included.
  for (A answer : {A::Yes, A::No, A::Throw}) {
    SCOPED_TRACE(static_cast<int>(answer));
    RecordingEngine::answer = answer;
    RecordingEngine::log = {};
    // In the second and third pass this also shows that the pass before has put the value back.
    EXPECT_EQ(RecordingEngine::useUndo, Variant(int32_t{-1}));
    // Only Yes gives true. An error thrown by the engine ends as false and does not reach the
    // caller.
    EXPECT_EQ(RegenerateBlockSet(AddOperation("PocketMilling", 1)), answer == A::Yes);
    // UseUndo was -1 before the call and must be 0 while the engine runs.
    EXPECT_EQ(RecordingEngine::log.useUndoDuring, Variant(int32_t{0}));
    EXPECT_TRUE(RecordingEngine::log.updToolPath);
    EXPECT_EQ(RecordingEngine::useUndo, Variant(int32_t{-1}));
  }
}

TEST(OperationTreeImageTest, ImagesOfEveryType) {
  // "MillingText" shares picture 9 with "TextMilling", as the older form of the same type. An
  // unknown or empty type gets 2, the picture of "Drilling", so a tree entry always has one.
  const std::vector<std::pair<const char*, int32_t>> cases = {{"Drilling", 2},
                                                              {"Boring", 3},
                                                              {"Tapping", 4},
                                                              {"TappingHead", 5},
                                                              {"Milling", 6},
                                                              {"PocketMilling", 7},
                                                              {"SideMilling", 8},
                                                              {"TextMilling", 9},
                                                              {"ChainOffsetMilling", 10},
                                                              {"ThreadMilling", 11},
                                                              {"ToolMoving", 12},
                                                              {"Turning", 13},
                                                              {"Groove", 14},
                                                              {"LatheDrilling", 15},
                                                              {"LathePartOff", 16},
                                                              {"LatheThread", 17},
                                                              {"MillingText", 9},
                                                              {"unknown", 2},
                                                              {"", 2}};
  for (const auto& [type, image] : cases) EXPECT_EQ(OperationTreeImage(type), image) << type;
  // Every row of the store's table has its picture.
  for (const auto& row : camprops::OperationTypes())
    EXPECT_GT(OperationTreeImage(row.operationType), 1) << row.operationType;
  EXPECT_EQ(CurrentOperationType("MillingText"), "TextMilling");
}

}  // namespace
}  // namespace ncpanel
