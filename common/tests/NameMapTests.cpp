// The tool field-title map.
#include <gtest/gtest.h>

#include "NameMap.h"

namespace common {
namespace {

// Not every pair runs both ways: "Cutter Type" gives "Tool_Type", but "Mill_Type" gives "Cutter
// Type". Names are matched by case, and a name the table lacks comes back unchanged.
TEST(NameMap, ConvertsBothWays) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Cutter Type", "Tool_Type"},
               {"Dia", "Diameter"},
               {"Diameter", "Dia"},
               {"LOC", "Flute_Length"},
               {"Pitch", "Pitch"},
               {"Unknown", "Unknown"},
               {"Flute_Type", "Flute Type"},
               {"Mill_Type", "Cutter Type"},
               {"dia", "dia"},
               {"Comment", "Comment"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(g_NameMap.ConvertName(c.in), c.out) << c.in;
  EXPECT_EQ(g_NameMap.ConvertName(nullptr), "");
}

TEST(NameMap, TableHas56RowsAndEveryTitle) {
  int rows = 0;
  // A row with a null name ends the table and is not counted.
  for (const tagNameMapItem* row = g_NameMapData; row->pszName; ++row, ++rows) {
    EXPECT_NE(g_NameMap.ConvertName(row->pszName), "") << row->pszName;
  }
  EXPECT_EQ(rows, 56);
}

TEST(NameMap, FirstOperationType) {
  // Blanks are trimmed only when a separator is found, so "Drilling " keeps its blank. A leading
  // separator gives an empty first type.
  EXPECT_EQ(GetFirstOpTypeFromString(" Milling , Drilling", ','), "Milling");
  EXPECT_EQ(GetFirstOpTypeFromString("Drilling ", ','), "Drilling ");
  EXPECT_EQ(GetFirstOpTypeFromString(nullptr, ','), "");
  EXPECT_EQ(GetFirstOpTypeFromString(",Drilling", ','), "");
}

}  // namespace
}  // namespace common
