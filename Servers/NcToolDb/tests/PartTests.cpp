// The behaviour of each group of server methods on the fixture database.
#include <cstdlib>

#include "Lingo.h"
#include "ObjectFactory.h"
#include "ToolDbFixture.h"

namespace nctooldb::testing {
namespace {

using com::VarType;

// ---- Object, catalogue and opening -------------------------------------------------------

TEST(ToolDbObject, EveryCreationGivesTheOneObject) {
  // Registration comes before any creation, because the factory is then asked for the object by
  // its registered names.
  RegisterNcToolDb();
  auto& f = com::ObjectFactory::Instance();
  auto a = f.Create(kToolDbProgId);
  // The last name is in mixed letter case, and it too must yield the same pointer as `a`. The
  // comparison is of shared pointers, so an equal but separate object would fail.
  for (const char* name : {kToolDbVersionIndependentProgId, kToolDbClsid, "ncTOOLDB.ncToolDbObj.1"})
    EXPECT_EQ(f.Create(name), a) << name;
  EXPECT_NE(std::dynamic_pointer_cast<INcToolDbObj>(a), nullptr);
}

TEST_F(ToolDbTest, CatalogueRowsGiveTablesSearchParametersAndFormats) {
  Variant types;
  // The list is flat, with three texts for each tool: the type, the subtype and the table. The
  // twelve texts expected here are four tools, and "FLAT_END_MILL" stands at index 2.
  db_->GetToolTypes(types);
  EXPECT_EQ(types, Texts({"End Mill", "Flat End Mill", "FLAT_END_MILL", "Tap", "Tap", "TAP",
                          "Tapping Head", "Tapping Head", "TAPPING_HEAD", "Drill", "Twist Drill",
                          "DRILL"}));
  // The output argument must be empty on entry. A filled one is refused with an error rather than
  // overwritten.
  Variant notEmpty("x");
  EXPECT_NE(ErrorOf([&] { db_->GetToolTypes(notEmpty); }).find("WFC DB Error"), std::string::npos);

  // Each expected entry is a parameter name cut from its SEARCH_PARAM text, without what follows
  // it in braces or after a semicolon. A table with no parameters leaves the output Empty, which
  // differs from an empty array.
  struct Case {
    const char* table;
    Variant expected;
  } cases[] = {
      {"FLAT_END_MILL", Texts({"Diameter", "Flutes_#"})},  // "Diameter{...}" CR LF "Flutes_#;..."
      {"TAP", Texts({"Diameter"})},
      {"DRILL", Variant()},  // empty SEARCH_PARAM: nothing
  };
  for (const auto& c : cases) {
    Variant names;
    db_->GetSearchParamNames(c.table, names);
    EXPECT_EQ(names, c.expected) << c.table;
  }
  // A NULL DEF_NAME_FORMAT gives an empty format, so an empty name.
  std::string name = "unchanged";
  // The name starts with a text of its own, so the check below shows that the call replaced it
  // with an empty string rather than leaving it alone.
  db_->GenerateDefToolName("DRILL", 1, name);
  EXPECT_EQ(name, "");

  Variant mill;
  db_->GetToolTypesByStoredQuery("Q_MILL_TOOLTYPES", mill);
  // The stored queries give the same flat triples as the full list, so nine elements are three
  // tools.
  EXPECT_EQ(mill.ArrayRef().size(), 9u);
  Variant lathe;
  db_->GetToolTypesByStoredQuery("Q_LATHE_TOOLTYPES", lathe);
  EXPECT_EQ(lathe, Texts({"Drill", "Twist Drill", "DRILL"}));
}

TEST(ToolDbObject, BeforeAnyDatabaseTheTypeListIsEmptyAndTablesFail) {
  TempDir tmp;
  // The object is built directly on its paths and no database is opened, unlike the one the other
  // tests use.
  NcToolDbObj db(PathsIn(tmp.path, MakeFixtureSources(tmp.path / "src")));
  Variant types;
  db.GetToolTypes(types);
  // Before an opening the type list is an empty array rather than an Empty value, so a caller can
  // loop over it. Reading a table has no such harmless answer and throws.
  EXPECT_TRUE(types.IsArray() && types.ArrayRef().empty());
  Variant n, v;
  EXPECT_NE(ErrorOf([&] { db.GetFirstTool("TAP", n, v); }).find("no tool database is open"),
            std::string::npos);
}

// ---- Iteration and filters ---------------------------------------------------------------

TEST_F(ToolDbTest, IterationFollowsTheViewAndEndsEmpty) {
  Variant names, values;
  db_->GetFirstTool("FLAT_END_MILL", names, values);
  ASSERT_TRUE(names.IsArray());
  // The ID column carries its table's name as a prefix, and it comes first in the names.
  EXPECT_EQ(names.ArrayRef()[0], Variant("FLAT_END_MILL.ID"));
  // The unnamed first row is named by the format; GetNextTool names nothing.
  EXPECT_EQ(Field(names, values, "Name"), Variant("D10_F4"));
  std::vector<std::string> seen;
  Variant next;
  for (;;) {
    // The output is cleared before each call, so that an Empty result can only mean the end and
    // not a row left from the turn before.
    next = Variant();
    db_->GetNextTool("FLAT_END_MILL", next);
    if (next.IsEmpty()) break;
    // GetNextTool returns values alone, so they are paired by position with the names that
    // GetFirstTool gave. That works because the columns keep their order from row to row.
    seen.push_back(Field(names, next, "Name").ToString());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "O'Brien 6mm", "Beta"}));
  // Asking again after the end stays Empty. The position does not wrap round to the first row.
  next = Variant();
  db_->GetNextTool("FLAT_END_MILL", next);
  EXPECT_TRUE(next.IsEmpty());
}

