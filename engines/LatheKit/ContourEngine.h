#pragma once
// The lathe driver of the engines that machine a work contour against the blank (turning
// and grooving), as CycleEngine is the driver of the lathe cycles: the parameter intake,
// the block set made part first, the frame of one run (tool, work contours, work area,
// checks, toolpath) with every write made together at its end (the lathe "Trajectory", the
// "LastPartBlank" stock and the hatched removed material), and the hand-over of the
// remaining stock to the next lathe operation of the part. Each engine supplies its tool,
// its work area, its checks and its passes.
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ContourRecords.h"
#include "EngineKit.h"
#include "LatheKit.h"
#include "OperationKindTable.h"
#include "ParameterEngine.h"

namespace lingo {
struct Entry;
}

namespace lathekit {

// The head of a contour engine's parameter table: the tool (never read back from a block
// set), speed, feed and their factors.
inline constexpr std::array<enginekit::ParamSpec, 5> kContourFeedParameters{{
    {"ToolNumber", enginekit::ParamKind::Long, 1, 1},
    {"Speed", enginekit::ParamKind::Double, 1300, 1300},
    {"Feed", enginekit::ParamKind::Double, 4.5, 115},
    {"CAM_SpeedFactor", enginekit::ParamKind::Double, 1, 1},
    {"CAM_FeedFactor", enginekit::ParamKind::Double, 1, 1},
}};
// The tail of a contour engine's table: the finish pass's feed and speed, and the side.
inline constexpr std::array<enginekit::ParamSpec, 3> kContourFinishParameters{{
    {"CAM_TurningFinishFeed", enginekit::ParamKind::Double, 4.5, 115},
    {"CAM_TurningFinishSpeed", enginekit::ParamKind::Double, 1300, 1300},
    {"CAM_TurningDirection", enginekit::ParamKind::Text, 0, 0, "External"},
}};

// A contour engine's whole table: the head, the engine's own entries, then the tail.
template <size_t N>
constexpr std::array<enginekit::ParamSpec,
                     kContourFeedParameters.size() + N + kContourFinishParameters.size()>
ContourParameters(const std::array<enginekit::ParamSpec, N>& own) {
  return enginekit::JoinParameters(kContourFeedParameters, own, kContourFinishParameters);
}

// Where an engine's own table keeps the texts the driver shows.
struct ContourTexts {
  int32_t toolMissing;     // "The tool with Tool Number %1 is missing …"
  int32_t noWorkContour;   // "Work Contour is missing."
  int32_t notWritten;      // "The toolpath could not be written into the drawing."
  int32_t nextNotRebuilt;  // "Operation %1 (%2) could not be regenerated …"
};

// What tells one contour engine from another to the driver.
struct ContourSpec {
  const char* progId;
  const char* component;
  const char* operationWord;  // the engine's word in the engine table ("Turning" …)
  ContourTexts texts;
  // Whether the start point is taken only from a selected blank with segments (else from
  // any blank that can be read).
  bool startNeedsSegments;
};

// The description of the contour engine of `kind`: its ProgID and operation word from its row of
// the operation-kind table.
constexpr ContourSpec ContourSpecOf(camprops::OpKind kind, const char* component,
                                    bool startNeedsSegments, ContourTexts texts) {
  return {camprops::OperationOf(kind).engineProgId, component, camprops::OperationWord(kind), texts,
          startNeedsSegments};
}

// Registers an engine's own texts under its component.
void RegisterContourTexts(std::string_view component, const lingo::Entry* own, size_t count);

// Registers the contour engine class E under its description's operation word, with the engine's
// own texts (an array of lingo entries) under its component.
template <class E, class Texts>
void RegisterContourEngine(com::ObjectFactory& factory, const ContourSpec& spec,
                           const Texts& texts) {
  RegisterContourTexts(spec.component, std::data(texts), std::size(texts));
  enginekit::RegisterEngine(factory, spec.operationWord, [] { return std::make_shared<E>(); });
}

class ContourEngine : public enginekit::ParameterEngine {
 public:
  // The start point is set one unit beyond the selected part's blank, when there is one.
  ContourEngine(const ContourSpec& traits, std::span<const enginekit::ParamSpec> table);

  // Stores the value when it converts; answers false in every case.
  bool SetParameter(const std::string& name, const com::Variant& v) override;
  bool SetParameters(jobstore::CAMBlockSet& bs) override;
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override;
  // A run on the block set's work contours, then the parameters saved in it.
  bool Do(jobstore::CAMBlockSet& bs) override;
  // The tool's kind checked, the block set's parameters loaded, a run inside one update of
  // the operation's graphic, then the remaining stock handed to the next lathe operation.
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) override;
  bool AddBodyToPart(jobstore::CAMBlockSet&) override { return false; }

  // The operation's tool, in drawing units; false after the message that says why not.
  virtual bool ReadToolData(jobstore::CAMBlockSet& bs) = 0;
  virtual bool CheckParameters() = 0;
  // "External", "Internal", "Face" or "BackFace" for the run's trajectory and side.
  std::string LatheTrajectorySubType() const;

  using ParameterEngine::messages;
  using ParameterEngine::params;
  std::string orientationToWrite;  // the tool orientation the run records, if any

 protected:
  // The state of one run, emptied at its start.
  virtual void ClearRun() = 0;
  // 0 when the work area is ready, -1 when refused with a message already shown, else the
  // message to show.
  virtual int32_t ShapeWorkArea(jobstore::CAMBlockSet& bs, host::GraphicSet& contours) = 0;
  // The message when a geometry routine fails inside the work-area step.
  virtual int32_t WorkAreaFailure() const = 0;
  // The run's toolpath and stock; false after the message that says why not.
  virtual bool BuildToolPath() = 0;
  virtual const geometry::Contour& RunToolPath() const = 0;
  // The feed of each move of the toolpath (0: the operation's feed).
  virtual std::vector<double> RunFeeds() const = 0;
  // The stock graphics of the run, built free; `commit` false when the part has none to
  // replace. False when they cannot be built.
  virtual bool BuildStock(jobstore::CAMBlockSet& bs, StockGraphics& stock, bool& commit) = 0;
  // What the run leaves for the next lathe operation of the part.
  virtual const geometry::Contour& RemainingStock() const = 0;
  // The side the run cuts from: 1 outside (or the face at high Z), -1 inside (or the back).
  virtual int32_t CutSide() const = 0;

  // Sets the start point one unit beyond the selected part's blank, in Z and in radius (X
  // is a diameter). False, and nothing set, without a blank that can be read (or, with
  // `needSegments`, with an empty one).
  bool StartPointFromSelectedBlank(bool needSegments);
  void ShowToolMissing(jobstore::CAMBlockSet& bs);
  void ShowCannotPerform(int32_t id);
  const std::string& Text(const char* key) const { return params.Text(key); }
  double Num(const char* key) const { return params.Number(key); }

 private:
  void SaveParameters(jobstore::CAMBlockSet& bs);
  // The block set's work contours; none (after the message) when it has none.
  std::shared_ptr<host::GraphicSet> WorkContours(jobstore::CAMBlockSet& bs);
  bool MakeToolPath(jobstore::CAMBlockSet& bs);
  // Everything is built before the drawing changes; then it changes all at once.
  bool WriteRun(jobstore::CAMBlockSet& bs, host::Drawing& drawing);

  ContourSpec traits_;
};

}  // namespace lathekit
