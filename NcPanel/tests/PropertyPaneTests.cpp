// The property pane: rows, cell kinds, the tool choice, and Apply, Reset and Autoapply.
#include <QComboBox>
#include <QLineEdit>
#include <fstream>
#include <iterator>

#include "Commands.h"
#include "EditListCtrl.h"
#include "PaletteFixture.h"
#include "StoreAccess.h"
#include "ToolsBox.h"

namespace ncpanel::testing {
namespace {

using com::VarType;

// One property and the cell kind expected for it. The low word picks the editor and the high word
// adds a further number: 7 | (4u << 16) is 262151.
struct KindCase {
  const char* key;
  VarType type;
  DWORD kind;
};

TEST(CellKindTest, KeysAndTypesPickTheEditor) {
  // Known keys win over the type: ToolNumber and Count are both I4 yet get different kinds, and
  // OperationType is a String but gets 999, not the 1 of a plain text such as CAM_Name.
  const KindCase cases[] = {
      {"ToolNumber", VarType::I4, 7 | (4u << 16)},
      {"CAM_OperationWorkCoordOffset", VarType::String, 8},
      {"CAM_MillEntryMethod", VarType::String, 5},
      {"CAM_MillLineLineFillet", VarType::String, 5 | (1u << 16)},
      {"OperationType", VarType::String, 999},
      {"Feed", VarType::R8, 3},
      {"Count", VarType::I4, 2},
      {"CAM_Name", VarType::String, 1},
      {"ShowBody", VarType::Bool, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CellKind({c.key, "x", "1", static_cast<DWORD>(c.type)}, true), c.kind) << c.key;
  EXPECT_EQ(CellKind({"Feed", "Feed", "1", static_cast<DWORD>(VarType::R8)}, false), 999u);
}

TEST(CellKindTest, BooleansShowFalseAndTrueAndEmptyStaysEmpty) {
  // COM stores a true Bool as -1, so that number has to read as True. The last case shows that 0
  // is translated only for the Bool type.
  const auto b = static_cast<DWORD>(VarType::Bool);
  EXPECT_EQ(ShownValue({"k", "K", "0", b}), "False");
  EXPECT_EQ(ShownValue({"k", "K", "-1", b}), "True");
  EXPECT_EQ(ShownValue({"k", "K", "", b}), "");
  EXPECT_EQ(ShownValue({"k", "K", "0", static_cast<DWORD>(VarType::String)}), "0");
}

// A format whose operation section gives the group name no display name: that property
// shows no row, and every row after it still edits its own property.
TEST_F(PaletteTest, ARowWithoutADisplayNameIsLeftOutAndTheRowsAfterItKeepTheirProperties) {
  const auto file = camHome.Path() / "Palettes" / "CAMPropsFormat.cam";
  std::string text;
  {
    // The braces close the input before the same file is opened for writing, and binary mode keeps
    // its line ends as they are.
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string entry = "OperationGroupName UI:Operation_Group";
  const size_t at = text.find(entry);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, entry.size(), "OperationGroupName UI:");
  { std::ofstream(file, std::ios::binary) << text; }
  // The palette is opened again so that it works from the changed format; the temporary output
  // stream above is closed by then, so the whole text is in the file.
  QWidget* again = ReopenOnPlate();
  ASSERT_NE(again, nullptr);
  auto* node = Dlg().Objects().BlockSets().front().get();
  Dlg().SelectNodeItem(Dlg().FindNodeItem(node));
  auto* list = Dlg().PropList();
  ASSERT_GT(list->GetItemCount(), 3);
  const auto& rows = Dlg().Rows();
  bool tool = false;
  for (int r = 0; r < list->GetItemCount(); ++r) {
    // Each list row carries the index of its property in Rows(), because the two part ways once a
    // row is left out: with property 2 not shown, list row 2 belongs to property 3. Code that took
    // the list row as the index would reach the wrong property.
    const size_t index = list->topLevelItem(r)->data(0, Qt::UserRole).toULongLong();
    ASSERT_LT(index, rows.size());
    EXPECT_NE(rows[index].key, "OperationGroupName");
    EXPECT_FALSE(list->topLevelItem(r)->text(0).isEmpty()) << r;
    EXPECT_EQ(list->topLevelItem(r)->text(0).toStdString(), rows[index].uiName) << r;
    if (rows[index].key == "ToolNumber") {
      tool = true;
      EXPECT_EQ(rows[index].uiName, "Tool");
      EXPECT_EQ(list->DisplayText(r, 1).toStdString().rfind("T1 - ", 0), 0u);
    }
  }
  // Guards against a list without the tool row, where the checks inside the loop would pass by
  // never running.
  EXPECT_TRUE(tool);
  delete again;
}

// Fixture with the property list shown for the first operation in store order. Tests change values
// through Type, which works the cell editor, and check them through Stored, which asks the job
// store, so a value that only reached the pane is told apart from one that was written.
class PropertyPaneTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ASSERT_NE(OpenPlate(), nullptr);
    Dlg().Refresh();
    Dlg().ShowCodeView(false);
    Dlg().ShowPropertyList(true);
    const auto ids = StoreOrder();
    ASSERT_FALSE(ids.empty());
    operation = ids[0];
    Dlg().SelectNodeItem(Dlg().FindNodeItem(Dlg().Objects().FindObjectById(operation)));
  }
  // Looks the key up through the index kept in each row, as the row number alone does not tell the
  // property; -1 means that no shown row has it.
  int RowOf(const std::string& key) const {
    const auto& rows = palette->Dialog()->Rows();
    auto* list = palette->Dialog()->PropList();
    for (int r = 0; r < list->GetItemCount(); ++r) {
      const size_t index = list->topLevelItem(r)->data(0, Qt::UserRole).toULongLong();
      if (index < rows.size() && rows[index].key == key) return r;
    }
    return -1;
  }
  // Types a text into the value cell of the row, as the user ends an edit.
  void Type(const std::string& key, const std::string& text) {
    auto* list = Dlg().PropList();
    const int row = RowOf(key);
    ASSERT_GE(row, 0) << key;
    // The order matters: EditSubItem opens the control, ItemControl hands it over, and
    // DeleteItemControl ends the edit with the text in place. Pump then lets posted work run
    // before the caller looks at the result.
    list->EditSubItem(row, 1);
    auto* edit = qobject_cast<QLineEdit*>(list->ItemControl());
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(text));
    list->DeleteItemControl();
    Pump();
  }
  std::string Stored(const char* key) const {
    return Store()->GetBlockSetByID(operation)->GetPropertyByName(key).ToString();
  }
  int32_t operation = 0;
};

