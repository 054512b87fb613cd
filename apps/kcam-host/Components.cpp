#include "Components.h"

#include "ByChain.h"
#include "GroovingCmd.h"

#include "ChainMillCmd.h"
#include "CncSetupHostTool.h"
#include "DrillingCmd.h"
#include "JobCommands.h"
#include "LatheDrillCmd.h"
#include "LatheThreadCmd.h"
#include "MillingCmd.h"
#include "NcFeedCalc.h"
#include "NcLinkUtilObj.h"
#include "NcProgramFilesObj.h"
#include "NcOpDialogs.h"
#include "NcPanelApp.h"
#include "NcToolDbObj.h"
#include "InitOffset.h"
#include "InOutPath.h"
#include "LatheProfile.h"
#include "LatheProfileEdit.h"
#include "LeadForms.h"
#include "OffsetForms.h"
#include "PartOffCmd.h"
#include "PocketMillCmd.h"
#include "Polyline.h"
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
  leadcmd::RegisterNcLeadPathCmd();
  latheedit::RegisterNcLatheProfileEditCmd();
  lathepoly::RegisterNcLatheProfileCmd();
  chainmillcmd::RegisterNcChainMillCmd();
  groovecmd::RegisterNcGroovingCmd();
  turncmd::RegisterNcTurningCmd();
  pocketmillcmd::RegisterNcPocketMillCmd();
  millingcmd::RegisterNcMillingCmd();
  textmillcmd::RegisterNcTextMillCmd();
}

void RegisterWindowComponents() {
  nclink::RegisterNcLinkUtil();
  tapping::RegisterNcTappingForms();
  taphead::RegisterNcTapHeadForms();
  offsetcmd::RegisterNcContourOffsetForms();
  leadcmd::RegisterNcLeadPathForms();
  progfiles::RegisterNcProgramFiles();
  nctooldbui::RegisterToolStoreWindows();
}

}  // namespace kcamhost
