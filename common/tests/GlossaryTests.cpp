// The glossary of user texts, on temporary list folders and on the shipped lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Glossary.h"
#include "MessageSink.h"
#include "TestFolders.h"

namespace common {
namespace {

class GlossaryTest : public ::testing::Test {
 protected:
  // Writing .keep creates the Glossary folder itself, so a test that writes no list still has the
  // folder.
  GlossaryTest() { home_.Write("Glossary/.keep", ""); }
  // Lists must be in place before the lookups that need them. Writing the same number again
  // replaces the list.
  void List(int id, const std::string& text) {
    home_.Write("Glossary/" + std::to_string(id) + ".txt", text);
  }
  testing::TempDir home_;
  // Built after home_, whose path it uses. A CGlossary without an argument finds its lists through
  // this variable.
  testing::ScopedEnv env_{"KCAM_HOME", home_.Str()};
};

// A value without a translation comes back unchanged in both directions, and so does one under a
// property name that no list belongs to, such as "x".
TEST_F(GlossaryTest, WithoutTheFolderEverythingComesBack) {
  CGlossary g(home_.Path() / "missing");
  EXPECT_EQ(g.GetToolMaterial("HSS"), "HSS");
  EXPECT_EQ(g.GetPropertyName("Diameter"), "Diameter");
  EXPECT_EQ(g.GetStockMatDT("Steel"), "Steel");
  EXPECT_EQ(g.GetInternalStockMatDT("Carbon steel"), "Carbon steel");
  for (const char* name : {"Material", "Flute_Type", "Type", "IsSide", "CAM_ToolDBTable", "x"}) {
    EXPECT_EQ(g.GetUIPropertyValue(name, "v 1"), "v 1") << name;
    EXPECT_EQ(g.GetPropertyValue(name, "v 1"), "v 1") << name;
  }
}

// A list too large to read shows its values as stored, and the user reads why, once for
// the list however often it is asked.
TEST_F(GlossaryTest, AListThatCannotBeReadIsToldOnce) {
  List(247, "");
  // One byte more than 16 MiB, which is 16777217 bytes. resize_file needs an existing file, hence
  // the empty list written first.
  std::filesystem::resize_file(home_.Path() / "Glossary" / "247.txt", (std::uintmax_t{16} << 20) + 1);
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  CGlossary g;
  EXPECT_EQ(g.GetToolMaterial("HSS"), "HSS");
  // A second, different key asks the same list again, and the box count below must still be 1.
  EXPECT_EQ(g.GetToolMaterial("Carbide"), "Carbide");
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_NE(sink->Boxes()[0].request.text.find("The glossary list 247 could not be read"), std::string::npos)
      << sink->Boxes()[0].request.text;
}

TEST_F(GlossaryTest, LineFormat) {
  // Each line tries one rule: "\r\n" is accepted as a line end, an empty text counts as no
  // translation, a later line replaces an earlier one with the same key, an entry must begin in
  // the first column, and a last line without a line end is not read.
  List(247,
       "<S>HSS</S><T>High speed steel</T>\r\n"
       "<S>Empty</S><T></T>\n"
       "<S>Twice</S><T>first</T>\n"
       " <S>Indented</S><T>not an entry</T>\n"
       "<S>Twice</S><T>second</T>\n"
       "<S>NoClose<T>x</T>\n"
       "<S>Last</S><T>never read</T>");
  CGlossary g;
  EXPECT_EQ(g.GetToolMaterial("HSS"), "High speed steel");
  EXPECT_EQ(g.GetToolMaterial("Empty"), "Empty");
  EXPECT_EQ(g.GetToolMaterial("Twice"), "second");
  EXPECT_EQ(g.GetToolMaterial("Indented"), "Indented");
  EXPECT_EQ(g.GetToolMaterial("Last"), "Last");
  // Keys are compared with case, so "hss" does not find "HSS".
  EXPECT_EQ(g.GetToolMaterial("hss"), "hss");
  EXPECT_EQ(g.GetToolMaterial(""), "x");  // "<S>NoClose<T>x</T>" keys the empty text
  EXPECT_EQ(g.GetPropertyValue("Material", "High speed steel"), "HSS");
  // The reverse lookup knows this list by "Material". Under the name "CAM_Material" the text is
  // not converted and comes back as given.
  EXPECT_EQ(g.GetPropertyValue("CAM_Material", "High speed steel"), "High speed steel");
}

TEST_F(GlossaryTest, FallbacksAndReverseLookups) {
  List(236, "<S>Straight</S><T>Straight flutes</T>\n");
  List(241, "<S>Spiral</S><T>Spiral reamer flutes</T>\n");
  List(240, "<S>Chucking</S><T>Chucking reamer</T>\n");
  List(235, "<S>Jobber</S><T>Jobber drill</T>\n");
  List(242, "<S>Steel</S><T>Carbon steel</T>\n");
  List(252, "<S>Yes</S><T>Oui</T>\n");
  CGlossary g;
  // "Flute_Type" draws on lists 236 and 241. "Spiral" stands just in 241 and "Straight" just in
  // 236, so the two lookups succeed only if both lists are searched. "Type" does the same with 240
  // and 235.
  EXPECT_EQ(g.GetUIPropertyValue("Flute_Type", "Spiral"), "Spiral reamer flutes");
  EXPECT_EQ(g.GetUIPropertyValue("Flute_Type", "Straight"), "Straight flutes");
  EXPECT_EQ(g.GetUIPropertyValue("Type", "Jobber"), "Jobber drill");
  EXPECT_EQ(g.GetUIPropertyValue("IsSide", "Yes"), "Oui");
  EXPECT_EQ(g.GetPropertyValue("Flute_Type", "Spiral reamer flutes"), "Spiral");
  EXPECT_EQ(g.GetPropertyValue("Type", "Chucking reamer"), "Chucking");
  EXPECT_EQ(g.GetPropertyValue("Type", "Jobber drill"), "Jobber");
  // A fresh object converts back without a forward lookup first.
  CGlossary fresh;
  // The reverse direction must load list 242 by itself, since no earlier call on this object has
  // done so.
  EXPECT_EQ(fresh.GetInternalStockMatDT("Carbon steel"), "Steel");
  EXPECT_EQ(fresh.GetInternalStockMatDT("Unknown"), "Unknown");
}

TEST_F(GlossaryTest, EachListHasItsOwnMap) {
  List(253, "<S>Diameter</S><T>Cutter diameter</T>\n");
  List(254, "<S>Drilling</S><T>Hole drilling</T>\n");
  List(249, "<S>Tap</S><T>Cuts threads</T>\n");
  List(252, "<S>No</S><T>Non</T>\n");
  CGlossary g;
  EXPECT_EQ(g.GetPropertyName("Diameter"), "Cutter diameter");
  EXPECT_EQ(g.GetOperationName("Drilling"), "Hole drilling");
  EXPECT_EQ(g.GetT_TOOL_TYPES_COMMENT("Tap"), "Cuts threads");
  EXPECT_EQ(g.GetCOMPROP_VALUES("No"), "Non");
  // "Drilling" was already translated through list 254, but the property names come from list 253,
  // which lacks it. Maps mixed up between lists would return "Hole drilling" here.
  EXPECT_EQ(g.GetPropertyName("Drilling"), "Drilling");
}

TEST_F(GlossaryTest, RandomBytesAreNoList) {
  std::string bytes;
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. The unsigned
    // multiplication wraps around, and the byte is taken from bit 16 upwards because the low bits
    // of such a generator repeat after a short period.
    seed = seed * 1103515245u + 12345u;
    bytes += static_cast<char>(seed >> 16);
  }
  List(230, bytes);
  // A single line of one mebibyte made of opening brackets without a complete tag, which strains a
  // reader that rescans or recurses at each '<'.
  List(231, std::string(1 << 20, '<') + "\n");
  CGlossary g;
  EXPECT_EQ(g.GetToolSubType("Tap"), "Tap");
  (void)g.GetToolType("Mill");
}

TEST(ShippedGlossary, ListsLoadAndYesNoAbsentHaveTexts) {
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "KCAM_SOURCE_DIR is not set";
  CGlossary g(std::filesystem::path(source) / "data/CAM/Glossary");
  EXPECT_EQ(g.GetPropertyValue("Material", "High speed steel"), "HSS");
  // An untranslated key comes back as it was, so a result that differs from the key proves that
  // the list was loaded and has an entry for it.
  EXPECT_NE(g.GetToolSubType("Twist Drill"), "Twist Drill");
  EXPECT_NE(g.GetTable("FLAT_END_MILL"), "FLAT_END_MILL");
  EXPECT_NE(g.GetOperationName("PocketMilling"), "PocketMilling");
  for (int id : {230, 231, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247,
                 249, 251, 252, 253, 254}) {
    // The file is parsed directly, without CGlossary. A list that is missing or cannot be opened
    // gives an empty text and so an empty map, which fails the size check below.
    GlossaryMap map;
    std::ifstream in(std::filesystem::path(source) / "data/CAM/Glossary" /
                     (std::to_string(id) + ".txt"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ParseGlossaryText(text, map);
    EXPECT_GE(map.size(), 3u) << id;
    if (id == 252) {
      // operator[] yields "" for a missing key, so this one comparison catches an absent entry as
      // well as an empty text.
      for (const char* key : {"Yes", "No", "Absent"}) EXPECT_NE(map[key], "") << key;
    }
  }
}

// The tool-field lists reached through the property names, both ways, and the second list
// that "Flute_Type" and "Type" fall back on.
TEST(ShippedGlossary, ToolFieldListsTranslateBothWays) {
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "KCAM_SOURCE_DIR is not set";
  const std::filesystem::path folder = std::filesystem::path(source) / "data/CAM/Glossary";
  struct Case {
    const char* property;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"Point_Type", "Split", "Split point"},
      {"Length", "Extra Long", "Extra long length"},
      {"Tool_Type", "Ball End", "Ball end cutter"},
      {"Flute_Type", "High Helix", "High helix flutes"},
      {"Flute_Type", "Left Hand Spiral", "Left hand spiral flutes"},  // reamer flutes only
      {"Type", "Chucking", "Chucking reamer"},
      {"Type", "Spade", "Spade drill"},  // drill types only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CGlossary g(folder);
    EXPECT_EQ(g.GetUIPropertyValue(c.property, c.key), c.text);
    // A second object does the reverse lookup, so it cannot lean on anything that the forward
    // lookup loaded into the first.
    CGlossary fresh(folder);
    EXPECT_EQ(fresh.GetPropertyValue(c.property, c.text), c.key);
  }
  CGlossary g(folder);
  EXPECT_EQ(g.GetINSERT_TYPE("80 Trigon"), "80 degree trigon (W)");
  EXPECT_EQ(g.GetDRILL_TYPES("Center"), "Center drill");
  EXPECT_EQ(g.GetREAMER_TYPES("Taper Pin"), "Taper pin reamer");
}

// The tree of tool kinds shows every kind and sub-kind of the shipped database through
// lists 230 and 231, so each must have a text of its own there.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += text[++i];
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // After the move the content of cell is unspecified, so it is cleared before the next
      // character is added.
      rows.back().push_back(std::move(cell));
      cell.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(cell));
      cell.clear();
      // A new row begins after each line end, so text that ends with one leaves an empty last row.
      // Callers have to skip it.
      rows.emplace_back();
    } else if (c != '\r') {
      cell += c;
    }
  }
  // Keeps the last cell of a text that ends without a line end.
  if (!cell.empty()) rows.back().push_back(cell);
  return rows;
}

