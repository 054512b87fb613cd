// Property records in their stored form, property arrays in settings sections, and the
// range rule of the property edits.
#include <gtest/gtest.h>

#include "CommonProperty.h"
#include "IniStrings.h"
#include "Numbers.h"
#include "ScopedConfigDir.h"
#include "TestFolders.h"

namespace common {
namespace {

using com::Variant;

// One stored line with what SetFormat should make of it. The value and limits are compared only
// when result is 1, and a null writtenBack skips the check of the written form.
struct StoredCase {
  const char* line;
  BOOL result;
  const char* name;
  VARTYPE type;
  Variant value, minimum, maximum;
  const char* writtenBack;  // GetFormat with type, trimmed as Save writes it
};

// Only spaces are removed, and only at the end. The leading space that an empty name leaves in "
// VT_BSTR" has to survive.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(CommonProperty, StoredLinesReadAsRecords) {
  // The words are name, type, value, minimum and maximum; ^ stands for a space within a word, and
  // words after the fifth are ignored. A missing value leaves the type VT_EMPTY, yet the record is
  // valid. Limits are dropped for VT_BOOL. Converting 2.5 to VT_I4 gives 2, as halves go to the
  // even number. 40000 exceeds the VT_I2 maximum of 32767, so the record turns into VT_BSTR text
  // and the result is 0.
  const StoredCase cases[] = {
      {"Feed VT_R8 12.5 0 100", 1, "Feed", VT_R8, Variant(12.5), Variant(0.0), Variant(100.0),
       "Feed VT_R8 12.5 0 100"},
      {"On VT_BOOL -1 5 9", 1, "On", VT_BOOL, Variant(true), {}, {}, "On VT_BOOL -1"},
      {"Tool^Name VT_BSTR a^b",
       1,
       "Tool Name",
       VT_BSTR,
       Variant("a b"),
       {},
       {},
       "Tool^Name VT_BSTR a^b"},
      {"", 1, "", VT_EMPTY, {}, {}, {}, " VT_BSTR"},
      {"Lonely VT_R8", 1, "Lonely", VT_EMPTY, {}, {}, {}, "Lonely VT_BSTR"},
      {"Count VT_I4 2.5 1",
       1,
       "Count",
       VT_I4,
       Variant(int32_t{2}),
       Variant(int32_t{1}),
       {},
       "Count VT_I4 2 1"},
      {"Ratio VT_R4 0.5 0 1 extra words here", 1, "Ratio", VT_R4, Variant(0.5), Variant(0.0),
       Variant(1.0), "Ratio VT_R4 0.5 0 1"},
      {"N VT_INT 3", 1, "N", VT_INT, Variant(int32_t{3}), {}, {}, "N VT_INT 3"},
      {"Flutes VT_I2 4 1 12", 1, "Flutes", VT_I2, Variant(int16_t{4}), Variant(int16_t{1}),
       Variant(int16_t{12}), "Flutes VT_I2 4 1 12"},
      {"Big VT_I2 40000", 0, "Big", VT_BSTR, Variant("40000"), {}, {}, "Big VT_BSTR 40000"},
      {"Odd VT_UNKNOWN hello", 1, "Odd", VT_BSTR, Variant("hello"), {}, {}, "Odd VT_BSTR hello"},
      {"X VT_R8 abc", 0, "X", VT_BSTR, Variant("abc"), {}, {}, "X VT_BSTR abc"},
      {"Y VT_R8 1 low", 0, "Y", VT_BSTR, Variant(1.0), Variant("low"), {}, nullptr},
  };
  for (const StoredCase& c : cases) {
    CCommonProperty p;
    // SetFormat must clear the display name left by earlier use, so a reused record carries
    // nothing over.
    p.m_strUIName = "stale";
    EXPECT_EQ(p.SetFormat(c.line), c.result) << c.line;
    EXPECT_EQ(p.m_bValid, c.result) << c.line;
    EXPECT_EQ(p.m_strName, c.name) << c.line;
    EXPECT_EQ(p.m_strUIName, "") << c.line;
    EXPECT_EQ(p.m_vtType, c.type) << c.line;
    if (c.result) {
      EXPECT_EQ(p.m_varValue, c.value) << c.line;
      EXPECT_EQ(p.m_varMin, c.minimum) << c.line;
      EXPECT_EQ(p.m_varMax, c.maximum) << c.line;
    }
    if (c.writtenBack) {
      EXPECT_EQ(TrimRight(p.GetFormat(1)), c.writtenBack) << c.line;
    }
  }
}

TEST(CommonProperty, ConversionsAndOperators) {
  CCommonProperty untyped;
  // A record without a type still converts: to the text "Absent" and to the number 0.
  EXPECT_EQ(static_cast<std::string>(untyped), "Absent");
  EXPECT_EQ(static_cast<int>(untyped), 0);
  EXPECT_EQ(untyped.strUIName(), "");

  CCommonProperty p;
  ASSERT_EQ(p.SetFormat("Feed VT_R8 12.5 0 100"), 1);
  EXPECT_EQ(static_cast<double>(p), 12.5);
  EXPECT_EQ(static_cast<int>(p), 12);  // half to even
  EXPECT_EQ(static_cast<std::string>(p), "12.5");
  // No display name was set, so strUIName() falls back to the name.
  EXPECT_EQ(p.strUIName(), "Feed");
  // Assigned text is converted to the record's own type, here VT_R8. Text that does not convert is
  // kept as text and marks the record invalid.
  p = "7.25";
  EXPECT_EQ(p.m_bValid, 1);
  EXPECT_EQ(p.m_varValue, Variant(7.25));
  p = "seven";
  EXPECT_EQ(p.m_bValid, 0);
  EXPECT_EQ(p.m_varValue, Variant("seven"));
  // The integer is stored as the double 3.0, which shows that the failed "seven" did not cost the
  // record its type.
  p = 3;
  EXPECT_EQ(p.m_varValue, Variant(3.0));
  // Changing the type converts the limits along with the value, so all of them stay comparable.
  EXPECT_EQ(p.SetType(VT_I4), 1);
  EXPECT_EQ(p.m_varValue, Variant(int32_t{3}));
  EXPECT_EQ(p.m_varMax, Variant(int32_t{100}));

  CCommonProperty text;
  ASSERT_EQ(text.SetFormat("Note VT_BSTR abc"), 1);
  EXPECT_EQ(text.SetType(VT_R8), 0);  // "abc" is no number: nothing changes
  EXPECT_EQ(text.m_vtType, VT_BSTR);
  EXPECT_EQ(text.m_varValue, Variant("abc"));

  const Variant v(1.0), lo(0.0);
  // The type is taken from the value, and a null pointer for a limit leaves that limit empty.
  CCommonProperty made("Made", &v, &lo, nullptr);
  EXPECT_EQ(made.m_vtType, VT_R8);
  EXPECT_TRUE(made.m_varMax.IsEmpty());
  CCommonProperty copy;
  copy.m_bValid = 0;
  copy = made;
  EXPECT_EQ(copy.m_bValid, 0);  // assignment keeps its own validity
  EXPECT_EQ(copy.m_strName, "Made");
}

TEST(CommonProperty, UnitsAndEquality) {
  CCommonProperty a;
  a.SetFormat("Dia VT_R8 1");
  a.m_strUnits = "in";
  // Inches are multiplied by 25.4 for the metric value, and millimetres divided by it for the
  // English one. A request in the record's own unit returns the value as it is.
  EXPECT_EQ(a.GetMetricVal(), Variant(25.4));
  EXPECT_EQ(a.GetEnglishVal(), Variant(1.0));
  CCommonProperty b;
  b.SetFormat("Dia VT_R8 25.4");
  b.m_strUnits = "mm";
  EXPECT_EQ(b.GetEnglishVal().ToDouble(), 1.0);
  EXPECT_EQ(b.GetMetricVal(), Variant(25.4));
  // Without units there is nothing to convert from, so both getters return the stored 25.4.
  b.m_strUnits.clear();
  EXPECT_EQ(b.GetMetricVal(), Variant(25.4));
  EXPECT_EQ(b.GetEnglishVal(), Variant(25.4));

  CCommonProperty c, d;
  c.SetFormat("One VT_R8 5 0 9");
  d.SetFormat("Two VT_R8 5 0 9");
  EXPECT_TRUE(c == d);  // names are not compared
  d.m_strUnits = "mm";
  EXPECT_FALSE(c == d);
  // The units are cleared first so that the maximum, 8 against 9, is the only compared difference
  // left.
  d.m_strUnits.clear();
  d.SetFormat("Two VT_R8 5 0 8");
  EXPECT_FALSE(c == d);
}

TEST(CommonProperty, VarToStringTable) {
  // Both outputs start at -1 to show that each call sets both: the one matching the value's kind
  // receives the number, the other 0.
  int i = -1;
  double f = -1;
  EXPECT_EQ(VarToString(Variant(2.5), &i, &f), "2.5000");
  EXPECT_EQ(f, 2.5);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(VarToString(Variant(int16_t{7}), &i, &f), "7");
  EXPECT_EQ(i, 7);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(VarToString(Variant(true)), "Yes");
  EXPECT_EQ(VarToString(Variant(false)), "No");
  EXPECT_EQ(VarToString(Variant("t x")), "t x");
  EXPECT_EQ(VarToString(Variant()), "");
  EXPECT_EQ(VarToString(Variant::Null()), "");
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so it must be formatted as
  // unsigned to avoid a negative number.
  EXPECT_EQ(VarToString(Variant(uint32_t{4000000000u})), "4000000000");
  EXPECT_EQ(BoolVarToString(Variant(int32_t{1})), "");
}

TEST(CommonProperty, RangeRulePerType) {
  // The limits themselves are allowed, so 100 in 0 to 100 passes. Text is not range checked even
  // when limits are stored, and a record without limits passes.
  struct Case {
    const char* line;
    BOOL passes;
  } cases[] = {
      {"A VT_R8 150 0 100", 0}, {"A VT_I4 150 0 100", 0}, {"A VT_INT 150 0 100", 0},
      {"A VT_R4 -1 0 100", 0},  {"A VT_R8 100 0 100", 1}, {"A VT_BSTR 150 0 100", 1},
      {"A VT_R8 150", 1},       {"A VT_BOOL -1", 1},
  };
  CPropertyArray array;
  for (const Case& c : cases) {
    CCommonProperty p;
    // An out-of-range value still reads as a valid record: SetFormat checks conversion only, and
    // the range is a separate question.
    ASSERT_EQ(p.SetFormat(c.line), 1) << c.line;
    EXPECT_EQ(DDV_MinMaxProperty(p), c.passes) << c.line;
  }
  AddProperty(&array, "ok VT_R8 5 0 10");
  EXPECT_EQ(DDV_MinMaxPropertyArray(&array), 1);
  AddProperty(&array, "bad VT_I4 11 0 10");
  EXPECT_EQ(DDV_MinMaxPropertyArray(&array), 0);
  // The result is a zero-based index: "ok" is 0 and "bad" is 1.
  EXPECT_EQ(FindFirstOutOfRange(&array), 1);
  EXPECT_EQ(DDV_MinMaxPropertyArray(nullptr), 0);
}

// Each test gets a new fixture object and so its own folders. Members are initialised in
// declaration order, and ini_ uses dir_, so it must stay below it.
class PropertyArrayTest : public ::testing::Test {
 protected:
  settings::ScopedConfigDir config_;
  testing::TempDir dir_;
  std::string ini_ = (dir_.Path() / "props.ini").string();
};

TEST_F(PropertyArrayTest, SaveAndLoadInBothPlaces) {
  // A null file name and a named file must behave alike. The cast gives both list elements the
  // type const char*, without which the loop's list type could not be deduced.
  for (const char* file : {static_cast<const char*>(nullptr), ini_.c_str()}) {
    CPropertyArray array;
    AddProperty(&array, "Feed VT_R8 12.5 0 100");
    AddProperty(&array, "Tool^Name VT_BSTR a^b");
    AddProperty(&array, "On VT_BOOL -1");
    // The fourth argument writes the type word. The fifth selects numbered keys P1, P2 and so on;
    // with 0 the property name becomes the key.
    ASSERT_EQ(SaveProps(&array, "Props", file, 1, 1), 1);
    EXPECT_EQ(LoadIniText("Props", "PropsCount", file), "3");
    EXPECT_EQ(LoadIniText("Props", "P1", file), "Feed VT_R8 12.5 0 100");
    EXPECT_EQ(LoadIniText("Props", "P2", file), "Tool^Name VT_BSTR a^b");

    CPropertyArray back;
    // Loading replaces the contents instead of appending, so this entry must be gone and the size
    // must be 3.
    AddProperty(&back, "stale VT_R8 1");
    ASSERT_EQ(LoadProps(&back, "Props", file), 1);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      // The == operator ignores names, so they are compared separately.
      EXPECT_TRUE(*back[i] == *array[i]) << i;
      EXPECT_EQ(back[i]->m_strName, array[i]->m_strName);
      EXPECT_EQ(back[i]->m_vtType, array[i]->m_vtType);
    }
    // The search is case-sensitive and returns a pointer to the array's own element, which must
    // not be deleted by the caller.
    EXPECT_EQ(FindPropByName(&back, "Tool Name"), back[1].get());
    EXPECT_EQ(FindPropByName(&back, "tool name"), nullptr);

    // Saving an empty array stores a count of 0 over the earlier 3, and loading that succeeds and
    // empties the array.
    CPropertyArray empty;
    ASSERT_EQ(SaveProps(&empty, "Props", file, 1, 1), 1);
    EXPECT_EQ(LoadIniText("Props", "PropsCount", file), "0");
    EXPECT_EQ(LoadProps(&back, "Props", file), 1);
    EXPECT_TRUE(back.empty());
  }
}

