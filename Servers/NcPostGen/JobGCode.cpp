// The G-code program of a whole job, shared by the command line and the program-file tool.
#include "GCGenerator.h"
#include "NcJobStore.h"
#include "NcPostApi.h"

namespace ncpostgen {

namespace {

// The operation's type as the job names it; empty when it holds none. A store that cannot
// read it fails the program as any other failed read.
std::string OperationType(const jobstore::CAMBlockSet& blockSet) {
  com::Variant v = blockSet.GetPropertyByName("OperationType");
  return v.IsString() ? v.StringRef() : std::string();
}

}  // namespace

std::string UnknownCodeSystemText(std::string_view name) {
  std::vector<std::string> names;
  gcGetGSystems(-1, names);
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  return "unknown code system \"" + std::string(name) + "\"; available: " + list;
}

bool KnownCodeSystem(std::string_view name) {
  std::vector<std::string> names;
  gcGetGSystems(-1, names);
  for (const auto& n : names)
    if (com::EqualsNoCase(n, name)) return true;
  return false;
}

std::optional<std::string> JobCodeSystemRefusal(const std::shared_ptr<IGCGenerator>& generator) {
  auto g = std::dynamic_pointer_cast<CGCGenerator>(generator);
  if (!g || !g->FellBack()) return std::nullopt;
  return "the job's control names an " + UnknownCodeSystemText(g->FallenBackFrom());
}

JobGCode BuildJobGCode(const std::shared_ptr<jobstore::NcJobStore>& store,
                       const std::shared_ptr<IGCGenerator>& generator,
                       const OperationSteps& steps) {
  JobGCode result;
  if (!store) {
    result.error = "there is no job store";
    return result;
  }
  if (!generator) {
    result.error = "there is no G-code generator";
    return result;
  }
  const com::Variant textOnly(static_cast<int32_t>(GC_FLAG_TEXT_ONLY));
  std::string text;
  auto append = [&text](const com::Variant& piece) {
    if (piece.IsString()) text += piece.StringRef();
  };
  // The operation being turned into code, for the message when that fails.
  std::string operation;
  bool anyToolpath = false;
  // The G-code library's entries from before the call that failed are not its reason.
  int entriesBefore = 0;
  auto entries = [] {
    int n = 0;
    while (gcGetError(n)) ++n;
    return n;
  };
  try {
    generator->Finish(nullptr, nullptr);
    int32_t count = store->GetBlockSetsCount();
    for (int32_t i = 0; i < count; ++i) {
      auto blockSet = store->GetBlockSetByInd(i);
      if (!blockSet) {
        result.error = "operation " + std::to_string(i + 1) + " cannot be read";
        return result;
      }
      if (steps.before)
        if (auto refused = steps.before(i, blockSet)) {
          result.error = *refused;
          return result;
        }
      operation = "operation " + std::to_string(i + 1) + " (" + OperationType(*blockSet) +
                  ", ID " + std::to_string(blockSet->ID()) + "): ";
      if (auto toolpath = blockSet->GetToolPathGraphics(); toolpath && toolpath->Count() > 0)
        anyToolpath = true;
      com::Variant piece;
      entriesBefore = entries();
      generator->GetGCode(blockSet, &textOnly, &piece);
      append(piece);
      if (steps.after) steps.after(i, blockSet);
    }
    operation.clear();
    com::Variant closing;
    entriesBefore = entries();
    generator->Finish(&textOnly, &closing);
    append(closing);
    // A code system that writes no program end, or no move for a job with toolpaths,
    // makes no program a control could run.
    auto g = std::dynamic_pointer_cast<CGCGenerator>(generator);
    if (g && count > 0) {
      auto shape = g->LastProgramShape();
      const char* missing = !shape.end && !shape.motion && anyToolpath ? "no move and no program end"
                            : !shape.end                                ? "no program end"
                            : !shape.motion && anyToolpath              ? "no move"
                                                                        : nullptr;
      if (missing) {
        result.error = "code system " + g->CodeSystemFile() + " writes " + missing +
                       ": it cannot make a program";
        return result;
      }
    }
  } catch (const com::ComError& e) {
    // The G-code library's own entry says why a block set was not written; the
    // generator's error only that it failed.
    std::optional<std::string> reason;
    for (int i = entriesBefore; auto entry = gcGetError(i); ++i) reason = entry;
    result.error = operation + (reason && !reason->empty()    ? *reason
                                : e.Description().empty() ? com::HresultText(e.Hr())
                                                          : e.Description());
    return result;
  } catch (const std::exception& e) {
    result.error = operation + e.what();
    return result;
  }
  result.ok = true;
  result.text = std::move(text);
  return result;
}

namespace {

// One line of an engine's reason: control characters become blanks.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

}  // namespace

std::optional<std::string> RegenerateForProgram(int32_t index, const std::shared_ptr<jobstore::CAMBlockSet>& bs,
                                                std::vector<std::string>& reasons) {
  const std::string operation =
      "operation " + std::to_string(index + 1) + " (" + OperationType(*bs) + ", ID " + std::to_string(bs->ID()) + ")";
  // A contour list naming a graphic that is not in the drawing would machine part of the
  // work as if it were all of it.
  if (auto refused = bs->StoredReferenceRefusal()) {
    reasons.push_back(OneLine(operation + ": " + *refused));
    return operation + " could not be regenerated";
  }
  // An engine's own failure (a library error, memory) fails this operation as a refusal does.
  const auto updated = com::Capture("CAMBlockSet.Update", [&] { return bs->Update(true, false); });
  if (updated && *updated) return std::nullopt;
  if (!updated)
    reasons.push_back(OneLine(updated.Error().Text()));
  else if (auto failure = bs->UpdateFailure())
    reasons.push_back(OneLine(operation + ": " + failure->Text()));  // the cause, named with its operation
  return operation + " could not be regenerated";
}

RegeneratedJobGCode BuildRegeneratedJobGCode(const std::shared_ptr<jobstore::NcJobStore>& store,
                                             const std::shared_ptr<IGCGenerator>& generator, bool release) {
  RegeneratedJobGCode result;
  OperationSteps steps;
  steps.before = [&](int32_t i, const std::shared_ptr<jobstore::CAMBlockSet>& bs) -> std::optional<std::string> {
    auto refused = RegenerateForProgram(i, bs, result.reasons);
    if (refused) result.refused = true;
    return refused;
  };
  if (release)
    steps.after = [](int32_t, const std::shared_ptr<jobstore::CAMBlockSet>& bs) {
      if (auto toolpath = bs->GetToolPathGraphics())
        if (host::Graphic* owner = toolpath->Owner()) owner->Delete();
    };
  static_cast<JobGCode&>(result) = BuildJobGCode(store, generator, steps);
  return result;
}

}  // namespace ncpostgen
