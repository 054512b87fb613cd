#pragma once
// The contract every operation engine follows, and the engine table.
//
// A command, the job store, the block-set tie or the G-code library creates an engine by
// the ProgID that belongs to an operation type, sets the operation's parameters, lets it
// make a block set from picked contour graphics and asks it to compute (the Do method) or
// regenerate (UpdateBlockSet) the operation. Callers that hold the interface call it
// directly; the store and the tie call `UseUndo` and `UpdateBlockSet` by name, which
// every engine answers through InvokeEngineMember.
//
// The engine table is the operation-type table of CAMProps, whose rows hold, beside the
// operation word, ProgID and class id, the engine's class, its Do method and the members
// that follow `UpdateBlockSet`, so each operation type is described in one place.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiText.h"
#include "CAMProps.h"
#include "ComError.h"
#include "Drawing.h"
#include "Failure.h"
#include "NcJobStore.h"
#include "Object.h"
#include "ObjectFactory.h"
#include "TryConvert.h"
#include "Variant.h"

namespace engines {

class OperationEngine : public com::Object {
 public:
  // The six operations, in the order every engine publishes them.
  // Sets one parameter by name; true when the name is a parameter and the value converted.
  virtual bool SetParameter(const std::string& strName, const com::Variant& val) = 0;
  // The parameter's value as a variant of its type; empty for a name that is none.
  virtual com::Variant GetParameter(const std::string& strName) = 0;
  // Loads the parameters from the block set's properties.
  virtual bool SetParameters(jobstore::CAMBlockSet& camBSet) = 0;
  // A new block set for the picked contour graphics, not inserted into the store; null
  // when none could be made.
  virtual jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& gxCntrSet) = 0;
  // The Do method: computes a new block set (published under the engine's own name).
  virtual bool Do(jobstore::CAMBlockSet& camBSet) = 0;
  // Regenerates an existing block set.
  virtual bool UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath) = 0;

  // `UseUndo`, read and written as a Boolean variant.
  virtual com::Variant GetUseUndo() const = 0;
  virtual void SetUseUndo(const com::Variant& value) = 0;

  // Optional members: the solid of the material the operation removes (or none) and its
  // merge into the part. Engines without them keep these answers.
  virtual host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& camBSet) { return nullptr; }
  virtual bool AddBodyToPart(jobstore::CAMBlockSet& camBSet) { return false; }

  // The first value the block set stores that no machine can run, as the text the engine's
  // own check shows when it refuses to compute (naming the operation and the key); found by
  // reading the stored values alone, with nothing computed and nothing shown. Nothing when
  // every stored value passes.
  virtual std::optional<std::string> StoredValueRefusal(jobstore::CAMBlockSet& camBSet) { return std::nullopt; }

  // Why the last Do or UpdateBlockSet answered false, where a step's error said more than
  // the message the engine showed (a geometry routine's error, a tool value that cannot
  // be read). Cleared as either starts through InvokeEngineMember; by name "LastFailure"
  // gives its text, empty when there is none.
  const std::optional<com::Failure>& LastFailure() const { return lastFailure_; }
  void SetLastFailure(com::Failure failure) { lastFailure_ = std::move(failure); }
  void ClearLastFailure() { lastFailure_.reset(); }
  // The engine's own check text that stopped the computation under way (shown to the user,
  // or kept back by a quiet engine), taken once; nothing when no check stopped it.
  virtual std::optional<com::Failure> TakeShownFailure() { return std::nullopt; }
  // The check that stopped the last Do or UpdateBlockSet through InvokeEngineMember, kept
  // apart from LastFailure (the user has read it in the engine's own message): the cause an
  // operation is marked with when no other was recorded. By name "CheckFailure" gives its
  // text, empty when there is none.
  const std::optional<com::Failure>& CheckFailure() const { return checkFailure_; }
  void SetCheckFailure(std::optional<com::Failure> failure) { checkFailure_ = std::move(failure); }

 private:
  std::optional<com::Failure> lastFailure_;
  std::optional<com::Failure> checkFailure_;
};

