// kcam gcode on hostile jobs, code systems and output targets: every case ends with a sane
// program or a clear error, and a failure leaves no output file behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "Application.h"
#include "KcamRun.h"

namespace {

using com::Variant;
using namespace kcamtest;

const fs::path kPlate = Source("examples/plate.kcd");

// Where one case runs: its own folder, and its own copy of the CAM folder when the case
// spoils a code system.
struct Place {
  fs::path dir;
  fs::path cam = Source("data/CAM");
};

// A copy of the example with one change made through the host model.
using Change = std::function<void(host::Drawing&)>;

fs::path EditedPlate(const fs::path& dir, const Change& change) {
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(kPlate);
  if (change) change(*d);
  fs::path path = dir / "job.kcd";
  d->Save(path);
  app->CloseDrawing(d);
  return path;
}

// The first top-level graphic the condition holds for.
host::GraphicPtr Find(host::Drawing& d, const std::function<bool(host::Graphic&)>& which) {
  for (const auto& g : d.Graphics().Live())
    if (which(*g)) return g;
  ADD_FAILURE() << "the example lacks a graphic the case changes";
  return nullptr;
}

Change SetOperation(const char* type, const char* name, Variant value) {
  return [=](host::Drawing& d) {
    auto op = Find(d, [&](host::Graphic& g) {
      return g.RegenMethod() == "CAM.Operation" && g.GetProperty("OperationType").IsString() &&
             g.GetProperty("OperationType").StringRef() == type;
    });
    if (op) op->SetProperty(name, value);
  };
}

Change SetGCodeUnit(const char* name, Variant value) {
  return [=](host::Drawing& d) {
    auto unit = Find(d, [](host::Graphic& g) { return g.Name() == "CAM_GCodeUnit"; });
    if (unit) unit->SetProperty(name, value);
  };
}

Change NoOperations() {
  return [](host::Drawing& d) {
    for (const auto& g : d.Graphics().Live())
      if (g->RegenMethod() == "CAM.Operation") g->Delete();
  };
}

// A code system file of the case's CAM folder replaced by `text` (or cut to its first
// `keep` bytes when `text` is empty).
std::function<void(Place&)> SpoilCodeSystem(const char* file, std::string text, size_t keep = 0) {
  return [=](Place& p) {
    fs::path copy = p.dir / "CAM";
    fs::copy(Source("data/CAM"), copy, fs::copy_options::recursive);
    fs::path target = copy / "CodeSystems" / file;
    std::string content = text;
    if (content.empty() && keep > 0) content = files::ReadFile(target).substr(0, keep);
    files::WriteFileAtomic(target, content);
    p.cam = copy;
  };
}

struct Case {
  const char* name;
  Change change;                                      // to the example drawing
  std::function<void(Place&)> prepare;                // the CAM folder
  int status;                                         // kcam's exit status
  std::vector<const char*> says;                      // parts of its error text
  // The engine's own check refuses some values before the machine sees them; its message
  // box comes before kcam's line, so those cases say more than one line.
  bool oneLine = true;
};

std::string Garbage() {
  std::string s;
  uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245 + 12345;
    s += static_cast<char>(x >> 24);
  }
  return s;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"block numbering step past the control's limit",
       SetGCodeUnit("CAM_GCodeNumeration", Variant(int32_t{2147483647})),
       nullptr,
       2,
       {"block number 2147483647 is past the control's limit of 99999999"}},
      {"block numbers growing past the limit",
       SetGCodeUnit("CAM_GCodeNumeration", Variant(int32_t{20000000})),
       nullptr,
       2,
       {"block number 100000000 is past"}},
      // A G-code unit value beyond its range, or none, is never written as some other value.
      {"negative block numbering step",
       SetGCodeUnit("CAM_GCodeNumeration", Variant(int16_t{-10})),
       nullptr,
       2,
       {"the G-code unit's \"CAM_GCodeNumeration\" = -10 is out of range: it must be a whole "
        "number of 0 or more"}},
      {"negative program number",
       SetGCodeUnit("CAM_GProgNumber", Variant(int16_t{-1})),
       nullptr,
       2,
       {"the G-code unit's \"CAM_GProgNumber\" = -1 is out of range: it must be a whole number of "
        "0 or more"}},
      {"program number 1.5",
       SetGCodeUnit("CAM_GProgNumber", Variant(1.5)),
       nullptr,
       2,
       {"the G-code unit's \"CAM_GProgNumber\" = 1.5 is out of range"}},
      {"units switch of 7",
       SetGCodeUnit("CAM_GCodeUnitsSystem", Variant(int16_t{7})),
       nullptr,
       2,
       {"the G-code unit's \"CAM_GCodeUnitsSystem\" = 7 is out of range: it must be 0 or 1"}},
      {"no units switch",
       [](host::Drawing& d) {
         auto unit = Find(d, [](host::Graphic& g) { return g.Name() == "CAM_GCodeUnit"; });
         if (unit) unit->Properties().Remove("CAM_GCodeUnitsSystem");
       },
       nullptr,
       2,
       {"the G-code unit holds no \"CAM_GCodeUnitsSystem\""}},
      {"negative feed",
       SetOperation("SideMilling", "Feed", Variant(-400.0)),
       nullptr,
       2,
       {"SideMilling operation cannot use Feed = -400", "operation 1 (SideMilling, ID 10)"},
       false},
      {"negative plunge feed",
       SetOperation("SideMilling", "CAM_ToolSecondFeed", Variant(-150.0)),
       nullptr,
       2,
       {"SideMilling operation cannot use CAM_ToolSecondFeed = -150"},
       false},
      {"negative speed",
       SetOperation("PocketMilling", "Speed", Variant(-6000.0)),
       nullptr,
       2,
       {"PocketMilling operation cannot use Speed = -6000"},
       false},
      {"feed of 1e308",
       SetOperation("SideMilling", "Feed", Variant(1e308)),
       nullptr,
       2,
       {"SideMilling operation cannot use Feed = 1e+308"},
       false},
      {"rapid plane of 1e308",
       SetOperation("PocketMilling", "RapidZPlane", Variant(1e308)),
       nullptr,
       2,
       {"PocketMilling operation cannot use RapidZPlane"},
       false},
      {"empty code system",
       nullptr,
       SpoilCodeSystem("FANUC.gcs", ""),
       2,
       {"FANUC.gcs writes no move and no program end"}},
      {"empty base of the code systems",
       nullptr,
       SpoilCodeSystem("base.gcb", ""),
       2,
       {"FANUC.gcs writes no move and no program end"}},
      {"code system cut after 100 bytes",
       nullptr,
       SpoilCodeSystem("FANUC.gcs", "", 100),
       2,
       {"FANUC.gcs writes no move and no program end"}},
      {"garbage code system",
       nullptr,
       SpoilCodeSystem("FANUC.gcs", Garbage()),
       2,
       {"FANUC.gcs: cannot load the code system: Code system FANUC.gcs, line "}},
      {"job without operations", NoOperations(), nullptr, 2, {"the job has no operations"}},
  };
  return cases;
}

