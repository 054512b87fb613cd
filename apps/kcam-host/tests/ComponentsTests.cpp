// kcam-host registers, before its window opens, every class its commands, its palette and
// regeneration create by name: without the engines a regeneration or an applied G-code
// edit in the running program could make no operation at all.
#include <gtest/gtest.h>

#include <string>

#include "Components.h"
#include "ObjectFactory.h"

namespace {

TEST(KcamHostComponents, EveryClassTheJobCreatesByNameIsThere) {
  kcamhost::RegisterComponents();
  const char* classes[] = {"NcJobStore.NcJobStoreImpl",
                           "CAM.GCGenerator.1",
                           "NcGeometry.CAMContours",
                           "NcSideMill.MillSide",
                           "NcPocketMill.MillPocket",
                           "NcThreadMill.MillThread",
                           "NcChainMill.MillChain",
                           "NcMilling.Mill",
                           "NcTextMill.MillText",
                           "NcDrilling.Drill",
                           "NcTapping.Tap",
                           "NcBoring.Bore",
                           "NcTapHead.TapHead",
                           "NcToolMove.ToolMove",
                           "NcTurning.Turning",
                           "NcGrooving.Groove",
                           "NcPartingOff.LathePartOff",
                           "NcLatheDrilling.LatheDrill",
                           "NcLatheThreading.LatheThread",
                           "CAMContoursTie.clsCAMBSetTie",
                           "CAMBSetTie.clsCAMBSetTie",
                           "NcSideMillCmd.WFSideTool",
                           "NcPocketMillCmd.WFPocketTool",
                           "NcMillingCmd.WFMillingTool",
                           "NcTextMillCmd.WFMillTextTool"};
  for (const char* name : classes) {
    SCOPED_TRACE(name);
    EXPECT_NE(com::ObjectFactory::Instance().Create(name), nullptr);
  }
}

}  // namespace
