// Numbers, lengths and variants under the '.' locale and again under a ',' locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>

#include "Application.h"
#include "Numbers.h"

namespace common {
namespace {

// Sets g_SysVars' decimal point (and precision flags) for one test and restores them.
class DecimalPoint {
 public:
  explicit DecimalPoint(char point) : saved_(g_SysVars) { g_SysVars.chDecimalPoint = point; }
  ~DecimalPoint() { g_SysVars = saved_; }

 private:
  // A copy of the whole object, so that flags a test changes later, such as bDblUIFullPrecision,
  // are undone along with the decimal point.
  CSysVars saved_;
};

// Text with '.' written in the locale under test.
std::string L(std::string text, char point) {
  for (char& c : text)
    if (c == '.') c = point;
  return text;
}

class NumbersTest : public ::testing::TestWithParam<char> {
 protected:
  char P() const { return GetParam(); }
  // Built with the fixture before each test body, so the whole test runs under its own decimal
  // point and the old settings return when the fixture is destroyed.
  DecimalPoint point_{GetParam()};
};

TEST_P(NumbersTest, StringToDoubleReadsTheLocaleAndRefusesTheRest) {
  double out = 7;
  EXPECT_EQ(StringToDouble(L(".5", P()), out), 1);
  EXPECT_DOUBLE_EQ(out, 0.5);
  // Leading blanks and an exponent are accepted: -12.25e1 is -122.5.
  EXPECT_EQ(StringToDouble(L("  -12.25e1", P()), out), 1);
  EXPECT_DOUBLE_EQ(out, -122.5);
  // "0x10", "inf" and "nan" are texts the C library's strtod would take, and 1e999 is beyond the
  // range of a double. The output is set to 7 before each text, to show that a refused one leaves
  // it alone.
  for (const char* bad : {"", "   ", "abc", "1.5x", "1e", "--1", "1e999", "0x10", "inf", "nan"}) {
    out = 7;
    EXPECT_EQ(StringToDouble(bad, out), 0) << bad;
    EXPECT_EQ(out, 7) << bad;
  }
  // The other separator is not a decimal point of this locale.
  out = 7;
  EXPECT_EQ(StringToDouble(P() == '.' ? "1,5" : "1.5", out), 0);
  EXPECT_EQ(out, 7);
}

TEST_P(NumbersTest, DoubleToStringRoundsHalfUpAndWritesTheShortestText) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {1.23456, 4, "1.2346"}, {0.5, 4, "0.5"},       {-0.125, 2, "-0.12"}, {2.0, 3, "2"},
      {0.1, 0, "0.1"},        {1234.5, 0, "1234.5"}, {-0.0, 2, "0"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(DoubleToString(c.value, out, c.decimals), 1);
    EXPECT_EQ(out, L(c.text, P())) << c.value;
  }
  std::string out;
  // With -1 for the decimals the flag decides: set, it writes all the digits; clear, it rounds to
  // four decimals.
  g_SysVars.bDblUIFullPrecision = 1;
  EXPECT_EQ(DoubleToString(1.23456789, out, -1), 1);
  EXPECT_EQ(out, L("1.23456789", P()));
  g_SysVars.bDblUIFullPrecision = 0;
  EXPECT_EQ(DoubleToString(1.23456789, out, -1), 1);
  EXPECT_EQ(out, L("1.2346", P()));

