// The English texts of the text milling command.
#include "TextMillTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace textmillcmd {

namespace {

// The size must equal the number of entries: one too small does not compile, and one too large
// leaves zeroed entries at the end. The numbers are those of the constants in namespace text, gaps
// included.
constexpr std::array<lingo::Entry, 23> kEnglish = {{
    {102, "CAM Text Milling"},
    {103, "Click Text"},
    {104, "CAM Milling Text Tool"},
    {105, "&CAM|&Functions|Te&xt Milling"},
    {106, "Te&xt Milling"},
    {107, "CAM Functions"},
    {108, "Start Text Milling function"},
    {111, "CAM Text Milling function cannot be performed."},
    {112, "Select Finish or Cancel"},
    {113, "Current Tool - "},
    {114, " can't perform Milling function"},
    {115, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {116, "Text Milling Setup"},
    {117, "One Step Back"},
    {118, "Finish"},
    {119, "Cancel"},
    {122, "Speed value must be more than Zero."},
    {123, "Please, check parameters."},
    {124, "Feed value must be more than Zero."},
    {125, "Rapid Z Plane must be more than Material Z Top."},
    {126, "Clear Z Plane must be more than Material Z Top."},
    {127, "Material Z Top must be more than Depth."},
    {128, "Failed to connect to the drawing's events"},
}};

}  // namespace

// The lookup wrapper is made anew on each call over the static table, so this works before
// RegisterTexts has run.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// The table has static storage, so the pointer handed over stays valid for the whole program.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace textmillcmd
