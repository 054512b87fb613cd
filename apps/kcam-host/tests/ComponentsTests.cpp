// kcam-host registers, before its window opens, every class its commands, its palette and
// regeneration create by name: without the engines a regeneration or an applied G-code
// edit in the running program could make no operation at all.
#include <gtest/gtest.h>

#include <string>

#include "Components.h"
#include "HostTool.h"
#include "ObjectFactory.h"

namespace {

// Both tests fill the process-wide object factory through RegisterComponents and then ask it for
// objects by name, so a name counts as present only if an object really comes back. The first test
// goes no further than creation, while the second casts the object to the host's tool interface
// and reads back the menu data it reports. Each test registers for itself and can therefore run
// alone; when both run in one process, registration happens twice and has to tolerate that.
TEST(KcamHostComponents, EveryClassTheJobCreatesByNameIsThere) {
  kcamhost::RegisterComponents();
  // The whole string is the key, prefix included: CAMContoursTie.clsCAMBSetTie and
  // CAMBSetTie.clsCAMBSetTie are two entries, and both must resolve.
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
                           "NcEntryTie.clsEntryPointTie",
                           "CAM.Operation",
                           "NcJoinTie.JoinContourTie",
                           "CAMContoursTie.clsSideTie",
                           "NcSideMillCmd.WFSideTool",
                           "NcLatheDrillCmd.WFLatheDrillTool",
                           "NcPartOffCmd.WFPartOffTool",
                           "NcLatheThreadCmd.WFLatheThreadTool",
                           "NcDrillingCmd.WFDrillingTool",
                           "NcThreadMillCmd.WFThreadTool",
                           "NcTapHeadCmd.WFTappingHeadTool",
                           "NcTappingCmd.WFTappingTool",
                           "NcToolMoveCmd.WFToolMoveTool",
                           "CAMContour.InOutPath",
                           "NcLatheProfileEditCmd.WFTool",
                           "NcLatheProfileCmd.WFTool",
                           "NcChainMillCmd.WFOffsetTool",
                           "NcGroovingCmd.WFGrooveTool",
                           "NcTurningCmd.WFTurningTool",
                           "NcContourPickCmd.ByPickPoint",
                           "CAMContour.Direction",
                           "NcCutSim.Simulator",
                           "NcArrayCopyCmd.WFOffsetCopyTool",
                           "NcPocketMillCmd.WFPocketTool",
                           "NcMillingCmd.WFMillingTool",
                           "NcTextMillCmd.WFMillTextTool"};
  for (const char* name : classes) {
    // The failure text of the check below shows the expression, not the name it was tried with;
    // the trace adds it.
    SCOPED_TRACE(name);
    // A non-fatal check, so one run reports all the missing classes instead of stopping at the
    // first.
    EXPECT_NE(com::ObjectFactory::Instance().Create(name), nullptr);
  }
}

// The four hole commands' and the offset copy's menu entries: path, caption, group and
// order, the start prompt, the help topic with its leading blank, and the description.
struct HoleEntry {
  const char* progId;
  // Levels are separated by a bar, and the last one repeats the caption, ampersand included.
  const char* path;
  const char* caption;
  // Not unique: drilling and offset copying both use 200.
  int32_t order;
  // Compared twice, as the prompt and as the tip.
  const char* prompt;
  const char* help;
  const char* description;
};

TEST(KcamHostComponents, TheHoleAndOffsetCopyCommandsRegisterTheirMenuEntries) {
  kcamhost::RegisterComponents();
  const HoleEntry entries[] = {
      {"NcThreadMillCmd.WFThreadTool", "&CAM|&Functions|Th&read Milling", "Th&read Milling", 300,
       "Start Thread Milling function", " 1009", "CAM MillThread Tool"},
      {"NcTapHeadCmd.WFTappingHeadTool", "&CAM|&Functions|Tapping &Head", "Tapping &Head", 400,
       "Start Tapping Head function", " 1048", "CAM Boring Tool"},
      {"NcDrillingCmd.WFDrillingTool", "&CAM|&Functions|&Drilling", "&Drilling", 200, "Start Drilling function",
       " 1019", "CAM Drilling Tool"},
      {"NcTappingCmd.WFTappingTool", "&CAM|&Functions|&Tapping", "&Tapping", 500, "Start Tapping function", " 1048",
       "CAM Tapping Tool"},
      {"NcArrayCopyCmd.WFOffsetCopyTool", "&CAM|&Functions|Offset Co&pying", "Offset Co&pying", 200,
       "Start Offset Copying function", " 1008", "CAM Offset Copy Tool"},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.progId);
    // The cast gives null both when nothing was created and when the object is no IHostTool, so
    // the assertion below covers both cases.
    auto tool = std::dynamic_pointer_cast<host::IHostTool>(com::ObjectFactory::Instance().Create(e.progId));
    // Fatal because the pointer is dereferenced next; a failure here also leaves the remaining
    // entries unchecked.
    ASSERT_NE(tool, nullptr);
    // Declared inside the loop so that no values of the previous tool can satisfy the checks of
    // this one.
    com::Variant names, captions, prompts, tips, enabled, updates;
    EXPECT_EQ(tool->GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
    EXPECT_EQ(names.At(0).ToString(), e.path);
    // Row 0 holds caption, group and order in columns 0 to 2; for drilling that is "&Drilling",
    // "CAM Functions" and 200.
    EXPECT_EQ(captions.At(0, 0).ToString(), e.caption);
    // The group is the same for all the entries, hence a literal here and no field in HoleEntry.
    EXPECT_EQ(captions.At(0, 1).ToString(), "CAM Functions");
    EXPECT_EQ(captions.At(0, 2).ToI4(), e.order);
    EXPECT_EQ(prompts.At(0, 0).ToString(), e.prompt);
    EXPECT_EQ(prompts.At(0, 1).ToString(), e.help);
    EXPECT_EQ(tips.At(0).ToString(), e.prompt);
    EXPECT_TRUE(enabled.At(0).ToBool());
    EXPECT_TRUE(updates.At(0).ToBool());
    EXPECT_EQ(tool->Description(), e.description);
  }
}

}  // namespace