TEST_F(PropertyArrayTest, MissingCountKeepsTheArray) {
  CPropertyArray array;
  AddProperty(&array, "Keep VT_I4 1");
  // A section without a count is a failure that leaves the array untouched, unlike a stored count
  // of 0.
  EXPECT_EQ(LoadProps(&array, "Nothing", ini_.c_str()), 0);
  EXPECT_EQ(array.size(), 1u);
  EXPECT_EQ(LoadProps(nullptr, "Nothing", ini_.c_str()), 0);
  EXPECT_EQ(SaveProps(nullptr, "Nothing", ini_.c_str(), 1, 1), 0);
  EXPECT_EQ(AddProperty(nullptr, "x"), 0);
}

TEST_F(PropertyArrayTest, NameKeyedFormHoldsWordsTwoToFive) {
  CPropertyArray array;
  AddProperty(&array, "Tool^Name VT_R8 2 1 3");
  ASSERT_EQ(SaveProps(&array, "ByName", ini_.c_str(), 1, 0), 1);
  // The key holds the name in its stored form, with ^ for the space, and the other four words form
  // the entry.
  EXPECT_EQ(LoadIniText("ByName", "Tool^Name", ini_.c_str()), "VT_R8 2 1 3");
  EXPECT_EQ(LoadIniText("ByName", "P1", ini_.c_str()), "");
  ASSERT_EQ(SaveProps(&array, "NoType", ini_.c_str(), 0, 1), 1);
  // The omitted type leaves its place empty, hence two spaces in a row, so the later words keep
  // their positions.
  EXPECT_EQ(LoadIniText("NoType", "P1", ini_.c_str()), "Tool^Name  2 1 3");
}