TEST_F(ToolDbTest, NextToolKeepsAMissingName) {
  // An empty filter with an order sorts all the rows. Descending by diameter puts the unnamed 10
  // mm tool first, where GetFirstTool makes up its name.
  db_->SetTabFilter("FLAT_END_MILL", "", "[Diameter] DESC");
  Variant names, first, second;
  db_->GetFirstTool("FLAT_END_MILL", names, first);
  db_->GetNextTool("FLAT_END_MILL", second);
  // 10 mm (no name) comes first now; swap: ascending puts it last, reached by GetNextTool.
  EXPECT_EQ(Field(names, first, "Name"), Variant("D10_F4"));
  db_->SetTabFilter("FLAT_END_MILL", "", "Diameter");
  auto rows = AllRows("FLAT_END_MILL");
  ASSERT_EQ(rows.size(), 4u);
  // The generated "D10_F4" went only into the values returned earlier. The row still has a Null
  // name when it is read again, so showing a tool does not alter its record.
  EXPECT_TRUE(Field(names, rows.back(), "Name").IsNull());
}

TEST_F(ToolDbTest, FilterAndOrderStayAndAFilterMatchingNothingGivesNothing) {
  db_->SetTabFilter("FLAT_END_MILL", "[ToolUnit] = 'MM'", "Diameter DESC, Name");
  // Restarts the iteration and collects the diameters in the order the rows arrive. Index 7 is the
  // Diameter column of this view, so a change to the column order of the fixture would break this
  // lambda.
  auto order = [&] {
    std::vector<double> d;
    Variant names, v;
    db_->GetFirstTool("FLAT_END_MILL", names, v);
    for (auto& r : AllRows("FLAT_END_MILL")) d.push_back(r.ArrayRef()[7].ToDouble());
    return d;
  };
  // The filter drops the 0.25 tool, which is not in millimetres. The two tools of 6 tie on
  // diameter, and Name, the second sort key, decides between them.
  EXPECT_EQ(order(), (std::vector<double>{10, 6, 6}));
  // The two arguments treat an empty text differently. An empty filter removes the filter, so the
  // 0.25 row returns, while an empty order leaves the earlier one in place.
  db_->SetTabFilter("FLAT_END_MILL", "", "");  // the order stays
  EXPECT_EQ(order(), (std::vector<double>{10, 6, 6, 0.25}));
  db_->SetTabFilter("FLAT_END_MILL", "Diameter > 100", "");
  Variant names, values;
  db_->GetFirstTool("FLAT_END_MILL", names, values);
  // When no row matches, even the column names are withheld, so a caller must test for Empty
  // before it looks up a field.
  EXPECT_TRUE(names.IsEmpty() && values.IsEmpty());
  EXPECT_EQ(db_->GetSelectedRecordCount("FLAT_END_MILL"), 0);
}

TEST_F(ToolDbTest, ARefusedFilterLeavesThePreviousOneInForce) {
  // This filter is accepted with its column name unbracketed, although the name contains "#".
  db_->SetTabFilter("FLAT_END_MILL", "Flutes_# = 2", "");
  // The error quotes the whole refused text, so the user can see which filter was meant.
  EXPECT_NE(ErrorOf([&] {
              db_->SetTabFilter("FLAT_END_MILL", "[Name] = 'x'; DROP TABLE TAP", "");
            }).find("[Name] = 'x'; DROP TABLE TAP"),
            std::string::npos);
  // Two rows are those with two flutes. Had the refused call cleared the filter, all four would
  // come back.
  EXPECT_EQ(AllRows("FLAT_END_MILL").size(), 2u);
}

