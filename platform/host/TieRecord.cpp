/*
 * Keeps a small record of named, typed fields that automation callers read and write as
 * properties, and decides what may be stored as tie data. Invoke turns a property read into Value
 * and a write into Set; Set and Declare both pass the value through Convert, so a stored value
 * matches its field's type. The last functions work on tie data, which may be a record, an array
 * starting with one, or a plain value, and clone the record before it is kept.
 */
#include "TieRecord.h"

#include <algorithm>

#include "ComError.h"

namespace host {

using com::ComError;
using com::Variant;
using com::VarType;

namespace {

constexpr struct {
  TieRecord::FieldType type;
  const char* tag;
} kTags[] = {{TieRecord::FieldType::Bool, "bool"},
             {TieRecord::FieldType::I2, "i2"},
             {TieRecord::FieldType::I4, "i4"},
             {TieRecord::FieldType::R8, "r8"},
             {TieRecord::FieldType::R8Array, "r8array"}};

// One dimension with lower bound 0; an array from 1 to 3 is refused.
bool IsPlainArray(const Variant& v) {
  auto shape = v.Shape();
  return shape.size() == 1 && shape[0].lowerBound == 0;
}

}  // namespace

const char* TieRecord::TypeTag(FieldType type) {
  for (const auto& t : kTags)
    if (t.type == type) return t.tag;
  return "?";
}

bool TieRecord::TagType(std::string_view tag, FieldType& type) {
  for (const auto& t : kTags)
    if (tag == t.tag) {
      type = t.type;
      return true;
    }
  return false;
}

// Small integers widen to a signed type that holds their whole range: a UI1 of 200 becomes I2, a
// UI2 of 65000 needs I4. An empty value has no type here, so it cannot create a field through Set.
bool TieRecord::TypeOf(const Variant& value, FieldType& type) {
  switch (value.Type()) {
    case VarType::Bool: type = FieldType::Bool; return true;
    case VarType::I1:
    case VarType::UI1:
    case VarType::I2: type = FieldType::I2; return true;
    case VarType::UI2:
    case VarType::I4: type = FieldType::I4; return true;
    case VarType::R8: type = FieldType::R8; return true;
    case VarType::Array:
      if (!IsPlainArray(value)) return false;
      for (const auto& e : value.ArrayRef())
        if (!e.IsNumeric()) return false;
      type = FieldType::R8Array;
      return true;
    default: return false;
  }
}

// Empty becomes the type's zero: false, 0, 0.0 or an array without elements.
Variant TieRecord::Convert(const Variant& value, FieldType type) {
  try {
    switch (type) {
      case FieldType::Bool: return Variant(value.IsEmpty() ? false : value.ToBool());
      case FieldType::I2: return Variant(value.IsEmpty() ? int16_t{0} : value.ToI2());
      case FieldType::I4: return Variant(value.IsEmpty() ? int32_t{0} : value.ToI4());
      case FieldType::R8: return Variant(value.IsEmpty() ? 0.0 : value.ToDouble());
      case FieldType::R8Array: {
        std::vector<Variant> out;
        if (value.IsEmpty()) return Variant(std::move(out));
        // The break leaves the switch for the throw at the end, outside the try, so a wrong shape
        // is reported without a cause.
        if (!value.IsArray() || !IsPlainArray(value)) break;
        out.reserve(value.ArrayRef().size());
        for (const auto& e : value.ArrayRef()) out.emplace_back(e.ToDouble());
        return Variant(std::move(out));
      }
    }
  } catch (const ComError& e) {
    // A value that does not convert is refused like one of the wrong shape, with its cause.
    throw ComError(com::E_INVALIDARG,
                   std::string("the value does not fit a tie record field of type ") +
                       TypeTag(type) + " (" + e.Description() + ")");
  }
  throw ComError(com::E_INVALIDARG, std::string("the value does not fit a tie record field of type ") +
                                        TypeTag(type));
}

const TieRecord::Field* TieRecord::Find(std::string_view field) const {
  for (const auto& f : fields_)
    if (f.name == field) return &f;
  return nullptr;
}

TieRecord::Field* TieRecord::Find(std::string_view field) {
  return const_cast<Field*>(static_cast<const TieRecord*>(this)->Find(field));
}

// Converting first means a value that does not fit leaves the record as it was. Declaring a known
// name again replaces its type and value but keeps its position, which equality depends on.
void TieRecord::Declare(std::string_view field, FieldType type, const Variant& value) {
  Variant converted = Convert(value, type);
  if (Field* f = Find(field)) {
    f->type = type;
    f->value = std::move(converted);
    return;
  }
  fields_.push_back({std::string(field), type, std::move(converted)});
}

Variant TieRecord::Value(std::string_view field) const {
  const Field* f = Find(field);
  return f ? f->value : Variant();
}

// A known field keeps its type and the value is converted to it; a new name takes its type from
// the value.
void TieRecord::Set(std::string_view field, const Variant& value) {
  if (Field* f = Find(field)) {
    f->value = Convert(value, f->type);
    return;
  }
  FieldType type;
  if (!TypeOf(value, type))
    throw ComError(com::E_INVALIDARG, "tie record field \"" + std::string(field) + "\" cannot hold that value");
  Declare(field, type, value);
}

// Any name is taken as a field, so reading an unknown one gives an empty value, not an error.
// Calls of another shape, such as a read with arguments, go to the base class.
Variant TieRecord::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  if (kind == com::InvokeKind::PropertyGet && args.empty()) return Value(name);
  if (kind == com::InvokeKind::PropertyPut && args.size() == 1) {
    Set(name, args[0]);
    return {};
  }
  return com::Object::Invoke(name, kind, args);
}

// Fields are compared by position: the same fields declared in another order make unequal records.
bool operator==(const TieRecord& a, const TieRecord& b) {
  if (a.name_ != b.name_ || a.fields_.size() != b.fields_.size()) return false;
  for (size_t i = 0; i < a.fields_.size(); ++i) {
    const auto& x = a.fields_[i];
    const auto& y = b.fields_[i];
    if (x.name != y.name || x.type != y.type || !(x.value == y.value)) return false;
  }
  return true;
}

std::shared_ptr<TieRecord> RecordOfTieData(const Variant& data) {
  const Variant* record = &data;
  if (data.IsArray()) {
    if (data.ArrayRef().empty()) return nullptr;
    record = &data.ArrayRef()[0];
  }
  return record->IsObject() ? record->ToObjectAs<TieRecord>() : nullptr;
}

bool TieDataAllowed(const Variant& data) {
  return !data.IsObject() || data.ToObjectAs<TieRecord>() != nullptr;
}

// The caller's record is cloned, so later writes to it do not reach the kept data.
Variant KeptTieData(const Variant& data) {
  // This check must come first: the next line uses the record pointer without testing it for null.
  if (!TieDataAllowed(data)) throw ComError(com::E_INVALIDARG, "tie data cannot hold an object other than a tie record");
  if (data.IsObject()) return Variant(std::static_pointer_cast<com::Object>(data.ToObjectAs<TieRecord>()->Clone()));
  if (data.IsArray())
    if (auto record = RecordOfTieData(data)) {
      Variant copy = data;
      copy.ArrayRef()[0] = Variant(std::static_pointer_cast<com::Object>(record->Clone()));
      return copy;
    }
  return data;
}

}  // namespace host