TEST_F(PropertyArrayTest, EntriesThatDoNotConvertAreSkipped) {
  dir_.Write("props.ini",
             "[S]\nPropsCount=5\nP1=A VT_R8 1\nP2=X VT_R8 abc\nP3=C VT_I4 3\nP5=\nP6=F VT_R8 6\n"
             "P04=G VT_R8 4\n");
  CPropertyArray array;
  // P2 does not convert and P5 is empty. P5 needs a rule of its own, since SetFormat accepts an
  // empty line. P04 does not count as P4, and P6 lies beyond the count of 5, so A and C remain.
  ASSERT_EQ(LoadProps(&array, "S", ini_.c_str()), 1);
  ASSERT_EQ(array.size(), 2u);
  EXPECT_EQ(array[0]->m_strName, "A");
  EXPECT_EQ(array[1]->m_strName, "C");
}

TEST_F(PropertyArrayTest, HugeAndNegativeCountsReadOnlyWhatIsThere) {
  dir_.Write("props.ini",
             "[S]\nPropsCount=2147483647\nP1=A VT_R8 1\nP900000=B VT_R8 2\n"
             "[N]\nPropsCount=-5\nP1=A VT_R8 1\n[T]\nPropsCount=abc\nP1=A VT_R8 1\n");
  CPropertyArray array;
  ASSERT_EQ(LoadProps(&array, "S", ini_.c_str()), 1);
  // Both entries lie within the count, so the gap between P1 and P900000 must not end the reading.
  EXPECT_EQ(array.size(), 2u);
  // A negative count or one that is not a number acts as 0: the load succeeds, P1 is ignored and
  // the previous entries are removed.
  ASSERT_EQ(LoadProps(&array, "N", ini_.c_str()), 1);
  EXPECT_TRUE(array.empty());
  ASSERT_EQ(LoadProps(&array, "T", ini_.c_str()), 1);
  EXPECT_TRUE(array.empty());
}

