// The dialog profile: its exact place in the settings, the load rules, exact round trips of
// every value, and previews decoded from memory.
#include <gtest/gtest.h>

#include <filesystem>

#include "ProfileInfo.h"
#include "Settings.h"
#include "ToolDbUiFixture.h"

namespace nctooldbui {
namespace {

using com::Variant;
namespace fs = std::filesystem;

// Written out in full instead of built from kApplicationTitle and kProfileSection, so a change of
// the stored place makes these tests fail. Stored appends the section text directly, so a section
// is either empty or begins with a backslash.
const std::string kRoot = "Software\\Kelvor\\CAM\\WrenCAM\\DbDlgsProfileInfo";

std::string Stored(const std::string& section, const std::string& key) {
  return settings::GetString(kRoot + section, key);
}

std::unique_ptr<common::CCommonProperty> Param(const char* name, Variant value, const char* unit) {
  auto p = std::make_unique<common::CCommonProperty>();
  p->m_strName = name;
  // The type is taken before the move below, because a moved-from Variant need not still report
  // the type it held.
  p->m_vtType = static_cast<common::VARTYPE>(value.Type());
  p->m_varValue = std::move(value);
  p->m_strUnits = unit;
  return p;
}

// A 24-bit BMP of two pixels, red and green.
Variant TwoPixelBmp() {
  std::vector<uint8_t> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0,   0, 54,  0, 0, 0,  // file header
                            40,  0,   0,  0, 2, 0, 0, 0, 1,   0, 0,   0, 1, 0, 24, 0, 0,
                            0,   0,   0,  8, 0, 0, 0, 0, 0,   0, 0,   0, 0, 0, 0,  0, 0,
                            0,   0,   0,  0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};  // one row, padded
                                                                                 // to 8 bytes
  std::vector<Variant> v;
  // Each byte becomes its own Variant, so the picture travels as an array of uint8_t elements, the
  // form in which the fixture database hands out a preview.
  for (uint8_t x : b) v.emplace_back(x);
  return Variant(std::move(v));
}

class ProfileTest : public testing::JobAndDbTest {
 protected:
  // Reads the settings into a new object, so what a test finds in it can only come from what was
  // stored. The tables are added before LoadProfile because stored entries are matched against the
  // tables already in the map, and those of other tables are skipped.
  CNcToolDbUiProfileInfo Loaded() {
    CNcToolDbUiProfileInfo p;
    p.AddToolTables(db_.get());
    p.LoadProfile();
    return p;
  }
};

TEST_F(ProfileTest, ExactSectionsAndKeys) {
  CNcToolDbUiProfileInfo p;
  EXPECT_TRUE(p.AddToolTables(db_.get()));
  // A repeated call finds its tables already present and reports false. The map then still holds
  // one entry for each of the four fixture tables.
  EXPECT_FALSE(p.AddToolTables(db_.get()));
  ASSERT_EQ(p.m_TabInfoMap.size(), 4u);
  ASSERT_TRUE(p.StoreColumnWidths({120, 80}, "DRILL"));
  common::CPropertyArray params;
  params.push_back(Param("Diameter", Variant(6.0), "mm"));
  ASSERT_TRUE(p.StoreSearchParams(params, {1}, "DRILL"));
  ASSERT_TRUE(p.SaveProfile());

  // Nothing above sets these four values, so the texts are what a new profile holds once the
  // tables have been added.
  EXPECT_EQ(Stored("", "m_fSelToolDlgSplitFactor"), "0.3");
  EXPECT_EQ(Stored("", "m_strLastToolTable"), "FLAT_END_MILL");
  EXPECT_EQ(Stored("", "m_LastSelTool"), "0");
  EXPECT_EQ(Stored("", "m_bShowConfMsg"), "1");
  EXPECT_EQ(Stored("\\m_TabInfoMap", "m_TabInfoMap-Count"), "4");
  // Tables are numbered from 001 but the elements of their arrays from 000. The numbers follow the
  // order of the names in the map: DRILL is 001, TAP is 003 and TAPPING_HEAD is 004.
  const std::string first = "\\m_TabInfoMap\\m_TabInfoMap[001]";
  EXPECT_EQ(Stored(first, "Table"), "DRILL");
  EXPECT_EQ(Stored("\\m_TabInfoMap\\m_TabInfoMap[004]", "Table"), "TAPPING_HEAD");
  EXPECT_EQ(Stored(first + "\\arrColWidth", "arrColWidth-Count"), "2");
  EXPECT_EQ(Stored(first + "\\arrColWidth", "arrColWidth[000]"), "120");
  EXPECT_EQ(Stored(first + "\\arrColWidth", "arrColWidth[001]"), "80");
  EXPECT_EQ(Stored(first + "\\arrUseInQuery", "arrUseInQuery-Count"), "1");
  EXPECT_EQ(Stored(first + "\\arrUseInQuery", "arrUseInQuery[000]"), "1");
  EXPECT_EQ(Stored(first + "\\arrSarchParamUnits", "arrSarchParamUnits[000]"), "mm");
  EXPECT_EQ(Stored(first + "\\arrSarchParam", "PropsCount"), "1");
  // rfind with position 0 tests only how the text starts: name, type and value joined by carets.
  // The text after the 6 is left open, and the whole entry is printed if the test fails.
  EXPECT_EQ(Stored(first + "\\arrSarchParam", "P1").rfind("Diameter^VT_R8^6", 0), 0u)
      << Stored(first + "\\arrSarchParam", "P1");

  CNcToolDbUiProfileInfo back = Loaded();
  // Three columns meet two stored widths: the first two become 120 and 80, and the third keeps its
  // own 50.
  std::vector<int> widths(3, 50);
  ASSERT_TRUE(back.ApplyColumnWidths(widths, "DRILL"));
  EXPECT_EQ(widths, (std::vector<int>{120, 80, 50}));
  common::CPropertyArray mine;
  // The same name with another value and unit, so the load must replace both: 1.0 in becomes 6.0
  // mm. Of the two flags, the first takes the stored 1, and the second has no stored partner and
  // stays 0.
  mine.push_back(Param("Diameter", Variant(1.0), "in"));
  std::vector<uint32_t> flags(2, 0);
  ASSERT_TRUE(back.ApplySearchParams(mine, flags, "DRILL"));
  EXPECT_EQ(mine[0]->m_varValue.ToDouble(), 6.0);
  EXPECT_EQ(mine[0]->m_strUnits, "mm");
  EXPECT_EQ(flags, (std::vector<uint32_t>{1, 0}));
  EXPECT_FALSE(back.ApplyColumnWidths(widths, "NO_SUCH_TABLE"));
}

TEST_F(ProfileTest, SplitFactorOutsideItsRangeLoadsAsTheDefault) {
  settings::Profile stored(kApplicationTitle);
  // 0.995 lies above the accepted range, 0.01 below it, and x is no number; these three load as
  // 0.3. The 0.5 shows that a valid text is not replaced by the default. The texts are written
  // straight to the settings, since the load is what is tested here.
  for (auto [text, want] : {std::pair{"0.995", 0.3}, {"0.01", 0.3}, {"0.5", 0.5}, {"x", 0.3}}) {
    stored.WriteString(kProfileSection, "m_fSelToolDlgSplitFactor", text);
    CNcToolDbUiProfileInfo p;
    p.LoadProfile();
    EXPECT_EQ(p.GetSelToolDlgSplitFactor(), want) << text;
  }
}

TEST_F(ProfileTest, EmptyLastTableAndNegativeLastToolAreNotWritten) {
  CNcToolDbUiProfileInfo p;
  p.m_strLastToolTable = "DRILL";
  p.m_LastSelTool = 5;
  ASSERT_TRUE(p.SaveProfile());
  // The first save has put DRILL and 5 into the settings. Saving an empty table name and -1 must
  // leave those two keys untouched, so the load afterwards still finds the earlier choice. A tool
  // number of 0 counts as a value and is written.
  p.m_strLastToolTable.clear();
  p.m_LastSelTool = -1;
  ASSERT_TRUE(p.SaveProfile());
  CNcToolDbUiProfileInfo back;
  back.LoadProfile();
  EXPECT_EQ(back.m_strLastToolTable, "DRILL");
  EXPECT_EQ(back.m_LastSelTool, 5);
}

TEST_F(ProfileTest, TablesTheDatabaseLacksAreSkippedAndDropped) {
  CNcToolDbUiProfileInfo old;
  // The entries go straight into the map because AddToolTables takes its names from the database,
  // which has no AAA_OLD. That name sorts before DRILL and gets number 001, so the load has to
  // skip the first entry and still reach the second.
  old.m_TabInfoMap.emplace("AAA_OLD", std::make_unique<ToolTableSettings>("AAA_OLD"));
  old.m_TabInfoMap.emplace("DRILL", std::make_unique<ToolTableSettings>("DRILL"));
  old.StoreColumnWidths({11}, "AAA_OLD");
  old.StoreColumnWidths({22}, "DRILL");
  ASSERT_TRUE(old.SaveProfile());
  EXPECT_EQ(Stored("\\m_TabInfoMap\\m_TabInfoMap[001]", "Table"), "AAA_OLD");

  CNcToolDbUiProfileInfo now = Loaded();
  EXPECT_FALSE(now.m_TabInfoMap.count("AAA_OLD"));
  EXPECT_EQ(now.m_TabInfoMap.at("DRILL")->arrColWidth, (std::vector<uint32_t>{22}));
  // Saving again numbers the four tables from 001, so DRILL takes over the section that held
  // AAA_OLD, and no numbered section names the old table any more.
  ASSERT_TRUE(now.SaveProfile());
  EXPECT_EQ(Stored("\\m_TabInfoMap", "m_TabInfoMap-Count"), "4");
  for (int k = 1; k <= 4; ++k)
    EXPECT_NE(Stored("\\m_TabInfoMap\\m_TabInfoMap[00" + std::to_string(k) + "]", "Table"),
              "AAA_OLD");
}

TEST_F(ProfileTest, UnitsApplyOnlyWhenThereIsOnePerParameter) {
  CNcToolDbUiProfileInfo p;
  p.AddToolTables(db_.get());
  common::CPropertyArray params;
  params.push_back(Param("Diameter", Variant(6.0), "mm"));
  // The two units differ, so a swap or a shared unit would show in the checks below.
  params.push_back(Param("Length", Variant(2.0), "in"));
  p.StoreSearchParams(params, {1, 0}, "TAP");
  ASSERT_TRUE(p.SaveProfile());
  CNcToolDbUiProfileInfo first = Loaded();
  const auto& loaded = first.m_TabInfoMap.at("TAP")->searchParams;
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]->m_strUnits, "mm");
  EXPECT_EQ(loaded[1]->m_strUnits, "in");

  // TAP is the third table, hence 003. Only the count drops to 1; both unit texts stay stored. One
  // unit for two parameters no longer matches, so both units load empty, not just the second,
  // while the values still load.
  settings::Profile(kApplicationTitle)
      .WriteString("DbDlgsProfileInfo\\m_TabInfoMap\\m_TabInfoMap[003]\\arrSarchParamUnits",
                   "arrSarchParamUnits-Count", "1");
  CNcToolDbUiProfileInfo back = Loaded();
  const auto& own = back.m_TabInfoMap.at("TAP")->searchParams;
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0]->m_strUnits, "");
  EXPECT_EQ(own[1]->m_strUnits, "");
  EXPECT_EQ(own[1]->m_varValue.ToDouble(), 2.0);
}

