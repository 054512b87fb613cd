// Associativity end to end on the shipped plate: the pocket's circle moved inside one undo
// record, and without any further call its operation, display, run time and stock follow;
// the G-code follows the move, and one Undo puts the drawing back as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "HostText.h"
#include "JobCommands.h"
#include "MachiningOracle.h"
#include "MessageSink.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "RunProgram.h"
#include "ScopedConfigDir.h"
#include "Solids.h"
#include "TieCommon.h"

namespace {

using com::Variant;
using host::GraphicPtr;
namespace fs = std::filesystem;

constexpr int32_t kPocketCircle = 3;

std::shared_ptr<jobstore::NcJobStore> Store() {
  return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
}

// The operation whose contours include the graphic.
jobstore::CAMBlockSetPtr OperationOn(int32_t contourId) {
  auto store = Store();
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
    auto bs = store->GetBlockSetByInd(i);
    const Variant ids = bs->ContourIDs();
    for (const auto& v : ids.ArrayRef())
      if (v.ToI4() == contourId) return bs;
  }
  return nullptr;
}

std::vector<host::Point3> ToolpathPoints(const jobstore::CAMBlockSet& bs) {
  std::vector<host::Point3> out;
  auto graphics = bs.GetToolPathGraphics();
  if (!graphics) return out;
  for (const auto& seg : graphics->Live())
    for (int32_t i = 0; i < seg->Vertices().Count(); ++i) out.push_back(seg->Vertices().Point(i));
  return out;
}

double BlankVolume() {
  auto part = Store()->GetSelectedPart();
  for (const auto& c : part->GetGraphic()->Graphics().Live())
    if (c->Name() == "PartBlank" && solids::IsSolid(*c)) return solids::Volume(*c).value_or(0);
  return 0;
}

// Every operation regenerated once in job order, as kcam gcode does.
void RegenerateAll() {
  auto store = Store();
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) ASSERT_TRUE(store->GetBlockSetByInd(i)->Update(true, false));
}

// The drawing file as the reader sees it, its ID counter aside.
nlohmann::json Read(const fs::path& p) {
  std::ifstream in(p);
  nlohmann::json j = nlohmann::json::parse(in);
  j.erase("nextId");
  return j;
}

std::string Program(const fs::path& drawing) {
  std::ostringstream out, err;
  EXPECT_EQ(kcamjob::RunGCode(drawing.string(), std::nullopt, std::string("LINUXCNC"), out, err), 0) << err.str();
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The words of a program line, letter and text of its number.
std::vector<std::pair<char, std::string>> Words(const std::string& line) {
  std::vector<std::pair<char, std::string>> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.emplace_back(w[0], w.substr(1));
  return out;
}

// The real engine, counting the operations it regenerates.
struct CountingEngine : com::Object {
  CountingEngine(std::shared_ptr<com::Object> real, int* count) : real_(std::move(real)), count_(count) {}
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "UpdateBlockSet") ++*count_;
    return real_->Invoke(name, kind, args);
  }
  std::shared_ptr<com::Object> real_;
  int* count_;
};

// The box `kcam info` lists for the solid with that ID: x0, y0, z0, x1, y1, z1.
std::vector<double> InfoBox(const fs::path& drawing, int32_t solidId) {
  const std::string out = testrun::Run({KCAM_EXE, "info", drawing.string()}).out;
  for (const auto& line : Lines(out)) {
    if (line.rfind("  " + std::to_string(solidId) + " ", 0) != 0) continue;
    const size_t at = line.find(" box (");
    if (at == std::string::npos) continue;
    std::vector<double> box;
    std::string numbers = line.substr(at + 5);
    const size_t dash = numbers.find(")-(");
    if (dash != std::string::npos) numbers[dash + 1] = ' ';
    for (char& c : numbers)
      if (c == '(' || c == ')' || c == ',') c = ' ';
    std::istringstream in(numbers);
    for (double v; in >> v;) box.push_back(v);
    return box;
  }
  return {};
}

int32_t RemovedMaterialId(const jobstore::CAMBlockSet& op) {
  auto body = op.GetGraphic()->Graphics().Find("RemovedMaterial");
  return body ? body->ID() : 0;
}

