// In a decimal-comma locale (the program's environment names one) the fields follow the
// user's decimal point, while what the program writes and reads for files and programs
// keeps a decimal point: the C library's numbers under the application, and stored lines.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommonProperty.h"
#include "Numbers.h"
#include "WidgetApp.h"

namespace common {
namespace {

TEST(DecimalCommaLocale, OnlyTheFieldsFollowIt) {
  // The environment names the comma locale; without it installed there is nothing to show.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  std::setlocale(LC_NUMERIC, "C");
  // The application sets the C library's locale from the environment as it starts.
  testing::WidgetApp();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 12.5);
  EXPECT_STREQ(text, "12.50");
  EXPECT_EQ(std::strtod("0.25", nullptr), 0.25);

  EXPECT_EQ(LocaleDecimalPoint(), ',');
  EXPECT_EQ(FormatLocaleNumber(12.5), "12,5");
  CCommonProperty p;
  ASSERT_EQ(p.SetFormat("Feed VT_R8 12.5 0 100"), 1);
  EXPECT_EQ(p.m_varValue, com::Variant(12.5));
  std::string line = p.GetFormat(1);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  EXPECT_EQ(line, "Feed VT_R8 12.5 0 100");
}

}  // namespace
}  // namespace common
