#pragma once
// The permitted values of enumerated operation properties, as the property list edits
// them: "stored|stored|\nlabel|label|" (values, a line feed, their labels).
#include <string>
#include <string_view>

namespace ncpanel {

// True when the key (compared without regard to case) has a choice list, which then
// replaces `text`; false, with `text` unchanged, for every other key.
bool GetPropertyChoiceList(std::string_view key, std::string& text);

// The label a stored value shows under (the value itself when the list does not hold it).
std::string ChoiceLabel(std::string_view key, const std::string& value);

}  // namespace ncpanel