TEST_F(PropertyPaneTest, FillingTwiceKeepsTheCellsAndTheSelectedRow) {
  auto* list = Dlg().PropList();
  ASSERT_GT(list->GetItemCount(), 3);
  common::ListCtrl_SetSelectedItem(list, 2);
  // The same item pointer after the second fill shows that the rows were reused and not built
  // anew.
  QTreeWidgetItem* second = list->topLevelItem(2);
  Dlg().ShowSelection();
  EXPECT_EQ(list->topLevelItem(2), second);
  EXPECT_EQ(common::ListCtrl_GetFirstSelectedItem(list), 2);
}

TEST_F(PropertyPaneTest, TheToolChoiceListsTheToolsBoxWithNumbers) {
  const int row = RowOf("ToolNumber");
  ASSERT_GE(row, 0);
  const std::string list = Dlg().GetSubItemList({ctl::kPropList, common::MakeCellKey(row, 1)});
  std::string expected;
  // The loop stops before the last entry, Other..., which is no tool. With two tools the list
  // reads T1 - ...^1|T2 - ...^2|, each text with its position counted from one.
  for (int i = 0; i + 1 < Dlg().ToolsBox()->count(); ++i)
    expected += Dlg().ToolsBox()->itemText(i).toStdString() + "^" + std::to_string(i + 1) + "|";
  EXPECT_EQ(list, expected);
  EXPECT_EQ(list.rfind("T1 - ", 0), 0u);
  EXPECT_NE(list.find("|T2 - "), std::string::npos);
}