TEST(ShippedGlossary, EveryToolKindOfTheDatabaseHasAText) {
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "KCAM_SOURCE_DIR is not set";
  const std::filesystem::path root(source);
  std::ifstream in(root / "data/CAM/TOOLS/seed/TOOL_TYPES_BASE.csv");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto rows = CsvRows(text);
  // The heading, one data row and the empty row after the last line end make three. Fewer would
  // let the loop below pass without checking anything.
  ASSERT_GT(rows.size(), 2u);
  const auto& head = rows.front();
  auto column = [&](const char* name) {
    // A heading that is not found gives head.size(), one past the last column.
    return std::find(head.begin(), head.end(), name) - head.begin();
  };
  const size_t type = column("TOOL_TYPE"), subtype = column("TOOL_SUBTYPE");
  ASSERT_LT(subtype, head.size());
  // Reads the list without CGlossary, which would hand back an untranslated key in place of a
  // missing text.
  auto listOf = [&](int id) {
    GlossaryMap map;
    std::ifstream list(root / "data/CAM/Glossary" / (std::to_string(id) + ".txt"));
    ParseGlossaryText(
        std::string((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>()), map);
    return map;
  };
  // Not const, since the lookups below use operator[], which inserts an empty text for a missing
  // key.
  GlossaryMap kinds = listOf(230), subkinds = listOf(231);
  for (size_t r = 1; r < rows.size(); ++r) {
    // Skips rows too short to hold both columns, such as the empty one at the end.
    if (rows[r].size() <= std::max(type, subtype)) continue;
    EXPECT_NE(kinds[rows[r][type]], "") << rows[r][type];
    EXPECT_NE(subkinds[rows[r][subtype]], "") << rows[r][subtype];
  }
}

// Every insert shape of the shipped database has its text in list 237.
TEST(ShippedGlossary, EveryInsertTypeOfTheDatabaseHasAText) {
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "KCAM_SOURCE_DIR is not set";
  const std::filesystem::path root(source);
  std::ifstream in(root / "data/CAM/TOOLS/seed/INSERT_TYPE.csv");
  const auto rows =
      CsvRows(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  ASSERT_GT(rows.size(), 2u);
  const size_t name =
      std::find(rows.front().begin(), rows.front().end(), "Name") - rows.front().begin();
  ASSERT_LT(name, rows.front().size());
  CGlossary g(root / "data/CAM/Glossary");
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() <= name) continue;
    // Without an entry the lookup returns its argument, so a result equal to the name means that
    // the shape has no text of its own.
    EXPECT_NE(g.GetINSERT_TYPE(rows[r][name]), rows[r][name]);
  }
}

}  // namespace
}  // namespace common