  // Very large and very small values switch to exponent form, and that text has to be readable by
  // StringToDouble again.
  const double huge = 1e300;
  ASSERT_EQ(DoubleToString(huge, out, 4), 1);
  EXPECT_NE(out.find('E'), std::string::npos) << out;
  double back = 0;
  ASSERT_EQ(StringToDouble(out, back), 1) << out;
  EXPECT_EQ(back, huge);
  ASSERT_EQ(DoubleToString(1e-7, out, 0), 1);
  EXPECT_EQ(out, "1E-07");
}

TEST_P(NumbersTest, WrittenNumbersReadBackExactly) {
  for (double v : {0.1, 1.0 / 3, -2.5e-12, 123456789.125, 6.02214076e23, 25.4}) {
    double back = 0;
    ASSERT_TRUE(ParseLocaleNumber(FormatLocaleNumber(v), back));
    // The bound is relative to the value: 25.4 may come back off by 2.54e-13.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << FormatLocaleNumber(v);
  }
}

TEST_P(NumbersTest, LongParsing) {
  long out = 9;
  EXPECT_EQ(StringToLong(" 42", out), 1);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(StringToLong(L("2.5", P()), out), 1);
  EXPECT_EQ(out, 2);  // half to even, as automation rounds
  out = 9;
  // 3000000000 is above 2147483647 and is refused even where a long has 64 bits. The output keeps
  // its 9, unlike AfxSimpleLongParse below, which sets it to 0 on failure.
  EXPECT_EQ(StringToLong("3000000000", out), 0);
  EXPECT_EQ(StringToLong("x", out), 0);
  EXPECT_EQ(out, 9);
  EXPECT_EQ(AfxSimpleLongParse("x", out, 0), 0);
  EXPECT_EQ(out, 0);
  double d = 5;
  // A parsed zero is accepted only if the text, after blanks, starts with the digit 0. That tells
  // a typed zero from a text that gave no number.
  EXPECT_EQ(AfxSimpleFloatParse("\t 0", d, 0), 1);
  EXPECT_EQ(AfxSimpleFloatParse(L(".0", P()), d, 0), 0);  // zero not written with a '0'
  EXPECT_EQ(AfxSimpleFloatParse("q", d, 0), 0);
  EXPECT_EQ(d, 0);
}

// With the last argument 1, a text that equals the value as displayed leaves the value alone:
// 1.23456 shows as 1.2346 at four decimals, so saving it unedited loses no digits. With 0 the
// shown number replaces the value.
TEST_P(NumbersTest, KeepUnchangedRuleOfTheNumericEdit) {
  double value = 1.23456;
  EXPECT_EQ(DDX_FormatNumericSave(L("1.2346", P()), value, 4, 1), 1);
  EXPECT_EQ(value, 1.23456);
  EXPECT_EQ(DDX_FormatNumericSave(L("1.2346", P()), value, 4, 0), 1);
  EXPECT_EQ(value, 1.2346);
  EXPECT_EQ(DDX_FormatNumericSave("abc", value, 4, 1), 0);
  EXPECT_EQ(value, 1.2346);
  // Loading follows the same idea: "1.50" already means 1.5, so 1 keeps the text as typed, while 0
  // rewrites it as "1.5". A text that is no number is replaced by the value, here 2.25 rounded up
  // to 2.3.
  EXPECT_EQ(DDX_FormatNumericLoad(L("1.50", P()), 1.5, 4, 1), L("1.50", P()));
  EXPECT_EQ(DDX_FormatNumericLoad(L("1.50", P()), 1.5, 4, 0), L("1.5", P()));
  EXPECT_EQ(DDX_FormatNumericLoad("x", 2.25, 1, 1), L("2.3", P()));
}

// The type already in the variant decides how the text is read: a double or an integer parses it
// and keeps its old value on failure, while an empty variant takes the text itself.
TEST_P(NumbersTest, VariantsFromAndToText) {
  com::Variant d(1.0);
  EXPECT_EQ(StringToVariant(L("2.5", P()), d), 1);
  EXPECT_EQ(d, com::Variant(2.5));
  EXPECT_EQ(StringToVariant("x", d), 0);
  EXPECT_EQ(d, com::Variant(2.5));
  com::Variant e;
  EXPECT_EQ(StringToVariant(L("2.5", P()), e), 1);
  EXPECT_EQ(e, com::Variant(L("2.5", P())));
  com::Variant i(int32_t{3});
  EXPECT_EQ(StringToVariant("x", i), 0);
  EXPECT_EQ(i, com::Variant(int32_t{3}));
  EXPECT_EQ(StringToVariant("17", i), 1);
  EXPECT_EQ(i, com::Variant(int32_t{17}));

  std::string out;
  EXPECT_EQ(VariantToString(com::Variant(1.23456), out, 2), 1);
  EXPECT_EQ(out, L("1.23", P()));
  // The decimals don't apply to an integer, and a Null variant below has no text and returns 0.
  EXPECT_EQ(VariantToString(com::Variant(int16_t{7}), out, 2), 1);
  EXPECT_EQ(out, "7");
  EXPECT_EQ(VariantToString(com::Variant::Null(), out, 2), 0);
}

// Test names may hold only letters, digits and underscores, so the separators need names spelled
// out.
INSTANTIATE_TEST_SUITE_P(Locales, NumbersTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

TEST(Numbers, DecimalPointFollowsTheLocale) {
  // A default-made QLocale holds the current default, so it can be put back at the end for later
  // tests.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(LocaleDecimalPoint(), ',');
  // The decimal point is read when a CSysVars is made, so a new one is needed after each change of
  // locale.
  EXPECT_EQ(CSysVars().chDecimalPoint, ',');
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(LocaleDecimalPoint(), '.');
  QLocale::setDefault(saved);
}

// This trunc rounds to the nearest whole number with halves going up, unlike the C library's
// function of that name: 2.5 gives 3 and -2.5 gives -2. In the conversions 1 stands for inches and
// 2 for millimeters; any other pair leaves the number as it is.
TEST(Numbers, TruncAndUnitSystems) {
  EXPECT_EQ(trunc(2.5), 3);
  EXPECT_EQ(trunc(-2.5), -2);
  EXPECT_EQ(trunc(2.49), 2);
  EXPECT_DOUBLE_EQ(ConvertUnitsSystem(25.4, 2, 1), 1);
  EXPECT_DOUBLE_EQ(ConvertUnitsSystem(1, 1, 2), 25.4);
  EXPECT_EQ(ConvertUnitsSystem(7, 1, 3), 7);
  EXPECT_EQ(ConvertUnitsSystem(7, 2, 2), 7);
}

// The active drawing's unit system for one test.
class DrawingUnits {
 public:
  DrawingUnits(const char* name, int system) {
    auto app = host::Application::Instance();
    // Has to be read before the new drawing is made, because a new drawing becomes the active one.
    previous_ = app->ActiveDrawing();
    drawing_ = app->NewDrawing();
    drawing_->Properties().Set("LinearUnitName", name);
    drawing_->Properties().Set("LinearUnitSystem", int16_t(system));
  }
  ~DrawingUnits() {
    auto app = host::Application::Instance();
    app->CloseDrawing(drawing_);
    app->SetActiveDrawing(previous_);
  }

 private:
  std::shared_ptr<host::Drawing> drawing_, previous_;
};

// A length without a mark is in inches, so "1 1/2" wanted in mm is 1.5 * 25.4 = 38.1. A fraction
// is always added to the whole number, also below zero: "-2 3/4" is -2 + 0.75 = -1.25. A null
// wanted unit, or one that names no unit, leaves the value unconverted.
TEST(Numbers, LengthsWithUnitMarks) {
  struct Case {
    const char* text;
    const char* wanted;
    double value;
    const char* unit;
  } cases[] = {
      {"1 1/2", "mm", 38.1, "in"},
      {"25.4mm", "in", 1, "mm"},
      {"2", nullptr, 2, "in"},
      {"-2 3/4", nullptr, -1.25, "in"},
      {"1/x", nullptr, kNotANumber, "in"},
      {"2\"", "mm", 50.8, "in"},
      {"3 MM", "\"", 3 / 25.4, "mm"},
      {"1/2", "1/2", 0.5, "in"},
      {"1|4", "mm", 6.35, "in"},
      {"1/0", nullptr, kNotANumber, "in"},
      {"abc mm", nullptr, kNotANumber, "mm"},
  };
  for (const Case& c : cases) {
    // The starting text would show through if the unit were not written; it is written even for
    // texts that hold no number.
    std::string unit = "??";
    const double v = GetNumValFromString(c.text, c.wanted, &unit);
    // kNotANumber equals itself, so it is an ordinary marker value and not an IEEE NaN, and can be
    // compared directly.
    if (c.value == kNotANumber)
      EXPECT_EQ(v, kNotANumber) << c.text;
    else
      EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    EXPECT_EQ(unit, c.unit) << c.text;
  }
}

// An empty wanted unit differs from a null one: it asks for the active drawing's unit. The text
// "2" is still read as inches, giving 50.8 in a mm drawing, whereas GetMetricNumValFromString
// reads "3" in the drawing's own unit. Each block closes its drawing before the next one opens.
TEST(Numbers, WantedUnitWithoutMarkFollowsTheDrawing) {
  {
    DrawingUnits units("mm", 2);
    EXPECT_NEAR(GetNumValFromString("2", "", nullptr), 50.8, 1e-12);
    EXPECT_DOUBLE_EQ(GetMetricNumValFromString("3", nullptr), 3);
  }
  {
    DrawingUnits units("in", 1);
    EXPECT_DOUBLE_EQ(GetNumValFromString("2", "", nullptr), 2);
    std::string unit;
    EXPECT_NEAR(GetMetricNumValFromString("3", &unit), 76.2, 1e-12);
    EXPECT_EQ(unit, "in");
  }
  {
    DrawingUnits units("ft", 3);
    // System 3 is neither inches nor millimeters, so both readers give up and the unit text is not
    // written.
    EXPECT_EQ(GetNumValFromString("2", "", nullptr), kNotANumber);
    std::string unit = "untouched";
    EXPECT_EQ(GetMetricNumValFromString("3", &unit), kNotANumber);
    EXPECT_EQ(unit, "untouched");
  }
}

TEST(Numbers, MetricValuesAndDrillSizes) {
  std::string unit;
  // Tries drill sizes as well as lengths, in either case and without the "#" that
  // GetInchFromLetter insists on: "f" is drill F, 0.257 in, or 6.5278 mm.
  EXPECT_NEAR(GetMetricNumValFromString2("f", &unit), 6.5278, 1e-9);
  EXPECT_EQ(unit, "in");
  EXPECT_NEAR(GetMetricNumValFromString2("#7", &unit), 0.201 * 25.4, 1e-12);
  EXPECT_EQ(GetMetricNumValFromString2("#98", &unit), kNotANumber);
  EXPECT_EQ(GetMetricNumValFromString2("", &unit), kNotANumber);
  EXPECT_NEAR(GetMetricNumValFromString2("1in", &unit), 25.4, 1e-12);
  EXPECT_NEAR(GetMetricNumValFromString2("0 1/2", &unit), 12.7, 1e-12);
  EXPECT_DOUBLE_EQ(GetMetricNumValFromString2("12.5mm", &unit), 12.5);
  EXPECT_EQ(unit, "mm");

  // 97 number drills and 26 letter drills.
  EXPECT_EQ(DrillSizeTable().size(), 123u);
  EXPECT_EQ(GetInchFromLetter("#F"), 0.257);
  EXPECT_EQ(GetInchFromLetter("#1"), 0.228);
  EXPECT_EQ(GetInchFromLetter("#97"), 0.0059);
  EXPECT_EQ(GetInchFromLetter("#Z"), 0.413);
  EXPECT_EQ(GetInchFromLetter("f"), kNotANumber);
  EXPECT_EQ(GetInchFromLetter("7"), kNotANumber);
  // Number drills grow from #97 to #1, and the letters go on from there.
  double previous = 0;
  for (int i = 97; i >= 1; --i) {
    const double v = GetInchFromLetter("#" + std::to_string(i));
    EXPECT_GT(v, previous) << i;
    previous = v;
  }
  // The last size of the loop above carries over, so A also has to be larger than #1.
  for (char c = 'A'; c <= 'Z'; ++c) {
    const double v = GetInchFromLetter(std::string("#") + c);
    EXPECT_GT(v, previous) << c;
    previous = v;
  }
}

TEST(Numbers, FractionsInSixtyFourths) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{1.5, "1 1/2"},     {0.25, "0 1/4"},    {2.0, "2 0/64"},           {-1.25, "-2 3/4"},
               {0.999, "0 63/64"}, {0.0079, "0 1/64"}, {0.5 + 1.0 / 128, "0 1/2"}};
  for (const Case& c : cases) EXPECT_EQ(GetFractionalValFromMetricNum(c.value), c.text) << c.value;
  // Every written fraction reads back within half a sixty-fourth.
  for (double v = -3; v < 3; v += 0.0137) {
    const double back =
        GetNumValFromString(GetFractionalValFromMetricNum(v).c_str(), nullptr, nullptr);
    // The bound is a full sixty-fourth because of the stop at 63/64: 0.999 is written about 0.0146
    // too low.
    EXPECT_LE(std::fabs(back - v), 1.0 / 64 + 1e-12) << v;
  }
}

