// The operation regeneration method: declarations, page members, events and Regen.
#include "Operation.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Application.h"
#include "CAMProps.h"
#include "ComError.h"
#include "Drawing.h"
#include "Failure.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "TryConvert.h"
#include "ObjectFactory.h"
#include "OperationTime.h"
#include "booleans/ParseIdList.h"

namespace opregen {

using com::Variant;
using host::Graphic;
using host::GraphicPtr;
namespace key = camprops::key;

namespace {

// One declared operation property: name, variant type code, ID and default.
struct Declaration {
  const char* name;
  int16_t type;
  int16_t id;
  Variant value;
};

constexpr int16_t kString = 8, kShort = 2, kLong = 3, kDouble = 5;

const std::vector<Declaration>& Declarations() {
  static const std::vector<Declaration> table = {
      {key::CAM_ParentName, kString, 1, Variant("")},
      {key::ShowTrajectory, kShort, 2, Variant(int16_t{1})},
      {key::ShowBody, kShort, 3, Variant(int16_t{1})},
      {"GCode", kString, 4, Variant("")},
      {"OperationType", kString, 5, Variant(camprops::OperationWord(camprops::OpKind::Milling))},
      {"OperationNumber", kShort, 6, Variant(int16_t{1})},
      {"ToolNumber", kShort, 7, Variant(int16_t{1})},
      {"ToolDiameter", kDouble, 8, Variant(0.5)},
      {key::Feed, kDouble, 9, Variant(3.0)},
      {"Speed", kDouble, 10, Variant(345.0)},
      {key::OperationTime, kDouble, 11, Variant(0.0)},
      {"CAM_PartID", kLong, 12, Variant(int16_t{0})},
      {"GrOp_ID", kLong, 13, Variant(int16_t{0})},
      {"XBase", kDouble, 14, Variant(0.0)},
      {"YBase", kDouble, 15, Variant(0.0)},
      {"ZBase", kDouble, 16, Variant(0.0)},
      {"RapidZPlane", kDouble, 17, Variant(1.0)},
      {"ClearPlaneHeight", kDouble, 18, Variant(0.1)},
      {"MaterialZTop", kDouble, 19, Variant(0.0)},
      {"FinalZDepth", kDouble, 20, Variant(-1.0)},
      {key::CAM_BlockSetActive, kShort, 21, Variant(int16_t{0})},
      {"CAM_ContoursCount", kLong, 22, Variant(int16_t{1})},
  };
  return table;
}

// CAM_BlockSetActive of a highlighted operation (the palette writes it, and 0 to release).
constexpr int32_t kHighlighted = 3;
// Pen widths of the toolpath segments, and the tolerance for "already at the target".
constexpr double kHighlightedWidth = 0.02;
constexpr double kPlainWidth = 0;
constexpr double kWidthTolerance = 1e-6;
// Pen colours of the removed material (RGB, red in the low byte).
constexpr int32_t kLightMagenta = 255 | (255 << 16);
constexpr int32_t kGreen = 255 << 8;
// The text property of a joined contour that lists its sources.
constexpr const char* kJoinedSources = "IDsJoinContour";
constexpr const char* kPartType = "CAM.PART";

// The display steps of one regeneration, each on its own: a step that the host refuses
// leaves its value as it was, and the next step runs. The first refusal is kept, and told on
// the status line once the steps have run, so that a display left in part is never taken
// for a whole one.
class DisplaySteps {
 public:
  template <class F>
  void operator()(F&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      if (!first_) first_ = com::FailureOf(e, kProgId);
    }
  }
  // Tells the first refusal, if any, as the display of `operation` not refreshed in full.
  void Tell(const Graphic& operation, std::string_view what) const {
    if (!first_) return;
    ui::ShowStatus("The " + std::string(what) + " of operation " + std::to_string(operation.ID()) +
                       " could not be refreshed in full: " + first_->Text(),
                   "Operation");
  }

 private:
  std::optional<com::Failure> first_;
};

// A property read as a 16-bit value; 0 when it is missing or no number.
int32_t ReadShort(const Graphic& g, const char* name) {
  try {
    const Variant v = g.GetProperty(name);
    return v.IsEmpty() ? 0 : v.ToI2();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0;  // a value that is no number counts as 0
  }
}

// A display switch: nothing when the operation does not carry it, so an operation made
// without the switches keeps the display its engine gave it (reading a missing switch as
// off would hide every toolpath of such a job at its first regeneration).
std::optional<bool> ReadSwitch(const Graphic& g, const char* name) {
  if (g.GetProperty(name).IsEmpty()) return std::nullopt;
  return ReadShort(g, name) != 0;
}

// Closes the update bracket it opened when it goes.
class UpdateBracket {
 public:
  explicit UpdateBracket(Graphic& g) : g_(g), depth_(g.BeginUpdate()) {}
  ~UpdateBracket() { g_.EndUpdate(); }
  UpdateBracket(const UpdateBracket&) = delete;
  UpdateBracket& operator=(const UpdateBracket&) = delete;
  // An update of the graphic was under way before this bracket opened.
  bool Nested() const { return depth_ >= 1; }

