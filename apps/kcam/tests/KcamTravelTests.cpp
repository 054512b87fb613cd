// Travel between operations on parts at different heights, end to end: jobs made through the
// job store, written by `kcam gcode` for LinuxCNC and FANUC, the LinuxCNC program read back
// by `rs274`, and every program judged by the travel check of engines/testsupport: its
// canonical output as LinuxCNC runs it, and both program texts as a FANUC control runs
// them (a canned cycle positions at the height where it finds the tool).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "Application.h"
#include "Bore.h"
#include "Drill.h"
#include "KcamRun.h"
#include "LatheTravel.h"
#include "Mill.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Tap.h"
#include "TapHead.h"
#include "ToolMove.h"
#include "Turning.h"
#include "TrajectoryGraphic.h"
#include "TravelOracle.h"

namespace {

using com::Variant;
using namespace kcamtest;
using Values = std::vector<std::pair<const char*, Variant>>;

template <class T>
std::shared_ptr<T> Make(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// A part's block: its footprint and top, in drawing units.
struct Part {
  double x0, y0, x1, y1, top;
};

enum class Kind { G81, G83, G84, G74, G82, TapHead, Pocket, Side, Profile, ToolMove };

const char* NameOf(Kind k) {
  static const char* const kNames[] = {"G81",    "G83",  "G84",    "G74",     "G82 boring",
                                       "tapping head", "pocket", "side", "profile", "tool move"};
  return kNames[static_cast<int>(k)];
}

struct OpSpec {
  Kind kind;
  int part;  // the part it works on; a tool move runs over it
};

struct JobSpec {
  std::vector<Part> parts;
  std::vector<OpSpec> ops;
  bool shareTools = true;  // operations of one kind share their tool, or each has its own
  bool inch = false;
};

std::string Describe(const JobSpec& job) {
  std::string s = std::string(job.inch ? "inch" : "mm") + (job.shareTools ? ", shared" : ", own") +
                  " tools:";
  for (const OpSpec& op : job.ops)
    s += std::string(" ") + NameOf(op.kind) + "@" + std::to_string(job.parts[op.part].top);
  return s;
}

// The tools, in millimetres: a Ø6.8 drill (1, 11, 12), right- and left-hand M8 taps (2, 3),
// a Ø10 reamer (4), an M10 tapping head (5), Ø10 end mills (6, 8, 9).
struct ToolSpec {
  int number;
  const char* type;
  const char* subType;
  double diameter;
  const char* rotation;
};
const ToolSpec kTools[] = {
    {1, "Drill", "Twist Drill", 6.8, "CW"},   {11, "Drill", "Twist Drill", 6.8, "CW"},
    {12, "Drill", "Twist Drill", 6.8, "CW"},  {2, "Tap", "Tap", 8, "CW"},
    {3, "Tap", "Tap", 8, "CCW"},              {4, "Reamer", "Straight Reamer", 10, "CW"},
    {5, "Tapping Head", "Tapping Head", 10, "CW"}, {6, "Mill", "Flat End Mill", 10, "CW"},
    {8, "Mill", "Flat End Mill", 10, "CW"},   {9, "Mill", "Flat End Mill", 10, "CW"}};

// The program's tool radii, in the units of the program.
std::map<int, double> Radii(bool inch) {
  std::map<int, double> out;
  for (const ToolSpec& t : kTools) out[t.number] = t.diameter / 2 / (inch ? 25.4 : 1);
  return out;
}

std::map<int, double> Diameters(bool inch) {
  std::map<int, double> out;
  for (const auto& [n, r] : Radii(inch)) out[n] = 2 * r;
  return out;
}

int ToolOf(const JobSpec& job, size_t index) {
  static const int kDrills[] = {1, 11, 12}, kMills[] = {6, 8, 9};
  const Kind k = job.ops[index].kind;
  const size_t own = index % 3;
  switch (k) {
    case Kind::G81:
    case Kind::G83: return job.shareTools ? 1 : kDrills[own];
    case Kind::G84: return 2;
    case Kind::G74: return 3;
    case Kind::G82: return 4;
    case Kind::TapHead: return 5;
    default: return job.shareTools ? 6 : kMills[own];
  }
}

// The levels of an operation on a part: the rapid plane 20 over the top, R 2 over it.
struct Levels {
  double rapid, clear, top, final;
};
Levels LevelsOf(const JobSpec& job, const OpSpec& op) {
  const double u = job.inch ? 1 / 25.4 : 1;
  const double top = job.parts[op.part].top;
  if (op.kind == Kind::ToolMove) {
    double high = 0;
    for (const Part& p : job.parts) high = std::max(high, p.top);
    return {high + 40 * u, high + 40 * u, high, high + 40 * u};
  }
  const bool hole = op.kind <= Kind::TapHead;
  return {top + 20 * u, top + 2 * u, top, top - (hole ? 8 : 3) * u};
}

// The feed at 400 turns a minute: a tap's is its pitch a turn.
double FeedOf(Kind k) {
  if (k == Kind::G84 || k == Kind::G74) return 400 * 1.25;
  return k == Kind::TapHead ? 400 * 1.5 : 300;
}

class JobBuilder {
 public:
  explicit JobBuilder(const JobSpec& job) : job_(job), u_(job.inch ? 1 / 25.4 : 1) {
    jobstore::RegisterNcJobStore();
    auto& f = com::ObjectFactory::Instance();
    drilling::RegisterNcDrilling(f);
    tapping::RegisterNcTapping(f);
    boring::RegisterNcBoring(f);
    taphead::RegisterNcTapHead(f);
    toolmove::RegisterNcToolMove(f);
    pocketmill::RegisterNcPocketMill(f);
    sidemill::RegisterNcSideMill(f);
    profilemill::RegisterNcMilling(f);
    d_ = host::Application::Instance()->NewDrawing();
    d_->Properties().Set("$LUNITSYS", static_cast<int16_t>(job.inch ? 1 : 2));
    d_->Properties().Set("LinearUnitName", job.inch ? "in" : "mm");
    store_ = Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    auto part = Make<jobstore::CAMPart>(jobstore::progid::kCAMPart);
    part->Init();
    part->SetPropertyByName("CAM_PartName", Variant("Parts"));
    part = store_->InsertPart(part);
    store_->SelectPartByID(part->ID(), true);
    store_->SetPropertyByName("CAM_Create3DModel", Variant(false));
    AddTools();
  }

  // Builds every operation and saves the drawing; an empty text when all went well.
  std::string Save(const fs::path& path) {
    for (size_t i = 0; i < job_.ops.size(); ++i) {
      const std::string fault = Add(i);
      if (!fault.empty()) return fault;
    }
    store_->SetPropertyByName("CAM_OperationsCount", Variant(static_cast<int32_t>(count_)));
    d_->Save(path);
    host::Application::Instance()->CloseDrawing(d_);
    return "";
  }

  // The drawn toolpath of every operation, in program order, once saved.
  const std::vector<std::vector<machining::Move>>& Toolpaths() const { return toolpaths_; }

 private:
  void AddTools() {
    auto tools = Make<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    tools->Init();
    tools->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
    for (const ToolSpec& t : kTools) {
      auto tool = Make<jobstore::CAMTool>(jobstore::progid::kCAMTool);
      tool->Init();
      tool->SetPosition(t.number);
      const Values values = {{"Name", Variant(std::string("T") + std::to_string(t.number))},
                             {"CAM_ToolType", Variant(t.type)},
                             {"CAM_ToolSubType", Variant(t.subType)},
                             {"Diameter", Variant(t.diameter)},
                             {"Measure", Variant("mm")},
                             {"Angle", Variant(118.0)},
                             {"CAM_ToolPitch", Variant(t.number == 5 ? 1.5 : 1.25)},
                             {"CAM_ToolTHRetractionRatio", Variant(1.2)},
                             {"CAM_ToolRotation", Variant(t.rotation)},
                             {"Speed", Variant(400.0)},
                             {"Feed", Variant(500.0)}};
      for (const auto& [name, value] : values) tool->SetPropByName(name, value);
      tools->AddTool(tool);
    }
    store_->AddToolSet(tools);
    auto unit = store_->GetGCodeUnit();
    unit->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{job_.inch ? 0 : 1}));
  }