TEST(Numbers, TypedVariantReadersAndWriters) {
  com::Variant v;
  PutVariantValue(3.5f, v);
  EXPECT_EQ(v.Type(), com::VarType::R8);
  short s = 0;
  GetVariantValue(s, com::Variant("12"));
  EXPECT_EQ(s, 12);
  s = 5;
  GetVariantValue(s, com::Variant("x"));  // no value of that type: left alone
  EXPECT_EQ(s, 5);
  // Above the range of a signed 32-bit integer, so the value must not pass through one on its way
  // in or out.
  PutVariantValue(static_cast<unsigned long>(4000000000u), v);
  unsigned long ul = 0;
  GetVariantValue(ul, v);
  EXPECT_EQ(ul, 4000000000u);
  std::string text;
  GetVariantValue(text, com::Variant(int32_t{42}));
  EXPECT_EQ(text, "42");
  // Filled with letters first, so a missing terminator would show. Four bytes leave room for three
  // characters and the terminating zero.
  char buffer[4] = {'z', 'z', 'z', 'z'};
  GetVariantValue(buffer, sizeof buffer, com::Variant("abcdef"));
  EXPECT_STREQ(buffer, "abc");
  // A null text is stored as an empty string, not as an empty variant.
  PutVariantValue(static_cast<const char*>(nullptr), v);
  EXPECT_EQ(v, com::Variant(""));
}

