// What the family's pages read from the General and Z Parameters pages of their sheet.
#include "FamilySheetPages.h"

namespace opdialogs {

std::optional<GeneralView> ReadGeneral(COperationPage*) {
  return std::nullopt;
}

std::optional<std::pair<double, double>> ReadClearAndBottom(COperationPage*) {
  return std::nullopt;
}

}  // namespace opdialogs
