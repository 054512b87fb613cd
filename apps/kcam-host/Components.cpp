#include "Components.h"

#include "ByChain.h"

#include "CncSetupHostTool.h"
#include "JobCommands.h"
#include "MillingCmd.h"
#include "NcFeedCalc.h"
#include "NcLinkUtilObj.h"
#include "NcProgramFilesObj.h"
#include "NcOpDialogs.h"
#include "NcPanelApp.h"
#include "NcToolDbObj.h"
#include "InitOffset.h"
#include "OffsetForms.h"
#include "PocketMillCmd.h"
#include "Polyline.h"
#include "SelToolDlg.h"
#include "SideMillCmd.h"
#include "TapForms.h"
#include "TapHeadForms.h"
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
  pocketmillcmd::RegisterNcPocketMillCmd();
  millingcmd::RegisterNcMillingCmd();
  textmillcmd::RegisterNcTextMillCmd();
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
