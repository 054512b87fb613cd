// The tool store dialog, offscreen on the fixture database: the tree and the list, the search
// fields, the record commands and the hand-over of the chosen tool to the job tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "CellEditors.h"
#include "FileDialogs.h"
#include "NcFeedCalc.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "SelToolDlg.h"
#include "Sqlite.h"
#include "ToolDbUiFixture.h"
#include "ToolStorePictures.h"
#include "ToolStoreSteps.h"

// googletest looks up PrintTo through the namespace of the argument's type, so these overloads
// have to sit in Qt's own namespace. The macro opens that namespace when Qt was built with one and
// expands to nothing otherwise. With the overloads in place a failed EXPECT_EQ shows readable text
// instead of the string's code units.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
// The items are joined with quote, comma, quote and the outer quotes are added around the whole,
// so {"Alpha", "Beta"} prints as "Alpha", "Beta". An empty list prints as a single pair of quotes,
// the same as a list holding one empty string.
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '"' << l.join("\", \"").toStdString() << '"';
}
QT_END_NAMESPACE

namespace nctooldbui {
namespace {

using com::Variant;

// Creates the application on the first call and returns the same one afterwards, so a fixture can
// call it for each test. QApplication keeps references to argc and argv, which is why they are
// static. The object is on the heap and not deleted, which keeps it out of the destruction of
// statics at program exit.
QApplication& App() {
  static int argc = 1;
  static char name[] = "ToolStoreTests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A database whose list of tool kinds a test may replace.
class KindsDb : public testing::FixtureDb {
 public:
  using FixtureDb::FixtureDb;
  // The list is flat, three entries per kind: type, subtype, table. {"End Mill", "Flat End Mill",
  // "FLAT_END_MILL"} is one kind. An empty list means "no override" and leaves the answer to the
  // fixture, so a test cannot use this member to simulate a database without kinds.
  void GetToolTypes(Variant& types) override {
    if (kinds.empty()) return FixtureDb::GetToolTypes(types);
    std::vector<Variant> out;
    for (const auto& k : kinds) out.emplace_back(k);
    types = Variant(std::move(out));
  }
  // Replaces the search field names for whatever table is asked about; the table argument matters
  // just for the fixture's own answer. Set it before a table is picked, because the search fields
  // are built from the names.
  void GetSearchParamNames(Text table, Variant& names) override {
    if (searchNames.empty()) return FixtureDb::GetSearchParamNames(table, names);
    std::vector<Variant> out;
    for (const auto& k : searchNames) out.emplace_back(k);
    names = Variant(std::move(out));
  }
  // Keyed by the parameter name alone, so an entry for "Hand" answers for each table and each tap
  // size. Parameters without an entry still get the fixture's values.
  void GetPermissibleValues(Text table, Text param, double tap, Variant& values) override {
    auto it = permissible.find(param);
    if (it == permissible.end()) return FixtureDb::GetPermissibleValues(table, param, tap, values);
    values = it->second;
  }
  // Runs the fixture's query first and then lays headHeights over the result, for tapping heads
  // alone. The same values go onto every head, whatever its id. Reads made through Stored() see
  // the overlay too, since they come through this method.
  void GetToolProps(Text table, int32_t id, Variant& names, Variant& values) override {
    FixtureDb::GetToolProps(table, id, names, values);
    if (table != "TAPPING_HEAD" || headHeights.empty()) return;
    for (const auto& [name, value] : headHeights) {
      auto& n = names.ArrayRef();
      // The names and values arrays are parallel: the value of a name stands at the same index. A
      // name that exists has its value replaced at that index; a new one is appended to both
      // arrays in the same step, so the indices stay matched.
      auto at = std::find(n.begin(), n.end(), Variant(name));
      if (at != n.end()) {
        values.ArrayRef()[at - n.begin()] = value;
      } else {
        n.emplace_back(name);
        values.ArrayRef().push_back(value);
      }
    }
  }
  std::vector<std::string> kinds;
  std::vector<std::string> searchNames;
  std::map<std::string, Variant> permissible;
  std::vector<std::pair<std::string, Variant>> headHeights;
};

// The fixture database with the calculator's cutting data ("Test steel"), which the
// calculator of the dialogs object reads too.
struct CuttingDataDb {
  // The order matters: the fixture sources are made first, then the calculator's seed files are
  // copied over them, replacing files of the same name, and the paths are taken last. Whoever
  // opens a database from these paths therefore finds the cutting data in it.
  explicit CuttingDataDb(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path sources = nctooldb::testing::MakeFixtureSources(dir / "cam" / "TOOLS");
    for (const auto& e : fs::directory_iterator(KCAM_FEEDCALC_SEED))
      fs::copy_file(e.path(), sources / "seed" / e.path().filename(),
                    fs::copy_options::overwrite_existing);
    paths = nctooldb::testing::PathsIn(dir, sources);
    // The factory holds its own copy of the paths and makes a new database object for each
    // request. Code that creates the tool database by its ProgID thus gets a separate object on
    // the same files as the test's db_.
    server = std::make_unique<com::ObjectFactory::ScopedRegistration>(
        nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
        [p = paths] { return std::make_shared<nctooldb::NcToolDbObj>(p); });
    ncfeedcalc::RegisterNcFeedCalc();
  }
  nctooldb::ToolDbPaths paths;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> server;
};

// Base of the dialog tests. It holds a replaceable database, the dialogs object bound to it, one
// job tool and a list window whose commands are recorded. Tests drive CSelToolDlg directly through
// its members and then compare three places: what the dialog shows, what Stored() reads back from
// the database, and what arrived in commands_.
class ToolStoreTest : public testing::JobAndDbTest {
 protected:
  // App() comes first because a widget cannot be made before the QApplication; the QListWidget
  // below would abort the program. The database is opened before it is given to obj_, so that the
  // dialogs object starts with a usable one.
  ToolStoreTest() {
    App();
    jobstore::RegisterNcJobStore();
    db_ = std::make_shared<KindsDb>(cutting_.paths);
    db_->OpenDefaultDataBase();
    obj_.SetNcToolDb(db_);
    // The cutting context of the selection: the fixture's material.
    auto previous = SetToolSelectionRunner([](CNcToolDbUiObj&, const ToolSelectionInputs&) {});
    // RunToolSelection is what hands the material to obj_, but it also starts the installed
    // runner. An empty runner stands in during this one call, so no dialog appears, and the
    // previous runner is put back straight afterwards.
    jobstore::CAMToolPtr none;
    const std::string material = "Test steel";
    obj_.RunToolSelection(nullptr, none, 0, 0, &material, 200, -1, -1, -1, -1, -1, -1, nullptr, -1);
    SetToolSelectionRunner(previous);
    // tool_ and jobTool_ share one object. The dialog works through a pointer to jobTool_, while
    // the tests read the result through tool_ and compare it with the tool passed along in the
    // command.
    tool_ = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    jobTool_ = tool_;
    listWindow_ = new QListWidget();
    listWindow_->resize(200, 300);
    // The handle is the number by which a dialog finds this window; 0 stands for "no list window".
    // The callback appends each command with its tool, so the tests can check both how often and
    // with what the job was called.
    handle_ = RegisterToolSetListWindow(
        listWindow_, [this](int32_t cmd, const auto& tool) { commands_.emplace_back(cmd, tool); });
  }
  ~ToolStoreTest() override {
    // The registration goes before the widget, so the handle does not outlive the window it stands
    // for. listWindow_ is a QPointer: if something else had already deleted the widget, data()
    // gives null and the delete does nothing.
    UnregisterToolSetListWindow(handle_);
    delete listWindow_.data();
  }

  // A dialog as RunToolSelection makes it, shown.
  std::unique_ptr<CSelToolDlg> Open(bool withList, const std::string& query = {}) {
    // Shows the dialog without a modal loop, so the test goes on at once and can call handlers
    // itself. The inputs carry the address of jobTool_, a fixture member, which therefore stays
    // valid for as long as a dialog of the test lives.
    ToolSelectionInputs in;
    in.query = query;
    in.toolsSetList = withList ? handle_ : 0;
    in.tool = &jobTool_;
    auto dlg = std::make_unique<CSelToolDlg>(obj_, in);
    dlg->show();
    return dlg;
  }
  // The node of a table ("FLAT_END_MILL"), or the group node of a type ("End Mill").
  static QTreeWidgetItem* Item(CSelToolDlg& dlg, const std::string& name) {
    // The wildcard with the recursive flag yields the nodes of all levels. A table node is matched
    // by its table. A pure group has no table of its own to compare, so it is recognised at the
    // root by the type of its first child, which relies on a group having at least one. A node
    // that is both group and table, such as the one for "TAP", is found by its table name.
    for (QTreeWidgetItem* item :
         dlg.m_Tree->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive)) {
      const ToolTreeNode* node = dlg.NodeOf(item);
      if (node && (node->table == name || (node->flags == ToolTreeNode::kGroup && !item->parent() &&
                                           dlg.NodeOf(item->child(0))->type == name)))
        return item;
    }
    return nullptr;
  }
  // Selecting the node runs the dialog's own reaction to a changed selection, which fills the
  // list. Picking the node that is already current changes nothing in Qt and so fills nothing.
  // ASSERT_NE leaves this function, not the calling test, which goes on after the failure.
  static void Pick(CSelToolDlg& dlg, const std::string& name) {
    QTreeWidgetItem* item = Item(dlg, name);
    ASSERT_NE(item, nullptr) << name;
    dlg.m_Tree->setCurrentItem(item);
  }
  // Reads the displayed text in the displayed order, so the result covers sorting, filtering and
  // generated names at once.
  static QStringList Names(CSelToolDlg& dlg) {
    QStringList names;
    const int column = ColumnOf(dlg, "Name");
    for (int r = 0; r < dlg.m_List->topLevelItemCount(); ++r)
      names << dlg.m_List->topLevelItem(r)->text(column);
    return names;
  }
  // Gives -1 for a field without a column. Tests use this both to check that a field is hidden and
  // to skip steps that need an optional column.
  static int ColumnOf(CSelToolDlg& dlg, const std::string& field) {
    for (int c = 0; c < dlg.m_List->ColumnCount(); ++c)
      if (dlg.m_List->ColumnField(c) == field) return c;
    return -1;
  }
  static QWidget* SearchField(CSelToolDlg& dlg, const std::string& field) {
    return dlg.m_List->SearchFieldOf(field);
  }
  // Asks the database and not the dialog, so a match proves that a value was written and is not
  // merely on display.
  Variant Stored(const std::string& table, int32_t id, const std::string& field) {
    Variant names, values;
    db_->GetToolProps(table, id, names, values);
    return nctooldb::testing::Field(names, values, field);
  }
  // The database id stays with a tool when rows move after a sort, a deletion or a new filling.
  // Tests take it before an action and look the tool up by it afterwards.
  int32_t IdOfRow(CSelToolDlg& dlg, int row) { return dlg.m_List->RecordOf(row)->DBToolID; }
  // The second flat end mill ("Alpha") with "Z" typed after its description, confirmations off.
  std::unique_ptr<CSelToolDlg> OpenWithEditedDescription() {
    // The remembered row has to be set before the table is picked, because the filling of the list
    // selects it: row 1 is "Alpha". The key goes through the widget like real typing, which marks
    // the tool as modified and gives "AlphaZ". With confirmations off, a message box that appears
    // later can be counted as an error report.
    obj_.Profile().m_LastSelTool = 1;
    auto dlg = Open(false);
    Pick(*dlg, "FLAT_END_MILL");
    dlg->m_ConfirmCheck->setChecked(false);
    dlg->m_DescriptionEdit->setFocus();
    QTest::keyClicks(dlg->m_DescriptionEdit, "Z");
    return dlg;
  }

  std::shared_ptr<KindsDb> db_;
  // Built from the temporary directory of the base class, which exists by the time members are
  // initialised. Members are destroyed in reverse order, so obj_ goes before the paths and the
  // registration it may depend on.
  CuttingDataDb cutting_{tmp_.path / "cutting"};
  CNcToolDbUiObj obj_;
  std::shared_ptr<jobstore::CAMTool> tool_;
  jobstore::CAMToolPtr jobTool_;
  // Turns null by itself when the widget is destroyed, which lets a test check that a closed
  // dialog has not taken the borrowed window with it.
  QPointer<QListWidget> listWindow_;
  WindowHandle handle_ = 0;
  std::vector<std::pair<int32_t, std::shared_ptr<jobstore::CAMTool>>> commands_;
};

// The fixture has four kinds of root node. A type whose one table has the same name is folded into
// a single node, otherwise the type becomes a group with its tables as children.
TEST_F(ToolStoreTest, TreeGroupsKindsAndMergesATypeThatIsItsOwnTable) {
  auto dlg = Open(false);
  QTreeWidget& tree = *dlg->m_Tree;
  ASSERT_EQ(tree.topLevelItemCount(), 4);
  // "End Mill" is a group with its table below; "Tap" and "Tapping Head" are tables at the
  // root; "Drill" is a group again.
  QTreeWidgetItem* endMill = tree.topLevelItem(0);
  EXPECT_EQ(endMill->text(0).toStdString(), dlg->m_Glossary.GetToolType("End Mill"));
  EXPECT_EQ(dlg->NodeOf(endMill)->flags, ToolTreeNode::kGroup);
  // The image index is kept in the role after Qt::UserRole: 43 for a pure group, 32 for a node
  // that can be opened as a table, whether it is a child or stands at the root.
  EXPECT_EQ(endMill->data(0, Qt::UserRole + 1).toInt(), 43);
  ASSERT_EQ(endMill->childCount(), 1);
  EXPECT_EQ(dlg->NodeOf(endMill->child(0))->table, "FLAT_END_MILL");
  EXPECT_EQ(endMill->child(0)->data(0, Qt::UserRole + 1).toInt(), 32);
  QTreeWidgetItem* tap = tree.topLevelItem(1);
  EXPECT_EQ(tap->childCount(), 0);
  // The merged node carries both bits, so code that tests for a table must look at the bit and not
  // compare the whole value with kGroup.
  EXPECT_EQ(dlg->NodeOf(tap)->flags, ToolTreeNode::kGroup | ToolTreeNode::kTable);
  EXPECT_EQ(dlg->NodeOf(tap)->table, "TAP");
  EXPECT_EQ(tap->data(0, Qt::UserRole + 1).toInt(), 32);
  EXPECT_EQ(dlg->NodeOf(tree.topLevelItem(3)->child(0))->subtype, "Twist Drill");
}

TEST_F(ToolStoreTest, TypesThatAreNotAdjacentMakeTwoGroups) {
  // Nine entries make three kinds: End Mill, Tap, End Mill. Grouping joins a kind just to the one
  // directly before it, so the second "End Mill" opens a new root node and three nodes result, not
  // two.
  db_->kinds = {"End Mill", "Flat End Mill", "FLAT_END_MILL", "Tap",          "Tap",
                "TAP",      "End Mill",      "Flat End Mill", "FLAT_END_MILL"};
  auto dlg = Open(false);
  ASSERT_EQ(dlg->m_Tree->topLevelItemCount(), 3);
  EXPECT_EQ(dlg->NodeOf(dlg->m_Tree->topLevelItem(0)->child(0))->type, "End Mill");
  EXPECT_EQ(dlg->NodeOf(dlg->m_Tree->topLevelItem(2)->child(0))->type, "End Mill");
}

TEST_F(ToolStoreTest, ProfileTableAndRowAreSelectedAndARowBeyondTheEndGivesTheLast) {
  obj_.Profile().m_strLastToolTable = "FLAT_END_MILL";
  obj_.Profile().m_LastSelTool = 1;
  {
    auto dlg = Open(false);
    EXPECT_EQ(dlg->m_strCurTable, "FLAT_END_MILL");
    EXPECT_EQ(dlg->m_List->GetSelectedIndex(), 1);
    EXPECT_EQ(dlg->m_CurTool.Name, "Alpha");
    EXPECT_EQ(dlg->m_DescriptionEdit->text(), "Alpha");
  }
  // Row 99 does not exist in a list of four, so the selection falls to the last row, index 3. The
  // corrected number is also written back to the profile, where the next dialog finds it.
  obj_.Profile().m_LastSelTool = 99;
  auto dlg = Open(false);
  EXPECT_EQ(dlg->m_List->GetSelectedIndex(), 3);
  EXPECT_EQ(obj_.Profile().m_LastSelTool, 3);
}

TEST_F(ToolStoreTest, AGroupNodeShowsThePromptAndOffersNoNewTool) {
  auto dlg = Open(false);
  // A group has no tools of its own, so the list gives way to the prompt and the current table is
  // empty. New Tool is disabled because there would be no table to put the tool into.
  Pick(*dlg, "End Mill");
  EXPECT_TRUE(dlg->m_Subcategory->isVisible());
  EXPECT_FALSE(dlg->m_List->isVisible());
  EXPECT_EQ(dlg->m_Subcategory->text().trimmed(), "Select Tool Subcategory...");
  EXPECT_FALSE(dlg->m_NewTool->isEnabled());
  EXPECT_TRUE(dlg->m_strCurTable.empty());
  Pick(*dlg, "FLAT_END_MILL");
  EXPECT_TRUE(dlg->m_List->isVisible());
  EXPECT_TRUE(dlg->m_NewTool->isEnabled());
}

TEST_F(ToolStoreTest, ListShowsLengthsWithUnitsDefaultNamesAndNoUnitColumn) {
  obj_.Profile().m_LastSelTool = 0;
  // Fixes the search fields so that one plain length and one field with permissible values are
  // present, which gives one line edit and one drop-down. It is set before the dialog opens.
  db_->searchNames = {"Diameter", "Material"};
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  EXPECT_EQ(ColumnOf(*dlg, "ToolUnit"), -1);
  ASSERT_GE(ColumnOf(*dlg, "Diameter"), 0);
  // Each length is shown in the unit of its own tool, so one column mixes "10 mm" and "0.25 in".
  // That is why the unit needs no column of its own.
  EXPECT_EQ(dlg->m_List->topLevelItem(0)->text(ColumnOf(*dlg, "Diameter")), "10 mm");
  EXPECT_EQ(dlg->m_List->topLevelItem(3)->text(ColumnOf(*dlg, "Diameter")), "0.25 in");
  // The first tool has no name: the generated one is shown.
  EXPECT_EQ(Names(*dlg), QStringList({"D10_F4", "Alpha", "O'Brien 6mm", "Beta"}));
  // Search fields sit in the header under their columns; a listed column gets a drop-down
  // that ends with an empty entry.
  QWidget* diameter = SearchField(*dlg, "Diameter");
  ASSERT_NE(diameter, nullptr);
  EXPECT_NE(qobject_cast<QLineEdit*>(diameter), nullptr);
  auto* material = qobject_cast<QComboBox*>(SearchField(*dlg, "Material"));
  ASSERT_NE(material, nullptr);
  EXPECT_GT(material->count(), 1);
  // The empty entry stands last and is the one selected at the start. It lets the user take the
  // field out of the search again, so an untouched drop-down does not narrow the list.
  EXPECT_EQ(material->itemText(material->count() - 1), "");
  EXPECT_EQ(material->currentIndex(), material->count() - 1);
  // A chosen entry takes part in the search.
  ASSERT_GE(material->findData("Carbide"), 0);
  // The entry is looked up by its data, which holds the value as the database knows it. The
  // visible text need not be the same.
  material->setCurrentIndex(material->findData("Carbide"));
  dlg->OnFind();
  EXPECT_EQ(Names(*dlg), QStringList({"Alpha"}));
}

TEST_F(ToolStoreTest, FindFiltersClearFilterListsAllAndTitlesSortButComment) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  auto* diameter = qobject_cast<QLineEdit*>(SearchField(*dlg, "Diameter"));
  ASSERT_NE(diameter, nullptr);
  // "6" is matched as a number against the stored diameter. Both 6 mm tools are found; the 0.25 in
  // and the 10 mm one are not.
  diameter->setText("6");
  // Enter in a search field runs "&F".
  diameter->setFocus();
  QTest::keyClick(diameter, Qt::Key_Return);
  EXPECT_EQ(Names(*dlg), QStringList({"Alpha", "O'Brien 6mm"}));
  // Favourites join the search with " AND ".
  dlg->m_FavoritesCheck->setChecked(true);
  // setChecked() does not count as a click, so the handler is called by hand after the box has its
  // new state. The handler reads the box, hence the order.
  dlg->OnFavorites();
  // rfind with position 0 compares at the beginning of the string alone, so this checks for a
  // prefix. The favourites condition comes first and the user's search follows after " AND ".
  EXPECT_EQ(dlg->m_List->m_strLastFilter.rfind("IsFavorite = TRUE AND ", 0), 0u);
  dlg->m_FavoritesCheck->setChecked(false);
  dlg->OnClearFilter();
  EXPECT_EQ(diameter->text(), "");
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), 4);
  // Clearing has to reset these flags together with the texts. A flag left set would keep its
  // field in the next query although the field looks empty.
  for (uint32_t flag : dlg->m_List->m_arrUseInQuery) EXPECT_EQ(flag, 0u);
  // "&F" with every field empty lists every tool.
  dlg->OnFind();
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), 4);

  dlg->m_List->OnColumnClick(ColumnOf(*dlg, "Diameter"));
  EXPECT_EQ(dlg->m_List->m_strSortOrder, "[Diameter]");
  // Sorting uses the stored number without regard to the unit. "Beta" comes first with 0.25,
  // although 0.25 in is 6.35 mm and so larger than the two 6 mm tools.
  EXPECT_EQ(Names(*dlg).front(), "Beta");
  // Emptied by hand so that the next check starts from no order. A click on the Comment title must
  // leave it empty, since that column does not sort.
  dlg->m_List->m_strSortOrder.clear();
  const int comment = ColumnOf(*dlg, "Comment");
  if (comment >= 0) {
    dlg->m_List->OnColumnClick(comment);
    EXPECT_TRUE(dlg->m_List->m_strSortOrder.empty());
  }
}

