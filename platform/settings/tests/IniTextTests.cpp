// The INI text held in memory gives the bytes an IniFile gives for the same calls, reads by
// the same rules, and refuses what no INI line can hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ComError.h"
#include "Files.h"
#include "IniFile.h"
#include "IniText.h"
#include "ScopedConfigDir.h"

namespace fs = std::filesystem;

namespace {

// One change: a key written, or (with no key) a section deleted.
struct Op {
  const char* section;
  const char* key;
  const char* value;
};

class IniTextTest : public testing::Test {
 protected:
  settings::ScopedConfigDir folder_;
  // Initialised from folder_, which therefore has to stay declared before it.
  fs::path path_ = folder_.Path() / "set.cts";
};

TEST_F(IniTextTest, TheSameChangesGiveTheBytesOfTheFile) {
  const std::vector<std::string> starts = {
      "",
      "[A]\nx=1\n",
      "[A]\nx=1",                                        // no final line end
      "\xEF\xBB\xBF[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",   // byte-order mark, CRLF
      "[ToolSet]\r\nToolsCount=1\n[Other]\nk=v\n",       // mixed line ends
      "; comment\nloose=1\n\n[B]\ny=2\n[A]\nx=1\n\n\n[b]\nz=3\n",  // repeated, blank tail
      "[A]\nx=1\n[B]\ny=2",                              // the last section is deleted
      "  [ A ]  \nX = 1\nnoise line\n[A\nq=1\n",         // blanks, a broken header
  };
  // The changes build on each other: A is deleted first, so the next write has to create it again,
  // and "a" with "X" must then find that same entry. An empty value and a quoted one are written
  // as well.
  const std::vector<Op> ops = {
      {"A", nullptr, nullptr}, {"A", "x", "10"},   {"A", "New", "v w"},
      {"B", nullptr, nullptr}, {"B", "y", ""},     {"C", "k", "1"},
      {"a", "X", "11"},        {"A", nullptr, nullptr}, {"A", "z", "'q'"},
      {"D", "k", "1"},         {"C", nullptr, nullptr}, {"D", "k2", "2"},
  };
  for (const std::string& start : starts) {
    files::WriteFileAtomic(path_, start);
    settings::IniText text(start);
    settings::IniFile file(path_);
    for (const Op& op : ops) {
      if (op.key) {
        file.WriteString(op.section, op.key, op.value);
        text.WriteString(op.section, op.key, op.value);
      } else {
        // The answers must agree too, also where there is no such section, as with the empty start
        // text.
        EXPECT_EQ(file.DeleteSection(op.section), text.DeleteSection(op.section));
      }
      // Checked after each change and fatal, because once the two texts differ, later comparisons
      // say nothing about the change that caused it.
      ASSERT_EQ(text.Text(), files::ReadFile(path_))
          << "start \"" << start << "\" after " << op.section << " " << (op.key ? op.key : "");
      // The "?" default tells a missing entry from an empty one.
      EXPECT_EQ(text.GetString("A", "x", "?"), file.GetString("A", "x", "?"));
      EXPECT_EQ(text.ReadSection("D"), file.ReadSection("D"));
    }
  }
}

TEST_F(IniTextTest, ReadsByTheRulesOfTheFile) {
  const std::string sample =
      "top=1\n[Window]\nLeft = 10\nTitle=\"  quoted  \"\nleft=20\n  [ Paths ]  \n"
      "Tools=C:\\CAM\n[window]\nOther=x\n";
  files::WriteFileAtomic(path_, sample);
  const settings::IniText text = settings::IniText::FromFile(path_);
  const settings::IniFile file(path_);
  // No expected values are given here: whatever the file object answers, as for " Paths" with its
  // leading blank, the text must answer too.
  for (const char* section : {"Window", "WINDOW", "Paths", " Paths", "Nowhere"}) {
    EXPECT_EQ(text.HasSection(section), file.HasSection(section)) << section;
    EXPECT_EQ(text.ReadSection(section), file.ReadSection(section)) << section;
    for (const char* key : {"Left", "Title", "Tools", "Other", "top"})
      EXPECT_EQ(text.GetString(section, key, "def"), file.GetString(section, key, "def"))
          << section << " " << key;
  }
  // Window, Paths and the repeated window count separately here, whereas IniFile::SectionNames
  // lists a repeated name once.
  EXPECT_EQ(text.SectionCount(), 3u);
  // A missing file gives an empty text, not an error.
  EXPECT_EQ(settings::IniText::FromFile(folder_.Path() / "missing.ini").Text(), "");
}

TEST_F(IniTextTest, RefusesWhatNoLineCanHoldAndStaysAsItWas) {
  settings::IniText text("[A]\nx=1\n");
  const std::string before = text.Text();
  // The key x exists and k does not, so both replacing an entry and adding one are refused.
  const Op bad[] = {
      {"A", "x", "cut\nshort"}, {"A", "k", "r\rr"}, {"", "k", "v"}, {"A]", "k", "v"},
      {"A", "k=", "v"},         {"A", "", "v"},
  };
  for (const Op& op : bad)
    EXPECT_THROW(text.WriteString(op.section, op.key, op.value), com::ComError) << op.key;
  // The length is passed because a plain C string would end at the zero byte and leave just "a";
  // the char pointers of Op could not carry this value.
  EXPECT_THROW(text.WriteString("A", "x", std::string("a\0b", 3)), com::ComError);
  EXPECT_EQ(text.Text(), before);
}

}  // namespace
