// The hole-making, thread-milling, lathe and offset-copy rows of the kind table.
#include "LathePanels.h"
#include "OperationKinds.h"

namespace opdialogs {

namespace {

template <class Panel>
std::function<COperationPanel*()> Make() {
  return [] { return new Panel; };
}

void Add(OperationKind kind, const char* name, int32_t caption, int helpId, const char* instance,
         int dialog, std::function<COperationPanel*()> make) {
  OperationKindRow row;
  row.kind = kind;
  row.name = name;
  row.captionText = caption;
  row.helpId = helpId;
  row.panelInstance = instance;
  row.panelDialog = dialog;
  row.makePanel = std::move(make);
  RegisterOperationKind(std::move(row));
}

}  // namespace

void RegisterFamilyKinds() {
  rules::RegisterFamilyTexts();
  using K = OperationKind;
  Add(K::Drilling, "Drilling", 240, 1019, "drilling", COSDrillingDlg::kDialogId,
      Make<COSDrillingDlg>());
  Add(K::Boring, "Boring", 285, 1020, "boring", COSBoringDlg::kDialogId, Make<COSBoringDlg>());
  Add(K::TapHeading, "TapHeading", 286, 1048, "tapping head", COSTapHeadingDlg::kDialogId,
      Make<COSTapHeadingDlg>());
  Add(K::Tapping, "Tapping", 287, 1048, "tapping", COSTappingDlg::kDialogId, Make<COSTappingDlg>());
  Add(K::MillThread, "MillThread", 32856, 1009, "thread milling", COSMillThreadDlg::kDialogId,
      Make<COSMillThreadDlg>());
  Add(K::Turning, "Turning", 57348, 1055, "turning", COSTurningDlg::kDialogId,
      Make<COSTurningDlg>());
  Add(K::Grooving, "Grooving", 57349, 1056, "grooving", COSGroovingDlg::kDialogId,
      Make<COSGroovingDlg>());
  Add(K::LathePartOff, "LathePartOff", 57350, 1057, "part-off", COSLathePartOffDlg::kDialogId,
      Make<COSLathePartOffDlg>());
  Add(K::LatheDrilling, "LatheDrilling", 57351, 1058, "lathe drilling",
      COSLatheDrillingDlg::kDialogId, Make<COSLatheDrillingDlg>());
  Add(K::LatheThread, "LatheThread", 57352, 1059, "lathe threading", COSLatheThreadDlg::kDialogId,
      Make<COSLatheThreadDlg>());
  Add(K::OffsetCoping, "OffsetCoping", 0, 1008, "offset copying", COSOffsetCopingDlg::kDialogId,
      Make<COSOffsetCopingDlg>());
}

}  // namespace opdialogs