TEST_F(ToolStoreTest, ALimitedFillingLoadsMoreRowsAtTheBottom) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  const int all = dlg->m_List->topLevelItemCount();
  ASSERT_GE(all, 4);
  // Without a limit the filling read every record: nothing more to load.
  EXPECT_EQ(dlg->m_List->LoadMoreRows(), 0);

  // The limit takes effect at the next filling. The list already shown is complete, so the test
  // goes to another table and back; picking the current table again would not refill it.
  dlg->m_List->m_nRowLimit = 2;
  Pick(*dlg, "DRILL");
  Pick(*dlg, "FLAT_END_MILL");
  ASSERT_EQ(dlg->m_List->topLevelItemCount(), 2);
  const QStringList firstTwo = Names(*dlg);
  // Down at the end of the list brings the next two, in the database's order.
  dlg->m_List->setFocus();
  // Row 1 is the last of the two loaded rows, the position where Down has no next row yet and has
  // to load one. The four rows that follow show that the loading goes by the limit of two and not
  // row by row.
  dlg->m_List->SelectRow(1);
  QTest::keyClick(dlg->m_List, Qt::Key_Down);
  ASSERT_EQ(dlg->m_List->topLevelItemCount(), 4);
  EXPECT_EQ(Names(*dlg).mid(0, 2), firstTwo);
  // LoadMoreRows gives the number of rows added and 0 once everything is there. The loop depends
  // on that 0 to end.
  while (dlg->m_List->LoadMoreRows() > 0) {
  }
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), all);
  // Rows added later need a record behind them just like those of the first filling, because
  // editing, colouring and deleting go through RecordOf.
  for (int r = 0; r < all; ++r) EXPECT_NE(dlg->m_List->RecordOf(r), nullptr);
}

