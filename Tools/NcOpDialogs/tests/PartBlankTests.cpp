// The Part page against the part's solid stock: a changed blank rebuilds the solid inside
// the sheet's undo record, so one Undo gives back the old blank and its solid.
#include <QLineEdit>

#include "Fixture.h"
#include "SetupPage.h"
#include "Solids.h"
#include "WriteRecorder.h"

namespace opdialogs::test {
namespace {

using com::Variant;

// Starts from a metric drawing whose job has a tool set and one part with a 100 by 50 by 20 blank.
// The tests type into the sheet, then compare the stored keys with the solid in the part's
// graphic.
class PartBlankTest : public DialogsTest {
 protected:
  // The part needs its blank sizes before CAM_Create3DModel is switched on, as that last write is
  // what gives the first test a solid to measure. The height is negative, yet the volume is
  // expected to be 100 * 50 * 20 = 100000.
  void SetUp() override {
    solids::Register();
    d_ = NewDrawing(true);
    store_ = CreateJobStore();
    ASSERT_NE(JobStoreAddToolSet(store_, CreateToolSetObject()), 0);
    part_ = JobStoreInsertPart(store_, CreatePartObject());
    ASSERT_NE(part_, nullptr);
    for (auto [k, v] :
         std::vector<std::pair<const char*, double>>{{"CAM_PartBlankBodyLength", 100},
                                                     {"CAM_PartBlankBodyWidth", 50},
                                                     {"CAM_PartBlankBodyHeight", -20}})
      ASSERT_TRUE(SetPartProperty(part_, k, Variant(v), false));
    ASSERT_TRUE(SetStoreProperty(store_, "CAM_Create3DModel", Variant(true), false));
  }
  // Searches the live graphics afresh at each call, since a rebuild replaces the solid and an
  // earlier pointer would show the old one.
  host::GraphicPtr Blank() const {
    for (const auto& c : part_->GetGraphic()->Graphics().Live())
      if (c->Name() == "PartBlank") return c;
    return nullptr;
  }
  // A blank that is missing or is no solid counts as volume 0, so a test fails on the number
  // instead of reading through null.
  double BlankVolume() const {
    auto blank = Blank();
    if (!blank || !solids::IsSolid(*blank)) return 0;
    return solids::Volume(*blank).value_or(0);
  }
  // The Part Setup sheet with one edit typed.
  void EditPart(int id, const char* text) {
    RunCommand(com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId), 5,
               [&](CSetupSheet& s, int) {
                 Control<QLineEdit>(s.ActivePage(), id)->setText(text);
                 s.PressFinish();
               });
    // BoxTexts()[0] is evaluated only when the check fails, so an empty list is not indexed.
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
  }
  std::shared_ptr<host::Drawing> d_;
  StorePtr store_;
  PartPtr part_;
};

TEST_F(PartBlankTest, AWiderBlankIsRebuiltInTheRecordAndOneUndoGivesTheOldSolidBack) {
  ASSERT_NEAR(BlankVolume(), 100.0 * 50 * 20, 1e-3);
  EditPart(227, "80");
  EXPECT_EQ(d_->UndoName(), "CAM Part(s) Setup");
  Variant width;
  GetPartProperty(part_, "CAM_PartBlankBodyWidth", width);
  EXPECT_EQ(width.ToDouble(), 80);
  EXPECT_NEAR(BlankVolume(), 100.0 * 80 * 20, 1e-3);
  ASSERT_TRUE(d_->Undo());
  GetPartProperty(part_, "CAM_PartBlankBodyWidth", width);
  EXPECT_EQ(width.ToDouble(), 50);
  EXPECT_NEAR(BlankVolume(), 100.0 * 50 * 20, 1e-3);
}

// Only a changed blank key is written, and only a changed blank rebuilds the solid; the
// part's origin keys start missing, as on a part made by the store.
TEST_F(PartBlankTest, OnlyTheBlankKeysThatChangedAreWrittenAndOnlyThenIsTheSolidRebuilt) {
  const std::vector<std::string> blankKeys = {"CAM_PartBlankBodyX0",    "CAM_PartBlankBodyY0",
                                              "CAM_PartBlankBodyZ0",    "CAM_PartBlankBodyLength",
                                              "CAM_PartBlankBodyWidth", "CAM_PartBlankBodyHeight"};
  struct Case {
    int edit;
    const char* text;
    std::vector<std::string> written;
  } cases[] = {
      {221, "Plate", {}},
      {223, "5", {"CAM_PartBlankBodyX0"}},
      {228, "-30", {"CAM_PartBlankBodyHeight"}},
  };
  WriteRecorder writes("CAM.PART");
  // The rows run on one part and build on each other: the third sheet opens with X0 already 5 and
  // must not write that key again.
  for (const auto& c : cases) {
    ASSERT_NE(Blank(), nullptr) << c.edit;
    const int32_t solidBefore = Blank()->ID();
    writes.Clear();
    EditPart(c.edit, c.text);
    std::vector<std::string> blankWrites;
    for (const auto& key : writes.Keys())
      if (std::find(blankKeys.begin(), blankKeys.end(), key) != blankKeys.end())
        blankWrites.push_back(key);
    EXPECT_EQ(blankWrites, c.written) << c.edit;
    auto written = writes.Keys();
    EXPECT_NE(std::find(written.begin(), written.end(), "CAM_PartName"), written.end()) << c.edit;
    ASSERT_NE(Blank(), nullptr) << c.edit;
    // Both sides are booleans: the solid must keep its ID when no blank key is due, and must have
    // a new one otherwise.
    EXPECT_EQ(Blank()->ID() == solidBefore, c.written.empty()) << c.edit;
  }
  Variant name, x0;
  GetPartProperty(part_, "CAM_PartName", name);
  EXPECT_EQ(name, Variant("Plate"));
  GetPartProperty(part_, "CAM_PartBlankBodyX0", x0);
  EXPECT_EQ(x0.ToDouble(), 5);
}

}  // namespace
}  // namespace opdialogs::test
