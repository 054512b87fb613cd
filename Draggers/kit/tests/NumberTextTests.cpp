// The number reader of the commands' forms and the check that refuses texts it would misread.
#include <gtest/gtest.h>

#include <locale>

#include <cmath>
#include <string>

#include "NumberText.h"

namespace cmdkit {
namespace {

// The comma and the point both serve as decimal sign, and a second one ends the number, so "1.2.3"
// and "1,2,3" both give 1.2. A minus behind the digits negates as one in front does, and a text
// without digits gives 0.
TEST(TextToNumber, ReadsAsTheFormsAlwaysHave) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1,5", 1.5},
      {"1.5", 1.5},
      {"1.2.3", 1.2},
      {"12 mm", 12},
      {"0.5-", -0.5},
      {"-0.5", -0.5},
      {"abc", 0},
      {"", 0},
      {"2 mm", 2},
      {"5-", -5},
      {"0.25", 0.25},
      {"0.00000001", 1e-8},
      {".5", 0.5},
      {"7.", 7},
      {"- 3", -3},
      {"+4", 4},
      {"1,2,3", 1.2},
      {"007", 7},
      {"0.000000009", 9e-9},
  };
  // Compared exactly, not nearly: "0.000000009" must give the very double of the literal 9e-9.
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
  // Out of range is no error here: 400 nines pass the largest double and give infinity, while
  // 1e-401 below is too small for one and gives 0.
  EXPECT_TRUE(std::isinf(TextToNumber(std::string(400, '9'))));
  EXPECT_EQ(TextToNumber("0." + std::string(400, '0') + "1"), 0);
}

TEST(ReadNumberText, RefusesTextsTheReaderWouldMisread) {
  const char* refused[] = {"1e-3", "0.5e2", "2x3", "1 x 3", "-e5", "3mm-1", "12 mm-"};
  for (const char* text : refused) {
    // 42 is no result of these texts, so finding it afterwards proves that a refusal leaves the
    // output alone.
    double v = 42;
    EXPECT_FALSE(ReadNumberText(text, v)) << '"' << text << '"';
    EXPECT_EQ(v, 42) << '"' << text << '"';
  }
  double v = 42;
  // TextToNumber would answer infinity for such a length; the checked reader refuses it.
  EXPECT_FALSE(ReadNumberText(std::string(400, '1'), v));
  EXPECT_EQ(v, 42);

  struct Case {
    const char* text;
    double value;
  } kept[] = {{"12 mm", 12}, {"0.5-", -0.5}, {"1,5", 1.5},
              {"mm 2", 2},   {"abc", 0},     {" -0.25 ", -0.25}};
  for (const Case& c : kept) {
    // v still holds the previous value here, so "abc" passes only if its 0 is really written over
    // the 2.
    EXPECT_TRUE(ReadNumberText(c.text, v)) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

// A locale whose decimal sign is a comma, as a user's may be.
class CommaPoint : public std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(LocaleNumberText, WritesAsTheUserReadsInTheirLocale) {
  const std::pair<double, const char*> cases[] = {{0.000001, "0.000001"}, {0, "0"}, {-0.0, "0"}, {2.5, "2.5"},
                                                  {-12, "-12"}, {1e-16, "0"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(LocaleNumberText(value), text) << value;
  // The locale owns the facet and deletes it. The global locale is process-wide, so it is put back
  // below; the checks between are EXPECTs, which let a failing test still get there.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  EXPECT_EQ(LocaleNumberText(0.000001), "0,000001");
  EXPECT_EQ(LocaleNumberText(3), "3");
  std::locale::global(before);
}

}  // namespace
}  // namespace cmdkit
