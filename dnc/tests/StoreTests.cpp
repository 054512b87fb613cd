/*
 * Checks how received text reaches the disk: the name of a backup, the replacing of a file, the
 * splitting of one text into several programs and the test for a writable folder. SplitPrograms
 * returns paths and texts that are compared directly, while the replacing and the folder test work
 * on real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <set>

#include "Store.h"
#include "TempDir.h"

namespace dnc {
namespace {

using testing::Read;
using testing::TempDir;
using testing::Write;

// The suffix is cut at the last dot of the file name, never at one in a folder name: a.b.c gives
// a.b.bak, and PROG just gains .bak.
TEST(Store, BackupNameStaysInTheFolder) {
  EXPECT_EQ(BackupName("/home/u/my.dir/PROG"), "/home/u/my.dir/PROG.bak");
  EXPECT_EQ(BackupName("/d/PART.NC"), "/d/PART.bak");
  EXPECT_EQ(BackupName("/d/a.b.c"), "/d/a.b.bak");
}

TEST(Store, ReplaceKeepsTheOldContent) {
  TempDir dir;
  std::filesystem::create_directory(dir / "my.dir");
  Write(dir / "my.dir/PROG", "old");
  Write(dir / "my.bak", "unrelated");
  ReplaceWithBackup(dir / "my.dir/PROG", "new", true);
  EXPECT_EQ(Read(dir / "my.dir/PROG"), "new");
  EXPECT_EQ(Read(dir / "my.dir/PROG.bak"), "old");
  EXPECT_EQ(Read(dir / "my.bak"), "unrelated");
}

TEST(Store, SplitPrograms) {
  TempDir dir;
  auto files = SplitPrograms("O0100\r\nG0X1\r\nM30\r\n:0200\r\nG0X2\r\nM30\r\nO0100\r\nX\r\n",
                             dir / "JOB");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].path, dir / "JOB O 100");
  EXPECT_EQ(files[0].text, "O0100\r\nG0X1\r\nM30\r\n\r\n");
  EXPECT_EQ(files[1].path, dir / "JOB O 200");
  EXPECT_EQ(files[1].text, ":0200\r\nG0X2\r\nM30\r\n\r\n");
  EXPECT_EQ(files[2].path, dir / "JOB O 100 (2)");
  auto whole = SplitPrograms("G0X1\r\nM30\r\n", dir / "JOB");
  ASSERT_EQ(whole.size(), 1u);
  // Text without a program number stays whole and gets the target's own name.
  EXPECT_EQ(whole[0].path, dir / "JOB");
  auto named = SplitPrograms("O1234(PART A)\r\n", dir / "RECV");
  // The number ends at the first character that is not a digit, so the comment after it does not
  // reach the file name.
  EXPECT_EQ(named[0].path, dir / "RECV O 1234");
}

// Many programs of one number each get a name of their own, in order, after the first.
TEST(Store, RepeatedNumbersGetSuffixesInOrder) {
  TempDir dir;
  std::string text;
  // Even rounds use 0200, so that number comes first. The std::string on the right is needed
  // because two character pointers cannot be added.
  for (int i = 0; i < 50; ++i) text += (i % 2 ? "O0100\r\n" : "O0200\r\n") + std::string("X\r\n");
  const auto files = SplitPrograms(text, dir / "JOB");
  ASSERT_EQ(files.size(), 50u);
  std::set<fs::path> names;
  for (const auto& f : files) names.insert(f.path);
  EXPECT_EQ(names.size(), 50u);
  EXPECT_EQ(files[0].path, dir / "JOB O 200");
  EXPECT_EQ(files[1].path, dir / "JOB O 100");
  EXPECT_EQ(files[2].path, dir / "JOB O 200 (2)");
  // Round 49 is the 25th program numbered 0100; the first has no suffix, so the suffixes for this
  // number run from 2 to 25.
  EXPECT_EQ(files[49].path, dir / "JOB O 100 (25)");
}

TEST(Store, FolderWriteTestLeavesNoFile) {
  TempDir dir;
  // A user's file may already have this name; the writing test must neither change nor delete it,
  // and the count of one shows that nothing else was left behind.
  Write(dir / "DummyfilenameforIOtest", "user data");
  EXPECT_TRUE(FolderWritable(dir.path()));
  EXPECT_EQ(Read(dir / "DummyfilenameforIOtest"), "user data");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_FALSE(FolderWritable(dir / "missing"));
}

}  // namespace
}  // namespace dnc
