#pragma once
// A record kept as the data of a smart tie: a record name and ordered named fields of
// plain values, read and written by name (Get/Put). The drawing file and undo records
// keep it with its name, its field order and each field's type.
#include <string>
#include <string_view>
#include <vector>

#include "Object.h"
#include "Variant.h"

namespace host {

class TieRecord : public com::Object {
 public:
  // The value kinds a field may hold.
  enum class FieldType { Bool, I2, I4, R8, R8Array };
  struct Field {
    std::string name;
    FieldType type;
    com::Variant value;  // always of `type` (R8Array: a list of doubles)
  };

  explicit TieRecord(std::string name) : name_(std::move(name)) {}
  std::string ClassName() const override { return name_; }
  const std::string& Name() const { return name_; }
  const std::vector<Field>& Fields() const { return fields_; }

  // Declares a field at the end (or retypes one of that name in its place) and gives it
  // `value` converted to the type; an empty value gives the type's zero.
  void Declare(std::string_view field, FieldType type, const com::Variant& value = {});
  bool Has(std::string_view field) const { return Find(field) != nullptr; }
  // The field's value; empty when there is no such field.
  com::Variant Value(std::string_view field) const;
  // Writes a field, converted to its type; a new field takes the value's own type. A
  // value that fits no field type raises ComError (E_INVALIDARG) and changes nothing.
  void Set(std::string_view field, const com::Variant& value);
  std::shared_ptr<TieRecord> Clone() const { return std::make_shared<TieRecord>(*this); }

  // Get and Put by field name; other calls as com::Object.
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  // The field type of a value, or false when it fits none.
  static bool TypeOf(const com::Variant& value, FieldType& type);
  // A value converted to the type; raises ComError (E_INVALIDARG) when it cannot be.
  static com::Variant Convert(const com::Variant& value, FieldType type);
  static const char* TypeTag(FieldType type);
  // The type of a tag written by TypeTag; false for any other text.
  static bool TagType(std::string_view tag, FieldType& type);

  friend bool operator==(const TieRecord& a, const TieRecord& b);

 private:
  const Field* Find(std::string_view field) const;
  Field* Find(std::string_view field);
  std::string name_;
  std::vector<Field> fields_;
};

// The record a tie's data holds: element 0 of an array, else the data itself; null when
// that is not a record.
std::shared_ptr<TieRecord> RecordOfTieData(const com::Variant& data);
// Whether tie data may be kept: anything but an object that is not a record (an array
// keeps its elements as they are; element 0 may be a record).
bool TieDataAllowed(const com::Variant& data);
// Tie data as a tie keeps it: records are copied, so that the caller's record stays its
// own. Raises ComError (E_INVALIDARG) for data TieDataAllowed refuses.
com::Variant KeptTieData(const com::Variant& data);

}  // namespace host