TEST_F(ToolStoreTest, ClearListStoresTheSearchValuesForTheTable) {
  {
    auto dlg = Open(false);
    Pick(*dlg, "FLAT_END_MILL");
    qobject_cast<QLineEdit*>(SearchField(*dlg, "Diameter"))->setText("6");
    dlg->OnFind();
    // Leaving the table is the moment at which its search values are stored. The block then
    // destroys this dialog, so what the next one shows cannot come from widgets that are still
    // alive.
    Pick(*dlg, "TAP");
  }
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  // The stored value is applied as well as displayed: the second dialog lists the two 6 mm tools
  // without a new search. Of the field's text just the first character is compared, so a unit
  // after the number would not matter.
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), 2);
  EXPECT_EQ(qobject_cast<QLineEdit*>(SearchField(*dlg, "Diameter"))->text().left(1), "6");
}

TEST_F(ToolStoreTest, AddToolHandsTheToolToTheJobOnceAndOkAppliesAnother) {
  obj_.Profile().m_LastSelTool = 1;
  auto dlg = Open(true);
  Pick(*dlg, "FLAT_END_MILL");
  ASSERT_TRUE(dlg->m_AddTool->isVisible());
  // The button fills the existing job tool and sends one command with it. The command carries the
  // same object as tool_, so the job does not receive a replacement.
  QTest::mouseClick(dlg->m_AddTool, Qt::LeftButton);
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_EQ(commands_[0].first, kCmdToolApplied);
  EXPECT_EQ(commands_[0].second, tool_);
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolSubType").ToString(), "Flat End Mill");
  EXPECT_EQ(tool_->GetPropByName("Diameter").ToDouble(), 6.0);
  // OK on the same tool applies nothing more.
  dlg->accept();
  EXPECT_EQ(commands_.size(), 1u);

  dlg = Open(true);
  Pick(*dlg, "FLAT_END_MILL");
  QTest::mouseClick(dlg->m_AddTool, Qt::LeftButton);
  // After Add Tool another row is selected, so OK has something new to apply. The count reaches
  // three: one from the first dialog, one from the second's button and one from its OK. The
  // diameter is then 0.25, that of "Beta".
  dlg->m_List->SelectRow(3);
  dlg->accept();
  ASSERT_EQ(commands_.size(), 3u);
  EXPECT_EQ(tool_->GetPropByName("Diameter").ToDouble(), 0.25);
}

// Three ways out that must leave the job tool alone: a tapping head is selected, the dialog is
// rejected, or there is no list window to send a command to. In the third even a double click on
// the list and OK together send nothing.
TEST_F(ToolStoreTest, TappingHeadsCloseAndNoListWindowApplyNothing) {
  {
    auto dlg = Open(true);
    Pick(*dlg, "TAPPING_HEAD");
    EXPECT_FALSE(dlg->m_AddTool->isVisible());
    dlg->accept();
  }
  {
    auto dlg = Open(true);
    Pick(*dlg, "FLAT_END_MILL");
    dlg->reject();
  }
  {
    auto dlg = Open(false);
    Pick(*dlg, "FLAT_END_MILL");
    EXPECT_FALSE(dlg->m_AddTool->isVisible());
    dlg->OnListDoubleClick();
    dlg->accept();
  }
  EXPECT_TRUE(commands_.empty());
  EXPECT_TRUE(tool_->GetPropByName("CAM_ToolSubType").IsEmpty() ||
              tool_->GetPropByName("CAM_ToolSubType").ToString().empty());
}

TEST_F(ToolStoreTest, RunToolSelectionShowsTheStoreModallyAndLendsTheListWindow) {
  auto previous = InstallToolStoreDialog();
  obj_.Profile().m_strLastToolTable = "FLAT_END_MILL";
  obj_.Profile().m_LastSelTool = 2;
  bool ran = false;
  QWidget* originalParent = listWindow_->parentWidget();
  // The timer is set before the blocking call and fires inside the dialog's modal event loop, the
  // one place from which the test can operate the dialog. An ASSERT in the lambda leaves just the
  // lambda, so "ran" tells whether it got past finding the dialog.
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<CSelToolDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    ran = true;
    // The list window fills the popup beside the store.
    ASSERT_NE(dlg->m_pPopup, nullptr);
    EXPECT_EQ(listWindow_->parentWidget(), dlg->m_pPopup.data());
    // The borrowed window has to follow the popup's size, so the popup is given an arbitrary one
    // and the window is compared with it.
    dlg->m_pPopup->resize(150, 220);
    EXPECT_EQ(listWindow_->size(), QSize(150, 220));
    QTest::mouseClick(dlg->m_AddTool, Qt::LeftButton);
    QTest::mouseClick(dlg->m_Ok, Qt::LeftButton);
  });
  obj_.RunToolSelection(nullptr, jobTool_, handle_, 0, nullptr, -1, -1, -1, -1, -1, -1, -1, nullptr,
                        -1);
  // The runner is global state. It is restored before the checks, so a failing ASSERT below cannot
  // leave the store dialog installed for later tests.
  SetToolSelectionRunner(previous);
  EXPECT_TRUE(ran);
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_EQ(tool_->GetPropByName("Diameter").ToDouble(), 6.0);
  // The caller's window is back where it was and lives on.
  ASSERT_TRUE(listWindow_);
  // While the dialog is open the window is a child of the popup, and Qt deletes children with
  // their parent. The dialog therefore has to give it back to its earlier parent before the popup
  // goes.
  EXPECT_EQ(listWindow_->parentWidget(), originalParent);
}

TEST_F(ToolStoreTest, TabGoesRoundTheStoreAndTheBorrowedListWindow) {
  auto dlg = Open(true);
  dlg->activateWindow();
  // Qt moves the keyboard focus just within an active window. Without the wait hasFocus() could
  // stay false although the dialog set the focus correctly.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  auto* redirector =
      qobject_cast<common::CFocusRedirector*>(common::FindControl(dlg.get(), selid::kRedirector));
  ASSERT_NE(redirector, nullptr);
  // The redirector lies one pixel wide outside the dialog's area: it can take part in the tab
  // order without being seen. When focus arrives there it is passed on to the list window, which
  // belongs to another top-level window that Tab would not reach.
  EXPECT_EQ(redirector->geometry(), QRect(-2, -2, 1, 1));
  // Past the last button of the store: the list window.
  dlg->m_AddTool->setFocus();
  QTest::keyClick(dlg->m_AddTool, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(listWindow_->hasFocus());
  // Past the list window: back to the tree.
  QTest::keyClick(listWindow_, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(dlg->m_Tree->hasFocus());
  EXPECT_EQ(dlg->m_pPopup->windowTitle(), "Current Tools:");

  // Without a list window the redirector leads nowhere.
  auto alone = Open(false);
  auto* none =
      qobject_cast<common::CFocusRedirector*>(common::FindControl(alone.get(), selid::kRedirector));
  ASSERT_NE(none, nullptr);
  // With no target the redirector has nowhere to pass the focus, so the store's own tab order goes
  // on without a popup.
  EXPECT_EQ(none->m_hTarget, nullptr);
}

TEST_F(ToolStoreTest, TheFindTipAndThePictures) {
  auto dlg = Open(false);
  EXPECT_EQ(dlg->m_Find->toolTip(), "Find");
  EXPECT_TRUE(dlg->testAttribute(Qt::WA_AlwaysShowToolTips));
  EXPECT_FALSE(dlg->m_Find->icon().isNull());
  EXPECT_FALSE(dlg->windowIcon().isNull());
  Pick(*dlg, "FLAT_END_MILL");
  QTreeWidgetItem* table = dlg->m_Tree->currentItem();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->data(0, Qt::UserRole + 1).toInt(), kImageTable);
  EXPECT_FALSE(table->icon(0).isNull());
  ASSERT_NE(table->parent(), nullptr);
  EXPECT_EQ(table->parent()->data(0, Qt::UserRole + 1).toInt(), kImageGroup);
  // The group and the table images differ, and both lie in the strip.
  const QImage group = table->parent()->icon(0).pixmap(16, 16).toImage();
  const QImage tool = table->icon(0).pixmap(16, 16).toImage();
  EXPECT_NE(group, tool);
  // The strip holds 44 images of 16 pixels side by side, 704 pixels in all. Valid indices run from
  // 0 to 43, the group image being the last, and index 44 gives a null image.
  EXPECT_EQ(ToolKindsStrip().width(), 16 * 44);
  EXPECT_TRUE(ToolKindImage(44).isNull());
}

// ---- record commands ----------------------------------------------------------------------

TEST_F(ToolStoreTest, NewToolAtItsGeneratedNameIsStoredWithoutName) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  dlg->m_ConfirmCheck->setChecked(false);
  const int before = dlg->m_List->topLevelItemCount();
  dlg->OnNewTool();
  ASSERT_EQ(dlg->m_List->topLevelItemCount(), before + 1);
  const int row = dlg->m_List->GetSelectedIndex();
  const int32_t id = IdOfRow(*dlg, row);
  // A missing name may come back as null, as an empty variant or as an empty string, depending on
  // how the record was written, and all three count as unnamed. Storing no name keeps the
  // displayed name generated, so it can follow later changes of the values.
  EXPECT_TRUE(Stored("FLAT_END_MILL", id, "Name").IsNull() ||
              Stored("FLAT_END_MILL", id, "Name").IsEmpty() ||
              Stored("FLAT_END_MILL", id, "Name").ToString().empty());
  EXPECT_FALSE(Stored("FLAT_END_MILL", id, "IsFavorite").ToBool());
}

TEST_F(ToolStoreTest, ANewToolWhileFavouritesOnlyIsAFavouriteAndStaysListed) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  dlg->m_FavoritesCheck->setChecked(true);
  dlg->OnFavorites();
  const int before = dlg->m_List->topLevelItemCount();
  dlg->OnNewTool();
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), before + 1);
  // With the filter on, a tool that is not a favourite would vanish from the list as soon as it
  // was made. The new record therefore gets the flag, and the count above grows by one.
  EXPECT_TRUE(Stored("FLAT_END_MILL", IdOfRow(*dlg, dlg->m_List->GetSelectedIndex()), "IsFavorite")
                  .ToBool());
}

TEST_F(ToolStoreTest, DeletingTheLastRowSelectsTheNewLastAndTheOnlyRowNothing) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  dlg->m_ConfirmCheck->setChecked(true);
  dlg->m_List->SelectRow(3);
  // The answer is queued before the command, because the recording sink takes it at the moment the
  // box is asked.
  sink_->QueueAnswer(ui::IDYES);
  dlg->OnDeleteTool();
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text, "Are you sure you want to delete edited tool from DB?");
  EXPECT_EQ(sink_->Boxes()[0].request.title, "Delete Tool");
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), 3);
  // Of rows 0 to 3 the last is deleted. Index 3 no longer exists, so the selection moves to 2.
  // With a single row nothing remains to select and the index becomes -1, as the second half
  // checks.
  EXPECT_EQ(dlg->m_List->GetSelectedIndex(), 2);
  // Without confirmations no box is asked.
  dlg->m_ConfirmCheck->setChecked(false);
  Pick(*dlg, "TAP");
  ASSERT_EQ(dlg->m_List->topLevelItemCount(), 1);
  dlg->OnDeleteTool();
  EXPECT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), 0);
  EXPECT_EQ(dlg->m_List->GetSelectedIndex(), -1);
}