// One row of the engine table: a row of the operation-type table of CAMProps.
using EngineRow = camprops::OperationTypeRow;

inline std::span<const EngineRow> EngineTable() {
  return camprops::OperationTypes();
}

// The engine row of an operation word (current or older form), or null.
inline const EngineRow* FindEngine(std::string_view operationType) {
  return camprops::FindOperationType(operationType);
}

// The engine row of a class name, or null.
inline const EngineRow* FindEngineByClass(std::string_view className) {
  for (const auto& row : EngineTable())
    if (className == row.className) return &row;
  return nullptr;
}

// The ProgID of the engine of an operation word, or empty.
inline std::string EngineProgId(std::string_view operationType) {
  const auto* type = camprops::FindOperationType(operationType);
  return type ? type->engineProgId : "";
}

// The members of a row after UpdateBlockSet, in order.
inline std::vector<std::string> EngineMembers(const EngineRow& row) {
  std::vector<std::string> out;
  std::string_view rest(row.members);
  while (!rest.empty()) {
    const size_t cut = rest.find(';');
    out.emplace_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return out;
}

namespace detail {
inline const com::Variant& Arg(std::vector<com::Variant>& args, size_t i, std::string_view name) {
  if (i >= args.size())
    throw com::ComError(com::DISP_E_BADPARAMCOUNT, "missing argument of " + std::string(name));
  return args[i];
}
template <class T>
std::shared_ptr<T> ObjectArg(std::vector<com::Variant>& args, size_t i, std::string_view name) {
  auto obj = Arg(args, i, name).ToObject();
  if (!obj) throw com::ComError(com::E_POINTER, "no object passed to " + std::string(name));
  return com::QueryInterface<T>(obj, name);
}
}  // namespace detail

// Answers a by-name call of one of the contract's members on `engine`, whose row names
// its Do method and removed-body member. Names compare without regard to ASCII case, as
// automation does. A name the contract does not know raises DISP_E_UNKNOWNNAME.
inline com::Variant InvokeEngineMember(OperationEngine& engine, const EngineRow& row,
                                       std::string_view name, com::InvokeKind kind,
                                       std::vector<com::Variant>& args) {
  using com::EqualsNoCase;
  using com::Variant;
  if (EqualsNoCase(name, "UseUndo")) {
    if (kind == com::InvokeKind::PropertyPut) {
      engine.SetUseUndo(detail::Arg(args, 0, name));
      return {};
    }
    return engine.GetUseUndo();
  }
  if (EqualsNoCase(name, "SetParameter"))
    return Variant(
        engine.SetParameter(detail::Arg(args, 0, name).ToString(), detail::Arg(args, 1, name)));
  if (EqualsNoCase(name, "GetParameter"))
    return engine.GetParameter(detail::Arg(args, 0, name).ToString());
  if (EqualsNoCase(name, "SetParameters"))
    return Variant(engine.SetParameters(*detail::ObjectArg<jobstore::CAMBlockSet>(args, 0, name)));
  if (EqualsNoCase(name, "CreateBlockSet")) {
    auto bs = engine.CreateBlockSet(*detail::ObjectArg<host::GraphicSet>(args, 0, name));
    return bs ? Variant(std::static_pointer_cast<com::Object>(bs)) : Variant();
  }
  const bool doing = EqualsNoCase(name, row.doMethod);
  if (doing || EqualsNoCase(name, "UpdateBlockSet")) {
    auto& blockSet = *detail::ObjectArg<jobstore::CAMBlockSet>(args, 0, name);
    engine.ClearLastFailure();
    engine.SetCheckFailure(std::nullopt);
    engine.TakeShownFailure();  // a check of an earlier call is no cause of this one
    const bool ok = doing ? engine.Do(blockSet)
                          : engine.UpdateBlockSet(blockSet, args.size() > 1 ? args[1].ToBool() : true);
    auto shown = engine.TakeShownFailure();
    if (!ok) engine.SetCheckFailure(std::move(shown));
    return Variant(ok);
  }
  if (EqualsNoCase(name, "LastFailure") && kind != com::InvokeKind::PropertyPut)
    return Variant(engine.LastFailure() ? engine.LastFailure()->Text() : std::string());
  if (EqualsNoCase(name, "CheckFailure") && kind != com::InvokeKind::PropertyPut)
    return Variant(engine.CheckFailure() ? engine.CheckFailure()->Text() : std::string());
  if (*row.removedBody && EqualsNoCase(name, row.removedBody)) {
    auto body = engine.RemovedBody(*detail::ObjectArg<jobstore::CAMBlockSet>(args, 0, name));
    return body ? Variant(std::static_pointer_cast<com::Object>(body)) : Variant();
  }
  if (EqualsNoCase(name, "StoredValueRefusal")) {
    auto refusal = engine.StoredValueRefusal(*detail::ObjectArg<jobstore::CAMBlockSet>(args, 0, name));
    return refusal ? Variant(*refusal) : Variant();
  }
  if (EqualsNoCase(name, "AddBodyToPart") &&
      std::string_view(row.members).find("AddBodyToPart") != std::string_view::npos)
    return Variant(engine.AddBodyToPart(*detail::ObjectArg<jobstore::CAMBlockSet>(args, 0, name)));
  throw com::ComError(com::DISP_E_UNKNOWNNAME, "unknown member " + std::string(name),
                      engine.ClassName());
}

// Why an operation of `type` cannot be computed here: no engine answers for it.
inline std::string NoEngineText(std::string_view type) {
  return "no engine is registered for type \"" + std::string(type) + "\"";
}

// Why an operation needs the user's attention: its last regeneration failed ("Failed: " and
// the cause kept with it); the store refuses what it holds (StoredReferenceRefusal); its type
// has no engine here (NoEngineText, shown only: the
// operation keeps its saved bytes); or, before anything is computed, the first value it
// stores that no machine can run, as its engine refuses it (the text `kcam gcode` then stops
// with). Nothing when every stored value passes.
inline std::optional<std::string> OperationAttention(const jobstore::CAMBlockSetPtr& blockSet) {
  if (!blockSet) return std::nullopt;
  std::shared_ptr<com::Object> engine;
  try {
    // A regeneration that failed: its toolpath is not what the operation's values cut.
    const com::Variant failed = blockSet->GetPropertyByName(camprops::key::CAM_UpdateFailure);
    if (failed.IsString()) return "Failed: " + failed.StringRef();
    // A type, tool, part or contour the drawing lacks or names in vain, as the store refuses it.
    if (auto refusal = blockSet->StoredReferenceRefusal()) return refusal;
    const com::Variant type = blockSet->GetPropertyByName("OperationType");
    std::string typeText;
    try {
      typeText = type.ToString();
    } catch (const com::ComError& e) {
      if (!com::IsConversionFailure(e)) throw;
      typeText.clear();  // a type with no text of its own is named as none
    }
    const EngineRow* row = type.IsString() ? FindEngine(type.StringRef()) : nullptr;
    if (!row) return NoEngineText(typeText);
    try {
      engine = com::ObjectFactory::Instance().Create(row->engineProgId);
    } catch (const com::ComError& e) {
      // Not registered here: no engine. One that is and cannot be made is told with why.
      if (e.Hr() != com::REGDB_E_CLASSNOTREG)
        return "the engine " + std::string(row->engineProgId) + " cannot be created: " +
               com::FailureOf(e).Text();
      return NoEngineText(typeText);
    }
    const com::Variant refusal =
        engine->Call("StoredValueRefusal", {com::Variant(std::static_pointer_cast<com::Object>(blockSet))});
    if (refusal.IsString()) return refusal.StringRef();
  } catch (const com::ComError& e) {
    // An operation the store cannot read cannot be computed either: told as such, with why.
    return "the operation cannot be read: " + com::FailureOf(e).Text();
  }
  return std::nullopt;
}

}  // namespace engines
