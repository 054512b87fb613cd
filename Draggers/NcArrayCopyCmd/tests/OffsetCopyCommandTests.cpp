// The offset-copy command driven as a user drives it, on a scripted host showing a pocket
// job with two operations on two rectangles: picks from the selection and by clicks, the
// counts' refusal, the typed offsets, Enter in either window, and Finish moving or copying.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ArrayCopyTexts.h"
#include "BlockSetTie.h"
#include "CommitOperation.h"
#include "HostBuilders.h"
#include "NumberText.h"
#include "ObjectFactory.h"
#include "OffsetCopyCmd.h"
#include "PocketJob.h"
#include "ReferencePoint.h"
#include "SetupLink.h"

namespace arraycopycmd {
namespace {

using com::Variant;

// The setup object as far as the command calls it: number texts read and written as the
// dialogs do (a text the reader would misread is refused), every other call taken.
class NumberSetup : public com::Object {
 public:
  // Results go back through args[1], while the return value stays empty. A name not matched here
  // is accepted and does nothing.
  Variant Invoke(std::string_view name, com::InvokeKind, std::vector<Variant>& args) override {
    if (name == "GetDoubleFromString") {
      const std::string text = args[0].ToString();
      double v = 0;
      // A text without a digit is refused before the number reader is asked, so "abc" fails here,
      // while "1e999" gets past this test and depends on the reader's answer.
      const bool digit = text.find_first_of("0123456789") != std::string::npos;
      if (!digit || !cmdkit::ReadNumberText(text, v)) throw com::ComError(com::E_INVALIDARG, "no number");
      args[1] = Variant(v);
    }
    if (name == "GetStringFromDouble") args[1] = Variant(cmdkit::LocaleNumberText(args[0].ToDouble()));
    if (name == "SetKeyboardHook") hookNumbers.push_back(args[1].ToI4());
    return {};
  }
  // Static because the factory makes a new object at each creation and the tests hold none of
  // them. The numbers outlive a test, so whoever checks them clears them first.
  static inline std::vector<int32_t> hookNumbers;
};

const std::string kPath = "&CAM|&Functions|Offset Co&pying";

class CopyDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    blocksettie::RegisterNcBlockSetTie();
    RegisterNcArrayCopyCmd();
    // The fake answers for the setup object as long as the fixture holds the registration. It is
    // released after TearDown, so the command's clean-up still reaches the fake.
    setup_ = std::make_unique<com::ObjectFactory::ScopedRegistration>(
        cmdkit::kSetupProgId, "", [] { return std::make_shared<NumberSetup>(); });
    job_ = cmdkit::testing::MakePocketJob();
    job_.drawing->Properties().Set("TileMode", int16_t{1});
    second_ = host::testing::AddRectangle(job_.drawing->Graphics(), 100, 10, 140, 40);
    // Index 0 is the job's own rectangle and index 1 the second one; the braces evaluate left to
    // right, so the operations are also made in that order.
    ops_ = {MakeOperation(job_.rectangle), MakeOperation(second_)};
    host_.RecordPaletteEvents();
    host_.AdoptDrawing(job_.drawing);
    host_.SetView(800, 600, 0.25, {80, 25, 0});
    host_.Register(kProgId);
  }
  // The run is ended while its drawing is still open, because the outline has to be taken out of
  // that drawing.
  void TearDown() override {
    host_.Escape();
    job_.app->CloseDrawing(job_.drawing);
  }

  // Commits through the real engine and hands back the set the store holds under the resulting id.
  // If the commit gave anything else, the expectation reports it and std::get throws, which ends
  // the set-up.
  jobstore::CAMBlockSetPtr MakeOperation(const host::GraphicPtr& contour) {
    auto engine = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(pocketmill::kProgId);
    auto result = cmdkit::CommitOperation(job_.drawing, *engine, *job_.store, job_.app,
                                          cmdkit::testing::PocketRequest(contour));
    EXPECT_TRUE(std::holds_alternative<cmdkit::CommittedOperation>(result));
    return job_.store->GetBlockSetByID(std::get<cmdkit::CommittedOperation>(result).blockSetId);
  }

