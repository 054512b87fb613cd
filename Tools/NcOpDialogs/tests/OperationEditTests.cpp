// Editing the example plate's pocket operation through its panel and sheet.
#include <QCheckBox>
#include <QPushButton>
#include <filesystem>

#include "FaultInjection.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "Numbers.h"
#include "OperationEdit.h"
#include "PanelFixture.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;

// An engine that throws when asked to regenerate.
class ThrowingEngine : public com::Object {
 public:
  std::string ClassName() const override { return "ThrowingEngine"; }
  // Throws for the one call that recomputes, answers UseUndo with an empty value so that the
  // caller gets that far, and leaves other names to the base class. Names match without regard to
  // case.
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    if (com::EqualsNoCase(name, "UpdateBlockSet"))
      throw com::ComError(com::E_FAIL, "the pocket cannot be computed", "NcPocketMill.MillPocket");
    if (com::EqualsNoCase(name, "UseUndo")) return {};
    return com::Object::Invoke(name, kind, args);
  }
};

class OperationEditTest : public PanelTest {
 protected:
  void SetUp() override {
    // Registration is for the whole process, while SetUp runs before every test.
    static bool registered = false;
    if (!registered) {
      registered = true;
      pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
      sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
    }
    const char* source = std::getenv("KCAM_SOURCE_DIR");
    // The example drawing is found through this environment variable, so the tests fail at once
    // when it is not set.
    ASSERT_NE(source, nullptr);
    dir_ = fs::temp_directory_path() / ("opedit-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::copy_file(fs::path(source) / "examples" / "plate.kcd", dir_ / "plate.kcd",
                  fs::copy_options::overwrite_existing);
    drawing_ = app_->OpenDrawing((dir_ / "plate.kcd").string());
    ASSERT_NE(drawing_, nullptr);
    auto store = CreateJobStore();
    // The loop does not stop at a match, so with several pockets the last one would be used.
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
      auto bs = store->GetBlockSetByInd(i);
      if (bs->GetPropertyByName("OperationType").ToString() == "PocketMilling") pocket_ = bs;
    }
    ASSERT_NE(pocket_, nullptr);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Reads the operation in the job store, so it shows what was really saved and not what a field
  // displays.
  double Key(const char* key) { return pocket_->GetPropertyByName(key).ToDouble(); }
  // Types through key events, which raise the signals of a real edit, such as the one that enables
  // Apply. Selecting first makes the new text replace the old.
  static void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  fs::path dir_;
  std::shared_ptr<host::Drawing> drawing_;
  jobstore::CAMBlockSetPtr pocket_;
};

TEST_F(OperationEditTest, ApplyOnThePanelWritesTheOperationAndRecomputesIt) {
  RecordPalette();
  auto edit = OperationEdit::Open(pocket_->ID());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Kind(), OperationKind::PocketMilling);
  // The editor presents the operation as a host tool, in which the key FinalZDepth goes by the
  // name Depth.
  EXPECT_EQ(edit->Tool()->Properties().Find("Depth")->Value().ToDouble(), Key("FinalZDepth"));
  const std::string before = UndoableState(*drawing_);
  edit->ShowPanel(*frame_);
  frame_->show();
  Retype(Control<QLineEdit>(frame_.get(), 310), "1.5");
  ASSERT_TRUE(frame_->ApplyButton()->isEnabled());
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  EXPECT_EQ(Key("CAM_MillOffsetAmount"), 1.5);
  // Compared inside EXPECT_TRUE so that a failure does not print two whole drawing states.
  EXPECT_TRUE(UndoableState(*drawing_) != before);  // the toolpath was recomputed
  EXPECT_EQ(drawing_->UndoName(), "Operation Parameters");
  const std::string refresh = "OnChange(8, " + std::to_string(pocket_->ID()) + ")";
  // The log is searched for the entry, so other notifications before or after it do not matter.
  EXPECT_NE(std::find(RecordingSite::Log().begin(), RecordingSite::Log().end(), refresh),
            RecordingSite::Log().end());
}

TEST_F(OperationEditTest, AStepoverTheEngineRefusesChangesNothingInTheDrawing) {
  auto edit = OperationEdit::Open(pocket_->ID());
  ASSERT_NE(edit, nullptr);
  const std::string before = UndoableState(*drawing_);
  // The undo name is kept as well as the state, because a refused Apply must not leave an undo
  // step behind.
  const std::string undoBefore = drawing_->UndoName();
  edit->ShowPanel(*frame_);
  frame_->show();
  Retype(Control<QLineEdit>(frame_.get(), 310), "30");
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  // Only the beginning of the message is fixed; further text may follow it.
  EXPECT_EQ(
      sink_->Boxes()[0].request.text.rfind("Stepover Amount must be less than Tool Diameter.", 0),
      0u);
  EXPECT_TRUE(UndoableState(*drawing_) == before);
  EXPECT_EQ(drawing_->UndoName(), undoBefore);
  EXPECT_EQ(Control<QLineEdit>(frame_.get(), 310)->text(), "30");
  EXPECT_EQ(frame_->SaveFailedCount(), 1);
  // After a refusal the rejected 30 stays in the field and Apply is disabled, until the next edit
  // enables it again.
  EXPECT_FALSE(frame_->ApplyButton()->isEnabled());
  Retype(Control<QLineEdit>(frame_.get(), 310), "2");
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled());
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  EXPECT_EQ(Key("CAM_MillOffsetAmount"), 2);
}

