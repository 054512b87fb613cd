// The milling rows of the kind table: path, text milling and tool moving share one panel,
// pocket and side milling share another.
#include "MillingPanels.h"
#include "OperationKinds.h"

namespace opdialogs {

namespace {
constexpr OperationKind kMillingKind = OperationKind::Milling;
}  // namespace

void RegisterMillingKinds() {
  auto milling = [] { return new COSMillingDlg; };
  auto offset = [] { return new COSOffsetMillingDlg; };
  auto pocket = [] { return new COSPocketMillingDlg; };
  RegisterOperationKind({OperationKind::Milling,
                         "Milling",
                         239,
                         1005,
                         {},
                         {},
                         "milling",
                         COSMillingDlg::kDialogId,
                         milling});
  RegisterOperationKind({OperationKind::TextMilling,
                         "TextMilling",
                         288,
                         1049,
                         {},
                         {},
                         "milling",
                         COSMillingDlg::kDialogId,
                         milling});
  RegisterOperationKind({OperationKind::Moving,
                         "Moving",
                         32858,
                         1053,
                         {},
                         {},
                         "milling",
                         COSMillingDlg::kDialogId,
                         milling,
                         &kMillingKind});
  RegisterOperationKind({OperationKind::OffsetMilling,
                         "OffsetMilling",
                         289,
                         1032,
                         {},
                         {},
                         "offset milling",
                         COSOffsetMillingDlg::kDialogId,
                         offset});
  RegisterOperationKind({OperationKind::PocketMilling,
                         "PocketMilling",
                         290,
                         1006,
                         {},
                         {},
                         "pocket",
                         COSPocketMillingDlg::kDialogId,
                         pocket});
  RegisterOperationKind({OperationKind::SideMilling,
                         "SideMilling",
                         32857,
                         1007,
                         {},
                         {},
                         "pocket",
                         COSPocketMillingDlg::kDialogId,
                         pocket,
                         nullptr,
                         false});
}

}  // namespace opdialogs
