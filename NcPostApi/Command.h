#pragma once
// One word of a line of G code: a code, a code with a value taken from a property, a
// comment or literal text, and exactly how it becomes text for a code system.
#include <cstdint>
#include <string>

#include "BlockPool.h"
#include "Property.h"

class CGCodeSystem;
class CGCodeMapEntry;

class CGCommand : public CJabber {
 public:
  enum : uint32_t { FlagValue = 8, FlagCode = 64, FlagExecuted = 128, FlagLiteral = 256, FlagComment = 512 };

  // A word and its value count as two trace objects, counted together.
  CGCommand() : CJabber(Weight{2}), Value(Weight{0}) {}
  explicit CGCommand(std::string_view text) : CGCommand() { Code = text; }
  CGCommand(const CGCommand&) = delete;
  CGCommand& operator=(const CGCommand&) = delete;
  ~CGCommand() override;
  KCAM_POOLED(CGCommand)

  void Reset();
  bool HasFlags(uint32_t bits) const { return (Flags & bits) == bits; }
  void AddFlags(uint32_t bits) { Flags |= bits; }
  void Assign(const CGCommand& other);
  std::string DisplayText() const;
  bool Format(const CGCodeSystem& system, std::string& text) const;
  // What Format reads of the code system besides the code map, read once for many words.
  struct SystemTraits {
    bool lathe = false;
    bool omitDecimalPoint = false;
    bool toolNumberWithOffset = true;  // a lathe's "T0101"
  };
  static SystemTraits TraitsOf(const CGCodeSystem& system);
  bool Format(const CGCodeSystem& system, const SystemTraits& traits, std::string& text) const;
  // Format, adding the word's text to what `text` holds (nothing added on false).
  bool AppendFormatted(const CGCodeSystem& system, const SystemTraits& traits,
                       std::string& text) const;
  // The code map entry of the word (its code in its mode, else without a mode), remembered
  // while the code map keeps its entries.
  const CGCodeMapEntry* CodeEntry(const CGCodeSystem& system) const;
  // Gives the word the entry a caller found for its code and mode in the system's map.
  void RememberEntry(const CGCodeSystem& system, const CGCodeMapEntry* found) const;
  void Dump() const;

  CGProperty Value;
  uint32_t Flags = 0;
  int32_t ColorClass = 0;
  int32_t MachineKind = 0;
  int8_t Priority = 0;
  bool Silent = false;
  bool Handled = false;
  std::string Code;
  std::string Mode;
  std::string UnitSystem = "M";
  CGCommand* Next = nullptr;  // owned: a word owns the chain behind it

 private:
  mutable const CGCodeSystem* entrySystem = nullptr;
  mutable uint64_t entryGeneration = 0;
  mutable const CGCodeMapEntry* entry = nullptr;
};
