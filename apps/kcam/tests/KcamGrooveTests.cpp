// A grooving job made through the store and the grooving engine, saved, and written by
// `kcam gcode --control FANUC-LATHE`: the approach and the first plunge in pecks.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "Application.h"
#include "Groove.h"
#include "KcamRun.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;
using namespace kcamtest;

// Makes one grooving operation with the real engine, saves it, and checks the pecks in the lathe
// program that the kcam command writes from the file. SaveGroove sets up the tool set, the output
// options and the part before the engine makes the block set, then stores the block set, computes
// its toolpath and saves the drawing. The test runs kcam on that file and compares a run of
// consecutive program lines.
template <class T>
std::shared_ptr<T> Make(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// The blank (0,0)-(100,25), a blade 4 wide of corner radius 0.4 and the external groove
// (40,32)-(40,20)-(50,20)-(50,32), 2 deep per peck and 0.2 to finish.
fs::path SaveGroove() {
  jobstore::RegisterNcJobStore();
  grooving::RegisterNcGrooving(com::ObjectFactory::Instance());
  auto d = host::Application::Instance()->NewDrawing();
  d->Properties().Set("$LUNITSYS", int16_t{2});
  d->Properties().Set("LinearUnitName", "mm");
  auto store = Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto tools = Make<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  tools->SetPropertyByName("CAM_CNCControl", Variant("FANUC-LATHE"));
  auto tool = Make<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  for (auto [key, value] : {std::pair{"CAM_ToolType", Variant("Lathe")},
                            {"CAM_ToolSubType", Variant("Groove")},
                            {"Measure", Variant("mm")},
                            {"CAM_ToolWidth", Variant(4.0)},
                            {"CAM_ToolCornerRadius", Variant(0.4)}})
    tool->SetPropByName(key, value);
  tools->AddTool(tool);
  store->AddToolSet(tools);
  store->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  store->SetPropertyByName("CAM_UnitsSystem", Variant(int32_t{2}));
  // Modal output: a word is written only when it changes.
  auto unit = store->GetGCodeUnit();
  unit->SetPropertyByName("CAM_GCodeCoordValues", Variant(int32_t{0}));
  unit->SetPropertyByName("CAM_GCodeOutput", Variant(int32_t{1}));
  unit->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));
  unit->SetPropertyByName("CAM_GCodeGCodes", Variant(int32_t{1}));
  auto part = Make<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", Variant("Shaft"));
  part->SetPropertyByName("CAM_PartBlankBodyLength", Variant(100.0));
  // The width is the bar's diameter, so the blank reaches radius 25.
  part->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(50.0));
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);
  auto contour = d->Graphics().Add("WFW50Polyline");
  contour->SetName("WorkContour");
  auto& v = contour->Vertices();
  // The profile starts and ends at radius 32, outside the blank's 25, and its floor lies at radius
  // 20: the groove is open at the top and cuts 5 into the bar.
  v.Add(40, 32, 0, false);
  v.Add(40, 20, 0);
  v.Add(50, 20, 0);
  v.Add(50, 32, 0);
  auto engine = Make<grooving::Groove>(grooving::kProgId);
  engine->SetParameter("CAM_TurningDepthOnPass", Variant(2.0));
  engine->SetParameter("CAM_TurningFinishThickness", Variant(0.2));
  auto set = d->CreateGraphicSet();
  set->AddGraphic(contour);
  auto bs = engine->CreateBlockSet(*set);
  EXPECT_TRUE(bs && store->InsertBlockSet(bs));
  EXPECT_TRUE(engine->DoGroove(*bs));
  store->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
  // Set after the block set was stored, so bs must still be the stored operation for the number to
  // reach the file.
  bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
  const fs::path file = Scratch() / "groove.kcd";
  d->Save(file.string());
  host::Application::Instance()->CloseDrawing(d);
  return file;
}

TEST(KcamGroove, FanucLatheProgramPlungesTheGrooveInPecks) {
  const fs::path file = SaveGroove();
  Result r = Kcam("gcode " + Quote(file) + " --control FANUC-LATHE");
  ASSERT_EQ(r.status, 0) << r.err;
  static const std::regex numbers(R"((^|\n)N\d+ )");
  // The expected text has bare line feeds and no N words, so both are stripped first; "$1" puts
  // back the line break that the pattern consumed.
  std::string plain = r.out;
  plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
  plain = std::regex_replace(plain, numbers, "$1");
  // X is a diameter. The floor radius 20 plus 0.2 finish and 0.4 corner radius gives 20.6, hence
  // X41.2, and the wall gives Z40.6 the same way. From X54, radius 27, that is 6.4 of depth: at
  // most 2 per peck makes four equal pecks of 1.6, so X falls by 3.2 each time. After each of the
  // first three pecks the blade backs off by 2 on the radius, as from X50.8 to X54.8.
  EXPECT_NE(plain.find("Z40.6\nX54.\nG01 X50.8\nG00 X54.8\nG01 X47.6\nG00 X51.6\nG01 X44.4\n"
                       "G00 X48.4\nG01 X41.2\nG00 X54.\n"),
            std::string::npos)
      << plain;
}

}  // namespace
