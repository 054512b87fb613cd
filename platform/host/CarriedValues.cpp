// The notes of carried-over values, kept beside the properties they concern.
#include "CarriedValues.h"

#include <map>
#include <mutex>

namespace host {

namespace {

struct Note {
  std::weak_ptr<ToolProperty> property;
  std::string from;
  com::Variant value;  // the value as it was carried
};

struct Notes {
  std::mutex lock;
  std::map<const ToolProperty*, Note> byProperty;
};

Notes& AllNotes() {
  static Notes notes;
  return notes;
}

// Notes of properties that are gone; the caller holds the lock.
void DropExpired(Notes& notes) {
  for (auto it = notes.byProperty.begin(); it != notes.byProperty.end();)
    it = it->second.property.expired() ? notes.byProperty.erase(it) : std::next(it);
}

}  // namespace

void NoteCarriedValue(const std::shared_ptr<ToolProperty>& property, std::string from) {
  if (!property) return;
  Notes& notes = AllNotes();
  std::lock_guard guard(notes.lock);
  DropExpired(notes);
  if (from.empty()) {
    notes.byProperty.erase(property.get());
    return;
  }
  notes.byProperty[property.get()] = {property, std::move(from), property->Value()};
}

std::string CarriedFrom(const std::shared_ptr<ToolProperty>& property) {
  if (!property) return {};
  Notes& notes = AllNotes();
  std::lock_guard guard(notes.lock);
  const auto it = notes.byProperty.find(property.get());
  if (it == notes.byProperty.end() || it->second.property.lock() != property) return {};
  return property->Value() == it->second.value ? it->second.from : std::string();
}

void ClearCarriedValues(const ToolProperties& properties) {
  Notes& notes = AllNotes();
  std::lock_guard guard(notes.lock);
  for (const auto& p : properties.All()) notes.byProperty.erase(p.get());
}

}  // namespace host
