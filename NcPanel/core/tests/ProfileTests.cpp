// The palette's settings profile: defaults, the 49 stored values, the key rule, the
// encoding (doubles free of the user's locale) and the font record.
#include <gtest/gtest.h>

#include <QLocale>
#include <functional>

#include "Numbers.h"
#include "Profile.h"
#include "ScopedConfigDir.h"
#include "Settings.h"

namespace ncpanel {
namespace {

// The three places where values are stored. The font record has a subkey of its own, and the
// common key lies beside NcPanel and not below it.
constexpr const char* kKey = "Software\\Kelvor\\CAM\\NcPanel\\NcPanelProfileInfo";
constexpr const char* kFontKey = "Software\\Kelvor\\CAM\\NcPanel\\NcPanelProfileInfo\\m_GCodeEdLF";
constexpr const char* kCommonKey = "Software\\Kelvor\\CAM\\Common";

// Each test gets a new configuration directory of its own, so no stored value passes from one test
// to the next.
class ProfileTest : public ::testing::Test {
 protected:
  settings::ScopedConfigDir config_;
};

TEST_F(ProfileTest, LoadOnAnEmptyStoreGivesEveryDefault) {
  CNcPanelProfileInfo p;
  p.m_fPaletteSplitFactor = 0.7;  // construction values must be replaced by the defaults
  p.m_arrSortOrder = {9, 9, 9};
  // Missing values are not a failure: Load succeeds on an empty store.
  ASSERT_TRUE(p.Load());
  EXPECT_EQ(p.m_bDefaultsSet, 1);
  EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor, 0.5);
  EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor2, 0.25);
  EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor3, 0.55);
  EXPECT_EQ(p.m_bGCodeView, 1);
  EXPECT_EQ(p.m_bPalOpGroupedByTool, 1);
  EXPECT_EQ(p.m_bAutoApply, 1);
  EXPECT_EQ(p.m_iPalPropListWidth1, 100);
  EXPECT_EQ(p.m_iPalPropListWidth2, 100);
  EXPECT_EQ(p.m_bGCodeView_ShowComments, 1);
  EXPECT_EQ(p.m_bGCodeView_ShowFull, 1);
  EXPECT_EQ(p.m_arrSortCriteria, (std::array<std::string, 3>{"Part", "Tool", "Operation"}));
  // The order entries are positions in the criteria list, so 0, 1, 2 sorts by part, then tool,
  // then operation.
  EXPECT_EQ(p.m_arrSortOrder, (std::array<uint16_t, 3>{0, 1, 2}));
  EXPECT_EQ(p.m_arrExpandLevel, (std::array<uint16_t, 3>{1, 1, 0}));
  for (int32_t v : {p.m_bTTip_ShowParams, p.m_bTTip_ShowGeometry, p.m_bTTip_ShowParams2,
                    p.m_bTTip_ShowGeometry2, p.m_bTTip_ShowInPal, p.m_bTTip_ShowInDrawing,
                    p.m_bShowNcSplash, p.m_bImperialUnits})
    EXPECT_EQ(v, 1);
  EXPECT_EQ(p.m_iTSPropListWidth1, 90);
  EXPECT_EQ(p.m_iTSPropListWidth2, 90);
  EXPECT_DOUBLE_EQ(p.m_fAddToolDlgSplitFactor, 0.45);
  EXPECT_EQ(p.m_iAddToolDlgSearchParamWidth1, 45);
  EXPECT_EQ(p.m_iAddToolDlgSearchParamWidth2, 75);
  EXPECT_EQ(p.m_iAddToolDlgSearchParamWidth3, 150);
  EXPECT_EQ(p.m_iAddToolDlgPropListWidth1, 165);
  EXPECT_EQ(p.m_iAddToolDlgPropListWidth2, 165);
  // The default font is the common library's UI font.
  EXPECT_EQ(p.m_GCodeEdLF.lfFaceName, common::g_SysVars.hMenuFont.family().toStdString());
}

