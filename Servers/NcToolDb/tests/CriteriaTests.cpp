// Jet criteria and orders: what is accepted, how it translates, and what is refused.
#include "Criteria.h"
#include "ToolDbFixture.h"

namespace nctooldb::testing {
namespace {

// "TAP.ID" is one column name with a dot in it, so the expected SQL quotes it as a whole and not
// as table and column.
const ColumnSet kColumns{{"TAP.ID", "Name", "Diameter", "Flutes_#", "IsFavorite"}};

// The SQL is compared letter for letter, parentheses included. Column names come out as the set
// spells them: "name" in the criteria gives "Name".
TEST(Criteria, TranslatesTheSubsetWithBoundLiterals) {
  struct Case {
    const char* jet;
    const char* sql;
    // The type of a bound value is part of the comparison: 3 is an int64_t, 2.5 a double, and TRUE
    // binds the integer 1.
    std::vector<SqlValue> params;
  } cases[] = {
      {"[Name] = 'O''Brien'", "(\"Name\" = ?)", {std::string("O'Brien")}},
      {"name <> \"a\"\"b\"", "(\"Name\" <> ?)", {std::string("a\"b")}},
      {"TAP.ID >= 3 AND [Diameter]<=2.5",
       "((\"TAP.ID\" >= ?) AND (\"Diameter\" <= ?))",
       {int64_t{3}, 2.5}},
      {"NOT (Flutes_# = 2 OR IsFavorite = TRUE)",
       "(NOT (((\"Flutes_#\" = ?) OR (\"IsFavorite\" = ?))))",
       {int64_t{2}, int64_t{1}}},
      {"[Name] is NULL OR [Name] IS NOT NULL",
       "((\"Name\" IS NULL) OR (\"Name\" IS NOT NULL))",
       {}},
      {"[Name] LIKE 'D?_5%*'", "(\"Name\" LIKE ? ESCAPE '\\')", {std::string("D_\\_5\\%%")}},
      {"  ", "", {}},
  };
  // In the LIKE case, D?_5%* becomes D_\_5\%%: the wildcards ? and * turn into _ and %, while _
  // and % in the text are escaped because Jet takes them literally here.
  for (const auto& c : cases) {
    SqlFragment f = TranslateCriteria(c.jet, kColumns);
    EXPECT_EQ(f.text, c.sql) << c.jet;
    EXPECT_EQ(f.params, c.params) << c.jet;
  }
  auto order = ParseOrder("Diameter DESC, [name] asc", kColumns);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].column, "Diameter");
  EXPECT_TRUE(order[0].descending);
  EXPECT_EQ(order[1].column, "Name");
}

// The texts cover a second statement, unbalanced parentheses, an unknown column, a comment, an
// open string, an IN list and a column as pattern. The message must hold the refused text in full.
TEST(Criteria, RefusesEverythingElseQuotingTheText) {
  for (const char* bad :
       {"[Name] = 'x'; DROP TABLE TAP", "1=1) OR (1=1", "[Nothing] = 1", "Name = 'x' --",
        "Name = 'open", "Name IN (1, 2)", "[Name] = x'", "Name LIKE Name", "(Name = 'a'"}) {
    std::string e = ErrorOf([&] { TranslateCriteria(bad, kColumns); });
    EXPECT_NE(e.find(bad), std::string::npos) << bad << ": " << e;
  }
  for (const char* bad : {"Name; DELETE FROM TAP", "Nothing", "Name DESC DESC", "Name, "})
    EXPECT_FALSE(ErrorOf([&] { ParseOrder(bad, kColumns); }).empty()) << bad;
}

// Nesting is bounded: a filter of a few levels reads, a hostile one of thousands is refused
// with a reason instead of running the parser out of stack.
TEST(Criteria, DeepNestingIsRefusedWithAReason) {
  const auto nested = [](const std::string& open, int n, const std::string& close) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    s += "Flutes_# = 2";
    for (int i = 0; i < n; ++i) s += close;
    return s;
  };
  // ErrorOf gives an empty string when nothing is thrown. The test leaves the exact limit open: 50
  // levels must pass, and tens of thousands must not.
  EXPECT_EQ(ErrorOf([&] { TranslateCriteria(nested("(", 50, ")"), kColumns); }), "");
  EXPECT_EQ(ErrorOf([&] { TranslateCriteria(nested("NOT ", 50, ""), kColumns); }), "");
  // The third text alternates NOT and parentheses, so the depth has to be counted across both
  // kinds of nesting.
  for (const std::string& bad : {nested("(", 100000, ")"), nested("NOT ", 100000, ""),
                                 nested("NOT (", 50000, ")")}) {
    const std::string e = ErrorOf([&] { TranslateCriteria(bad, kColumns); });
    // The output is cut to 200 characters, since the message may repeat a text of several hundred
    // thousand.
    EXPECT_NE(e.find("nested"), std::string::npos) << e.substr(0, 200);
  }
}

TEST_F(ToolDbTest, HostileCriteriaChangeNoTable) {
  auto before = AllRows("TAP").size();
  for (const char* bad : {"[Name] = 'x'; DROP TABLE TAP", "1=1) OR (1=1", "[Nope] = 1"})
    EXPECT_FALSE(ErrorOf([&] { db_->SetTabFilter("TAP", bad, ""); }).empty()) << bad;
  EXPECT_FALSE(ErrorOf([&] { db_->SetTabFilter("TAP", "", "Name; DELETE FROM TAP"); }).empty());
  EXPECT_EQ(AllRows("TAP").size(), before);
  // Names with the characters of SQL and of patterns are stored and found exactly.
  for (const char* name : {"it's", "50%", "a_b", "st*r", "x\"y"}) {
    // Each name is stored as a bound value and then looked for with "=", where %, _ and * have no
    // special meaning. Of the five, it's alone needs its quote doubled inside the criteria.
    Add("DRILL", {"Name"}, {Variant(name)});
    EXPECT_FALSE(db_->IsToolNameUnique("DRILL", name)) << name;
    db_->SetTabFilter(
        "DRILL", std::string("[Name] = '") + (name == std::string("it's") ? "it''s" : name) + "'",
        "");
    auto rows = AllRows("DRILL");
    ASSERT_EQ(rows.size(), 1u) << name;
    // Index 0 holds the row's key and index 1 its Name.
    EXPECT_EQ(rows[0].ArrayRef()[1], Variant(name));
  }
  // % is an ordinary character in a Jet pattern, so this finds the tool "50%" by its exact name.
  // In the next filter ? stands for one character and finds "a_b".
  db_->SetTabFilter("DRILL", "[Name] LIKE '50%'", "");
  EXPECT_EQ(AllRows("DRILL").size(), 1u);
  db_->SetTabFilter("DRILL", "[Name] LIKE 'a?b'", "");
  EXPECT_EQ(AllRows("DRILL").size(), 1u);
}

}  // namespace
}  // namespace nctooldb::testing
