// The English texts of the tool-move command.
#include "ToolMoveTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace toolmovecmd {

namespace {

// Keeps the command's English texts in one table and serves them two ways: Text looks a number up
// through cmdkit::Texts, and RegisterTexts hands the same rows to lingo. The numbers are those of
// the constants and kHoleTexts in the header, so a renumbered row must change there too. The size
// is written out: a 28th row does not compile until it is raised.
constexpr std::array<lingo::Entry, 27> kEnglish = {{
    {101, "Failed to connect to the drawing's events"},
    {102, "CAM Tool Move Tool"},
    {103, "&CAM|&Functions|Tool Mo&ving"},
    {104, "Tool Mo&ving"},
    {105, "CAM Functions"},
    {106, "Start Tool Moving function"},
    {107, "Sorry, Not Implemented yet"},
    {108, "Define next tool position"},
    {109, "Tool Moving Setup"},
    {110, "Clear Z Plane"},
    {111, "Set Clear Z Plane as Moving Plane"},
    {112, "Rapid Plane"},
    {113, "Set Rapid Plane as Moving Plane"},
    {114, "One Step Back"},
    {115, "Finish"},
    {116, "Cancel"},
    {117, "Current Tool - "},
    {118, " can't perfom Milling function"},
    {119, "CAM Tool Moving"},
    {120, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {121, "Speed value must be more than Zero."},
    {122, "Please, check parameters."},
    {123, "NcToolMoving function cannot be performed."},
    {124, "Feed value must be more than Zero."},
    {125, "ZFeed value must be more than Zero."},
    {126, "Rapid Z Plane must be more than Material Z Top."},
    {127, "Clear Z Plane must be more than Material Z Top."},
}};

}  // namespace

// A new Texts object is built for each call, so this function itself keeps no state.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// The table has static storage, so the pointer handed over stays valid.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace toolmovecmd
