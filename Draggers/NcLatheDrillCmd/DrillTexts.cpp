// The English texts of the lathe drilling command.
#include "DrillTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace lathedrillcmd {

namespace {

// Serves the command's wording by number from one table of English texts. Lookup and registration
// both pass this table under kComponent, so they start from the same defaults. The numbers have
// gaps, such as 112 and 116, so a row is found by its number and not by its position. The array
// length is written out and has to grow with each added row.
constexpr std::array<lingo::Entry, 19> kEnglish = {{
    {102, "CAM LatheDrilling"},
    {103, "CAM LatheDrilling Tool"},
    {104, "&CAM|&Functions|Lathe &Drilling"},
    {105, "Lathe &Drilling"},
    {106, "CAM Functions"},
    {107, "Start Lathe Drilling function"},
    {108, "Define operation parameters"},
    {109, "Drilling Setup"},
    {110, "Finish"},
    {111, "Cancel"},
    {114, "Current Tool - "},
    {115, " can't perform Drilling function"},
    {117, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {118, "Speed value must be more than Zero."},
    {119, "NcDrilling function cannot be performed."},
    {120, "Feed value must be more than Zero."},
    {121, "Please, check parameters."},
    {124, "Failed to connect to the drawing's events"},
    {125, "No tool is selected in the job's tool set."},
}};

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// The table has static storage, so the pointer handed over stays valid for the whole run.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace lathedrillcmd