TEST_F(ToolDbTest, RecordCountAndBookmarksKeepThePosition) {
  // An unknown table is told apart from an empty selection: -1 for the first, 0 for the second.
  EXPECT_EQ(db_->GetSelectedRecordCount("NO_TABLE"), -1);
  EXPECT_EQ(db_->GetSelectedRecordCount("FLAT_END_MILL"), 0);  // no current record yet
  Variant names, v1, v2, mark;
  db_->GetFirstTool("FLAT_END_MILL", names, v1);
  db_->GetNextTool("FLAT_END_MILL", v2);
  // The mark is taken on the second row. The count that follows must cover all four rows without
  // moving off it, or the next read would not give the third.
  db_->GetToolTableBookmark("FLAT_END_MILL", mark);
  EXPECT_EQ(db_->GetSelectedRecordCount("FLAT_END_MILL"), 4);
  Variant v3;
  db_->GetNextTool("FLAT_END_MILL", v3);
  // Going back to the mark makes the second row current again, so the next read repeats the third
  // row, `v3`.
  db_->SetToolTableBookmark("FLAT_END_MILL", mark);
  Variant again;
  db_->GetNextTool("FLAT_END_MILL", again);
  EXPECT_EQ(again, v3);
}

// ---- Record editing ----------------------------------------------------------------------

TEST_F(ToolDbTest, AddingATapSkipsHeadFieldsAndTurnsLookupTextsIntoIds) {
  // Retraction_Ratio belongs to the tapping head, so the 9.0 given for the tap is ignored without
  // an error. The head's name is matched without regard to letter case, and reading it back gives
  // the stored spelling "Head B".
  int32_t id = Add("TAP", {"Name", "Retraction_Ratio", "TappingHead"},
                   {Variant("M8"), Variant(9.0), Variant("head b")});
  Variant names, values;
  db_->GetToolProps("TAP", id, names, values);
  EXPECT_EQ(Field(names, values, "Retraction_Ratio"), Variant(1.0));  // its default
  EXPECT_EQ(Field(names, values, "TappingHead"), Variant("Head B"));
  // "Absent" is the text that stands for no value. Setting it clears the link to the head, and the
  // field then reads as Null.
  db_->SetToolProps("TAP", id, Texts({"TappingHead"}),
                    Variant(std::vector<Variant>{Variant("Absent")}));
  names = values = Variant();
  db_->GetToolProps("TAP", id, names, values);
  EXPECT_TRUE(Field(names, values, "TappingHead").IsNull());
  // Any other text that matches no head is an error naming both the field and the text, so a
  // misspelt head is not quietly stored as none.
  EXPECT_NE(ErrorOf([&] {
              Add("TAP", {"Name", "TappingHead"}, {Variant("M9"), Variant("Head Z")});
            }).find("field TappingHead: \"Head Z\""),
            std::string::npos);
}

TEST_F(ToolDbTest, BadRecordsStoreNothing) {
  // Each call reads the table again, so the two counts compare what is stored before and after the
  // refused records.
  auto count = [&] { return AllRows("TAPPING_HEAD").size(); };
  size_t before = count();
  try {
    // The fixture already holds "Head A", and names are compared without regard to letter case, so
    // this one counts as taken.
    Add("TAPPING_HEAD", {"Name"}, {Variant("HEAD a")});
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), kTappingHeadNameTaken);
    EXPECT_EQ(e.Description(), "You should use unique 'Description' for each Tapping Head");
  }
  // An arbitrary start value. It must survive the refused call below, to which it is passed as the
  // output for the new ID.
  int32_t id = 77;
  // Two field names with a single value: the arrays must have the same length.
  EXPECT_FALSE(ErrorOf([&] {
                 db_->AddNewRecord("TAPPING_HEAD", Texts({"Name", "ToolUnit"}),
                                   Variant(std::vector<Variant>{Variant("Head Q")}), id);
               }).empty());
  // A text that is no number is refused for a numeric field, and the error names the field.
  EXPECT_NE(ErrorOf([&] {
              Add("TAPPING_HEAD", {"Name", "Extra_Depth"}, {Variant("Head R"), Variant("deep")});
            }).find("Extra_Depth"),
            std::string::npos);
  // An unknown field name is an error, not something to skip as the head fields of a tap are.
  EXPECT_NE(ErrorOf([&] {
              Add("TAPPING_HEAD", {"Name", "Bogus"}, {Variant("Head S"), Variant(1.0)});
            }).find("Bogus"),
            std::string::npos);
  EXPECT_EQ(id, 77);  // written only after a commit
  EXPECT_EQ(count(), before);
}

