// Settings in profiles and INI files, and the folder helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "CommonStrings.h"
#include "IniStrings.h"
#include "MessageSink.h"
#include "Paths.h"
#include "ScopedConfigDir.h"
#include "Settings.h"
#include "TestFolders.h"

namespace common {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The module profile is global, so the destructor sets it to "kcam" for later tests. The
// configuration folder is a member: it is in place before the constructor's body names the profile
// and remains until the destructor's body has run.
class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() { SetModuleProfile("NcPanel"); }
  ~ProfileTest() override { SetModuleProfile("kcam"); }
  settings::ScopedConfigDir config_;
};

TEST_F(ProfileTest, CommonSectionsAreSharedAndLeaveTheModuleAlone) {
  // A plain section lands below the module's own profile, while ".\Common" lands in the shared
  // section beside the modules. Writing there must neither create a "Common" below NcPanel nor
  // change the current module.
  ASSERT_EQ(SaveIniString("Colors", "Back", "12"), 1);
  ASSERT_EQ(SaveIniString(".\\Common", "strGCodeFilePath", "a b"), 1);
  EXPECT_EQ(settings::GetString("Software\\Kelvor\\CAM\\Common", "strGCodeFilePath"), "a b");
  EXPECT_FALSE(settings::KeyExists("Software\\Kelvor\\CAM\\NcPanel\\Common"));
  EXPECT_EQ(settings::GetString("Software\\Kelvor\\CAM\\NcPanel\\Colors", "Back"), "12");
  EXPECT_EQ(GetModuleProfile(), "NcPanel");

  // From a second module both spellings, ".\Common" and "..\Common", reach the shared section.
  SetModuleProfile("NcToolDbUi");
  char buffer[64];
  EXPECT_EQ(LoadIniString(".\\Common", "strGCodeFilePath", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "a b");
  EXPECT_EQ(LoadIniString("..\\Common", "strGCodeFilePath", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "a b");
  // The other module's own section is not this module's.
  EXPECT_EQ(LoadIniString("Colors", "Back", buffer, sizeof buffer), 0);
}

TEST_F(ProfileTest, LoadingTruncatesAndKeepsDefaults) {
  // Filled beforehand, so the check shows that a missing key empties the buffer and does not leave
  // old text in it.
  char buffer[8] = "junk";
  EXPECT_EQ(LoadIniString("S", "missing", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(SaveIniString("S", "long", "01234567890123456789"), 1);
  // Eight bytes hold seven characters and the terminator: "0123456". A cut text still counts as
  // loaded and gives 1, whereas a buffer of size 0 gives 0.
  EXPECT_EQ(LoadIniString("S", "long", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "0123456");
  EXPECT_EQ(LoadIniString("S", "long", buffer, 0), 0);

  DWORD value = 77;
  // The result 1 does not mean that the key was found: a missing key succeeds too and leaves the
  // caller's 77.
  EXPECT_EQ(LoadIniDWORD("S", "missing", value), 1);
  EXPECT_EQ(value, 77u);
  ASSERT_EQ(SaveIniString("S", "n", "42"), 1);
  EXPECT_EQ(LoadIniDWORD("S", "n", value), 1);
  EXPECT_EQ(value, 42u);
}

TEST_F(ProfileTest, NullKeyDeletesTheSectionAndNullValueTheKey) {
  ASSERT_EQ(SaveIniString("Grid", "a", "1"), 1);
  ASSERT_EQ(SaveIniString("Grid", "b", "2"), 1);
  ASSERT_EQ(SaveIniString("Other", "c", "3"), 1);
  // A null value removes this key and leaves "b"; a null key below removes the whole section and
  // leaves "Other".
  EXPECT_EQ(SaveIniString("Grid", "a", nullptr), 1);
  EXPECT_EQ(LoadIniText("Grid", "a"), "");
  EXPECT_EQ(LoadIniText("Grid", "b"), "2");
  EXPECT_EQ(SaveIniString("Grid", nullptr, nullptr), 1);
  EXPECT_EQ(LoadIniText("Grid", "b"), "");
  EXPECT_EQ(LoadIniText("Other", "c"), "3");
  // A section that names nothing below the profile never deletes the whole profile.
  EXPECT_EQ(SaveIniString(".\\", nullptr, nullptr), 0);
  EXPECT_EQ(SaveIniString("", nullptr, nullptr), 0);
  EXPECT_EQ(LoadIniText("Other", "c"), "3");
}

TEST(IniFileSettings, WriteReadDeleteAndSurviveGarbage) {
  TempDir dir;
  const std::string ini = (dir.Path() / "a.ini").string();
  // With a file name as the last argument the same calls work on that INI file and not on the
  // profile.
  ASSERT_EQ(SaveIniString("Sec", "Key", "value 1", ini.c_str()), 1);
  ASSERT_EQ(SaveIniString("Sec", "Key2", "v2", ini.c_str()), 1);
  char buffer[32];
  EXPECT_EQ(LoadIniString("Sec", "Key", buffer, sizeof buffer, ini.c_str()), 1);
  EXPECT_STREQ(buffer, "value 1");
  EXPECT_EQ(SaveIniString("Sec", "Key2", nullptr, ini.c_str()), 1);
  EXPECT_EQ(LoadIniText("Sec", "Key2", ini.c_str()), "");
  EXPECT_EQ(SaveIniString("Sec", nullptr, nullptr, ini.c_str()), 1);
  EXPECT_EQ(LoadIniString("Sec", "Key", buffer, sizeof buffer, ini.c_str()), 0);

  std::string garbage;
  // A repeatable pattern: 7919 is odd, so every 256 steps run through all byte values once,
  // including zero, line ends and brackets. 4096 steps do that 16 times.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
  // The line end in front closes the last garbage line, so the section header starts a line of its
  // own.
  garbage += "\n[Sec]\nKey=ok\n";
  const std::string bad = dir.Write("bad.ini", garbage).string();
  EXPECT_EQ(LoadIniText("Sec", "Key", bad.c_str()), "ok");
  // The damaged file must accept a new key as well, and the key must be readable afterwards.
  EXPECT_EQ(SaveIniString("Sec", "New", "1", bad.c_str()), 1);
  DWORD n = 5;
  EXPECT_EQ(LoadIniDWORD("Sec", "New", n, bad.c_str()), 1);
  EXPECT_EQ(n, 1u);
  // A file name that is a folder cannot be written: 0, no exception.
  EXPECT_EQ(SaveIniString("Sec", "K", "v", dir.Str().c_str()), 0);
  // Nor read: a number asked of it fails the call, and the value keeps the caller's default.
  DWORD kept = 9;
  EXPECT_EQ(LoadIniDWORD("Sec", "K", kept, dir.Str().c_str()), 0);
  EXPECT_EQ(kept, 9u);
}

TEST(Spaces, ReplaceAndRestoreInBothForms) {
  // An array and not a pointer to a literal, because this form changes the characters in place.
  // One character replaces one, so the length stays the same.
  char text[] = "a b c";
  ReplaceSpace(text, '^');
  EXPECT_STREQ(text, "a^b^c");
  RestoreSpace(text, '^');
  EXPECT_STREQ(text, "a b c");
  std::string s = "x y";
  // The string form uses '^' when no character is given. The string_view form below returns a new
  // string, since a view cannot be changed.
  ReplaceSpace(s);
  EXPECT_EQ(s, "x^y");
  EXPECT_EQ(RestoreSpace(std::string_view("p^q")), "p q");
}

class PathsTest : public ::testing::Test {
 protected:
  // The recording sink takes the message boxes, so a test can count them and read their texts. The
  // current folder is noted at the start and compared in the destructor.
  PathsTest()
      : sink_(std::make_shared<ui::RecordingSink>()), scoped_(sink_), cwd_(fs::current_path()) {}
  ~PathsTest() override { EXPECT_EQ(fs::current_path(), cwd_); }  // never changed

  std::shared_ptr<ui::RecordingSink> sink_;
  ui::ScopedSink scoped_;
  fs::path cwd_;
  TempDir dir_;
};

TEST_F(PathsTest, GetPath) {
  const auto file = dir_.Write("sub/f.txt", "x");
  // For an existing file the result is its folder, with a slash at the end.
  EXPECT_EQ(GetPath(file.string()), dir_.Str() + "/sub/");
  // Without a final slash even an existing folder loses its last part, so the result is the
  // parent. With the slash, as in the next check, it stays whole.
  EXPECT_EQ(GetPath(dir_.Str() + "/sub"), dir_.Str() + "/");
  EXPECT_EQ(GetPath(dir_.Str() + "/sub/"), dir_.Str() + "/sub/");  // a folder text
  EXPECT_EQ(GetPath(dir_.Str() + "/sub/*.TXT"), dir_.Str() + "/sub/");
  // A path that does not exist is taken for a folder: it stays whole and gets a slash. Trailing
  // blanks are dropped first, and a text of blanks alone gives an empty result.
  EXPECT_EQ(GetPath(dir_.Str() + "/missing/x"), dir_.Str() + "/missing/x/");
  EXPECT_EQ(GetPath(dir_.Str() + "/missing/x  "), dir_.Str() + "/missing/x/");
  EXPECT_EQ(GetPath(""), "");
  EXPECT_EQ(GetPath("   "), "");
}

TEST_F(PathsTest, CreateDir) {
  // A folder that already exists counts as success, with the same 0 as a newly made one.
  EXPECT_EQ(CreateDir(dir_.Str(), 1), 0);
  EXPECT_EQ(CreateDir(dir_.Str() + "/new", 1), 0);
  EXPECT_TRUE(fs::is_directory(dir_.Path() / "new"));
  // The second argument decides whether a failure is told. With 0 just the code comes back; with
  // 1, as below, one message appears too.
  EXPECT_EQ(CreateDir(dir_.Str() + "/a/b", 0), kCannotMake);  // parents are not made
  EXPECT_TRUE(sink_->Boxes().empty());
  // Below a file nothing can be made.
  const auto file = dir_.Write("plain", "x");
  EXPECT_EQ(CreateDir(file.string() + "/sub", 1), kCannotMake);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text, file.string() + "/sub is not a valid pathname.");
}

TEST_F(PathsTest, CreateDirUnderAReadOnlyParent) {
  // Permissions do not stop the superuser, so the folder would be created and the test would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  fs::create_directory(dir_.Path() / "ro");
  // Reading and entering stay allowed but writing does not, so the parent is found and only the
  // making of "x" fails.
  fs::permissions(dir_.Path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(CreateDir(dir_.Str() + "/ro/x", 1), kCannotMake);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  std::string text;
  // The expected text is built from the same string resource, so a new wording does not break the
  // test.
  FormatCommonString(text, 57357, dir_.Str() + "/ro/x");
  EXPECT_EQ(sink_->Boxes()[0].request.text, text);
}

TEST_F(PathsTest, IsPathValid) {
  // The second argument allows messages and the third allows creation. A folder that exists gives
  // 1 without either being needed.
  EXPECT_EQ(IsPathValid(dir_.Str() + "/", 1, 1), 1);
  EXPECT_TRUE(sink_->Boxes().empty());

  // Silent creation of three levels.
  const std::string deep = dir_.Str() + "/l1/l2/l3";
  EXPECT_EQ(IsPathValid(deep, 0, 1), 1);
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(sink_->Boxes().empty());

  // Asked and answered No: nothing is made.
  const std::string other = dir_.Str() + "/m1/m2";
  // The answer must be queued before the call, which shows its question and reads the answer at
  // once.
  sink_->QueueAnswer(ui::IDNO);
  EXPECT_EQ(IsPathValid(other, 1, 1), 0);
  EXPECT_FALSE(fs::exists(dir_.Path() / "m1"));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  std::string text, caption;
  // The message names the path with a slash at the end, although it was passed without one.
  FormatCommonString(text, 57352, other + "/");
  LoadCommonString(caption, 57353);
  EXPECT_EQ(sink_->Boxes()[0].request.text, text);
  EXPECT_EQ(sink_->Boxes()[0].request.title, caption);
  EXPECT_EQ(sink_->Boxes()[0].request.buttons, ui::Buttons::YesNo);
  EXPECT_EQ(sink_->Boxes()[0].request.icon, ui::Icon::Warning);

  // Answered Yes: made.
  sink_->QueueAnswer(ui::IDYES);
  EXPECT_EQ(IsPathValid(other, 1, 1), 1);
  EXPECT_TRUE(fs::is_directory(other));

  // Told only, or neither asked nor made.
  sink_->Clear();
  // With messages but no creation the user is informed and the result is 0. With neither, the
  // result is the same and the number of boxes stays at 1.
  EXPECT_EQ(IsPathValid(dir_.Str() + "/n1", 1, 0), 0);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  FormatCommonString(text, 57354, dir_.Str() + "/n1/");
  EXPECT_EQ(sink_->Boxes()[0].request.text, text);
  EXPECT_EQ(IsPathValid(dir_.Str() + "/n1", 0, 0), 0);
  EXPECT_EQ(sink_->Boxes().size(), 1u);

  // A level that cannot be made is told and ends the creation.
  const auto file = dir_.Write("plain", "x");
  // Messages are off here, but a failed creation is told all the same. The text names the first
  // level that failed, "plain/x/", and not the full path asked for.
  EXPECT_EQ(IsPathValid(file.string() + "/x/y", 0, 1), 0);
  ASSERT_EQ(sink_->Boxes().size(), 2u);
  FormatCommonString(text, 57355, file.string() + "/x/");
  EXPECT_EQ(sink_->Boxes()[1].request.text, text);
}

TEST(Folders, CamFolderAndHostIni) {
  TempDir home;
  {
    // The block limits the variable to this one check. The folder comes back with a slash at the
    // end, although the variable has none.
    testing::ScopedEnv env("KCAM_HOME", home.Str());
    EXPECT_EQ(GetCAMFolder(), home.Str() + "/");
  }
  settings::ScopedConfigDir config;
  EXPECT_EQ(GetWfINIPath(), (config.Path() / "kcam-host.ini").string());
}

}  // namespace
}  // namespace common
