// The English texts of the part-off command.
#include "PartOffTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace partoffcmd {

namespace {

// Each number must match a constant of struct text, and the array size must match the number of
// rows. Texts 104 and 105 enclose the tool's name, so their trailing and leading blanks belong to
// the message.
constexpr std::array<lingo::Entry, 16> kEnglish = {{
    {102, "CAM PartOff"},
    {103, "Define CutLine location: the face the finished piece keeps"},
    {104, "Current Tool - "},
    {105, " can't perform PartOff function"},
    {106, "CAM Lathe PartOff Tool"},
    {107, "&CAM|&Functions|Lathe &PartOff"},
    {108, "Lathe &PartOff"},
    {109, "Start Lathe PartOff function"},
    {111, "Define side of Part off: the finished piece, which keeps the line as its face"},
    {112, "Define Operation parameters or Finish"},
    {114, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {115, "PartOff Setup"},
    {116, "Finish"},
    {117, "Cancel"},
    {122, "Failed to connect to the drawing's events"},
    {123, "No tool is selected in the job's tool set."},
}};

}  // namespace

// The built-in table goes along with each lookup, so a text is found even before RegisterTexts has
// run.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace partoffcmd