class KcamAssociativity : public ::testing::Test {
 protected:
  KcamAssociativity() {
    kcamjob::RegisterComponents();
    solids::Register();
    hosttext::Register();
    app_ = host::Application::Instance();
    d_ = app_->OpenDrawing(fs::path(KCAM_SOURCE_ROOT) / "examples" / "plate.kcd");
    EXPECT_TRUE(Store()->SetPropertyByName("CAM_Create3DModel", Variant(true)));
    RegenerateAll();
  }
  ~KcamAssociativity() override {
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
  }
  fs::path File(const char* name) const { return config_.Path() / name; }

  settings::ScopedConfigDir config_;
  std::shared_ptr<ui::RecordingSink> sink_ = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped_{sink_};
  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> d_;
};

TEST_F(KcamAssociativity, MovingThePocketsCircleCarriesItsOperationAndOneUndoPutsItBack) {
  auto pocket = OperationOn(kPocketCircle);
  ASSERT_TRUE(pocket);
  auto side = OperationOn(1);
  ASSERT_TRUE(side);
  d_->Save(File("A.kcd"));
  const int32_t bodyA = RemovedMaterialId(*pocket);
  const auto pocketA = ToolpathPoints(*pocket), sideA = ToolpathPoints(*side);
  const double timeA = pocket->GetPropertyByName("OperationTime").ToDouble();
  ASSERT_FALSE(pocketA.empty());
  ASSERT_GT(timeA, 0);

  // As a command moves it: the circle entered into the edit's record, then moved.
  auto record = d_->StartUndoRecord("Move");
  GraphicPtr circle = d_->GraphicByID(kPocketCircle);
  record->AddGraphic(circle, host::UndoAction::Modified);
  circle->Move(5, 0, 0);
  record->Close();
  d_->Save(File("B.kcd"));

  // The ties did the work: the pocket's stored toolpath and time follow the circle.
  pocket = OperationOn(kPocketCircle);
  const auto pocketB = ToolpathPoints(*pocket);
  ASSERT_EQ(pocketB.size(), pocketA.size());
  for (size_t i = 0; i < pocketA.size(); ++i) {
    EXPECT_NEAR(pocketB[i].x, pocketA[i].x + 5, 1e-9) << i;
    EXPECT_NEAR(pocketB[i].y, pocketA[i].y, 1e-9) << i;
    EXPECT_NEAR(pocketB[i].z, pocketA[i].z, 1e-9) << i;
  }
  EXPECT_NEAR(pocket->GetPropertyByName("OperationTime").ToDouble(), timeA, 1e-9);
  const auto sideB = ToolpathPoints(*OperationOn(1));
  ASSERT_EQ(sideB.size(), sideA.size());
  for (size_t i = 0; i < sideA.size(); ++i)
    EXPECT_TRUE(sideB[i].x == sideA[i].x && sideB[i].y == sideA[i].y && sideB[i].z == sideA[i].z) << i;
  const double volumeB = BlankVolume();
  // kcam info of B lists the pocket's removed material 5 further in x.
  {
    const auto boxA = InfoBox(File("A.kcd"), bodyA), boxB = InfoBox(File("B.kcd"), RemovedMaterialId(*pocket));
    ASSERT_EQ(boxA.size(), 6u);
    ASSERT_EQ(boxB.size(), 6u);
    for (int i : {0, 3}) EXPECT_NEAR(boxB[i], boxA[i] + 5, 1e-6);
    for (int i : {1, 2, 4, 5}) EXPECT_NEAR(boxB[i], boxA[i], 1e-6);
  }
  // The tie's record holds the moved circle, so a second look finds nothing changed.
  {
    auto set = d_->TieSets().Item(kPocketCircle, pocket->ID());
    ASSERT_TRUE(set && set->Count() > 0);
    ties::Signature recorded, now;
    ASSERT_TRUE(ties::ReadSignature(set->Item(0)->Data(), recorded));
    ASSERT_TRUE(ties::MeasureGraphic(*circle, now));
    EXPECT_FALSE(ties::SignatureMoved(recorded, now));
  }

  // The stock is what a regeneration from scratch of B leaves.
  {
    auto fresh = app_->OpenDrawing(File("B.kcd"));
    ASSERT_TRUE(Store()->SetPropertyByName("CAM_Create3DModel", Variant(false)));
    ASSERT_TRUE(Store()->SetPropertyByName("CAM_Create3DModel", Variant(true)));
    RegenerateAll();
    const double expected = BlankVolume();
    EXPECT_NEAR(volumeB, expected, 1e-6 * expected);
    app_->CloseDrawing(fresh);
    app_->SetActiveDrawing(d_);
  }

  // The program follows: only the pocket's X words move, by 5.
  const auto programA = Lines(Program(File("A.kcd"))), programB = Lines(Program(File("B.kcd")));
  ASSERT_EQ(programA.size(), programB.size());
  int moved = 0;
  for (size_t i = 0; i < programA.size(); ++i) {
    if (programA[i] == programB[i]) continue;
    const auto wa = Words(programA[i]), wb = Words(programB[i]);
    ASSERT_EQ(wa.size(), wb.size()) << programA[i] << " | " << programB[i];
    for (size_t w = 0; w < wa.size(); ++w) {
      ASSERT_EQ(wa[w].first, wb[w].first) << programA[i] << " | " << programB[i];
      if (wa[w].first == 'X') {
        EXPECT_NEAR(std::stod(wb[w].second), std::stod(wa[w].second) + 5, 1e-3) << programA[i] << " | " << programB[i];
        ++moved;
      } else {
        EXPECT_EQ(wa[w].second, wb[w].second) << programA[i] << " | " << programB[i];
      }
    }
  }
  EXPECT_GT(moved, 0);
  app_->SetActiveDrawing(d_);  // kcam gcode leaves the drawing it read active
  {
    const fs::path program = File("B.ngc");
    std::ofstream(program) << Program(File("B.kcd"));
    app_->SetActiveDrawing(d_);
    const machining::Rs274Run run = machining::RunRs274(program, {{1, 10}, {2, 6}});
    if (run.available) {
      EXPECT_EQ(run.status, 0) << run.messages;
      EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    } else if (std::getenv("CI")) {
      ADD_FAILURE() << "rs274 (Debian package linuxcnc-uspace) is missing";
    }
  }

  // One Undo: the drawing is A again, and so is its program; Redo gives B.
  ASSERT_TRUE(d_->Undo());
  d_->Save(File("C.kcd"));
  EXPECT_EQ(Read(File("C.kcd")), Read(File("A.kcd")));
  EXPECT_EQ(Program(File("C.kcd")), Program(File("A.kcd")));
  app_->SetActiveDrawing(d_);
  ASSERT_TRUE(d_->Redo());
  d_->Save(File("D.kcd"));
  EXPECT_EQ(Read(File("D.kcd")), Read(File("B.kcd")));
}

