/*
 * Builds the two texts of an error: what() with code, source and description for logs, and a
 * shorter cause for the user.
 */
#include "ComError.h"

#include <cstdio>

namespace com {

namespace {
std::string WhatText(HRESULT hr, const std::string& description, const std::string& source) {
  std::string w = HresultText(hr);
  if (!source.empty()) w += " (" + source + ")";
  if (!description.empty()) w += ": " + description;
  return w;
}
}  // namespace

// The base is initialised first, so WhatText reads both strings before they are moved from.
ComError::ComError(HRESULT hr, std::string description, std::string source)
    : std::runtime_error(WhatText(hr, description, source)),
      hr_(hr),
      description_(std::move(description)),
      source_(std::move(source)) {}

std::string HresultText(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

std::string CauseText(const std::exception& e, std::string_view subject) {
  const auto* com = dynamic_cast<const ComError*>(&e);
  std::string text = com ? com->Description() : e.what();
  if (com && text.empty()) text = "the cause was not given";
  if (subject.empty()) return text;
  const std::string lead = std::string(subject) + ": ";
  if (text.starts_with(lead)) return text.substr(lead.size());
  const std::string named = ": " + std::string(subject);
  // Only the first mention goes: with subject "a.nc", "cannot open: a.nc" becomes "cannot open".
  if (auto at = text.find(named); at != std::string::npos) text.erase(at, named.size());
  return text;
}

}  // namespace com