TEST_F(ProfileTest, ValuesRoundTripExactly) {
  std::string longText;
  // Builds rounds of 26 characters: a blank and a caret, then six times ab%c. After 192 rounds
  // there are 4992 characters; three more pieces bring 5002, which the resize cuts to 5000.
  for (int i = 0; longText.size() < 5000; ++i) longText += i % 7 == 0 ? " ^" : "ab%c";
  longText.resize(5000);
  // The texts contain the characters the encoding itself uses: blanks, carets and percent signs,
  // also doubled and at the end. A literal %5E has to come back as these three characters and not
  // as a caret.
  for (const std::string& text : {std::string("Flat end mill"), std::string("a ^b  c^ "),
                                  std::string("^^"), std::string("100%25 %5E"), longText}) {
    SCOPED_TRACE(text.substr(0, 40));
    CNcToolDbUiProfileInfo p;
    p.AddToolTables(db_.get());
    // Each text takes two ways through the settings: as a plain value here and inside a property
    // entry below.
    p.m_strLastToolTable = text;
    common::CPropertyArray params;
    params.push_back(Param("Name", Variant(text), ""));
    p.StoreSearchParams(params, {1}, "FLAT_END_MILL");
    ASSERT_TRUE(p.SaveProfile());
    CNcToolDbUiProfileInfo back = Loaded();
    EXPECT_EQ(back.m_strLastToolTable, text);
    const auto& loaded = back.m_TabInfoMap.at("FLAT_END_MILL")->searchParams;
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->m_varValue.ToString(), text);
  }
  // Blanks are stored as carets.
  EXPECT_EQ(EncodeProfileValue("Flat end mill"), "Flat^end^mill");
  EXPECT_EQ(DecodeProfileValue("Flat^end^mill"), "Flat end mill");
}

