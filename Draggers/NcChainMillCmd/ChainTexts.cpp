// The English texts of the chain-offset milling command.
#include "ChainTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace chainmillcmd {

namespace {

// Holds the command's English texts by number and answers them in two ways: through Text for the
// command itself and through lingo once RegisterTexts has run. Both read this one table, so a
// changed text reaches both. The array's size is written out: an entry added without raising 34
// does not compile, and one removed without lowering it leaves an empty entry with number 0 at the
// end.
constexpr std::array<lingo::Entry, 34> kEnglish = {{
    {102, "CAM Offset Milling"},
    {103, "Current Tool - "},
    {104, " can't perform Milling function"},
    {105, "By Chain"},
    {106, "Add LeadIn"},
    {107, "Add LeadOut"},
    {108, "Click Point on the Contour"},
    {109, "CAM Chain Milling Tool"},
    {110, "&CAM|&Functions|&Chain-Offset Milling"},
    {111, "&Chain-Offset Milling"},
    {112, "CAM Functions"},
    {113, "Start Chain-Offset Milling function"},
    {115, "Click Finish or Cancel"},
    {116, "Select New Direction or Finish"},
    {118, "By Graphic"},
    {119, "Delete LeadIn"},
    {120, "Delete LeadOut"},
    {121, "Can't perform operaton. Please check parameters in the Inspector Bar"},
    {122, "Chain-Offset Milling Setup"},
    {123, "One Step Back"},
    {124, "Finish"},
    {125, "Cancel"},
    {126, "Mirror LeadIn"},
    {127, "Mirror LeadOut"},
    {130, "Please, check Tool parameters."},
    {131, "CAMOffsetMilling function cannot be performed."},
    {134, "Speed value must be more than Zero."},
    {135, "Please, check parameters."},
    {136, "Feed value must be more than Zero."},
    {137, "Rapid Z Plane must be more than Material Z Top."},
    {138, "Clear Z Plane must be more than Material Z Top."},
    {139, "Material Z Top must be more than Depth."},
    {140, "Failed to connect to the drawing's events"},
    {141, "Click Directional Point"},
}};

}  // namespace

// The lookup object is made anew for the call from the component's name and the table.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// The table has static storage, so the pointer handed over stays valid.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace chainmillcmd
