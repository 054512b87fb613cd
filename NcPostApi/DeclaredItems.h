#pragma once
// Declared items of a code system besides properties: sequences, actions (codes and
// custom commands), operation properties, and the code lists of sequences and actions.
#include <string>
#include <utility>
#include <vector>

#include "AllocList.h"
#include "Iterators.h"
#include "Property.h"

class CGCodeSystem;
class CGCommand;
class CGActionItem;

class CGCodeListEntry {
 public:
  enum : uint8_t { KindNone = 0, KindComment = 1, KindCode = 2, KindProperty = 3 };
  uint8_t EntryKind = KindNone;
  bool Forced = false;
  bool HasValue = false;
  bool ValueIsProperty = false;
  std::string PropertyName, CodeName, ValueProperty, CommentProperty;
  com::Variant Value;

  // What the entry's name means to the renderer, worked out when it is parsed.
  bool LineFeed = false;       // the code "#LineFeed"
  bool ReturnHome = false;     // the code "#ReturnHome"
  bool MoveCode = false;       // a move code such as "#MOV_Linear"
  bool LineNumber = false;     // the property "@LineNumber"
  bool GeometryWord = false;   // a coordinate, arc centre or arc axis property
  int8_t FirstPointAxis = -1;  // "@FirstToolpathPoint_X/Y/Z": 0, 1, 2
  int8_t OffsetAxis = -1;      // moved by the work offset on this axis (after the above)
  // Where the entry's names were last found in a property map or action list.
  mutable HashRef<CGProperty> PropertyRef, ValueRef, CommentRef, ControlRef;
  mutable HashRef<CGActionItem> ActionRef;

  bool Parse(std::string_view text, const CGCodeSystem& system);
  void FindRoles();
  std::string DisplayName() const;
  // A new code word for the entry, or null for comments and empty entries.
  CGCommand* ToCommand(const CGCodeSystem& system, CGPropertyMap& properties) const;
};

class CGCodeList : public CJabber {
 public:
  using EntryList = CLIST<CGCodeListEntry>;
  CGCodeList() = default;
  CGCodeList(const CGCodeList& other) : CJabber(other), Text(other.Text), Owner(other.Owner) {}
  CGCodeList& operator=(const CGCodeList& other) {
    if (this != &other) {
      SetText(other.Text);
      Owner = other.Owner;
    }
    return *this;
  }
  ~CGCodeList() override = default;

  void SetText(std::string_view text);
  const std::string& GetText() const { return Text; }
  void SetCodes(const std::vector<std::string>& codes);
  void BeginEntries();
  CGCodeListEntry* NextEntry() { return Cursor.Next(); }
  CGCodeListEntry* CurrentEntry() { return Cursor.Current(); }
  void SaveCursor() { SavedCursor = Cursor; }
  void RestoreCursor() { Cursor = SavedCursor; }
  // The parsed entries, in order (parsed on first use).
  std::vector<const CGCodeListEntry*> AllEntries();
  // Calls f for each parsed entry in order, without moving the cursor.
  template <class F>
  void ForEachEntry(F&& f) {
    Parse();
    for (auto* n = Entries.GetHead(); n; n = n->GetNext()) f(n->Value());
  }

  std::string Text;
  CGCodeSystem* Owner = nullptr;

 private:
  // BeginEntries puts the cursor before the first entry: the first NextEntry gives it.
  struct Position : ListIterator<EntryList> {
    using ListIterator<EntryList>::ListIterator;
    bool before = false;
    CGCodeListEntry* Next() override {
      if (before) {
        before = false;
        return First();
      }
      return ListIterator<EntryList>::Next();
    }
  };
  void Parse();
  EntryList Entries;
  Position Cursor{&Entries};
  Position SavedCursor{&Entries};
};

class CGSequenceItem : public CGCodeList, public CGDeclaredItem {
 public:
  CGSequenceItem() = default;
  CGSequenceItem(const CGSequenceItem& other) : CGCodeList(other), CGDeclaredItem(other) { CopyFrom(other); }
  CGSequenceItem& operator=(const CGSequenceItem& other) {
    CopyFrom(other);
    return *this;
  }
  void CopyFrom(const CGSequenceItem& source);

  bool ReadAttribute(std::string_view attribute, const std::string& text) override;
  bool FormatAttribute(std::string_view attribute, std::string& text) const override;
  void WriteBlock(std::string& text) const override;

  std::string Mode, Description, Type;
};

class CGActionItem : public CGCodeList, public CGDeclaredItem {
 public:
  CGActionItem() = default;
  CGActionItem(const CGActionItem& other) : CGCodeList(other), CGDeclaredItem(other) { CopyFrom(other); }
  CGActionItem& operator=(const CGActionItem& other) {
    CopyFrom(other);
    return *this;
  }
  void CopyFrom(const CGActionItem& source);

  bool ReadAttribute(std::string_view attribute, const std::string& text) override;
  bool FormatAttribute(std::string_view attribute, std::string& text) const override;
  void WriteBlock(std::string& text) const override;

  std::string ControlProperty;
  bool ChangeControlProperty = true;
  std::string Description;
  int32_t ColorType = 0;
};

class CGOperationPropertiesItem : public CGDeclaredItem {
 public:
  bool ReadAttribute(std::string_view attribute, const std::string& text) override;
  bool FormatAttribute(std::string_view attribute, std::string& text) const override;
  // "OperationProperties <type>" and one attribute line per pair.
  void WriteBlock(std::string& text) const override;

  int PairCount() const { return static_cast<int>(Pairs.size()); }
  std::string PairKey(int i) const { return Pairs.at(static_cast<size_t>(i)).first; }
  std::string PairValue(int i) const { return Pairs.at(static_cast<size_t>(i)).second; }

  std::string OperationType;  // the key under which the code system keeps the item
  std::vector<std::pair<std::string, std::string>> Pairs;
};