TEST_F(ProfileTest, PreviewIsDecodedFromMemory) {
  const fs::path tempFile = fs::temp_directory_path() / "~tool_pv.bmp";
  // The file may be there from another program, so the test compares before and after instead of
  // demanding that it is absent.
  const bool existedBefore = fs::exists(tempFile);
  db_->previews["FLAT_END_MILL"] = TwoPixelBmp();
  // Two bytes are too few for a picture, so decoding fails and the result is a null pointer.
  db_->previews["DRILL"] =
      Variant(std::vector<Variant>{Variant(uint8_t{'B'}), Variant(uint8_t{'M'})});
  CNcToolDbUiProfileInfo p;
  p.AddToolTables(db_.get());
  common::CBitmapEx* preview = p.GetToolTablePreview(db_.get(), "FLAT_END_MILL");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->Width(), 2);
  EXPECT_EQ(preview->Height(), 1);
  EXPECT_EQ(preview->Image().pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(preview->Image().pixelColor(1, 0), QColor(0, 255, 0));
  // The second request returns the same pointer, so the profile keeps the decoded bitmap. The
  // caller holds a borrowed pointer and does not delete it.
  EXPECT_EQ(p.GetToolTablePreview(db_.get(), "FLAT_END_MILL"), preview);
  EXPECT_EQ(fs::exists(tempFile), existedBefore);
  EXPECT_EQ(p.GetToolTablePreview(db_.get(), "DRILL"), nullptr);
  EXPECT_EQ(p.GetToolTablePreview(db_.get(), "NO_SUCH_TABLE"), nullptr);
  // Without a database the answer is null, even for a table whose bitmap was delivered a moment
  // ago.
  EXPECT_EQ(p.GetToolTablePreview(nullptr, "FLAT_END_MILL"), nullptr);
}

}  // namespace
}  // namespace nctooldbui
