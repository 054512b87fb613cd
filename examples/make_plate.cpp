// Writes the example drawing plate.kcd: a millimetre plate job made the way the host
// commands make it, through the job store. Part "Plate" with a 100 x 80 x 20 box stock
// whose top is at Z 0 and whose lower-left corner is the CNC reference point, a tool set
// for a FANUC control with two flat end mills, the G-code unit, and the contours of the
// operations: a 60 x 40 boss centred on the stock and a 24 mm circular pocket in its middle.
#include <cstdio>
#include <iostream>

#include "Application.h"
#include "ComError.h"
#include "Drawing.h"
#include "ExampleJob.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

Variant I(int32_t v) {
  return Variant(v);
}

void AddPart(jobstore::NcJobStore& store) {
  examples::AddMachinePart(store, {"Plate", "Aluminium", 0.0, 0.0, 100.0, 80.0, -20.0, 2.0, 20.0});
}

void AddToolSet(jobstore::NcJobStore& store) {
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  ts->SetPropertyByName("CAM_CNCControlKind", I(0));
  struct ToolSpec {
    int32_t number;
    double diameter;
    int32_t speed;
    double feed, plungeFeed;
  };
  for (const ToolSpec& t :
       {ToolSpec{1, 10.0, 6000, 600.0, 200.0}, ToolSpec{2, 6.0, 8000, 400.0, 150.0}}) {
    auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(t.number);
    tool->SetPropByName(
        "Name", Variant("D" + std::to_string(static_cast<int>(t.diameter)) + " flat end mill"));
    tool->SetPropByName("CAM_ToolType", Variant("Mill"));
    tool->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
    tool->SetPropByName("Diameter", Variant(t.diameter));
    tool->SetPropByName("Measure", Variant("mm"));
    tool->SetPropByName("Speed", I(t.speed));
    tool->SetPropByName("Feed", Variant(t.feed));
    tool->SetPropByName("CAM_ToolSecondFeed", Variant(t.plungeFeed));
    tool->SetPropByName(
        "Comment", Variant("D" + std::to_string(static_cast<int>(t.diameter)) + " FLAT END MILL"));
    ts->AddTool(tool);
  }
  store.AddToolSet(ts);
  examples::SetProgramOptions(store, "PLATE EXAMPLE", 1000);
}

// Adds an operation the way the host command does: the engine's parameters one by one, a
// block set for the picked contours, the Do method, then the store's insertion and its
// operation count.
void AddOperation(jobstore::NcJobStore& store, engines::OperationEngine& engine,
                  const std::shared_ptr<host::Drawing>& d,
                  const std::vector<host::GraphicPtr>& contours,
                  const std::vector<std::pair<const char*, Variant>>& parameters,
                  bool (*doIt)(engines::OperationEngine&, jobstore::CAMBlockSet&)) {
  for (const auto& [name, value] : parameters)
    if (!engine.SetParameter(name, value))
      throw com::ComError(com::E_FAIL, std::string("parameter ") + name + " was refused", "");
  auto set = d->CreateGraphicSet();
  for (const auto& g : contours) set->AddGraphic(g);
  auto bs = engine.CreateBlockSet(*set);
  if (!bs) throw com::ComError(com::E_FAIL, "no block set for " + contours.front()->Name(), "");
  bs->SetPropertyByName("ToolNumber", parameters.front().second);
  if (!doIt(engine, *bs))
    throw com::ComError(com::E_FAIL, "the operation on " + contours.front()->Name() + " failed",
                        "");
  auto previous = store.GetSelectedBlockSet();
  const int32_t count = store.GetPropertyByName("CAM_OperationsCount").IsEmpty()
                            ? 1
                            : store.GetPropertyByName("CAM_OperationsCount").ToI4() + 1;
  if (!store.InsertBlockSet(bs))
    throw com::ComError(com::E_FAIL, "the operation could not be inserted", "");
  store.SetPropertyByName("CAM_OperationsCount", I(count));
  bs->SetPropertyByName("OperationNumber", I(count));
  if (previous) store.SelectBlockSetByID(previous->ID(), false);
  store.SelectBlockSetByID(bs->ID(), true);
}

// The 24 parameters of an area-milling operation, in the order the command sets them.
struct AreaMilling {
  int32_t tool;
  double diameter, finalZ, depthPerPass, stepover, speed, feed, plungeFeed;
  const char* boundary;
};

