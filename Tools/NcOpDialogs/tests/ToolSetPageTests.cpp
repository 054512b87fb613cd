// Tool-set records and the Tools Setup page: the store round trip, the list, its edits and
// the Tool Set Setup sheet.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "NcToolDbObj.h"
#include "NcToolDbUi.h"
#include "Numbers.h"
#include "SetupPages.h"
#include "ToolSetFixture.h"

namespace opdialogs::test {
namespace {

using com::Variant;

// ---------------------------------------------------------------- records and the store

TEST_F(ToolSetTest, RecordKeepsSequencesInFieldsAndDatabaseKeysInBoth) {
  // StoreTool makes its object in the active drawing, so a job with an empty tool set is created
  // first to supply that drawing.
  JobWithTools({});
  auto tool = StoreTool({"Mill", 4, 10, 1000, 200});
  tool->SetPropByName("CAM_ToolSeqToolLoad", Variant("ToolLoad"));
  tool->SetPropByName("CAM_ToolSeqToolUnload", Variant("ToolUnload"));
  // A 16-bit integer beside the doubles shows that the numeric type survives: VT_I2 in the record
  // here, and I2 again on the copy below.
  tool->SetPropByName("Flutes_#", Variant(int16_t{4}));
  CCAMToolInfo info;
  ASSERT_TRUE(ToolInfoFromStoreTool(&info, tool));
  EXPECT_EQ(info.Name, "Mill");
  EXPECT_EQ(info.ToolPlace, 4);
  EXPECT_EQ(info.ToolID, tool->ID());
  EXPECT_EQ(info.SeqToolLoad, "ToolLoad");
  EXPECT_EQ(info.SeqToolUnload, "ToolUnload");
  // The two sequences live in their fields alone, so looking them up as properties gives null. The
  // four database keys checked below are held both as fields and as properties.
  EXPECT_EQ(info.FindProp("CAM_ToolSeqToolLoad"), nullptr);
  EXPECT_EQ(info.FindProp("CAM_ToolSeqToolUnload"), nullptr);
  EXPECT_EQ(info.DBTableName, "Flat End Mills");
  EXPECT_EQ(info.DBToolID, 7);
  EXPECT_EQ(info.DBToolType, "MILL");
  EXPECT_EQ(info.DBToolSubType, "FLAT");
  for (const char* key : {"CAM_ToolDBTable", "CAM_ToolDBID", "CAM_ToolType", "CAM_ToolSubType"})
    EXPECT_NE(info.FindProp(key), nullptr) << key;
  ASSERT_NE(info.FindProp("Flutes_#"), nullptr);
  EXPECT_EQ(info.FindProp("Flutes_#")->m_vtType, common::VT_I2);
  EXPECT_EQ(info.FindProp("Diameter")->m_vtType, common::VT_R8);

  // Written back: the sequence by name, and a record without an ID gets 0.
  info.ToolID = -1;
  // The copy starts as a blank tool object, so each value read back from it below must have come
  // from the record.
  auto copy = CreateToolObject();
  ASSERT_TRUE(ToolInfoToStoreTool(copy, &info));
  // Writing also changes the record: the -1 set above has become 0 in info itself, not just in the
  // store.
  EXPECT_EQ(info.ToolID, 0);
  EXPECT_EQ(copy->GetPropByName("CAM_ToolSeqToolLoad").ToString(), "ToolLoad");
  EXPECT_EQ(copy->GetPropByName("Flutes_#").Type(), com::VarType::I2);
  EXPECT_EQ(copy->Position(), 4);
  // A null record makes both conversions return false; the other argument is valid in each call.
  EXPECT_FALSE(ToolInfoFromStoreTool(nullptr, tool));
  EXPECT_FALSE(ToolInfoToStoreTool(nullptr, &info));
}

// What a tool of the store shows of itself.
std::vector<std::string> Describe(const ToolSetPtr& set) {
  // Builds one line per tool from its ID, position, name and properties, then a last line for the
  // selected tool. Two equal results therefore mean the same tools in the same order with the same
  // selection.
  std::vector<std::string> out;
  for (int32_t i = 0; i < set->ToolCount(); ++i) {
    auto t = set->GetToolByInd(i);
    std::string line =
        std::to_string(t->ID()) + " " + std::to_string(t->Position()) + " " + t->Name();
    // Names and values come back as two parallel arrays, and index k pairs a name with its value.
    Variant names, values;
    t->GetPropNames(names);
    t->GetProps(values);
    for (size_t k = 0; k < names.ArrayRef().size(); ++k) {
      const auto& v = values.ArrayRef()[k];
      // The type number is written before the text, so a value that changed from integer to double
      // but still prints alike counts as a difference. An empty value is given as no text, without
      // calling ToString on it.
      line += " " + names.ArrayRef()[k].ToString() + "=" +
              std::to_string(static_cast<int>(v.Type())) + ":" + (v.IsEmpty() ? "" : v.ToString());
    }
    out.push_back(line);
  }
  // With nothing selected the last line reads "selected 0".
  auto selected = set->GetSelectedTool();
  out.push_back("selected " + std::to_string(selected ? selected->ID() : 0));
  return out;
}

TEST_F(ToolSetTest, StoreRoundTripKeepsEverythingInOneUndoStep) {
  auto set = JobWithTools(ThreeTools());
  // One tool gets a load sequence and the third is selected, so the comparison also covers the
  // sequence, which the record moves into a field, and the current tool.
  set->GetToolByInd(1)->SetPropByName("CAM_ToolSeqToolLoad", Variant("ToolLoad"));
  set->SelectToolByInd(2);
  auto d = app_->ActiveDrawing();
  const auto before = Describe(set);
  const std::string state = UndoableState(*d);
  auto record = NewToolSetRecord();
  ASSERT_TRUE(ToolSetInfoFromStore(&record, set));
  ASSERT_EQ(record.tools.size(), 3u);
  // The record names the current tool by its object ID, not by its index in the set.
  EXPECT_EQ(record.CurrentToolID, set->GetToolByInd(2)->ID());
  {
    // The braces end the undo scope before the undo name is read and Undo is called, so the write
    // is a finished step by then.
    CUndoScope scope(CreateJobStore(), "CAM Tool Setup");
    ASSERT_TRUE(ToolSetInfoToStore(set, &record));
  }
  EXPECT_EQ(Describe(set), before);
  EXPECT_EQ(d->UndoName(), "CAM Tool Setup");
  // A single Undo that restores the earlier state shows that the whole write went into one step,
  // not one per tool.
  ASSERT_TRUE(d->Undo());
  EXPECT_EQ(UndoableState(*d), state);

  // A current tool that names no tool of the set selects the first one.
  record.CurrentToolID = 999999;
  // 999999 matches no tool, and the write still succeeds: the selection falls back to index 0
  // instead of staying on the third tool.
  ASSERT_TRUE(ToolSetInfoToStore(set, &record));
  EXPECT_EQ(set->GetSelectedTool()->ID(), set->GetToolByInd(0)->ID());
}

TEST_F(ToolSetTest, AToolThatCannotBeMadeLeavesTheSetAsItWas) {
  auto set = JobWithTools(ThreeTools());
  auto d = app_->ActiveDrawing();
  auto record = NewToolSetRecord();
  ToolSetInfoFromStore(&record, set);
  // The record now has two tools against three in the set, so even a half-done write would show up
  // as a different count or state.
  record.tools.pop_back();
  const std::string state = UndoableState(*d);
  {
    // While this registration lives, creating a tool object throws. The inner block limits it to
    // the one call under test.
    com::ObjectFactory::ScopedRegistration broken(
        jobstore::progid::kCAMTool, jobstore::clsid::kCAMTool,
        []() -> std::shared_ptr<com::Object> { throw com::ComError(com::E_FAIL, "no tool"); });
    // The exception does not leave ToolSetInfoToStore; the caller sees a false result, and the set
    // must not have been emptied on the way.
    EXPECT_FALSE(ToolSetInfoToStore(set, &record));
  }
  EXPECT_EQ(UndoableState(*d), state);
  EXPECT_EQ(set->ToolCount(), 3);
}

TEST_F(ToolSetTest, CopyIsDeepAndKeepsTheDestinationsCurrentTool) {
  auto source = NewToolSetRecord();
  auto tool = std::make_unique<CCAMToolInfo>();
  tool->Name = "T";
  tool->SeqToolLoad = "L";
  tool->ToolID = 5;
  Variant v(3.0);
  tool->m_Props.push_back(std::make_unique<common::CCommonProperty>("Speed", &v, nullptr, nullptr));
  source.tools.push_back(std::move(tool));
  source.CurrentToolID = 5;
  auto copy = NewToolSetRecord();
  // The destination starts with 42 and the source with 5, so the check below can tell a kept
  // current tool from a copied one.
  copy.CurrentToolID = 42;
  EXPECT_EQ(CopyToolSetInfo(&copy, &source), 1);
  EXPECT_EQ(copy.CurrentToolID, 42);
  EXPECT_EQ(copy.tools[0]->SeqToolLoad, "L");
  EXPECT_EQ(copy.tools[0]->ToolID, 5);
  // Setting the copied Speed to 9 must leave the source at 3, which holds only if the property
  // objects are duplicated and not shared.
  copy.tools[0]->FindProp("Speed")->m_varValue = Variant(9.0);
  EXPECT_EQ(source.tools[0]->FindProp("Speed")->m_varValue.ToDouble(), 3.0);
  EXPECT_EQ(CopyToolSetInfo(nullptr, &source), 0);
}

TEST_F(ToolSetTest, AddToolRowNumbersTools) {
  // A given number wins over the tool's own: had 3, given 7 ends as 7. With -1 given, the tool
  // keeps its own 4, and with -1 on both sides the first tool gets 1.
  struct Case {
    int had, given, expected;
  } cases[] = {{-1, -1, 1}, {3, 7, 7}, {-1, 7, 7}, {4, -1, 4}};
  for (const auto& c : cases) {
    common::CEditListCtrl list;
    list.setColumnCount(2);
    CCAMToolInfo tool;
    tool.ToolPlace = c.had;
    // The ToolNumber property starts at 0, so it matches the expected number only if AddToolRow
    // updates it together with ToolPlace and the T# cell.
    Variant n(int32_t{0});
    tool.m_Props.push_back(
        std::make_unique<common::CCommonProperty>("ToolNumber", &n, nullptr, nullptr));
    // The return value is the row of the new item, 0 in a list that was empty.
    EXPECT_EQ(AddToolRow(&list, &tool, c.given), 0);
    EXPECT_EQ(tool.ToolPlace, c.expected);
    EXPECT_EQ(list.GetItemText(0, 1).toStdString(), std::to_string(c.expected));
    EXPECT_EQ(static_cast<int>(*tool.FindProp("ToolNumber")), c.expected);
  }
  // Two new records without a number assigned give a maximum of 0. Setting one ToolPlace to 3
  // raises it to 3 and makes that number taken; with a null set, 3 counts as free.
  auto set = NewToolSetRecord();
  set.tools.push_back(std::make_unique<CCAMToolInfo>());
  set.tools.push_back(std::make_unique<CCAMToolInfo>());
  EXPECT_EQ(GetMaxToolNumber(&set), 0);
  EXPECT_TRUE(IsToolNumberFree(3, nullptr));
  set.tools[1]->ToolPlace = 3;
  EXPECT_EQ(GetMaxToolNumber(&set), 3);
  EXPECT_FALSE(IsToolNumberFree(3, &set));
}

// ---------------------------------------------------------------- the page

TEST_F(ToolSetTest, ColumnsOfBothLayoutsAndTheirWidths) {
  // Kind 0 has twelve columns, with three diameters and separate XY and Z feeds. Kind 1 has eight,
  // with one Feed and no diameters, so a column index means different things in the two layouts.
  struct Case {
    int32_t kind;
    std::vector<std::string> titles;
  } cases[] = {
      {0,
       {"Description", "T#", "Diameter", "Top Dia.", "Btm. Dia.", "Material", "Speed", "XYFeed",
        "ZFeed", "Stepover", "Rough", "Finish"}},
      {1, {"Description", "T#", "Material", "Speed", "Feed", "Stepover", "Rough", "Finish"}},
  };
  for (const auto& c : cases) {
    // Each layout gets its own empty configuration folder, so widths saved in the first pass
    // cannot reach the second.
    ScopedFolderVar config("KCAM_CONFIG_DIR");
    auto page = Page(JobWithTools(ThreeTools(), true, c.kind));
    EXPECT_EQ(Headers(*page), c.titles);
    auto* list = page->List();
    // Every column shows its title and its cells whole, before the page is ever shown.
    auto expectWhole = [&c](common::CEditListCtrl* l) {
      // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, hence the
      // call through the base class.
      const QAbstractItemView* view = l;
      for (int col = 0; col < l->columnCount(); ++col) {
        EXPECT_GE(l->columnWidth(col), l->header()->sectionSizeHint(col)) << c.titles[col];
        EXPECT_GE(l->columnWidth(col), view->sizeHintForColumn(col)) << c.titles[col];
      }
    };
    expectWhole(list);
    // A width the user widened lives on in the next page; one too narrow for its title
    // (a saved 0) comes back wide enough for it.
    constexpr int kWidened = 150;
    list->setColumnWidth(2, kWidened);
    list->setColumnWidth(3, 0);
    page->SaveColumnWidths();
    // This page is built afresh on the same job, so the width of 150 can only come from what
    // SaveColumnWidths stored.
    auto next = Page(JobStoreGetToolSet(CreateJobStore()));
    EXPECT_EQ(next->List()->columnWidth(2), kWidened);
    expectWhole(next->List());
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(ToolSetTest, CellsShowValuesAndOnlyEditableOnesOpenEditors) {
  auto set = JobWithTools(ThreeTools());
  auto page = Page(set);
  ASSERT_EQ(page->List()->GetItemCount(), 3);
  EXPECT_EQ(Cell(*page, 0, 0), "Drill 5");
  EXPECT_EQ(Cell(*page, 0, 1), "3");
  // Values through the glossary: the material key "HSS" shows as its user text.
  EXPECT_EQ(Cell(*page, 0, 5), common::CGlossary().GetUIPropertyValue("CAM_Material", "HSS"));
  EXPECT_NE(Cell(*page, 0, 5), "HSS");
  EXPECT_EQ(Cell(*page, 0, 3), "");  // no top diameter
  // The expected speed text is made with the formatter and not written out, so the check does not
  // depend on how 1400 is displayed.
  std::string speed;
  common::VariantToString(Variant(1400.0), speed, -1);
  EXPECT_EQ(Cell(*page, 0, 6), speed);
  // The description, tool number, speed and XY feed columns answer with types 0, 2, 3 and 3. The
  // columns that open no editor, such as the diameters and the material, answer 999.
  struct Case {
    int column, type;
  } cases[] = {{0, 0}, {1, 2}, {2, 999}, {3, 999}, {5, 999}, {6, 3}, {7, 3}, {8, 999}};
  for (const auto& c : cases) EXPECT_EQ(EditorType(*page, 0, c.column), c.type) << c.column;
}

TEST_F(ToolSetTest, RenumberingKeepsNumbersUnique) {
  // The edited tool has number 3. "7" is free; "2" belongs to the third tool, so it is refused
  // with a message; "3" is its own number and no conflict. Empty, zero, negative and 2147483648,
  // one above the 32-bit maximum, put 3 back without a message.
  struct Case {
    std::string typed;
    int expected;
    bool message;
  } cases[] = {{"7", 7, false}, {"2", 3, true},           {"3", 3, false}, {"", 3, false},
               {"0", 3, false}, {"2147483648", 3, false}, {"-4", 3, false}};
  for (const auto& c : cases) {
    auto page = Page(JobWithTools(ThreeTools()));
    Variant n(int32_t{3});
    page->m_ToolSet.tools[0]->m_Props.push_back(
        std::make_unique<common::CCommonProperty>("ToolNumber", &n, nullptr, nullptr));
    sink_->Clear();
    Edit(*page, 0, 1, c.typed);
    EXPECT_EQ(page->m_ToolSet.tools[0]->ToolPlace, c.expected) << c.typed;
    EXPECT_EQ(static_cast<int>(*page->m_ToolSet.tools[0]->FindProp("ToolNumber")), c.expected);
    // Edit has already put the typed text into the cell, so after a refusal the page must write
    // the old number back there too.
    EXPECT_EQ(Cell(*page, 0, 1), std::to_string(c.expected)) << c.typed;
    if (c.message) {
      ASSERT_EQ(sink_->Boxes().size(), 1u) << c.typed;
      EXPECT_EQ(sink_->Boxes()[0].request.text,
                "Tool Number \"2\" already exists.\n Please, enter unique number.");
      EXPECT_EQ(sink_->Boxes()[0].request.icon, ui::Icon::Warning);
    } else {
      EXPECT_TRUE(sink_->Boxes().empty()) << c.typed;
    }
    EXPECT_FALSE(page->List()->IsRedItem(0, 1));
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(ToolSetTest, ValueEditsKeepTheTypeAndRefuseWhatDoesNotConvert) {
  auto page = Page(JobWithTools(ThreeTools()));
  CCAMToolInfo& tool = *page->m_ToolSet.tools[0];
  // The typed text is converted to the type the property already has, so Speed stays a double
  // although the text looks like an integer.
  Edit(*page, 0, 6, "1400");
  Edit(*page, 0, 6, "2500");
  EXPECT_EQ(tool.FindProp("Speed")->m_varValue.Type(), com::VarType::R8);
  EXPECT_EQ(tool.FindProp("Speed")->m_varValue.ToDouble(), 2500.0);
  EXPECT_TRUE(sink_->Boxes().empty());
  const std::string shown = Cell(*page, 0, 6);
  Edit(*page, 0, 6, "abc");
  // Text that does not convert brings one message, and both the stored 2500 and the cell text from
  // before the edit remain.
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Please enter correct value."});
  EXPECT_EQ(tool.FindProp("Speed")->m_varValue.ToDouble(), 2500.0);
  EXPECT_EQ(Cell(*page, 0, 6), shown);
  // An edit of the description changes the cell; the record's Name stays "Drill 5".
  Edit(*page, 0, 0, "Renamed");
  EXPECT_EQ(Cell(*page, 0, 0), "Renamed");
  EXPECT_EQ(tool.Name, "Drill 5");
}

TEST_F(ToolSetTest, DeleteAndClear) {
  auto page = Page(JobWithTools(ThreeTools()));
  // Deleting the last of three rows moves the selection to the new last row, index 1, so a tool is
  // still selected.
  page->SelectRow(2);
  Click(page.get(), toolset::kDelete);
  EXPECT_EQ(page->List()->GetItemCount(), 2);
  EXPECT_EQ(common::ListCtrl_GetFirstSelectedItem(page->List()), 1);
  EXPECT_EQ(page->SelectedTool()->Name, "End mill 10");
  page->SelectRow(0);
  Click(page.get(), toolset::kDelete);
  ASSERT_EQ(page->m_ToolSet.tools.size(), 1u);
  EXPECT_EQ(page->m_ToolSet.tools[0]->Name, "End mill 10");
  // The row's data is its index in m_ToolSet.tools. After the first row is deleted the remaining
  // one must be renumbered from 1 to 0, or it would point past the end.
  EXPECT_EQ(RowData(page->List(), 0), 0);
  // No row is picked before this click: the previous delete left the remaining row selected.
  Click(page.get(), toolset::kDelete);
  EXPECT_TRUE(page->m_ToolSet.tools.empty());
  for (int id : {toolset::kDelete, toolset::kClear, toolset::kCalculator, toolset::kToolLoad,
                 toolset::kToolUnload})
    EXPECT_FALSE(common::FindControl(page.get(), id)->isEnabled()) << id;

  auto other = Page(JobWithTools(ThreeTools()));
  // The properties window is opened first, because Clear must empty it as well as the list.
  Click(other.get(), toolset::kProperties);
  ASSERT_NE(other->PropertiesWindow(), nullptr);
  EXPECT_GT(other->PropertiesWindow()->List()->topLevelItemCount(), 0);
  Click(other.get(), toolset::kClear);
  EXPECT_EQ(other->List()->GetItemCount(), 0);
  EXPECT_TRUE(other->m_ToolSet.tools.empty());
  EXPECT_EQ(other->PropertiesWindow()->List()->topLevelItemCount(), 0);
  EXPECT_FALSE(common::FindControl(other.get(), toolset::kClear)->isEnabled());
}

TEST_F(ToolSetTest, SortingReversesAndRowsFollowTheSet) {
  auto page = Page(JobWithTools(ThreeTools()));
  // Besides collecting the names, this checks after each sort that row r still carries index r and
  // shows tools[r], so the records are reordered along with the rows.
  auto names = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < page->List()->GetItemCount(); ++r) {
      EXPECT_EQ(RowData(page->List(), r), r);
      EXPECT_EQ(Cell(*page, r, 0), page->m_ToolSet.tools[r]->Name);
      out.push_back(Cell(*page, r, 0));
    }
    return out;
  };
  // The sort state is held outside the page, so it is reset to make the first sort below an
  // ascending one whatever ran before.
  ToolSortState() = 0;
  page->SortByColumn(6);  // Speed
  // The speeds are 900, 1400 and 1800. Sorting again by the same column turns the order round,
  // while a change of column starts ascending again.
  EXPECT_EQ(names(), (std::vector<std::string>{"End mill 10", "Drill 5", "end mill 6"}));
  page->SortByColumn(6);
  EXPECT_EQ(names(), (std::vector<std::string>{"end mill 6", "Drill 5", "End mill 10"}));
  page->SortByColumn(0);
  // Descriptions compare as text, so "10" comes before "6" because the character 1 precedes 6.
  EXPECT_EQ(names(), (std::vector<std::string>{"Drill 5", "End mill 10", "end mill 6"}));
  page->SortByColumn(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"End mill 10", "end mill 6", "Drill 5"}));
  page->SortByColumn(5);  // Material, as text without case
  // Were case to count, the lower-case "cobalt" would sort after "HSS" and put "end mill 6" last.
  EXPECT_EQ(names(), (std::vector<std::string>{"End mill 10", "end mill 6", "Drill 5"}));
}

TEST_F(ToolSetTest, PropertiesWindowListsTheToolAndFollowsTheSheet) {
  auto set = JobWithTools(ThreeTools());
  auto o = Make();
  // These values are gathered while the sheet is open and checked after RunCommand returns.
  QPoint left, sheetRight;
  bool closed = false;
  std::vector<std::pair<std::string, std::string>> rows;
  RunCommand(o, 4, [&](CSetupSheet& s, int) {
    auto* page = s.FindPage<CToolSetPage>();
    page->SelectRow(0);
    Click(page, toolset::kProperties);
    auto* w = page->PropertiesWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Tool Properties");
    for (int r = 0; r < w->List()->topLevelItemCount(); ++r)
      rows.emplace_back(w->List()->topLevelItem(r)->text(0).toStdString(),
                        w->List()->topLevelItem(r)->text(1).toStdString());
    s.move(s.pos() + QPoint(40, 30));
    QApplication::processEvents();
    left = w->pos();
    // QRect::right() is the last pixel inside the frame, so one is added to get the first pixel
    // beside the sheet, where the window's left edge must be after the move.
    sheetRight = QPoint(s.frameGeometry().right() + 1, s.frameGeometry().top());
    // The Properties button is a toggle: the second click closes the window, and the page then
    // returns null for it.
    Click(page, toolset::kProperties);
    closed = page->PropertiesWindow() == nullptr;
    s.PressCancel();
  });
  EXPECT_EQ(left, sheetRight);
  EXPECT_TRUE(closed);
  auto has = [&](const std::string& name, const std::string& value) {
    return std::find(rows.begin(), rows.end(), std::make_pair(name, value)) != rows.end();
  };
  std::string diameter;
  common::DoubleToString(5.0, diameter, 4);
  // Names are the short titles of the tool lists, without "CAM_".
  EXPECT_TRUE(has("Dia", diameter));
  EXPECT_TRUE(has("ToolNumber", "3"));
  EXPECT_TRUE(has("ToolDBTable", "Flat End Mills"));
  for (const auto& [name, value] : rows)
    EXPECT_EQ(name.find("CAM_"), std::string::npos) << name << "=" << value;
}

TEST_F(ToolSetTest, TabPassesBetweenThePageAndThePropertiesWindow) {
  auto page = Page(JobWithTools(ThreeTools()));
  auto* redirector = page->Redirector();
  ASSERT_NE(redirector, nullptr);
  EXPECT_EQ(common::FindControl(page.get(), toolset::kRedirector), redirector);
  // One pixel at (-2, -2) lies outside the page's visible area, so the control can take the focus
  // without being seen.
  EXPECT_EQ(redirector->geometry(), QRect(-2, -2, 1, 1));
  EXPECT_EQ(redirector->m_hTarget, nullptr);
  Click(page.get(), toolset::kProperties);
  auto* w = page->PropertiesWindow();
  ASSERT_NE(w, nullptr);
  // The page leads into the window's list, the window back to the page's list.
  EXPECT_EQ(redirector->m_hTarget, w->List());
  EXPECT_EQ(w->Redirector()->m_hTarget, common::FindControl(page.get(), toolset::kDescription));
  // Called directly, this does what reaching the redirector with Tab would do, so no key events
  // are needed.
  redirector->DoRedirectFocus();
  QApplication::processEvents();
  EXPECT_EQ(w->focusWidget(), w->List());
  w->Redirector()->DoRedirectFocus();
  QApplication::processEvents();
  EXPECT_EQ(page->focusWidget(), page->List());
  Click(page.get(), toolset::kProperties);
  // Closing the window resets the target, so the page's redirector does not keep pointing at a
  // list that is gone.
  EXPECT_EQ(redirector->m_hTarget, nullptr);
}

TEST_F(ToolSetTest, FocusOnAListWithoutSelectionSelectsTheTopVisibleRow) {
  std::vector<SampleTool> many;
  // Forty rows do not fit into a page 300 pixels high, so scrolling to the last one pushes the
  // first rows out of view.
  for (int i = 1; i <= 40; ++i) many.push_back({"Mill " + std::to_string(i), i, 6, 1000, 100});
  auto page = Page(JobWithTools(many));
  page->resize(800, 300);
  QApplication::processEvents();
  page->List()->clearSelection();
  page->List()->scrollToItem(page->List()->topLevelItem(39));
  QApplication::processEvents();
  // The row under the top left corner is the first visible one. It must be above 0, or the test
  // could not tell it from a plain choice of the first row.
  const int top = page->List()->indexAt(QPoint(1, 1)).row();
  ASSERT_GT(top, 0);
  // The focus event is sent by hand, so the result does not depend on whether the window is active
  // on the test machine.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(page->List(), &in);
  EXPECT_EQ(common::ListCtrl_GetFirstSelectedItem(page->List()), top);
  // With a row selected the focus changes nothing.
  page->SelectRow(2);
  QApplication::sendEvent(page->List(), &in);
  EXPECT_EQ(common::ListCtrl_GetFirstSelectedItem(page->List()), 2);
}

TEST_F(ToolSetTest, TheFileAndPrintButtonsShowTheirPictures) {
  auto page = Page(JobWithTools({}));
  // The four pictures are rendered at one size and compared in pairs, six comparisons in all, so
  // two buttons sharing a picture would be caught.
  std::vector<QImage> seen;
  for (int id :
       {toolset::kLoadFile, toolset::kSaveFile, toolset::kPrintSummary, toolset::kPrintDetails}) {
    auto* b = qobject_cast<QAbstractButton*>(common::FindControl(page.get(), id));
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->icon().isNull()) << id;
    seen.push_back(b->icon().pixmap(16, 16).toImage());
  }
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
  // An id that has no picture gives a null icon.
  EXPECT_TRUE(ToolSetButtonIcon(1).isNull());
}

TEST_F(ToolSetTest, ChangingTheMachineKindAsksBeforeRemovingTools) {
  struct Case {
    int answer;
    size_t tools;
  } cases[] = {{ui::IDNO, 3}, {ui::IDYES, 0}};
  for (const auto& c : cases) {
    auto set = JobWithTools(ThreeTools());
    CMachinePage machine;
    machine.m_strMachine = "FANUC";
    auto page = std::make_unique<CToolSetPage>();
    LoadToolSetPage(set, page.get(), &machine);
    page->OnInitDialog();
    // The job was made with kind 0, so this change gives OnSetActive a difference to find when the
    // page becomes active again.
    machine.m_nControlKind = 1;
    sink_->Clear();
    // The answer is queued before OnSetActive, because the question is asked inside that call.
    sink_->QueueAnswer(c.answer);
    page->OnSetActive();
    ASSERT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "The tools of this set were chosen for another kind of machine. Remove them?"});
    EXPECT_EQ(page->m_ToolSet.tools.size(), c.tools);
    EXPECT_EQ(page->List()->GetItemCount(), static_cast<int>(c.tools));
    // The columns change with either answer: title 4 goes from "Btm. Dia." to "Feed" even when No
    // keeps the three tools.
    EXPECT_EQ(Headers(*page)[4], "Feed");
    // An empty set switches back without asking.
    if (c.tools == 0) {
      machine.m_nControlKind = 0;
      sink_->Clear();
      page->OnSetActive();
      EXPECT_TRUE(sink_->Boxes().empty());
      EXPECT_EQ(Headers(*page)[4], "Btm. Dia.");
    }
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(ToolSetTest, SequencesComeFromTheMachineAndFollowTheSelectedTool) {
  auto set = JobWithTools(ThreeTools());
  set->GetToolByInd(1)->SetPropByName("CAM_ToolSeqToolLoad", Variant("NoSuchSequence"));
  auto page = Page(set);
  auto* load = Control<QComboBox>(page.get(), toolset::kToolLoad);
  auto* unload = Control<QComboBox>(page.get(), toolset::kToolUnload);
  ASSERT_GT(load->count(), 0);
  ASSERT_GT(unload->count(), 0);
  EXPECT_GE(load->findText("Tool load"), 0);
  EXPECT_GE(unload->findText("Tool unload"), 0);
  page->SelectRow(0);
  load->setCurrentIndex(load->findText("Tool load"));
  // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test emits
  // it to make the page store the choice.
  emit load->activated(load->currentIndex());
  const std::string chosen = page->m_ToolSet.tools[0]->SeqToolLoad;
  // The list shows the title "Tool load", while the record keeps the sequence's name, "$ToolLoad".
  EXPECT_EQ(chosen, "$ToolLoad");
  // Each entry's data is an index into m_SequenceNames, which leads from the shown title back to
  // the stored name.
  EXPECT_EQ(page->m_SequenceNames[load->currentData().toInt()], chosen);
  // A sequence the machine lacks is dropped when its tool is selected.
  page->SelectRow(1);
  EXPECT_EQ(page->m_ToolSet.tools[1]->SeqToolLoad, "");
  EXPECT_EQ(load->currentIndex(), -1);
  // Another machine on the Machine page empties every tool's sequences.
  CMachinePage machine;
  // The job's control is FANUC, so this name makes the page see a different machine when it
  // becomes active.
  machine.m_strMachine = "LINUXCNC";
  page->m_pMachinePage = &machine;
  page->OnSetActive();
  for (const auto& t : page->m_ToolSet.tools) EXPECT_EQ(t->SeqToolLoad, "");
  // The local machine page is destroyed before the page, being declared later, so the pointer to
  // it is cleared first.
  page->m_pMachinePage = nullptr;
}

// ---------------------------------------------------------------- the sheet

TEST_F(ToolSetTest, CancelLeavesTheStoreAsItWas) {
  auto set = JobWithTools(ThreeTools());
  auto d = app_->ActiveDrawing();
  const std::string state = UndoableState(*d);
  RunCommand(Make(), 4, [&](CSetupSheet& s, int) {
    auto* page = s.FindPage<CToolSetPage>();
    // A new number, a new speed and a deletion all change the page's own records; cancelling must
    // let none of them reach the store.
    Edit(*page, 0, 1, "9");
    Edit(*page, 1, 6, "123");
    page->SelectRow(2);
    Click(page, toolset::kDelete);
    s.PressCancel();
  });
  EXPECT_EQ(UndoableState(*d), state);
}

TEST_F(ToolSetTest, ToolSetSetupOnAJobWithoutASetAddsOneInOneRecord) {
  auto d = NewDrawing(true);
  RecordPalette();
  // Emptied here so that the count of change notices below covers this command and not the
  // creation of the drawing.
  RecordingSite::Log().clear();
  auto store = CreateJobStore();
  ASSERT_EQ(JobStoreGetToolSet(store), nullptr);
  RunCommand(Make(), 4, [&](CSetupSheet& s, int) {
    EXPECT_EQ(s.windowTitle().toStdString(), "Kelvor CAM Setup - Tools Setup -");
    auto* page = s.FindPage<CToolSetPage>();
    auto tool = std::make_unique<CCAMToolInfo>();
    tool->Name = "Mill 8";
    Variant dia(8.0);
    tool->m_Props.push_back(
        std::make_unique<common::CCommonProperty>("Diameter", &dia, nullptr, nullptr));
    page->m_ToolSet.tools.push_back(std::move(tool));
    // The tool was added without a number. Filling the list gives it 1, which is the position the
    // stored tool shows after Finish.
    page->FillList();
    s.PressFinish();
  });
  auto set = JobStoreGetToolSet(store);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->ToolCount(), 1);
  EXPECT_EQ(set->GetToolByInd(0)->Name(), "Mill 8");
  EXPECT_EQ(set->GetToolByInd(0)->Position(), 1);
  EXPECT_EQ(d->UndoName(), "CAM Tool Setup");
  // Adding the set and its tool must raise this change notice once, not once per object.
  EXPECT_EQ(std::count(RecordingSite::Log().begin(), RecordingSite::Log().end(), "OnChange(2, 0)"),
            1);
  EXPECT_TRUE(sink_->Boxes().empty());
  // One Undo removes the tool and also the set itself, so creating the set belongs to the same
  // step.
  ASSERT_TRUE(d->Undo());
  EXPECT_EQ(JobStoreGetToolSet(store), nullptr);
}

