#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  auto make = [&](const char* name, bool backdate) {
    files::WriteFileAtomic(d / name, "partial");
    if (backdate) fs::last_write_time(d / name, old);
    return d / name;
  };
  const fs::path killed = make(".job.nc.tmp123", true), fresh = make(".job.nc.tmp456", false),
                 held = make(".job.nc.tmp789", true), other = make(".plate.nc.tmp1", true),
                 named = make(".job.nc.tmpx", true);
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

// A temporary whose writer no longer runs goes at the next write of its target, however
// fresh; one of a writer still running stays while it is fresh, and goes once it is old and
// unlocked (its number may since belong to another process).
TEST(Files, TheNextWriteRemovesATemporaryOfAWriterThatEndedAtOnce) {
  fs::path d = TempDir() / "ended";
  fs::create_directories(d);
  // A child that ends at once: its number names no running process once it is reaped.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string running = std::to_string(::getppid());
  const fs::path ended = d / (".job.nc.tmp" + std::to_string(child) + "-17"),
                 live = d / (".job.nc.tmp" + running + "-18"),
                 oldLive = d / (".job.nc.tmp" + running + "-19");
  for (const auto& p : {ended, live, oldLive}) files::WriteFileAtomic(p, "partial");
  fs::last_write_time(oldLive, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  files::WriteFileAtomic(d / "job.nc", "program");
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_FALSE(fs::exists(oldLive));
  EXPECT_EQ(files::ReadFile(d / "job.nc"), "program");
  // No temporary of the write itself stays behind.
  size_t left = 0;
  for (const auto& e : fs::directory_iterator(d))
    left += e.path() != live && e.path().filename() != "job.nc";
  EXPECT_EQ(left, 0u);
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
    for (size_t size : {size_t{1}, size_t{700000}, size_t{3} << 20, size_t{5}, size_t{900000}}) {
      std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      expected += piece;
      out(piece);
    }
  });
  EXPECT_EQ(files::ReadFile(f), expected);
  EXPECT_THROW(files::WriteFileAtomicFrom(f,
                                      [](const files::FileSink& out) {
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
  EXPECT_THROW(files::ReadFile(d / "big", 99), com::ComError);
  EXPECT_EQ(files::ReadFile(d / "big", 100).size(), 100u);
  EXPECT_THROW(files::ReadFile(d / "nothing"), com::ComError);
  fs::remove_all(d);
}

TEST(Files, ResolveInsideRefusesEscapes) {
  fs::path base = "/cam";
  EXPECT_EQ(files::ResolveInside(base, "CodeSystems\\FANUC.gcs"), fs::path("/cam/CodeSystems/FANUC.gcs"));
  EXPECT_EQ(files::ResolveInside(base, "a/../b.txt"), fs::path("/cam/b.txt"));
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

// Sets the variables (null: unset) for the scope and puts them back after.
class ScopedVariables {
 public:
  explicit ScopedVariables(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name);
      saved_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
      if (value)
        ::setenv(name, value, 1);
      else
        ::unsetenv(name);
    }
  }
  ~ScopedVariables() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Without an override, an XDG folder or a home folder, the user's folder lies in the
// temporary folder: made for this user alone, and refused when it is a link, is open to
// others or (where the test may hand it over) belongs to another user; nothing is written
// into a folder refused.
TEST(Files, TheFolderInTheTemporaryFolderIsRefusedUnlessItIsTheUsersOwn) {
  const fs::path tmp = TempDir() / "tmp";
  fs::create_directories(tmp);
  ScopedVariables unset{{"KCAM_CONFIG_DIR", nullptr},
                        {"XDG_CONFIG_HOME", nullptr},
                        {"HOME", nullptr},
                        {"TMPDIR", tmp.c_str()}};
  const fs::path own = files::ConfigDir();
  EXPECT_EQ(own.parent_path(), tmp);
  EXPECT_EQ(own.filename(), "kelvor-cam-" + std::to_string(::geteuid()));
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(own)));
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(files::ConfigDir(), own) << "the folder made before is taken again";

  auto refused = [&](const char* what) {
    try {
      files::ConfigDir();
      ADD_FAILURE() << what << " was taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_ACCESSDENIED) << what;
      EXPECT_NE(e.Description().find(own.string()), std::string::npos) << e.Description();
    }
  };
  fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                           fs::perms::group_exec | fs::perms::others_exec);
  refused("a folder open to others");
  fs::permissions(own, fs::perms::owner_all);

  fs::rename(own, tmp / "elsewhere");
  fs::create_directory_symlink(tmp / "elsewhere", own);
  refused("a link to a folder");
  fs::remove(own);
  files::WriteFileAtomic(own, "");
  refused("a file");
  fs::remove(own);

  if (::geteuid() == 0) {
    fs::create_directory(own);
    fs::permissions(own, fs::perms::owner_all);
    ASSERT_EQ(::chown(own.c_str(), 12345, 12345), 0);
    refused("a folder of another user");
  }
  fs::remove_all(TempDir());
}

}  // namespace
