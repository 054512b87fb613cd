// The English texts of the tapping-head command.
#include "TapHeadTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace tapheadcmd {

namespace {

// Holds the command's English wording by number and serves it in two ways: Text looks a number up
// for this command's own code, and RegisterTexts gives the same table to lingo. The numbers are
// the contract with the constants and kHoleTexts in the header, so changing one here means
// changing it there too. The array size must follow the list: an extra entry does not compile, and
// a missing one leaves an empty entry at the end.
constexpr std::array<lingo::Entry, 31> kEnglish = {{
    {102, "Failed to connect to the drawing's events"},
    {103, "CAM Tapping Head"},
    {105, "&CAM|&Functions|Tapping &Head"},
    {106, "Tapping &Head"},
    {107, "CAM Functions"},
    {108, "Start Tapping Head function"},
    {109, "Sorry, Not Implemented yet"},
    {110, "Define hole center"},
    {111, "Tapping Head Setup"},
    {112, "One Step Back"},
    {113, "Finish"},
    {114, "Cancel"},
    {115, "Operation-1"},
    {116, "#CoordinateOffset1"},
    {117, "Current Tool - "},
    {118, " can't perform TappingHead function"},
    {119, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {120, "Tool Diameter "},
    {121, "value must be more than "},
    {122, "Please, check parameters."},
    {123, "NcTapHead function cannot be performed."},
    {124, "Speed value must be more than Zero."},
    {125, "Feed value must be more than Zero."},
    {126, "Pitch value must be more than Zero."},
    {127, "Rapid Z Plane must be more than Material Z Top."},
    {128, "Clear Z Plane must be more than Material Z Top."},
    {129, "Material Z Top must be more than Depth."},
    {130, "in"},
    {131, "mm"},
    {132, "Please, correct Feed or Speed for current Tap Pitch"},
    // The description keeps the text the component has always shown.
    {133, "CAM Boring Tool"},
}};

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// Passes a pointer into a table with static storage, so it stays valid for the whole run of the
// program.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace tapheadcmd
