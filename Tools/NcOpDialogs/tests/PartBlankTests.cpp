// The Part page against the part's solid stock: a changed blank rebuilds the solid inside
// the sheet's undo record, so one Undo gives back the old blank and its solid.
#include <QLineEdit>

#include "Fixture.h"
#include "SetupPage.h"
#include "Solids.h"

namespace opdialogs::test {
namespace {

using com::Variant;

class PartBlankTest : public DialogsTest {
 protected:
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
  host::GraphicPtr Blank() const {
    for (const auto& c : part_->GetGraphic()->Graphics().Live())
      if (c->Name() == "PartBlank") return c;
    return nullptr;
  }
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

}  // namespace
}  // namespace opdialogs::test