TEST_F(PropertyPaneTest, TheToolChoiceShowsTheToolsBoxPicturesAndOtherChoicesNone) {
  // T1 from the database's flat end mills has a picture, T2 without a table none.
  Store()->GetToolSet()->GetToolByPosition(1)->SetPropByName("CAM_ToolDBTable",
                                                             com::Variant("FLAT_END_MILL"));
  Dlg().Refresh();
  Dlg().SelectNodeItem(Dlg().FindNodeItem(Dlg().Objects().FindObjectById(operation)));
  Pump();
  auto* list = Dlg().PropList();
  const int row = RowOf("ToolNumber");
  ASSERT_GE(row, 0);
  list->EditSubItem(row, 1);
  auto* choice = qobject_cast<QComboBox*>(list->ItemControl());
  ASSERT_NE(choice, nullptr);
  const auto& kinds = Dlg().ToolsCombo()->ToolImageIndex();
  // The choice lacks the box's last entry but keeps the order, so entry i of both goes with
  // kinds[i].
  ASSERT_EQ(choice->count() + 1, Dlg().ToolsCombo()->count());
  ASSERT_GT(kinds[0], 0);
  EXPECT_EQ(kinds[1], 0);
  const QSize size(kToolImageSize, kToolImageSize);
  for (int i = 0; i < choice->count(); ++i) {
    const QIcon expected = CToolsComboBox::KindIcon(kinds[static_cast<size_t>(i)]);
    ASSERT_EQ(choice->itemIcon(i).isNull(), expected.isNull()) << i;
    if (!expected.isNull()) {
      EXPECT_EQ(choice->itemIcon(i).pixmap(size).toImage(), expected.pixmap(size).toImage()) << i;
    }
  }
  list->DeleteItemControl();
  Pump();
  const int other = RowOf("CAM_MillEntryMethod");
  ASSERT_GE(other, 0);
  list->EditSubItem(other, 1);
  auto* entries = qobject_cast<QComboBox*>(list->ItemControl());
  ASSERT_NE(entries, nullptr);
  ASSERT_GT(entries->count(), 0);
  for (int i = 0; i < entries->count(); ++i) EXPECT_TRUE(entries->itemIcon(i).isNull()) << i;
  list->DeleteItemControl();
}

TEST_F(PropertyPaneTest, WithoutAutoapplyAnEditWaitsForApplyAndResetDropsIt) {
  Dlg().AutoapplyBox()->setChecked(false);
  // A feed of a milling operation is written without recomputing it.
  const std::string before = Stored("Feed");
  Type("Feed", "420");
  EXPECT_TRUE(Dlg().ApplyButton()->isEnabled());
  EXPECT_TRUE(Dlg().ResetButton()->isEnabled());
  EXPECT_EQ(Stored("Feed"), before);
  Dlg().ResetButton()->click();
  EXPECT_FALSE(Dlg().ApplyButton()->isEnabled());
  EXPECT_EQ(Stored("Feed"), before);
  // Reset also has to put the stored text back into the cell, not just forget the change.
  EXPECT_EQ(Dlg().PropList()->GetItemText(RowOf("Feed"), 1).toStdString(), before);

  Type("Feed", "420");
  Dlg().ApplyButton()->click();
  EXPECT_EQ(std::stod(Stored("Feed")), 420.0);
  EXPECT_FALSE(Dlg().ApplyButton()->isEnabled());
  EXPECT_FALSE(Dlg().PropList()->IsRedItem(RowOf("Feed"), 1));
  EXPECT_EQ(host::Application::Instance()->ActiveDrawing()->UndoName(), "Modify Feed");
}

TEST_F(PropertyPaneTest, WithAutoapplyOneEditWritesAtOnce) {
  Dlg().AutoapplyBox()->setChecked(true);
  Type("Feed", "170");
  EXPECT_EQ(std::stod(Stored("Feed")), 170.0);
  EXPECT_FALSE(Dlg().ApplyButton()->isEnabled());
}

TEST_F(PropertyPaneTest, ARefusedValueShowsTheMessageAndKeepsTheRedCell) {
  Dlg().AutoapplyBox()->setChecked(false);
  const std::string before = Stored("Feed");
  Type("Feed", "-5");
  Dlg().ApplyButton()->click();
  EXPECT_EQ(Stored("Feed"), before);
  // After a refusal the store still has the old feed, one message has been shown, and the cell
  // stays red with -5 in it, so the typed value is still there to correct.
  ASSERT_EQ(messages->Boxes().size(), 1u);
  EXPECT_TRUE(Dlg().PropList()->IsRedItem(RowOf("Feed"), 1));
  EXPECT_EQ(Dlg().PropList()->GetItemText(RowOf("Feed"), 1).toStdString(), "-5");
}

}  // namespace
}  // namespace ncpanel::testing

namespace ncpanel::testing {
namespace {

TEST_F(PaletteTest, TheToolsBoxListsTheToolsThenOtherWithTheirDataAsTips) {
  ASSERT_NE(OpenPlate(), nullptr);
  Dlg().Refresh();
  auto* box = Dlg().ToolsBox();
  // Two tools and the Other... entry, which has no tool behind it and so carries no tip data at
  // all, rather than an empty text.
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0).toStdString().rfind("T1 - ", 0), 0u);
  EXPECT_EQ(box->itemText(1).toStdString().rfind("T2 - ", 0), 0u);
  EXPECT_EQ(box->itemText(2).toStdString(), "Other...");
  EXPECT_NE(box->itemData(0, Qt::ToolTipRole).toString().toStdString().find("Diameter : "),
            std::string::npos);
  EXPECT_FALSE(box->itemData(2, Qt::ToolTipRole).isValid());
}

}  // namespace
}  // namespace ncpanel::testing