// A file is the same in every locale: the user's decimal comma never reaches it, and it
// reads back in either locale, as does a line an earlier version wrote with a comma.
TEST_F(PropertyArrayTest, StoredNumbersHaveADecimalPointInEveryLocale) {
  // The decimal point is global state shared with other tests, so the old settings are kept here
  // and put back at the end.
  const CSysVars saved = g_SysVars;
  for (const char point : {',', '.'}) {
    g_SysVars.chDecimalPoint = point;
    // Both spellings must read as the same numbers under either setting. 12.5 and 100.25 are exact
    // in binary, so they can be compared for equality.
    for (const char* line : {"Feed VT_R8 12.5 0 100.25", "Feed VT_R8 12,5 0 100,25"}) {
      CPropertyArray array;
      AddProperty(&array, line);
      ASSERT_EQ(array.size(), 1u) << line;
      EXPECT_EQ(array[0]->m_varValue, Variant(12.5)) << line;
      EXPECT_EQ(array[0]->m_varMax, Variant(100.25)) << line;
      ASSERT_EQ(SaveProps(&array, "C", ini_.c_str(), 1, 1), 1);
      // Whatever spelling was read, the entry is written with points.
      EXPECT_EQ(LoadIniText("C", "P1", ini_.c_str()), "Feed VT_R8 12.5 0 100.25")
          << point << " " << line;
      CPropertyArray back;
      ASSERT_EQ(LoadProps(&back, "C", ini_.c_str()), 1);
      ASSERT_EQ(back.size(), 1u);
      EXPECT_TRUE(*back[0] == *array[0]) << line;
    }
  }
  g_SysVars = saved;
}

TEST_F(PropertyArrayTest, HostileStoredLinesNeverThrow) {
  std::string huge(1 << 20, 'x');
  // The space splits the text into a name of 500 characters and a type word of more than a
  // million.
  huge[500] = ' ';
  std::string withNul = "A VT_R8 1";
  // The zero byte is appended as a character, because a C string literal would end at it.
  withNul += '\0';
  withNul += "2 3";
  for (const std::string& line : {huge, withNul, std::string("A VT_I4 99999999999"),
                                  std::string("A VT_BOOL maybe"), std::string("\t\t\r\n")}) {
    // The results are left unchecked on purpose: only an exception, which would fail the test,
    // matters here.
    CCommonProperty p;
    p.SetFormat(line);
    (void)p.GetFormat(1);
  }
  dir_.Write("props.ini", "[S]\nPropsCount=2\nP1=" + huge + "\nP2=" + withNul + "\n");
  CPropertyArray array;
  // Loading still reports success, because unusable entries are skipped and the count itself is
  // readable.
  EXPECT_EQ(LoadProps(&array, "S", ini_.c_str()), 1);
}

}  // namespace
}  // namespace common
