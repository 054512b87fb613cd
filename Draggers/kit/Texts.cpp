#include "Texts.h"

#include "CAMProps.h"

namespace cmdkit {

std::string Texts::Text(int32_t id) const {
  if (auto text = lingo::TryLoadLangString(component_, id)) return *text;
  for (const auto& e : table_)
    if (e.id == id) return e.text;
  return {};
}

std::string BoringCmdText(int32_t id) {
  // Registers only the numbers nobody gave a text yet, so a language file still wins.
  camprops::RegisterDisplayNames();
  return Texts(camprops::kDisplayNameComponent).Text(id);
}

}  // namespace cmdkit