  host::GraphicPtr Rect(double x0, double y0, double x1, double y1) {
    auto g = d_->Graphics().Add("WFW50Polyline");
    auto& v = g->Vertices();
    v.Add(x0, y0, 0, false);
    v.Add(x1, y0, 0);
    v.Add(x1, y1, 0);
    v.Add(x0, y1, 0);
    v.Close();
    return g;
  }

  std::string Add(size_t index) {
    const OpSpec& op = job_.ops[index];
    const Part& p = job_.parts[op.part];
    const Levels z = LevelsOf(job_, op);
    const double cx = (p.x0 + p.x1) / 2, cy = (p.y0 + p.y1) / 2;
    Values values = {{"ToolNumber", Variant(int32_t{ToolOf(job_, index)})},
                     {"RapidZPlane", Variant(z.rapid)},
                     {"ClearPlaneHeight", Variant(z.clear)},
                     {"MaterialZTop", Variant(z.top)},
                     {"FinalZDepth", Variant(z.final)},
                     {"Speed", Variant(400.0)},
                     {"Feed", Variant(FeedOf(op.kind) * u_)}};
    std::vector<host::GraphicPtr> contours;
    const std::vector<std::pair<double, double>> holes = {{p.x0 + 10 * u_, p.y0 + 10 * u_},
                                                          {p.x1 - 10 * u_, p.y1 - 10 * u_}};
    auto points = [&](const std::vector<std::pair<double, double>>& at) {
      for (const auto& [x, y] : at) contours.push_back(d_->Graphics().AddPoint(x, y, 0));
    };
    std::shared_ptr<engines::OperationEngine> engine;
    switch (op.kind) {
      case Kind::G81:
      case Kind::G83:
        engine = Make<drilling::Drill>(drilling::kProgId);
        values.push_back({"CAM_DrillCicle", Variant(op.kind == Kind::G81 ? "G81" : "G83")});
        values.push_back({"CAM_DrillFirstPeck", Variant(0.0)});
        values.push_back({"CAM_DrillSecondPeck", Variant(3 * u_)});
        values.push_back({"CAM_DrillLastPeck", Variant(0.0)});
        points(holes);
        break;
      case Kind::G84:
      case Kind::G74:
        engine = Make<tapping::Tap>(tapping::kProgId);
        values.push_back({"CAM_TapCicle", Variant(op.kind == Kind::G84 ? "G84" : "G74")});
        points(holes);
        break;
      case Kind::G82:
        engine = Make<boring::Bore>(boring::kProgId);
        values.push_back({"CAM_BoreCicle", Variant("G82")});
        values.push_back({"CAM_BoreDwellAtBottom", Variant(int32_t{500})});
        points(holes);
        break;
      case Kind::TapHead:
        engine = Make<taphead::TapHead>(taphead::kProgId);
        values.push_back({"CAM_TapHeadRetractZPlane", Variant(z.top + 12 * u_)});
        values.push_back({"CAM_TapHeadInsertionFeed", Variant(FeedOf(op.kind) * u_)});
        values.push_back({"CAM_TapHeadRetractionFeed", Variant(1.2 * FeedOf(op.kind) * u_)});
        points(holes);
        break;
      case Kind::ToolMove:
        engine = Make<toolmove::ToolMove>(toolmove::kProgId);
        points({{cx, cy}, {cx + 5 * u_, cy}});
        break;
      case Kind::Pocket:
      case Kind::Side:
        engine = op.kind == Kind::Pocket
                     ? std::static_pointer_cast<engines::OperationEngine>(
                           Make<pocketmill::MillPocket>(pocketmill::kProgId))
                     : Make<sidemill::MillSide>(sidemill::kProgId);
        values.insert(values.end(), {{"Diameter", Variant(10 * u_)},
                                     {"CAM_MillDepthOnPass", Variant(1.5 * u_)},
                                     {"CAM_MillOffsetAmount", Variant(4 * u_)},
                                     {"CAM_ToolSecondFeed", Variant(150.0)},
                                     {"CAM_MillTrajectoryType", Variant("Spiral")},
                                     {"CAM_MillEntryMethod", Variant("Plunge")},
                                     {"CAM_MillBoundaryType",
                                      Variant(op.kind == Kind::Pocket ? "Pocket" : "Side")}});
        if (op.kind == Kind::Pocket) {
          auto circle = d_->Graphics().AddCircle(cx, cy, 0, cx + 10 * u_, cy, 0);
          contours.push_back(circle);
        } else {
          contours.push_back(Rect(p.x0, p.y0, p.x1, p.y1));
          contours.push_back(Rect(p.x0 + 12 * u_, p.y0 + 12 * u_, p.x1 - 12 * u_, p.y1 - 12 * u_));
        }
        break;
      case Kind::Profile:
        engine = Make<profilemill::Mill>(profilemill::kProgId);
        values.insert(values.end(), {{"Diameter", Variant(10 * u_)},
                                     {"CAM_MillDepthOnPass", Variant(1.5 * u_)},
                                     {"CAM_ToolSecondFeed", Variant(150.0)},
                                     {"CAM_MillEntryMethod", Variant("Plunge")}});
        contours.push_back(Rect(p.x0 + 8 * u_, p.y0 + 8 * u_, p.x1 - 8 * u_, p.y1 - 8 * u_));
        break;
    }
    for (const auto& [name, value] : values)
      if (!engine->SetParameter(name, value)) return std::string("parameter ") + name + " refused";
    auto set = d_->CreateGraphicSet();
    for (const auto& g : contours) set->AddGraphic(g);
    auto bs = engine->CreateBlockSet(*set);
    if (!bs || !engine->Do(*bs) || !store_->InsertBlockSet(bs))
      return std::string("the ") + NameOf(op.kind) + " operation failed";
    bs->SetPropertyByName("OperationNumber", Variant(static_cast<int32_t>(++count_)));
    geometry::Contour path;
    auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
    if (!trajectory || !enginekit::ReadTrajectoryGraphic(*trajectory, path))
      return std::string("the ") + NameOf(op.kind) + " toolpath could not be read";
    toolpaths_.push_back(machining::MovesOfToolpath(path));
    return "";
  }

