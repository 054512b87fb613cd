#pragma once
// The text of the tools box's fly-out: a tool's title and the parameters it has.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "NcJobStore.h"
#include "Variant.h"

namespace ncpanel {

// What the text is made of: the tool's number and name, its table ("DRILL"), the table's
// display text, and its properties by name (empty when it has none).
struct ToolFacts {
  int32_t number = 0;
  std::string name;
  std::string table;
  std::string tableText;
  std::function<com::Variant(std::string_view)> property;
};
ToolFacts FactsOf(const jobstore::CAMToolPtr& tool, const std::string& tableText);

// "T1 - name" and a line break with `title`; with `parameters` the table's text, then one
// line "<label> : <value> <units>" per length the tool has (a number other than 0). A
// countersink or drill also gets its cone length, which is left out when the angle is
// not between 0 and 180 degrees or the length is not finite; the angle line stays.
std::string ToolInfoText(const ToolFacts& tool, bool title, bool parameters);

}  // namespace ncpanel