TEST_F(ToolDbTest, DeletesNamesAndIdsAreNeverReused) {
  // Deleting an ID that does not exist is not an error.
  EXPECT_NO_THROW(db_->DeleteTool("FLAT_END_MILL", 999));
  // Uniqueness ignores letter case but compares the whole name: "o'brien 6MM" is taken, while
  // "O'Brien", only the start of a stored name, is free. The apostrophe also shows that quotes in
  // a name do not upset the query.
  EXPECT_FALSE(db_->IsToolNameUnique("FLAT_END_MILL", "O'Brien 6mm"));
  EXPECT_FALSE(db_->IsToolNameUnique("FLAT_END_MILL", "o'brien 6MM"));
  EXPECT_TRUE(db_->IsToolNameUnique("FLAT_END_MILL", "O'Brien"));
  int32_t id = Add("FLAT_END_MILL", {"Name"}, {Variant("Temp")});
  db_->DeleteTool("FLAT_END_MILL", id);
  // The deleted row had the highest ID so far. The next record must still get a greater one, so an
  // ID kept elsewhere cannot come to mean another tool.
  EXPECT_GT(Add("FLAT_END_MILL", {"Name"}, {Variant("Next")}), id);
  // Changing a deleted tool fails even with empty arrays, since the record is looked for before
  // there is anything to write.
  EXPECT_NE(ErrorOf([&] {
              db_->SetToolProps("FLAT_END_MILL", id, Texts({}), Variant(std::vector<Variant>{}));
            }).find("has the ID"),
            std::string::npos);
}

TEST_F(ToolDbTest, ValuesComeBackWithTheirDeclaredTypes) {
  // Some values go in with another type than their column's, an integer for Diameter and a double
  // for Flutes_#. Reading back must give the declared type, so 3.0 returns as the 16-bit integer
  // 3.
  int32_t id = Add(
      "FLAT_END_MILL", {"Name", "Diameter", "Flutes_#", "IsFavorite", "Comment"},
      {Variant("Typed"), Variant(int32_t{10}), Variant(3.0), Variant(true), Variant("long text")});
  int32_t tap = Add("TAP", {"Name", "AUX_THToolUnit"}, {Variant("T"), Variant(int32_t{1})});
  Variant n, v, tn, tv;
  db_->GetToolProps("FLAT_END_MILL", id, n, v);
  db_->GetToolProps("TAP", tap, tn, tv);
  EXPECT_EQ(Field(n, v, "Diameter"), Variant(10.0));
  EXPECT_EQ(Field(n, v, "Flutes_#"), Variant(int16_t{3}));
  EXPECT_EQ(Field(n, v, "IsFavorite"), Variant(true));
  // Center_Cutting was not among the fields given, so this true is the default of its column.
  EXPECT_EQ(Field(n, v, "Center_Cutting"), Variant(true));
  EXPECT_EQ(Field(n, v, "FLAT_END_MILL.ID"), Variant(id));
  EXPECT_EQ(Field(n, v, "Comment"), Variant("long text"));
  EXPECT_EQ(Field(tn, tv, "AUX_THToolUnit"), Variant(uint8_t{1}));
}

// ---- Value texts and types ---------------------------------------------------------------

TEST_F(ToolDbTest, ValueTexts) {
  // The SQL text of a double has six decimals. A string comes back as it is, with no quotes around
  // it and its apostrophe not doubled. Dates have no SQL text here and raise an error.
  struct Case {
    Variant value;
    const char* sql;
  } sql[] = {{Variant::Null(), "NULL"},    {Variant(2.5), "2.500000"}, {Variant(true), "TRUE"},
             {Variant(int16_t{-3}), "-3"}, {Variant("it's"), "it's"},  {Variant(false), "FALSE"}};
  for (const auto& c : sql) EXPECT_EQ(db_->VariantToSQLString(c.value), c.sql);
  EXPECT_FALSE(ErrorOf([&] { db_->VariantToSQLString(Variant::Date(1.0)); }).empty());

  // A precision above zero rounds to that many decimals, and 0 or -1 shows the number in full. The
  // 1.25 case fixes how halves round: it is exact in binary, and must become 1.3, not the 1.2 that
  // rounding to even would give.
  struct UiCase {
    Variant value;
    int32_t precision;
    const char* text;
  } ui[] = {{Variant(2.34567), 2, "2.35"},     {Variant(2.34567), 0, "2.34567"},
            {Variant(2.34567), -1, "2.34567"}, {Variant(1.25), 1, "1.3"},
            {Variant(true), -1, "Yes"},        {Variant(false), -1, "No"},
            {Variant::Null(), 2, ""}};
  for (const auto& c : ui) EXPECT_EQ(db_->VariantToUIString(c.value, c.precision), c.text);

  uint16_t vt = 0;
  db_->GetFieldType("FLAT_END_MILL", "Name", vt);
  EXPECT_EQ(vt, 8);
  db_->GetFieldType("FLAT_END_MILL", "Diameter", vt);
  EXPECT_EQ(vt, 5);
  // An unknown field throws, so a caller can probe for a column by catching the error.
  EXPECT_FALSE(ErrorOf([&] { db_->GetFieldType("FLAT_END_MILL", "Nothing", vt); }).empty());
  Variant names, types;
  db_->GetPropsTypes("FLAT_END_MILL", names, types);
  // The type codes line up with the names by position: index 1 is Name and index 7 is Diameter,
  // with the same codes that GetFieldType gave above.
  EXPECT_EQ(types.ArrayRef()[1], Variant(int16_t{8}));
  EXPECT_EQ(types.ArrayRef()[7], Variant(int16_t{5}));
}

