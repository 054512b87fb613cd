// Editing a drilling operation of the example plate through its panel: Apply writes the
// block set and recomputes it, a refused value leaves the drawing as it was.
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "Drill.h"
#include "Groove.h"
#include "KcamProgram.h"
#include "LatheDrill.h"
#include "LatheThread.h"
#include "OperationEdit.h"
#include "PanelFixture.h"
#include "PartOff.h"
#include "Turning.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;

// Selecting the whole text first makes the typed keys replace it instead of adding to it. Going
// through key events, unlike setText, the edit reports the change as a user's typing. An empty
// text sends no key and leaves the old value standing.
void Retype(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The editors' common check: the engine refuses the tool chosen in the panel, and Apply
// leaves the drawing, its undo history and the operation's feed as they were.
class EditTest : public PanelTest {
 protected:
  // The tool is changed together with a feed that is acceptable by itself, so a partial write
  // would show up in the feed. A failed ASSERT here returns only from this helper and not from the
  // test that called it; both callers have it as their last statement.
  void ExpectARefusedToolChangesNothing(host::Drawing& drawing, const jobstore::CAMBlockSetPtr& op,
                                        int32_t tool, const std::string& message) {
    auto edit = OperationEdit::Open(op->ID());
    ASSERT_NE(edit, nullptr);
    // The state, the undo name and the feed are taken before the panel is shown, so a change made
    // by merely showing it would fail the comparison too.
    const std::string before = UndoableState(drawing);
    const std::string undoBefore = drawing.UndoName();
    const double feedBefore = op->GetPropertyByName("Feed").ToDouble();
    edit->ShowPanel(*frame_);
    frame_->show();
    frame_->SetToolNumber(tool);
    Pump();
    // Edit 239 holds the feed: what the other tests type here they read back as the operation's
    // Feed.
    Retype(Control<QLineEdit>(frame_.get(), 239), "55");
    QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
    Pump();
    // The count is asserted first because the next check indexes the list; it also means that one
    // refusal brings up one box and not several.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find(message), std::string::npos) << BoxTexts()[0];
    // Compared inside EXPECT_TRUE, so a difference does not print both whole states.
    EXPECT_TRUE(UndoableState(drawing) == before);
    EXPECT_EQ(drawing.UndoName(), undoBefore);
    EXPECT_EQ(op->GetPropertyByName("Feed").ToDouble(), feedBefore)
        << "the operation keeps its feed";
    EXPECT_EQ(Control<QLineEdit>(frame_.get(), 239)->text(), "55") << "the typed value stays";
    EXPECT_EQ(frame_->SaveFailedCount(), 1);
  }
};

// Works on a private copy of the plate with one drilling operation added. Each test edits that
// operation, drill_, and gets a newly built one from SetUp.
class FamilyEditTest : public EditTest {
 protected:
  void SetUp() override {
    // SetUp runs before each test, while the object factory is shared by the whole process; the
    // static flag keeps the registration to the first run.
    static bool registered = false;
    if (!registered) {
      registered = true;
      drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
    }
    // The example is found through the environment. If the variable is not set, the ASSERT ends
    // SetUp and the test body does not run.
    const char* source = std::getenv("KCAM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // The process id keeps test programs running at the same time out of each other's folder.
    // Tests of one process share the name, and overwriting the copy gives each a fresh plate.
    // Saving also writes to this copy and not to the example.
    dir_ = fs::temp_directory_path() / ("famedit-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::copy_file(fs::path(source) / "examples" / "plate.kcd", dir_ / "plate.kcd",
                  fs::copy_options::overwrite_existing);
    drawing_ = app_->OpenDrawing((dir_ / "plate.kcd").string());
    ASSERT_NE(drawing_, nullptr);
    // A twist drill in the job's tools and a drilling operation with it on the pocket's
    // circle, as the drilling command makes it.
    auto drill = CreateToolObject();
    // ToolNumber 7 is the link between the tool and the operation: the engine below is given only
    // this number.
    for (auto [k, v] :
         std::vector<std::pair<const char*, Variant>>{{"ToolNumber", Variant(int32_t{7})},
                                                      {"CAM_ToolSubType", Variant("Twist Drill")},
                                                      {"Diameter", Variant(6.0)},
                                                      {"Measure", Variant("mm")},
                                                      {"Angle", Variant(118.0)},
                                                      {"Speed", Variant(1200.0)},
                                                      {"Feed", Variant(90.0)}})
      SetToolProperty(drill, k, v);
    // The tool has to be in the job's set before the engine works, since the engine gets no tool
    // object.
    ASSERT_TRUE(ToolSetAddTool(JobStoreGetToolSet(CreateJobStore()), drill));
    // The order matters: parameters first, then the block set made from the graphics, then Do on
    // it, and only a block set that Do accepted goes into the job store, where the editor can open
    // it by its ID.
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
    // With an error code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Reads the operation at each call, so a check after Apply sees what was written and not an
  // earlier value.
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
  // This button chooses the peck cycle, which the operation then holds as G83; edit 272 below is
  // its first peck.
  Control<QRadioButton>(frame_.get(), 276)->click();
  Retype(Control<QLineEdit>(frame_.get(), 272), "2");
  Retype(Control<QLineEdit>(frame_.get(), 239), "77");
  // A click on a disabled button does nothing, so this tells a panel that never took the typing
  // from an Apply that wrote the wrong values.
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
  // Zero is the boundary value: the rule asks for more than zero. The whole list of boxes is
  // compared below, so a second message would fail the test as well.
  Retype(Control<QLineEdit>(frame_.get(), 273), "0");
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Peck must be more than zero."});
  EXPECT_TRUE(UndoableState(*drawing_) == before);
  EXPECT_EQ(frame_->SaveFailedCount(), 1);
}

TEST_F(FamilyEditTest, AToolTheEngineRefusesChangesNothingInTheDrawing) {
  // Tool 1 of the plate is an end mill.
  ExpectARefusedToolChangesNothing(*drawing_, drill_, 1, "can't perform Drilling function");
}

// The block of the program that holds the word, or empty.
std::string LineWith(const std::string& program, const std::string& word) {
  // The first matching line wins. The word must stand apart: G83 is found in "N10 G83 X5" but not
  // in "G83.1", "G830" or "N10G83", where a digit touches it. Text in parentheses counts as well,
  // and the word goes into the pattern unescaped, so it must hold no special characters.
  std::istringstream in(program);
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, std::regex("(^|[^A-Z0-9.])" + word + "([^0-9.]|$)"))) return line;
  return {};
}

// A word's number in a block ("Q2." or "Q2.0" read as 2); NaN without the word.
double WordValue(const std::string& block, char letter) {
  // Comments in parentheses go first, so a letter and number inside one are not read as a word.
  // The first match counts, and its group 1 leaves out the letter but keeps the sign: in "G83 Q2.
  // F77." the letter Q gives "2.", read as 2. No space or plus sign may follow the letter.
  const std::string line = std::regex_replace(block, std::regex("\\([^)]*\\)"), "");
  std::smatch m;
  if (!std::regex_search(line, m,
                         std::regex(std::string(1, letter) + "(-?([0-9]+\\.?[0-9]*|\\.[0-9]+))")))
    return std::nan("");
  return std::stod(m[1].str());
}

// The feed in force at a block: the last F word up to it (the feed is modal).
double FeedAt(const std::string& program, const std::string& block) {
  // The text is cut just after the block's first occurrence, so an F in the block itself counts
  // and later ones do not. The block must be taken from this program, since a failed find would
  // give a meaningless length.
  std::istringstream in(program.substr(0, program.find(block) + block.size()));
  double feed = std::nan("");
  for (std::string line; std::getline(in, line);)
    if (const double f = WordValue(line, 'F'); !std::isnan(f)) feed = f;
  // For "G01 X5 F95." followed by "G83 Q2." the feed at the second block is 95. Without an F word
  // it stays NaN, which equals nothing, so an EXPECT_EQ on it fails.
  return feed;
}

TEST_F(FamilyEditTest, TheEditedG83BlockReachesTheProgramOfKcamGcode) {
  auto edit = OperationEdit::Open(drill_->ID());
  ASSERT_NE(edit, nullptr);
  // The program is made from the file on disk, so the drawing is saved before each call of
  // Program. This first one shows that the operation has no G83 before the edit, so a G83 found
  // later comes from Apply.
  drawing_->Save();
  const std::string unchanged = Program(dir_ / "plate.kcd");
  EXPECT_EQ(LineWith(unchanged, "G83"), "");
  edit->ShowPanel(*frame_);
  frame_->show();
  Control<QRadioButton>(frame_.get(), 276)->click();
  // The code system's G83 carries one peck word, the peck (273); the initial peck has none.
  Retype(Control<QLineEdit>(frame_.get(), 272), "2");
  Retype(Control<QLineEdit>(frame_.get(), 273), "2");
  Retype(Control<QLineEdit>(frame_.get(), 239), "77");
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  // The message after << is evaluated only when the assertion fails, and then the list has a first
  // entry to index.
  ASSERT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
  drawing_->Save();
  const std::string program = Program(dir_ / "plate.kcd");
  const std::string block = LineWith(program, "G83");
  // Stops here without a G83 block; an empty one would only turn the checks below into NaN
  // comparisons.
  ASSERT_FALSE(block.empty()) << program;
  EXPECT_EQ(WordValue(block, 'Q'), 2) << block;
  EXPECT_EQ(FeedAt(program, block), 77) << block;
}

// The turning operation of the shaft example, edited through the turning panel.
class TurningEditTest : public EditTest {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      registered = true;
      // Every operation after the turning is rebuilt from the stock it leaves.
      auto& f = com::ObjectFactory::Instance();
      turning::RegisterNcTurning(f);
      grooving::RegisterNcGrooving(f);
      lathethread::RegisterNcLatheThreading(f);
      lathedrill::RegisterNcLatheDrilling(f);
      partoff::RegisterNcPartingOff(f);
    }
    const char* source = std::getenv("KCAM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    root_ = fs::temp_directory_path() / ("turnedit-" + std::to_string(::getpid()));
    // One copy for each way to a program: edited through the panel, left as it is, and changed by
    // setting the properties directly. The tests open the copies themselves, so no drawing is open
    // after SetUp.
    for (const char* copy : {"edited", "unchanged", "direct"}) {
      fs::create_directories(root_ / copy);
      fs::copy_file(fs::path(source) / "examples" / "shaft.kcd", root_ / copy / "shaft.kcd",
                    fs::copy_options::overwrite_existing);
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Gives the first turning operation in the job store, or null without a store or such an
  // operation. It takes no drawing, so it has to be called while the drawing meant is the one
  // open.
  static jobstore::CAMBlockSetPtr Turning() {
    auto store = CreateJobStore();
    for (int32_t i = 0; store && i < store->GetBlockSetsCount(); ++i) {
      auto bs = store->GetBlockSetByInd(i);
      if (bs->GetPropertyByName("OperationType").ToString() == "Turning") return bs;
    }
    return nullptr;
  }
  fs::path root_;
};

TEST_F(TurningEditTest, ANewFinishAmountAndFeedShowInTheLatheProgram) {
  auto drawing = app_->OpenDrawing((root_ / "edited" / "shaft.kcd").string());
  ASSERT_NE(drawing, nullptr);
  auto op = Turning();
  ASSERT_NE(op, nullptr);
  auto edit = OperationEdit::Open(op->ID());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Kind(), OperationKind::Turning);
  edit->ShowPanel(*frame_);
  frame_->show();
  // Edit 360 is the finish amount, read back below as CAM_TurningFinishThickness.
  Retype(Control<QLineEdit>(frame_.get(), 360), "0.3");
  Retype(Control<QLineEdit>(frame_.get(), 239), "95");
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  ASSERT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
  EXPECT_EQ(op->GetPropertyByName("CAM_TurningFinishThickness").ToDouble(), 0.3);
  EXPECT_EQ(op->GetPropertyByName("Feed").ToDouble(), 95);
  EXPECT_EQ(drawing->UndoName(), "Operation Parameters");
  drawing->Save();
  // The editor is released before the drawing it works on is closed, and that drawing is closed
  // before the next is opened, so that Turning() finds the operation of the right one.
  edit.reset();
  app_->CloseDrawing(drawing);

  auto direct = app_->OpenDrawing((root_ / "direct" / "shaft.kcd").string());
  ASSERT_NE(direct, nullptr);
  auto other = Turning();
  ASSERT_TRUE(other->SetPropertyByName("CAM_TurningFinishThickness", Variant(0.3)));
  ASSERT_TRUE(other->SetPropertyByName("Feed", Variant(95.0)));
  // Updated once after both properties are set, so the recomputed operation takes in both values,
  // as it does after Apply.
  ASSERT_TRUE(other->Update(true, false));
  direct->Save();
  app_->CloseDrawing(direct);

  // All three programs are written for the same control, so a difference between them comes from
  // the drawings.
  const std::string edited = Program(root_ / "edited" / "shaft.kcd", "FANUC-LATHE");
  const std::string unchanged = Program(root_ / "unchanged" / "shaft.kcd", "FANUC-LATHE");
  const std::string given = Program(root_ / "direct" / "shaft.kcd", "FANUC-LATHE");
  // Two empty programs would be equal and pass the comparison with the direct one.
  ASSERT_FALSE(edited.empty());
  EXPECT_NE(edited, unchanged);
  EXPECT_EQ(edited, given);
  // The feed typed is the feed of the turning's moves; the finish amount is in `given`.
  const std::string cuts = edited.substr(edited.find("( TURNING )"));
  // The block is looked up from the turning's heading on, so that an earlier operation's G01 is
  // not taken, but its feed is sought in the whole program up to it.
  EXPECT_EQ(FeedAt(edited, LineWith(cuts, "G01")), 95) << edited;
  // The untouched shaft has no such feed, so the 95 above can only come from the edit.
  EXPECT_EQ(unchanged.find("F95."), std::string::npos);
}

TEST_F(TurningEditTest, AToolTheTurningEngineRefusesChangesNothingInTheDrawing) {
  auto drawing = app_->OpenDrawing((root_ / "edited" / "shaft.kcd").string());
  ASSERT_NE(drawing, nullptr);
  auto op = Turning();
  ASSERT_NE(op, nullptr);
  // Tool 2 of the shaft is a grooving blade.
  ExpectARefusedToolChangesNothing(*drawing, op, 2, "can't perform Turning function");
}

// The shaft's part-off (blade 3 wide, the finished piece on the smaller-Z side) opened in the
// operation editor shows the face the piece keeps, not the blade's Z the engine holds; a face
// typed there, or a side chosen there, writes the blade's Z that keeps the face.
TEST_F(TurningEditTest, ThePartOffShowsAndTakesTheFaceThePieceKeeps) {
  auto drawing = app_->OpenDrawing((root_ / "edited" / "shaft.kcd").string());
  ASSERT_NE(drawing, nullptr);
  auto store = CreateJobStore();
  jobstore::CAMBlockSetPtr op;
  // The loop does not stop at a match, so with several part-offs the last would be taken.
  for (int32_t i = 0; store && i < store->GetBlockSetsCount(); ++i)
    if (store->GetBlockSetByInd(i)->GetPropertyByName("OperationType").ToString() == "LathePartOff")
      op = store->GetBlockSetByInd(i);
  ASSERT_NE(op, nullptr);
  constexpr double kWidth = 3;
  const double blade = op->GetPropertyByName("CAM_ZPartOff").ToDouble();
  // The first row of the table takes the kept face as the blade's Z less its width, which holds
  // only while the piece is on the left.
  ASSERT_EQ(op->GetPropertyByName("CAM_TurningDirection").ToString(), "Left");
  // The rows build on each other, each starting from what the one before committed, so their order
  // matters. With the width 3, face 10 on the left puts the blade at 13; changing the side keeps
  // face 10 and moves the blade to 7; face 20.5 on the right then puts it at 17.5.
  const struct {
    const char* typedFace;  // nothing: the face kept
    const char* side;       // nothing: the side kept
    double face;
    bool pieceOnRight;
  } edits[] = {{nullptr, nullptr, blade - kWidth, false},
               {"10", nullptr, 10, false},
               {nullptr, "Right", 10, true},
               {"20.5", nullptr, 20.5, true}};
  for (const auto& e : edits) {
    SCOPED_TRACE(std::string(e.typedFace ? e.typedFace : "-") + " " + (e.side ? e.side : "-"));
    auto edit = OperationEdit::Open(op->ID());
    ASSERT_NE(edit, nullptr);
    auto& props = edit->Tool()->Properties();
    // The face is given as text, as it would be typed, and not as a number.
    if (e.typedFace) props.Item("ZPartOff")->SetValue(Variant(e.typedFace));
    if (e.side) props.Item("CAM_TurningDirection")->SetValue(Variant(e.side));
    ASSERT_TRUE(edit->Commit()) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
    EXPECT_NEAR(op->GetPropertyByName("CAM_ZPartOff").ToDouble(),
                e.pieceOnRight ? e.face - kWidth : e.face + kWidth, 1e-9);
    EXPECT_NEAR(props.Item("ZPartOff")->Value().ToDouble(), e.face, 1e-9) << "the face stays shown";
    // A second editor has only the stored blade position and side to work from, so this checks the
    // way back: 17.5 on the right must show as 20.5 again.
    auto again = OperationEdit::Open(op->ID());
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->Tool()->Properties().Item("ZPartOff")->Value().ToDouble(), e.face, 1e-9);
  }
}

}  // namespace
}  // namespace opdialogs::test
