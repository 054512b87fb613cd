#pragma once
// What the lathe cycle engines (threading, part-off, drilling) have alike: one engine's
// parameter set, messages and host, the by-name calls through its row of the engine
// table, and the members each answers the same way.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ContourRecords.h"
#include "EngineKit.h"

namespace lingo {
struct Entry;
}

namespace lathekit {

// The texts from 120 on have the same numbers in every cycle engine's table.
namespace cycletext {
inline constexpr int32_t kToolMissing = 120, kNoBlank = 121, kNextNotRebuilt = 122,
                         kTooManySteps = 123, kNotComputed = 124, kUnknownUnit = 125,
                         kStartPoint = 127;
}

// Registers those texts under an engine's component, with its own table: 120 and 122 to 125
// for every engine, 121 and 127 too for the engines that need a blank outline and a start
// point outside it. An entry of `own` with the same number wins.
void RegisterCycleTexts(std::string_view component, bool blankTexts, const lingo::Entry* own,
                        size_t count);

// Registers the engine class E under its operation word, with its texts as above.
template <class E>
void RegisterCycleEngine(com::ObjectFactory& factory, const char* component,
                         const char* operationWord, bool blankTexts, const lingo::Entry* own,
                         size_t count) {
  RegisterCycleTexts(component, blankTexts, own, count);
  enginekit::RegisterEngine(factory, operationWord, [] { return std::make_shared<E>(); });
}

// Where an engine's own table keeps the texts of the messages every cycle engine shows.
struct CycleTexts {
  int32_t checkParameters;  // "Please, check parameters."
  int32_t cannotPerform;    // "… function cannot be performed."
  int32_t checkTitle;       // the title of a failed check
  int32_t currentTool;      // "Current Tool - "
  int32_t cantPerform;      // " can't perform … function"
  int32_t toolTitle;        // the title of a refused tool
};

class CycleEngine : public engines::OperationEngine {
 public:
  // `firstLoaded`: the table's first entry that SetParameters loads from a block set (the
  // ones before it, the tool among them, are never read back).
  CycleEngine(const char* progId, const char* component, const char* operationWord,
              std::span<const enginekit::ParamSpec> table, int32_t firstLoaded,
              const CycleTexts& texts);

  std::string ClassName() const override { return progId_; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;
  // Stores the value when it converts; answers false in every case.
  bool SetParameter(const std::string& name, const com::Variant& v) override;
  com::Variant GetParameter(const std::string& name) override { return params.Get(name); }
  bool SetParameters(jobstore::CAMBlockSet& bs) override;
  com::Variant GetUseUndo() const override { return com::Variant(useUndo_); }
  void SetUseUndo(const com::Variant& v) override { enginekit::SetUseUndoFlag(useUndo_, v); }
  bool AddBodyToPart(jobstore::CAMBlockSet&) override { return false; }
  std::optional<std::string> StoredValueRefusal(jobstore::CAMBlockSet& bs) override {
    return params.StoredValueRefusal(bs, operationWord_);
  }
  std::optional<com::Failure> TakeShownFailure() override { return messages.TakeFailure(); }
  // A new block set holding the parameters.
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override;

  enginekit::Messages messages;
  enginekit::ParameterSet params;
  enginekit::EngineHost host;

 protected:
  // One run: the toolpath and the stock computed and written; false after a message.
  virtual bool ComputePath(jobstore::CAMBlockSet& bs, bool updateToolPath) = 0;
  virtual void SaveParameters(jobstore::CAMBlockSet& bs) = 0;
  // What a regeneration hands to the next lathe operation of the part: none when the run
  // left the stock alone.
  virtual const geometry::Contour* StockAfterRun() const = 0;

  // The Do member: a run, then the parameters saved in the block set.
  bool DoCycle(jobstore::CAMBlockSet& bs);
  // A regeneration's run inside one update of the operation's graphic; the stock then goes
  // on to the next lathe operation of the same part.
  bool RunAndHandOver(jobstore::CAMBlockSet& bs, bool updateToolPath);

  double Num(const char* key) const { return params.Number(key); }
  // The text alone, titled "cannot be performed".
  void ShowAlone(int32_t id);
  // A failed check: the text, a blank line and "Please, check parameters.".
  void ShowCheck(const std::string& text);
  void ShowToolMissing(int32_t toolNumber);
  void ShowToolRefused(const std::string& subType);
  // The operation's tool when it is there, its "CAM_ToolSubType" is `kind` and its
  // "Measure" (into `measure`) can be read; else none, after the message that says which.
  jobstore::CAMToolPtr ToolOfKind(jobstore::CAMBlockSet& bs, const char* kind,
                                  std::string& measure);
  // The factor from the tool's unit to the drawing's, or none after message 125 naming the
  // unit that is not known.
  std::optional<double> ToolScale(const std::string& measure, jobstore::CAMBlockSet& bs);
  // Whether the start point (CAM_TurningStartPointZ, half of CAM_TurningStartPointX) is a
  // finite point not inside `blank`.
  bool StartPointOutside(const geometry::Contour& blank) const;
  // The start point one unit beyond the selected part's blank, in Z and in radius (X is a
  // diameter); `blank` is that blank with its box. False, and nothing set, without one.
  bool StartPointFromSelectedBlank(geometry::Contour& blank);

 private:
  const char* progId_;
  const char* operationWord_;
  int32_t firstLoaded_;
  CycleTexts texts_;
  bool useUndo_ = true;
};

}  // namespace lathekit