TEST_F(ProfileTest, FirstSaveWritesExactlyFortyNineValues) {
  CNcPanelProfileInfo p;
  // No Load or EnsureDefaults comes first; Save alone must still store the default values, such as
  // 0.55 below.
  ASSERT_TRUE(p.Save());
  const auto names = settings::ValueNames(kKey);
  // The 49 values are 34 here, 14 in the font's subkey and 1 in the common key. A new setting
  // changes one of these counts.
  EXPECT_EQ(names.size(), 34u);
  EXPECT_EQ(settings::ValueNames(kFontKey).size(), 14u);
  EXPECT_EQ(settings::ValueNames(kCommonKey), std::vector<std::string>{"m_bShowNcSplash"});
  EXPECT_EQ(settings::SubKeyNames(kKey), std::vector<std::string>{"m_GCodeEdLF"});
  // The short decimal text is expected, not the longer expansion of the nearest double.
  EXPECT_EQ(settings::GetString(kKey, "m_fPaletteSplitFactor3"), "0.55");
  EXPECT_EQ(settings::GetString(kKey, "m_arrSortCriteria[2]"), "Operation");
  EXPECT_EQ(settings::GetString(kCommonKey, "m_bShowNcSplash"), "1");
}

// Runs one stored text at a time through Load. A prepare function sets the member beforehand where
// the case has to show that the old value is kept.
TEST_F(ProfileTest, StoredTextsAfterLoad) {
  struct Case {
    const char* name;
    const char* stored;
    std::function<void(CNcPanelProfileInfo&)> prepare;
    std::function<void(const CNcPanelProfileInfo&)> check;
  };
  // Two kinds of bad text behave differently. A number out of range, such as 0.01 or 2 for a split
  // factor, gives the default. A text that cannot be read, such as abc, 12x or 70000 for a 16-bit
  // entry, leaves the member alone. Prepared values differ from the defaults, 0.4 against 0.25 for
  // instance, so the two outcomes cannot be confused.
  const std::vector<Case> cases = {
      {"m_fPaletteSplitFactor",
       "0.01",
       {},
       [](auto& p) { EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor, 0.5); }},
      {"m_fPaletteSplitFactor",
       "0.99",
       {},
       [](auto& p) { EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor, 0.5); }},
      {"m_fPaletteSplitFactor",
       "0.5",
       {},
       [](auto& p) { EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor, 0.5); }},
      {"m_fPaletteSplitFactor",
       "0,3",
       {},
       [](auto& p) { EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor, 0.3); }},
      {"m_fPaletteSplitFactor2", "abc", [](auto& p) { p.m_fPaletteSplitFactor2 = 0.4; },
       [](auto& p) { EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor2, 0.4); }},
      {"m_fPaletteSplitFactor",
       "nan",
       {},
       [](auto& p) { EXPECT_DOUBLE_EQ(p.m_fPaletteSplitFactor, 0.5); }},
      {"m_fAddToolDlgSplitFactor",
       "2",
       {},
       [](auto& p) { EXPECT_DOUBLE_EQ(p.m_fAddToolDlgSplitFactor, 0.45); }},
      {"m_arrSortOrder[1]", "65535", {}, [](auto& p) { EXPECT_EQ(p.m_arrSortOrder[1], 65535); }},
      {"m_arrSortOrder[1]", "70000", [](auto& p) { p.m_arrSortOrder[1] = 2; },
       [](auto& p) { EXPECT_EQ(p.m_arrSortOrder[1], 2); }},
      {"m_bImperialUnits", "5", {}, [](auto& p) { EXPECT_EQ(p.m_bImperialUnits, 1); }},
      {"m_bImperialUnits", "0", {}, [](auto& p) { EXPECT_EQ(p.m_bImperialUnits, 0); }},
      {"m_iPalPropListWidth1", "12x", [](auto& p) { p.m_iPalPropListWidth1 = 77; },
       [](auto& p) { EXPECT_EQ(p.m_iPalPropListWidth1, 77); }},
      {"m_arrSortCriteria[0]",
       "By^Part",
       {},
       [](auto& p) { EXPECT_EQ(p.m_arrSortCriteria[0], "By Part"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = \"" + c.stored + "\"");
    // A directory for this case alone, hiding the fixture's; otherwise the text stored by one case
    // would still be there in the next.
    settings::ScopedConfigDir config;
    settings::SetString(kKey, c.name, c.stored);
    CNcPanelProfileInfo p;
    // Must come before prepare: the first Load would otherwise fill in the defaults and overwrite
    // the prepared value.
    p.EnsureDefaults();
    // Many cases leave prepare empty, and calling an empty std::function throws.
    if (c.prepare) c.prepare(p);
    p.Load();
    c.check(p);
  }
}