 private:
  Graphic& g_;
  int32_t depth_;
};

void SetToolpathPens(Graphic& toolpath, bool highlighted, DisplaySteps& steps) {
  const double target = highlighted ? kHighlightedWidth : kPlainWidth;
  const auto& segments = toolpath.Graphics().All();
  GraphicPtr first;
  for (const auto& s : segments)
    if (!s->Deleted()) {
      first = s;
      break;
    }
  // Only the first segment is read: a regeneration that changes nothing writes nothing.
  if (first && std::fabs(first->PenWidth() - target) <= kWidthTolerance) return;
  // Each segment is its own object, and a long toolpath's lie far apart: the ones a few
  // steps ahead are fetched while this one is rewritten, so that the rewrite does not wait
  // on memory for every segment.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i + kAhead < segments.size()) __builtin_prefetch(segments[i + kAhead].get(), 1);
    const auto& s = segments[i];
    if (s->Deleted()) continue;
    steps([&] {
      s->SetPenWidth(target);
      s->Update();
    });
  }
}

void ShowRemovedMaterial(Graphic& body, bool highlighted, std::optional<bool> shown,
                         DisplaySteps& steps) {
  steps([&] { body.SetProperty("PenColor", Variant(highlighted ? kLightMagenta : kGreen)); });
  steps([&] { body.SetProperty("PenWidth", Variant(int16_t{0})); });
  if (shown) {
    steps([&] { body.SetVisible(*shown); });
    steps([&] { body.SetLayer(*shown ? camprops::OperationsLayer2() : camprops::Hide3DBodiesLayer()); });
  }
  steps([&] { body.Redraw(); });
}

// The contours of the store's operation whose graphic is this one (bound by the graphic's
// own ID, then matched by the graphic itself); null when the store does not list it or it
// has no contours.
std::shared_ptr<host::GraphicSet> ContoursOf(jobstore::NcJobStore& store, const GraphicPtr& op) {
  auto bs = store.GetBlockSetByID(op->ID());
  return bs && bs->GetGraphic() == op ? bs->ContourGraphics() : nullptr;
}

std::string JoinedSources(const Graphic& contour) {
  const Variant v = contour.GetProperty(kJoinedSources);
  return v.IsString() ? v.StringRef() : std::string();  // no text: not joined
}

// Ties one contour to each source it lists and misses a tie to; false when it is not
// joined, or a source is gone, so that it belongs on the contours layer.
bool TieToSources(host::Drawing& d, const GraphicPtr& contour, DisplaySteps& steps) {
  const std::string text = JoinedSources(*contour);
  if (text.empty()) return false;
  std::vector<int32_t> ids;
  int32_t count = 0;
  geometry::ParseIdList(text, ids, count, geometry::FinalRun::Skipped);
  if (count == 0) return false;
  bool allThere = true;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = ids[i];
    steps([&] {
      if (d.TieSets().Item(contour->ID(), id)) return;
      GraphicPtr source = d.GraphicByID(id);
      if (!source) {
        allThere = false;
        return;
      }
      d.TieSets().Add(kJoinTieProgId, contour, source, 0, 0);
    });
  }
  return allThere;
}

}  // namespace

void RetieContours(const GraphicPtr& operation) {
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto d = operation->Drawing();
  auto app = operation->Application();
  // The store answers from the active drawing: an operation of another drawing would be
  // matched against graphics that are not its own.
  if (!d || !app || app->ActiveDrawing() != d) return;
  auto contours = ContoursOf(*store, operation);
  if (!contours) return;
  const std::string hidden = camprops::HideContoursLayer();
  const std::string shown = camprops::ContoursLayer();
  const int32_t n = contours->Count();
  DisplaySteps steps;
  for (int32_t i = 0; i < n; ++i) {
    GraphicPtr c = contours->Item(i);
    // Contours of an operation whose contours are hidden stay as they are, and so do all
    // after the first such one.
    if (c->Layer() == hidden) break;
    steps([&] {
      if (!TieToSources(*d, c, steps)) c->SetLayer(shown);
    });
  }
  contours->Clear();
  steps.Tell(*operation, "contour ties");
}

