// kcam gcode driven in process, with a stand-in engine that writes a fixed toolpath, so the
// written program, the files and the messages can be checked without the real engines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <stdexcept>

#include "Application.h"
#include "CAMProps.h"
#include "Files.h"
#include "GCGenerator.h"
#include "JobCommands.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;
namespace fs = std::filesystem;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// Answers UpdateBlockSet with a square toolpath of the operation's size, or refuses.
struct StandInEngine : com::Object {
  static inline int calls = 0;
  static inline bool refuse = false;
  static inline bool fault = false;  // fails as a library error would, not as a ComError
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "UseUndo") return {};
    if (name != "UpdateBlockSet") return com::Object::Invoke(name, kind, args);
    ++calls;
    if (refuse) return Variant(false);
    if (fault) throw std::out_of_range("vector index out of range");
    auto bs = args.at(0).ToObjectAs<jobstore::CAMBlockSet>();
    double size = bs->GetPropertyByName("Size").ToDouble();
    auto trajectory = bs->GetGraphic()->Drawing()->AddFreeGraphic("GRAPHIC", 7);
    auto line = [&](int32_t pen, double x0, double y0, double z0, double x1, double y1, double z1) {
      auto g = trajectory->Graphics().Add("WFW50Polyline");
      g->SetPenColor(pen);
      g->Vertices().Add(x0, y0, z0);
      g->Vertices().Add(x1, y1, z1);
    };
    line(65535, 0, 0, 20, 0, 0, 2);
    line(16776960, 0, 0, 2, 0, 0, -2);
    line(255, 0, 0, -2, size, 0, -2);
    line(255, size, 0, -2, size, size, -2);
    line(255, size, size, -2, 0, size, -2);
    line(255, 0, size, -2, 0, 0, -2);
    line(65535, 0, 0, -2, 0, 0, 20);
    bs->AddToolPathGraphic(trajectory);
    return Variant(true);
  }
};

class KcamGCodeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    jobstore::RegisterNcJobStore();
    ncpostgen::RegisterNcPostGen();
    StandInEngine::calls = 0;
    StandInEngine::refuse = false;
    StandInEngine::fault = false;
    std::string tmpl = (fs::temp_directory_path() / "kcam-gcode-run-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    auto app = host::Application::Instance();
    // Closing takes the drawing out of the list: walk a copy.
    for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A job of two side-milling operations with tools 1 and 2, saved to a file.
  fs::path SaveJob(const char* control = "FANUC") {
    auto app = host::Application::Instance();
    auto d = app->NewDrawing();
    d->Properties().Set("LinearUnitName", Variant("mm"));
    auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
    part->Init();
    part->SetPropertyByName("CAM_PartName", Variant("Plate"));
    part = store->InsertPart(part);
    store->SelectPartByID(part->ID(), true);
    auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    ts->Init();
    ts->SetPropertyByName("CAM_CNCControl", Variant(control));
    for (int32_t n : {1, 2}) {
      auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
      tool->Init();
      tool->SetPosition(n);
      tool->SetPropByName("Diameter", Variant(n == 1 ? 10.0 : 6.0));
      tool->SetPropByName("Measure", Variant("mm"));
      ts->AddTool(tool);
    }
    store->AddToolSet(ts);
    auto unit = store->GetGCodeUnit();
    unit->SetPropertyByName("CAM_GCodeNumeration", Variant(int32_t{10}));
    unit->SetPropertyByName("CAM_GProgNumber", Variant(int32_t{1000}));
    // The contour every operation names.
    const auto contour = d->Graphics().AddCircle(50, 40, 0, 62, 40, 0);
    for (int32_t n : {1, 2}) {
      auto bs = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
      bs->Init();
      bs->SetPropertyByName("CAM_PartID", Variant(part->ID()));
      bs->SetPropertyByName("CAM_CtrGrs", Variant(std::to_string(contour->ID()) + ":"));
      for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
               {"OperationType", Variant("SideMilling")},
               {"ToolNumber", Variant(n)},
               {"Size", Variant(n * 10.0)},
               {"Speed", Variant(int32_t{3000})},
               {"Feed", Variant(400.0)},
               {"ClearPlaneHeight", Variant(2.0)},
               {"MaterialZTop", Variant(0.0)},
               {"RapidZPlane", Variant(20.0)},
               {"FinalZDepth", Variant(-2.0)},
               {"CAM_ToolSecondFeed", Variant(100.0)},
               {"CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset1")}})
        bs->SetPropertyByName(name, value);
      store->InsertBlockSet(bs);
    }
    fs::path path = dir_ / "job.kcd";
    d->Save(path);
    app->CloseDrawing(d);
    return path;
  }

  int Run(const fs::path& drawing, std::optional<std::string> output = std::nullopt,
          std::optional<std::string> control = std::nullopt) {
    const char* engine = camprops::FindOperationType("SideMilling")->engineProgId;
    com::ObjectFactory::ScopedRegistration reg(engine, "",
                                               [] { return std::make_shared<StandInEngine>(); });
    out_.str("");
    err_.str("");
    int status = kcamjob::RunGCode(drawing.string(), output, control, out_, err_);
    auto app = host::Application::Instance();
    // Closing takes the drawing out of the list: walk a copy.
    for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
    return status;
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(KcamGCodeRun, WritesTheProgramOfEveryOperation) {
  fs::path job = SaveJob();
  const std::string before = files::ReadFile(job);
  ASSERT_EQ(Run(job), 0) << err_.str();
  EXPECT_EQ(StandInEngine::calls, 2);
  EXPECT_EQ(err_.str(), "");
  const std::string program = out_.str();
  EXPECT_EQ(program.rfind("%\r\nO1000", 0), 0u) << program;
  EXPECT_NE(program.find("T1 M06"), std::string::npos);
  EXPECT_NE(program.find("T2 M06"), std::string::npos);
  EXPECT_NE(program.find("M30"), std::string::npos);
  // Numbered lines in tens, none repeated or missing at the seams of the pieces.
  int expected = 10;
  std::regex numbered("(^|\n)N([0-9]+)");
  for (auto it = std::sregex_iterator(program.begin(), program.end(), numbered);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(std::stoi((*it)[2]), expected);
    expected += 10;
  }
  EXPECT_GT(expected, 100);
  EXPECT_TRUE(files::ReadFile(job) == before) << "the drawing file is never written";

  // The same bytes into a file, written through a temporary that does not stay behind.
  fs::path nc = dir_ / "job.nc";
  ASSERT_EQ(Run(job, nc.string()), 0) << err_.str();
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(files::ReadFile(nc) == program);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 2u);

  fs::path ngc = dir_ / "job.ngc";
  ASSERT_EQ(Run(job, ngc.string(), "linuxcnc"), 0) << err_.str();
  const std::string linuxcnc = files::ReadFile(ngc);
  EXPECT_NE(linuxcnc.find("G43"), std::string::npos) << linuxcnc;
  EXPECT_EQ(linuxcnc.find('\r'), std::string::npos) << "LF line ends";
  EXPECT_TRUE(files::ReadFile(job) == before);
}