// ---- Permissible values ------------------------------------------------------------------

TEST_F(ToolDbTest, TappingHeadsThatHoldATap) {
  // A diameter of 6 gives the two heads that fit and a closing Null. A diameter of 0 lists all
  // three heads without the Null, and 40, which no head takes, leaves the output Empty.
  struct Case {
    double diameter;
    Variant expected;
  } cases[] = {
      {6, Variant(std::vector<Variant>{Variant("Head A"), Variant("Head B"), Variant::Null()})},
      {0, Variant(std::vector<Variant>{Variant("Head A"), Variant("Head B"), Variant("Head C")})},
      {40, Variant()},
  };
  for (const auto& c : cases) {
    Variant values;
    db_->GetPermissibleValues("TAP", "TappingHead", c.diameter, values);
    EXPECT_EQ(values, c.expected) << c.diameter;
  }
  Variant none;
  // A field without a list of permitted values leaves the output Empty and raises no error.
  db_->GetPermissibleValues("TAP", "Extra_Depth", 6, none);
  EXPECT_TRUE(none.IsEmpty());
  Variant vals, disp;
  // Values and display texts run in parallel. The values stay plain numbers, and the text adds a
  // fraction where one fits: 0.25 shows as "0.25(1/4)", while 0.118 stays as it is.
  db_->GetPermissibleValues2("FLAT_END_MILL", Variant(), Variant(), "Diameter", vals, disp);
  EXPECT_EQ(vals, Variant(std::vector<Variant>{Variant(0.118), Variant(0.25)}));
  EXPECT_EQ(disp, Texts({"0.118", "0.25(1/4)"}));
}

// ---- Stock materials and cutting data ----------------------------------------------------

TEST_F(ToolDbTest, RowsByMaterialAndHardness) {
  // Two rows start at 100 and 201. A hardness gets the row with the highest start not above it, so
  // 200.9 still belongs to 100 and 260 to 201. Below both starts, as with 50, the lowest row
  // answers instead of nothing.
  struct Case {
    double hardness;
    double minHB;
  } cases[] = {{215.7, 201}, {260, 201}, {50, 100}, {200.9, 100}};
  for (const auto& c : cases) {
    Variant n, v;
    db_->GetRowByMaterialHardness("RECOMMENDED_FS", "steel, 1.0503", c.hardness, n, v);
    EXPECT_EQ(Field(n, v, "MinHB"), Variant(c.minHB)) << c.hardness;
  }
  // An unknown material leaves both outputs as they were, so a caller must check the values and
  // not rely on an error.
  Variant n("untouched"), v;
  db_->GetRowByMaterialHardness("RECOMMENDED_FS", "Unobtainium", 200, n, v);
  EXPECT_EQ(n, Variant("untouched"));
  EXPECT_TRUE(v.IsEmpty());
}

TEST_F(ToolDbTest, FactorRowsAroundAValue) {
  // The call returns the two rows between which the value lies. 25 gives 20 and 30, and an exact
  // 20 gives the same row twice. Outside the table the nearest end row is returned twice, 10 for 5
  // and 30 for 35.
  struct Case {
    double value, first, second;
  } cases[] = {{20, 20, 20}, {25, 20, 30}, {35, 30, 30}, {5, 10, 10}};
  for (const auto& c : cases) {
    Variant n, a, b;
    db_->GetFactorByTable("T25", c.value, n, a, b);
    EXPECT_EQ(Field(n, a, "Feed"), Variant(c.first)) << c.value;
    EXPECT_EQ(Field(n, b, "Feed"), Variant(c.second)) << c.value;
  }
  // A single row is chosen here. 0.55 and 2 give the same feed, so a large drill still gets a row.
  struct Drill {
    double diameter, soft;
  } drills[] = {{0.05, 0.001}, {0.15, 0.004}, {0.55, 0.01}, {2, 0.01}};
  for (const auto& c : drills) {
    Variant n, v;
    db_->GetChosenDrillFeed(c.diameter, n, v);
    EXPECT_EQ(Field(n, v, "Soft"), Variant(c.soft)) << c.diameter;
  }
}