TEST_F(ToolStoreTest, LeavingAnEditedRowWritesItSilentlyWithoutConfirmations) {
  obj_.Profile().m_LastSelTool = 1;
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  dlg->m_ConfirmCheck->setChecked(false);
  const int32_t id = IdOfRow(*dlg, 1);
  dlg->m_CommentEdit->setFocus();
  dlg->m_CommentEdit->setPlainText("sharp");
  // The modified flag shows whether the comment was accepted for this table. If it was not, "2" is
  // typed after the description, which turns "Alpha" into the "Alpha2" that is read back at the
  // end.
  if (!dlg->m_bToolModified) {
    // No comment column in this table: edit the description instead.
    dlg->m_DescriptionEdit->setFocus();
    QTest::keyClicks(dlg->m_DescriptionEdit, "2");
  }
  ASSERT_TRUE(dlg->m_bToolModified);
  EXPECT_EQ(dlg->m_List->RecordOf(1)->EditState, 1);
  // The colour function gets the record's address as the row's item data, the way the list itself
  // passes it. An edited record is drawn red for as long as its EditState is set.
  EXPECT_EQ(dlg->m_List->TextColorForSubItem(1, 0, 0,
                                             reinterpret_cast<qintptr>(dlg->m_List->RecordOf(1))),
            QColor(255, 0, 0));
  // Selecting another row is what triggers the writing. With confirmations off it happens without
  // a question, so no box may be recorded and the flag is clear afterwards.
  dlg->m_List->SelectRow(2);
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_FALSE(dlg->m_bToolModified);
  EXPECT_EQ(Stored("FLAT_END_MILL", id, "Name").ToString(), "Alpha2");
}

TEST_F(ToolStoreTest, UpdateAsksOnlyWithConfirmationsAndEditingToTheDefaultNameChangesNothing) {
  obj_.Profile().m_LastSelTool = 1;
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  dlg->m_ConfirmCheck->setChecked(true);
  dlg->m_DescriptionEdit->setFocus();
  dlg->m_DescriptionEdit->setText("D6_F3");  // the generated name of Alpha's values
  // setText() does not emit textEdited, so the handler is called by hand. A text equal to the
  // generated name counts as "no name of its own" and does not mark the tool as modified.
  dlg->OnEditDescription();
  EXPECT_FALSE(dlg->m_bToolModified);
  // The one character makes the text differ from the generated name. From here it is a real name,
  // "D6_F3x", and is stored as such after the box is answered with yes.
  QTest::keyClicks(dlg->m_DescriptionEdit, "x");
  ASSERT_TRUE(dlg->m_bToolModified);
  sink_->QueueAnswer(ui::IDYES);
  QTest::mouseClick(dlg->m_UpdateTool, Qt::LeftButton);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.title, "Update Tool");
  EXPECT_EQ(Stored("FLAT_END_MILL", IdOfRow(*dlg, 1), "Name").ToString(), "D6_F3x");
  EXPECT_FALSE(dlg->m_bToolModified);
}

TEST_F(ToolStoreTest, ADuplicateTappingHeadDescriptionIsRefusedButItsOwnIsAccepted) {
  auto dlg = Open(false);
  Pick(*dlg, "TAPPING_HEAD");
  dlg->m_ConfirmCheck->setChecked(false);
  ASSERT_EQ(dlg->m_List->topLevelItemCount(), 3);
  dlg->m_List->SelectRow(0);
  const int32_t id = IdOfRow(*dlg, 0);
  const std::string own = dlg->m_CurTool.Name;
  dlg->m_DescriptionEdit->setFocus();
  dlg->m_DescriptionEdit->selectAll();
  // "Head C" is the name of another head in the table. The update is refused with a message and
  // the database keeps the old name, since taps refer to their head by its description.
  QTest::keyClicks(dlg->m_DescriptionEdit, "Head C");
  dlg->OnUpdateTool();
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text,
            "You should use unique 'Description' for each Tapping Head");
  EXPECT_EQ(Stored("TAPPING_HEAD", id, "Name").ToString(), own);
  // Its own previous description is accepted.
  dlg->m_DescriptionEdit->selectAll();
  QTest::keyClicks(dlg->m_DescriptionEdit, own.c_str());
  dlg->m_CommentEdit->setFocus();
  dlg->OnUpdateTool();
  // The count is still one, so the second update raised no message. The check for duplicates has
  // to leave out the record being edited, otherwise a head could not be saved under its own name.
  EXPECT_EQ(sink_->Boxes().size(), 1u);
}

TEST_F(ToolStoreTest, CopyToolAsksForAUniqueNameAndAddsTheCopy) {
  obj_.Profile().m_LastSelTool = 1;
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  std::vector<std::string> offered;
  std::vector<std::string> answers = {"Beta", "Gamma"};  // the first is taken
  // The lambda replaces the name dialog: it records the suggestion, gives the next prepared answer
  // and returns true for OK. "Beta" exists already, so the copy asks a second time and gets
  // "Gamma". Two answers are prepared for exactly two questions.
  dlg->m_askNewName = [&](std::string& name) {
    offered.push_back(name);
    name = answers[offered.size() - 1];
    return true;
  };
  auto items = dlg->ContextMenuItems();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].second, "Copy Tool...");
  dlg->RunCommand(items[0].first);
  ASSERT_EQ(offered.size(), 2u);
  // The suggestion is the source's name with a number after it. It is checked here for the first
  // question; the copy becomes the selected tool, and the four rows become five.
  EXPECT_EQ(offered[0], "Alpha1");
  EXPECT_TRUE(Names(*dlg).contains("Gamma"));
  EXPECT_EQ(dlg->m_CurTool.Name, "Gamma");
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), 5);
}

// A database that cannot say whether the name is taken stops the copy with its cause; read
// as "taken" it would ask for another name over and over.
TEST_F(ToolStoreTest, CopyToolOnABusyDatabaseShowsWhyAndAddsNothing) {
  obj_.Profile().m_LastSelTool = 1;
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  const int rows = dlg->m_List->topLevelItemCount();
  int asked = 0;
  dlg->m_askNewName = [&](std::string& name) {
    name = "Delta";
    // Accepts four times and cancels on the fifth call. If the copy kept asking, the test would
    // end with a failure instead of looping for ever.
    return ++asked < 5;
  };
  // SQLite otherwise retries a locked database for the length of this timeout. With 0 the call
  // fails at once as busy, which keeps the test quick and its outcome fixed.
  db_->Database().Exec("PRAGMA busy_timeout = 0");
  nctooldb::Connection other(db_->OpenFile(), nctooldb::OpenMode::ReadWrite);
  // The second connection holds the exclusive lock while the dialog works, as another program
  // would. ROLLBACK gives it back without having changed anything, and comes before the checks so
  // that a failed one does not leave the database locked.
  other.Exec("BEGIN EXCLUSIVE");
  dlg->RunCommand(dlg->ContextMenuItems()[0].first);
  other.Exec("ROLLBACK");
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_NE(sink_->Boxes()[0].request.text.find("busy"), std::string::npos)
      << sink_->Boxes()[0].request.text;
  EXPECT_LE(asked, 1);
  EXPECT_FALSE(Names(*dlg).contains("Delta"));
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), rows);
}

TEST_F(ToolStoreTest, UpdateOnABusyDatabaseShowsTheMessageAndKeepsTheEdit) {
  auto dlg = OpenWithEditedDescription();
  ASSERT_TRUE(dlg->m_bToolModified);
  db_->Database().Exec("PRAGMA busy_timeout = 0");
  // Another program holds the database.
  nctooldb::Connection other(db_->OpenFile(), nctooldb::OpenMode::ReadWrite);
  other.Exec("BEGIN EXCLUSIVE");
  dlg->OnUpdateTool();
  other.Exec("ROLLBACK");
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_NE(sink_->Boxes()[0].request.text.find("busy"), std::string::npos);
  // A failed write must cost the user nothing: the flag, the typed name, the selected row and the
  // red mark all stay. The dialog can then repeat the same update without new typing.
  EXPECT_TRUE(dlg->m_bToolModified);
  EXPECT_EQ(dlg->m_CurTool.Name, "AlphaZ");
  EXPECT_EQ(dlg->m_List->GetSelectedIndex(), 1);
  EXPECT_EQ(dlg->m_List->RecordOf(1)->EditState, 1);
  // Once the database is free the same button writes it.
  dlg->OnUpdateTool();
  EXPECT_EQ(Stored("FLAT_END_MILL", IdOfRow(*dlg, 1), "Name").ToString(), "AlphaZ");
}

TEST_F(ToolStoreTest, LeavingAnEditedRowOfABusyDatabaseGoesBackToItWithTheEdit) {
  auto dlg = OpenWithEditedDescription();
  ASSERT_TRUE(dlg->m_bToolModified);
  const int32_t id = IdOfRow(*dlg, 1), next = IdOfRow(*dlg, 2);
  // The neighbour's name is read before the lock is taken, while the database still answers. It is
  // compared at the end to show that the edited text did not land on the tool that was selected
  // for a moment.
  const Variant nextName = Stored("FLAT_END_MILL", next, "Name");
  db_->Database().Exec("PRAGMA busy_timeout = 0");
  nctooldb::Connection other(db_->OpenFile(), nctooldb::OpenMode::ReadWrite);
  other.Exec("BEGIN EXCLUSIVE");
  dlg->m_List->SelectRow(2);
  // Lets events queued by the change of selection run while the database is still locked.
  // Releasing it earlier could let a delayed write succeed and hide the case under test.
  QApplication::processEvents();
  other.Exec("ROLLBACK");
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_NE(sink_->Boxes()[0].request.text.find("busy"), std::string::npos);
  // The selection is back on the edited tool, marked, with what was typed.
  EXPECT_EQ(dlg->m_List->GetSelectedIndex(), dlg->m_List->FindItemById(id));
  // The edited tool is found by its id, because going back may have filled the list anew and moved
  // it to another row. Its EditState has to be set again on whatever record now stands for it.
  EXPECT_EQ(dlg->m_List->RecordOf(dlg->m_List->GetSelectedIndex())->EditState, 1);
  EXPECT_EQ(dlg->m_CurTool.Name, "AlphaZ");
  EXPECT_NE(Stored("FLAT_END_MILL", id, "Name").ToString(), "AlphaZ");
  // The context item "Update Tool" then writes it.
  const auto items = dlg->ContextMenuItems();
  // The braces turn the command constant into an int, so that make_pair builds the pair type held
  // by the menu list and std::find can compare the two.
  EXPECT_NE(std::find(items.begin(), items.end(),
                      std::make_pair(int{kCmdUpdateTool}, std::string("Update Tool"))),
            items.end());
  EXPECT_TRUE(dlg->m_bToolModified);
  dlg->RunCommand(kCmdUpdateTool);
  EXPECT_EQ(Stored("FLAT_END_MILL", id, "Name").ToString(), "AlphaZ");
  EXPECT_EQ(sink_->Boxes().size(), 1u);
  // The tool passed on the way back kept its own values.
  EXPECT_EQ(Stored("FLAT_END_MILL", next, "Name"), nextName);
}