// A drawing naming a code system that is not here (a name, a path) is refused as the same
// name given with --control is, listing those there are: no program for another control is
// written in its place. A control given on the command line is the one the program is for.
TEST_F(KcamGCodeRun, AControlTheDrawingNamesThatIsNotHereIsRefused) {
  for (const char* control : {"NOSUCH", "../FANUC", "no/such/control"}) {
    SCOPED_TRACE(control);
    fs::path job = SaveJob(control);
    const std::string before = files::ReadFile(job);
    fs::path nc = dir_ / "job.nc";
    EXPECT_EQ(Run(job, nc.string()), 2);
    EXPECT_NE(err_.str().find("unknown code system \"" + std::string(control) + "\"; available: "),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("FANUC"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(nc));
    EXPECT_EQ(StandInEngine::calls, 0);
    EXPECT_TRUE(files::ReadFile(job) == before);

    ASSERT_EQ(Run(job, std::nullopt, "fanuc"), 0) << err_.str();
    EXPECT_EQ(out_.str().rfind("%\r\nO1000", 0), 0u);
    StandInEngine::calls = 0;
  }
}

TEST_F(KcamGCodeRun, FailuresLeaveTheOutputFileAlone) {
  fs::path job = SaveJob();
  fs::path nc = dir_ / "old.nc";
  files::WriteFileAtomic(nc, "old program\n");
  StandInEngine::refuse = true;
  EXPECT_EQ(Run(job, nc.string()), 2);
  EXPECT_NE(err_.str().find(": operation 1 (SideMilling, ID "), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find(") could not be regenerated\n"), std::string::npos) << err_.str();
  EXPECT_EQ(files::ReadFile(nc), "old program\n");
  EXPECT_EQ(StandInEngine::calls, 1);

  // An engine that fails with any other exception is reported the same way.
  StandInEngine::refuse = false;
  StandInEngine::fault = true;
  EXPECT_EQ(Run(job, nc.string()), 2);
  EXPECT_NE(err_.str().find("vector index out of range"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find(": operation 1 (SideMilling, ID "), std::string::npos) << err_.str();
  EXPECT_EQ(files::ReadFile(nc), "old program\n");

  StandInEngine::fault = false;
  fs::path nowhere = dir_ / "no-such-folder" / "job.nc";
  EXPECT_EQ(Run(job, nowhere.string()), 1);
  EXPECT_EQ(err_.str().rfind("kcam: " + nowhere.string() + ": cannot write: ", 0), 0u)
      << err_.str();
  EXPECT_FALSE(fs::exists(nowhere));
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