TEST_F(ProfileTest, FaceNameWithCaretsAndEmptyFaceName) {
  CNcPanelProfileInfo p;
  p.EnsureDefaults();
  p.m_GCodeEdLF.lfFaceName = "Kept Face";
  // An empty stored name counts as no name, so the face already set is kept.
  settings::SetString(kFontKey, "lfFaceName", "");
  p.Load();
  EXPECT_EQ(p.m_GCodeEdLF.lfFaceName, "Kept Face");
  // Carets stand for blanks in stored texts and are turned back on loading.
  settings::SetString(kFontKey, "lfFaceName", "DejaVu^Sans^Mono");
  p.Load();
  EXPECT_EQ(p.m_GCodeEdLF.lfFaceName, "DejaVu Sans Mono");
  // Saved back with carets; a family name longer than 31 characters is kept whole.
  p.m_GCodeEdLF.lfFaceName = "A Family Name Far Longer Than Thirty One Characters";
  p.Save();
  EXPECT_EQ(settings::GetString(kFontKey, "lfFaceName"),
            "A^Family^Name^Far^Longer^Than^Thirty^One^Characters");
  // A second object has only the store to read from, so equality proves the whole name was written
  // and not just kept in memory.
  CNcPanelProfileInfo q;
  q.Load();
  EXPECT_EQ(q.m_GCodeEdLF.lfFaceName, p.m_GCodeEdLF.lfFaceName);
}

TEST_F(ProfileTest, DoublesSurviveAChangeOfLocale) {
  // The default locale and the decimal point are global to the process, so both are remembered
  // here and put back at the end. The test uses only EXPECT checks, which do not return early and
  // skip that.
  const QLocale oldLocale;
  const char oldPoint = common::g_SysVars.chDecimalPoint;
  CNcPanelProfileInfo p;
  p.EnsureDefaults();
  p.m_fPaletteSplitFactor = 0.3125;
  // Fifteen digits and an exact comparison below would show any rounding in the stored text;
  // 0.3125 alone would not, being exact in binary.
  p.m_fPaletteSplitFactor2 = 0.123456789012345;
  p.m_fAddToolDlgSplitFactor = 0.6;
  QLocale::setDefault(QLocale(QLocale::German));
  // Both sources of a decimal comma are switched before saving, and both are switched back before
  // loading.
  common::g_SysVars.chDecimalPoint = ',';
  p.Save();
  QLocale::setDefault(QLocale(QLocale::C));
  common::g_SysVars.chDecimalPoint = '.';
  CNcPanelProfileInfo q;
  q.Load();
  EXPECT_EQ(q.m_fPaletteSplitFactor, 0.3125);
  EXPECT_EQ(q.m_fPaletteSplitFactor2, 0.123456789012345);
  EXPECT_EQ(q.m_fAddToolDlgSplitFactor, 0.6);
  // And back under ','.
  q.Save();
  // The other direction: written under a point, read under a comma. A text that followed the
  // setting would fail in one of the two.
  common::g_SysVars.chDecimalPoint = ',';
  CNcPanelProfileInfo r;
  r.Load();
  EXPECT_EQ(r.m_fPaletteSplitFactor2, 0.123456789012345);
  common::g_SysVars.chDecimalPoint = oldPoint;
  QLocale::setDefault(oldLocale);
}

TEST_F(ProfileTest, SecondLoadKeepsChangedMembersWithoutAStoredValue) {
  // Only this width is in the store, so the two members changed below take different paths in the
  // second Load.
  settings::SetString(kKey, "m_iPalPropListWidth1", "120");
  CNcPanelProfileInfo p;
  p.Load();
  EXPECT_EQ(p.m_iPalPropListWidth1, 120);
  p.m_iPalPropListWidth1 = 5;  // stored: replaced again
  p.m_iPalPropListWidth2 = 6;  // not stored: kept
  p.m_GCodeEdLF.lfWeight = 700;
  p.Load();
  EXPECT_EQ(p.m_iPalPropListWidth1, 120);
  // Shows that defaults are filled in once only; a second fill would have put 100 here.
  EXPECT_EQ(p.m_iPalPropListWidth2, 6);
  EXPECT_EQ(p.m_GCodeEdLF.lfWeight, 700);
}

TEST(ProfileKeyTest, SectionAndValueName) {
  // The name is split at the member access, by dot or arrow: the part before it extends the
  // section and the rest names the value. An index in brackets belongs to the value name.
  EXPECT_EQ(ProfileKey("m_GCodeEdLF.lfHeight"),
            (ProfileKeyParts{"NcPanelProfileInfo\\m_GCodeEdLF", "lfHeight"}));
  EXPECT_EQ(ProfileKey("m_arrSortOrder[1]"),
            (ProfileKeyParts{"NcPanelProfileInfo", "m_arrSortOrder[1]"}));
  EXPECT_EQ(ProfileKey("m_clrGCError.Red"),
            (ProfileKeyParts{"NcPanelProfileInfo\\m_clrGCError", "Red"}));
  EXPECT_EQ(ProfileKey("p->x"), (ProfileKeyParts{"NcPanelProfileInfo\\p", "x"}));
  // With nothing before the arrow there is no section to add, so the text stays whole.
  EXPECT_EQ(ProfileKey("->x"), (ProfileKeyParts{"NcPanelProfileInfo", "->x"}));
  // The second argument replaces the usual section. The leading dot step leads to the common key
  // beside NcPanel, as the precision test further down shows in the store.
  EXPECT_EQ(ProfileKey("g_SysVars.nDblUIPrecision", kCommonSection),
            (ProfileKeyParts{".\\Common\\g_SysVars", "nDblUIPrecision"}));
}

