#include "Components.h"

#include "ByChain.h"
#include "OffsetCopyCmd.h"

#include "CncSetupHostTool.h"
#include "DrillingCmd.h"
#include "JobCommands.h"
#include "LatheDrillCmd.h"
#include "LatheThreadCmd.h"
#include "NcFeedCalc.h"
#include "NcLinkUtilObj.h"
#include "NcProgramFilesObj.h"
#include "NcOpDialogs.h"
#include "NcPanelApp.h"
#include "NcToolDbObj.h"
#include "InitOffset.h"
#include "OffsetForms.h"
#include "PartOffCmd.h"
#include "Polyline.h"
#include "SelToolDlg.h"
#include "SideMillCmd.h"
#include "TapForms.h"
#include "TapHeadCmd.h"
#include "TappingCmd.h"
#include "ThreadMillCmd.h"
#include "ToolMoveCmd.h"
#include "TapHeadForms.h"

namespace kcamhost {

void RegisterComponents() {
  ncsetup::RegisterNcMachineSetup();
  opdialogs::RegisterNcOpDialogs();
  ncpanel::RegisterNcPanel();
  kcamjob::RegisterComponents();
  ncfeedcalc::RegisterNcFeedCalc();
  nctooldb::RegisterNcToolDb();
  offsetcmd::RegisterNcContourOffsetCmd();
  joincmd::RegisterNcContourJoinCmd();
  chaincmd::RegisterNcContourChainCmd();
  sidemillcmd::RegisterNcSideMillCmd();
  lathedrillcmd::RegisterNcLatheDrillCmd();
  partoffcmd::RegisterNcPartOffCmd();
  lathethreadcmd::RegisterNcLatheThreadCmd();
  drillingcmd::RegisterNcDrillingCmd();
  threadmillcmd::RegisterNcThreadMillCmd();
  tapheadcmd::RegisterNcTapHeadCmd();
  tappingcmd::RegisterNcTappingCmd();
  toolmovecmd::RegisterNcToolMoveCmd();
  arraycopycmd::RegisterNcArrayCopyCmd();
}

void RegisterWindowComponents() {
  nclink::RegisterNcLinkUtil();
  tapping::RegisterNcTappingForms();
  taphead::RegisterNcTapHeadForms();
  offsetcmd::RegisterNcContourOffsetForms();
  progfiles::RegisterNcProgramFiles();
  nctooldbui::RegisterToolStoreWindows();
}

}  // namespace kcamhost
