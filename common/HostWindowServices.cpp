#include "HostWindowServices.h"

#include "Help.h"
#include "Numbers.h"

namespace common {

void HostWindowServices::ShowHelp(void* caller, const std::string& topic, int32_t helpId) {
  // A help number alone asks context.map for its page; a topic names the page itself.
  CHtmlHelpAPI().HtmlHelpShow(nullptr, caller, topic.empty() && helpId != 0 ? nullptr : topic.c_str(), helpId);
}

std::optional<std::string> HostWindowServices::NumberText(double value) {
  std::string text;
  if (VariantToString(com::Variant(value), text, g_SysVars.GetDblUIPrecision())) return text;
  return std::nullopt;
}

}  // namespace common
