// Details of the palette on the plate: a Refresh that starts while one runs, operation
// times, the tree marker, the parts box's and the tools box's setup entries, and status
// polls that create nothing.
#include <QAbstractItemModel>

#include "Commands.h"
#include "PaletteFixture.h"
#include "RecordingTool.h"
#include "StoreAccess.h"

namespace ncpanel::testing {
namespace {

using host::testing::OneCommand;
using host::testing::RecordingTool;

// Opens the plate with its two operations and checks finer points of the palette against the
// store: refreshing, times, the marker, the setup entries of the boxes and the loaded node. The
// operation IDs are taken in store order once the tree is filled, and tree items are found from
// them through the palette's own nodes. Commands that would open a setup are caught by recording
// tools, which must be loaded before the command is given.
class PaletteDetailTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ASSERT_NE(OpenPlate(), nullptr);
    Dlg().Refresh();
    Pump();
    ids = StoreOrder();
    // A fatal failure in SetUp keeps the test body from running, so the tests may use ids[0] and
    // ids[1] freely.
    ASSERT_EQ(ids.size(), 2u);
  }
  QTreeWidgetItem* ItemOf(int32_t id) {
    return Dlg().FindNodeItem(Dlg().Objects().FindObjectById(id));
  }
  // A recording tool under the menu path of a palette command.
  std::shared_ptr<RecordingTool> Record(uint32_t command) {
    std::string path = CommandPath(command);
    // The command's path separates its levels with line breaks, the recording tool's with bars.
    // The paths have to agree for the command to reach the tool.
    std::replace(path.begin(), path.end(), '\n', '|');
    auto tool = std::make_shared<RecordingTool>(OneCommand(path, CommandName(command), "", ""));
    host::Application::Instance()->Tools().Load(tool, "Recording " + std::to_string(command));
    return tool;
  }
  // Looks for a recorded call that starts with "Run"; other calls may be in the record as well.
  static bool Ran(const RecordingTool& tool) {
    const auto& calls = tool.Calls();
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string& s) { return s.rfind("Run", 0) == 0; });
  }
  std::vector<int32_t> ids;
};

TEST_F(PaletteDetailTest, ARefreshStartedWhileOneRunsDoesNothing) {
  std::vector<bool> nested;
  auto* model = Dlg().Tree()->model();
  auto inner = [&] { nested.push_back(Dlg().Refresh()); };
  // The model sends these signals while the tree is being taken down and filled, and the slot runs
  // at once, so the inner Refresh really starts in the middle of the outer one.
  const auto a = QObject::connect(model, &QAbstractItemModel::rowsInserted, inner);
  const auto b = QObject::connect(model, &QAbstractItemModel::rowsRemoved, inner);
  const int32_t before = Dlg().RebuildCount();
  EXPECT_TRUE(Dlg().Refresh());
  // The slots write to a local vector, so they must be gone before the tree changes again after
  // this test.
  QObject::disconnect(a);
  QObject::disconnect(b);
  // Without a nested call none_of would be true of an empty list and prove nothing.
  ASSERT_FALSE(nested.empty());
  EXPECT_TRUE(std::none_of(nested.begin(), nested.end(), [](bool ran) { return ran; }));
  EXPECT_EQ(Dlg().RebuildCount(), before + 1);
}

TEST_F(PaletteDetailTest, AnOperationShowsItsTimeAndItsPartTheSumOfItsOperations) {
  const auto store = Store();
  store->GetBlockSetByID(ids[0])->SetPropertyByName("OperationTime", com::Variant(90.0));
  store->GetBlockSetByID(ids[1])->SetPropertyByName("OperationTime", com::Variant(30.5));
  Dlg().SelectNodeItem(ItemOf(ids[0]));
  Dlg().ShowOperationTimes();
  const std::string name = Dlg().Objects().FindObjectById(ids[0])->m_strName;
  // Times are stored in minutes: 90 is 1h:30m. The seconds are padded with a space, the minutes
  // with a zero as the next total shows: 90 + 30.5 = 120.5 minutes, or 2h:00m:30s.
  EXPECT_EQ(Dlg().Progress()->GetText().toStdString(), "\"" + name + "\" Time - 1h:30m: 0s");
  QTreeWidgetItem* part = Dlg().Tree()->topLevelItem(0);
  Dlg().SelectNodeItem(part);
  Dlg().ShowOperationTimes();
  EXPECT_EQ(Dlg().Progress()->GetText().toStdString(),
            "\"" + part->text(0).toStdString() + "\" Summary Time - 2h:00m:30s");
}