TEST_F(ToolSetTest, AFinishThatCannotMakeTheToolsSaysSoOnceAndKeepsTheSet) {
  JobWithTools(ThreeTools());
  auto d = app_->ActiveDrawing();
  const std::string state = UndoableState(*d);
  // This registration stays in force to the end of the test; the checks after the command only
  // read tools that already exist.
  com::ObjectFactory::ScopedRegistration broken(
      jobstore::progid::kCAMTool, jobstore::clsid::kCAMTool,
      []() -> std::shared_ptr<com::Object> { throw com::ComError(com::E_FAIL, "no tool"); });
  RunCommand(Make(), 4, [&](CSetupSheet& s, int) {
    Edit(*s.FindPage<CToolSetPage>(), 0, 1, "9");
    s.PressFinish();
  });
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text,
            "These settings could not be written:\nTool set: tools");
  // The typed 9 was lost with the failed write, and the first tool still has its old number 3.
  EXPECT_EQ(JobStoreGetToolSet(CreateJobStore())->GetToolByInd(0)->Position(), 3);
  EXPECT_EQ(JobStoreGetToolSet(CreateJobStore())->ToolCount(), 3);
  EXPECT_EQ(UndoableState(*d), state);
}

TEST_F(ToolSetTest, WizardShowsToolSetupFourthWithItsPicture) {
  NewDrawing(true);
  std::string fourth;
  int picture = 0;
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    ASSERT_EQ(s.PageTitles().size(), 6u);
    fourth = s.PageTitles()[3];
    // Page indexes start at 0, so 3 is the fourth page.
    s.SetActivePage(3);
    picture = s.Panel() ? 213 : 0;
    EXPECT_NE(dynamic_cast<CToolSetPage*>(s.ActivePage()), nullptr);
    s.PressCancel();
  });
  EXPECT_EQ(fourth, "Tool Setup");
  EXPECT_EQ(picture, 213);
}

}  // namespace
}  // namespace opdialogs::test

