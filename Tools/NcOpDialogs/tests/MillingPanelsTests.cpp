// What the chain-offset and pocket panels do beyond the shared framework.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "MillingPanels.h"
#include "Numbers.h"
#include "PanelFixture.h"

namespace opdialogs::test {
namespace {

// Exercises the chain-offset and pocket panels, and in the last test the Milling panel, on a host
// tool preloaded with the properties below. A test shows a panel in the shared frame, works its
// controls by id, then compares two places: the text on screen and the value stored in the tool.
// The two may differ until Apply, and much of what is checked is when and in which spelling a
// value crosses from one to the other. The fixture rebuilds the tool for every test, so writes do
// not carry over.
std::vector<std::pair<std::string, Variant>> Props() {
  // Some values are deliberately not what a panel shows: "Horizontal Zig-Zag" appears as "Horz
  // Zig-Zag", "reverse" as "Reverse Tool Path", and the fillet flag 7 as a ticked box that is
  // written back as 1.
  return {{"CAM_MillEntryMethod", Variant("Zig-Zag")},
          {"CAM_MillTrajectoryType", Variant("Horizontal Zig-Zag")},
          {"CAM_MillCutDirection", Variant("Conventional")},
          {"CAM_MillFinishFinishPassCut", Variant(int32_t{0})},
          {"CAM_MillFinishPass", Variant("reverse")},
          {"CAM_MillLineLineFillet", Variant(int32_t{7})},
          {"Speed", Variant(1000.0)},
          {"Feed", Variant(120.0)},
          {"CAM_ToolSecondFeed", Variant(40.0)},
          {"CAM_MillOffsetAmount", Variant(3.0)},
          {"CAM_MillFinishThickness", Variant(0.25)},
          {"CAM_SpeedFactor", Variant(1.0)},
          {"CAM_FeedFactor", Variant(1.0)},
          {"ToolNumber", Variant(int32_t{1})}};
}

class MillingPanelsTest : public PanelTest {
 protected:
  void SetUp() override {
    MakeJob();
    tool_ = HostTool(Props());
  }
  // The control is looked up on every call, so after a panel change the same id finds the control
  // of the panel now in the frame.
  template <class W = QLineEdit>
  W* C(int id) {
    return Control<W>(frame_.get(), id);
  }
  double Num(int id) {
    // NaN equals no number, itself included, so a field whose text leaves v unset fails the
    // comparison instead of matching by chance.
    double v = NAN;
    common::StringToDouble(C(id)->text().toStdString(), v);
    return v;
  }
  // Reads the stored property, not the field on screen. The name must be one the tool holds, since
  // the result of Find is used directly.
  Variant Prop(const char* name) { return tool_->Properties().Find(name)->Value(); }
  HostToolPtr tool_;
};

TEST_F(MillingPanelsTest, RecalculateCutsTheChainOffsetValuesButNotThePocketZFeed) {
  calcSpeed_ = 1234.9;
  calcFeed_ = 15.378;
  ShowOperationPanel(OperationKind::OffsetMilling, tool_, true);
  C<QPushButton>(kIdRecalculate)->click();
  EXPECT_EQ(Num(kIdSpeed), 1234);
  EXPECT_DOUBLE_EQ(Num(kIdFeed), 15.37);
  // The Z feed is half the feed: 15.378 / 2 = 7.689, cut to 7.68 where rounding would give 7.69.
  // The speed likewise drops from 1234.9 to 1234.
  EXPECT_DOUBLE_EQ(Num(kIdZFeed), 7.68);
  ShowOperationPanel(OperationKind::OffsetMilling, tool_, false);
  ShowOperationPanel(OperationKind::PocketMilling, tool_, true);
  C<QPushButton>(kIdRecalculate)->click();
  // The pocket panel keeps all the decimals of the same half, 7.689.
  EXPECT_DOUBLE_EQ(Num(kIdZFeed), 7.689);
  EXPECT_DOUBLE_EQ(Num(kIdFeed), 15.378);
}

TEST_F(MillingPanelsTest, TheChainOffsetPanelShowsItsStoredChoices) {
  ShowOperationPanel(OperationKind::OffsetMilling, tool_, true);
  EXPECT_EQ(C<QComboBox>(330)->currentText(), "Reverse Tool Path");
  EXPECT_TRUE(C<QCheckBox>(298)->isChecked());
  EXPECT_EQ(C<QComboBox>(313)->currentIndex(), 1);
  // Finish keeps the typed final amount and only notifies.
  TypeInto(C(307), "0.7");
  // Counted after the typing, so that the one extra notification can only come from the click on
  // Finish.
  const int changed = frame_->ChangedCount();
  C<QRadioButton>(309)->click();
  EXPECT_EQ(Num(307), 0.7);
  EXPECT_EQ(frame_->ChangedCount(), changed + 1);
  frame_->Panel()->Apply();
  EXPECT_EQ(Prop("CAM_MillLineLineFillet").Type(), com::VarType::I4);
  EXPECT_EQ(Prop("CAM_MillLineLineFillet").ToI4(), 1);
  EXPECT_EQ(Prop("CAM_MillFinishPass").ToString(), "Reverse Tool Path");
  EXPECT_EQ(Prop("CAM_MillFinishFinishPassCut").ToI4(), 1);
  EXPECT_EQ(Prop("CAM_MillFinishThickness").ToDouble(), 0.7);
}

TEST_F(MillingPanelsTest, ATypedFinalAmountStaysWhileTheStepoverFollowsTheTool) {
  for (auto kind : {OperationKind::OffsetMilling, OperationKind::PocketMilling}) {
    ShowOperationPanel(kind, tool_, true);
    C<QPushButton>(kIdRecalculate)->click();
    TypeInto(C(307), "0.6");
    frame_->SetToolNumber(2);
    EXPECT_EQ(Num(310), 6);
    EXPECT_EQ(Num(307), 0.6);
    // Without a typed final amount, Rough brings the new tool's rough offset.
    C<QPushButton>(kIdRecalculate)->click();
    // Recalculate has ended the hold of the typed 0.6, so this tool change replaces it with 0.5,
    // the rough offset of tool 1.
    frame_->SetToolNumber(1);
    EXPECT_EQ(Num(307), 0.5);
    ShowOperationPanel(kind, tool_, false);
    // Both kinds share one tool, so the second must start from tool 1 again for its change to tool
    // 2 to be a change.
    tool_->Properties().Find("ToolNumber")->SetValue(Variant(int32_t{1}));
  }
}

TEST_F(MillingPanelsTest, APocketToolChangeWritesNothingBeforeApply) {
  ShowOperationPanel(OperationKind::PocketMilling, tool_, true);
  EXPECT_EQ(C<QComboBox>(314)->currentText(), "Horz Zig-Zag");
  frame_->SetToolNumber(2);
  EXPECT_EQ(Num(307), 0.8);  // rough offset of tool 2, Rough selected
  EXPECT_EQ(Prop("CAM_MillFinishThickness").ToDouble(), 0.25);
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled());
  // Reset drops the pending 0.8 and shows the stored 0.25 again, which also proves that the tool
  // change had not been written.
  QTest::mouseClick(frame_->ResetButton(), Qt::LeftButton);
  Pump();
  EXPECT_EQ(Num(307), 0.25);
  frame_->SetToolNumber(2);
  std::vector<std::string> written;
  // Installed after the second tool change, so the list holds just what Apply writes. The
  // comparison below fixes the order too, and a property written twice or in excess fails it.
  SetPropertyWriteObserver(
      [&](const std::string& name, const Variant&) { written.push_back(name); });
  QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
  Pump();
  EXPECT_EQ(written,
            (std::vector<std::string>{
                "CAM_MillEntryMethod", "CAM_MillTrajectoryType", "CAM_MillCutDirection",
                "CAM_MillOffsetAmount", "CAM_MillFinishThickness", "CAM_MillFinishFinishPassCut",
                "Speed", "Feed", "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_ToolSecondFeed"}));
  EXPECT_EQ(Prop("CAM_MillFinishThickness").ToDouble(), 0.8);
  EXPECT_EQ(Prop("CAM_MillTrajectoryType").ToString(), "Horizontal Zig-Zag");
}

TEST_F(MillingPanelsTest, AnUnknownCutDirectionIsKeptWhileTheOthersAreSaved) {
  tool_->Properties().Find("CAM_MillCutDirection")->SetValue(Variant("Up"));
  ShowOperationPanel(OperationKind::PocketMilling, tool_, true);
  EXPECT_EQ(C<QComboBox>(315)->currentIndex(), -1);
  C<QComboBox>(313)->setCurrentIndex(0);
  // In Qt setCurrentIndex does not emit activated, the signal of a choice made by the user, so it
  // is sent by hand.
  emit C<QComboBox>(313)->activated(0);
  frame_->Panel()->Apply();
  // A stored text with no entry in the list leaves the box at index -1. Apply must then leave the
  // property alone rather than overwrite "Up" with an empty choice.
  EXPECT_EQ(Prop("CAM_MillCutDirection").ToString(), "Up");
  EXPECT_EQ(Prop("CAM_MillEntryMethod").ToString(), "Plunge");
  EXPECT_EQ(Prop("CAM_MillTrajectoryType").ToString(), "Horizontal Zig-Zag");
}

// Leaving a field shows no message and keeps the text; Apply names the field.
TEST_F(MillingPanelsTest, PanelRefusesANumberOnApplyNamingTheFieldNotOnLeavingIt) {
  ShowOperationPanel(OperationKind::Milling, tool_, true);
  const auto before = Prop("Feed");
  struct Case {
    int field;
    const char* text;
    // Marks a text that is not a usable number, such as 1e999, which overflows a double. The loop
    // then puts 100 in the field so that the next case starts with valid fields.
    bool refused;
  } cases[] = {{kIdFeed, "abc", true}, {kIdSpeed, "1e999", true}, {kIdZFeed, "35", false}, {kIdFeed, "150", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    sink_->Clear();
    C(k.field)->setText(k.text);
    // setText alone does not emit editingFinished, so leaving the field is imitated here.
    emit C(k.field)->editingFinished();
    Pump();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(C(k.field)->text().toStdString(), k.text);
    if (k.refused) C(k.field)->setText("100");
  }
  // Leaving the entry list checks nothing aloud either; Apply does.
  sink_->Clear();
  C(kIdSpeed)->setText("x");
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(C<QComboBox>(313), &out);
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  // The feed field reads 150 by now, yet the property still has its first value.
  EXPECT_EQ(Prop("Feed"), before) << "nothing is written before Apply";
  OperationPanel(OperationKind::Milling)->Apply();
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Speed: Please enter a number"});
  EXPECT_EQ(C(kIdSpeed)->text().toStdString(), "x");
  ShowOperationPanel(OperationKind::Milling, tool_, false);
}

}  // namespace
}  // namespace opdialogs::test