TEST_F(ToolDbTest, StockMaterialsIterateAndAreFoundByName) {
  Variant names, row;
  db_->GetFirstStockMaterial(names, row);
  // The count starts at one for the row that GetFirstStockMaterial already returned.
  int count = 1;
  for (;;) {
    Variant next;
    db_->GetNextStockMaterial(next);
    if (next.IsEmpty()) break;
    ++count;
  }
  EXPECT_EQ(count, 4);
  Variant after;
  db_->GetNextStockMaterial(after);
  EXPECT_TRUE(after.IsEmpty());

  // A semicolon in the name finds a comma, and "%" finds "*". Apart from that the characters are
  // taken literally: "*" and "%" alone match nothing, and the underscore in "Alu_inium" does not
  // stand for any letter.
  struct Case {
    const char* name;
    const char* found;  // nullptr: nothing
  } cases[] = {{"O'Neil alloy", "O'Neil alloy"},
               {"Steel, 1.0503", "Steel, 1.0503"},
               {"Steel; 1.0503", "Steel, 1.0503"},
               {"*", nullptr},
               {"Star*Metal", "Star*Metal"},
               {"Star%Metal", "Star*Metal"},
               {"%", nullptr},
               {"Alu_inium", nullptr}};
  for (const auto& c : cases) {
    Variant n, v;
    db_->GetStockMaterialByName(c.name, n, v);
    // When nothing is found, the names stay empty too, so Field yields an Empty value, which is
    // what the nullptr cases expect.
    EXPECT_EQ(Field(n, v, "DispType"), c.found ? Variant(c.found) : Variant()) << c.name;
  }
}

// ---- Names -------------------------------------------------------------------------------

TEST_F(ToolDbTest, DefaultNameFormats) {
  // All cases share these names, and each case gives its values in the same order. Name is last,
  // at index 4, and is left empty so that the call can fill it.
  auto names = Texts({"Diameter", "Flutes_#", "Units", "Coating", "Name"});
  struct Case {
    // Each %field% is replaced by its value, and 10.0 becomes "10". An unknown field or an
    // "Absent" value becomes nothing. Then runs of underscores shrink to one, and underscores or
    // spaces at the end go, so "A_%Coating%" gives "A" and "X___Y" gives "X_Y".
    const char* format;
    // The table matters for Units: "mm" gives a capital M for TAP, as in "TM6", but a small m for
    // DRILL. "in" gives a small i even for TAP.
    const char* table;
    Variant values;
    const char* name;
  } cases[] = {
      {"D%Diameter%_F%Flutes_#%", "FLAT_END_MILL",
       Variant(std::vector<Variant>{Variant(10.0), Variant(int16_t{4}), Variant(), Variant(),
                                    Variant()}),
       "D10_F4"},
      {"T%Units%%Diameter%", "TAP",
       Variant(std::vector<Variant>{Variant(6.0), Variant(), Variant("mm"), Variant(), Variant()}),
       "TM6"},
      {"T%Units%%Diameter%", "DRILL",
       Variant(std::vector<Variant>{Variant(6.0), Variant(), Variant("mm"), Variant(), Variant()}),
       "Tm6"},
      {"T%Units%%Diameter%", "TAP",
       Variant(std::vector<Variant>{Variant(6.0), Variant(), Variant("in"), Variant(), Variant()}),
       "Ti6"},
      {"A_%Coating%", "DRILL",
       Variant(std::vector<Variant>{Variant(), Variant(), Variant(), Variant("Absent"), Variant()}),
       "A"},
      {"D%Nothing%_%Diameter%", "DRILL",
       Variant(std::vector<Variant>{Variant(5.0), Variant(), Variant(), Variant(), Variant()}),
       "D_5"},
      {"X___Y%Diameter%", "DRILL",
       Variant(std::vector<Variant>{Variant(), Variant(), Variant(), Variant(), Variant()}), "X_Y"},
      {"D%Diameter%    ", "DRILL",
       Variant(std::vector<Variant>{Variant(5.0), Variant(), Variant(), Variant(), Variant()}),
       "D5"},
  };
  for (auto& c : cases) {
    // The call writes into the array it is given, so each case works on a copy.
    Variant values = c.values;
    EXPECT_EQ(db_->BuildDefToolName(c.format, c.table, names, &values, true), c.name) << c.format;
    EXPECT_EQ(values.ArrayRef()[4], Variant(c.name)) << "the empty Name is filled";
  }
  // A name the user has already entered must survive, even when a default name is built beside it.
  Variant kept(
      std::vector<Variant>{Variant(1.0), Variant(), Variant(), Variant(), Variant("Mine")});
  db_->BuildDefToolName("D%Diameter%", "DRILL", names, &kept, true);
  EXPECT_EQ(kept.ArrayRef()[4], Variant("Mine"));
}

