/*
 * Exercises the settings functions and settings::Profile, which share one settings file in the
 * folder that KCAM_CONFIG_DIR names. Values are kept as strings or 32-bit numbers under
 * backslash-separated keys, and Profile turns section names into such keys. The first tests cover
 * round trips, conversions, defaults, listing and deletion. The later ones replace, damage, lock
 * or oversize the file behind the functions' back, and check that the file and the values read
 * afterwards still agree.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ComError.h"
#include "Files.h"
#include "Settings.h"
#include "WriteLimit.h"

namespace fs = std::filesystem;

namespace {

// Every test gets its own configuration folder.
class Settings : public testing::Test {
 protected:
  // When several tests run in one process, each SetUp points the variable at a new folder. The
  // tests that expect missing values then pass only if nothing read from the former folder is
  // still in use.
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("kcam-settings-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("KCAM_CONFIG_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // Write permission must be back before the entries can be removed, in case a test ended while
    // the folder was read-only.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

constexpr std::string_view kCam = settings::kCamKey;

TEST_F(Settings, RegistryValuesRoundTripWithTypes) {
  settings::SetString(kCam, "CNCControl", "Fanuc 0i");
  settings::SetDword(kCam, "CNCControlKind", 1);
  settings::SetDword(kCam, "RenderType", 0xFFFFFFFF);
  // The file is read line by line, so quotes, backslashes and line breaks within a value have to
  // be escaped on writing and restored on reading.
  settings::SetString(kCam, "Odd", "quote \" backslash \\ line\nbreak\ttab \x01 ünïcode");
  EXPECT_EQ(settings::GetString(kCam, "CNCControl"), "Fanuc 0i");
  EXPECT_EQ(settings::GetDword(kCam, "CNCControlKind"), 1u);
  EXPECT_EQ(settings::GetDword(kCam, "RenderType"), 0xFFFFFFFFu);
  EXPECT_EQ(settings::GetString(kCam, "Odd"), "quote \" backslash \\ line\nbreak\ttab \x01 ünïcode");
  // GetDword gives the number unsigned, while GetValue hands it out as a signed 32-bit integer.
  EXPECT_EQ(settings::GetValue(kCam, "CNCControlKind"), com::Variant(int32_t{1}));
  EXPECT_EQ(settings::GetValue(kCam, "CNCControl"), com::Variant("Fanuc 0i"));
  // Key and value names are case-insensitive, '/' separates levels as '\' does.
  EXPECT_EQ(settings::GetString("software/KELVOR/cam/", "cnccontrol"), "Fanuc 0i");
  // Conversions between the two kinds.
  EXPECT_EQ(settings::GetString(kCam, "CNCControlKind"), "1");
  // Text that does not start with a number gives the default, unlike IniFile::GetInt, which gives
  // 0 for it.
  EXPECT_EQ(settings::GetDword(kCam, "CNCControl", 7), 7u);
  settings::SetString(kCam, "Numeric", " -2 mm");
  // The leading blank and the unit are skipped, and -2 wraps to 2^32 - 2 = 0xFFFFFFFE.
  EXPECT_EQ(settings::GetDword(kCam, "Numeric"), 0xFFFFFFFEu);
}

TEST_F(Settings, MissingValuesGiveTheDefault) {
  EXPECT_EQ(settings::GetString(kCam, "CNCControl", "Fanuc"), "Fanuc");
  EXPECT_EQ(settings::GetDword(kCam, "CNCControlKind", 3), 3u);
  // An empty variant, not an empty string, marks a value that does not exist.
  EXPECT_TRUE(settings::GetValue(kCam, "CNCControl").IsEmpty());
  EXPECT_FALSE(settings::HasValue("Software\\Nothing", "x"));
  // The reads above must not have created the key.
  EXPECT_FALSE(settings::KeyExists(kCam));
}

TEST_F(Settings, VariantValues) {
  settings::SetValue(kCam, "Flag", com::Variant(true));
  settings::SetValue(kCam, "Small", com::Variant(int16_t{-3}));
  settings::SetValue(kCam, "Real", com::Variant(0.5));
  // The Boolean type is not kept: true is stored as the number -1 and comes back as an integer.
  EXPECT_EQ(settings::GetValue(kCam, "Flag"), com::Variant(int32_t{-1}));
  // The 16-bit value is widened with its sign, so -3 becomes 0xFFFFFFFD and not 0x0000FFFD.
  EXPECT_EQ(settings::GetDword(kCam, "Small"), static_cast<uint32_t>(-3));
  // Reals are stored as text and come back as a string.
  EXPECT_EQ(settings::GetValue(kCam, "Real"), com::Variant("0.5"));
  // Empty, null and array variants have no stored form. The try block is used instead of
  // EXPECT_THROW because the error code is checked too.
  for (const com::Variant& bad : {com::Variant(), com::Variant::Null(), com::Variant(std::vector<com::Variant>{})}) {
    try {
      settings::SetValue(kCam, "Bad", bad);
      ADD_FAILURE();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::DISP_E_TYPEMISMATCH);
    }
  }
  EXPECT_FALSE(settings::HasValue(kCam, "Bad"));
}

TEST_F(Settings, KeysListAndDelete) {
  settings::SetString("Software\\Kelvor\\CAM\\NcPanel\\Colors", "Back", "1");
  settings::SetString("Software\\Kelvor\\CAM\\NcPanel", "bNotFirstRun", "1");
  settings::SetString("Software\\Kelvor\\CAM\\Common", "strGCodeFilePath", "x");
  settings::SetString("Software\\Kelvor\\CAMOther", "v", "y");
  settings::SetString(kCam, "b", "2");
  settings::SetString(kCam, "A", "1");
  // Just the direct children are listed: Colors lies one level deeper, and CAMOther merely begins
  // with the same letters.
  EXPECT_EQ(settings::SubKeyNames(kCam), (std::vector<std::string>{"Common", "NcPanel"}));
  // The names come back sorted, not in the order of writing, which was b before A.
  EXPECT_EQ(settings::ValueNames(kCam), (std::vector<std::string>{"A", "b"}));
  // This key holds no value of its own; it exists through the keys below it.
  EXPECT_TRUE(settings::KeyExists("Software\\Kelvor"));
  EXPECT_TRUE(settings::DeleteValue(kCam, "a"));
  EXPECT_FALSE(settings::DeleteValue(kCam, "a"));
  // Keys below the deleted one go with it, as the check on Colors shows.
  EXPECT_TRUE(settings::DeleteKey("software\\kelvor\\cam\\ncpanel"));
  EXPECT_FALSE(settings::KeyExists("Software\\Kelvor\\CAM\\NcPanel\\Colors"));
  EXPECT_EQ(settings::GetString("Software\\Kelvor\\CAM\\Common", "strGCodeFilePath"), "x");
  EXPECT_EQ(settings::GetString("Software\\Kelvor\\CAMOther", "v"), "y");  // a sibling with a longer name stays
  EXPECT_FALSE(settings::DeleteKey("Software\\Nothing"));
  // A path made of separators alone names no key.
  EXPECT_THROW(settings::SetString("\\\\", "x", "y"), com::ComError);
}

TEST_F(Settings, ProfileSectionsAndTheCommonProfile) {
  settings::Profile panel("NcPanel");
  EXPECT_EQ(panel.SectionKey("NcPanelProfileInfo\\m_GCodeEdLF"), "Software\\Kelvor\\CAM\\NcPanel\\NcPanelProfileInfo\\m_GCodeEdLF");
  // The prefix ".\" leaves the profile's own key, so Common lands beside NcPanel and other
  // profiles can reach it; "..\" in the next check does the same.
  EXPECT_EQ(panel.SectionKey(".\\Common"), "Software\\Kelvor\\CAM\\Common");
  EXPECT_EQ(panel.SectionKey("..\\NcProgramFiles"), "Software\\Kelvor\\CAM\\NcProgramFiles");
  // With two arguments the key starts at Software\Single\App, and the leading dot is dropped even
  // though no separator follows it.
  EXPECT_EQ(settings::Profile("App", "Single").SectionKey(".Common"), "Software\\Single\\App\\Common");

  panel.WriteInt("NcPanelProfileInfo", "bNotFirstRun", 1);
  panel.WriteInt("Colors", "Back", -5);
  // A value written through ReplaceSpace has to be read through RestoreSpace, as the second
  // profile does below.
  panel.WriteString(".\\Common", "strGCodeFilePath", settings::ReplaceSpace("C:\\My Programs\\"));
  EXPECT_EQ(panel.GetInt("NcPanelProfileInfo", "bNotFirstRun"), 1);
  EXPECT_EQ(panel.GetInt("colors", "BACK"), -5);
  EXPECT_EQ(panel.GetInt("Colors", "Missing", 42), 42);
  EXPECT_EQ(panel.GetString("Colors", "Missing", "def"), "def");
  // Another deliverable sees the common section, but not the panel's own sections.
  settings::Profile files("NcProgramFiles");
  EXPECT_EQ(settings::RestoreSpace(files.GetString(".\\Common", "strGCodeFilePath")), "C:\\My Programs\\");
  // The same section name leads to a different key here, below NcProgramFiles, where nothing was
  // written.
  EXPECT_EQ(files.GetInt("NcPanelProfileInfo", "bNotFirstRun", 0), 0);
  EXPECT_TRUE(panel.DeleteEntry("Colors", "Back"));
  EXPECT_EQ(panel.GetInt("Colors", "Back", 9), 9);
}

TEST_F(Settings, ChangesAreSeenAfterTheFileIsReplaced) {
  settings::SetString(kCam, "CNCControl", "Fanuc");
  // Another program (or a copy of this one) replaces the file.
  std::string text = files::ReadFile(settings::SettingsFile());
  size_t at = text.find("\"Fanuc\"");
  ASSERT_NE(at, std::string::npos);
  // 7 is the length of Fanuc with its two quotes.
  text.replace(at, 7, "\"Haas\"");
  files::WriteFileAtomic(settings::SettingsFile(), text);
  // Values remembered from the earlier write must give way to what is on disk now.
  EXPECT_EQ(settings::GetString(kCam, "CNCControl"), "Haas");
  settings::SetDword(kCam, "CNCControlKind", 1);  // a write keeps the other program's change
  EXPECT_EQ(settings::GetString(kCam, "CNCControl"), "Haas");
}

TEST_F(Settings, MalformedLinesAreSkipped) {
  // Each bad line is dropped on its own and reading goes on with the next. The last piece is built
  // with an explicit length because it starts with a zero byte.
  files::WriteFileAtomic(settings::SettingsFile(),
                         "garbage\n"
                         "\"Before\"=\"no key yet\"\n"
                         "[Software\\Kelvor\\CAM]\r\n"
                         "\"Good\"=\"yes\"\r\n"
                         "\"Unterminated\"=\"oops\n"
                         "\"BadDword\"=dword:xyz\n"
                         "\"TooLong\"=dword:123456789\n"
                         "\"BadEscape\"=\"a\\qb\"\n"
                         "\"Trailing\"=\"a\"junk\n"
                         "=\"no name\"\n"
                         "[]\n"
                         "\"Lost\"=\"under a bad key\"\n"
                         "[Software\\Kelvor\\CAM]\n"
                         "\"Kind\"=dword:0000000A\n" +
                             std::string("\0\xff\x01[", 4));
  EXPECT_EQ(settings::GetString(kCam, "Good"), "yes");
  // The digits are hexadecimal: 0000000A is 10.
  EXPECT_EQ(settings::GetDword(kCam, "Kind"), 10u);
  // The second header of the same key continues it, so Good and Kind end up together, and no
  // malformed line leaves a partial value.
  EXPECT_EQ(settings::ValueNames(kCam), (std::vector<std::string>{"Good", "Kind"}));
  // After the bad header "[]" entries belong to no key; they must not fall to the key that was
  // open before.
  EXPECT_FALSE(settings::HasValue(kCam, "Lost"));
}

TEST_F(Settings, FailedWriteKeepsTheOldFileAndTheOldValues) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  settings::SetString(kCam, "CNCControl", "Fanuc");
  std::string before = files::ReadFile(settings::SettingsFile());
  // The settings file keeps its own permissions; the change must fail because the folder accepts
  // no new or replaced entries.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  EXPECT_THROW(settings::SetString(kCam, "CNCControl", "Haas"), com::ComError);
  EXPECT_THROW(settings::DeleteKey(kCam), com::ComError);
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(files::ReadFile(settings::SettingsFile()), before);
  // The refused value must not linger in memory either.
  EXPECT_EQ(settings::GetString(kCam, "CNCControl"), "Fanuc");
  int others = 0;
  for (auto& e : fs::directory_iterator(dir_)) others += e.path().filename() != "settings.reg";
  EXPECT_EQ(others, 0);
}

TEST_F(Settings, WriteInterruptedHalfWayKeepsTheOldFile) {
  settings::SetString(kCam, "CNCControl", "Fanuc");
  std::string before = files::ReadFile(settings::SettingsFile());
  {
    // The limit leaves room for the old content plus 100 bytes, far less than the 100000
    // characters, so writing stops part of the way.
    WriteLimit limit(before.size() + 100);
    EXPECT_THROW(settings::SetString(kCam, "Big", std::string(100000, 'x')), com::ComError);
  }
  EXPECT_EQ(files::ReadFile(settings::SettingsFile()), before);
  EXPECT_FALSE(settings::HasValue(kCam, "Big"));  // the failed change is not kept in memory either
  // A failed write must not block later ones, and this one still carries the older value along.
  settings::SetString(kCam, "After", "1");
  EXPECT_EQ(settings::GetString(kCam, "CNCControl"), "Fanuc");
  int others = 0;
  for (auto& e : fs::directory_iterator(dir_)) others += e.path().filename() != "settings.reg";
  EXPECT_EQ(others, 0);  // no temporary left behind
}

TEST_F(Settings, UnreadableFileIsAnErrorNotAnEmptySetting) {
  // Another program left a settings file that this one refuses to read (far too large).
  { std::ofstream(settings::SettingsFile()) << "[Software\\Kelvor\\CAM]\n\"CNCControl\"=\"Fanuc\"\n"; }
  // Growing the file to 17 MiB appends zero bytes and leaves the text at its start intact.
  fs::resize_file(settings::SettingsFile(), size_t{17} << 20);
  EXPECT_THROW(settings::GetString(kCam, "CNCControl"), com::ComError);
  // It must not be replaced by a file that holds only the new value.
  EXPECT_THROW(settings::SetString(kCam, "Other", "x"), com::ComError);
  // The size is unchanged, so the refused write neither cut the file nor replaced it.
  EXPECT_EQ(fs::file_size(settings::SettingsFile()), size_t{17} << 20);
  // 43 bytes is the length of the two original lines, 22 for the key and 21 for the value, so the
  // padding goes and the file can be read again.
  fs::resize_file(settings::SettingsFile(), 43);
  EXPECT_EQ(settings::GetString(kCam, "CNCControl"), "Fanuc");
}

}  // namespace
