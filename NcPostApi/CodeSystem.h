#pragma once
// A code system: the description of one CNC control, read from "base.gcb" and the
// control's ".gcs" file: properties, code map, sequences, actions, priorities, load
// replaces, operation properties and the comment and line-end symbols.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "AllocList.h"
#include "DeclaredItems.h"
#include "HashMap.h"
#include "Property.h"

class CGCommand;
class CGProgram;

class CGCodeMapEntry {
 public:
  std::string Code, Name, Mode;
  int32_t TypeBits = 0;
  int32_t MetricDecimals = 4;
  int32_t ImperialDecimals = 3;
  bool AlwaysPlus = false;
  bool Alias = false;

  int32_t PrecisionFor(std::string_view unit) const {
    return EqualsNoCase(unit, "M") ? MetricDecimals : ImperialDecimals;
  }
  std::string PrecisionText(std::string_view unit) const {
    return std::string(AlwaysPlus ? "+" : "") + "." + std::to_string(PrecisionFor(unit));
  }
  // The [CodeMap] line of a forward entry, without its line end.
  std::string FileLine() const {
    return Code + "\t\t," + Name + "\t\t," + Mode + "\t\t," + PrecisionText("In") + "|" + PrecisionText("M") + "\t\t,";
  }
};

struct CGLoadReplace {
  std::string Replacement;
  std::string Pattern;
  ItemOrigin Origin = ItemOrigin::Base;
};

struct CGPriority {
  int32_t Value = 0;
  ItemOrigin Origin = ItemOrigin::Base;
};

// How a load goes: the listing of code systems reads without upgrading and reports
// nothing.
struct LoadOptions {
  bool upgrade = true;
  bool report = true;
};

class CGCodeSystem {
 public:
  CGCodeSystem() = default;
  CGCodeSystem(const CGCodeSystem&) = delete;
  CGCodeSystem& operator=(const CGCodeSystem&) = delete;
  virtual ~CGCodeSystem() = default;

  void Clear();

  // Files (see CodeSystemFile.cpp).
  bool Load(const std::filesystem::path& path, LoadOptions options = {});
  bool Save();
  bool SaveAs(const std::filesystem::path& path);
  // The text Save writes.
  std::string SaveText() const;
  bool IsBaseFile() const;

  // Look-ups; "get" creates a missing entry, "find" and "has" do not.
  bool HasBaseProperty(std::string_view name) const { return BaseProperties.Contains(name); }
  bool HasSequence(std::string_view name) const { return Sequences.Contains(name); }
  bool HasAction(std::string_view name) const { return Actions.Contains(name); }
  bool HasOperationProperties(std::string_view name) const { return OperationProperties.Contains(name); }
  const CGProperty* BaseProperty(std::string_view name) const { return BaseProperties.FindValue(name); }
  uint8_t BasePropertyKind(std::string_view name) const;
  CGPropertyMap& BasePropertyMap() { return BaseProperties; }
  CGActionItem* GetAction(std::string_view name);
  CGOperationPropertiesItem* GetOperationProperties(std::string_view name);
  CGSequenceItem* GetSequence(std::string_view name);
  CGSequenceItem* FindSequence(std::string_view name) { return Sequences.FindValue(name); }
  const CGActionItem* FindAction(std::string_view name) const { return Actions.FindValue(name); }
  bool GetSequenceText(std::string_view name, std::string& text) const;
  std::string GetSequenceType(std::string_view name) const;
  std::string GetFileName() const { return FileName.string(); }
  int32_t GetFileVersion() const;
  int32_t GetMachineKind() const;
  int32_t GetPriority(std::string_view name) const;
  bool CanOmitDecimalPoint() const;
  // A lathe tool written with its offset number ("T0101"), unless the system's
  // "@LatheToolNumberWithOffset" is 0 (the plain "T1" of a LinuxCNC lathe).
  bool LatheToolNumberWithOffset() const;
  std::string GetDefaultSequence(std::string_view type) const;
  void SetDefaultSequence(std::string_view type, std::string_view name);

