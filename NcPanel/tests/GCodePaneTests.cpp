// The G-code pane on the plate example: code of the selected node through the generator,
// the line map, and the caret's link with the toolpath segments.
#include <QSignalSpy>

#include "GCodeRoutines.h"
#include "GCodeTesting.h"
#include "PanelTexts.h"

namespace ncpanel::testing {
namespace {

TEST_F(GCodePaneTest, OneOperationShowsItsCodeAndTheEndInOneEditableRange) {
  Select(operations[0]);
  const int32_t id = IdOf(operations[0]);
  const std::string expected = Program({id});
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(PaneText(), expected);
  // Lines count from 0, so a pane of 40 lines ends at 39. The single key must reach that line,
  // which puts the program's end in the operation's range too.
  const int32_t last = Dlg().GCodeEditor().LineCount() - 1;
  ASSERT_GT(last, 5);
  EXPECT_EQ(Dlg().GCodeMap().Keys(), (std::vector<GCKey>{{0, last, last, id}}));
  EXPECT_FALSE(Dlg().GCodeEditor().ReadOnly());
  EXPECT_FALSE(Dlg().GCodeStale());
}

TEST_F(GCodePaneTest, ThePartShowsTheWholeProgramReadOnlyWithAKeyPerOperation) {
  const QString before = Dlg().Progress()->GetText();
  std::vector<int> positions;
  // Connected before the selection, because the bar runs and returns to 0 while the code is being
  // made.
  QObject::connect(Dlg().Progress(), &QProgressBar::valueChanged,
                   [&](int value) { positions.push_back(value); });
  QString during;
  QObject::connect(Dlg().Progress(), &QProgressBar::valueChanged, [&](int value) {
    if (value == 1) during = Dlg().Progress()->GetText();
  });
  Select(PartItem());
  const int32_t side = IdOf(operations[0]), pocket = IdOf(operations[1]);
  EXPECT_EQ(PaneText(), Program({side, pocket}));
  EXPECT_TRUE(Dlg().GCodeEditor().ReadOnly());
  const auto& keys = Dlg().GCodeMap().Keys();
  // Two operations give three keys: one each, and one for the program's end, which carries the ID
  // of the last operation. They follow one another without a gap, so each line up to the last
  // finds an operation.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].nFirstLine, 0);
  EXPECT_EQ(keys[0].nBlockSetID, side);
  EXPECT_EQ(keys[1].nFirstLine, keys[0].nLastLine + 1);
  EXPECT_EQ(keys[1].nBlockSetID, pocket);
  EXPECT_EQ(keys[2].nFirstLine, keys[1].nLastLine + 1);
  EXPECT_EQ(keys[2].nLastLine, Dlg().GCodeEditor().LineCount() - 1);
  EXPECT_EQ(keys[2].nBlockSetID, pocket);
  EXPECT_EQ(Dlg().GCodeMap().GetBlockSetID(keys[1].nFirstLine), pocket);
  EXPECT_EQ(Dlg().GCodeMap().GetBlockSetID(keys[2].nLastLine + 1), 0);
  EXPECT_EQ(during.toStdString(), "\"" + PartItem()->text(0).toStdString() + "\" - Create G-Code");
  ASSERT_GE(positions.size(), 3u);
  // One step per operation, then back to 0. Just the last three values are compared, as others may
  // come before them.
  EXPECT_EQ(std::vector<int>(positions.end() - 3, positions.end()), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(Dlg().Progress()->GetText(), before);
}

TEST_F(GCodePaneTest, AGroupWithoutOperationsGivesAnEmptyReadOnlyPane) {
  ScopedRecordingGenerator generator;
  // A group item whose child is a group again: no operation below it.
  auto* group = new QTreeWidgetItem(Dlg().Tree(), QStringList{"Empty"});
  new QTreeWidgetItem(group, QStringList{"Nothing"});
  const QString before = Dlg().Progress()->GetText();
  // Called directly, since the group was put into the tree by hand.
  Dlg().CreatePartGCode(group);
  EXPECT_EQ(PaneText(), "");
  EXPECT_TRUE(Dlg().GCodeEditor().ReadOnly());
  EXPECT_EQ(Dlg().Progress()->GetText(), before);
  // Only the opening reset is logged: without an operation, neither code nor the program's end is
  // asked for.
  EXPECT_EQ(generator.log->calls, (std::vector<std::string>{"Finish"}));
}

TEST_F(GCodePaneTest, TheGeneratorIsCalledResetThenOncePerOperationThenEnd) {
  ScopedRecordingGenerator generator;
  Select(PartItem());
  // The first Finish clears what an earlier run left in the generator; the last one fetches the
  // program's end.
  EXPECT_EQ(generator.log->calls,
            (std::vector<std::string>{"Finish", "GetGCode", "GetGCode", "Finish"}));
}

TEST_F(GCodePaneTest, TheViewSwitchesFlipTheirSettingsAndFillThePaneAgain) {
  Select(operations[0]);
  for (uint32_t command : {32900u, 32901u}) {
    // A reference, so that the value read after the command is the changed setting and not a copy.
    int32_t& setting = command == 32900u ? Palette().Profile().m_bGCodeView_ShowComments
                                         : Palette().Profile().m_bGCodeView_ShowFull;
    const int32_t before = setting;
    // New in each pass, so its log holds just the calls of this one command.
    ScopedRecordingGenerator generator;
    Dlg().OnCommand(command);
    // A switch and not a setter: 0 becomes 1, and any other value becomes 0.
    EXPECT_EQ(setting, before ? 0 : 1) << command;
    EXPECT_EQ(generator.log->calls, (std::vector<std::string>{"Finish", "GetGCode", "Finish"}))
        << command;
  }
}

}  // namespace
}  // namespace ncpanel::testing
