#pragma once
// The typed property value of the G-code library, the map of properties, and the
// interface of everything a code-system file declares by name.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "HashMap.h"
#include "Variant.h"

// Where a declared item, priority or load replace came from, so that a save writes back
// everything that is not supplied again by the base file.
enum class ItemOrigin : uint8_t { Base, File, Edit };

class CGDeclaredItem : public CJabber {
 public:
  CGDeclaredItem() = default;
  explicit CGDeclaredItem(Weight weight) : CJabber(weight) {}
  virtual ~CGDeclaredItem() = default;
  virtual bool ReadAttribute(std::string_view attribute, const std::string& text) = 0;
  virtual bool FormatAttribute(std::string_view attribute, std::string& text) const = 0;
  virtual void WriteBlock(std::string& text) const = 0;
  virtual std::string GetName() const { return Name; }
  virtual void SetName(std::string_view name) { Name = name; }

  std::string Name;
  ItemOrigin Origin = ItemOrigin::Base;

 protected:
  // One attribute line of a block: tab, ".", name, tab, "= ", the quoted text, ";".
  void WriteAttribute(std::string& out, std::string_view attribute) const;
  // The name line, "{", one line per attribute, "}".
  void WriteBlockOf(std::string& out, std::initializer_list<const char*> attributes) const;
};

// A double quote cannot be written inside a value (the files have no escape).
std::string WithoutDoubleQuotes(std::string_view text);

class CGProperty : public CGDeclaredItem {
 public:
  enum : uint8_t { KindNone = 0, KindInt = 1, KindReal = 2, KindString = 3 };

  CGProperty() = default;
  // A property held by another trace object, which counts it (a word's value).
  explicit CGProperty(Weight weight) : CGDeclaredItem(weight) {}

  // Small fields first and together: a property is copied into every word written.
  uint8_t Kind = KindNone;
  bool Changed = false;
  bool Scaled = false;
  bool Incremental = false;
  bool NewBlockSet = false;
  // The value before ToIncrement, for Restore (a number kind, or none).
  uint8_t SnapshotKind = KindNone;
  int32_t IntValue = 0;
  std::string StringValue;
  double RealValue = 0;
  double SnapshotReal = 0;
  double PreviousReal = 0;
  int32_t SnapshotInt = 0;
  int32_t PreviousInt = 0;
  int32_t ColorType = 0;
  std::string Description;

  void SetInt(int32_t n);
  void SetReal(double x);
  void SetString(std::string_view s);
  void SetFromVariant(const com::Variant& v);
  bool ToVariant(com::Variant& v) const;
  void Assign(const CGProperty& other);
  bool Equals(const CGProperty& other) const;
  bool NotEquals(const CGProperty& other) const { return !Equals(other); }
  bool EqualsInt(int32_t n) const { return Kind == KindInt && IntValue == n; }
  bool EqualsReal(double x) const;
  bool EqualsString(std::string_view s) const;
  bool IsNumeric() const { return Kind == KindInt || Kind == KindReal; }
  double NumericValue() const;
  // The numeric value, or the fallback for a property without one (no report).
  double NumericValueOr(double fallback) const {
    return Kind == KindInt ? IntValue : Kind == KindReal ? RealValue : fallback;
  }
  bool Less(const CGProperty& other) const;
  bool Greater(const CGProperty& other) const { return other.Less(*this); }
  void Add(const CGProperty& other);
  void AddReal(double x);
  void SubtractReal(double x);
  void MultiplyReal(double x);
  void DivideReal(double x);
  CGProperty Increment();
  std::string ToText() const;
  void Remember();
  void ToIncrement();
  void Restore();

  bool ReadAttribute(std::string_view attribute, const std::string& text) override;
  bool FormatAttribute(std::string_view attribute, std::string& text) const override;
  void WriteBlock(std::string& text) const override;
};

class CGPropertyMap : public StringHashMap<CGProperty> {
 public:
  // Names every move reads: the map keeps where their entries are.
  enum KnownName : uint8_t {
    kCurrentX,
    kCurrentY,
    kCurrentZ,
    kMoving,
    kCurrentMoveSequence,
    kAxisI,
    kAxisJ,
    kArcCenterX,
    kArcCenterY,
    kArcRadius,
    kMillEntryType,
    kFeed,
    kGraphicID,
    kDimensioning,
    kCurrentDimensioningAct,
    kDimensioningCopy,
    kCurrentDimensioningActCopy,
    kIsToolTappingHead,
    kWriteGCodeInGraphics,
    kMachineMode,
    kMachineKind,
    kProgramCoordFactor,
    kDrawingCoordFactor,
    kGCOOModalGCodes,
    kCoordOffsetX,
    kCoordOffsetY,
    kCoordOffsetZ,
    kReferencePointX,
    kReferencePointY,
    kReferencePointZ,
    kToolReferencePointX,
    kToolReferencePointY,
    kFirstToolpathPointX,
    kFirstToolpathPointY,
    kFirstToolpathPointZ,
    kFinalZBottom,
    kKnownCount
  };
  static const std::string_view kKnownNames[kKnownCount];

  Entry* GetOrCreate(std::string_view key) override;
  Entry* Set(std::string_view key, const CGProperty& value) override;
  void ClearChanged();
  // Get of a known name.
  [[gnu::always_inline]] CGProperty* Known(KnownName name) {
    return GetCached(kKnownNames[name], known_[name]);
  }

 private:
  HashRef<CGProperty> known_[kKnownCount];
};

using CGPropertyMapIterator = HashMapIterator<StringHashMap<CGProperty>>;
