/*
 * Runs the file functions against real files in a temporary folder named by the process id, and
 * checks both what they return and what they leave on disk. The tests share that folder and delete
 * what they made in it, so within one process they must run one after another. The name checks are
 * the exception: they work on paths alone and touch no disk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "ComError.h"
#include "Files.h"

namespace fs = std::filesystem;

namespace {

fs::path TempDir() {
  fs::path d = fs::temp_directory_path() / ("kcam-files-" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
  fs::path d = TempDir();
  fs::path f = d / "a.txt";
  files::WriteFileAtomic(f, "first");
  files::WriteFileAtomic(f, "second");
  EXPECT_EQ(files::ReadFile(f), "second");
  int count = 0;
  for (auto& e : fs::directory_iterator(d)) count += e.path().filename() != "a.txt";
  EXPECT_EQ(count, 0);
  fs::remove_all(d);
}

// A write that was killed leaves its temporary; the next write of the same target removes
// it, and leaves alone the temporaries of other targets, of a write still going on (it
// holds the lock) and of one that has only just begun.
TEST(Files, TheNextWriteRemovesAKilledWritesTemporary) {
  fs::path d = TempDir() / "stale";
  fs::create_directories(d);
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  // Making these through WriteFileAtomic does not disturb the others: for the target
  // .job.nc.tmp456 it looks for leftovers beginning with ..job.nc.tmp456.tmp, which none of them
  // matches.
  auto make = [&](const char* name, bool backdate) {
    files::WriteFileAtomic(d / name, "partial");
    if (backdate) fs::last_write_time(d / name, old);
    return d / name;
  };
  // Each kept file misses one condition for removal: fresh is younger than 60 seconds, held is
  // locked, other belongs to plate.nc, and named ends in a letter instead of digits.
  const fs::path killed = make(".job.nc.tmp123", true), fresh = make(".job.nc.tmp456", false),
                 held = make(".job.nc.tmp789", true), other = make(".plate.nc.tmp1", true),
                 named = make(".job.nc.tmpx", true);
  // A flock belongs to the open file, not to the process, so this descriptor keeps the writer's
  // own attempt out even here. It must stay open until the write is done.
  const int fd = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  files::WriteFileAtomic(d / "job.nc", "program");
  ::close(fd);
  EXPECT_EQ(files::ReadFile(d / "job.nc"), "program");
  EXPECT_FALSE(fs::exists(killed));
  for (const auto& kept : {fresh, held, other, named}) EXPECT_TRUE(fs::exists(kept)) << kept;
  fs::remove_all(d);
}

TEST(Files, FailedWriteKeepsTheOldFile) {
  fs::path d = TempDir();
  fs::path f = d / "keep.txt";
  files::WriteFileAtomic(f, "old");
  EXPECT_THROW(files::WriteFileAtomic(d / "missing-folder" / "x.txt", "new"), com::ComError);
  EXPECT_EQ(files::ReadFile(f), "old");
  fs::remove_all(d);
}

// A file made piece by piece holds the pieces in order, however they fall against the
// writer's chunks; a producer that fails leaves the old file and no temporary.
TEST(Files, AtomicWriteFromPiecesKeepsTheirOrderAndFailsCleanly) {
  fs::path d = TempDir() / "pieces";
  fs::create_directories(d);
  const fs::path f = d / "big.txt";
  std::string expected;
  files::WriteFileAtomicFrom(f, [&](const files::FileSink& out) {
    // With chunks of 1048576 bytes, 1 and 700000 gather to 700001; the 3 MiB piece flushes these
    // and is written directly; 5 and 900000 wait for the last flush. The fill letters come out as
    // a, b, d, r and w, so swapped pieces would show.
    for (size_t size : {size_t{1}, size_t{700000}, size_t{3} << 20, size_t{5}, size_t{900000}}) {
      std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      expected += piece;
      out(piece);
    }
  });
  EXPECT_EQ(files::ReadFile(f), expected);
  EXPECT_THROW(files::WriteFileAtomicFrom(f,
                                      [](const files::FileSink& out) {
                                        // Larger than a chunk, so it is already in the temporary
                                        // on disk when the producer throws.
                                        out(std::string(3 << 20, 'x'));
                                        throw com::ComError(com::E_FAIL, "cannot make the rest");
                                      }),
               com::ComError);
  EXPECT_EQ(files::ReadFile(f), expected);
  int others = 0;
  for (auto& e : fs::directory_iterator(d)) others += e.path() != f;
  EXPECT_EQ(others, 0);
  fs::remove_all(d);
}

TEST(Files, ReadRefusesTooLargeAndMissingFiles) {
  fs::path d = TempDir();
  files::WriteFileAtomic(d / "big", std::string(100, 'x'));
  // The limit is inclusive: 100 bytes are refused at 99 and read at 100.
  EXPECT_THROW(files::ReadFile(d / "big", 99), com::ComError);
  EXPECT_EQ(files::ReadFile(d / "big", 100).size(), 100u);
  EXPECT_THROW(files::ReadFile(d / "nothing"), com::ComError);
  fs::remove_all(d);
}

TEST(Files, ResolveInsideRefusesEscapes) {
  fs::path base = "/cam";
  EXPECT_EQ(files::ResolveInside(base, "CodeSystems\\FANUC.gcs"), fs::path("/cam/CodeSystems/FANUC.gcs"));
  EXPECT_EQ(files::ResolveInside(base, "a/../b.txt"), fs::path("/cam/b.txt"));
  // The name with leading backslashes turns absolute once they become slashes, and a/../../x
  // normalises to ../x.
  for (const char* bad : {"../x", "a/../../x", "/etc/passwd", "\\etc\\passwd", "", "..\\..\\x"}) {
    try {
      files::ResolveInside(base, bad);
      ADD_FAILURE() << bad;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_ACCESSDENIED) << bad;
    }
  }
}

TEST(Files, UserFoldersFollowTheirOverridesAndAreMadePrivate) {
  struct Case {
    const char* var;
    fs::path (*folder)();
  } cases[] = {{"KCAM_CONFIG_DIR", files::ConfigDir}, {"KCAM_DATA_DIR", files::DataDir}};
  for (const auto& c : cases) {
    // This folder must not exist yet, because the mode is set only on a folder the call creates.
    fs::path d = TempDir() / c.var;
    const char* before = std::getenv(c.var);
    std::string saved = before ? before : "";
    ::setenv(c.var, d.c_str(), 1);
    EXPECT_EQ(c.folder(), d) << c.var;
    EXPECT_TRUE(fs::is_directory(d)) << c.var;
    EXPECT_EQ(fs::status(d).permissions() & fs::perms::all, fs::perms::owner_all) << c.var;
    if (before)
      ::setenv(c.var, saved.c_str(), 1);
    else
      ::unsetenv(c.var);
    fs::remove_all(d.parent_path());
  }
}

}  // namespace