TEST_F(KcamAssociativity, MovingTheBossRegeneratesTheSideMillingAndThePocketAfterItOnceEach) {
  int sideRuns = 0, pocketRuns = 0;
  com::ObjectFactory::ScopedRegistration side(sidemill::kProgId, "", [&sideRuns] {
    return std::make_shared<CountingEngine>(std::make_shared<sidemill::MillSide>(), &sideRuns);
  });
  com::ObjectFactory::ScopedRegistration pocket(pocketmill::kProgId, "", [&pocketRuns] {
    return std::make_shared<CountingEngine>(std::make_shared<pocketmill::MillPocket>(), &pocketRuns);
  });
  auto record = d_->StartUndoRecord("Move");
  GraphicPtr boss = d_->GraphicByID(2);
  record->AddGraphic(boss, host::UndoAction::Modified);
  boss->Move(0, 3, 0);
  record->Close();
  EXPECT_EQ(sideRuns, 1);
  EXPECT_EQ(pocketRuns, 1);
  const double volume = BlankVolume();
  d_->Save(File("moved.kcd"));

  auto fresh = app_->OpenDrawing(File("moved.kcd"));
  ASSERT_TRUE(Store()->SetPropertyByName("CAM_Create3DModel", Variant(false)));
  ASSERT_TRUE(Store()->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  RegenerateAll();
  const double expected = BlankVolume();
  EXPECT_NEAR(volume, expected, 1e-6 * expected);
}

}  // namespace