  WFOffsetCopyTool& Command() {
    return dynamic_cast<WFOffsetCopyTool&>(*host_.App().Tools().Find(kPath)->Command());
  }
  host::ToolProperties& Props() { return host_.App().Tools().Find(kPath)->Properties(); }
  // Writes the value as typing would, without Enter; the tests follow it with a mouse move or an
  // Enter to make the command read it.
  void SetProp(int32_t textId, const Variant& v) { Props().Item(Text(textId))->SetValue(v); }

  // On the operation's toolpath: its first point.
  host::Point3 On(size_t k) const { return *host::ReferencePoint(*ops_[k]->GetGraphic(), true); }
  // The reference point is asked of the graphic at each click, so a click still hits an operation
  // that an earlier step has moved.
  void ClickOp(size_t k, int32_t shift = 0) { host_.Click(On(k), host::kButtonLeft, shift, true); }
  const host::Point3 kNothing{80, 60, 0};

  int32_t Operations() const { return job_.store->GetBlockSetsCount(); }
  double LeftOf(const host::GraphicPtr& g) const { return g->BoundingBox().min.x; }
  host::WindowHandle ViewWindow() const { return job_.drawing->ActiveView()->WindowHandle(); }

  host::testing::ScriptedHost host_;
  cmdkit::testing::PocketJob job_;
  host::GraphicPtr second_;
  std::vector<jobstore::CAMBlockSetPtr> ops_;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> setup_;
};

TEST_F(CopyDriver, ContoursSelectedBeforeTheStartPickTheirOperationsOnce) {
  // The first contour lists operation 1 before operation 0, and the second contour lists operation
  // 0 again. The pick keeps the order of first appearance, {1, 0}, and takes the repeat once.
  const std::string both = std::to_string(ops_[1]->ID()) + ":" + std::to_string(ops_[0]->ID());
  job_.rectangle->SetProperty("CAM_BlockSets", Variant(both));
  second_->SetProperty("CAM_BlockSets", Variant(std::to_string(ops_[0]->ID())));
  job_.drawing->Selection().AddGraphic(job_.rectangle);
  job_.drawing->Selection().AddGraphic(second_);

  // Taking over the selection also empties it, and the command listens to selection changes; that
  // change of its own making must not end the run.
  ASSERT_TRUE(host_.Run(kPath));

  EXPECT_TRUE(Command().Running()) << "emptying the selection ended the command";
  EXPECT_EQ(Command().Picked(), (std::vector<int32_t>{ops_[1]->ID(), ops_[0]->ID()}));
  EXPECT_EQ(Command().State(), enState::enCopy);
  EXPECT_EQ(job_.drawing->Selection().Count(), 0);
  EXPECT_EQ(Command().Outline().GetOutline().size(), 2u);
}

// The keyboard hook carries the tool's number, by which the help finds the command's own
// row: its help number 1008 is the Save G-code row's too.
TEST_F(CopyDriver, TheKeyboardHookCarriesTheToolsNumber) {
  // Numbers left by the runs of earlier tests would otherwise come first.
  NumberSetup::hookNumbers.clear();
  ASSERT_TRUE(host_.Run(kPath));
  ASSERT_FALSE(NumberSetup::hookNumbers.empty());
  EXPECT_EQ(NumberSetup::hookNumbers.front(), host_.App().Tools().Find(kPath)->ID());
  host_.Escape();
  EXPECT_EQ(NumberSetup::hookNumbers.back(), 0);
}

