/*
 * Fills the process-wide registries in two stages, each a flat run of calls into the registration
 * function of one module. The split follows what a registration needs: commands and the objects
 * created by class id go in without a window, while forms and window services wait until one
 * exists. main runs the first stage before it constructs HostWindow and the second between that
 * and LoadTools, so both sets are registered when the tools are loaded. Neither function catches
 * anything, so an exception from one call skips the calls after it.
 */
#include "Components.h"

#include "ByChain.h"
#include "GroovingCmd.h"
#include "HostWindowServices.h"
#include "ByPickPoint.h"
#include "Direction.h"
#include "OffsetCopyCmd.h"

#include "ChainMillCmd.h"
#include "CncSetupHostTool.h"
#include "DrillingCmd.h"
#include "JobCommands.h"
#include "LatheDrillCmd.h"
#include "LatheThreadCmd.h"
#include "NcCutSimUi.h"
#include "MillingCmd.h"
#include "NcFeedCalc.h"
#include "NcLinkUtilObj.h"
#include "NcProgramFilesObj.h"
#include "NcOpDialogs.h"
#include "NcPanelApp.h"
#include "NcToolDbObj.h"
#include "OperationDialog.h"
#include "InitOffset.h"
#include "InOutPath.h"
#include "LatheProfile.h"
#include "LatheProfileEdit.h"
#include "LeadForms.h"
#include "OffsetForms.h"
#include "PartOffCmd.h"
#include "PocketMillCmd.h"
#include "Polyline.h"
#include "SegmentPanelDialog.h"
#include "SelToolDlg.h"
#include "SideMillCmd.h"
#include "TapForms.h"
#include "TapHeadCmd.h"
#include "TappingCmd.h"
#include "ThreadMillCmd.h"
#include "ToolMoveCmd.h"
#include "TapHeadForms.h"
#include "TurningCmd.h"
#include "TextMillCmd.h"

namespace kcamhost {

void RegisterComponents() {
  ncsetup::RegisterNcMachineSetup();
  opdialogs::RegisterNcOpDialogs();
  ncpanel::RegisterNcPanel();
  kcamjob::RegisterComponents();
  // Operation graphics with their property page.
  opregenui::RegisterNcOpRegenUi();
  ncfeedcalc::RegisterNcFeedCalc();
  nctooldb::RegisterNcToolDb();
  // Only the command goes in here. Its forms follow in RegisterWindowComponents, as do those of
  // the lead path and lathe profile commands, so a run without a window can stop after this
  // function.
  offsetcmd::RegisterNcContourOffsetCmd();
  joincmd::RegisterNcContourJoinCmd();
  chaincmd::RegisterNcContourChainCmd();
  pickcmd::RegisterNcContourPickCmd();
  dircmd::RegisterNcContourDirCmd();
  leadcmd::RegisterNcLeadPathCmd();
  latheedit::RegisterNcLatheProfileEditCmd();
  lathepoly::RegisterNcLatheProfileCmd();
  // The functions in the order of the palette's fly-outs, which is the order of CAM >
  // Functions: hole making, milling, moving, then the lathe.
  drillingcmd::RegisterNcDrillingCmd();
  tappingcmd::RegisterNcTappingCmd();
  tapheadcmd::RegisterNcTapHeadCmd();
  millingcmd::RegisterNcMillingCmd();
  pocketmillcmd::RegisterNcPocketMillCmd();
  sidemillcmd::RegisterNcSideMillCmd();
  threadmillcmd::RegisterNcThreadMillCmd();
  chainmillcmd::RegisterNcChainMillCmd();
  textmillcmd::RegisterNcTextMillCmd();
  // The moving group is this call and the next; the lathe group starts at turning.
  toolmovecmd::RegisterNcToolMoveCmd();
  arraycopycmd::RegisterNcArrayCopyCmd();
  turncmd::RegisterNcTurningCmd();
  groovecmd::RegisterNcGroovingCmd();
  partoffcmd::RegisterNcPartOffCmd();
  lathedrillcmd::RegisterNcLatheDrillCmd();
  lathethreadcmd::RegisterNcLatheThreadCmd();
  cutsim::RegisterNcCutSim();
}

// The static is built on the first call, ahead of the registrations, and a repeated call does not
// build it again. It is destroyed after main returns, so it outlives the window, which is a local
// of main.
void RegisterWindowComponents() {
  // The window's help pages and palette numbers come from the dialogs' common library,
  // for the rest of the process.
  static const common::ScopedHostWindowServices windowServices;
  nclink::RegisterNcLinkUtil();
  tapping::RegisterNcTappingForms();
  taphead::RegisterNcTapHeadForms();
  offsetcmd::RegisterNcContourOffsetForms();
  leadcmd::RegisterNcLeadPathForms();
  lathepoly::RegisterNcLatheProfileForms();
  progfiles::RegisterNcProgramFiles();
  nctooldbui::RegisterToolStoreWindows();
}

}  // namespace kcamhost
