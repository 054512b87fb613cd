#pragma once
// Values a command carried over from another operation into its tool's properties, noted
// so that the setup sheet can say where a proposed value came from. A note holds while the
// property keeps the value it was noted with: a value typed or proposed afresh is the
// operation's own again.
#include <memory>
#include <string>

#include "Tools.h"

namespace host {

// Notes that the property's present value came from `from` ("Operation 2 (Pocket Milling,
// ID 147)"); an empty `from` drops the note.
void NoteCarriedValue(const std::shared_ptr<ToolProperty>& property, std::string from);
// Where the property's present value was carried from; empty when it was not, or has
// changed since.
std::string CarriedFrom(const std::shared_ptr<ToolProperty>& property);
// Drops the notes of every property of the collection.
void ClearCarriedValues(const ToolProperties& properties);

}  // namespace host