TEST_F(CopyDriver, ClicksTogglePicksShiftAddsAndAClickOnNothingChangesNothing) {
  ASSERT_TRUE(host_.Run(kPath));
  host_.Click(kNothing);
  EXPECT_TRUE(Command().Picked().empty());
  EXPECT_EQ(Command().State(), enState::enSelect);

  ClickOp(0);
  EXPECT_EQ(Command().Picked(), std::vector<int32_t>{ops_[0]->ID()});
  EXPECT_EQ(Command().State(), enState::enCopy);
  ClickOp(1, host::kShiftKey);
  EXPECT_EQ(Command().Picked(), (std::vector<int32_t>{ops_[0]->ID(), ops_[1]->ID()}));
  EXPECT_EQ(Command().Outline().GetOutline().size(), 2u);
  ClickOp(0, host::kShiftKey);  // picked already: dropped, with its outline vector
  EXPECT_EQ(Command().Picked(), std::vector<int32_t>{ops_[1]->ID()});
  ASSERT_EQ(Command().Outline().GetOutline().size(), 1u);
  // The start point shows which vector went: removing the last one instead of the one at the
  // dropped index would also leave one line, but at operation 0.
  EXPECT_NEAR(Command().Outline().GetOutline()[0]->Vertices().Item(0)->X(), On(1).x, 1e-9);
  ClickOp(0);  // without the flag: a new pick of this one only
  EXPECT_EQ(Command().Picked(), std::vector<int32_t>{ops_[0]->ID()});
}

TEST_F(CopyDriver, TheCursorFollowsTheState) {
  ASSERT_TRUE(host_.Run(kPath));
  auto cursor = [&] { return host_.App().Windows().CurrentCursor(); };
  host_.Move(kNothing, 0, true);
  EXPECT_EQ(cursor(), host::Cursor::Resource(kComponent, kSelectCursor));
  host_.Move({80, 61, 0}, host::kShiftKey, true);
  // Checked after the second move with the flag held, so the test does not settle whether the
  // first move already shows the cursor.
  host_.Move({80, 62, 0}, host::kShiftKey, true);
  EXPECT_EQ(cursor(), host::Cursor::Resource(kComponent, kAddCursor));
  ClickOp(0);
  host_.Move(kNothing, 0, true);
  EXPECT_EQ(cursor(), host::Cursor::Resource(kComponent, kMoveCursor));
  ASSERT_TRUE(host_.RightClick(kNothing, true));
  // No count is set here: the menu entry alone turns the move into a copy, and the cursor follows
  // at the next move.
  ASSERT_TRUE(host_.ChooseLocalMenu(Text(text::kMakeCopy)));
  host_.Move({80, 61, 0}, 0, true);
  EXPECT_EQ(cursor(), host::Cursor::Resource(kComponent, kCopyCursor));
}

TEST_F(CopyDriver, ACountOfZeroIsRefusedWithItsMessageAndPutBackToOne) {
  ASSERT_TRUE(host_.Run(kPath));
  ClickOp(0);
  SetProp(text::kRows, Variant(int16_t{0}));
  // Cleared after the property is set, so the one box counted below comes from the move, where the
  // command reads the counts.
  host_.Messages().Clear();
  host_.Move(kNothing, 0, true);
  ASSERT_EQ(host_.Messages().Boxes().size(), 1u);
  EXPECT_EQ(host_.Messages().Boxes()[0].request.text, Text(text::kCountMessage));
  EXPECT_EQ(host_.Messages().Boxes()[0].request.title, Text(text::kCountTitle));
  EXPECT_EQ(Props().Item(Text(text::kRows))->Value().ToI4(), 1);
  EXPECT_EQ(Operations(), 2);
}

TEST_F(CopyDriver, OneRowAndOneColumnMoveAndMoreCopy) {
  const double x0 = LeftOf(job_.rectangle);
  ASSERT_TRUE(host_.Run(kPath));
  ClickOp(0);
  host_.Move({On(0).x + 10, On(0).y, 0}, 0, true);
  ASSERT_TRUE(host_.RightClick(kNothing, true));
  ASSERT_TRUE(host_.ChooseLocalMenu(Text(text::kFinish)));
  // The view's scale is 0.25, so rounding to a whole pixel is off by at most 0.125, just inside
  // the tolerance.
  EXPECT_NEAR(LeftOf(job_.rectangle) - x0, 10, 0.13);  // the pointer stands on a whole pixel
  EXPECT_EQ(Operations(), 2);
  EXPECT_EQ(job_.drawing->UndoName(), Text(text::kMoveUndoName));
  // Finishing empties the pick but not the run, so the next job has to begin with a new click.
  EXPECT_TRUE(Command().Picked().empty());
  EXPECT_TRUE(Command().Running());

  ClickOp(0);
  // One row of three columns counts the source as a position, so two copies are made and 2
  // operations become 4.
  SetProp(text::kColumns, Variant(int16_t{3}));
  host_.Move({On(0).x + 20, On(0).y, 0}, 0, true);
  ASSERT_TRUE(host_.RightClick(kNothing, true));
  ASSERT_TRUE(host_.ChooseLocalMenu(Text(text::kFinish)));
  EXPECT_EQ(Operations(), 4);
  EXPECT_EQ(job_.drawing->UndoName(), Text(text::kCopyUndoName));
}

