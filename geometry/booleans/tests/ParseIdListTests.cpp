// The ID-list reader: IDs written with a blank after each, a last ID without one, any
// non-digit as separator, and unusable lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParseIdList.h"

namespace geometry {
namespace {

TEST(ParseIdList, ReadsEveryDigitRun) {
  struct Case {
    std::string text;
    bool usable;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {"12 13 17 ", true, {12, 13, 17}},
      {"12 13", true, {12, 13}},  // the last run counts without a blank after it
      {"", true, {}},
      {"a12b-13,", true, {12, 13}},
      {"7", true, {7}},
      {"  ,;x ", true, {}},
      {"0 2147483647 ", true, {0, 2147483647}},
      {"99999999999 ", false, {}},
      {"12 2147483648", false, {}},
      {std::string(40000, '1'), false, {}},
      {std::string(32767, ' '), true, {}},
      {std::string(32768, ' '), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // A caller's array with more entries than the list: it is replaced when IDs are found
    // and left alone otherwise.
    const std::vector<int32_t> previous{5, 6, 7, 8, 9};
    std::vector<int32_t> ids = previous;
    int32_t count = -1;
    EXPECT_EQ(ParseIdList(c.text, ids, count), c.usable);
    EXPECT_EQ(count, static_cast<int32_t>(c.ids.size()));
    EXPECT_EQ(ids, c.ids.empty() ? previous : c.ids);
  }
}

TEST(ParseIdList, WithTheFinalRunSkippedOnlyRunsFollowedBySomethingCount) {
  struct Case {
    std::string text;
    bool usable;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {"12 15 27 ", true, {12, 15, 27}},
      {"12 15 27", true, {12, 15}},
      {"7", true, {}},
      {"\xE2\x88\x92" "5 0 ", true, {5, 0}},  // a minus sign only separates
      {std::string(10000, '9') + " ", false, {}},
      {std::string(10000, '9'), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::vector<int32_t> ids;
    int32_t count = -1;
    EXPECT_EQ(ParseIdList(c.text, ids, count, FinalRun::Skipped), c.usable);
    EXPECT_EQ(count, static_cast<int32_t>(c.ids.size()));
    EXPECT_EQ(ids, c.ids);
  }
}

}  // namespace
}  // namespace geometry
