#pragma once
// One value an operation command hands its engine at Finish, and where that value comes
// from: the commands list these in the order the engine takes them.
#include <string>

namespace cmdkit {

// Where one engine parameter's value comes from at Finish.
enum class ValueSource {
  Property,    // the tool's property of that key
  ToolNumber,  // the "ToolNumber" property, as a whole number
  Tool,        // the value of that name of the cutting tool
};

struct EngineParameter {
  std::string engineKey;
  std::string key;  // the property or the tool value; unused for ToolNumber
  ValueSource source = ValueSource::Property;
};

}  // namespace cmdkit