  const JobSpec& job_;
  double u_;
  std::shared_ptr<host::Drawing> d_;
  std::shared_ptr<jobstore::NcJobStore> store_;
  size_t count_ = 0;
  std::vector<std::vector<machining::Move>> toolpaths_;
};

// What the travel check knows of the job, in the units of the program.
machining::TravelJob TravelJobOf(const JobSpec& job) {
  machining::TravelJob t;
  for (const Part& p : job.parts) t.blocks.push_back({machining::RectRing(p.x0, p.y0, p.x1, p.y1), p.top});
  for (const OpSpec& op : job.ops) {
    const Levels z = LevelsOf(job, op);
    t.operations.push_back({z.rapid, z.clear, op.kind == Kind::ToolMove ? -1 : op.part});
  }
  t.toolRadius = Radii(job.inch);
  t.tolerance = job.inch ? 1e-4 : 2e-3;
  return t;
}

// The feed moves that climb straight up out of the material: a tool leaving its cut only
// upwards touches no wall and goes at rapid. Taps and tapping heads turn out of the thread
// at their feed, as they must.
std::string ClimbsAtFeed(const machining::TravelProgram& program, const JobSpec& job) {
  std::string faults;
  for (size_t k = 0; k < program.starts.size() && k < job.ops.size(); ++k) {
    const Kind kind = job.ops[k].kind;
    if (kind == Kind::G84 || kind == Kind::G74 || kind == Kind::TapHead) continue;
    const double top = job.parts[job.ops[k].part].top;
    const size_t end = k + 1 < program.starts.size() ? program.starts[k + 1] : program.moves.size();
    for (size_t i = program.starts[k]; i < end; ++i) {
      const machining::Move& m = program.moves[i];
      if (!m.rapid && machining::IsStraightClimb(m) && m.z1 > top + 1e-6)
        faults += "operation " + std::to_string(k) + " (" + NameOf(kind) + ") climbs at feed at move " +
                  std::to_string(i) + " to " + std::to_string(m.z1) + "\n";
    }
  }
  return faults;
}

