#pragma once
// What the example builders share: a job made the way the host commands make it, through
// the job store: the part, tools, the program options and operations over picked points.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ComError.h"
#include "Drawing.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"

namespace examples {

using Values = std::vector<std::pair<const char*, com::Variant>>;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// The part "Plate" with a 100 x 50 x 30 blank under Z 0, selected.
inline void AddPart(jobstore::NcJobStore& store) {
  using com::Variant;
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  for (const auto& [name, value] : Values{{"CAM_PartName", Variant("Plate")},
                                          {"CAM_PartBlankBodyLength", Variant(100.0)},
                                          {"CAM_PartBlankBodyWidth", Variant(50.0)},
                                          {"CAM_PartBlankBodyHeight", Variant(-30.0)},
                                          {"MaterialZTop", Variant(0.0)}})
    part->SetPropertyByName(name, value);
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
}

inline void AddTool(jobstore::CAMToolSet& ts, int32_t position, const Values& values) {
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(position);
  for (const auto& [name, value] : values) tool->SetPropByName(name, value);
  ts.AddTool(tool);
}

// The program options of the golden programs: millimetres, numbered by 10, program 1234.
inline void SetProgramOptions(jobstore::NcJobStore& store, const char* comment) {
  using com::Variant;
  auto unit = store.GetGCodeUnit();
  for (const auto& [name, value] : Values{{"CAM_GCodeUnitsSystem", Variant(int32_t{1})},
                                          {"CAM_GCodeCoordValues", Variant(int32_t{0})},
                                          {"CAM_GCodeSpacing", Variant(int32_t{1})},
                                          {"CAM_GCodeOutput", Variant(int32_t{1})},
                                          {"CAM_GCodeGCodes", Variant(int32_t{1})},
                                          {"CAM_GCodeComment", Variant(int32_t{1})},
                                          {"CAM_GCodeNumeration", Variant(int32_t{10})},
                                          {"CAM_GProgNumber", Variant(int32_t{1234})},
                                          {"CAM_GProgComments", Variant(comment)},
                                          {"CAM_SeqProgramBegin", Variant("")},
                                          {"CAM_SeqProgramEnd", Variant("")}})
    unit->SetPropertyByName(name, value);
}

// An operation as the host command makes it: the engine's parameters, a block set for the
// graphics of `set`, its own properties, the Do method, the store's insertion, then its
// name and number.
inline void AddOperationOver(jobstore::NcJobStore& store, engines::OperationEngine& engine,
                             host::GraphicSet& set, const Values& parameters,
                             const Values& blockSetProperties, const char* name) {
  using com::Variant;
  for (const auto& [key, value] : parameters)
    if (!engine.SetParameter(key, value))
      throw com::ComError(com::E_FAIL, std::string("parameter ") + key + " was refused", "");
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
