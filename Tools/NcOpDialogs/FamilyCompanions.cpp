// What the family's pages read from the General and Z Parameters pages of their sheet.
#include "FamilySheetPages.h"
#include "OperationPages.h"

namespace opdialogs {

std::optional<GeneralView> ReadGeneral(COperationPage* general) {
  auto* g = dynamic_cast<COSGeneralPage*>(general);
  if (!g) return std::nullopt;
  return GeneralView{g->ToolNumberValue(), g->DefaultFeed(), g->DefaultSpeed()};
}

std::optional<std::pair<double, double>> ReadClearAndBottom(COperationPage* zPage) {
  auto* z = dynamic_cast<COSZParamsDrPage*>(zPage);
  if (!z) return std::nullopt;
  return std::pair{z->ClearPlane(), z->FinalBottom()};
}

}  // namespace opdialogs