void RefreshDisplay(Graphic& operation) {
  {
    UpdateBracket bracket(operation);
    if (bracket.Nested()) return;
    const std::optional<bool> showTrajectory = ReadSwitch(operation, key::ShowTrajectory);
    const std::optional<bool> showBody = ReadSwitch(operation, key::ShowBody);
    const bool highlighted = ReadShort(operation, key::CAM_BlockSetActive) == kHighlighted;
    DisplaySteps steps;
    if (GraphicPtr toolpath = operation.Graphics().Find("Trajectory")) {
      steps([&] { SetToolpathPens(*toolpath, highlighted, steps); });
      if (showTrajectory) steps([&] { toolpath->SetVisible(*showTrajectory); });
    }
    if (GraphicPtr body = operation.Graphics().Find("RemovedMaterial"))
      ShowRemovedMaterial(*body, highlighted, showBody, steps);
    steps.Tell(operation, "display");
  }
  ComputeOperationTime(operation);
}

Variant Operation::Regen(const GraphicPtr& grfThis1) {
  if (!grfThis1 || !grfThis1->InDrawing() || grfThis1->Deleted()) return {};
  RetieContours(grfThis1);
  RefreshDisplay(*grfThis1);
  return {};
}

int32_t Operation::GetPropertyInfo(Variant& Names, Variant& Types, Variant& IDs, Variant& Defaults) {
  std::vector<Variant> names, types, ids, defaults;
  for (const auto& row : Declarations()) {
    names.emplace_back(row.name);
    types.emplace_back(row.type);
    ids.emplace_back(row.id);
    defaults.push_back(row.value);
  }
  const auto n = static_cast<int32_t>(names.size());
  Names = Variant(std::move(names));
  Types = Variant(std::move(types));
  IDs = Variant(std::move(ids));
  Defaults = Variant(std::move(defaults));
  return n;
}

int32_t Operation::GetPageInfo(const GraphicPtr&, Variant& StockPages, Variant& Names) {
  Names = Variant(std::vector<Variant>{Variant(kPageCaption), Variant()});
  StockPages = Variant(kStockPages);
  return 1;
}

int32_t Operation::GetWizardInfo(Variant& Names) {
  Names = Variant(std::vector<Variant>{Variant("")});
  return 0;
}

bool Operation::PageControls(const std::shared_ptr<com::Object>&, const GraphicPtr& Graphic, int32_t,
                             bool SaveProperties) {
  return page_ && Graphic && page_->Controls(Graphic, SaveProperties);
}

Variant Operation::PageDone(const std::shared_ptr<com::Object>&, int32_t) {
  if (page_) page_->Done();
  return {};
}

bool Operation::PropertyPages(const std::shared_ptr<com::Object>&, int32_t) {
  return page_ && page_->Show();
}

bool Operation::OnNewGraphic(const GraphicPtr& grfThis1, bool boolCopy) {
  if (boolCopy) return true;
  // The host does not look at the answer: a step that fails raises its cause to whoever
  // adds the operation's graphic.
  grfThis1->Vertices().Add(0, 0, 0, false, false, false, false);
  auto app = grfThis1->Application();
  auto d = app ? app->ActiveDrawing() : nullptr;
  if (!d) return true;  // no drawing open: no selected part to name
  const host::Graphics& all = d->Graphics();
  const int32_t n = all.Count();
  for (int32_t i = 0; i < n; ++i) {
    GraphicPtr g = all.Item(i);
    if (g->TypeName() != kPartType) continue;
    // A part whose flag is no number cannot say whether it is the selected one.
    const Variant flag = g->Properties().Get(key::CAM_PartActive);
    const auto active = com::TryChangeType(flag, com::VarType::I4);
    if (!active)
      throw com::ComError(com::DISP_E_TYPEMISMATCH,
                          "the part \"" + g->Properties().Get(key::CAM_PartName).ToString() +
                              "\" has a " + std::string(key::CAM_PartActive) +
                              " that is no number: " + flag.ToString(),
                          kProgId);
    if (active->ToI4() != 1) continue;
    grfThis1->SetProperty(key::CAM_ParentName, g->Properties().Get(key::CAM_PartName));
    break;
  }
  return true;
}

void RegisterNcOpRegen(std::shared_ptr<OperationPage> page) {
  com::ObjectFactory::Instance().Register(kProgId, "", [page] { return std::make_shared<Operation>(page); });
}

}  // namespace opregen
