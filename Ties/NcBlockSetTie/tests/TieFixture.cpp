/*
 * Builds small machining jobs for the tie tests and reads back what became of them. The engines
 * and the tie are registered once for the process, and MakeJob then gives each job a selected part
 * and tools 1 and 2, which the operations refer to by number. An operation belongs either to a
 * real engine, which computes it here, or to a recording engine, which only notes each update in a
 * Recorder shared with the test. The remaining helpers draw contours and look up ties, volumes and
 * failure texts.
 */
#include "TieFixture.h"

#include <sstream>

#include "CAMProps.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "Solids.h"

namespace blocksettie::testing {

using com::Variant;

namespace {

// Set by a lambda during static initialisation, so the registrations are done before a test builds
// its job.
const bool kRegistered = [] {
  solids::Register();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  RegisterNcBlockSetTie();
  return true;
}();

constexpr const char* kRecordedType = "Milling";
constexpr const char* kRecordedEngine = "NcMilling.Mill";

class RecordingEngine : public com::Object {
 public:
  explicit RecordingEngine(std::shared_ptr<Recorder> r) : r_(std::move(r)) {}
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    // Answered with an empty value here, so this call is not counted as a regeneration.
    if (name == "UseUndo") return {};
    if (name != "UpdateBlockSet" || args.empty()) return com::Object::Invoke(name, kind, args);
    auto op = args[0].ToObjectAs<jobstore::CAMBlockSet>();
    const int32_t id = op->ID();
    // A missing id starts at zero, so its first update gives 1. Updates of 7, 9 and 7 leave regens
    // at 7:2 and 9:1, and order at 7, 9, 7.
    ++r_->regens[id];
    r_->order.push_back(id);
    // Stamped before the answer is chosen, so an operation whose update is answered with false
    // still carries the contours it was given.
    op->SetPropertyByName("Made", Variant(ContourText(*op)));
    // An id without an entry succeeds; a test makes an update fail by storing false under the
    // operation's id.
    auto answer = r_->answers.find(id);
    return Variant(answer == r_->answers.end() || answer->second);
  }

 private:
  std::shared_ptr<Recorder> r_;
};

}  // namespace

int Recorder::Total() const {
  int n = 0;
  for (const auto& [id, count] : regens) n += count;
  return n;
}

// Gives text such as "12: 10,10 20,10 20,20;" for one contour. The stream's default six
// significant digits apply, so 100.00001 reads as 100, and z is left out.
std::string ContourText(jobstore::CAMBlockSet& op) {
  std::ostringstream out;
  auto set = op.ContourGraphics();
  if (!set) return {};
  for (const auto& c : set->Live()) {
    out << c->ID() << ":";
    for (const auto& v : c->Vertices().Data()) out << " " << v.x << "," << v.y;
    out << ";";
  }
  set->Clear();
  return out.str();
}

// The factory lambda copies the recorder_ pointer, so recorder_ must be initialised before
// recording_. Every engine it creates then writes to the same Recorder.
TieJob::TieJob()
    : recording_(kRecordedEngine, "",
                 [r = recorder_] { return std::make_shared<RecordingEngine>(r); }) {
  EXPECT_TRUE(kRegistered);
}

void TieJob::MakeJob(bool model3d) {
  d_->Properties().Set("$LUNITSYS", int16_t{2});
  d_->Properties().Set("LinearUnitName", "mm");
  auto part = AddPart();
  part->SetPropertyByName("MaterialZTop", Variant(0.0));
  part->SetPropertyByName("ClearPlaneHeight", Variant(2.0));
  part->SetPropertyByName("RapidZPlane", Variant(20.0));
  store_->SelectPartByID(part->ID(), true);
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  ts->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{0}));
  for (int32_t number : {1, 2}) {
    auto tool = NewTool(number, "Flat End Mill", number == 1 ? 10.0 : 6.0);
    tool->SetPropByName("CAM_ToolType", Variant("Mill"));
    tool->SetPropByName("Speed", Variant(int32_t{6000}));
    tool->SetPropByName("Feed", Variant(500.0));
    tool->SetPropByName("CAM_ToolSecondFeed", Variant(150.0));
    ts->AddTool(tool);
  }
  store_->AddToolSet(ts);
  if (model3d) store_->SetPropertyByName("CAM_Create3DModel", Variant(true));
}

