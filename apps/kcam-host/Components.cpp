#include "Components.h"

#include "CncSetupHostTool.h"
#include "JobCommands.h"
#include "NcFeedCalc.h"
#include "NcOpDialogs.h"
#include "NcPanelApp.h"
#include "NcToolDbObj.h"

namespace kcamhost {

void RegisterComponents() {
  ncsetup::RegisterNcMachineSetup();
  opdialogs::RegisterNcOpDialogs();
  ncpanel::RegisterNcPanel();
  kcamjob::RegisterComponents();
  ncfeedcalc::RegisterNcFeedCalc();
  nctooldb::RegisterNcToolDb();
}

}  // namespace kcamhost
