#pragma once
// The texts of a command by number: the component's language file, else its compiled-in
// table, else "" (a command never shows a placeholder in a menu or a prompt).
#include <cstdint>
#include <span>
#include <string>

#include "Lingo.h"

namespace cmdkit {

class Texts {
 public:
  // `table` is the command's own compiled-in table, asked after lingo's (which holds the
  // language file and what the component registered); empty is allowed.
  explicit Texts(std::string component, std::span<const lingo::Entry> table = {})
      : component_(std::move(component)), table_(table) {}
  std::string Text(int32_t id) const;
  const std::string& Component() const { return component_; }

 private:
  std::string component_;
  std::span<const lingo::Entry> table_;
};

// A text of "NcBoringCmd", the table of the operation commands' parameter names, with the
// display names of camprops as its compiled-in fall-back; "" for a number neither has.
// Every brush-style, fill-style and no-offset text of the commands is read through here.
std::string BoringCmdText(int32_t id);

}  // namespace cmdkit
