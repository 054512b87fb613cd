// The hole-making, thread-milling, lathe and offset-copy rows of the kind table.
#include "FamilyBridgeRows.h"
#include "FamilySheetPages.h"
#include "LathePanels.h"
#include "OperationKindTable.h"
#include "OperationKinds.h"
#include "OperationPages.h"

namespace opdialogs {

namespace {

// Wraps the construction so that the table can hold it without building a panel. Each call returns
// a new object through a plain pointer, which the caller takes over.
template <class Panel>
std::function<COperationPanel*()> Make() {
  return [] { return new Panel; };
}

// The constructor arguments are copied into the closure, because the page is built long after this
// call returns. In the rows below, the first two arguments are the companion and the help flag;
// only what follows them reaches the page.
template <class Page, class... Args>
PageRow P(Companion companion, bool ownHelpId, Args... args) {
  return {[=] { return new Page(args...); }, ownHelpId, companion};
}

PageRow General() {
  return P<COSGeneralPage>(Companion::None, false);
}

// Without pages the row gets an empty list. The row is moved into the table, so it must not be
// used after the last line.
void Add(OperationKind kind, const char* name, int32_t caption, int helpId, const char* instance,
         int dialog, std::function<COperationPanel*()> make, std::vector<PageRow> pages = {}) {
  OperationKindRow row;
  row.pages = std::move(pages);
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
  // Texts and bridge names are registered before the rows, so both are ready once a kind can be
  // looked up.
  rules::RegisterFamilyTexts();
  bridge::RegisterFamilyBridge();
  using K = OperationKind;
  using O = camprops::OpKind;
  using camprops::OperationWord;
  using C = Companion;
  // The Tool Path page asks for the Z Parameters page as its companion and the feed page for the
  // General page. Both come earlier in the list.
  Add(K::Drilling, OperationWord(O::Drilling), 240, 1019, "drilling", COSDrillingDlg::kDialogId,
      Make<COSDrillingDlg>(),
      {General(), P<COSZParamsDrPage>(C::None, false, true),
       P<COSToolPathDrPage>(C::ZParameters, false), P<COSFeedSpeedDrPage>(C::General, false)});
  Add(K::Boring, OperationWord(O::Boring), 285, 1020, "boring", COSBoringDlg::kDialogId, Make<COSBoringDlg>(),
      {General(), P<COSZParamsDrPage>(C::None, false, true), P<COSToolPathBorPage>(C::None, false),
       P<COSFeedSpeedDrPage>(C::General, false)});
  // Registered under "TapHeading", while the bridge maps the operation word of TappingHead to this
  // same kind. Changing one of the two names does not change the other.
  Add(K::TapHeading, "TapHeading", 286, 1048, "tapping head", COSTapHeadingDlg::kDialogId,
      Make<COSTapHeadingDlg>(),
      {General(), P<COSZParamsTapHeadingPage>(C::None, false),
       P<COSToolPathTapHeadingPage>(C::None, false),
       P<COSFeedSpeedTapHeadingPage>(C::General, false)});
  Add(K::Tapping, OperationWord(O::Tapping), 287, 1048, "tapping", COSTappingDlg::kDialogId, Make<COSTappingDlg>(),
      {General(), P<COSZParamsDrPage>(C::None, false, true), P<COSToolPathTapPage>(C::None, true),
       P<COSFeedSpeedDrPage>(C::General, false)});
  Add(K::MillThread, "MillThread", 32856, 1009, "thread milling", COSMillThreadDlg::kDialogId,
      Make<COSMillThreadDlg>(),
      {General(), P<COSZParamsDrPage>(C::None, false, true),
       P<COSToolPathThreadPage>(C::General, true), P<COSFeedSpeedDrPage>(C::General, false)});
  // The last false of the Z page is its partOff argument, which keeps the Final Point Z field
  // hidden.
  Add(K::Turning, OperationWord(O::Turning), 57348, 1055, "turning", COSTurningDlg::kDialogId,
      Make<COSTurningDlg>(),
      {General(), P<COSZParamsTurningPage>(C::None, false, false),
       P<COSToolPathTurningPage>(C::General, false, false),
       P<COSFeedSpeedTurningPage>(C::General, false, false, false)});
  Add(K::Grooving, "Grooving", 57349, 1056, "grooving", COSGroovingDlg::kDialogId,
      Make<COSGroovingDlg>(),
      {General(), P<COSZParamsTurningPage>(C::None, false, false),
       P<COSToolPathTurningPage>(C::General, false, true),
       P<COSFeedSpeedTurningPage>(C::General, false, true, false)});
  // Here partOff is true, so the Z page shows, loads and writes the final Z. This kind has no Tool
  // Path page.
  Add(K::LathePartOff, OperationWord(O::LathePartOff), 57350, 1057, "part-off", COSLathePartOffDlg::kDialogId,
      Make<COSLathePartOffDlg>(),
      {General(), P<COSZParamsTurningPage>(C::None, false, true),
       P<COSFeedSpeedTurningPage>(C::General, false, true, true)});
  // These two pages belong together: the Tool Path page casts its companion to
  // COSZParamsLatheDrillPage to get the hole depth. With another Z page the cast gives null and
  // the peck is no longer limited by that depth.
  Add(K::LatheDrilling, OperationWord(O::LatheDrilling), 57351, 1058, "lathe drilling",
      COSLatheDrillingDlg::kDialogId, Make<COSLatheDrillingDlg>(),
      {General(), P<COSZParamsLatheDrillPage>(C::None, false),
       P<COSToolPathLatheDrillPage>(C::ZParameters, false),
       P<COSFeedSpeedDrPage>(C::General, false)});
  Add(K::LatheThread, OperationWord(O::LatheThread), 57352, 1059, "lathe threading", COSLatheThreadDlg::kDialogId,
      Make<COSLatheThreadDlg>(),
      {General(), P<COSZParamsLatheThreadingPage>(C::None, false),
       P<COSToolPathLatheThreadingPage>(C::General, false),
       P<COSFeedSpeedTurningPage>(C::General, false, true, true)});
  // Has no property pages, only the panel.
  Add(K::OffsetCoping, "OffsetCoping", 0, 1008, "offset copying", COSOffsetCopingDlg::kDialogId,
      Make<COSOffsetCopingDlg>());
}

}  // namespace opdialogs