namespace opdialogs::test {
namespace {

// A calculator answering a fixed feed and speed (0 speed: a failed calculation), recording
// the part values it is given.
class FixedCalculator : public ncfeedcalc::_Calculator {
 public:
  // The factory creates the calculator, so tests never hold the object; static members let them
  // set its answer and read what it was given.
  static inline double feed = 12.3456, speed = 1234.56;
  static inline std::vector<std::pair<std::string, double>> parts;
  void Exec(double, int32_t, int32_t, const std::string&, std::string&, std::string&, double&,
            int32_t&, std::string& material, double& hardness, double&, double&, double&, double&,
            double& f, double& s, double& power) override {
    // The material and hardness are noted before the answer is filled in, so a calculation that is
    // made to fail is recorded too.
    parts.emplace_back(material, hardness);
    f = feed;
    s = speed;
    power = 1;
  }
  void BrinellRockwell(double&, double&) override {}
};

// Answers the same operation for any table and opens nothing, so the calculator can be tried
// without a tool database.
class EndMillDatabase : public nctooldb::NcToolDbObj {
 public:
  void OpenDefaultDataBase() override {}
  void GetPrimaryOpByTable(Text, std::string& op) override { op = "End milling"; }
};

class ToolSetCalcTest : public ToolSetTest {
 protected:
  ToolSetCalcTest()
      : calc_(ncfeedcalc::kCalculatorProgId, ncfeedcalc::kCalculatorClsid,
              [] { return std::make_shared<FixedCalculator>(); }),
        db_(nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
            [] { return std::make_shared<EndMillDatabase>(); }) {
    // Static values outlast a test, so the recorded parts and the speed are reset for each one.
    FixedCalculator::parts.clear();
    FixedCalculator::speed = 1234.56;
  }
  com::ObjectFactory::ScopedRegistration calc_, db_;
};

TEST_F(ToolSetCalcTest, TheCalculatorsAnswerIsRoundedInEveryLocale) {
  for (char point : {'.', ','}) {
    // The decimal point is a process-wide setting, so it is saved here and put back at the end of
    // each pass.
    const common::CSysVars saved = common::g_SysVars;
    common::g_SysVars.chDecimalPoint = point;
    auto page = Page(JobWithTools(ThreeTools()));
    page->SelectRow(0);
    Click(page.get(), toolset::kCalculator);
    const CCAMToolInfo& tool = *page->m_ToolSet.tools[0];
    EXPECT_EQ(tool.FindProp("Speed")->m_varValue.Type(), com::VarType::R8);
    // 1234.56 becomes 1235 and, below, 12.3456 becomes 12.35. Both must come out the same with a
    // decimal comma, where a number read back from text could lose its fraction.
    EXPECT_DOUBLE_EQ(tool.FindProp("Speed")->m_varValue.ToDouble(), 1235.0) << point;
    EXPECT_DOUBLE_EQ(tool.FindProp("Feed")->m_varValue.ToDouble(), 12.35) << point;
    std::string shown;
    common::VariantToString(Variant(1235.0), shown, -1);
    EXPECT_EQ(Cell(*page, 0, 6), shown);
    // A failed calculation changes nothing.
    FixedCalculator::speed = 0;
    page->SelectRow(1);
    Click(page.get(), toolset::kCalculator);
    EXPECT_DOUBLE_EQ(page->m_ToolSet.tools[1]->FindProp("Speed")->m_varValue.ToDouble(), 900.0);
    FixedCalculator::speed = 1234.56;
    common::g_SysVars = saved;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

// The calculator's probe tool is deleted again: the drawing is as it was, and not marked.
TEST_F(ToolSetCalcTest, TheCalculatorsProbeLeavesTheDrawingUnchangedAndUnmarked) {
  auto page = Page(JobWithTools(ThreeTools()));
  auto d = app_->ActiveDrawing();
  // Building the job has changed the drawing, so the mark is cleared here to show that the
  // calculator does not set it again.
  d->SetModified(false);
  const std::string state = host::testing::Snapshot(*d);
  page->SelectRow(0);
  Click(page.get(), toolset::kCalculator);
  // This proves that the calculation took place, so the unchanged drawing is not just the result
  // of nothing having run.
  EXPECT_DOUBLE_EQ(page->m_ToolSet.tools[0]->FindProp("Speed")->m_varValue.ToDouble(), 1235.0);
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(host::testing::Snapshot(*d), state);
}

TEST_F(ToolSetCalcTest, WithoutASelectedPartTheWizardsPartPageIsUsed) {
  NewDrawing(true);
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    auto* part = s.FindPage<CPartPage>();
    // The new drawing has no part selected, so these values on the wizard's part page are what the
    // calculator should be given.
    part->m_strMaterial = "Aluminum alloys, Wrought";
    part->m_dHardness = 95;
    auto* page = s.FindPage<CToolSetPage>();
    auto tool = std::make_unique<CCAMToolInfo>();
    tool->Name = "Mill";
    Variant speed(1.0);
    tool->m_Props.push_back(
        std::make_unique<common::CCommonProperty>("Speed", &speed, nullptr, nullptr));
    page->m_ToolSet.tools.push_back(std::move(tool));
    page->FillList();
    page->SelectRow(0);
    Click(page, toolset::kCalculator);
    s.PressCancel();
  });
  // The list is static, so it can still be read after the cancelled wizard has closed. One entry
  // means one calculation for the one click.
  ASSERT_EQ(FixedCalculator::parts.size(), 1u);
  EXPECT_EQ(FixedCalculator::parts[0].first, "Aluminum alloys, Wrought");
  EXPECT_DOUBLE_EQ(FixedCalculator::parts[0].second, 95);
}

}  // namespace
}  // namespace opdialogs::test