jobstore::CAMBlockSetPtr TieJob::AddEngineOperation(const char* progId, int32_t tool,
                                                    const std::vector<host::GraphicPtr>& contours,
                                                    const char* boundary, double finalZ) {
  auto engine = Create<engines::OperationEngine>(progId);
  // Has to agree with the diameters MakeJob gives its tools: 10 for tool 1, 6 for tool 2. The
  // offset amount below follows from it, 4 and 2.4.
  const double diameter = tool == 1 ? 10.0 : 6.0;
  const std::vector<std::pair<const char*, Variant>> parameters = {
      {"ToolNumber", Variant(tool)},
      {"Diameter", Variant(diameter)},
      {"RapidZPlane", Variant(20.0)},
      {"ClearPlaneHeight", Variant(2.0)},
      {"MaterialZTop", Variant(0.0)},
      {"FinalZDepth", Variant(finalZ)},
      {"Speed", Variant(6000.0)},
      {"Feed", Variant(500.0)},
      {"CAM_SpeedFactor", Variant(1.0)},
      {"CAM_FeedFactor", Variant(1.0)},
      {"CAM_MillDepthOnPass", Variant(2.0)},
      {"CAM_MillFinishThickness", Variant(0.0)},
      {"CAM_MillFinishFinishPassCut", Variant(int16_t{1})},
      {"CAM_MillOffsetAmount", Variant(diameter * 0.4)},
      {"CAM_ToolSecondFeed", Variant(150.0)},
      {"CAM_MillZFeedFactor", Variant(1.0)},
      {"CAM_MillFinishFeed", Variant(500.0)},
      {"CAM_MillFinishSpeed", Variant(6000.0)},
      {"CAM_MillTrajectoryType", Variant("Spiral")},
      {"CAM_MillEntryMethod", Variant("Plunge")},
      {"CAM_MillCutDirection", Variant("Climb Milling")},
      {"CAM_MillFinishPass", Variant("Return To Start")},
      {"CAM_MillBoundaryType", Variant(boundary)},
      {"CAM_MillLineLineFillet", Variant(int16_t{1})}};
  for (const auto& [name, value] : parameters)
    EXPECT_TRUE(engine->SetParameter(name, value)) << name;
  auto bs = engine->CreateBlockSet(*SetOf(contours));
  EXPECT_TRUE(bs);
  // Only a missing block set ends the function early; the other failed expectations are reported
  // and the work goes on.
  if (!bs) return nullptr;
  bs->SetPropertyByName("ToolNumber", Variant(tool));
  EXPECT_TRUE(engine->Do(*bs));
  EXPECT_TRUE(store_->InsertBlockSet(bs));
  return bs;
}

jobstore::CAMBlockSetPtr TieJob::AddRecorded(const std::vector<host::GraphicPtr>& contours) {
  return AddOperation(kRecordedType, 1, contours);
}

host::GraphicPtr TieJob::Poly(const std::vector<std::pair<double, double>>& pts, bool close) {
  auto g = d_->Graphics().Add("WFW50Polyline");
  for (const auto& [x, y] : pts) g->Vertices().Add(x, y, 0);
  if (close) g->Vertices().Close();
  return g;
}

// The circle is given by its centre and a point on it: centre 50,25 with radius 8 passes 58,25.
host::GraphicPtr TieJob::Circle(double x, double y, double r) {
  return d_->Graphics().AddCircle(x, y, 0, x + r, y, 0);
}

// Zero stands for no part, no solid blank and a volume that could not be computed alike.
double TieJob::BlankVolume(jobstore::CAMPartPtr part) {
  if (!part) part = store_->GetSelectedPart();
  if (!part) return 0;
  for (const auto& c : part->GetGraphic()->Graphics().Live())
    if (c->Name() == "PartBlank" && solids::IsSolid(*c)) return solids::Volume(*c).value_or(0);
  return 0;
}

// Reads only the first tie of the pair, and gives null when the pair has none.
std::shared_ptr<host::TieRecord> TieJob::Record(int32_t subject, int32_t subordinate) {
  auto set = d_->TieSets().Item(subject, subordinate);
  if (!set || set->Count() < 1) return nullptr;
  return host::RecordOfTieData(set->Item(0)->Data());
}

void TieJob::Select(const std::vector<host::GraphicPtr>& graphics) {
  d_->Selection().Clear();
  for (const auto& g : graphics) {
    d_->Selection().AddGraphic(g);
    g->SetProperty("Selected", Variant(true));
  }
}

// A property that holds no string counts as no failure.
std::string FailureMark(jobstore::CAMBlockSet& op) {
  const Variant v = op.GetPropertyByName(camprops::key::CAM_UpdateFailure);
  return v.IsString() ? v.StringRef() : std::string();
}

// Matches part of a text, so a message wrapped in more words still counts; an empty text matches
// at once. The operations must not be null.
bool TieJob::Told(const std::string& text, const std::vector<jobstore::CAMBlockSetPtr>& ops) {
  const auto has = [&](const std::string& where) { return where.find(text) != std::string::npos; };
  if (has(d_->LastTieError())) return true;
  for (const auto& op : ops)
    if (has(FailureMark(*op))) return true;
  for (const auto& box : sink_->Boxes())
    if (has(box.request.text)) return true;
  return false;
}

}  // namespace blocksettie::testing