// Enter presses the default button, so this decides what Enter does. In the list it adds the tool,
// in the tree it means OK. Where Add Tool is hidden the default must not move to it, since Enter
// would then press a button the user cannot see.
TEST_F(ToolStoreTest, TheListsFocusMakesAddToolTheDefaultButton) {
  auto dlg = Open(true);
  dlg->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  Pick(*dlg, "FLAT_END_MILL");
  dlg->m_Tree->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(dlg->DefaultButton(), dlg->m_Ok);
  dlg->m_List->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(dlg->DefaultButton(), dlg->m_AddTool);
  // Without a list window "&Add Tool ->" is hidden, and the default button stays.
  auto alone = Open(false);
  alone->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(alone.get()));
  Pick(*alone, "FLAT_END_MILL");
  alone->m_Tree->setFocus();
  QApplication::processEvents();
  alone->m_List->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(alone->DefaultButton(), alone->m_Ok);
}

// ---- cell editors -------------------------------------------------------------------------

TEST_F(ToolStoreTest, CellEditorsFollowTheValueType) {
  QWidget parent;
  // The property gets a value but no type. The editor derives the type from the value and writes
  // it back, which the check for VT_BOOL shows.
  common::CCommonProperty flag;
  flag.m_strName = "IsSide";
  flag.m_varValue = Variant(true);
  QWidget* editor = CreatePropCellEditor(db_.get(), &parent, QRect(0, 0, 50, 20), &flag, Variant());
  auto* combo = qobject_cast<QComboBox*>(editor);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(flag.m_vtType, common::VT_BOOL);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(common::GetControlId(editor), kCellEditorId);
  // Takes the address of the pointer, destroys the editor and sets the pointer to null. It returns
  // 1 when there was something to destroy and 0 on a second call, so a caller may end an edit
  // twice.
  EXPECT_EQ(DestroyPropCellEditor(&editor), 1);
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(DestroyPropCellEditor(&editor), 0);

  // The opposite case: a known type without a value. The drop-down offers its two entries but
  // shows neither, so an unset flag is not mistaken for No.
  common::CCommonProperty empty;
  empty.m_strName = "IsSide";
  empty.m_vtType = common::VT_BOOL;
  editor = CreatePropCellEditor(db_.get(), &parent, QRect(0, 0, 50, 20), &empty, Variant());
  combo = qobject_cast<QComboBox*>(editor);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), "");
  EXPECT_EQ(combo->count(), 2);
  DestroyPropCellEditor(&editor);

  common::CCommonProperty length;
  length.m_strName = "Diameter";
  length.m_varValue = Variant(12.5);
  length.m_strUnits = "mm";
  editor = CreatePropCellEditor(db_.get(), &parent, QRect(0, 0, 50, 20), &length, Variant(),
                                Qt::AlignRight);
  auto* edit = qobject_cast<QLineEdit*>(editor);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "12.5 mm");
  // The alignment asked for is not taken over by a line edit; the text with its unit stays where
  // it is by default.
  EXPECT_FALSE(edit->alignment() & Qt::AlignRight);
  DestroyPropCellEditor(&editor);
}

TEST_F(ToolStoreTest, NewToolNameDialogExchangesItsName) {
  CCAMNewToolNameDlg dlg;
  dlg.m_strName = "T1";
  // exec() blocks, so the timer acts from within its event loop. The dialog copies m_strName into
  // the field on opening and back on accept: "T1" arrives in the field, and "T2" is what the
  // member holds afterwards.
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(dlg.Edit()->text(), "T1");
    dlg.Edit()->setText("T2");
    dlg.accept();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_strName, "T2");
}

// ---- value rules --------------------------------------------------------------------------

class ValueRulesTest : public ToolStoreTest {
 protected:
  // Adds a field to a hand-made tool. The type is read from the value before the value is moved
  // away. The order of the calls fixes the panel rows: the first field put in becomes row 0.
  static void Put(CCAMToolInfo& t, const char* name, Variant v) {
    auto p = std::make_unique<common::CCommonProperty>();
    p->m_strName = name;
    p->m_vtType = static_cast<common::VARTYPE>(v.Type());
    p->m_varValue = std::move(v);
    t.m_Props.push_back(std::move(p));
  }
  // The index in m_Props doubles as the row number in the panel, which is how a field's name
  // becomes a cell key.
  static int RowOf(const CCAMToolInfo& t, const std::string& name) {
    for (size_t i = 0; i < t.m_Props.size(); ++i)
      if (t.m_Props[i]->m_strName == name) return static_cast<int>(i);
    return -1;
  }
  // The panel's end of an edit of a field's value text.
  static void Type(CSelToolDlg& dlg, const std::string& field, const std::string& text,
                   int column = 1) {
    // Calls the handler that the panel calls when an edit ends, with a key made from row and
    // column, so no editor widget is needed. Events are processed afterwards because the dialog
    // may put off part of its reaction, such as refilling the panel.
    const std::string t = text;
    dlg.EndEditItem(
        {dlg.m_Panel->PanelId(), common::MakeCellKey(RowOf(dlg.m_CurTool, field), column)}, &t);
    QCoreApplication::processEvents();
  }
  // Looks the field up anew for each call, since a rule may have replaced the tool's fields since
  // the last one. A field that is not there gives an empty variant.
  static Variant Value(CSelToolDlg& dlg, const char* field) {
    const auto* p = dlg.m_CurTool.FindProp(field);
    return p ? p->m_varValue : Variant();
  }
};

TEST_F(ValueRulesTest, InsertShapesFixTheTipAngleExceptACustomDiamond) {
  auto dlg = Open(false);
  // The tool on display is replaced by one made by hand, so the rule can be tested without a lathe
  // table in the fixture. OnRefillProps then builds the panel from the new fields.
  dlg->m_CurTool = CCAMToolInfo();
  dlg->m_CurTool.DBTableName = "LATHE_TURNING";
  Put(dlg->m_CurTool, "InsertType", Variant("Triangle"));
  Put(dlg->m_CurTool, "TipAngle", Variant(60.0));
  dlg->OnRefillProps();
  Type(*dlg, "InsertType", "Square");
  // A square fixes the angle: 60 becomes 90 and the field is locked. The custom diamond has no
  // fixed angle, so the field opens again and keeps the 90 it had instead of falling back to 60.
  EXPECT_EQ(Value(*dlg, "TipAngle").ToDouble(), 90.0);
  EXPECT_TRUE(dlg->m_Panel->IsDisabledProp("TipAngle"));
  Type(*dlg, "InsertType", "Cust. Diamond");
  EXPECT_EQ(Value(*dlg, "TipAngle").ToDouble(), 90.0);
  EXPECT_FALSE(dlg->m_Panel->IsDisabledProp("TipAngle"));
  EXPECT_EQ(Value(*dlg, "InsertType").ToString(), "Cust. Diamond");
}

TEST_F(ValueRulesTest, ASideToolNeverOffersNeutralAndBecomingSideTurnsNeutralLeft) {
  db_->permissible["Hand"] =
      Variant(std::vector<Variant>{Variant("Left"), Variant("Right"), Variant("Neutral")});
  auto dlg = Open(false);
  dlg->m_CurTool = CCAMToolInfo();
  dlg->m_CurTool.DBTableName = "LATHE_TURNING";
  Put(dlg->m_CurTool, "IsSide", Variant(false));
  Put(dlg->m_CurTool, "Hand", Variant("Neutral"));
  // IsSide was put in first and Hand second, so Hand is row 1 and IsSide row 0. A list has a bar
  // after each entry, the last included.
  const common::EditListRecord hand{0, common::MakeCellKey(1, 0)};
  EXPECT_EQ(dlg->GetSubItemList(hand), "Left|Right|Neutral|");
  EXPECT_EQ(dlg->GetSubItemList({0, common::MakeCellKey(0, 0)}), "No|Yes|");
  Type(*dlg, "IsSide", "Yes");
  EXPECT_TRUE(Value(*dlg, "IsSide").ToBool());
  // Turning the tool into a side tool makes "Neutral" invalid, so the stored hand is changed to
  // "Left" in the same step. The offered list then shrinks as well, which keeps the value and the
  // choices in agreement.
  EXPECT_EQ(Value(*dlg, "Hand").ToString(), "Left");
  EXPECT_EQ(dlg->GetSubItemList(hand), "Left|Right|");
}

TEST_F(ValueRulesTest, ALengthInTheOtherUnitSwitchesTheTool) {
  SetUnits("mm");
  d_->Properties().Set("LinearUnitSystem", Variant(int32_t{2}));
  obj_.Profile().m_LastSelTool = 0;
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  ASSERT_EQ(Value(*dlg, "ToolUnit").ToString(), "mm");
  // A number without a unit is taken in the tool's present unit, so 12 stays 12 mm.
  Type(*dlg, "Diameter", "12");
  EXPECT_EQ(Value(*dlg, "Diameter").ToDouble(), 12.0);
  EXPECT_EQ(Value(*dlg, "ToolUnit").ToString(), "mm");
  Type(*dlg, "Diameter", "0.5 in");
  // The typed number is stored as it stands, 0.5 and not 12.7, and the tool's unit changes to
  // inches instead. Typing "12.7 mm" switches the unit back in the same way.
  EXPECT_DOUBLE_EQ(Value(*dlg, "Diameter").ToDouble(), 0.5);
  EXPECT_EQ(Value(*dlg, "ToolUnit").ToString(), "in");
  EXPECT_TRUE(dlg->m_bToolModified);
  Type(*dlg, "Diameter", "12.7 mm");
  EXPECT_DOUBLE_EQ(Value(*dlg, "Diameter").ToDouble(), 12.7);
  EXPECT_EQ(Value(*dlg, "ToolUnit").ToString(), "mm");
  // The list's working copy follows the switch.
  ASSERT_NE(dlg->m_List->m_pCurTool, nullptr);
  // The list holds a copy of its own of the tool being edited. If the unit changed just in the
  // dialog, the row would show the new number with the old unit.
  EXPECT_EQ(dlg->m_List->m_pCurTool->FindProp("ToolUnit")->m_varValue.ToString(), "mm");
}

TEST_F(ValueRulesTest, ABadLengthIsReportedWhenThePanelLosesTheFocusButNotForClose) {
  obj_.Profile().m_LastSelTool = 0;
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  Type(*dlg, "Diameter", "abc");
  // Text that is no length leaves the value at 10. The message is put off: m_pendingInvalid
  // remembers the field until the focus moves, when it is known where the user is going.
  EXPECT_EQ(Value(*dlg, "Diameter").ToDouble(), 10.0);
  ASSERT_NE(dlg->m_pendingInvalid, nullptr);
  QWidget* field = dlg->m_pendingInvalid;
  // On the way to Close the message is left out, since a user who discards everything should not
  // have to correct a value first. Any message here would be a second obstacle to leaving.
  dlg->OnFocusChanged(field, dlg->m_Close);
  EXPECT_TRUE(sink_->Boxes().empty());
  dlg->OnFocusChanged(field, dlg->m_DescriptionEdit);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text, "Please enter correct value.");
  // The field stays marked after the message, because its text is still invalid.
  EXPECT_EQ(dlg->m_pendingInvalid, field);
}

