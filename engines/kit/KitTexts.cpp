/*
 * Holds the kit's message texts and hands them out by number. The first call of KitText registers
 * the table under the kit's component name, and each call then looks its text up there.
 */
#include "KitTexts.h"

#include <iterator>
#include <mutex>

#include "Lingo.h"
#include "Messages.h"

namespace enginekit {

namespace {

// The placeholders are filled in order by the callers' argument lists, so a reworded text must
// keep their number, order and kind: kTooMuchWork takes operation, moves, levels, passes, bound
// and parameter, as WorkRefusal passes them.
constexpr lingo::Entry kTexts[] = {
    {text::kNotPositive,
     "The %s operation cannot use %s = %g: it must be a number greater than 0."},
    {text::kOutOfRange,
     "The %s operation cannot use %s = %g: it must be a number between -1000000 and 1000000."},
    {text::kUnreadableValue,
     "The %s operation cannot read its stored value of %s: enter the value again."},
    {text::kMissingValue, "The %s operation holds no value of %s: enter the value again."},
    {text::kDepthBeyondFlutes,
     "The %s operation cannot use %s = %g: it is deeper than the cutting length %g of its tool."},
    {text::kBeyondMachine,
     "The %s operation cannot use %s = %g: it is beyond the machine's %s of %g."},
    {text::kTooMuchWork,
     "The %s operation would make about %.0f moves (%.0f depth levels x %.0f passes); one "
     "operation may make at most %.0f. Increase %s."},
    {text::kDrawingUnitUnknown, "The drawing's unit \"%s\" is not known."},
    {text::kHoleWithoutVertex, "The graphic with ID %d has no vertex."},
    {text::kToolNumberBelowOne,
     "The %s operation cannot use %s = %g: a tool number must be a whole number of 1 or more."},
    {text::kValueDoesNotFit, "The %s operation cannot use %s = %g with its other values."},
    {text::kNoSuchPart, "The %s operation's %s = %s names no part of the job."},
};

}  // namespace

std::string KitText(int32_t id) {
  // Threads asking at the same time wait until the registration is done; if it throws, the next
  // call tries again.
  static std::once_flag once;
  std::call_once(once, [] { lingo::RegisterStrings(kKitComponent, kTexts, std::size(kTexts)); });
  return LoadLangString(kKitComponent, id);
}

}  // namespace enginekit