TEST_F(ToolDbTest, GeneratedTappingHeadNamesAreMadeUnique) {
  // With "TH12" and "TH12_1" both in use, the first free suffix is 2.
  Add("TAPPING_HEAD", {"Name"}, {Variant("TH12")});
  Add("TAPPING_HEAD", {"Name"}, {Variant("TH12_1")});
  Variant values(std::vector<Variant>{Variant(12.0), Variant()});
  std::string name;
  db_->GenerateDefToolName2("TAPPING_HEAD", Texts({"AUX_Metric_Max_Diameter", "Name"}), values,
                            name);
  EXPECT_EQ(name, "TH12_2");
  // The returned name and the one put into the array differ: the array receives the name as
  // formatted, without the suffix.
  EXPECT_EQ(values.ArrayRef()[1], Variant("TH12"));
}

TEST_F(ToolDbTest, DefaultValuesComeWithoutAWrite) {
  Variant names, first;
  db_->GetFirstTool("FLAT_END_MILL", names, first);
  // A record is added and deleted only to learn the latest ID. As IDs are not used again, the next
  // record must get exactly one more, unless something inserted a row in between.
  int32_t before = Add("FLAT_END_MILL", {"Name"}, {Variant("probe")});
  db_->DeleteTool("FLAT_END_MILL", before);
  Variant dn, dv;
  db_->GetDefPropsValues("FLAT_END_MILL", dn, dv);
  EXPECT_EQ(dn, names);
  // The ID and the name have no default and come as Null, while the other fields checked below
  // carry the defaults of their columns.
  EXPECT_TRUE(Field(dn, dv, "FLAT_END_MILL.ID").IsNull());
  EXPECT_TRUE(Field(dn, dv, "Name").IsNull());
  EXPECT_EQ(Field(dn, dv, "Material"), Variant("HSS"));
  EXPECT_EQ(Field(dn, dv, "Diameter"), Variant(10.0));
  EXPECT_EQ(Field(dn, dv, "Center_Cutting"), Variant(true));
  Variant next;
  db_->GetNextTool("FLAT_END_MILL", next);
  EXPECT_EQ(Field(names, next, "Name"), Variant("Alpha"));  // the position did not move
  // The exact step of one shows that fetching the defaults did not insert a record and remove it
  // again.
  EXPECT_EQ(Add("FLAT_END_MILL", {"Name"}, {Variant("after")}), before + 1);
  Variant full("x"), out;
  EXPECT_FALSE(ErrorOf([&] { db_->GetDefPropsValues("FLAT_END_MILL", out, full); }).empty());
}

TEST_F(ToolDbTest, PropertyArraysAndHiddenNames) {
  Variant prop;
  int32_t index = -7;
  // This lookup does heed letter case, unlike the comparison of tool names. A miss changes neither
  // output, so the index keeps the -7 it was given.
  db_->FindPropByNameInArray("diameter", Texts({"Diameter"}),
                             Variant(std::vector<Variant>{Variant(1.0)}), prop, index);
  EXPECT_TRUE(prop.IsEmpty());
  EXPECT_EQ(index, -7);
  db_->FindPropByNameInArray("Diameter", Texts({"Name", "Diameter"}),
                             Variant(std::vector<Variant>{Variant("a"), Variant(1.0)}), prop,
                             index);
  EXPECT_EQ(prop, Variant(1.0));
  EXPECT_EQ(index, 1);
  for (const char* hidden : {"AUX_Comment", "Tool_ID", "Feed_Rate", "Fitting"})
    EXPECT_TRUE(db_->IsHiddenProperty(hidden));
  for (const char* shown : {"Diameter", "Name"}) EXPECT_FALSE(db_->IsHiddenProperty(shown));
}

// ---- Catalogue lookups and tapping heads -------------------------------------------------

TEST_F(ToolDbTest, TappingHeadsForATapLeaveTheTablesPosition) {
  // The filter accepts "*" as the wildcard of LIKE. Iteration starts on "Head A", and the lookups
  // below must not disturb that position or this filter.
  db_->SetTabFilter("TAPPING_HEAD", "[Name] LIKE 'Head*'", "Name");
  Variant n0, first;
  db_->GetFirstTool("TAPPING_HEAD", n0, first);
  // Heads are chosen by unit and diameter: 10 mm fits only Head A, while 6 mm fits A and B. With
  // no unit, 0.5 finds the same head as with "in". A diameter nothing fits gives an empty array
  // here, not the Empty value of GetPermissibleValues.
  struct Case {
    const char* unit;
    double diameter;
    Variant names;
  } cases[] = {{"mm", 10, Texts({"Head A"})},
               {"in", 0.5, Texts({"Head C"})},
               {"", 0.5, Texts({"Head C"})},
               {"mm", 6, Texts({"Head A", "Head B"})},
               {"mm", 40, Texts({})}};
  for (const auto& c : cases) {
    Variant names, ids;
    db_->GetTappingHeadsForTap(c.unit, c.diameter, names, ids);
    EXPECT_EQ(names, c.names) << c.unit << c.diameter;
    EXPECT_EQ(ids.ArrayRef().size(), c.names.ArrayRef().size());
  }
  Variant next;
  // The table's own iteration goes on to "Head B" as if no lookup had come between.
  db_->GetNextTool("TAPPING_HEAD", next);
  EXPECT_EQ(Field(n0, next, "Name"), Variant("Head B"));
  EXPECT_EQ(db_->GetSelectedRecordCount("TAPPING_HEAD"), 3);
}

