// The English texts of the thread-milling command.
#include "ThreadMillTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace threadmillcmd {

namespace {

// Holds the command's numbered English strings and hands the one table out in two ways: to cmdkit
// for each Text lookup, and to lingo when RegisterTexts runs. Both use the name kComponent. The
// numbers are repeated in the header's text constants and in kHoleTexts, so renumbering an entry
// means changing it there too. The array size is written out: one entry more than 31 does not
// compile, while a size set too high leaves empty entries at the end.
constexpr std::array<lingo::Entry, 31> kEnglish = {{
    {102, "CAM Thread Milling"},
    {103, "CAM MillThread Tool"},
    {104, "&CAM|&Functions|Th&read Milling"},
    {105, "Th&read Milling"},
    {106, "CAM Functions"},
    {107, "Start Thread Milling function"},
    {108, "Sorry, Not Implemented yet"},
    {109, "Current Tool - "},
    {110, " can't perform Thread Milling function"},
    {111, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {112, "Define hole center"},
    {113, "Thread Milling Setup"},
    {114, "One Step Back"},
    {115, "Finish"},
    {116, "Cancel"},
    {117, "Operation-1"},
    {118, "#CoordinateOffset1"},
    {119, "Cutting Pitch = 0."},
    {120, "Please, check parameters."},
    {121, "CAMThreadMilling function cannot be performed."},
    {122, "Thread Diameter = 0."},
    {123, "ToolDiameter = 0."},
    {124, "ToolPitchMax = 0."},
    {125, "ToolPitchMin = 0."},
    {126, "Cut pitch is not equal to the current Thread Mill's pitch."},
    {127, "Please, change Tool."},
    {128, "Please, check Tool's Data Base parameters."},
    {131, "Pitch is very large for milling external thread."},
    {132, "Tool Diameter is very large for milling internal thread. Change Tool."},
    {133, "Depth of thread is less than Pitch."},
    {134, "Failed to connect to the drawing's events"},
}};

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// Passes a pointer and a count into kEnglish, which has static storage, so the pointer stays valid
// for as long as the program runs.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace threadmillcmd
