/*
 * Builds the drawing, store, part and tools that engine tests work on, and reads trajectories back
 * for comparison. NewMillJob and NewLatheJob assemble a whole job from the smaller helpers, which
 * tests can also call one by one. The helpers that insert an object go on with the one the store
 * or tool set gives back. The application and the object factory are shared instances, so open
 * drawings outlast a job until CloseDrawings is called.
 */
#include "EngineJob.h"

#include "HostBuilders.h"
#include "ObjectFactory.h"

namespace testsupport {

using com::Variant;

namespace {

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

}  // namespace

std::shared_ptr<host::Drawing> NewMillimetreDrawing(host::Application& app) {
  auto d = app.NewDrawing();
  d->Properties().Set("LinearUnitName", Variant("mm"));
  return d;
}

std::shared_ptr<jobstore::NcJobStore> NewStore() {
  return Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
}

// The values are set before the part goes into the store. From then on the part returned by
// InsertPart is used, and its ID selects it, so callers receive the current part.
jobstore::CAMPartPtr InsertPart(jobstore::NcJobStore& store, const Values& values) {
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  for (const auto& [name, value] : values) part->SetPropertyByName(name, value);
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
  return part;
}

// The control kind and unit system belong to the store, not the part, and are set before the part
// is inserted.
jobstore::CAMPartPtr InsertShaftPart(jobstore::NcJobStore& store) {
  store.SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  store.SetPropertyByName("CAM_UnitsSystem", Variant(int32_t{2}));
  return InsertPart(store, {{"CAM_PartName", Variant("Shaft")},
                            {"CAM_PartBlankBodyLength", Variant(100.0)},
                            {"CAM_PartBlankBodyWidth", Variant(50.0)}});
}

jobstore::CAMToolSetPtr InsertToolSet(jobstore::NcJobStore& store) {
  auto toolSet = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  toolSet->Init();
  store.AddToolSet(toolSet);
  return store.GetToolSet();
}

// The tool is looked up again by position after it is added, so the result is what the tool set
// holds there.
jobstore::CAMToolPtr AddTool(jobstore::CAMToolSet& toolSet, int32_t position,
                             const Values& values) {
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(position);
  for (const auto& [name, value] : values) tool->SetPropByName(name, value);
  toolSet.AddTool(tool);
  return toolSet.GetToolByPosition(position);
}

jobstore::CAMToolPtr AddSizedTool(jobstore::CAMToolSet& toolSet, int32_t position,
                                  const char* subType, double diameter, const char* measure) {
  // The name follows from the position: position 3 gives "T3".
  return AddTool(toolSet, position,
                 {{"Name", Variant(std::string("T") + std::to_string(position))},
                  {"CAM_ToolSubType", Variant(subType)},
                  {"Diameter", Variant(diameter)},
                  {"Measure", Variant(measure)}});
}

std::shared_ptr<host::GraphicSet> SetOf(host::Drawing& d,
                                        const std::vector<host::GraphicPtr>& graphics) {
  auto set = d.CreateGraphicSet();
  for (const auto& g : graphics) set->AddGraphic(g);
  return set;
}

void SetGoldenProgramOptions(jobstore::NcJobStore& store, const char* comment) {
  auto unit = store.GetGCodeUnit();
  // Every option listed is set outright, so none of them depends on what the unit held before;
  // only the comment differs between callers.
  const std::pair<const char*, Variant> options[] = {
      {"CAM_GCodeUnitsSystem", Variant(int32_t{1})},
      {"CAM_GCodeCoordValues", Variant(int32_t{0})},
      {"CAM_GCodeSpacing", Variant(int32_t{1})},
      {"CAM_GCodeOutput", Variant(int32_t{1})},
      {"CAM_GCodeGCodes", Variant(int32_t{1})},
      {"CAM_GCodeComment", Variant(int32_t{1})},
      {"CAM_GCodeNumeration", Variant(int32_t{10})},
      {"CAM_GProgNumber", Variant(int32_t{1234})},
      {"CAM_GProgComments", Variant(comment)},
      {"CAM_SeqProgramBegin", Variant("")},
      {"CAM_SeqProgramEnd", Variant("")}};
  for (const auto& [name, value] : options) unit->SetPropertyByName(name, value);
}

// Index 0 is removed until the count reaches zero. Counting an index upwards would skip entries as
// the later ones move down.
void RemoveOperations(jobstore::NcJobStore& store) {
  while (store.GetBlockSetsCount() > 0) store.RemoveBlockSetByID(store.GetBlockSetByInd(0)->ID());
}

// The block set must already have its graphic. Without a "Trajectory" child the list is empty,
// which a caller can tell from a path only by its size.
std::vector<TrajectoryChild> TrajectoryChildren(jobstore::CAMBlockSet& bs) {
  std::vector<TrajectoryChild> out;
  auto t = bs.GetGraphic()->Graphics().Find("Trajectory");
  if (!t) return out;
  for (int32_t i = 0; i < t->Graphics().Count(); ++i) {
    auto c = t->Graphics().Item(i);
    // Only the first two vertices are read, so each child must have at least those.
    auto a = c->Vertices().Item(0), b = c->Vertices().Item(1);
    out.push_back({{a->X(), a->Y(), a->Z(), b->X(), b->Y(), b->Z()},
                   c->PenColor(),
                   c->GetProperty("Calculated").ToBool()});
  }
  return out;
}

void CloseDrawings(host::Application& app) {
  // Closing takes the drawing out of the list: walk a copy.
  for (auto d : std::vector(app.Drawings())) app.CloseDrawing(d);
}

// Deletes every "PartBlank" child before adding the new body, so repeated calls leave a single
// block. The depth is given as a positive number, and the block's top lies at z = 0.
void ReplaceBlock(jobstore::CAMPart& part, const Block& blank) {
  auto graphic = part.GetGraphic();
  while (auto old = graphic->Graphics().Find("PartBlank")) old->Delete();
  auto body = graphic->Graphics().Add("WFW40EXTRUDE");
  // The same name the loop above searches for, so that the next call finds and replaces this body.
  body->SetName("PartBlank");
  body->Vertices().Add(0, 0, -blank.depth, false);
  body->Vertices().Add(0, 0, 0, false);
  host::testing::AddRectangle(body->Graphics(), blank.x0, blank.y0, blank.x1, blank.y1);
  // AddRectangle takes no height, so the profile is lowered to the bottom afterwards. With depth
  // 20 it moves to z = -20, and the thickness of 20 matches the body's path from -20 up to 0.
  body->Graphics().Item(0)->Move(0, 0, -blank.depth);
  body->SetProperty("Solid", int16_t{1});
  body->SetProperty("Thickness", blank.depth);
}

namespace {

// With a null blank the part keeps whatever blank it was inserted with. The pointer is used only
// during the call, so the caller's block need not outlive it.
Job MillJob(const Block* blank) {
  auto app = host::Application::Instance();
  auto d = NewMillimetreDrawing(*app);
  auto store = NewStore();
  auto part = InsertPart(*store, {{"CAM_PartName", Variant("P1")}});
  if (blank) ReplaceBlock(*part, *blank);
  auto toolSet = InsertToolSet(*store);
  return {app, d, store, toolSet, part};
}

}  // namespace

Job NewMillJob() {
  return MillJob(nullptr);
}

Job NewMillJob(const Block& blank) {
  return MillJob(&blank);
}

// The tool set goes in before the part here, the reverse of MillJob; the returned fields keep the
// same order in both.
Job NewLatheJob() {
  auto app = host::Application::Instance();
  auto d = NewMillimetreDrawing(*app);
  auto store = NewStore();
  auto toolSet = InsertToolSet(*store);
  auto part = InsertShaftPart(*store);
  return {app, d, store, toolSet, part};
}

}  // namespace testsupport
