// The two CAM folders: reads in front of the shipped folder, writes only into the user's,
// listings as the union, hiding markers, and names that would leave the user's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "CamFolders.h"
#include "ComError.h"
#include "Files.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
 public:
  // An empty value unsets the variable for the scope. The old text is copied before the change,
  // because setenv may invalidate the pointer getenv returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    had_ = std::getenv(name) != nullptr;
    if (value.empty())
      ::unsetenv(name);
    else
      ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  // Kept apart from old_ because a variable that was set to an empty string must come back as set,
  // not be removed.
  bool had_ = false;
};

void Put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A shipped folder made read-only (as installed) and an empty user data folder.
class CamFoldersTest : public ::testing::Test {
 protected:
  // The process id keeps runs at the same time apart, and remove_all clears what an earlier run
  // left under the same id. The files go in before ReadOnly(true), since afterwards an ordinary
  // user could add none.
  CamFoldersTest()
      : root_(fs::temp_directory_path() / ("kcam-camfolders-" + std::to_string(::getpid()))),
        shipped_(root_ / "shipped"),
        data_(root_ / "data"),
        home_("KCAM_HOME", shipped_.string()),
        dataEnv_("KCAM_DATA_DIR", data_.string()) {
    fs::remove_all(root_);
    Put(shipped_ / "CodeSystems" / "FANUC.gcs", "shipped fanuc");
    Put(shipped_ / "CodeSystems" / "LINUXCNC.gcs", "shipped linuxcnc");
    Put(shipped_ / "TOOLSETS" / "Mill.cts", "shipped mill");
    ReadOnly(true);
  }
  // Write permission comes back first, because deleting an entry needs it on the folder that holds
  // it. The variables are restored after this body, when the members are destroyed.
  ~CamFoldersTest() override {
    ReadOnly(false);
    fs::remove_all(root_);
  }
  // Only folders change mode: 0555 stops ordinary users from adding, renaming or deleting entries,
  // yet the walk can still descend into a folder it has just changed.
  void ReadOnly(bool on) {
    for (const auto& e : fs::recursive_directory_iterator(shipped_))
      if (e.is_directory()) ::chmod(e.path().c_str(), on ? 0555 : 0755);
    ::chmod(shipped_.c_str(), on ? 0555 : 0755);
  }
  fs::path User() const { return data_ / "CAM"; }

  // Members are initialised in the order declared here: shipped_ and data_ are built from root_,
  // and the variables below from those two, so the order must stay.
  fs::path root_, shipped_, data_;
  ScopedEnv home_, dataEnv_;
};

TEST_F(CamFoldersTest, ReadsTakeTheUsersFileFirst) {
  EXPECT_EQ(files::CamRead("CodeSystems/FANUC.gcs"), shipped_ / "CodeSystems" / "FANUC.gcs");
  const fs::path written = files::CamWrite("CodeSystems\\FANUC.gcs");
  EXPECT_EQ(written, User() / "CodeSystems" / "FANUC.gcs");
  files::WriteFileAtomic(written, "user fanuc");
  EXPECT_EQ(files::ReadFile(files::CamRead("CodeSystems/FANUC.gcs")), "user fanuc");
  EXPECT_EQ(files::ReadFile(files::ShippedCamFile("CodeSystems/FANUC.gcs")), "shipped fanuc");
  // Deleting the user's copy brings the shipped one back.
  fs::remove(written);
  EXPECT_EQ(files::ReadFile(files::CamRead("CodeSystems/FANUC.gcs")), "shipped fanuc");
}

