// The hole examples through the palette in the host window, with the real engines: each
// operation's code in the G-code pane, applied unchanged, is read back into exactly one
// operation of the same kind, name and number in its place, with its values; and the job
// written again is the golden program byte for byte.
#include "HostPaletteFixture.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace {

using namespace hostpalette;
using com::Variant;

// What an operation is, for comparing it before and after its code is read back.
struct Identity {
  int32_t id = 0;
  std::string type, name;
  int32_t number = 0;
};

class HoleRoundTripTest : public HostPaletteTest {
 protected:
  // The example opened from a copy, with the G-code pane shown.
  bool Open(const char* example) {
    const fs::path copy = work / example;
    fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / example, copy);
    return HostPaletteTest::Open(copy) != nullptr;
  }
  std::shared_ptr<jobstore::NcJobStore> Store() {
    return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
  }
  jobstore::CAMBlockSetPtr At(int32_t index) { return Store()->GetBlockSetByInd(index); }
  std::vector<Identity> Operations() {
    std::vector<Identity> out;
    const auto store = Store();
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
      const auto bs = store->GetBlockSetByInd(i);
      out.push_back({bs->ID(), bs->GetPropertyByName("OperationType").ToString(),
                     bs->GetPropertyByName("OperationGroupName").ToString(),
                     bs->GetPropertyByName("OperationNumber").ToI4()});
    }
    return out;
  }
  // The tree item of the operation with that ID.
  QTreeWidgetItem* Item(int32_t id) {
    for (QTreeWidgetItem* item : OperationItems()) {
      auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item));
      if (node && static_cast<int32_t>(node->m_nID) == id) return item;
    }
    return nullptr;
  }
  // Selects the operation, takes its code in the pane and applies it unchanged; the pane's
  // code before.
  std::string ApplyUnchanged(int32_t id) {
    QTreeWidgetItem* item = Item(id);
    EXPECT_NE(item, nullptr) << id;
    if (!item) return {};
    Dlg().SelectNodeItem(item);
    Pump();
    const std::string code = PaneText();
    Dlg().OnCommand(ncpanel::CNcPanelDlg::kApplyGCodeChanges);
    Pump();
    Dlg().Refresh();
    Pump();
    return code;
  }
  // Every operation read back from its own code in turn: each gives one operation like it,
  // in its place, whose code is the same.
  void RoundTripEveryOperation() {
    const auto before = Operations();
    for (size_t k = 0; k < before.size(); ++k) {
      SCOPED_TRACE(before[k].name);
      const std::string code = ApplyUnchanged(before[k].id);
      ASSERT_FALSE(code.empty());
      EXPECT_TRUE(messages->Boxes().empty()) << messages->Boxes().front().request.text;
      const auto after = Operations();
      ASSERT_EQ(after.size(), before.size());
      const Identity& now = after[k];
      EXPECT_NE(now.id, before[k].id) << "a new operation in the old one's place";
      EXPECT_EQ(now.type, before[k].type);
      EXPECT_EQ(now.name, before[k].name);
      EXPECT_EQ(now.number, before[k].number);
      for (size_t j = k + 1; j < after.size(); ++j) EXPECT_EQ(after[j].id, before[j].id);
      // Its code in the pane is what was read.
      QTreeWidgetItem* item = Item(now.id);
      ASSERT_NE(item, nullptr);
      Dlg().SelectNodeItem(item);
      Pump();
      EXPECT_EQ(PaneText(), code);
    }
  }
  // `kcam gcode` of the drawing as it stands now.
  std::string KcamGCodeNow() {
    const fs::path saved = work / "now.kcd";
    EXPECT_TRUE(window->SaveAs(saved));
    return KcamGCode(saved);
  }
  static std::string Golden(const char* name) {
    return ReadWhole(fs::path(KCAM_SOURCE_DIR) / "apps" / "kcam" / "tests" / "golden" / name);
  }
};

TEST_F(HoleRoundTripTest, DrillingAndTappingComeBackFromTheirCode) {
  ASSERT_TRUE(Open("holes.kcd"));
  const auto ops = Operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].type, "Drilling");
  EXPECT_EQ(ops[1].type, "Tapping");
  RoundTripEveryOperation();

  const auto holes = At(0);
  EXPECT_EQ(holes->GetPropertyByName("CAM_DrillCicle").ToString(), "G83");
  EXPECT_DOUBLE_EQ(holes->GetPropertyByName("FinalZDepth").ToDouble(), -20);
  EXPECT_DOUBLE_EQ(holes->GetPropertyByName("CAM_DrillSecondPeck").ToDouble(), 8);
  EXPECT_EQ(holes->GetPropertyByName("ToolNumber").ToI4(), 2);
  const auto taps = At(1);
  EXPECT_EQ(taps->GetPropertyByName("CAM_TapCicle").ToString(), "G84");
  EXPECT_DOUBLE_EQ(taps->GetPropertyByName("FinalZDepth").ToDouble(), -15);
  EXPECT_EQ(taps->GetPropertyByName("ToolNumber").ToI4(), 3);

  const std::string golden = Golden("holes-FANUC.nc");
  EXPECT_EQ(golden, ReadWhole(fs::path(KCAM_SOURCE_DIR) / "engines" / "NcTapping" / "tests" /
                              "golden" / "holes-and-taps.FANUC.nc"));
  EXPECT_EQ(KcamGCodeNow(), golden);
}

TEST_F(HoleRoundTripTest, BoringTappingHeadAndToolMoveComeBackFromTheirCode) {
  ASSERT_TRUE(Open("bores.kcd"));
  const auto ops = Operations();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].type, "Boring");
  EXPECT_EQ(ops[1].type, "TappingHead");
  EXPECT_EQ(ops[2].type, "ToolMoving");
  RoundTripEveryOperation();

  const auto bores = At(0);
  EXPECT_EQ(bores->GetPropertyByName("CAM_BoreCicle").ToString(), "G82");
  EXPECT_EQ(bores->GetPropertyByName("CAM_BoreDwellAtBottom").ToI4(), 500);
  EXPECT_DOUBLE_EQ(bores->GetPropertyByName("FinalZDepth").ToDouble(), -12);
  const auto heads = At(1);
  EXPECT_DOUBLE_EQ(heads->GetPropertyByName("FinalZDepth").ToDouble(), -20);
  EXPECT_DOUBLE_EQ(heads->GetPropertyByName("CAM_TapHeadInsertionFeed").ToDouble(), 750);
  EXPECT_DOUBLE_EQ(heads->GetPropertyByName("CAM_TapHeadRetractionFeed").ToDouble(), 900);
  EXPECT_DOUBLE_EQ(heads->GetPropertyByName("CAM_TapHeadRetractZPlane").ToDouble(), 12);
  EXPECT_EQ(heads->GetPropertyByName("ToolNumber").ToI4(), 5);
  EXPECT_DOUBLE_EQ(heads->GetPropertyByName("Feed").ToDouble(), 750);
  const auto move = At(2);
  EXPECT_DOUBLE_EQ(move->GetPropertyByName("FinalZDepth").ToDouble(), 30);

  EXPECT_EQ(KcamGCodeNow(), Golden("bores-FANUC.nc"));
}

}  // namespace
