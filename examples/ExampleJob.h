#pragma once
// What the example builders share: the frame of a builder's main, and a job made the way
// the host commands make it, through the job store: the part, tools, the program options,
// named polylines and operations over picked points or picked contours. Each make_*.cpp
// holds only its geometry and operations.
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"

namespace examples {

using Values = std::vector<std::pair<const char*, com::Variant>>;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// The frame of a builder's main: the usage line, the job store and the builder's engines
// (`registerEngines`) registered, a new millimetre drawing built by `build` and saved to
// the one argument. A failure is named on standard error (exit 1); a wrong call exits 2.
inline int BuildExample(int argc, char** argv, const char* program,
                        const std::function<void()>& registerEngines,
                        const std::function<void(const std::shared_ptr<host::Drawing>&)>& build) {
  if (argc != 2) {
    std::cerr << "usage: " << program << " OUTPUT.kcd\n";
    return 2;
  }
  try {
    jobstore::RegisterNcJobStore();
    registerEngines();
    auto d = host::Application::Instance()->NewDrawing();
    d->Properties().Set("$LUNITSYS", int16_t{2});
    d->Properties().Set("LinearUnitName", "mm");
    build(d);
    d->Save(argv[1]);
  } catch (const com::ComError& e) {
    std::cerr << program << ": " << e.Description() << "\n";
    return 1;
  }
  return 0;
}

// A part of those values (name, blank, top), inserted in the store and selected.
inline void AddPartOf(jobstore::NcJobStore& store, const Values& values) {
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  for (const auto& [name, value] : values) part->SetPropertyByName(name, value);
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
}

// The part of a machine set-up: `name` of `material`, a box stock `length` x `width` x
// `height` (down from its top at Z 0) from (x0, y0), the machine origin at 0, and the
// part's clear and rapid planes.
struct MachinePart {
  const char* name;
  const char* material;
  double x0, y0, length, width, height, clear, rapid;
};
inline void AddMachinePart(jobstore::NcJobStore& store, const MachinePart& p) {
  using com::Variant;
  AddPartOf(store, {{"CAM_PartName", Variant(p.name)},
                    {"CAM_Material", Variant(p.material)},
                    {"CAM_PartBlankBodyType", Variant(int32_t{0})},
                    {"CAM_PartBlankBodyX0", Variant(p.x0)},
                    {"CAM_PartBlankBodyY0", Variant(p.y0)},
                    {"CAM_PartBlankBodyZ0", Variant(0.0)},
                    {"CAM_PartBlankBodyLength", Variant(p.length)},
                    {"CAM_PartBlankBodyWidth", Variant(p.width)},
                    {"CAM_PartBlankBodyHeight", Variant(p.height)},
                    {"CAM_CNC_X0", Variant(0.0)},
                    {"CAM_CNC_Y0", Variant(0.0)},
                    {"CAM_CNC_Z0", Variant(0.0)},
                    {"MaterialZTop", Variant(0.0)},
                    {"ClearPlaneHeight", Variant(p.clear)},
                    {"RapidZPlane", Variant(p.rapid)}});
}

// The part "Plate" with a 100 x 50 x 30 blank under Z 0, selected.
inline void AddPart(jobstore::NcJobStore& store) {
  using com::Variant;
  AddPartOf(store, {{"CAM_PartName", Variant("Plate")},
                    {"CAM_PartBlankBodyLength", Variant(100.0)},
                    {"CAM_PartBlankBodyWidth", Variant(50.0)},
                    {"CAM_PartBlankBodyHeight", Variant(-30.0)},
                    {"MaterialZTop", Variant(0.0)}});
}

inline void AddTool(jobstore::CAMToolSet& ts, int32_t position, const Values& values) {
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(position);
  for (const auto& [name, value] : values) tool->SetPropByName(name, value);
  ts.AddTool(tool);
}

// The program options of the golden programs: millimetres, numbered by 10, program
// `number` (1234 unless given) with its comment.
inline void SetProgramOptions(jobstore::NcJobStore& store, const char* comment,
                              int32_t number = 1234) {
  using com::Variant;
  auto unit = store.GetGCodeUnit();
  for (const auto& [name, value] : Values{{"CAM_GCodeUnitsSystem", Variant(int32_t{1})},
                                          {"CAM_GCodeCoordValues", Variant(int32_t{0})},
                                          {"CAM_GCodeSpacing", Variant(int32_t{1})},
                                          {"CAM_GCodeOutput", Variant(int32_t{1})},
                                          {"CAM_GCodeGCodes", Variant(int32_t{1})},
                                          {"CAM_GCodeComment", Variant(int32_t{1})},
                                          {"CAM_GCodeNumeration", Variant(int32_t{10})},
                                          {"CAM_GProgNumber", Variant(number)},
                                          {"CAM_GProgComments", Variant(comment)},
                                          {"CAM_SeqProgramBegin", Variant("")},
                                          {"CAM_SeqProgramEnd", Variant("")}})
    unit->SetPropertyByName(name, value);
}

// The G-code unit's values, in the order given.
inline void SetUnitValues(jobstore::NcJobStore& store, const Values& values) {
  auto unit = store.GetGCodeUnit();
  for (const auto& [name, value] : values) unit->SetPropertyByName(name, value);
}

// A tool set for the control holding a tool of those values at each position, added to
// the store.
inline void AddToolSetOf(jobstore::NcJobStore& store, const char* control,
                         const std::vector<std::pair<int32_t, Values>>& tools) {
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", com::Variant(control));
  for (const auto& [position, values] : tools) AddTool(*ts, position, values);
  store.AddToolSet(ts);
}

// The box stock of a milling example: the part `name`, `length` x `width` x `height` (down
// from its top at Z 0) from (x0, y0).
struct BoxPart {
  const char* name;
  double x0, y0, length, width, height;
};
inline void AddBoxPart(jobstore::NcJobStore& store, const BoxPart& p) {
  using com::Variant;
  AddPartOf(store, {{"CAM_PartName", Variant(p.name)},
                    {"CAM_PartBlankBodyType", Variant(int32_t{0})},
                    {"CAM_PartBlankBodyX0", Variant(p.x0)},
                    {"CAM_PartBlankBodyY0", Variant(p.y0)},
                    {"CAM_PartBlankBodyZ0", Variant(0.0)},
                    {"CAM_PartBlankBodyLength", Variant(p.length)},
                    {"CAM_PartBlankBodyWidth", Variant(p.width)},
                    {"CAM_PartBlankBodyHeight", Variant(p.height)},
                    {"MaterialZTop", Variant(0.0)}});
}

// The one end mill T1 of a milling example's FANUC tool set, in millimetres.
struct EndMill {
  const char* name;
  const char* subType;
  double diameter;
  int32_t speed;
  double feed, secondFeed;
  const char* comment;
};
// The tool set of that end mill, and the program's number and comment (millimetres,
// numbered by 10).
inline void AddEndMillJob(jobstore::NcJobStore& store, const EndMill& m, int32_t program,
                          const char* comments) {
  using com::Variant;
  AddToolSetOf(store, "FANUC",
               {{1,
                 {{"Name", Variant(m.name)},
                  {"CAM_ToolType", Variant("Mill")},
                  {"CAM_ToolSubType", Variant(m.subType)},
                  {"Diameter", Variant(m.diameter)},
                  {"Measure", Variant("mm")},
                  {"Speed", Variant(m.speed)},
                  {"Feed", Variant(m.feed)},
                  {"CAM_ToolSecondFeed", Variant(m.secondFeed)},
                  {"Comment", Variant(m.comment)}}}});
  SetUnitValues(store, {{"CAM_GCodeUnitsSystem", Variant(int32_t{1})},
                        {"CAM_GCodeNumeration", Variant(int32_t{10})},
                        {"CAM_GProgNumber", Variant(program)},
                        {"CAM_GProgComments", Variant(comments)}});
}

// Model space, with the layer `name` made and active.
inline void UseLayer(host::Drawing& d, const char* name) {
  d.Properties().Set("TileMode", int16_t{1});
  d.Layers().Add(name, true, true);
  d.SetActiveLayer(name);
}

// A named polyline through the points in the XY plane, closed when asked.
inline host::GraphicPtr Polyline(host::Drawing& d, const char* name,
                                 std::initializer_list<std::pair<double, double>> points,
                                 bool closed) {
  auto g = d.Graphics().Add("WFW50Polyline");
  g->SetName(name);
  bool first = true;
  for (const auto& [x, y] : points) {
    g->Vertices().Add(x, y, 0, !first);
    first = false;
  }
  if (closed) g->Vertices().Close();
  return g;
}

// The engine's parameters, one by one; a refused one throws, naming it.
inline void SetEngineParameters(engines::OperationEngine& engine, const Values& parameters) {
  for (const auto& [key, value] : parameters)
    if (!engine.SetParameter(key, value))
      throw com::ComError(com::E_FAIL, std::string("parameter ") + key + " was refused", "");
}

// An operation as a contour command makes it: the engine's parameters, the block set of the
// picked contours in pick order, the command's run (`run`), then the store's insertion and
// the operation's number. `what` names the contours in a failure.
inline jobstore::CAMBlockSetPtr AddContourOperation(
    jobstore::NcJobStore& store, engines::OperationEngine& engine, host::Drawing& d,
    std::initializer_list<host::GraphicPtr> contours, const Values& parameters,
    const std::function<bool(jobstore::CAMBlockSet&)>& run, const std::string& what) {
  using com::Variant;
  SetEngineParameters(engine, parameters);
  auto set = d.CreateGraphicSet();
  for (const auto& c : contours) set->AddGraphic(c);
  auto bs = engine.CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, "no block set for " + what, "");
  if (!run(*bs)) throw com::ComError(com::E_FAIL, "the operation on " + what + " failed", "");
  const Variant count = store.GetPropertyByName("CAM_OperationsCount");
  const int32_t number = count.IsEmpty() ? 1 : count.ToI4() + 1;
  if (!store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, "the operation could not be inserted", "");
  store.SetPropertyByName("CAM_OperationsCount", Variant(number));
  bs->SetPropertyByName("OperationNumber", Variant(number));
  return bs;
}