TEST_F(CamFoldersTest, TheUserFolderIsPrivate) {
  // Called for the folders it creates. a.txt itself is never written, so the IsUserCamFile check
  // below goes by where the path lies, not by existence.
  files::CamWrite("GPrograms/a.txt");
  EXPECT_EQ(fs::status(User()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_directory(User() / "GPrograms"));
  EXPECT_EQ(files::UserCamFolder("TOOLSETS"), User() / "TOOLSETS");
  EXPECT_TRUE(files::IsUserCamFile(User() / "GPrograms" / "a.txt"));
  EXPECT_FALSE(files::IsUserCamFile(shipped_ / "CodeSystems" / "FANUC.gcs"));
}

TEST_F(CamFoldersTest, ListingIsTheUnionWithUserFilesInFront) {
  files::WriteFileAtomic(files::CamWrite("CodeSystems/FANUC.gcs"), "user fanuc");
  files::WriteFileAtomic(files::CamWrite("CodeSystems/MINE.gcs"), "mine");
  const auto list = files::CamList("CodeSystems");
  // Two shipped names and two of the user's share FANUC.gcs, which leaves three. ASSERT ends the
  // test on another size, since the loop indexes expected by the list's length.
  ASSERT_EQ(list.size(), 3u);
  struct Expected {
    const char* name;
    bool user;
  } expected[] = {{"FANUC.gcs", true}, {"LINUXCNC.gcs", false}, {"MINE.gcs", true}};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].name, expected[i].name);
    EXPECT_EQ(list[i].user, expected[i].user) << list[i].name;
    EXPECT_EQ(list[i].path, (expected[i].user ? User() : shipped_) / "CodeSystems" / list[i].name);
  }
}

TEST_F(CamFoldersTest, AHiddenShippedFileIsGoneForThisUserOnly) {
  files::HideShippedCamFile("CodeSystems/LINUXCNC.gcs");
  EXPECT_TRUE(files::IsShippedCamFileHidden("CodeSystems/LINUXCNC.gcs"));
  EXPECT_TRUE(fs::exists(shipped_ / "CodeSystems" / "LINUXCNC.gcs"));
  EXPECT_FALSE(fs::exists(files::CamRead("CodeSystems/LINUXCNC.gcs")));
  const auto list = files::CamList("CodeSystems");
  // The marker LINUXCNC.gcs.hidden lies in the user's CodeSystems folder and must not show up as
  // an entry either.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "FANUC.gcs");
  // Saving under the name again makes the user's file the one read.
  files::WriteFileAtomic(files::CamWrite("CodeSystems/LINUXCNC.gcs"), "user linuxcnc");
  EXPECT_FALSE(files::IsShippedCamFileHidden("CodeSystems/LINUXCNC.gcs"));
  EXPECT_EQ(files::ReadFile(files::CamRead("CodeSystems/LINUXCNC.gcs")), "user linuxcnc");
}

TEST_F(CamFoldersTest, NamesNeverLeaveTheUserFolder) {
  fs::create_directories(User());
  fs::create_directories(root_ / "outside");
  fs::create_symlink(root_ / "outside", User() / "link");
  // GPrograms/../../x comes down to ../x once normalised. link/x.txt has no ".." to give it away;
  // it is outside only because of the link on disk.
  for (const char* bad : {"../x", "/etc/passwd", "GPrograms/../../x", "..\\..\\x", "link/x.txt"}) {
    try {
      files::CamWrite(bad);
      ADD_FAILURE() << bad;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_ACCESSDENIED) << bad;
    }
  }
  EXPECT_TRUE(fs::is_empty(root_ / "outside"));
}

TEST_F(CamFoldersTest, AnUnusableUserFolderLeavesTheShippedFilesReadable) {
  // A home that is a plain file: no folder can be made below it, whoever runs the test.
  const fs::path badHome = root_ / "home";
  Put(badHome, "not a folder");
  {
    ScopedEnv data("KCAM_DATA_DIR", (badHome / "data").string());
    const auto problem = files::UserCamProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find((badHome / "data").string()), std::string::npos) << *problem;
    EXPECT_THROW(files::CamWrite("GPrograms/a.txt"), com::ComError);
    EXPECT_EQ(files::CamRead("CodeSystems/FANUC.gcs"), shipped_ / "CodeSystems" / "FANUC.gcs");
  }
  {
    // All three must go, since any one of them left set would still yield a folder.
    ScopedEnv data("KCAM_DATA_DIR", "");
    ScopedEnv xdg("XDG_DATA_HOME", "");
    ScopedEnv home("HOME", "");
    EXPECT_TRUE(files::UserCamProblem().has_value());
    EXPECT_EQ(files::CamRead("CodeSystems/FANUC.gcs"), shipped_ / "CodeSystems" / "FANUC.gcs");
  }
  // With the scopes closed, KCAM_DATA_DIR names data_ again, which can be made below root_; the
  // earlier failures must not stick.
  EXPECT_FALSE(files::UserCamProblem().has_value());
}

}  // namespace
