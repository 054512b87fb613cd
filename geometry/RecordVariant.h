#pragma once
// Contour records carried inside automation values, as collection classes hand them out.
// The value holds its own copy of the record, typed by the NcGeometry type library and
// the record's GUID; the copy is never changed, so values that share it behave as deep
// copies.
#include <memory>
#include <string>
#include <utility>

#include "ComError.h"
#include "ContourRecords.h"
#include "Object.h"
#include "Variant.h"

namespace geometry {

template <class T>
struct RecordInfo;
template <>
struct RecordInfo<Segment> {
  static constexpr const char* kName = "Segment";
  static constexpr const char* kGuid = ids::kSegmentGuid;
};
template <>
struct RecordInfo<Contour> {
  static constexpr const char* kName = "Contour";
  static constexpr const char* kGuid = ids::kContourGuid;
};
template <>
struct RecordInfo<Contours> {
  static constexpr const char* kName = "Contours";
  static constexpr const char* kGuid = ids::kContoursGuid;
};
template <>
struct RecordInfo<IntersTwoCont> {
  static constexpr const char* kName = "IntersTwoCont";
  static constexpr const char* kGuid = ids::kIntersTwoContGuid;
};

// A record inside a Variant.
class RecordValue : public com::Object {
 public:
  const char* TypeLibraryId() const { return ids::kTypeLibraryId; }
  virtual const char* RecordGuid() const = 0;
};

template <class T>
class RecordOf final : public RecordValue {
 public:
  explicit RecordOf(T value) : value_(std::move(value)) {}
  std::string ClassName() const override {
    return std::string(ids::kTypeLibraryName) + "." + RecordInfo<T>::kName;
  }
  const char* RecordGuid() const override { return RecordInfo<T>::kGuid; }
  const T& Value() const { return value_; }

 private:
  const T value_;
};

template <class T>
com::Variant RecordToVariant(const T& record) {
  return com::Variant(std::shared_ptr<com::Object>(std::make_shared<RecordOf<T>>(record)));
}

// A copy of the record in `v`; DISP_E_TYPEMISMATCH when it holds no record of this type.
template <class T>
T RecordFromVariant(const com::Variant& v) {
  const auto* held = v.IsObject() ? dynamic_cast<const RecordOf<T>*>(v.ObjectRef().get()) : nullptr;
  if (!held)
    throw com::ComError(com::DISP_E_TYPEMISMATCH,
                        std::string("the value holds no ") + RecordInfo<T>::kName + " record",
                        ids::kTypeLibraryName);
  return held->Value();
}

}  // namespace geometry
