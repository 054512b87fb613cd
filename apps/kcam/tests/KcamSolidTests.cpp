// kcam export-solid and the solid lines of kcam info, on a drawing the test makes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Boolean3D.h"
#include "Files.h"
#include "RunProgram.h"
#include "Solids.h"

namespace fs = std::filesystem;

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace kcamsolid {

struct Result {
  int status;
  std::string out, err;
};

// Each test gets its own folder and a saved drawing with one solid, the union of two overlapping
// boxes, and one flat circle. kcam runs as a child process and reads the saved file, so the IDs
// are kept here to name the graphics on its command line.
class KcamSolids : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();
    // The process ID and the test name keep tests that run side by side out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("kcam-solid-app-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    auto d = host::Drawing::Create();
    d->Properties().Set("LinearUnitName", "mm");
    auto a = Box(*d, 0, 0, 0, 10, 10, 10);
    auto b = Box(*d, 5, 5, 5, 15, 15, 15);
    solids::Boolean3D op;
    // The info test expects a single solid, so neither box may stay listed beside the union.
    op.SetSwitchA(true);
    op.SetSwitchB(true);
    auto u = op.Union(a, b);
    d->Graphics().AddGraphic(u);
    unionId_ = u->ID();
    flatId_ = d->Graphics().AddCircle(0, 0, 0, 1, 0, 0)->ID();
    drawing_ = dir_ / "solids.kcd";
    d->Save(drawing_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The rectangle is drawn at z 0, given its height as thickness and then raised: z0 = 5 and z1 =
  // 15 make a thickness of 10 moved up by 5.
  static host::GraphicPtr Box(host::Drawing& d, double x0, double y0, double z0, double x1,
                              double y1, double z1) {
    auto g = d.Graphics().Add("WFW50Polyline");
    g->Vertices().Add(x0, y0, 0);
    g->Vertices().Add(x1, y0, 0);
    g->Vertices().Add(x1, y1, 0);
    g->Vertices().Add(x0, y1, 0);
    g->Vertices().Close();
    g->SetProperty("Thickness", z1 - z0);
    g->SetProperty("Solid", 1);
    g->Move(0, 0, z0);
    return g;
  }

  Result Kcam(const std::string& args) {
    const testrun::Result r = testrun::RunLine(KCAM_EXE, args);
    return {r.status, r.out, r.err};
  }
  std::string Q(const fs::path& p) { return testrun::Quote(p.string()); }

  fs::path dir_, drawing_;
  int unionId_ = 0, flatId_ = 0;
};

TEST_F(KcamSolids, InfoListsEverySolidWithVolumeAndBox) {
  Result r = Kcam("info " + Q(drawing_));
  EXPECT_EQ(r.status, 0) << r.err;
  // The boxes hold 1000 each and share a 5 x 5 x 5 corner, so the union is 1000 + 1000 - 125 =
  // 1875.
  EXPECT_NE(r.out.find("Solids: 1\n  " + std::to_string(unionId_) +
                       " \"\" WFW60ACISSOLID volume 1875 box (0, 0, 0)-(15, 15, 15)\n"),
            std::string::npos)
      << r.out;
}

TEST_F(KcamSolids, ExportsStepAndStl) {
  // The upper-case name checks that the extension is accepted in either case.
  for (const char* name : {"u.step", "u.STP", "u.stl"}) {
    SCOPED_TRACE(name);
    Result r = Kcam("export-solid " + Q(drawing_) + " " + std::to_string(unionId_) + " -o " +
                    Q(dir_ / name));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");  // the solid library's transfer report stays off standard output
    // A binary STL without triangles is 84 bytes long, so a bare header would not pass.
    EXPECT_GT(fs::file_size(dir_ / name), 84u);
  }
}

TEST_F(KcamSolids, RefusesBadRequestsWithoutTouchingTheOutput) {
  fs::path keep = dir_ / "keep.step";
  files::WriteFileAtomic(keep, "old");
  std::string u = std::to_string(unionId_);
  struct Case {
    const char* name;
    std::string args;
    int status;
    const char* says;
  };
  // A bad ID or extension must end with 2, a missing output folder with 1.
  const std::vector<Case> cases = {
      {"unknown ID", "export-solid " + Q(drawing_) + " 9999 -o " + Q(keep), 2,
       "no graphic has the ID 9999"},
      {"no solid", "export-solid " + Q(drawing_) + " " + std::to_string(flatId_) + " -o " + Q(keep),
       2, "holds no solid"},
      {"missing folder",
       "export-solid " + Q(drawing_) + " " + u + " -o " + Q(dir_ / "none" / "x.step"), 1,
       "folder does not exist"},
      {"unknown extension", "export-solid " + Q(drawing_) + " " + u + " -o " + Q(dir_ / "x.obj"), 2,
       "unknown extension"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Kcam(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one newline: the refusal is a single line, with no further report after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(files::ReadFile(keep), "old");
  }
  EXPECT_FALSE(fs::exists(dir_ / "x.obj"));
  EXPECT_FALSE(fs::exists(dir_ / "none"));
  int files = 0;
  // Counts the names that begin with a dot, in the folder itself and not below it.
  for (const auto& e : fs::directory_iterator(dir_))
    files += e.path().filename().string()[0] == '.';
  EXPECT_EQ(files, 0);  // no temporary left behind
}

}  // namespace
