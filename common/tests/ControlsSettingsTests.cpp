// Per-control records in a settings section.
#include <gtest/gtest.h>

#include "ControlsSettings.h"
#include "IniStrings.h"
#include "TestFolders.h"

namespace common {
namespace {

class ControlsSettingsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  // Built from dir_, so it has to stay declared after it.
  std::string ini_ = (dir_.Path() / "controls.ini").string();
};

TEST_F(ControlsSettingsTest, SavedFormAndLoadBack) {
  CControlsSettings s;
  EXPECT_EQ(s.AddEx("Tool Name", "not stored", 5, 120, 0, 1), 0);
  ASSERT_EQ(s.Save("Cols", ini_.c_str()), 1);
  EXPECT_EQ(LoadIniText("Cols", "Count", ini_.c_str()), "1");
  // A space separates the fields, so the one inside the name is stored as '^'. The fields are
  // name, id, width, height and state; the second name is left out.
  EXPECT_EQ(LoadIniText("Cols", "0", ini_.c_str()), "Tool^Name 5 120 0 1");

  CControlsSettings back;
  // This record comes first so that the loaded one has to be matched by name, at index 1, and not
  // by position.
  back.Add("Other", 9, 1, 2, 3);
  back.Add("Tool Name", 1, 0, 0, 0);
  ASSERT_EQ(back.Load("Cols", ini_.c_str()), 1);
  ASSERT_EQ(back.GetSize(), 2);  // the existing record took the stored values
  const SControlSettings* r = back.GetAt(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->strName, "Tool Name");
  EXPECT_EQ(r->nID, 5);
  EXPECT_EQ(r->size.cx, 120);
  EXPECT_EQ(r->size.cy, 0);
  EXPECT_EQ(r->nState, 1u);

  CControlsSettings fresh;
  ASSERT_EQ(fresh.Load("Cols", ini_.c_str()), 1);
  ASSERT_EQ(fresh.GetSize(), 1);
  EXPECT_EQ(fresh.GetAt(0)->strName, "Tool Name");
  EXPECT_EQ(fresh.GetAt(0)->strNameEx, "");
}

TEST_F(ControlsSettingsTest, FindAndRemove) {
  CControlsSettings s;
  s.Add("a", 1, 0, 0, 0);
  s.AddEx("a", "x", 2, 0, 0, 0);
  s.Add("b", 3, 0, 0, 0);
  // An id of -1 matches any id, and the last argument is the index where the search starts.
  EXPECT_EQ(s.Find("a", -1, 0), 0);
  EXPECT_EQ(s.Find("a", 2, 0), 1);
  EXPECT_EQ(s.Find("a", -1, 1), 1);
  EXPECT_EQ(s.Find("a", -1, 3), -1);  // start equal to the size
  EXPECT_EQ(s.Find("A", -1, 0), -1);
  EXPECT_EQ(s.FindEx("a", "x", -1, 0), 1);
  // With no record of both names, FindEx falls back to the first one whose main name matches.
  EXPECT_EQ(s.FindEx("a", "y", -1, 0), 0);
  EXPECT_EQ(s.FindEx("c", "y", -1, 0), -1);
  s.RemoveAt(0, 2);
  EXPECT_EQ(s.GetSize(), 1);
  EXPECT_EQ(s.GetAt(0)->strName, "b");
  // Only one record is left, so index 5 is out of range.
  s.RemoveAt(5, 1);
  EXPECT_EQ(s.GetAt(5), nullptr);
  s.RemoveAll();
  EXPECT_EQ(s.GetSize(), 0);
}

TEST_F(ControlsSettingsTest, SaveDeletesOlderKeys) {
  dir_.Write("controls.ini", "[Cols]\nCount=3\n0=a 1 2 3 4\n1=b 1 2 3 4\n2=c 1 2 3 4\nx=old\n");
  CControlsSettings s;
  s.Add("only", 1, 2, 3, 4);
  ASSERT_EQ(s.Save("Cols", ini_.c_str()), 1);
  EXPECT_EQ(LoadIniText("Cols", "1", ini_.c_str()), "");
  EXPECT_EQ(LoadIniText("Cols", "x", ini_.c_str()), "");
  EXPECT_EQ(LoadIniText("Cols", "Count", ini_.c_str()), "1");
}

TEST_F(ControlsSettingsTest, BadSectionsStopLoading) {
  dir_.Write("controls.ini",
             "[Short]\nCount=3\n0=a 1 2 3 4\n1=b 1 2 3\n2=c 1 2 3 4\n"
             "[Gap]\nCount=3\n0=a 1 2 3 4\n2=c 1 2 3 4\n"
             "[Huge]\nCount=2147483647\n0=a 1 2 3 4\n1=b 1 2 3 4\n"
             "[Negative]\nCount=-4\n0=a 1 2 3 4\n"
             "[Word]\nCount=many\n0=a 1 2 3 4\n"
             "[Long]\nCount=2\n0=" +
                 std::string(1 << 20, 'n') + " 1 2 3 4\n1=b" + std::string(1, '\0') + " 1 2 3 4\n");
  struct Case {
    const char* section;
    // Loading stops at the first missing or incomplete record and returns 0, but keeps the records
    // before it: "Huge" claims 2147483647 and ends with 2. A negative or non-numeric count is an
    // empty section that loads successfully.
    BOOL result;
    int size;
  } cases[] = {{"Short", 0, 1}, {"Gap", 0, 1},     {"Huge", 0, 2}, {"Negative", 1, 0},
               {"Word", 1, 0},  {"Missing", 0, 0}, {"Long", 1, 2}};
  for (const Case& c : cases) {
    CControlsSettings s;
    EXPECT_EQ(s.Load(c.section, ini_.c_str()), c.result) << c.section;
    EXPECT_EQ(s.GetSize(), c.size) << c.section;
  }
}

}  // namespace
}  // namespace common
