#include "SetupPages.h"

#include "OpDialogsTexts.h"

namespace opdialogs {

CGeneralPage::CGeneralPage(QWidget* parent) : CSetupPage(parent) {}
std::string CGeneralPage::Title() const {
  return "General";
}
CMachinePage::CMachinePage(QWidget* parent) : CSetupPage(parent) {}
std::string CMachinePage::Title() const {
  return "Machine";
}
CPartPage::CPartPage(QWidget* parent) : CSetupPage(parent) {}
std::string CPartPage::Title() const {
  return "Part";
}
CGCodePage::CGCodePage(QWidget* parent) : CSetupPage(parent) {}
std::string CGCodePage::Title() const {
  return "G-Code";
}
C3DModelPage::C3DModelPage(QWidget* parent) : CSetupPage(parent) {}
std::string C3DModelPage::Title() const {
  return "3D Modeling";
}

}  // namespace opdialogs