TEST_F(OperationEditTest, AnEngineThatThrowsIsNamedAndChangesNothing) {
  auto edit = OperationEdit::Open(pocket_->ID());
  ASSERT_NE(edit, nullptr);
  const std::string before = UndoableState(*drawing_);
  // Registered after Open and still effective, because the engine is created from its program id
  // only later. The real class returns when this object goes out of scope.
  com::ObjectFactory::ScopedRegistration fake(pocketmill::kProgId,
                                              "{3C1E9A52-7D44-4F0B-9A61-0B5D2C7E8F11}",
                                              [] { return std::make_shared<ThrowingEngine>(); });
  edit->ShowPanel(*frame_);
  frame_->show();
  Retype(Control<QLineEdit>(frame_.get(), 310), "2");
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  // The box joins the error's source and description with a colon, so the user learns which
  // component failed.
  EXPECT_EQ(sink_->Boxes()[0].request.text,
            "NcPocketMill.MillPocket: the pocket cannot be computed");
  EXPECT_TRUE(UndoableState(*drawing_) == before);
  EXPECT_EQ(frame_->SaveFailedCount(), 1);
}

TEST_F(OperationEditTest, OkOnTheSheetWritesTheDepthAndTheStepover) {
  auto edit = OperationEdit::Open(pocket_->ID());
  ASSERT_NE(edit, nullptr);
  const double top = Key("MaterialZTop");
  const std::string before = UndoableState(*drawing_);
  SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
    sheet.SetActivePage(1);
    Pump();
    auto* depth = Control<QLineEdit>(sheet.GetPage(1), 270);
    depth->setText("3");
    // setText does not emit textEdited, so the signal of a typed change is sent by hand for the
    // depth.
    emit depth->textEdited("3");
    sheet.SetActivePage(2);
    Pump();
    auto* stepover = Control<QLineEdit>(sheet.GetPage(2), 310);
    stepover->setText("2.5");
    Control<QPushButton>(&sheet, 1)->click();
  });
  EXPECT_TRUE(edit->RunSheet());
  // The depth 3 is measured down from the top of the material and stored as an absolute Z.
  EXPECT_EQ(Key("FinalZDepth"), top - 3);
  EXPECT_EQ(Key("CAM_MillOffsetAmount"), 2.5);
  EXPECT_TRUE(UndoableState(*drawing_) != before);
}

// A sheet that fails while it is up ends failed, naming its cause, and the operation is
// not written with what its pages held.
TEST_F(OperationEditTest, ASheetThatFailsWhileUpTellsWhyAndWritesNothing) {
  auto edit = OperationEdit::Open(pocket_->ID());
  ASSERT_NE(edit, nullptr);
  const std::string before = UndoableState(*drawing_);
  sink_->Clear();
  SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
    sheet.SetActivePage(1);
    Pump();
    auto* depth = Control<QLineEdit>(sheet.GetPage(1), 270);
    depth->setText("3");
    emit depth->textEdited("3");
    // Thrown after the depth was entered, so the page holds a changed value that must not reach
    // the operation.
    throw com::ComError(com::E_FAIL, "the page lost its tool", "NcOpDialogs.Test");
  });
  EXPECT_FALSE(edit->RunSheet());
  // The hook captures locals of this test by reference, so it is removed once the sheet has ended.
  SetOperationSheetHook(nullptr);
  const auto texts = BoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Pocket Milling Setup stopped"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("the page lost its tool"), std::string::npos) << texts[0];
  EXPECT_TRUE(UndoableState(*drawing_) == before);
}

// Each read of the operation that Open makes, failed in turn, fails Open with that cause:
// it is never taken for an operation without an editor or without that parameter.
TEST_F(OperationEditTest, AStoreReadThatFailsFailsOpenWithItsCause) {
  int reads = 0;
  {
    // A first run without a fault counts the store reads of one successful Open. The inner block
    // ends this scope before the loop arms its own.
    com::faults::Scope counting;
    ASSERT_NE(OperationEdit::Open(pocket_->ID()), nullptr);
    reads = com::faults::Counted()["store read"];
  }
  // With a count of zero the loop below would not run and the test would pass without checking
  // anything.
  ASSERT_GT(reads, 0);
  // Counting starts at 1: with three reads, Open runs three times, failing at the first, the
  // second and then the third.
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE(n);
    com::faults::Scope armed("store read", n);
    try {
      auto edit = OperationEdit::Open(pocket_->ID());
      // Reached only if Open returned. Both an editor and null are wrong here, since null would
      // pass for an operation without an editor.
      ADD_FAILURE() << "opened " << (edit ? "an editor" : "nothing");
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Description(), com::faults::InjectedText("store read", n));
    }
    // Confirms that the armed read was reached, so the exception came from it.
    EXPECT_TRUE(com::faults::Tripped());
  }
}

}  // namespace
}  // namespace opdialogs::test
