// Editing a drilling operation of the example plate through its panel: Apply writes the
// block set and recomputes it, a refused value leaves the drawing as it was.
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "Drill.h"
#include "OperationEdit.h"
#include "PanelFixture.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;

class FamilyEditTest : public PanelTest {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      registered = true;
      drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
    }
    const char* source = std::getenv("KCAM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    dir_ = fs::temp_directory_path() / ("famedit-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::copy_file(fs::path(source) / "examples" / "plate.kcd", dir_ / "plate.kcd",
                  fs::copy_options::overwrite_existing);
    drawing_ = app_->OpenDrawing((dir_ / "plate.kcd").string());
    ASSERT_NE(drawing_, nullptr);
    // A twist drill in the job's tools and a drilling operation with it on the pocket's
    // circle, as the drilling command makes it.
    auto drill = CreateToolObject();
    for (auto [k, v] :
         std::vector<std::pair<const char*, Variant>>{{"ToolNumber", Variant(int32_t{7})},
                                                      {"CAM_ToolSubType", Variant("Twist Drill")},
                                                      {"Diameter", Variant(6.0)},
                                                      {"Measure", Variant("mm")},
                                                      {"Angle", Variant(118.0)},
                                                      {"Speed", Variant(1200.0)},
                                                      {"Feed", Variant(90.0)}})
      SetToolProperty(drill, k, v);
    ASSERT_TRUE(ToolSetAddTool(JobStoreGetToolSet(CreateJobStore()), drill));
    auto engine = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
    engine->SetParameter("ToolNumber", Variant(int32_t{7}));
    engine->SetParameter("FinalZDepth", Variant(-10.0));
    engine->SetParameter("ClearPlaneHeight", Variant(2.5));
    auto set = drawing_->CreateGraphicSet();
    auto pocket = drawing_->Graphics().Find("Pocket");
    ASSERT_NE(pocket, nullptr);
    set->AddGraphic(pocket);
    drill_ = engine->CreateBlockSet(*set);
    ASSERT_NE(drill_, nullptr);
    ASSERT_TRUE(engine->Do(*drill_));
    ASSERT_TRUE(CreateJobStore()->InsertBlockSet(drill_));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  Variant Key(const char* key) { return drill_->GetPropertyByName(key); }
  fs::path dir_;
  std::shared_ptr<host::Drawing> drawing_;
  jobstore::CAMBlockSetPtr drill_;
};

TEST_F(FamilyEditTest, ApplyOnTheDrillingPanelWritesAndRecomputesTheOperation) {
  auto edit = OperationEdit::Open(drill_->ID());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Kind(), OperationKind::Drilling);
  const std::string before = UndoableState(*drawing_);
  edit->ShowPanel(*frame_);
  frame_->show();
  Control<QRadioButton>(frame_.get(), 276)->click();
  Retype(Control<QLineEdit>(frame_.get(), 272), "2");
  Retype(Control<QLineEdit>(frame_.get(), 239), "77");
  ASSERT_TRUE(frame_->ApplyButton()->isEnabled());
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  EXPECT_TRUE(BoxTexts().empty()) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
  EXPECT_EQ(Key("CAM_DrillCicle").ToString(), "G83");
  EXPECT_EQ(Key("CAM_DrillFirstPeck").ToDouble(), 2);
  EXPECT_EQ(Key("Feed").ToDouble(), 77);
  EXPECT_TRUE(UndoableState(*drawing_) != before);
  EXPECT_EQ(drawing_->UndoName(), "Operation Parameters");
}

TEST_F(FamilyEditTest, APeckTheRulesRefuseChangesNothingInTheDrawing) {
  auto edit = OperationEdit::Open(drill_->ID());
  ASSERT_NE(edit, nullptr);
  const std::string before = UndoableState(*drawing_);
  edit->ShowPanel(*frame_);
  frame_->show();
  Retype(Control<QLineEdit>(frame_.get(), 273), "0");
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Peck must be more than zero."});
  EXPECT_TRUE(UndoableState(*drawing_) == before);
  EXPECT_EQ(frame_->SaveFailedCount(), 1);
}

TEST_F(FamilyEditTest, AToolTheEngineRefusesChangesNothingInTheDrawing) {
  auto edit = OperationEdit::Open(drill_->ID());
  ASSERT_NE(edit, nullptr);
  const std::string before = UndoableState(*drawing_);
  const std::string undoBefore = drawing_->UndoName();
  const double feedBefore = Key("Feed").ToDouble();
  edit->ShowPanel(*frame_);
  frame_->show();
  // Tool 1 of the plate is an end mill: the drilling engine refuses it.
  frame_->SetToolNumber(1);
  Pump();
  Retype(Control<QLineEdit>(frame_.get(), 239), "55");
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("can't perform Drilling function"), std::string::npos);
  EXPECT_TRUE(UndoableState(*drawing_) == before);
  EXPECT_EQ(drawing_->UndoName(), undoBefore);
  EXPECT_EQ(Key("Feed").ToDouble(), feedBefore) << "the operation keeps its feed";
  EXPECT_EQ(Control<QLineEdit>(frame_.get(), 239)->text(), "55") << "the typed value stays";
  EXPECT_EQ(frame_->SaveFailedCount(), 1);
}

}  // namespace
}  // namespace opdialogs::test