  bool AddCodeEntry(std::string_view code, std::string_view mode, std::string_view name,
                    int32_t typeBits, bool alwaysPlus, int32_t metricDecimals,
                    int32_t imperialDecimals, bool alias);
  bool IsCodeMapped(std::string_view code, std::string_view mode, bool fallback) const;
  bool FindCodeName(std::string_view code, std::string_view mode, std::string& name,
                    int32_t& typeBits, bool fallback) const;
  const CGCodeMapEntry* FindCodeEntry(std::string_view text, std::string_view mode, bool fallback) const;
  CGCodeMapEntry* FindCodeEntry(std::string_view text, std::string_view mode, bool fallback);
  bool RemoveCodeEntry(std::string_view text, std::string_view mode);
  // The short form of a code text such as G01 (G1), empty when it has none.
  static std::string ShortFormOf(std::string_view code);
  // The short form entry of a code text for a name, made as a load makes it: never in place
  // of a code text of its own.
  void AddShortForm(std::string_view code, std::string_view mode, std::string_view name, int32_t typeBits,
                    bool alwaysPlus, int32_t metricDecimals, int32_t imperialDecimals);
  // The short form entry of a code text when it stands for that name, or none.
  CGCodeMapEntry* FindShortForm(std::string_view code, std::string_view mode, std::string_view name);
  // Removes every entry of a name in every mode: its code texts, their short forms and its own.
  void RemoveCodeEntriesOf(std::string_view name);

  std::string GetSymbol(std::string_view symbol) const;
  bool SetSymbol(std::string_view symbol, std::string_view text);
  static bool DecodeSymbolText(std::string_view text, std::string& decoded);
  static bool IsSymbolTextValid(std::string_view text);
  std::string GetCommentStart() const;
  std::string GetCommentEnd() const;
  // The decoded line end, valid until the code system changes its line end again.
  const std::string& GetLineEnd() const;

  // Longest line piece and declarations text a load takes.
  static constexpr size_t kMaxLineLength = 1999;
  static constexpr size_t kMaxDeclarationsLength = 200000;

  static bool IsCustomName(std::string_view name);
  // Whether a [Declares] block can carry the name: a sign, any character, then name
  // characters only. Names that cannot be written back are not taken from line sections.
  static bool IsDeclarableName(std::string_view name);
  static bool IsReservedName(std::string_view name);
  std::string ApplyLoadReplaces(std::string_view line) const;

  std::filesystem::path FileName;
  CGPropertyMap BaseProperties;
  CGPropertyMap Properties;
  StringHashMap<CGCodeMapEntry> CodeMap;
  StringHashMap<CGSequenceItem> Sequences;
  StringHashMap<CGActionItem> Actions;
  StringHashMap<CGPriority> Priorities;
  CLIST<CGLoadReplace> LoadReplaces;
  StringHashMap<CGOperationPropertiesItem> OperationProperties;
  // Recent answers of FindCodeEntry (see there).
  static constexpr size_t kCodeMemoSize = 32;
  struct CodeMemo {
    std::string code, mode;
    bool fallback = false;
    uint64_t generation = 0;
    const CGCodeMapEntry* entry = nullptr;
  };
  mutable CodeMemo codeMemo_[kCodeMemoSize];
  // Where two properties read for every word are.
  mutable HashRef<CGProperty> machineKindRef_, omitPointRef_, toolOffsetRef_;
  mutable struct {
    bool valid = false;
    std::string raw, decoded;
  } lineEndMemo_;
  std::string CommentStart = "(";
  std::string CommentEnd = ")";
  std::string LineEnd;

 private:
  friend class CodeSystemReader;
};

// The code system made by name; it adds the output side of the program text.
class CGCodeSystemEx : public CGCodeSystem {
 public:
  const CGCodeMapEntry* FindCodeEntry(const CGCommand& word) const;
  bool FindCodeName(const CGCommand& word, std::string& name, int32_t& typeBits) const;
  using CGCodeSystem::FindCodeEntry;
  using CGCodeSystem::FindCodeName;

  bool RenderSequence(std::string_view name, CGProgram& program, CGPropertyMap& properties);
  bool ApplyCodeActions(std::string_view code, CGPropertyMap& properties, int depth = 0);
  bool SetPropertyFromItem(const CGCodeListEntry& entry, CGPropertyMap& properties);
  bool ReturnHomeItems(CGSequenceItem& sequence, CGPropertyMap& properties);
  void CopySystemProperties(CGPropertyMap& properties);
  bool SequenceHasChangedWord(std::string_view name, CGPropertyMap& properties, bool coordinatesOnly);
  void ClearSequenceFlags(std::string_view name, CGPropertyMap& properties);
  bool SequenceHasType(std::string_view name, std::string_view type);

 private:
  bool ApplyActionEntries(CGActionItem& action, CGPropertyMap& properties, int depth);
  CGActionItem* EntryAction(const CGCodeListEntry& entry);
  CGProperty* ControlOf(const CGCodeListEntry& entry, const CGActionItem& action,
                        CGPropertyMap& properties);
  // The sequence of a name, the last one asked remembered: a move asks for its sequence
  // several times.
  CGSequenceItem* SequenceNamed(std::string_view name);
  struct {
    std::string name;
    uint64_t generation = 0;
    CGSequenceItem* item = nullptr;
  } sequenceMemo_;
};