TEST_F(ToolDbTest, PrimaryOperationsAndPictures) {
  // A table without operations clears the text, while an unknown table leaves it alone. Starting
  // from "kept" tells the two apart.
  struct Case {
    const char* table;
    const char* op;
  } cases[] = {{"FLAT_END_MILL", "End milling,Slit milling"}, {"TAP", ""}, {"NO_TABLE", "kept"}};
  for (const auto& c : cases) {
    std::string op = "kept";
    db_->GetPrimaryOpByTable(c.table, op);
    EXPECT_EQ(op, c.op) << c.table;
  }
  Variant pic;
  db_->GetToolSubtypePreview("FLAT_END_MILL", pic);
  // The picture arrives as an array with one 8-bit value for each byte.
  EXPECT_EQ(pic, Variant(std::vector<Variant>{Variant(uint8_t{0x42}), Variant(uint8_t{0x4D}),
                                              Variant(uint8_t{1}), Variant(uint8_t{2})}));
  Variant none;
  db_->GetToolSubtypePreview("TAP", none);
  EXPECT_TRUE(none.IsEmpty());
}

TEST_F(ToolDbTest, ALanguageFileReplacesTheModuleTexts) {
  fs::path home = tmp_.path / "home";
  fs::create_directories(home / "Lang");
  WriteAll(home / "Lang" / "NcToolDb.lng", "101=Ja\n102=Nein\n57347=Fehlt\n");
  // The value is copied into a string because the pointer from getenv may not survive the setenv
  // that follows.
  std::string old = std::getenv("KCAM_HOME") ? std::getenv("KCAM_HOME") : "";
  ::setenv("KCAM_HOME", home.c_str(), 1);
  // Changing the variable does not by itself replace texts already loaded, so a reload follows the
  // change here and again after the old value is back.
  lingo::ReloadLanguageFiles();
  std::string yes = db_->VariantToUIString(Variant(true));
  // The text for a missing value follows the language as well. Under this file "Fehlt" is what the
  // name builder drops, leaving "A".
  Variant values(std::vector<Variant>{Variant("Fehlt"), Variant()});
  std::string name =
      db_->BuildDefToolName("A_%Coating%", "DRILL", Texts({"Coating", "Name"}), &values, false);
  ::setenv("KCAM_HOME", old.c_str(), 1);
  lingo::ReloadLanguageFiles();
  // The results were gathered under the language file but are checked after the restore. The "No"
  // below shows that the module's own texts are back.
  EXPECT_EQ(yes, "Ja");
  EXPECT_EQ(name, "A");
  EXPECT_EQ(db_->VariantToUIString(Variant(false)), "No");
}

// ---- Late binding ------------------------------------------------------------------------

TEST_F(ToolDbTest, InvokeByNameWritesOutArguments) {
  // Late binding takes the arguments by position, and outputs need a slot in the vector. The
  // results are written back into those slots.
  std::vector<Variant> args{Variant("FLAT_END_MILL"), Variant(), Variant()};
  db_->Invoke("GetFirstTool", com::InvokeKind::Method, args);
  EXPECT_EQ(Field(args[1], args[2], "Name"), Variant("D10_F4"));
  // A method with a return value takes one more argument at the end, and the result lands there.
  std::vector<Variant> unique{Variant("FLAT_END_MILL"), Variant("Alpha"), Variant()};
  db_->Invoke("IsToolNameUnique", com::InvokeKind::Method, unique);
  EXPECT_EQ(unique[2], Variant(false));
  std::vector<Variant> add{Variant("DRILL"), Texts({"Name"}),
                           Variant(std::vector<Variant>{Variant("D9")}), Variant()};
  db_->Invoke("AddNewRecord", com::InvokeKind::Method, add);
  // The new ID comes back in the last slot as a 32-bit integer.
  EXPECT_EQ(add[3].Type(), VarType::I4);
  // One argument where three are needed must be refused by the dispatcher with the standard
  // automation error.
  std::vector<Variant> few{Variant("DRILL")};
  try {
    db_->Invoke("GetFirstTool", com::InvokeKind::Method, few);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::DISP_E_BADPARAMCOUNT);
  }
}

}  // namespace
}  // namespace nctooldb::testing
