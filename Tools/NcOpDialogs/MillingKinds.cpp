// The milling rows of the kind table: path, text milling and tool moving share one panel,
// pocket and side milling share another.
#include "MillingPanels.h"
#include "OperationKindTable.h"
#include "OperationKinds.h"
#include "OperationPages.h"

namespace opdialogs {

namespace {

// Has static storage, so the address handed over with the Moving row stays valid for the whole
// run; a local variable would leave that pointer dangling.
constexpr OperationKind kMillingKind = OperationKind::Milling;

// General, Z Parameters of the form, the Tool Path page and the mill Feed / Speed page.
template <class ToolPath>
std::vector<PageRow> MillPages(bool noPass, bool ownHelpId, Companion toolPathCompanion) {
  // Each entry holds a lambda that creates a new page when it is called, so no page exists until
  // then. noPass is captured by value because the lambda runs after this function has returned.
  // The order counts: SetMoveMode looks for the Z Parameters page at index 1.
  return {{[] { return new COSGeneralPage; }},
          {[noPass] { return new COSZParamsDrPage(noPass); }},
          {[] { return new ToolPath; }, ownHelpId, toolPathCompanion},
          {[] { return new COSFeedSpeedMillPage; }, false, Companion::General}};
}

// Depends on the page order set by MillPages.
void SetMoveMode(std::vector<COperationPage*>& pages) {
  // at() throws std::out_of_range when there are fewer than two pages, while a page of another
  // type at index 1 makes the cast null and is left alone.
  if (auto* z = dynamic_cast<COSZParamsDrPage*>(pages.at(1))) z->SetMoveMode(true);
}

}  // namespace

void RegisterMillingKinds() {
  using camprops::OperationWord;
  using O = camprops::OpKind;
  auto milling = [] { return new COSMillingDlg; };
  auto offset = [] { return new COSOffsetMillingDlg; };
  auto pocket = [] { return new COSPocketMillingDlg; };
  // One list serves path and text milling, whose rows differ only in kind, word and the two
  // numbers.
  const auto pathPages = MillPages<COSToolPathMillPage>(false, true, Companion::None);
  RegisterOperationKind({OperationKind::Milling,
                         OperationWord(O::Milling),
                         239,
                         1005,
                         pathPages,
                         {},
                         "milling",
                         COSMillingDlg::kDialogId,
                         milling});
  RegisterOperationKind({OperationKind::TextMilling,
                         OperationWord(O::TextMilling),
                         288,
                         1049,
                         pathPages,
                         {},
                         "milling",
                         COSMillingDlg::kDialogId,
                         milling});
  // Moving borrows the milling panel, but its Z Parameters page is built with noPass true and then
  // switched by SetMoveMode. It is also the one row here that passes a pointer to another kind.
  RegisterOperationKind({OperationKind::Moving, "Moving", 32858, 1053,
                         MillPages<COSToolPathMillPage>(true, true, Companion::None), SetMoveMode,
                         "milling", COSMillingDlg::kDialogId, milling, &kMillingKind});
  RegisterOperationKind({OperationKind::OffsetMilling,
                         "OffsetMilling",
                         289,
                         1032,
                         MillPages<COSToolPathOffsetPage>(false, false, Companion::General),
                         {},
                         "offset milling",
                         COSOffsetMillingDlg::kDialogId,
                         offset});
  RegisterOperationKind({OperationKind::PocketMilling,
                         OperationWord(O::PocketMilling),
                         290,
                         1006,
                         MillPages<COSToolPathPocketPage>(false, true, Companion::General),
                         {},
                         "pocket",
                         COSPocketMillingDlg::kDialogId,
                         pocket});
  // Uses the same panel and tool path page as pocket milling, though without its own help id. The
  // nullptr is spelled out just to reach the final argument.
  RegisterOperationKind({OperationKind::SideMilling,
                         OperationWord(O::SideMilling),
                         32857,
                         1007,
                         MillPages<COSToolPathPocketPage>(false, false, Companion::General),
                         {},
                         "pocket",
                         COSPocketMillingDlg::kDialogId,
                         pocket,
                         nullptr,
                         false});
}

}  // namespace opdialogs
