// The English texts of the offset-copy command.
#include "ArrayCopyTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace arraycopycmd {

namespace {

constexpr std::array<lingo::Entry, 26> kEnglish = {{
    {101, "Cant't offset: invalid parameters"},
    {102, "Linear Offset Tool Path"},
    {103, "Linear Offset Copy Tool Path"},
    {104, "Failed to connect to the drawing's events"},
    {105, "CAM Offset Copy Tool"},
    {106, "&CAM|&Functions|Offset Co&pying"},
    {107, "Offset Co&pying"},
    {108, "CAM Functions"},
    {109, "Start Offset Copying function"},
    {110, "Sorry, Not Implemented yet"},
    {111, "Select Tool Path for copying"},
    {112, "Number of Rows/Columns should be more then 0"},
    {113, "CAM Linear ToolPath Offset"},
    {114, "One Step Back"},
    {115, "Make Copy"},
    {116, "Make ToolPath Copy. Leave original"},
    {117, "Clear Z Plane"},
    {118, "Set Clear Z Plane as Moving Plane between tool path copies"},
    {119, "Rapid Plane"},
    {120, "Set Rapid Plane as Moving Plane between tool path copies"},
    {121, "Finish"},
    {122, "Cancel"},
    {123, "Offset X"},
    {124, "Offset Y"},
    {125, "Rows"},
    {126, "Columns"},
}};

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace arraycopycmd