TEST_F(CopyDriver, EnterInThePropertiesAppliesTheOffsetsAndEnterInTheViewFinishesOnce) {
  ASSERT_TRUE(host_.Run(kPath));
  ClickOp(0);
  SetProp(text::kColumns, Variant(int16_t{2}));
  SetProp(text::kOffsetX, Variant("25"));
  SetProp(text::kOffsetY, Variant("-5"));
  // With the focus outside the view, Enter belongs to the properties: it may set the outline's
  // ends but must not finish, however often the message arrives.
  host_.App().Windows().SetFocus(0);
  Command().UpdatePropertiesStatus(kEnterKey, 0);
  Command().UpdatePropertiesStatus(kEnterKey, 0);
  const auto line = Command().Outline().GetOutline()[0];
  EXPECT_NEAR(line->Vertices().Item(1)->X() - line->Vertices().Item(0)->X(), 25, 1e-9);
  EXPECT_NEAR(line->Vertices().Item(1)->Y() - line->Vertices().Item(0)->Y(), -5, 1e-9);
  EXPECT_EQ(Operations(), 2) << "Enter in the properties finished";

  host_.App().Windows().SetFocus(ViewWindow());
  Command().UpdatePropertiesStatus(kEnterKey, 0);  // the release of the Enter just handled
  EXPECT_EQ(Operations(), 2);
  Command().UpdatePropertiesStatus(kEnterKey, 0);  // press
  Command().UpdatePropertiesStatus(kEnterKey, 0);  // release
  // One row of two columns makes one copy, 2 + 1 = 3. A finish on both the press and the release
  // would have run the job twice.
  EXPECT_EQ(Operations(), 3);
}

TEST_F(CopyDriver, AnOffsetThatIsNoNumberLeavesTheOutlineWhereItIs) {
  ASSERT_TRUE(host_.Run(kPath));
  ClickOp(0);
  host_.App().Windows().SetFocus(0);
  // The two texts fail differently: "abc" holds no digit, while "1e999" is well formed but beyond
  // the range of a double.
  for (const char* typed : {"abc", "1e999"}) {
    SCOPED_TRACE(typed);
    SetProp(text::kOffsetX, Variant(typed));
    host_.Messages().Clear();
    Command().UpdatePropertiesStatus(kEnterKey, 0);
    const auto line = Command().Outline().GetOutline()[0];
    // Nothing has been dragged since the pick, so the end still has the x of the start.
    EXPECT_NEAR(line->Vertices().Item(1)->X(), line->Vertices().Item(0)->X(), 1e-9);
    ASSERT_EQ(host_.Messages().Boxes().size(), 1u);
    // The message has to name the property at fault, as the two offsets are typed side by side.
    EXPECT_NE(host_.Messages().Boxes()[0].request.text.find(Text(text::kOffsetX)), std::string::npos);
  }
}

TEST_F(CopyDriver, EscapeEndsTheRunAndLeavesNoOutline) {
  // Taken before the run, so any line or marker left behind shows up as a difference.
  const int32_t graphics = job_.drawing->Graphics().Count();
  ASSERT_TRUE(host_.Run(kPath));
  ClickOp(0);
  host_.Move(kNothing, 0, true);
  host_.Escape();
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(job_.drawing->Graphics().Count(), graphics);
}

}  // namespace
}  // namespace arraycopycmd