class KcamHostile : public ::testing::TestWithParam<size_t> {};

TEST_P(KcamHostile, EndsWithAClearErrorAndNoFile) {
  const Case& c = Cases()[GetParam()];
  Place place{Scratch() / ("hostile-" + std::to_string(GetParam()))};
  fs::remove_all(place.dir);
  fs::create_directories(place.dir);
  fs::path job = c.change ? EditedPlate(place.dir, c.change) : kPlate;
  if (c.prepare) c.prepare(place);
  fs::path nc = place.dir / "job.nc";
  ::setenv("KCAM_HOME", place.cam.c_str(), 1);
  Result r = Kcam("gcode " + Quote(job) + " -o " + Quote(nc));
  EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
  // One line, and it says why.
  if (c.oneLine) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << "\n" << r.err;
  }
  for (const char* part : c.says) EXPECT_NE(r.err.find(part), std::string::npos) << c.name << "\n" << r.err;
  EXPECT_FALSE(fs::exists(nc)) << c.name;
  size_t left = 0;
  for (const auto& e : fs::directory_iterator(place.dir))
    left += e.path().filename().string().rfind(".job.nc", 0) == 0;
  EXPECT_EQ(left, 0u) << c.name << ": a temporary file stayed behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, KcamHostile, ::testing::Range(size_t{0}, Cases().size()));

// ---- Output targets ------------------------------------------------------------------

class KcamOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KCAM_HOME", Source("data/CAM").c_str(), 1);
    dir_ = Scratch() / "targets";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Result r = Kcam("gcode " + Quote(kPlate));
    ASSERT_EQ(r.status, 0) << r.err;
    program_ = r.out;
  }
  Result Gcode(const fs::path& target) { return Kcam("gcode " + Quote(kPlate) + " -o " + Quote(target)); }

  fs::path dir_;
  std::string program_;
};

TEST_F(KcamOutput, APipeIsWrittenInPlace) {
  fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(in), {});
  });
  Result r = Gcode(fifo);
  // Should kcam never open the pipe, this lets the reader go.
  int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(got == program_);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

TEST_F(KcamOutput, ACharacterDeviceIsWrittenInPlace) {
  // A node of the null device where the test may make one, else the device itself.
  fs::path device = dir_ / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) device = "/dev/null";
  Result r = Gcode(device);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
}

TEST_F(KcamOutput, AFolderOrALinkToOneIsRefused) {
  fs::path folder = dir_ / "folder";
  fs::create_directories(folder);
  fs::path link = dir_ / "link";
  fs::create_directory_symlink(folder, link);
  fs::path dangling = dir_ / "dangling";
  fs::create_symlink(dir_ / "nothing", dangling);
  for (const fs::path& target : {folder, link, dangling, dir_ / "new" / ""}) {
    Result r = Gcode(target);
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_EQ(r.err.rfind("kcam: " + target.string() + ": cannot write: ", 0), 0u) << r.err;
  }
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_FALSE(fs::exists(dir_ / "nothing"));
  EXPECT_FALSE(fs::exists(dir_ / "new"));
}

TEST_F(KcamOutput, ALinkToAFileReplacesTheFileAndKeepsTheLink) {
  fs::path sub = dir_ / "sub";
  fs::create_directories(sub);
  fs::path file = sub / "real.nc";
  files::WriteFileAtomic(file, "old program\n");
  fs::path link = dir_ / "link.nc";
  fs::create_symlink(file, link);
  Result r = Gcode(link);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), file);
  EXPECT_TRUE(files::ReadFile(file) == program_);
  // The temporary was made beside the file, and is gone.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(sub)) ++entries;
  EXPECT_EQ(entries, 1u);
}

}  // namespace
