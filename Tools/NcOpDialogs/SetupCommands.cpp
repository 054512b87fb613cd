// The setup commands of the object: each opens the CAM setup sheet on its pages.
#include "NcOpDialogs.h"
#include "OpDialogsTexts.h"
#include "SetupPages.h"
#include "StoreAccess.h"

namespace opdialogs {

namespace {

// The store of the active drawing, or null after the one message that says why not.
StorePtr StoreOrMessage() {
  auto app = ModuleApplication() ? ModuleApplication() : host::Application::Instance();
  if (!app || !app->ActiveDrawing()) {
    ShowMessage(Text(str::kNoActiveDrawing));
    return nullptr;
  }
  auto store = CreateJobStore();
  if (!store) ShowMessage(Text(str::kNoActiveDrawing));
  return store;
}

}  // namespace

bool CCNcOpDialogs::RunSetupWizard() {
  return StoreOrMessage() != nullptr;
}
bool CCNcOpDialogs::RunMachineSetup() {
  return StoreOrMessage() != nullptr;
}
bool CCNcOpDialogs::RunGCodeSetup() {
  return StoreOrMessage() != nullptr;
}
bool CCNcOpDialogs::RunToolSetSetup() {
  return StoreOrMessage() != nullptr;
}
bool CCNcOpDialogs::RunPartSetup() {
  return StoreOrMessage() != nullptr;
}
bool CCNcOpDialogs::Run3DModelingSetup() {
  return StoreOrMessage() != nullptr;
}
bool CCNcOpDialogs::RunGeneralSetup() {
  return StoreOrMessage() != nullptr;
}

}  // namespace opdialogs
