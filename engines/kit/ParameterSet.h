#pragma once
// An engine's parameter set: a table of names with their kinds and their inch and metric
// defaults, the values of one engine object, their exchange with a block set, and the
// checks that refuse values no machine can run.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "NcJobStore.h"
#include "Variant.h"

namespace enginekit {

class Messages;

enum class ParamKind { Long, Short, Double, Text };

// What a number must be before anything is computed with it.
enum class ParamRule {
  None,
  Positive,  // feeds, plunge feeds, speeds and their factors: greater than 0 and Bounded
  Bounded,   // coordinates, planes, depths, step-overs, tool sizes: within +-kMaxMagnitude
  Tool,      // the tool number: a whole number of 1 or more
};

// The largest coordinate any machine can reach, in drawing units.
inline constexpr double kMaxMagnitude = 1e6;

struct ParamSpec {
  const char* name;
  ParamKind kind;
  double inchNumber;
  double metricNumber;
  const char* text = nullptr;  // the default of a text parameter
  ParamRule rule = ParamRule::None;
};

// The parts of a parameter table one after another, in the order given (the order is the
// order the block set's properties are saved in), so a family of engines keeps the entries
// its members share in one place.
template <size_t... N>
constexpr std::array<ParamSpec, (N + ...)> JoinParameters(const std::array<ParamSpec, N>&... parts) {
  std::array<ParamSpec, (N + ...)> out{};
  size_t next = 0;
  auto append = [&](const auto& part) {
    for (const auto& p : part) out[next++] = p;
  };
  (append(parts), ...);
  return out;
}

// The rule a parameter's value must meet: its own, else the one its name calls for, so
// that every engine's table holds its speeds, feeds, lengths and tool number to the same
// rules: a name ending in "Speed" or "Feed" is Positive (and within kMaxMagnitude),
// "ToolNumber" is Tool, every other number of kind Double Bounded (a table gives its factors
// their own rule where they multiply what is written).
ParamRule RuleOf(const ParamSpec& param);

// One property that SaveTo writes: the parameter's value, or a fixed value.
struct ParamWrite {
  const char* name;
  std::optional<com::Variant> fixed = std::nullopt;
};

// The value converted to the kind; nothing for a value that does not convert or a number
// that is not finite.
std::optional<com::Variant> ConvertParameter(ParamKind kind, const com::Variant& value);

class ParameterSet {
 public:
  // Reads CAM_UnitsSystem once (exactly 1 is inch, anything else metric) and fills the
  // defaults. A block set stores the table's values from `firstStored` on; those before it
  // come from elsewhere (the tool record).
  explicit ParameterSet(std::span<const ParamSpec> table, size_t firstStored = 0);

  bool Inch() const { return inch_; }
  std::span<const ParamSpec> Table() const { return table_; }
  // Index of a name (exact, case included), or -1.
  int IndexOf(std::string_view name) const;

  // A value that lives elsewhere (the engine's tool record): read and written through
  // these instead of the set.
  void Bind(std::string_view name, std::function<com::Variant()> get,
            std::function<void(const com::Variant&)> set);

  // Converts and stores; false (nothing stored) for an unknown name or a value that does
  // not convert.
  bool Set(std::string_view name, const com::Variant& value);
  // The value with its type, or empty for a name that is none.
  com::Variant Get(std::string_view name) const;
  // The value of a table entry. A name the table does not hold raises ComError
  // (DISP_E_UNKNOWNNAME) naming it: a mistyped name is never read as 0 or "".
  double Number(std::string_view name) const;
  const std::string& Text(std::string_view name) const;

  // Reads the block set's properties of the table from index `first` on. Empty ones are
  // skipped; a value that does not convert is skipped and remembered (Unreadable).
  bool LoadFrom(jobstore::CAMBlockSet& blockSet, size_t first);
  // The names whose stored values the last LoadFrom could not convert.
  const std::vector<std::string>& Unreadable() const { return unreadable_; }
  // The names of the table from `first` on, each writing its value.
  std::vector<ParamWrite> Writes(size_t first) const;
  // Writes in order; a failing write is skipped.
  void SaveTo(jobstore::CAMBlockSet& blockSet, std::span<const ParamWrite> writes) const;

  // The first value the table's rules refuse, as a text naming the operation and the key;
  // nothing when every value passes.
  std::optional<std::string> RuleRefusal(std::string_view operation) const;
  // The first value stored in the block set that no machine can run, as a text naming the
  // operation and the key: a value of the table from the first stored one on that the block
  // set does not hold (the table's default is no value of this operation, whatever the job),
  // a number of the table that does not convert to its kind or is not finite, or one that
  // RuleOf refuses. Reads the block set itself, whatever the set holds, so an engine that
  // keeps a default for a bad value still refuses the operation.
  std::optional<std::string> StoredValueRefusal(jobstore::CAMBlockSet& blockSet,
                                                std::string_view operation) const;
  // A speed or feed of `param` beyond the job's machine (its tool set's "CAM_MaxSpeed",
  // "CAM_MaxFeed_XY", or "CAM_MaxFeed_Z" for a plunge, insertion or retraction feed), as a
  // text naming the operation, the key, the value and the limit; nothing within it or when
  // the job sets no limit. Part of StoredValueRefusal.
  static std::optional<std::string> BeyondMachineRefusal(const ParamSpec& param,
                                                         std::string_view operation, double value);
  // A depth per pass beyond the cutting length of the operation's tool, where the tool gives
  // one: the flutes cannot take the cut. Part of StoredValueRefusal.
  std::optional<std::string> DepthBeyondFluteRefusal(jobstore::CAMBlockSet& blockSet,
                                                     std::string_view operation) const;
  // StoredValueRefusal shown as a check message; true when every stored value passes.
  bool StoredValuesPass(jobstore::CAMBlockSet& blockSet, std::string_view operation,
                        Messages& messages) const;
  // The text for a stored value of `key` that cannot be read.
  static std::string UnreadableText(std::string_view operation, std::string_view key);
  // The text for a value of `key` the operation needs and does not hold.
  static std::string MissingText(std::string_view operation, std::string_view key);
  // Whether the last LoadFrom read every stored value; otherwise the first it could not
  // read is shown as a check message (UnreadableText): such a value is no reason to
  // machine with the default.
  bool LoadedValuesReadable(std::string_view operation, Messages& messages) const;

 private:
  struct Binding {
    int index;
    std::function<com::Variant()> get;
    std::function<void(const com::Variant&)> set;
  };
  const Binding* BindingOf(int index) const;

  std::span<const ParamSpec> table_;
  std::vector<com::Variant> values_;
  std::vector<Binding> bindings_;
  std::vector<std::string> unreadable_;
  size_t firstStored_ = 0;
  bool inch_ = false;
};

// The automation rules of UseUndo: 0, false or empty give false, any other number or true
// gives true; a value that does not convert raises ComError and the flag keeps its value.
void SetUseUndoFlag(bool& flag, const com::Variant& value);

}  // namespace enginekit
