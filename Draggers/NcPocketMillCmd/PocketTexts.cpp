// The English texts of the pocket milling command.
#include "PocketTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace pocketmillcmd {

namespace {

// The numbers must match the constants in namespace text, since lookup goes by number and gaps are
// allowed. The array size must equal the number of entries: a smaller one does not compile, a
// larger one leaves value-initialized entries at the end. Texts 117 and 118 keep their space at
// the end and at the start because the quoted tool name is set between them.
constexpr std::array<lingo::Entry, 30> kEnglish = {{
    {102, "CAM Pocket Milling"},
    {103, "Click External Contour"},
    {104, "CAM MillingPocket Tool"},
    {105, "&CAM|&Functions|&Pocket Milling"},
    {106, "&Pocket Milling"},
    {107, "CAM Functions"},
    {108, "Start Pocket Milling function"},
    {111, "Current Contour belongs on different workplane to first selected."},
    {112, "CAMPocketMilling function cannot be performed."},
    {115, "Click Internal Contour"},
    {116, "Select Finish"},
    {117, "Current Tool - "},
    {118, " can't perform Pocket Milling function"},
    {119, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {120, "Pocket Milling Setup"},
    {121, "One Step Back"},
    {122, "Finish"},
    {123, "Cancel"},
    {128, "Stepover Amount must be less than Tool Diameter."},
    {129, "Please, check parameters."},
    {130, "CAMPocketMilling function cannot be performed."},
    {131, "Stepover Amount must be more than Zero."},
    {132, "Final Amount must be less than Tool Diameter."},
    {133, "Speed value must be more than Zero."},
    {134, "Feed value must be more than Zero."},
    {135, "Rapid Z Plane must be more than Material Z Top."},
    {136, "Clear Z Plane must be more than Material Z Top."},
    {137, "Material Z Top must be more than Depth."},
    {138, "Failed to connect to the drawing's events"},
    {139,
     "The operation cannot be performed for non-closed contour.\r\nYou can create a CAM contour, "
     "and try again."},
}};

}  // namespace

// Builds the lookup over the component and the English table on each call, so no text is kept
// between calls.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// Passes a pointer into kEnglish, which has static storage and so stays valid for the whole
// program.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace pocketmillcmd