// An operation as the host command makes it: the engine's parameters, a block set for the
// graphics of `set`, its own properties, the Do method, the store's insertion, then its
// name and number.
inline void AddOperationOver(jobstore::NcJobStore& store, engines::OperationEngine& engine,
                             host::GraphicSet& set, const Values& parameters,
                             const Values& blockSetProperties, const char* name) {
  using com::Variant;
  SetEngineParameters(engine, parameters);
  auto bs = engine.CreateBlockSet(set);
  if (bs)
    for (const auto& [key, value] : blockSetProperties) bs->SetPropertyByName(key, value);
  if (!bs || !engine.Do(*bs) || !store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, std::string("the operation ") + name + " failed", "");
  const int32_t count = store.GetPropertyByName("CAM_OperationsCount").IsEmpty()
                            ? 1
                            : store.GetPropertyByName("CAM_OperationsCount").ToI4() + 1;
  store.SetPropertyByName("CAM_OperationsCount", Variant(count));
  bs->SetPropertyByName("OperationGroupName", Variant(name));
  bs->SetPropertyByName("OperationNumber", Variant(count));
}

// An operation over picked points.
inline void AddOperation(jobstore::NcJobStore& store, engines::OperationEngine& engine,
                         host::Drawing& d, const std::vector<std::pair<double, double>>& points,
                         const Values& parameters, const char* name) {
  auto set = d.CreateGraphicSet();
  for (const auto& [x, y] : points) set->AddGraphic(d.Graphics().AddPoint(x, y, 0));
  AddOperationOver(store, engine, *set, parameters, {}, name);
}

// An operation over graphics already in the drawing (contours a command made); the block
// set takes the "ToolNumber" of the parameters, as the operation commands give it.
inline void AddOperation(jobstore::NcJobStore& store, engines::OperationEngine& engine,
                         host::Drawing& d, const std::vector<host::GraphicPtr>& graphics,
                         const Values& parameters, const char* name) {
  auto set = d.CreateGraphicSet();
  for (const auto& g : graphics) set->AddGraphic(g);
  Values own;
  for (const auto& [key, value] : parameters)
    if (std::string_view(key) == "ToolNumber") own.emplace_back(key, value);
  AddOperationOver(store, engine, *set, parameters, own, name);
}

}  // namespace examples