TEST_F(ValueRulesTest, ChoosingATappingHeadCopiesItsValuesInTheTapsUnit) {
  // These values are laid over each head, in inches, while the tap is in millimetres, so that the
  // copying has to convert.
  db_->headHeights = {{"Approach_Height", Variant(0.1)},
                      {"Retraction_Height", Variant(0.2)},
                      {"Retraction_Ratio", Variant(1.5)},
                      {"Extra_Depth", Variant(0.05)},
                      {"ToolUnit", Variant("in")}};
  auto dlg = Open(false);
  Pick(*dlg, "TAP");
  ASSERT_EQ(Value(*dlg, "ToolUnit").ToString(), "mm");
  const int row = RowOf(dlg->m_CurTool, "TappingHead");
  ASSERT_GE(row, 0);
  // Asking for the choices comes before choosing one, as a user would do it. The test checks that
  // m_mapTapHeads knows "Head B" by then, because the copying needs the head behind the name.
  const std::string heads = dlg->GetSubItemList({0, common::MakeCellKey(row, 0)});
  EXPECT_NE(heads.find("Head A|"), std::string::npos);
  EXPECT_EQ(heads.find("Head C"), std::string::npos);
  ASSERT_TRUE(dlg->m_mapTapHeads.count("Head B"));
  Type(*dlg, "TappingHead", "Head B", 0);
  // Lengths are multiplied by 25.4: 0.1 in becomes 2.54 mm, 0.2 becomes 5.08 and 0.05 becomes
  // 1.27. The ratio has no unit and stays 1.5. The tolerance allows for rounding in the
  // conversion.
  EXPECT_NEAR(Value(*dlg, "Approach_Height").ToDouble(), 2.54, 1e-9);
  EXPECT_NEAR(Value(*dlg, "Retraction_Height").ToDouble(), 5.08, 1e-9);
  EXPECT_NEAR(Value(*dlg, "Extra_Depth").ToDouble(), 1.27, 1e-9);
  EXPECT_EQ(Value(*dlg, "Retraction_Ratio").ToDouble(), 1.5);
}

TEST_F(ValueRulesTest, ACommentOfAbsentShowsEmpty) {
  auto dlg = Open(false);
  dlg->m_CurTool = CCAMToolInfo();
  dlg->m_CurTool.DBTableName = "FLAT_END_MILL";
  // The text "Absent" stands for "no comment" in the data and must not appear in the field as if
  // someone had written it.
  Put(dlg->m_CurTool, "Comment", Variant("Absent"));
  dlg->ShowToolInfo();
  EXPECT_EQ(dlg->m_CommentEdit->toPlainText(), "");
}

// ---- layout, default button, help ---------------------------------------------------------

TEST_F(ToolStoreTest, AnchorsKeepControlsInPlaceAndTheSplitFollowsTheFactor) {
  auto dlg = Open(false);
  // The layout settles once the first tool's fields show.
  QCoreApplication::processEvents();
  const QRect ok = dlg->m_Ok->geometry(), tree = dlg->m_Tree->geometry();
  const QRect fav = dlg->m_FavoritesCheck->geometry();
  dlg->resize(dlg->size() + QSize(100, 60));
  QCoreApplication::processEvents();
  // With 100 more in width and 60 in height, OK follows the lower right corner, the favourites box
  // just the right edge, and the tree takes the whole gain in height.
  EXPECT_EQ(dlg->m_Ok->geometry().topLeft(), ok.topLeft() + QPoint(100, 60));
  EXPECT_EQ(dlg->m_FavoritesCheck->geometry().topLeft(), fav.topLeft() + QPoint(100, 0));
  EXPECT_EQ(dlg->m_Tree->geometry().height(), tree.height() + 60);
  const QWidget* label = common::FindControl(dlg.get(), selid::kListLabel);
  EXPECT_EQ(label->x(), dlg->m_List->x());
  dlg->SetDraggedSplitFactor(0.01f);
  // The factor is held between 0.1 and 0.9: 0.01 is raised to 0.1 and 0.97 cut to 0.9, so neither
  // side can be dragged shut. The profile keeps the limited value.
  EXPECT_FLOAT_EQ(static_cast<float>(obj_.Profile().GetSelToolDlgSplitFactor()), 0.1f);
  dlg->SetDraggedSplitFactor(0.97f);
  EXPECT_FLOAT_EQ(static_cast<float>(obj_.Profile().GetSelToolDlgSplitFactor()), 0.9f);
  EXPECT_EQ(label->x(), dlg->m_List->x());
  // At 0.9 the tree is the wider part, so the factor is the tree's share of the width.
  EXPECT_GT(dlg->m_Tree->width(), dlg->m_List->width());
}

TEST_F(ToolStoreTest, TheDefaultButtonFollowsTheSearchFieldsAndTheDescription) {
  auto dlg = Open(true);
  Pick(*dlg, "FLAT_END_MILL");
  QWidget* diameter = SearchField(*dlg, "Diameter");
  // The focus handlers are called directly, so this works without an active window. Inside a
  // search field Enter means Find; on leaving it the button goes back to OK.
  dlg->OnSearchFocus(diameter, true);
  EXPECT_EQ(dlg->DefaultButton(), dlg->m_Find);
  dlg->OnSearchFocus(diameter, false);
  EXPECT_EQ(dlg->DefaultButton(), dlg->m_Ok);
  dlg->OnFocusChanged(nullptr, dlg->m_DescriptionEdit);
  EXPECT_EQ(dlg->DefaultButton(), dlg->m_AddTool);
  // Enter in the description presses "&Add Tool ->".
  QTest::keyClick(dlg->m_DescriptionEdit, Qt::Key_Return);
  EXPECT_EQ(commands_.size(), 1u);

  // Without a list window there is nothing to add to, so the description keeps OK as the default
  // button.
  auto plain = Open(false);
  plain->OnFocusChanged(nullptr, plain->m_DescriptionEdit);
  EXPECT_EQ(plain->DefaultButton(), plain->m_Ok);
}

TEST_F(ToolStoreTest, TabAndArrowsMoveBetweenTreeSearchFieldsAndList) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  CWfcToolsList& list = *dlg->m_List;
  ASSERT_EQ(list.m_arrSearchCtrls.size(), 2u);
  // Hands a key event made on the stack straight to RouteKey. The result tells whether the list
  // used the key; false leaves it to the normal handling by Qt.
  auto press = [&](QWidget* from, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    return list.RouteKey(&e, from, dlg->m_Tree);
  };
  EXPECT_TRUE(press(dlg->m_Tree, Qt::Key_Tab));
  EXPECT_TRUE(press(list.m_arrSearchCtrls[1], Qt::Key_Tab));  // the last field: to the list
  EXPECT_TRUE(press(list.m_arrSearchCtrls[0], Qt::Key_Backtab, Qt::ShiftModifier));
  // Left in the first column and Right in the last have nowhere to go and are not used up. In
  // between the key moves the current column by one, here from 0 to 1.
  list.m_nCurColumn = 0;
  EXPECT_FALSE(press(&list, Qt::Key_Left));
  EXPECT_TRUE(press(&list, Qt::Key_Right));
  EXPECT_EQ(list.m_nCurColumn, 1);
  list.m_nCurColumn = list.ColumnCount() - 1;
  EXPECT_FALSE(press(&list, Qt::Key_Right));
  // A collapsed column's field is passed over.
  list.setColumnWidth(ColumnOf(*dlg, "Flutes_#"), 0);
  // The search fields take their width from the header's columns, so they must be laid out again
  // after the width is set to 0. A field narrower than five pixels counts as collapsed, and Tab
  // passes over it.
  list.HeaderEx()->UpdateCustomCtrlPos();
  QCoreApplication::processEvents();
  if (list.m_arrSearchCtrls[1]->width() < 5) {
    EXPECT_TRUE(press(list.m_arrSearchCtrls[0], Qt::Key_Tab));
  }
}

