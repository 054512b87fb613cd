// The English texts of the side milling command.
#include "SideTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace sidemillcmd {

namespace {

// Holds the command's built-in English wording, which one function looks up by number and the
// other hands to lingo. The numbers must match the constants in the header; they ascend with gaps,
// so a number is not an index. The array size is fixed at 31 and has to grow with a new entry. The
// spaces at the end of 116 and the start of 117 separate the words put between them. The tests
// search for some prompts word for word, so a rewording here must be repeated there.
constexpr std::array<lingo::Entry, 31> kEnglish = {{
    {102, "CAM Side Milling"},
    {103, "Define External Contour (the stock's edge: for an outside profile, the outline comes next as a boss)"},
    {104, "CAM MillingSide Tool"},
    {105, "&CAM|&Functions|&Side Milling"},
    {106, "&Side Milling"},
    {107, "Start Side Milling function"},
    {109, "Current Contour belongs on different workplane to first selected."},
    {110, "CAMSideMilling function cannot be performed."},
    {111, "Click Internal contour or Start point of out segment (the part's outline is the boss of an outside profile)"},
    {112, "Click the Directonal Point of Out segment"},
    {113, "Click the End Point of Out segment"},
    {114, "Click External Contour (the stock's edge: for an outside profile, the outline comes next as a boss)"},
    {115, "Click Internal Contour"},
    {116, "Current Tool - "},
    {117, " can't perform Side Milling function"},
    {118, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {119, "Side Milling Setup"},
    {120, "One Step Back"},
    {121, "Finish"},
    {122, "Cancel"},
    {127, "Stepover Amount must be less than Tool Diameter."},
    {128, "Please, check parameters."},
    {129, "Stepover Amount must be more than Zero."},
    {130, "Final Amount must be less than Tool Diameter."},
    {131, "Speed value must be more than Zero."},
    {132, "Feed value must be more than Zero."},
    {133, "Rapid Z Plane must be more than Material Z Top."},
    {134, "Clear Z Plane must be more than Material Z Top."},
    {135, "Material Z Top must be more than Depth."},
    {136, "Failed to connect to the drawing's events"},
    {137, "The operation cannot be performed for non-closed contour.\r\nYou can create a CAM contour, and try again."},
}};

}  // namespace

// A lookup object is made for each call, so nothing is cached here between calls.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// Passes a pointer into kEnglish, which has static storage and so stays valid for the whole run of
// the program.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace sidemillcmd