// Where the program's motion leaves the drawn toolpaths: from where the program first
// reaches an operation's toolpath start, it goes the toolpath's way to its end, within
// `tolerance` (the way there is the travel check's).
std::string MotionOffToolpath(const machining::TravelProgram& program,
                              const std::vector<std::vector<machining::Move>>& toolpaths,
                              double tolerance) {
  if (program.starts.size() != toolpaths.size())
    return "the program has " + std::to_string(program.starts.size()) + " operations, the job " +
           std::to_string(toolpaths.size());
  std::string faults;
  for (size_t k = 0; k < toolpaths.size(); ++k) {
    const std::vector<machining::Move>& path = toolpaths[k];
    if (path.empty()) continue;
    const size_t end = k + 1 < program.starts.size() ? program.starts[k + 1] : program.moves.size();
    // The tool may stand at the toolpath's start when the operation begins.
    size_t at = program.starts[k] > 0 ? program.starts[k] - 1 : 0;
    auto reaches = [&](const machining::Move& m) {
      return std::hypot(m.x1 - path[0].x0, m.y1 - path[0].y0, m.z1 - path[0].z0) <= tolerance;
    };
    while (at < end && !reaches(program.moves[at])) ++at;
    if (at == end) {
      faults += "operation " + std::to_string(k) + " never reaches its toolpath's start\n";
      continue;
    }
    const std::vector<machining::Move> rest(program.moves.begin() + static_cast<long>(at) + 1,
                                            program.moves.begin() + static_cast<long>(end));
    const double gap = machining::PathGap(rest, path);
    if (gap > tolerance)
      faults += "operation " + std::to_string(k) + " moves up to " + std::to_string(gap) +
                " off its toolpath\n";
  }
  return faults;
}