TEST_F(ToolStoreTest, F1AsksForTheToolStoreTopic) {
  auto dlg = Open(false);
  std::vector<std::pair<std::string, long>> asked;
  dlg->m_showHelp = [&](const std::string& topic, long context) {
    asked.emplace_back(topic, context);
  };
  QTest::keyClick(dlg.get(), Qt::Key_F1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_The_Tool_Store");
  EXPECT_EQ(asked[0].second, 52);
}

TEST_F(ToolStoreTest, LeavingStepoverByCloseDoesNotReadIt) {
  auto dlg = Open(false);
  dlg->m_StepoverEdit->setText("0.75");
  // Going to Close discards the typed text, so 0.75 must not reach the tool. Going to OK reads the
  // same text; the second call shows that the destination of the focus makes the difference.
  dlg->OnFocusChanged(dlg->m_StepoverEdit, dlg->m_Close);
  EXPECT_NE(dlg->m_CurTool.StepoverOffset, 0.75);
  dlg->OnFocusChanged(dlg->m_StepoverEdit, dlg->m_Ok);
  EXPECT_EQ(dlg->m_CurTool.StepoverOffset, 0.75);
}

// ---- the embedded feeds-and-speeds panel --------------------------------------------------

class EmbeddedPanelTest : public ToolStoreTest {
 protected:
  // The panel of the tool store on "O'Brien 6mm" (6 mm, 2 flutes, HSS) in a millimetre
  // drawing.
  std::unique_ptr<CSelToolDlg> OpenOnAlpha() {
    // Units, table and row are set before the dialog opens, because it takes them up while
    // opening. Row 2 is the 6 mm tool with two flutes on which the calculations below are based.
    SetUnits("mm");
    d_->Properties().Set("LinearUnitSystem", Variant(int32_t{2}));
    obj_.Profile().m_strLastToolTable = "FLAT_END_MILL";
    obj_.Profile().m_LastSelTool = 2;
    auto dlg = Open(false);
    return dlg;
  }
  // Replaces the text without running the panel's handler, so a test has to call the matching
  // handler itself, after this.
  static void Set(CWfcEmbFSCalcDlg& panel, int id, const QString& text) {
    panel.Edit(id)->setText(text);
  }
};

TEST_F(EmbeddedPanelTest, TheTemplateFollowsTheOperationAndAnUnknownOneGetsMilling) {
  const std::pair<const char*, int> cases[] = {
      {"End milling", 216}, {"Face milling", 216}, {"Drilling", 218}, {"Reaming", 218},
      {"Threading", 219},   {"Turning", 224},      {"Knurling", 216}};
  // An operation without a template of its own falls back to milling, so "Knurling" gives 216.
  for (const auto& [op, templ] : cases) EXPECT_EQ(CWfcEmbFSCalcDlg::TemplateOf(op), templ) << op;
  db_->primaryOps["TAP"] = "Threading";
  auto dlg = Open(false);
  Pick(*dlg, "TAP");
  ASSERT_NE(dlg->m_EmbCalc, nullptr);
  EXPECT_EQ(dlg->m_EmbCalc->m_nTemplate, 219);
  auto* keep = qobject_cast<QCheckBox*>(common::FindControl(dlg->m_EmbCalc, 227));
  // For threading the ratio box is ticked and locked: speed and feed must change together there.
  EXPECT_TRUE(keep->isChecked());
  EXPECT_FALSE(keep->isEnabled());
  Pick(*dlg, "FLAT_END_MILL");
  // The template changes with the table. The panel is read from the dialog again after each pick,
  // as it may be a new widget, and it must still carry the control id by which the dialog finds
  // it.
  EXPECT_EQ(dlg->m_EmbCalc->m_nTemplate, 216);
  EXPECT_EQ(common::GetControlId(dlg->m_EmbCalc), selid::kCalc);
}

TEST_F(EmbeddedPanelTest, AMillimetreDrawingRenamesTheUnitLabelsButNotTheChipLoad) {
  auto dlg = OpenOnAlpha();
  QStringList labels;
  for (auto* l : dlg->m_EmbCalc->findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("SMP&M"));
  EXPECT_TRUE(labels.contains("&XY MMPM"));
  EXPECT_TRUE(labels.contains("&Z MMPM"));
  EXPECT_TRUE(labels.contains("C&LPT"));
}

TEST_F(EmbeddedPanelTest, TypedSpindleSpeedAndXyFeedDeriveTheRest) {
  auto dlg = OpenOnAlpha();
  CWfcEmbFSCalcDlg& panel = *dlg->m_EmbCalc;
  ASSERT_EQ(dlg->m_CurTool.Name, "O'Brien 6mm");
  ASSERT_GT(panel.m_dChipLoad, 0);
  ASSERT_GT(dlg->m_CurTool.Speed, 0);
  const double chip = panel.m_dChipLoad;
  Set(panel, 209, "1000");
  panel.OnSpindleSpeed();
  // Feed is flutes times chip load times spindle speed, so with two flutes and 1000 turns it is
  // 2000 times the chip load.
  EXPECT_NEAR(panel.m_dXyFeed, 2 * chip * 1000, 1e-6);
  // Cutting speed in metres per minute is turns times circumference over 1000: 1000 * 3.14159 * 6
  // / 1000 = 18.84954. The tolerance is so narrow that the panel must use this short value of pi;
  // a more exact one would differ in the fifth decimal.
  EXPECT_NEAR(panel.m_dCuttingSpeed, 1000 * 3.14159 * 6 / 1000, 1e-9);
  EXPECT_EQ(dlg->m_CurTool.Speed, 1000);
  const double cs = panel.m_dCuttingSpeed;
  Set(panel, 210, "600");
  panel.OnXyFeed();
  EXPECT_NEAR(panel.m_dCuttingSpeed, cs, 1e-6);
  // A typed feed works the other way round: the spindle speed stays and the chip load follows. 600
  // over 2 * 1000 gives 0.3 per tooth, and the cutting speed does not change.
  EXPECT_NEAR(panel.m_dChipLoad, 600 / (2 * panel.m_dSpindleSpeed), 1e-9);
  EXPECT_EQ(dlg->m_CurTool.Feed, 600);
}

TEST_F(EmbeddedPanelTest, KeepRatioHoldsTheOverridesTogether) {
  auto dlg = OpenOnAlpha();
  CWfcEmbFSCalcDlg& panel = *dlg->m_EmbCalc;
  // Control 225 is the speed override and 222 the feed override. While the ratio is kept, a change
  // of one carries the other along, so 150 in the first also appears in the second.
  Set(panel, 225, "150");
  panel.OnSpeedPercent();
  EXPECT_EQ(panel.m_nFeedPercent, 150);
  EXPECT_EQ(panel.Edit(222)->text(), "150");
  auto* keep = qobject_cast<QCheckBox*>(common::FindControl(&panel, 227));
  keep->setChecked(false);
  panel.OnKeepRatio();
  // With the box off the two are independent: speed goes to 100 and feed to 120 without affecting
  // each other. Ticking it again freezes the present relation, 120 / 100 = 1.2, and does not
  // return to 1.
  Set(panel, 225, "100");
  panel.OnSpeedPercent();
  Set(panel, 222, "120");
  panel.OnFeedPercent();
  EXPECT_EQ(panel.m_nSpeedPercent, 100);
  keep->setChecked(true);
  panel.OnKeepRatio();
  EXPECT_DOUBLE_EQ(panel.m_dRatio, 1.2);
}

TEST_F(EmbeddedPanelTest, ValuesOverTheMachineLimitsAreCutWithAMessage) {
  auto dlg = OpenOnAlpha();
  CWfcEmbFSCalcDlg& panel = *dlg->m_EmbCalc;
  // The first bound limits the spindle speed; the other two are set high enough not to interfere.
  // The typed 1000 is cut to 800 and the user is told by a warning.
  obj_.FeedSpeedChecker().SetBounds(800, 100000, 100000);
  Set(panel, 209, "1000");
  panel.OnSpindleSpeed();
  EXPECT_EQ(panel.m_dSpindleSpeed, 800);
  ASSERT_FALSE(sink_->Boxes().empty());
  EXPECT_EQ(sink_->Boxes().back().request.icon, ui::Icon::Warning);
}

TEST_F(EmbeddedPanelTest, PercentsOutsideTheRangeAreRefused) {
  auto dlg = OpenOnAlpha();
  CWfcEmbFSCalcDlg& panel = *dlg->m_EmbCalc;
  for (const char* bad : {"6000", "0"}) {
    // The boxes are cleared for each value, so that each refusal is counted by itself. A refused
    // value is replaced by the last good one, 100, in the member and in the field.
    sink_->Clear();
    Set(panel, 225, bad);
    EXPECT_FALSE(panel.ReadControlsSafely());
    EXPECT_EQ(sink_->Boxes().size(), 1u);
    EXPECT_EQ(panel.m_nSpeedPercent, 100);
    EXPECT_EQ(panel.Edit(225)->text(), "100");
  }
  // The upper end itself is allowed: 5000 passes where 6000 did not.
  Set(panel, 225, "5000");
  EXPECT_TRUE(panel.ReadControlsSafely());
  EXPECT_EQ(panel.m_nSpeedPercent, 5000);
}

TEST_F(EmbeddedPanelTest, CancelWithAnInvalidEditClosesSilently) {
  auto dlg = OpenOnAlpha();
  // focusWidget() answers for the active window, so the dialog is made active before the focus is
  // set. The panel looks at the focus to decide whether an invalid value is worth a message.
  QApplication::setActiveWindow(dlg.get());
  CWfcEmbFSCalcDlg& panel = *dlg->m_EmbCalc;
  Set(panel, 225, "abc");
  dlg->m_Close->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), dlg->m_Close);
  // With the focus on Close the check passes in spite of "abc", so the click that follows meets no
  // message box and the dialog ends as rejected.
  EXPECT_TRUE(panel.ReadControlsSafely());
  QTest::mouseClick(dlg->m_Close, Qt::LeftButton);
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

// ---- tool tips over the tree --------------------------------------------------------------

class ToolTipTest : public ToolStoreTest {
 protected:
  ToolTipTest() {
    home_ = tmp_.path / "camhome";
    std::filesystem::create_directories(home_ / "ToolGeometry");
    // The old value is copied into a string at once, because the pointer from getenv may become
    // invalid with the setenv below. The variable belongs to the whole process, so the destructor
    // has to put it back for the tests that follow.
    const char* old = std::getenv("KCAM_HOME");
    if (old) oldHome_ = old;
    setenv("KCAM_HOME", home_.c_str(), 1);
  }
  ~ToolTipTest() override {
    if (oldHome_.empty())
      unsetenv("KCAM_HOME");
    else
      setenv("KCAM_HOME", oldHome_.c_str(), 1);
  }
  void Picture(const std::string& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(
        image.save(QString::fromStdString((home_ / "ToolGeometry" / name).string()), "BMP"));
  }
  // The tip's size for an item, with the m and title height of the same font.
  static QSize SizeFor(CSelToolDlg& dlg, QTreeWidgetItem* item, int& m, int& title) {
    // Text is measured on an image with the dialog's font, so the expected size follows the font
    // of the machine and needs no fixed pixel numbers. m is the width of a blank and serves as the
    // margin.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    p.setFont(dlg.font());
    m = p.fontMetrics().horizontalAdvance(' ');
    title =
        p.fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, item->text(0) + " :").height();
    // The item is set directly, without moving a pointer over the tree. EXPECT is used and not
    // ASSERT, because ASSERT does not compile in a function that returns a value.
    dlg.m_hoverItem = item;
    QSize size;
    EXPECT_TRUE(dlg.GetSize(&p, size));
    return size;
  }
  std::filesystem::path home_;
  std::string oldHome_;
};

TEST_F(ToolTipTest, TheSizeFollowsThePicturesAndAGroupListsItsTables) {
  Picture("FLAT_END_MILL_PHOTO.bmp", QSize(100, 80));
  Picture("FLAT_END_MILL.bmp", QSize(300, 200));
  Picture("TAP.bmp", QSize(60, 60));
  auto dlg = Open(false);
  int m = 0, title = 0;
  QSize both = SizeFor(*dlg, Item(*dlg, "FLAT_END_MILL"), m, title);
  // Two pictures take 120 pixels each and four margins; a single drawing takes 120 and five. The
  // files differ in size, 100 by 80 and 300 by 200, so the result shows that each is fitted into
  // the same square.
  EXPECT_EQ(both, QSize(4 * m + 240, title + 4 * m + 120));
  QSize drawing = SizeFor(*dlg, Item(*dlg, "TAP"), m, title);
  EXPECT_EQ(drawing, QSize(5 * m + 120, title + 4 * m + 120));
  QTreeWidgetItem* group = Item(*dlg, "End Mill");
  QSize lines = SizeFor(*dlg, group, m, title);
  EXPECT_EQ(lines.width(), 200);
  EXPECT_GT(lines.height(), title + 2 * m);
  // The picture draws without failing.
  QImage canvas(both, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&canvas);
  p.setFont(dlg->font());
  dlg->m_hoverItem = Item(*dlg, "FLAT_END_MILL");
  EXPECT_TRUE(dlg->Draw(&p, both));
  // A quarter of the width is m + 60 and the height is 2 * m + 60 from the bottom, which is the
  // middle of the left picture. The test pictures are plain blue, so that colour there proves the
  // picture was drawn.
  EXPECT_EQ(canvas.pixelColor(both.width() / 4, both.height() - 2 * m - 60), QColor(Qt::blue));
}

TEST_F(ToolTipTest, TheTipShowsAfterARestAndNotAgainOnTheSameItem) {
  auto dlg = Open(false);
  dlg->m_Tree->expandAll();
  QCoreApplication::processEvents();
  QTreeWidgetItem* first = dlg->m_Tree->topLevelItem(0);
  QTreeWidgetItem* second = dlg->m_Tree->topLevelItem(1);
  QPoint at;
  // The dialog asks this function for the pointer's position. It reads "at" at each call, so the
  // test moves the pointer by changing the variable.
  dlg->m_cursorPos = [&] { return at; };
  auto over = [&](QTreeWidgetItem* item) {
    at = dlg->m_Tree->viewport()->mapToGlobal(dlg->m_Tree->visualItemRect(item).center());
  };
  over(first);
  ASSERT_EQ(dlg->HitTestToolTree(), first);
  // The first tick just notes the item under the pointer; the tip appears when the second finds it
  // there still. The timers' handlers are called by hand, so the test does not wait for real time.
  dlg->OnHoverTick();
  EXPECT_FALSE(common::AdvancedToolTip_IsVisible());
  dlg->OnHoverTick();
  EXPECT_TRUE(common::AdvancedToolTip_IsVisible());
  EXPECT_TRUE(dlg->m_hideTimer.isActive());
  EXPECT_EQ(dlg->m_hideTimer.interval(), 2500);
  // Another item takes the tip at once.
  over(second);
  dlg->OnHoverTick();
  EXPECT_TRUE(common::AdvancedToolTip_IsVisible());
  EXPECT_EQ(dlg->m_shownItem, second);
  dlg->OnHideTick();
  EXPECT_FALSE(common::AdvancedToolTip_IsVisible());
  // After hiding, resting on the same item does not bring the tip back, because it is remembered
  // as shown. Moving to another item ends that.
  dlg->OnHoverTick();
  dlg->OnHoverTick();
  EXPECT_FALSE(common::AdvancedToolTip_IsVisible());
  // Elsewhere and back: it comes again.
  over(first);
  dlg->OnHoverTick();
  dlg->OnHoverTick();
  EXPECT_TRUE(common::AdvancedToolTip_IsVisible());
  // Unchecking "Tooltip" leaves the tip until its time is up, and is remembered.
  dlg->m_TooltipCheck->setChecked(false);
  // Turning the option off stops the watching for new items but does not take away a tip already
  // shown; that is left to the hide tick below.
  dlg->OnTooltipOption(false);
  EXPECT_FALSE(dlg->m_hoverTimer.isActive());
  EXPECT_TRUE(common::AdvancedToolTip_IsVisible());
  // Starts at -1, so the 0 checked afterwards must have come from the profile.
  int32_t stored = -1;
  ASSERT_TRUE(obj_.Profile().LoadTooltipOption(stored));
  EXPECT_EQ(stored, 0);
  dlg->OnHideTick();
  EXPECT_FALSE(common::AdvancedToolTip_IsVisible());
}