TEST(ProfileEncodingTest, EncodeAndDecode) {
  EXPECT_EQ(EncodeValue(int32_t{-12}), "-12");
  EXPECT_EQ(EncodeValue(0.3), "0.3");
  EXPECT_EQ(EncodeValue(std::string_view("a b")), "a^b");
  // Set to 7 first, to show that a refused text leaves the target untouched. 256 and -1 are just
  // outside the range 0 to 255.
  uint8_t byte = 7;
  EXPECT_FALSE(DecodeValue("256", byte));
  EXPECT_FALSE(DecodeValue("-1", byte));
  EXPECT_EQ(byte, 7);
  EXPECT_TRUE(DecodeValue("255", byte));
  EXPECT_EQ(byte, 255);
  double d = 1;
  EXPECT_FALSE(DecodeValue("1e999", d));
  // A comma alone can be the decimal sign, but together with a point the text is ambiguous and is
  // refused.
  EXPECT_FALSE(DecodeValue("1,2.3", d));
  EXPECT_EQ(d, 1);
  // The carets become blanks, and blanks around a number do not matter.
  EXPECT_TRUE(DecodeValue("^2.5^", d));
  EXPECT_EQ(d, 2.5);
}

TEST_F(ProfileTest, SharedValuesUseTheSameRule) {
  EXPECT_FALSE(IsNotFirstRun());
  SetNotFirstRun();
  EXPECT_TRUE(IsNotFirstRun());
  EXPECT_EQ(settings::GetString(kKey, "bNotFirstRun"), "1");

  auto colours = SyntaxColourDefaults();
  // Entry 1 is the colour stored under m_clrGCError; the changed green must turn up there.
  colours[1].green = 17;
  SaveSyntaxColours(colours);
  EXPECT_EQ(settings::GetString(std::string(kKey) + "\\m_clrGCError", "Green"), "17");
  // Starts from the defaults again, so the 17 can only come from the store.
  auto read = SyntaxColourDefaults();
  LoadSyntaxColours(read);
  EXPECT_EQ(read[1].green, 17);
  EXPECT_EQ(read[4].red, 255);

  // Keeps a copy of all the shared settings, since the test changes the precision for the whole
  // process and must restore it.
  const auto old = common::g_SysVars;
  common::g_SysVars.nDblUIPrecision = 6;
  SavePrecision();
  EXPECT_EQ(settings::GetString(std::string(kCommonKey) + "\\g_SysVars", "nDblUIPrecision"), "6");
  // Set to something other than the saved 6, or the check would pass even if LoadPrecision did
  // nothing.
  common::g_SysVars.nDblUIPrecision = 2;
  LoadPrecision();
  EXPECT_EQ(common::g_SysVars.nDblUIPrecision, 6);
  common::g_SysVars = old;
}

TEST(ProfileFontTest, QFontRoundTripKeepsFamilyHeightBoldItalic) {
  LogFont lf;
  lf.lfFaceName = "DejaVu Sans Mono";
  // As in a Windows font record, a negative height means the character height and a positive one
  // the cell height. The sign has to survive the way through QFont.
  lf.lfHeight = -13;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  const LogFont back = QFontToLogFont(LogFontToQFont(lf));
  EXPECT_EQ(back.lfFaceName, lf.lfFaceName);
  EXPECT_EQ(back.lfHeight, -13);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfItalic, 1);
  EXPECT_EQ(back.lfUnderline, 0);
  LogFont cellRecord;
  cellRecord.lfHeight = 15;
  cellRecord.lfWeight = 400;
  const QFont cell = LogFontToQFont(cellRecord);
  // A positive height is taken as the pixel size unchanged, 15 to 15. Weight 400 is normal and 700
  // is bold.
  EXPECT_EQ(cell.pixelSize(), 15);
  EXPECT_FALSE(cell.bold());
}

}  // namespace
}  // namespace ncpanel