TEST_F(PaletteDetailTest, TheMarkerSitsOnTheStoresSelectedOperationAndExpandingRemovesIt) {
  const auto store = Store();
  for (int32_t id : {ids[0], ids[1]}) {
    SelectOnlyBlockSetByID(store, id, true);
    Dlg().PlaceTreeMarker();
    EXPECT_EQ(Dlg().Tree()->m_hMarkerItem, ItemOf(id)) << id;
  }
  QTreeWidgetItem* part = Dlg().Tree()->topLevelItem(0);
  // Expanding an item that is already open sends no signal, so it is collapsed first.
  part->setExpanded(false);
  part->setExpanded(true);
  Pump();
  EXPECT_EQ(Dlg().Tree()->m_hMarkerItem, nullptr);
}

TEST_F(PaletteDetailTest, ThePartsBoxsLastEntryRunsPartSetupThenShowsTheSelectedPart) {
  const auto setup = Record(cmd::kPartSetup);
  auto* box = Dlg().PartsBox();
  ASSERT_GE(box->count(), 2);
  // The last entry is a command and not a part, so afterwards the box has to go back to the part
  // selected in the store.
  Dlg().OnPartChosen(box->count() - 1);
  Pump();
  EXPECT_TRUE(Ran(*setup));
  const auto part = Store()->GetSelectedPart();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(box->currentText().toStdString(), part->GetPropertyByName("CAM_PartName").ToString());
}

TEST_F(PaletteDetailTest, OtherRunsToolSetupThenShowsTheToolSetsSelectedTool) {
  const auto setup = Record(cmd::kToolSetup);
  // The second tool is selected beforehand, so the final text shows that the box follows the tool
  // set and does not fall back to its first entry.
  Store()->GetToolSet()->SelectToolByPosition(2);
  auto* box = Dlg().ToolsBox();
  // The plate's two tools and the setup entry.
  ASSERT_EQ(box->count(), 3);
  Dlg().OnToolChosen(box->count() - 1);
  Pump();
  EXPECT_TRUE(Ran(*setup));
  EXPECT_EQ(box->currentText().toStdString().rfind("T2 - ", 0), 0u);
}

TEST_F(PaletteDetailTest, AHundredStatusPollsCreateNoGraphic) {
  const auto d = host::Application::Instance()->ActiveDrawing();
  // One poll comes before the count, so anything made on first use is not blamed on the hundred
  // that follow.
  Dlg().UpdateCommandStates();
  Pump();
  const int32_t before = d->Graphics().Count();
  for (int i = 0; i < 100; ++i) Dlg().UpdateCommandStates();
  EXPECT_EQ(d->Graphics().Count(), before);
}

// The plate's side-milling node, loaded from the example: its grouping keys with their
// pictures and the properties the shipped format lists for it.
TEST_F(PaletteDetailTest, ThePlatesSideMillingNodeHasItsKeysAndTheShippedProperties) {
  const auto store = Store();
  const auto op = store->GetBlockSetByID(ids[0]);
  ASSERT_EQ(op->GetPropertyByName("OperationType").ToString(), "SideMilling");
  const CCAMBlockSet* node = Dlg().Objects().FindObjectById(ids[0]);
  ASSERT_NE(node, nullptr);
  const auto tool = store->GetToolSet()->GetToolByPosition(1);
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(node->m_arrGroupNames.size(), 3u);
  ASSERT_EQ(node->m_arrGroupImages.size(), 3u);
  // The plate's operations keep no parent name: the part's key is the part's own name.
  EXPECT_EQ(op->GetPropertyByName("CAM_ParentName").ToString(), "");
  EXPECT_EQ(node->m_arrGroupNames[0], store->GetPartByInd(0)->GetPropertyByName("CAM_PartName").ToString());
  EXPECT_FALSE(node->m_arrGroupNames[0].empty());
  EXPECT_EQ(node->m_arrGroupImages[0], 30);
  EXPECT_EQ(node->m_arrGroupNames[1], "T1 - " + tool->Name());
  // A tool's picture is found by adding its kind to 46, so kind 2 has picture 48.
  EXPECT_EQ(node->m_arrGroupImages[1], 46 + ToolKind(tool));
  EXPECT_EQ(node->m_arrGroupNames[2], node->m_strGroupName);
  EXPECT_EQ(node->m_arrGroupImages[2], 44);
  EXPECT_EQ(node->m_nTypeIndex, 8);
  ASSERT_GE(node->m_arrPropNames.size(), 2u);
  EXPECT_EQ(node->m_arrPropNames[0], "CAM_PartID");
  EXPECT_EQ(node->m_arrPropNames[1], "CAM_Name");
  // The label the palette made up is the glossary's name of the type, shown and not stored.
  EXPECT_EQ(node->m_strName, "Side milling-1");
  EXPECT_EQ(op->GetPropertyByName("CAM_Name").ToString(), "");
}

}  // namespace
}  // namespace ncpanel::testing