std::vector<std::pair<const char*, Variant>> Parameters(const AreaMilling& a) {
  return {{"ToolNumber", I(a.tool)},
          {"Diameter", Variant(a.diameter)},
          {"RapidZPlane", Variant(20.0)},
          {"ClearPlaneHeight", Variant(2.0)},
          {"MaterialZTop", Variant(0.0)},
          {"FinalZDepth", Variant(a.finalZ)},
          {"Speed", Variant(a.speed)},
          {"Feed", Variant(a.feed)},
          {"CAM_SpeedFactor", Variant(1.0)},
          {"CAM_FeedFactor", Variant(1.0)},
          {"CAM_MillDepthOnPass", Variant(a.depthPerPass)},
          {"CAM_MillFinishThickness", Variant(0.0)},
          {"CAM_MillFinishFinishPassCut", Variant(int16_t{1})},
          {"CAM_MillOffsetAmount", Variant(a.stepover)},
          {"CAM_ToolSecondFeed", Variant(a.plungeFeed)},
          {"CAM_MillZFeedFactor", Variant(1.0)},
          {"CAM_MillFinishFeed", Variant(a.feed)},
          {"CAM_MillFinishSpeed", Variant(a.speed)},
          {"CAM_MillTrajectoryType", Variant("Spiral")},
          {"CAM_MillEntryMethod", Variant("Plunge")},
          {"CAM_MillCutDirection", Variant("Climb Milling")},
          {"CAM_MillFinishPass", Variant("Return To Start")},
          {"CAM_MillBoundaryType", Variant(a.boundary)},
          {"CAM_MillLineLineFillet", Variant(int16_t{1})}};
}

// Side milling with T1 around the boss, from Z 0 to Z -5 in two depth passes: the stock
// outline is the outer contour, the boss an island in it.
void AddSideMilling(jobstore::NcJobStore& store, const std::shared_ptr<host::Drawing>& d,
                    const host::GraphicPtr& stock, const host::GraphicPtr& boss) {
  auto engine = Create<sidemill::MillSide>(sidemill::kProgId);
  AddOperation(store, *engine, d, {stock, boss},
               Parameters({1, 10.0, -5.0, 2.5, 4.0, 6000.0, 600.0, 200.0, "Side"}),
               [](engines::OperationEngine& e, jobstore::CAMBlockSet& bs) {
                 return static_cast<sidemill::MillSide&>(e).DoMillSide(bs);
               });
}

// Pocket milling with T2 of the circular pocket, from Z 0 to Z -4 in two depth passes.
void AddPocketMilling(jobstore::NcJobStore& store, const std::shared_ptr<host::Drawing>& d,
                      const host::GraphicPtr& pocket) {
  auto engine = Create<pocketmill::MillPocket>(pocketmill::kProgId);
  AddOperation(store, *engine, d, {pocket},
               Parameters({2, 6.0, -4.0, 2.0, 2.5, 8000.0, 400.0, 150.0, "Pocket"}),
               [](engines::OperationEngine& e, jobstore::CAMBlockSet& bs) {
                 return static_cast<pocketmill::MillPocket&>(e).DoMillPocket(bs);
               });
}

}  // namespace

int main(int argc, char** argv) {
  return examples::BuildExample(
      argc, argv, "make-example-plate",
      [] {
        sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
        pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
      },
      [](const std::shared_ptr<host::Drawing>& d) {
        examples::UseLayer(*d, "Plate");

        // The stock outline: the outer contour of the side milling, whose open sides the tool
        // may run over.
        auto stock = examples::Polyline(*d, "Stock", {{0, 0}, {100, 0}, {100, 80}, {0, 80}}, true);
        // The boss outline, 60 x 40 about the stock's centre (50, 40), counter-clockwise.
        auto boss = examples::Polyline(*d, "Boss", {{20, 20}, {80, 20}, {80, 60}, {20, 60}}, true);
        // The pocket, a circle of diameter 24 in the middle of the boss.
        auto pocket = d->Graphics().AddCircle(50, 40, 0, 62, 40, 0);
        pocket->SetName("Pocket");

        auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
        AddPart(*store);
        AddToolSet(*store);
        AddSideMilling(*store, d, stock, boss);
        AddPocketMilling(*store, d, pocket);
      });
}
