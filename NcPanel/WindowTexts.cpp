/*
 * Looks up the palette window's texts by number, registering their table under the panel's
 * component on the first request.
 */
#include "WindowTexts.h"

#include <iterator>
#include <mutex>

#include "Lingo.h"
#include "PanelTexts.h"

namespace ncpanel {

namespace {

// Static and constant, so the table is there for as long as the program looks texts up.
constexpr lingo::Entry kTexts[] = {
    {wtext::kDescription, "ROR Avarava"},
    {wtext::kName, "CAM"},
    {wtext::kProperty, "Property"},
    {wtext::kValue, "Value"},
    {wtext::kGroupNameDefault, "Operation-1"},
    {wtext::kNoPart, "<No Part> - Run Part Setup"},
    {wtext::kNoTools, "<No tools> - Run Tool Setup"},
    {wtext::kRunPartSetup, "Run Part Setup..."},
    {wtext::kOtherTool, "Other..."},
    {wtext::kFalse, "False"},
    {wtext::kTrue, "True"},
    {wtext::kApply, "Apply"},
    {wtext::kReset, "Reset"},
    {wtext::kAutoapply, "Autoapply"},
};

}  // namespace

std::string WindowText(int32_t id) {
  static std::once_flag once;
  // Threads that ask at the same time wait here until the table is registered, so none looks up a
  // text too early.
  std::call_once(once, [] {
    PanelText(0);  // the core's table first, so both live in one component
    lingo::RegisterStrings(kPanelComponent, kTexts, std::size(kTexts));
  });
  return lingo::LoadLangString(kPanelComponent, id);
}

}  // namespace ncpanel
