/*
 * Exercises settings::IniFile on real files: the Ini fixture gives each test a fresh directory,
 * and the test seeds path_ through files::WriteFileAtomic or starts with no file at all. Reads are
 * compared with literal values, while writes are mostly judged by the exact bytes files::ReadFile
 * returns, so a change of layout counts as a failure. Later tests share the file between objects
 * and threads, or make writes fail through folder permissions or WriteLimit, and expect the former
 * content to survive.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "ComError.h"
#include "Files.h"
#include "IniFile.h"
#include "WriteLimit.h"

namespace fs = std::filesystem;

namespace {

class Ini : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("kcam-ini-" + std::to_string(::getpid()) + "-" + info->name());
    // A folder left by an earlier process with the same id would otherwise bring its old INI file
    // into the test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "nctooldbui.ini";
  }
  void TearDown() override {
    // A test that ends early can leave the folder read-only, and remove_all could not delete its
    // entries then.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // SetUp creates dir_ but not path_, so a test that writes nothing first begins with a missing
  // file.
  fs::path dir_, path_;
};

// Left appears twice in different case and Window has a second header, for the first-wins rules.
// The Tools value ends in a backslash right before the line end, which must be read neither as an
// escape nor as a line continuation.
constexpr const char* kSample =
    "; tool database settings\n"
    "top=level entries are not in any section\n"
    "[Window]\n"
    "Left = 10\n"
    "Title=\"  quoted  \"\n"
    "Single='x'\n"
    "Empty=\n"
    "Negative=-12abc\n"
    "Word=abc\n"
    "NoEquals line\n"
    "left=20\n"
    "\n"
    "  [ Paths ]  \n"
    "; where the files are\n"
    "Tools=C:\\CAM\\TOOLS\\\n"
    "[window]\n"
    "Other=in a repeated section\n";

TEST_F(Ini, WindowsProfileReadRules) {
  files::WriteFileAtomic(path_, kSample);
  settings::IniFile ini(path_);
  struct Case {
    const char *section, *key, *def, *want;
  } cases[] = {
      {"Window", "Left", "", "10"},         // trimmed
      {"WINDOW", "left", "", "10"},         // case-insensitive; first entry wins
      {"Window", "Title", "", "  quoted  "},  // quotes removed, blanks inside kept
      {"Window", "Single", "", "x"},
      {"Window", "Empty", "def", ""},       // present but empty is not missing
      {"Window", "Missing", "def", "def"},
      {"Nowhere", "Left", "def", "def"},
      {"Paths", "Tools", "", "C:\\CAM\\TOOLS\\"},  // blanks around the section name
      {"Window", "Other", "def", "def"},    // the first of repeated sections wins
      {"Window", "top", "def", "def"},
  };
  for (const Case& c : cases) EXPECT_EQ(ini.GetString(c.section, c.key, c.def), c.want) << c.section << "/" << c.key;
  EXPECT_EQ(ini.GetInt("Window", "Left", 5), 10);
  // The leading number counts and the rest is ignored: "-12abc" gives -12.
  EXPECT_EQ(ini.GetInt("Window", "Negative", 5), -12);
  EXPECT_EQ(ini.GetInt("Window", "Word", 5), 0);  // present but not a number
  EXPECT_EQ(ini.GetInt("Window", "Missing", 5), 5);
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Window", "Paths"}));
  // Both spellings of Left are listed although lookups reach just the first; the line without '='
  // and the entry of the repeated section are not.
  EXPECT_EQ(ini.KeyNames("window"),
            (std::vector<std::string>{"Left", "Title", "Single", "Empty", "Negative", "Word", "left"}));
  auto section = ini.ReadSection("Paths");
  ASSERT_EQ(section.size(), 1u);
  EXPECT_EQ(section[0], (std::pair<std::string, std::string>{"Tools", "C:\\CAM\\TOOLS\\"}));
  EXPECT_TRUE(ini.HasSection("paths"));
  EXPECT_FALSE(ini.HasKey("Paths", "Nothing"));
}

TEST_F(Ini, MissingFileReadsDefaultsAndWriteCreatesIt) {
  settings::IniFile ini(path_);
  EXPECT_EQ(ini.GetString("A", "b", "d"), "d");
  EXPECT_TRUE(ini.SectionNames().empty());
  ini.WriteString("Grid", "Cols", "5");
  ini.WriteInt("Grid", "Rows", -3);
  ini.WriteString("Other", "Key", "v");
  // A blank line goes between sections but not before the first one.
  EXPECT_EQ(files::ReadFile(path_), "[Grid]\nCols=5\nRows=-3\n\n[Other]\nKey=v\n");
}

TEST_F(Ini, WritesKeepCommentsLayoutAndLineEndings) {
  files::WriteFileAtomic(path_, "\xEF\xBB\xBF; head\r\n[A]\r\n; note\r\nKey = old\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  settings::IniFile ini(path_);
  // The rewritten line loses the blanks around '=': "Key = old" becomes "Key=new".
  ini.WriteString("a", "KEY", "new");  // the stored spelling of the key stays
  ini.WriteString("A", "Added", "3");  // after the last entry, before the blank line
  // A new section takes over the CRLF line ends of the file and gets a blank line before it.
  ini.WriteString("C", "z", "4");
  EXPECT_EQ(files::ReadFile(path_),
            "\xEF\xBB\xBF; head\r\n[A]\r\n; note\r\nKey=new\r\nx=1\r\nAdded=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nz=4\r\n");
}

TEST_F(Ini, DeleteKeysAndSections) {
  files::WriteFileAtomic(path_, kSample);
  settings::IniFile ini(path_);
  EXPECT_TRUE(ini.DeleteKey("window", "LEFT"));  // both entries of the key go
  // Had just "Left = 10" been removed, the later "left=20" would now answer.
  EXPECT_EQ(ini.GetString("Window", "Left", "gone"), "gone");
  EXPECT_FALSE(ini.DeleteKey("Window", "Left"));
  EXPECT_TRUE(ini.DeleteSection("WINDOW"));  // the repeated section goes as well
  EXPECT_FALSE(ini.HasSection("Window"));
  EXPECT_EQ(ini.GetString("Paths", "Tools"), "C:\\CAM\\TOOLS\\");
  EXPECT_FALSE(ini.DeleteSection("Window"));
  std::string text = files::ReadFile(path_);
  EXPECT_NE(text.find("; tool database settings"), std::string::npos);  // comments outside stay
  EXPECT_NE(text.find("; where the files are"), std::string::npos);
}

TEST_F(Ini, WriteWholeSection) {
  files::WriteFileAtomic(path_, "[List]\nold1=a\nold2=b\n\n[Next]\nk=v\n");
  settings::IniFile ini(path_);
  // The old entries are replaced as a whole, while the header keeps its spelling [List] and the
  // blank line before [Next] stays.
  ini.WriteSection("list", {{"File1", "a.gcs"}, {"File2", "b.gcs"}});
  EXPECT_EQ(files::ReadFile(path_), "[List]\nFile1=a.gcs\nFile2=b.gcs\n\n[Next]\nk=v\n");
  ini.WriteSection("New", {{"k", "v"}});
  EXPECT_EQ(ini.ReadSection("New").size(), 1u);
}

TEST_F(Ini, NamesAndValuesThatWouldBreakTheFileAreRefused) {
  settings::IniFile ini(path_);
  ini.WriteString("S", "k", "keep");
  std::string before = files::ReadFile(path_);
  // A ']' would end the header early, a '=' would cut the key short, a leading '[' would turn the
  // entry into a header, and a line break would start a new line.
  const std::pair<const char*, const char*> badNames[] = {
      {"S]x", "k"}, {"", "k"}, {"S", ""}, {"S", "a=b"}, {"S", "[x"}, {"S\n[T]", "k"}, {"S", "k\nx"}, {"  ", "k"}};
  for (auto [section, key] : badNames) EXPECT_THROW(ini.WriteString(section, key, "v"), com::ComError) << section << key;
  EXPECT_THROW(ini.WriteString("S", "k", "v\n[Injected]\nx=1"), com::ComError);
  EXPECT_EQ(files::ReadFile(path_), before);
}

TEST_F(Ini, TwoObjectsOnOneFileSeeEachOther) {
  settings::IniFile a(path_), b(path_);
  a.WriteString("S", "one", "1");
  // b was constructed before the file existed, so it has to notice a change made through another
  // object.
  EXPECT_EQ(b.GetString("S", "one"), "1");
  b.WriteString("S", "two", "2");
  a.WriteString("S", "three", "3");  // must not lose b's entry
  EXPECT_EQ(settings::IniFile(path_).ReadSection("S").size(), 3u);
}

TEST_F(Ini, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      // Each thread has its own object, so a lock held inside one object would not be enough to
      // keep the writes apart.
      settings::IniFile own(path_);
      for (int i = 0; i < 10; ++i) own.WriteInt("S", "k" + std::to_string(t) + "_" + std::to_string(i), i);
    });
  for (auto& th : threads) th.join();
  // The keys run from k0_0 to k3_9, 4 * 10 = 40 different names; a write based on stale content
  // would drop some.
  EXPECT_EQ(settings::IniFile(path_).ReadSection("S").size(), 40u);
}

TEST_F(Ini, FailedWriteLeavesTheFileAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  files::WriteFileAtomic(path_, kSample);
  settings::IniFile ini(path_);
  // Only the folder loses its write permission, not the file itself. Execute permission stays so
  // that the path can still be reached.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  EXPECT_THROW(ini.WriteString("Window", "Left", "99"), com::ComError);
  EXPECT_THROW(ini.DeleteSection("Paths"), com::ComError);
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(files::ReadFile(path_), kSample);
  EXPECT_EQ(ini.GetString("Window", "Left"), "10");
}

TEST_F(Ini, WriteInterruptedHalfWayKeepsTheOldFile) {
  files::WriteFileAtomic(path_, kSample);
  settings::IniFile ini(path_);
  {
    // The limit is larger than the sample but smaller than the 5000-character value, so the write
    // fails after it has begun.
    WriteLimit limit(1000);
    EXPECT_THROW(ini.WriteString("Window", "Left", std::string(5000, '9')), com::ComError);
  }
  EXPECT_EQ(files::ReadFile(path_), kSample);
  EXPECT_EQ(ini.GetString("Window", "Left"), "10");
  // The INI file is the one entry left, so no partial temporary file remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(Ini, BinaryJunkNeverCrashes) {
  std::string junk;
  // 7919 is odd, so each run of 256 steps yields every byte value once, including zero, line
  // breaks and '['.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) % 256);
  junk += "\n[Good]\nk=v\n";
  files::WriteFileAtomic(path_, junk);
  settings::IniFile ini(path_);
  EXPECT_EQ(ini.GetString("Good", "k"), "v");
  ini.SectionNames();
  ini.WriteString("Good", "k2", "w");
  EXPECT_EQ(ini.GetString("Good", "k2"), "w");
  std::string after = files::ReadFile(path_);
  // Good is the last section, so its new entry belongs at the very end and nothing before it may
  // move.
  EXPECT_EQ(after.substr(0, junk.size()), junk);  // junk is kept byte for byte, not lost
  EXPECT_EQ(after.substr(junk.size()), "k2=w\n");
}

}  // namespace
