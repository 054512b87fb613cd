// The English texts of the lathe threading command.
#include "ThreadTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace lathethreadcmd {

namespace {

// The numbers are the ones in the header's text struct and have gaps, so an entry is found by its
// number and not by its place. The array size must follow the number of rows: a row too many does
// not compile, and a missing one leaves an empty entry with number 0.
constexpr std::array<lingo::Entry, 22> kEnglish = {{
    {102, "Failed to connect to the drawing's events"},
    {103, "CAM Lathe Threading"},
    {104, "Define line segment of the contour for threading"},
    {106, "&CAM|&Functions|Lathe T&hreading"},
    {107, "Lathe T&hreading"},
    {108, "CAM Functions"},
    {109, "Start Lathe Threading function"},
    {111, "Define the End Z position for the thread"},
    {112, "Finish or Cancel operation"},
    {113, "Define the Start Z position for the thread"},
    {115, "NcLatheThreading function cannot be performed."},
    {116, "Current Tool - "},
    {117, " can't perform Thread Lathe function"},
    {119, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {120, "Thread Lathe Setup"},
    {121, "One Step Back"},
    {122, "Finish"},
    {123, "Cancel"},
    {128, "Threading operations can only be done if one end of the operation is off the end of the stock "
          "surface. This operation cannot be completed because both the StartPosZ value and the EndPosZ value "
          "are on the stock surface."},
    {129, "The thread line is too short."},
    {130, "The thread's taper is too steep for this direction."},
    {131, "No tool is selected in the job's tool set."},
}};

}  // namespace

// Makes the lookup anew from the component and the table on each call, so it does not depend on
// RegisterTexts having run.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// The table has static storage, so the pointer stays valid until the program ends.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace lathethreadcmd