// Writes the job for LinuxCNC and FANUC and judges the programs: the canonical output of
// the LinuxCNC one and both texts as FANUC runs them. The LinuxCNC program's motion follows
// the drawn toolpaths within `motion` (by default two steps of the program's last decimal,
// 0.001 mm or 0.0001 inch: a point the toolpath holds at no whole step is written rounded).
void CheckJob(const JobSpec& job, const std::string& name, std::optional<double> motion = {}) {
  SCOPED_TRACE(Describe(job));
  const fs::path drawing = Scratch() / (name + ".kcd");
  JobBuilder builder(job);
  const std::string fault = builder.Save(drawing);
  ASSERT_EQ(fault, "");
  const machining::TravelJob travel = TravelJobOf(job);
  for (const char* control : {"LINUXCNC", "FANUC"}) {
    SCOPED_TRACE(control);
    const fs::path program = Scratch() / (name + "-" + control + ".nc");
    const Result r = Kcam("gcode " + Quote(drawing) + " --control " + control + " -o " + Quote(program));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = files::ReadFile(program);
    const auto byText = machining::JudgeTravel(machining::TravelOfProgram(text), travel);
    EXPECT_TRUE(byText.Clean()) << byText.Describe() << "\n" << text;
    if (std::string(control) != "LINUXCNC") continue;
    const machining::Rs274Run run = machining::RunRs274(program, Diameters(job.inch));
    if (!run.available) {
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.messages << text;
    const machining::TravelProgram canon = machining::TravelOfCanon(run.canon);
    const auto byCanon = machining::JudgeTravel(canon, travel);
    EXPECT_TRUE(byCanon.Clean()) << byCanon.Describe() << "\n" << text;
    EXPECT_EQ(ClimbsAtFeed(canon, job), "") << text;
    EXPECT_EQ(MotionOffToolpath(canon, builder.Toolpaths(), motion.value_or(job.inch ? 2e-4 : 2e-3)),
              "")
        << text;
  }
}

// Three parts in a row, so that no travel between two of them passes over the third above
// its own rapid planes: a high block, a low plate and a middling one. They lie away from
// the origin, where the interpreter's tool starts, and the way from there to any of them
// passes over no other.
std::vector<Part> ThreeParts(double u) {
  return {{0, 200 * u, 50 * u, 240 * u, 30 * u}, {70 * u, 200 * u, 120 * u, 240 * u, 0},
          {140 * u, 200 * u, 190 * u, 240 * u, 12 * u}};
}

// ---- One small fixture per fault ----

// Two drilling operations with one drill: the second on a part 30 higher, continuing the
// first one's cycle. A FANUC control would position over the higher part at the first
// cycle's start level.
TEST(KcamTravel, SharedDrillMovesOnToAHigherPartAboveIt) {
  JobSpec job{ThreeParts(1), {{Kind::G81, 1}, {Kind::G81, 0}}};
  CheckJob(job, "shared-drill");
}

// Two milling operations with one end mill, the second on the higher part: the travel
// climbs in Z alone before it crosses.
TEST(KcamTravel, MillingMovesOnToAHigherPartAfterClimbing) {
  JobSpec job{ThreeParts(1), {{Kind::Pocket, 1}, {Kind::Profile, 0}}};
  CheckJob(job, "milling-climb");
}

// After a tool change the program raises the new tool to the rapid plane before it moves
// across: the first move after the change is in Z alone.
TEST(KcamTravel, ANewToolRisesBeforeItCrosses) {
  JobSpec job{ThreeParts(1), {{Kind::Pocket, 1}, {Kind::G84, 0}}};
  CheckJob(job, "tool-change");
  for (const char* control : {"LINUXCNC", "FANUC"}) {
    const std::string text = files::ReadFile(Scratch() / (std::string("tool-change-") + control + ".nc"));
    size_t at = 0;
    int changes = 0;
    while ((at = text.find("M06", at)) != std::string::npos) {
      ++changes;
      const size_t next = text.find('\n', at) + 1;
      const std::string line = text.substr(next, text.find('\n', next) - next);
      EXPECT_NE(line.find('Z'), std::string::npos) << line;
      EXPECT_EQ(line.find('X'), std::string::npos) << line;
      EXPECT_EQ(line.find('Y'), std::string::npos) << line;
      at = next;
    }
    EXPECT_EQ(changes, 2) << text;
  }
}

// ---- Property tables ----

// Two or three hole operations on parts whose tops differ, in either order, sharing a tool
// or not, every cycle, in millimetres and inches.
TEST(KcamTravel, HoleOperationsOnPartsAtDifferentHeights) {
  struct Row {
    std::vector<Kind> kinds;
    std::vector<int> parts;
  };
  const Row rows[] = {
      {{Kind::G81, Kind::G81}, {1, 0}},
      {{Kind::G81, Kind::G81}, {0, 1}},
      {{Kind::G83, Kind::G83, Kind::G83}, {1, 0, 2}},
      {{Kind::G83, Kind::G81, Kind::G83}, {2, 0, 1}},
      {{Kind::G84, Kind::G84}, {1, 0}},
      {{Kind::G74, Kind::G74}, {0, 1}},
      {{Kind::G82, Kind::G82, Kind::G82}, {1, 2, 0}},
      {{Kind::TapHead, Kind::TapHead}, {1, 0}},
      {{Kind::G81, Kind::G84, Kind::G82}, {1, 0, 2}},
      {{Kind::TapHead, Kind::G83, Kind::G74}, {0, 1, 2}},
  };
  int n = 0;
  for (bool inch : {false, true})
    for (bool share : {true, false})
      for (const Row& row : rows) {
        if (inch && n % 3 != 0) {
          ++n;
          continue;
        }
        const double u = inch ? 1 / 25.4 : 1;
        JobSpec job{ThreeParts(u), {}, share, inch};
        for (size_t i = 0; i < row.kinds.size(); ++i) job.ops.push_back({row.kinds[i], row.parts[i]});
        CheckJob(job, "holes-" + std::to_string(n++));
        if (HasFatalFailure()) return;
      }
}

// Pocket, side, profile and hole operations in one job on parts at different heights, in
// every order, with and without tool changes between them, and with a tool move between.
TEST(KcamTravel, MixedOperationsInEveryOrder) {
  std::vector<OpSpec> ops = {{Kind::Pocket, 1}, {Kind::Side, 0}, {Kind::G81, 2}, {Kind::Profile, 0}};
  std::sort(ops.begin(), ops.end(), [](const OpSpec& a, const OpSpec& b) { return a.kind < b.kind; });
  int n = 0;
  do {
    // Every order once; every other one with its own tools, every third with a tool move
    // put second.
    JobSpec job{ThreeParts(1), {ops.front()}, n % 2 == 0};
    if (n % 3 == 0) job.ops.push_back({Kind::ToolMove, 2});
    job.ops.insert(job.ops.end(), ops.begin() + 1, ops.end());
    CheckJob(job, "mixed-" + std::to_string(n++));
    if (HasFatalFailure()) return;
  } while (std::next_permutation(ops.begin(), ops.end(),
                                 [](const OpSpec& a, const OpSpec& b) { return a.kind < b.kind; }));
  EXPECT_EQ(n, 24);
}

// Three parts in a row along X with the origin, where the interpreter's tool starts, to the
// left of them: the way from the start or from one part to the one beyond passes over the
// others, and the middle part stands higher than the rapid planes of the other two.
std::vector<Part> PartsInARow(double u) {
  return {{20 * u, -20 * u, 70 * u, 20 * u, 5 * u},
          {90 * u, -20 * u, 140 * u, 20 * u, 30 * u},
          {160 * u, -20 * u, 210 * u, 20 * u, 0}};
}

// Every operation kind first in the program, first after a tool change and first after
// another part's operation with its own tool, on the part beyond the others: each way there
// crosses parts standing higher than the operation's own rapid plane.
TEST(KcamTravel, FirstMoveClearsEveryPart) {
  for (Kind kind : {Kind::G81, Kind::G83, Kind::G84, Kind::G74, Kind::G82, Kind::TapHead,
                    Kind::Pocket, Kind::Side, Kind::Profile}) {
    const bool hole = kind <= Kind::TapHead;
    const Kind other = hole ? Kind::Profile : Kind::G81;
    JobSpec job{PartsInARow(1), {{kind, 2}, {other, 0}, {kind, 2}, {kind, 0}, {kind, 1}}};
    // Every point of these toolpaths lies on a whole step of the words: the program goes
    // the drawn way to the interpreter's own precision.
    CheckJob(job, std::string("first-move-") + std::to_string(static_cast<int>(kind)), 1e-4);
    if (HasFatalFailure()) return;
  }
}

// Between the holes of one operation the drilling toolpath stays at the R plane: the
// program's cycle returns there (G99) and climbs to the level it started from (G98) only
// after the last hole, as LinuxCNC runs it and as a FANUC control runs the text.
TEST(KcamTravel, HoleCyclesRetractAsTheToolpathShows) {
  for (Kind kind : {Kind::G81, Kind::G83, Kind::G84, Kind::G82}) {
    SCOPED_TRACE(NameOf(kind));
    JobSpec job{ThreeParts(1), {{kind, 1}}};
    const fs::path drawing = Scratch() / "hole-returns.kcd";
    ASSERT_EQ(JobBuilder(job).Save(drawing), "");
    const Levels z = LevelsOf(job, job.ops[0]);
    for (const char* control : {"LINUXCNC", "FANUC"}) {
      SCOPED_TRACE(control);
      const fs::path program = Scratch() / (std::string("hole-returns-") + control + ".nc");
      const Result r = Kcam("gcode " + Quote(drawing) + " --control " + control + " -o " + Quote(program));
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string text = files::ReadFile(program);
      machining::TravelProgram read = machining::TravelOfProgram(text);
      if (std::string(control) == "LINUXCNC") {
        const machining::Rs274Run run = machining::RunRs274(program, Diameters(false));
        if (!run.available && std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
        if (run.available) {
          ASSERT_EQ(run.status, 0) << run.messages;
          read = machining::TravelOfCanon(run.canon);
        }
      }
      // From the first cut to the last the tool stays at or below R; after the last it
      // climbs to the level it started from.
      size_t first = read.moves.size(), last = 0;
      for (size_t i = 0; i < read.moves.size(); ++i)
        if (!read.moves[i].rapid && read.moves[i].z1 < z.top) first = std::min(first, i), last = i;
      ASSERT_LT(first, last) << text;
      double highest = -1e9;
      for (size_t i = first; i <= last; ++i) highest = std::max(highest, read.moves[i].z1);
      EXPECT_NEAR(highest, z.clear, 1e-3) << text;
      double after = -1e9;
      for (size_t i = last + 1; i < read.moves.size(); ++i) after = std::max(after, read.moves[i].z1);
      EXPECT_GE(after, z.rapid - 1e-3) << text;
    }
  }
}

// ---- The shipped examples ----

double Number(const host::Graphic& g, const char* key) {
  return g.GetProperty(key).ChangeType(com::VarType::R8).ToDouble();
}

// An example's operations with their levels, read from its drawing in program order, over
// one part whose top is everywhere; and its tools' radii.
machining::TravelJob TravelJobOfExample(const fs::path& path) {
  jobstore::RegisterNcJobStore();
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(path);
  std::vector<std::pair<int, machining::TravelOperation>> ops;
  double top = 0;
  for (const auto& g : d->Graphics().Live()) {
    if (!g->GetProperty("OperationType").IsString()) continue;
    top = Number(*g, "MaterialZTop");
    ops.push_back({static_cast<int>(Number(*g, "OperationNumber")),
                   {Number(*g, "RapidZPlane"), Number(*g, "ClearPlaneHeight"), 0}});
  }
  std::sort(ops.begin(), ops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  machining::TravelJob job;
  job.blocks = {{machining::RectRing(-1e4, -1e4, 1e4, 1e4), top}};
  for (const auto& [number, op] : ops) job.operations.push_back(op);
  auto tools = Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore)->GetToolSet();
  for (int n = 1; tools && n <= 20; ++n)
    if (auto tool = tools->GetToolByPosition(n))
      job.toolRadius[n] = tool->GetPropByName("Diameter").ChangeType(com::VarType::R8).ToDouble() / 2;
  app->CloseDrawing(d);
  job.tolerance = 2e-3;
  return job;
}

TEST(KcamTravel, ShippedExamplesTravelSafely) {
  for (const char* example : {"plate", "holes", "bores", "chain", "profile", "engraving", "threads"}) {
    SCOPED_TRACE(example);
    machining::TravelJob job =
        TravelJobOfExample(Source(std::string("examples/") + example + ".kcd"));
    // The threads are milled in the two through holes of the part's 10 mm stock, drilled
    // before: a little under the M20x1.5 thread's minor diameter.
    if (std::string(example) == "threads")
      job.openings = {{machining::CircleRing(0, 0, 9), -10}, {machining::CircleRing(30, 0, 9), -10}};
    ASSERT_FALSE(job.operations.empty());
    for (const char* control : {"FANUC", "LINUXCNC"}) {
      SCOPED_TRACE(control);
      const fs::path golden = Source(std::string("apps/kcam/tests/golden/") + example + "-" +
                                     control + (std::string(control) == "FANUC" ? ".nc" : ".ngc"));
      const std::string text = files::ReadFile(golden);
      const auto byText = machining::JudgeTravel(machining::TravelOfProgram(text), job);
      EXPECT_TRUE(byText.Clean()) << byText.Describe();
      if (std::string(control) != "LINUXCNC") continue;
      std::map<int, double> diameters;
      for (const auto& [n, r] : job.toolRadius) diameters[n] = 2 * r;
      const machining::Rs274Run run = machining::RunRs274(golden, diameters);
      if (!run.available) continue;
      ASSERT_EQ(run.status, 0) << run.messages;
      const auto byCanon = machining::JudgeTravel(machining::TravelOfCanon(run.canon), job);
      EXPECT_TRUE(byCanon.Clean()) << byCanon.Describe();
    }
  }
}

// ---- Turning ----

// A shaft turned from a bar of radius 25: a deep groove at the left down to radius 8, then a
// shoulder of radius 9 to the end, finished 0.3 deep. The roughing ends deep in the groove,
// and the way out to the finishing pass runs over the shoulder, whose finishing stock the
// rough layers leave above the finishing path. Written for LinuxCNC's lathe, read back by
// rs274: no rapid lets the insert into the stock there at that moment.
TEST(KcamTravel, TurningLinksClearTheStockLeftForFinishing) {
  jobstore::RegisterNcJobStore();
  turning::RegisterNcTurning(com::ObjectFactory::Instance());
  auto d = host::Application::Instance()->NewDrawing();
  d->Properties().Set("$LUNITSYS", int16_t{2});
  d->Properties().Set("LinearUnitName", "mm");
  auto store = Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto tools = Make<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  tools->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC-LATHE"));
  tools->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  auto tool = Make<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  for (const auto& [name, value] : Values{{"CAM_ToolType", Variant("Lathe")},
                                          {"CAM_ToolSubType", Variant("Turning")},
                                          {"Measure", Variant("mm")},
                                          {"Angle", Variant(55.0)},
                                          {"CAM_ToolFrontAngle", Variant(3.0)},
                                          {"CAM_ToolCornerRadius", Variant(0.8)},
                                          {"CAM_ToolInscribedCircle", Variant(12.7)}})
    tool->SetPropByName(name, value);
  tools->AddTool(tool);
  store->AddToolSet(tools);
  store->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  store->SetPropertyByName("CAM_UnitsSystem", Variant(int32_t{2}));
  store->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));
  // The lathe job first: the part's blank is then the turned bar's outline.
  auto part = Make<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  for (const auto& [name, value] : Values{{"CAM_PartName", Variant("Shaft")},
                                          {"CAM_PartBlankBodyType", Variant(int32_t{0})},
                                          {"CAM_PartBlankBodyX0", Variant(0.0)},
                                          {"CAM_PartBlankBodyY0", Variant(0.0)},
                                          {"CAM_PartBlankBodyZ0", Variant(0.0)},
                                          {"CAM_PartBlankBodyLength", Variant(100.0)},
                                          {"CAM_PartBlankBodyWidth", Variant(50.0)}})
    part->SetPropertyByName(name, value);
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);
  auto contour = d->Graphics().Add("WFW50Polyline");
  contour->SetName("WorkContour");
  bool first = true;
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {20, 30}, {20, 8}, {50, 8}, {50, 9}, {110, 9}}) {
    contour->Vertices().Add(x, y, 0, !first);
    first = false;
  }
  auto engine = Make<turning::Turning>(turning::kProgId);
  for (const auto& [name, value] : Values{{"CAM_TurningDepthOnPass", Variant(2.0)},
                                          {"CAM_TurningFinishThickness", Variant(0.3)},
                                          {"CAM_TurningSemiFinishThickness", Variant(0.0)}})
    engine->SetParameter(name, value);  // the turning engine answers false to every call
  auto set = d->CreateGraphicSet();
  set->AddGraphic(contour);
  auto bs = engine->CreateBlockSet(*set);
  ASSERT_TRUE(bs && engine->DoTurning(*bs) && store->InsertBlockSet(bs));
  store->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
  bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
  const double sx = engine->params.Number("CAM_TurningStartPointZ");
  const double sy = engine->params.Number("CAM_TurningStartPointX") / 2;
  const oracle::Insert insert =
      oracle::InsertOfEdges(engine->tool.dblCornerRadius, engine->edgeAngle1, engine->edgeAngle2, 5);
  const fs::path drawing = Scratch() / "shaft-links.kcd";
  d->Save(drawing);
  host::Application::Instance()->CloseDrawing(d);

  const fs::path program = Scratch() / "shaft-links.ngc";
  const Result run = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC-LATHE -o " + Quote(program));
  ASSERT_EQ(run.status, 0) << run.err;
  const machining::Rs274Run read = machining::RunRs274(program, {{1, 1.6}});
  if (!read.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(read.status, 0) << read.messages;
  const auto moves = oracle::ReadLatheCanon(read.canon, sx, sy);
  ASSERT_GT(moves.size(), 10u);
  // The bar of radius 25, 100 long.
  const oracle::Ring bar = {{0, 0}, {100, 0}, {100, 25}, {0, 25}};
  const auto v = oracle::JudgeLatheRapids(moves, insert, bar);
  EXPECT_FALSE(v.intrudes) << v.Describe() << "\n" << files::ReadFile(program);
}

}  // namespace
