#pragma once
// The texts of the operation panels and pages, added to the component's table.
namespace opdialogs {
void RegisterPanelTexts();
}  // namespace opdialogs