// The width is a minimum: 7 is padded to "007" and 1234 is not cut. An index is replaced only when
// the name ends in a complete bracketed one; "Tool)" has no opening bracket and gets a new index
// appended after a blank.
TEST(Numbers, SmallTextBuilders) {
  EXPECT_EQ(GetIndexString(7, 3), "007");
  EXPECT_EQ(GetIndexString(1234, 3), "1234");
  EXPECT_EQ(GetIndexString(5, 0), "5");
  EXPECT_EQ(GetIndexString(0, 1), "0");
  EXPECT_EQ(GetIndexedName("Tool (2)", '(', 3, ')'), "Tool (3)");
  EXPECT_EQ(GetIndexedName("Tool", '(', 3, ')'), "Tool (3)");
  EXPECT_EQ(GetIndexedName("Tool)", '(', 3, ')'), "Tool) (3)");
  EXPECT_EQ(GetIndexedName("", '[', 1, ']'), " [1]");
  std::vector<std::string> tokens;
  // Empty parts are dropped, so "a//b/" gives two tokens, and each character of the last argument
  // is a separator by itself. The array is emptied first, and a null one gives 0.
  EXPECT_EQ(FillTokenArray("a//b/", &tokens, "/"), 2);
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(FillTokenArray("", &tokens, "/"), 0);
  EXPECT_TRUE(tokens.empty());
  EXPECT_EQ(FillTokenArray("x;y z", &tokens, "; "), 3);
  EXPECT_EQ(FillTokenArray("a/b", nullptr, "/"), 0);
}

}  // namespace
}  // namespace common
