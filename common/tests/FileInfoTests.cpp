// File entries and arrays in a temporary tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FileInfo.h"
#include "TestFolders.h"

namespace common {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The file is opened in binary mode, so the bytes compare exactly as stored. A path that cannot be
// opened also gives "", which a caller cannot tell from an empty file.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps the array's order, so comparing the result with a list checks order and content at once.
// Folders are dropped from the names: two entries of the same name in different folders look alike
// here.
std::vector<std::string> Names(const CFileInfoArray& a) {
  std::vector<std::string> names;
  for (int i = 0; i < a.GetSize(); ++i) names.push_back(a[i].GetFileName());
  return names;
}

// Exposes the sorted insertion and can stop a listing after its first entry.
class TestArray : public CFileInfoArray {
 public:
  CFileInfo::AbortFlag* abortAfterFirst = nullptr;

  // The base class inserts first and the flag goes up afterwards, so the first entry is already
  // stored when the listing next looks at the flag. The index from the base class is passed on
  // unchanged.
  int AddFileInfo(const CFileInfo& entry, long flags) override {
    const int at = CFileInfoArray::AddFileInfo(entry, flags);
    if (abortAfterFirst) abortAfterFirst->store(true);
    return at;
  }
};

TEST(FileInfo, PathParts) {
  TempDir dir;
  const auto file = dir.Write("sub/name.part.txt", "abc");
  CFileInfo info;
  // An entry that has not been through Create carries this marker instead of real attributes.
  EXPECT_EQ(info.GetAttributes(), kAttributesNotFilled);
  ASSERT_TRUE(info.Create(file.string(), 42));
  EXPECT_EQ(info.GetFileDrive(), "");
  // The folder keeps its closing '/', so folder, title and extension joined together give the full
  // path again.
  EXPECT_EQ(info.GetFileDir(), dir.Str() + "/sub/");
  // The extension starts at the last dot: "name.part.txt" splits into "name.part" and ".txt".
  EXPECT_EQ(info.GetFileTitle(), "name.part");
  EXPECT_EQ(info.GetFileExt(), ".txt");
  EXPECT_EQ(info.GetFileName(), "name.part.txt");
  EXPECT_EQ(info.GetFileRoot(), dir.Str() + "/sub/");
  EXPECT_EQ(info.GetLength64(), 3u);
  EXPECT_EQ(info.GetUserValue(), 42);
  EXPECT_TRUE(info.IsNormal());
  EXPECT_GT(info.GetLastWriteTime(), 0);
  EXPECT_GT(info.GetCreationTime(), 0);

  CFileInfo folder;
  ASSERT_TRUE(folder.Create(dir.Str() + "/sub"));
  EXPECT_NE(folder.IsDirectory(), 0u);
  EXPECT_FALSE(folder.IsNormal());
  CFileInfo hidden;
  // The leading dot is what makes the entry hidden. The file is empty, which Create accepts as
  // well.
  ASSERT_TRUE(hidden.Create(dir.Write(".hidden", "").string()));
  EXPECT_NE(hidden.IsHidden(), 0u);
  EXPECT_FALSE(CFileInfo().Create(dir.Str() + "/missing"));
}

TEST(FileInfoArray, InsertionOrder) {
  TempDir dir;
  struct Add {
    const char* name;
    bool folder;
    int size;
  };
  struct Case {
    long flags;
    std::vector<Add> adds;
    std::vector<std::string> order;
  };
  // Without a sort flag, new entries go in at the border between folders and files. For folders
  // first: f1, then d1 f1, then d1 f2 f1, then d1 d2 f2 f1, then d1 d2 f3 f2 f1. Folders thus keep
  // their order of arrival and files come out reversed. With folders last it is the other way
  // round. With flags 0 an entry is appended. In the descending size case t10 arrives after s10
  // with the same 10 bytes and lands before it.
  const Case cases[] = {
      {FIA_FOLDERS_FIRST,
       {{"f1", false, 1}, {"d1", true, 0}, {"f2", false, 1}, {"d2", true, 0}, {"f3", false, 1}},
       {"d1", "d2", "f3", "f2", "f1"}},
      {FIA_FOLDERS_LAST,
       {{"d1", true, 0}, {"f1", false, 1}, {"d2", true, 0}, {"f2", false, 1}},
       {"f1", "f2", "d2", "d1"}},
      {0, {{"b", false, 1}, {"a", false, 1}}, {"b", "a"}},
      {FIA_SORT_BY_NAME, {{"c", false, 1}, {"a", false, 1}, {"b", false, 1}}, {"a", "b", "c"}},
      {FIA_SORT_BY_NAME | FIA_SORT_DESCENDING,
       {{"c", false, 1}, {"a", false, 1}, {"b", false, 1}},
       {"c", "b", "a"}},
      {FIA_SORT_BY_SIZE | FIA_SORT_DESCENDING,
       {{"s5", false, 5}, {"s10", false, 10}, {"s1", false, 1}, {"t10", false, 10}},
       {"t10", "s10", "s5", "s1"}},
      {FIA_SORT_BY_SIZE | FIA_FOLDERS_FIRST,
       {{"s5", false, 5}, {"d", true, 0}, {"s1", false, 1}},
       {"d", "s1", "s5"}},
  };
  for (const Case& c : cases) {
    // A fresh tree for each case, because names such as "a" or "d1" return in several cases with
    // other sizes or flags.
    TempDir tree;
    TestArray array;
    for (const Add& a : c.adds) {
      const fs::path p = tree.Path() / a.name;
      if (a.folder)
        fs::create_directory(p);
      else
        tree.Write(a.name, std::string(static_cast<size_t>(a.size), 'x'));
      // The object must exist on disk by now, since AddFile answers -1 for a missing path. Any
      // other result is the index of the new entry.
      EXPECT_GE(array.AddFile(p.string(), c.flags), 0) << a.name;
    }
    EXPECT_EQ(Names(array), c.order) << c.flags;
  }

  // Equal names: the new entry goes before its equals.
  TestArray array;
  // Both entries name the same path, written with 1 byte before the first Create and with 4 bytes
  // before the second. The length is therefore what tells them apart: 4 at index 0 is the later
  // entry.
  CFileInfo small, large;
  ASSERT_TRUE(small.Create(dir.Write("same", "1").string()));
  ASSERT_TRUE(large.Create(dir.Write("same", "1234").string()));
  array.AddFileInfo(small, FIA_SORT_BY_NAME);
  EXPECT_EQ(array.AddFileInfo(large, FIA_SORT_BY_NAME), 0);
  EXPECT_EQ(array[0].GetLength64(), 4u);
}

// A path that cannot be found and an empty path both give -1, and the array must stay empty: no
// half-filled entry is left in it.
TEST(FileInfoArray, MissingPathAddsNothing) {
  TempDir dir;
  CFileInfoArray array;
  EXPECT_EQ(array.AddFile(dir.Str() + "/missing.cts", FIA_FOLDERS_FIRST), -1);
  EXPECT_EQ(array.AddFile("", FIA_FOLDERS_FIRST), -1);
  EXPECT_EQ(array.GetSize(), 0);
}

class TreeTest : public ::testing::Test {
 protected:
  TreeTest() {
    for (const char* f :
         {"a.txt", "b.gcp", "c.tap", "d.doc", "sub/e.txt", "sub/deeper/f.TXT", "sub/g.tap"})
      tree_.Write(f, "x");
  }
  // The closing '/' matters to AddDir: with it the path is the folder to list, without it the last
  // part is taken as the beginning of a name.
  std::string Root() const { return tree_.Str() + "/"; }
  TempDir tree_;
};

TEST_F(TreeTest, AddDirMasksRecursionAndFolders) {
  // The expected names show the order of the pass. Subfolders come before the files of their
  // parent, so "*.txt" gives f.TXT from the deepest folder first and a.txt last. A folder entry
  // stands ahead of its own contents. The mask does not filter folders: "sub" and "deeper" appear
  // under "*.tap". Without recursion, includeFolders still lists "sub" but not what is in it.
  struct Case {
    const char* mask;
    BOOL recurse, includeFolders;
    std::vector<std::string> names;
  } cases[] = {
      {"*.txt", 1, 0, {"f.TXT", "e.txt", "a.txt"}},
      {"*.txt", 0, 0, {"a.txt"}},
      {"*.gcp", 0, 0, {"b.gcp"}},
      {"*.tap", 1, 1, {"sub", "deeper", "g.tap", "c.tap"}},
      {"?.doc", 0, 1, {"sub", "d.doc"}},
  };
  for (const Case& c : cases) {
    CFileInfoArray array;
    CFileInfo::Counter counter{0};
    // The return value, the size of the array and the shared counter must agree. The array is new
    // in each round, so all three start from zero.
    const int added =
        array.AddDir(Root(), c.mask, c.recurse, 0, c.includeFolders, nullptr, &counter);
    EXPECT_EQ(Names(array), c.names) << c.mask;
    EXPECT_EQ(added, array.GetSize()) << c.mask;
    EXPECT_EQ(counter.load(), static_cast<uint64_t>(added)) << c.mask;
  }
  // The three program masks of the program-file list.
  CFileInfoArray programs;
  // The same array receives all three passes, and each call returns just what it added itself.
  // Were the return value the size of the array, the sum would be 1 + 2 + 3 = 6 instead of 3.
  int total = 0;
  for (const char* mask : {"*.txt", "*.gcp", "*.tap"})
    total += programs.AddDir(Root(), mask, 0, 0, 0);
  EXPECT_EQ(total, 3);
  // Without the trailing '/': the parent's entries that begin with the name.
  CFileInfoArray prefixed;
  // "su" acts as a prefix within the parent folder, so "sub" is found there. It counts because
  // includeFolders is 1.
  EXPECT_EQ(prefixed.AddDir(tree_.Str() + "/su", "*", 0, 0, 1), 1);
  EXPECT_EQ(Names(prefixed), std::vector<std::string>{"sub"});
}

TEST_F(TreeTest, AbortStopsThePass) {
  TestArray array;
  CFileInfo::AbortFlag abort{false};
  array.abortAfterFirst = &abort;
  // The flag is down at the start and goes up inside AddFileInfo after the first insertion.
  // Without the stop this pass would add 9 entries: 7 files and 2 folders.
  EXPECT_EQ(array.AddDir(Root(), "*", 1, 0, 1, &abort), 1);
  EXPECT_EQ(array.GetSize(), 1);
}

TEST_F(TreeTest, UnreadableFoldersAndLinkLoopsEnd) {
  // The link leads from sub back to the top of the tree, so a pass that followed it would come
  // round to sub again and again.
  fs::create_symlink(tree_.Path(), tree_.Path() / "sub" / "loop");
  fs::create_directory(tree_.Path() / "locked");
  tree_.Write("locked/hidden.txt", "x");
  // The rights go after hidden.txt has been written, since nothing can be created in the folder
  // afterwards by a normal user.
  fs::permissions(tree_.Path() / "locked", fs::perms::none);
  CFileInfoArray array;
  const int added = array.AddDir(Root(), "*.txt", 1, 0, 1);
  EXPECT_EQ(added, array.GetSize());
  const auto names = Names(array);
  // The folder that cannot be read and the link are still listed as entries themselves. Just
  // membership is checked, not order, and hidden.txt is left out because a superuser could still
  // list it.
  for (const char* want : {"a.txt", "e.txt", "f.TXT", "loop", "locked", "sub", "deeper"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
  // A normal user cannot empty a folder without these rights, so they come back before tree_ is
  // destroyed.
  fs::permissions(tree_.Path() / "locked", fs::perms::owner_all);
}

TEST(FileInfoSums, ChecksumAndCrc) {
  TempDir dir;
  CFileInfo digits;
  ASSERT_TRUE(digits.Create(dir.Write("digits", "123456789").string()));
  // This is the standard check value of CRC-32 for the nine digits.
  EXPECT_EQ(digits.GetCRC(), 0xCBF43926u);
  EXPECT_EQ(digits.GetCRC(0, 0), 0xCBF43926u);  // complete: the stored value

  CFileInfo six;
  ASSERT_TRUE(six.Create(dir.Write("six", std::string("\x01\x02\x03\x04\x05\x06", 6)).string()));
  CFileInfo::Counter progress{0};
  // The bytes are summed as little-endian 32-bit words: 01 02 03 04 gives 0x04030201. The two
  // bytes left over are filled up with zeros to 0x00000605. The total is 0x04030806.
  EXPECT_EQ(six.GetChecksum(0, 1, nullptr, &progress), 0x04030201u + 0x0605u);
  EXPECT_EQ(progress.load(), 6u);

  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>(i * 37);
  CFileInfo big;
  ASSERT_TRUE(big.Create(dir.Write("hundred", hundred).string()));
  CFileInfo eight;
  ASSERT_TRUE(eight.Create(dir.Write("eight", hundred.substr(0, 8)).string()));
  // A requested length is rounded up to whole 4-byte words, so 5 covers the first 8 bytes and
  // equals the sum over the 8-byte file. The CRC follows the same rule.
  EXPECT_EQ(big.GetChecksum(5), eight.GetChecksum());
  EXPECT_EQ(big.GetCRC(5), eight.GetCRC());
  // A length beyond the end of the file means the whole file, as 0 does.
  EXPECT_EQ(big.GetChecksum(1000), CFileInfo(big).GetChecksum(0));
}

TEST(FileInfoSums, StoppedAndContinuedCrcEqualsOnePass) {
  TempDir dir;
  std::string data(100000, '\0');
  // The multiplication scatters the values, so a chunk that is skipped, repeated or read out of
  // order would change the sums.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
  CFileInfo whole, steps;
  ASSERT_TRUE(whole.Create(dir.Write("data", data).string()));
  // Copied before anything is computed, so steps has no finished sum to hand back and must do its
  // own reading.
  steps = whole;
  // Both totals are kept in variables because whole is asked for a partial CRC further down.
  const uint32_t onePass = whole.GetCRC();
  const uint32_t oneSum = whole.GetChecksum();

  CFileInfo::AbortFlag abort{true};
  CFileInfo::Counter progress{0};
  steps.GetCRC(0, 1, &abort, &progress);
  EXPECT_EQ(progress.load(), 0u);  // the chunk read before the abort is not counted
  // With 0 as the second argument the calculation carries on from what is stored. The stopped run,
  // the first 20000 bytes and then the rest must together give the value of a single pass.
  EXPECT_EQ(steps.GetCRC(20000, 0), whole.GetCRC(20000));  // a completed part ...
  EXPECT_EQ(steps.GetCRC(0, 0), onePass);                  // ... goes on to the whole
  abort = true;
  steps.GetChecksum(0, 1, &abort);
  EXPECT_EQ(steps.GetChecksum(0, 0), oneSum);
}

TEST(FileInfoCopy, FilesAndFolders) {
  TempDir dir;
  dir.Write("src/a.txt", "alpha");
  dir.Write("src/sub/b.txt", "beta");
  fs::create_directory(dir.Path() / "dst");
  CFileInfo src, dst;
  ASSERT_TRUE(src.Create(dir.Str() + "/src"));
  ASSERT_TRUE(dst.Create(dir.Str() + "/dst"));
  // Folder onto folder copies the contents into the destination: src/a.txt becomes dst/a.txt, not
  // dst/src/a.txt.
  EXPECT_EQ(src.CopyTo(dst), 1);
  EXPECT_EQ(Read(dir.Path() / "dst/a.txt"), "alpha");
  EXPECT_EQ(Read(dir.Path() / "dst/sub/b.txt"), "beta");

  // A folder onto a file is refused.
  CFileInfo file;
  ASSERT_TRUE(file.Create((dir.Path() / "dst/a.txt").string()));
  EXPECT_EQ(src.CopyTo(file), 0);

  // A file onto a file overwrites it.
  CFileInfo b;
  ASSERT_TRUE(b.Create((dir.Path() / "src/sub/b.txt").string()));
  EXPECT_EQ(b.CopyTo(file), 1);
  EXPECT_EQ(Read(dir.Path() / "dst/a.txt"), "beta");

  // A copy that fails leaves the destination as it was and no temporary behind.
  CFileInfo gone;
  ASSERT_TRUE(gone.Create(dir.Write("gone.txt", "new").string()));
  // The entry was created while the file existed, so it is filled in, and it is the copy itself
  // that fails for lack of a source.
  fs::remove(dir.Path() / "gone.txt");
  EXPECT_EQ(gone.CopyTo(file), 0);
  EXPECT_EQ(Read(dir.Path() / "dst/a.txt"), "beta");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path() / "dst")) ++entries;
  // The two are a.txt and sub. A temporary file left over from the failed copy would be a third.
  EXPECT_EQ(entries, 2);
}

TEST(FileInfoCopy, ReadOnlyDestinationFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  TempDir dir;
  const auto target = dir.Write("ro/a.txt", "old");
  CFileInfo src, dst;
  ASSERT_TRUE(src.Create(dir.Write("a.txt", "new").string()));
  ASSERT_TRUE(dst.Create(target.string()));
  // Without write permission on the folder no name can be added or replaced in it, yet a.txt
  // itself stays writable. A copy that overwrote the file in place would get through here and lose
  // "old".
  fs::permissions(dir.Path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(src.CopyTo(dst), 0);
  EXPECT_EQ(Read(target), "old");
}

class DestroyTest : public ::testing::Test {
 protected:
  // Only the user's own tool sets may go: the user's CAM folder is home_/data/CAM.
  DestroyTest() {
    // The folder must exist before a test puts links straight into it. The environment variables
    // are already set here, since members are initialised before the constructor body runs.
    fs::create_directories(home_.Path() / "data/CAM/TOOLSETS");
    shipped_.Write("TOOLSETS/shipped.cts", "x");
  }
  std::string Sets() const { return home_.Str() + "/data/CAM/TOOLSETS"; }
  // A path that Create rejects gives -1, so a mistyped path cannot pass for a refusal, which is 0.
  BOOL Destroy(const std::string& path) {
    CFileInfo info;
    if (!info.Create(path)) return -1;
    return info.DestroyObject();
  }
  TempDir home_;
  TempDir shipped_;
  // Declared after the folders whose paths it uses: members are built in this order and destroyed
  // in reverse, so the variables go before the folders do.
  testing::ScopedEnv env_{"KCAM_HOME", shipped_.Str()};
  testing::ScopedEnv data_{"KCAM_DATA_DIR", home_.Str() + "/data"};
  TempDir outside_;
};

TEST_F(DestroyTest, DeletesInsideTheToolSetsFolderOnly) {
  home_.Write("data/CAM/TOOLSETS/one.cts", "x");
  home_.Write("data/CAM/TOOLSETS/tree/a/b.cts", "x");
  EXPECT_EQ(Destroy(Sets() + "/one.cts"), 1);
  EXPECT_FALSE(fs::exists(Sets() + "/one.cts"));
  EXPECT_EQ(Destroy(Sets() + "/tree"), 1);
  EXPECT_FALSE(fs::exists(Sets() + "/tree"));

  home_.Write("data/CAM/x/keep.txt", "x");
  // As text this path begins with the tool sets folder, but it resolves to data/CAM/x beside it.
  // Comparing the beginnings of the strings would let it through.
  EXPECT_EQ(Destroy(Sets() + "/../x"), 0);
  EXPECT_TRUE(fs::exists(home_.Path() / "data/CAM/x/keep.txt"));
  // The shipped tool sets are never deleted.
  EXPECT_EQ(Destroy(shipped_.Str() + "/TOOLSETS/shipped.cts"), 0);
  EXPECT_TRUE(fs::exists(shipped_.Path() / "TOOLSETS/shipped.cts"));
  EXPECT_EQ(Destroy(Sets()), 0);  // the folder itself is not inside it
  EXPECT_TRUE(fs::exists(Sets()));

  // The same folder names under another root, in both spellings: the names alone give no
  // permission to delete.
  outside_.Write("x/cam/toolsets/y/z.cts", "x");
  outside_.Write("x/CAM/TOOLSETS/y/z.cts", "x");
  EXPECT_EQ(Destroy(outside_.Str() + "/x/cam/toolsets/y"), 0);
  EXPECT_EQ(Destroy(outside_.Str() + "/x/CAM/TOOLSETS/y"), 0);
  EXPECT_TRUE(fs::exists(outside_.Path() / "x/cam/toolsets/y/z.cts"));
  EXPECT_TRUE(fs::exists(outside_.Path() / "x/CAM/TOOLSETS/y/z.cts"));
}

TEST_F(DestroyTest, LinksGoAsLinks) {
  const auto target = outside_.Write("precious/data.txt", "keep");
  fs::create_directory_symlink(outside_.Path() / "precious", Sets() + "/link");
  fs::create_directories(Sets() + "/tree");
  fs::create_directory_symlink(outside_.Path() / "precious", Sets() + "/tree/inner");
  EXPECT_EQ(Destroy(Sets() + "/link"), 1);
  // symlink_status looks at the link itself. A plain exists follows it, and would also answer
  // false for a link left behind after its target was deleted.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Sets() + "/link")));
  // The tree holds a link to a folder outside. Deleting the tree must remove that link without
  // descending through it, or data.txt would be lost.
  EXPECT_EQ(Destroy(Sets() + "/tree"), 1);
  EXPECT_EQ(Read(target), "keep");
  // A link that leads out of the folder does not carry the folder's permission along.
  fs::create_directory_symlink(outside_.Path(), Sets() + "/out");
  EXPECT_EQ(Destroy(Sets() + "/out/precious"), 0);
  EXPECT_EQ(Read(target), "keep");
}

TEST_F(DestroyTest, FailedRemovalIsFalse) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser removes files from read-only folders";
  home_.Write("data/CAM/TOOLSETS/ro/a.cts", "x");
  // Removing a file needs write permission on its folder, not on the file. The failure must come
  // back as 0 and not as an exception.
  fs::permissions(Sets() + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Destroy(Sets() + "/ro/a.cts"), 0);
  fs::permissions(Sets() + "/ro", fs::perms::owner_all);
}

TEST_F(DestroyTest, MoveDeletesTheSourceAfterACompleteCopy) {
  home_.Write("data/CAM/TOOLSETS/m.cts", "move me");
  fs::create_directory(outside_.Path() / "to");
  CFileInfo src, dst;
  ASSERT_TRUE(src.Create(Sets() + "/m.cts"));
  ASSERT_TRUE(dst.Create(outside_.Str() + "/to"));
  // The destination is a folder, so the file arrives there under its own name. The source lies in
  // the tool sets folder, where deleting is allowed.
  EXPECT_EQ(src.MoveTo(dst), 1);
  EXPECT_EQ(Read(outside_.Path() / "to/m.cts"), "move me");
  EXPECT_FALSE(fs::exists(Sets() + "/m.cts"));
}

TEST(MaskMatching, Wildcards) {
  const std::string longName(5000, 'y');
  // Matching ignores case, '?' takes exactly one character, and '*' may take none. The last case
  // guards the running time: a matcher that tried each way of sharing 5000 letters among ten stars
  // would not finish.
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {{"*.txt", "a.TXT", true}, {"*.txt", "a.txt.bak", false},
               {"?.tap", "c.tap", true}, {"?.tap", "cc.tap", false},
               {"*", "", true},          {"a*b*c", "aXbYc", true},
               {"a*b*c", "aXbY", false}, {"**********x", longName.c_str(), false}};
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.mask, c.name), c.match) << c.mask;
}

}  // namespace
}  // namespace common
