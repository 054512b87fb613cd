// The English texts of the tapping command.
#include "TappingTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace tappingcmd {

namespace {

// Keeps the English wording that the command looks up by number, for Text and for lingo alike.
// Numbers are private to the component: 132 is the pick prompt here but the feed message in the
// tapping-head table, so entries cannot be copied across unchanged.
constexpr std::array<lingo::Entry, 13> kEnglish = {{
    {103, "CAM Tapping"},
    {105, "&CAM|&Functions|&Tapping"},
    {106, "&Tapping"},
    {107, "CAM Functions"},
    {108, "Start Tapping function"},
    {111, "Tapping Setup"},
    {112, "One Step Back"},
    {113, "Finish"},
    {114, "Cancel"},
    {117, "Current Tool - "},
    {118, " can't perform Tapping function"},
    {119, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {132, "Define hole center"},
}};

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace tappingcmd