// ---- export and import --------------------------------------------------------------------

class ExportImportTest : public ToolStoreTest {
 protected:
  ExportImportTest() {
    out_ = tmp_.path / "out";
    std::filesystem::create_directories(out_);
  }
  std::unique_ptr<CSelToolDlg> OpenAt(std::tm when) {
    auto dlg = Open(false);
    dlg->m_localTime = [when] { return when; };
    // The lambda reads folder_ when it is called, so a test can change the answer between two
    // commands without setting the hook again.
    dlg->m_askFolder = [this](const std::string&) { return folder_; };
    return dlg;
  }
  static std::vector<std::string> Files(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path out_;
  std::string folder_;
  std::shared_ptr<ui::RecordingFileDialogs> files_ = std::make_shared<ui::RecordingFileDialogs>();
  // Built from files_, so it has to be declared after it. Save and open dialogs go to the
  // recording object, which gives the queued answers.
  ui::ScopedFileDialogs scopedFiles_{files_};
};

TEST_F(ExportImportTest, ExportAllTwiceWithinASecondMakesTwoFolders) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  // tm_mon counts from 0 and tm_year from 1900, so 2 becomes the "03" in the folder name. The
  // clock is fixed, which makes both exports ask for the same name; the second gets "_2" added
  // instead of writing into the first.
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  folder_ = out_.string();
  auto dlg = OpenAt(when);
  dlg->RunCommand(selid::kCmdExportAll);
  dlg->RunCommand(selid::kCmdExportAll);
  EXPECT_EQ(Files(out_), std::vector<std::string>(
                             {"WFCTools_2026_03_05_14_07_09", "WFCTools_2026_03_05_14_07_09_2"}));
  const std::vector<std::string> tables = {"DRILL.tdb", "FLAT_END_MILL.tdb", "TAP.tdb",
                                           "TAPPING_HEAD.tdb"};
  EXPECT_EQ(Files(out_ / "WFCTools_2026_03_05_14_07_09"), tables);
  EXPECT_EQ(Files(out_ / "WFCTools_2026_03_05_14_07_09_2"), tables);
  EXPECT_TRUE(sink_->Boxes().empty());

  // A folder that cannot be made is reported.
  std::ofstream(out_ / "plain") << "x";
  // The target is now an ordinary file, under which no folder can be created. This makes the
  // failure certain without depending on access rights.
  folder_ = (out_ / "plain").string();
  dlg->OnExportAllTables();
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_NE(sink_->Boxes()[0].request.text.find("cannot be made"), std::string::npos);
}

TEST_F(ExportImportTest, ATableGoesWhereTheDialogChoseAndComesBackWithAReport) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  const auto target = out_ / "sub" / "mills.tdb";
  std::filesystem::create_directories(target.parent_path());
  files_->QueueAnswer(target.string());
  dlg->RunCommand(selid::kCmdExportTable);
  ASSERT_EQ(files_->Requests().size(), 1u);
  EXPECT_EQ(files_->Requests()[0].initialName, "FLAT_END_MILL");
  EXPECT_EQ(files_->Requests()[0].title, "Export Table As");
  EXPECT_TRUE(std::filesystem::exists(target));
  // The file must lie where the dialog said and not also in the working directory under its bare
  // name.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "mills.tdb"));

  dlg->m_ConfirmCheck->setChecked(false);
  dlg->m_List->SelectRow(1);
  // Deleting one of the four tools leaves something for the import to restore. The exported file
  // has all four, so the report counts 1 added and 3 duplicates, and the list is back at four
  // rows.
  dlg->OnDeleteTool();
  ASSERT_EQ(dlg->m_List->topLevelItemCount(), 3);
  files_->QueueAnswer(target.string());
  dlg->RunCommand(selid::kCmdImportTable);
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), 4);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text.rfind("FLAT_END_MILL: 1 tools added, 3 duplicates", 0),
            0u)
      << sink_->Boxes()[0].request.text;
}

TEST_F(ExportImportTest, AFailedExportNamesTheFile) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  // A file cannot go under a file.
  std::ofstream(out_ / "plain") << "x";
  const auto target = out_ / "plain" / "mills.tdb";
  files_->QueueAnswer(target.string());
  dlg->RunCommand(selid::kCmdExportTable);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  // The message has to name both the file and the table, so that the user knows what failed and
  // where.
  EXPECT_NE(sink_->Boxes()[0].request.text.find(target.string()), std::string::npos)
      << sink_->Boxes()[0].request.text;
  EXPECT_NE(sink_->Boxes()[0].request.text.find("FLAT_END_MILL"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(ExportImportTest, FolderImportRefreshesAndShowsTheCounts) {
  auto dlg = Open(false);
  Pick(*dlg, "FLAT_END_MILL");
  files_->QueueAnswer((out_ / "FLAT_END_MILL.tdb").string());
  dlg->OnExportTable();
  // A file that is no table lies beside the good one. The import must report it by name and still
  // bring in the good one, which restores the deleted tool.
  std::ofstream(out_ / "broken.tdb") << "not a table\n";
  dlg->m_ConfirmCheck->setChecked(false);
  dlg->OnDeleteTool();
  folder_ = out_.string();
  dlg->m_askFolder = [this](const std::string&) { return folder_; };
  dlg->RunCommand(selid::kCmdImportFolder);
  EXPECT_EQ(dlg->m_List->topLevelItemCount(), 4);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  const std::string text = sink_->Boxes()[0].request.text;
  EXPECT_NE(text.find("FLAT_END_MILL: 1 tools added"), std::string::npos) << text;
  EXPECT_NE(text.find("broken.tdb"), std::string::npos) << text;
}

TEST_F(ExportImportTest, ExportSelectedWithoutASelectionOpensNoDialog) {
  auto dlg = Open(false);
  // Leaves the tree without a selected table, so the export has nothing to write and must stop
  // before it asks for a file name.
  dlg->ResetToolTree();
  dlg->OnExportTable();
  EXPECT_TRUE(files_->Requests().empty());
}

// ---- a new user's first tool, on the shipped database -------------------------------------

class WalkthroughTest : public testing::JobAndDbTest {
 protected:
  // Uses the shipped tables in place of the fixture's, copied into the temporary directory, and
  // the plain database class without overrides. It checks what a user gets from the delivered
  // data.
  WalkthroughTest() {
    App();
    jobstore::RegisterNcJobStore();
    shipped_ =
        nctooldb::testing::PathsIn(tmp_.path / "shipped", nctooldb::testing::ShippedSources());
    db_ = std::make_shared<nctooldb::NcToolDbObj>(shipped_);
    db_->OpenDefaultDataBase();
  }
  nctooldb::ToolDbPaths shipped_;
  std::shared_ptr<nctooldb::NcToolDbObj> db_;
};

TEST_F(WalkthroughTest, PickSearchAddAndOkGiveTheJobAToolWithCuttingData) {
  // The calculator creates its database by ProgID and not through obj, so the same shipped files
  // have to be registered here. Otherwise it would lack the cutting data the final checks ask for.
  com::ObjectFactory::ScopedRegistration server(
      nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
      [p = shipped_] { return std::make_shared<nctooldb::NcToolDbObj>(p); });
  ncfeedcalc::RegisterNcFeedCalc();
  CNcToolDbUiObj obj;
  obj.SetNcToolDb(db_);
  SetUnits("mm");
  d_->Properties().Set("LinearUnitSystem", Variant(int32_t{2}));
  AddPart();
  auto toolSet = AddToolSet();
  jobstore::CAMToolPtr tool = NewTool(3, "", 1.0);
  // This window lives on the stack, so the dialog must have released it from the popup by the time
  // it closes; a parent would try to delete it.
  QListWidget listWindow;
  int applied = 0;
  const WindowHandle handle =
      RegisterToolSetListWindow(&listWindow, [&](int32_t command, const auto& t) {
        // Only an applied tool is counted and added to the tool set. The callback uses references
        // to locals, so it is unregistered before the function ends.
        if (command != kCmdToolApplied) return;
        ++applied;
        toolSet->AddTool(t);
      });
  auto previous = InstallToolStoreDialog();
  bool walked = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<CSelToolDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    // 1. "Flat End Mill".
    ASSERT_TRUE(testing::SelectTable(*dlg, "FLAT_END_MILL"));
    ASSERT_GT(dlg->m_List->topLevelItemCount(), 1);
    // 2. Diameter 10 and Enter.
    ASSERT_TRUE(testing::Search(*dlg, "Diameter", "10"));
    // 3. A tool, added.
    testing::AddFirstTool(*dlg);
    EXPECT_EQ(applied, 1);
    // 4. Feed override 80, OK.
    ASSERT_NE(dlg->m_EmbCalc, nullptr);
    // The override is changed after the tool was added. OK still sends no second command, which
    // the final count of one confirms.
    dlg->m_EmbCalc->Edit(222)->setText("80");
    dlg->m_EmbCalc->OnFeedPercent();
    EXPECT_EQ(dlg->m_EmbCalc->m_nFeedPercent, 80);
    QTest::mouseClick(dlg->m_Ok, Qt::LeftButton);
    // Set as the last step. An ASSERT that fails earlier leaves the lambda without it, and the
    // check after the dialog then stops the test.
    walked = true;
  });
  obj.RunToolSelection(toolSet, tool, handle, 0, nullptr, -1, -1, -1, -1, -1, -1, -1, nullptr, -1);
  SetToolSelectionRunner(previous);
  UnregisterToolSetListWindow(handle);
  ASSERT_TRUE(walked);
  EXPECT_EQ(applied, 1);

  // Run on the tool in memory and again on the one read from the saved drawing, so the same values
  // must survive the file.
  auto check = [](const jobstore::CAMToolPtr& t) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPropByName("CAM_ToolSubType").ToString(), "Flat End Mill");
    EXPECT_EQ(t->GetPropByName("Diameter").ToDouble(), 10.0);
    EXPECT_EQ(t->GetPropByName("Measure").ToString(), "mm");
    EXPECT_GT(t->GetPropByName("Speed").ToDouble(), 0);
    EXPECT_GT(t->GetPropByName("Feed").ToDouble(), 0);
    EXPECT_GT(t->GetPropByName("CAM_ToolCuttingSpeed").ToDouble(), 0);
  };
  check(tool);
  const auto path = tmp_.path / "walk.kcd";
  d_->Save(path);
  app_->OpenDrawing(path);
  auto reopened = NewStore()->GetToolSet();
  // The set holds three tools after reopening; the added one is the last, at index 2.
  ASSERT_EQ(reopened->ToolCount(), 3);
  check(reopened->GetToolByInd(2));
}

}  // namespace
}  // namespace nctooldbui
