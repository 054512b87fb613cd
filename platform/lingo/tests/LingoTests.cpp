#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Lingo.h"

namespace fs = std::filesystem;

namespace {

// A CAM folder of its own, with a Lang folder, for the tests that write language files.
class LingoFiles : public testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("kcam-lingo-" + std::to_string(::getpid()));
    fs::create_directories(home_ / "Lang");
    oldHome_ = std::getenv("KCAM_HOME") ? std::getenv("KCAM_HOME") : "";
    ::setenv("KCAM_HOME", home_.c_str(), 1);
    lingo::ReloadLanguageFiles();
  }
  void TearDown() override {
    ::setenv("KCAM_HOME", oldHome_.c_str(), 1);
    lingo::ReloadLanguageFiles();
    fs::remove_all(home_);
  }
  void WriteLang(const std::string& name, const std::string& text) {
    std::ofstream(home_ / "Lang" / name, std::ios::binary) << text;
    lingo::ReloadLanguageFiles();
  }
  fs::path home_;
  std::string oldHome_;
};

TEST(Lingo, CompiledTableAndPlaceholder) {
  lingo::RegisterStrings("NcBoringCmd.dll", {{136, "StartPointX"}, {146, "Solid"}});
  EXPECT_EQ(lingo::LoadLangString("NcBoringCmd.dll", 136), "StartPointX");
  // The name compares case-insensitively and without ".dll".
  EXPECT_EQ(lingo::LoadLangString("ncboringcmd", 146), "Solid");
  EXPECT_EQ(lingo::LoadLangString("NcBoringCmd.dll", 999), "<NcBoringCmd #999>");
  EXPECT_EQ(lingo::LoadLangString("NoSuchComponent", 42), "<NoSuchComponent #42>");
  EXPECT_FALSE(lingo::TryLoadLangString("NcBoringCmd", 999).has_value());
  // A later registration replaces single entries and keeps the others.
  lingo::RegisterStrings("NcBoringCmd", {{146, "Hatch"}});
  EXPECT_EQ(lingo::LoadLangString("NcBoringCmd", 146), "Hatch");
  EXPECT_EQ(lingo::LoadLangString("NcBoringCmd", 136), "StartPointX");
}

TEST_F(LingoFiles, LanguageFileOverridesSingleEntries) {
  lingo::RegisterStrings("NcPostApi", {{1, "one"}, {2, "two"}, {3, "three"}});
  WriteLang("NcPostApi.lng",
            "\xEF\xBB\xBF; German texts\r\n"
            "1=eins\r\n"
            "  3 = drei\\nZeile\\tTab \\\\ Ende\r\n"
            "garbage line\r\n"
            "x=not a number\r\n"
            "99999999999=too big\r\n"
            "7=nur hier\r\n");
  EXPECT_EQ(lingo::LoadLangString("NcPostApi", 1), "eins");
  EXPECT_EQ(lingo::LoadLangString("NcPostApi", 2), "two");
  EXPECT_EQ(lingo::LoadLangString("NcPostApi", 3), " drei\nZeile\tTab \\ Ende");
  EXPECT_EQ(lingo::LoadLangString("NcPostApi", 7), "nur hier");
  EXPECT_EQ(lingo::LoadLangString("NcPostApi.dll", 1), "eins");
}

TEST_F(LingoFiles, ComponentNameCannotLeaveTheLanguageFolder) {
  std::ofstream(home_ / "evil.lng") << "5=outside\n";
  lingo::ReloadLanguageFiles();
  EXPECT_EQ(lingo::LoadLangString("../evil", 5), "<../evil #5>");
}

TEST_F(LingoFiles, EmptyOrBinaryLanguageFileChangesNothing) {
  lingo::RegisterStrings("NcTurning", {{10, "Turning"}});
  WriteLang("NcTurning.lng", "");
  EXPECT_EQ(lingo::LoadLangString("NcTurning", 10), "Turning");
  WriteLang("NcTurning.lng", std::string("\0\xff\xfe=\n=\n\0", 9));
  EXPECT_EQ(lingo::LoadLangString("NcTurning", 10), "Turning");
}

TEST(Lingo, FormatTable) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {lingo::Format("The folder\n%s\ndoes not exist.", "/tmp/x"), "The folder\n/tmp/x\ndoes not exist."},
      {lingo::Format("%d of %d", 3, 10), "3 of 10"},
      {lingo::Format("[%f .. %f]", 0.5, 2.0), "[0.500000 .. 2.000000]"},
      {lingo::Format("%.3f|%5d|%-4s|%05.1f", 1.23456, 42, "ab", 3.14159), "1.235|   42|ab  |003.1"},
      {lingo::Format("100%% %s", "done"), "100% done"},
      {lingo::Format("%ld %lu %x", 7L, 8UL, 255), "7 8 ff"},
      {lingo::Format("%c%c", 'O', 'K'), "OK"},
      // Untrusted formats: wrong kinds convert, missing arguments stay as written.
      {lingo::Format("%d and %s", "12", 5), "12 and 5"},
      {lingo::Format("%s %s %d", "only"), "only %s %d"},
      {lingo::Format("%n%p", 1, 2), "%n%p"},
      {lingo::Format("trailing %", 1), "trailing %"},
      {lingo::Format("%.2s", "abcdef"), "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // A huge width is cut rather than trusted.
  EXPECT_LE(lingo::Format("%99999999d", 1).size(), 999u);
}

TEST(Lingo, FormatLangStringUsesTheTable) {
  lingo::RegisterStrings("common", {{57357, "%s is not a valid pathname."}});
  EXPECT_EQ(lingo::FormatLangString("common", 57357, "C:\\x"), "C:\\x is not a valid pathname.");
  EXPECT_EQ(lingo::FormatLangString("common", 1, "x"), "<common #1>");
}

}  // namespace
