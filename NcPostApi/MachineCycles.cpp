// Fixed cycles of an executed G program gathered into drilling, boring and tapping
// operations of the job: the cycle positions go into a contour collection, and the close
// of the cycle hands them to the operation engine of its family.
#include <cmath>

#include "CodeSystem.h"
#include "Drawing.h"
#include "Machine.h"
#include "NcJobStore.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"
#include "OperationKindTable.h"
#include "Text.h"

using Known = CGPropertyMap;

namespace {

constexpr const char* kContoursClsid = "{565FD7E3-2D1A-4D7E-AC26-08ACA1D625C6}";

// What RunEngine needs for one kind of fixed cycle. clsid picks the engine, method is called on
// the block set the engine makes, codeParameter names the engine parameter that takes the G code,
// and each pair in parameters reads a machine property (left) into an engine parameter (right).
struct CycleFamily {
  const char* clsid;
  const char* method;
  const char* codeParameter;
  std::vector<std::pair<const char*, const char*>> parameters;
};

const camprops::OperationTypeRow& kTapHeadRow =
    camprops::OperationOf(camprops::OpKind::TappingHead);
// The row reference has to stand above the family built from it: the objects of one file are
// initialised in the order they are written, and kDrill reads kDrillRow while it is being built.
const camprops::OperationTypeRow& kDrillRow = camprops::OperationOf(camprops::OpKind::Drilling);
const CycleFamily kDrill{kDrillRow.engineClsid,
                         kDrillRow.doMethod,
                         kDrillRow.cycleKey,
                         {{"@FinalZBottom", "FinalZDepth"},
                          {"@Speed", "Speed"},
                          {"@Feed", "Feed"},
                          {"@ClearZPlane", "ClearPlaneHeight"},
                          {"@RapidZPlane", "RapidZPlane"},
                          {"@FirstPeck", "CAM_DrillFirstPeck"},
                          {"@SecondPeck", "CAM_DrillSecondPeck"},
                          {"@ThirdPeck", "CAM_DrillLastPeck"},
                          {"@DwellAtBottom", "CAM_DrillDwellAtBottom"},
                          {"@MaterialZTop", "MaterialZTop"},
                          {"@CurToolNumber", "ToolNumber"}}};
const camprops::OperationTypeRow& kBoreRow = camprops::OperationOf(camprops::OpKind::Boring);
// Boring hands over the dwell but no pecks. The back-boring shift held in @SecondPeck therefore
// does not travel through this list; CloseCycle passes it separately.
const CycleFamily kBore{kBoreRow.engineClsid,
                        kBoreRow.doMethod,
                        kBoreRow.cycleKey,
                        {{"@FinalZBottom", "FinalZDepth"},
                         {"@Speed", "Speed"},
                         {"@Feed", "Feed"},
                         {"@ClearZPlane", "ClearPlaneHeight"},
                         {"@RapidZPlane", "RapidZPlane"},
                         {"@DwellAtBottom", "CAM_BoreDwellAtBottom"},
                         {"@MaterialZTop", "MaterialZTop"},
                         {"@CurToolNumber", "ToolNumber"}}};
const camprops::OperationTypeRow& kTapRow = camprops::OperationOf(camprops::OpKind::Tapping);
const CycleFamily kTap{kTapRow.engineClsid,
                       kTapRow.doMethod,
                       kTapRow.cycleKey,
                       {{"@FinalZBottom", "FinalZDepth"},
                        {"@Speed", "Speed"},
                        {"@Feed", "Feed"},
                        {"@ClearZPlane", "ClearPlaneHeight"},
                        {"@RapidZPlane", "RapidZPlane"},
                        {"@MaterialZTop", "MaterialZTop"},
                        {"@CurToolNumber", "ToolNumber"}}};

// Gives the G code for a cycle kind by exact, case-sensitive comparison, so "DHDCS" gives G83 and
// "dhdcs" gives null. CloseCycle takes null as a kind it cannot turn into an operation.
const char* CycleCode(const std::string& kind) {
  static const std::pair<const char*, const char*> kCodes[] = {
      {"DHDCS", "G83"}, {"DHDCHS", "G73"}, {"DC", "G81"},  {"SDC", "G82"},
      {"BC85", "G85"},  {"BC86", "G86"},   {"BBC", "G87"}, {"BC88", "G88"},
      {"BC89", "G89"},  {"TCS", "G84"},    {"TCR", "G74"}};
  for (const auto& [k, code] : kCodes)
    if (kind == k) return code;
  return nullptr;
}

}  // namespace

// The collection is created at the first point and then kept, so points from several moves gather
// in the same object. RunEngine does not call this: a missing collection tells it that no point
// was ever collected.
void CGMachine::ConnectContours() {
  if (!contours_) contours_ = com::ObjectFactory::Instance().Create(kContoursClsid);
}

// Adds a position other than the one the machine stands at: the start of a rapid run, or the
// centre of a tapping head at its retraction height.
void CGMachine::AddPoint(const CGPoint3D& p) {
  ConnectContours();
  contours_->Call("CreateContourGraphicFromPoint3D",
                  {com::Variant(std::static_pointer_cast<com::Object>(drawing_)), com::Variant(p.X),
                   com::Variant(p.Y), com::Variant(p.Z), com::Variant("WFW30POINT")});
}

// Collects the current position. Rapid positions are gathered as long as they share one Z, and a
// new Z closes the run; any other position is added without a look at its level. True is also the
// answer when nothing was collected.
bool CGMachine::PointMove(bool inPlace) {
  if (!blockSetOutput_ || !drawing_) return true;
  ConnectContours();
  CGPoint3D p = GetCurrentPoint();
  if (rapidRun_) {
    // A tool just loaded rises in Z alone before it crosses: that climb belongs to the tool
    // change, and the crossing after it is the approach.
    if (toolApproach_ && !inPlace && std::fabs(p.X - previous_.X) < 1e-9 &&
        std::fabs(p.Y - previous_.Y) < 1e-9)
      return true;
    // During a rapid run this property holds the Z level of the run. A value above 1e30 means that
    // no level is set yet.
    CGProperty* level = P(Known::kFinalZBottom);
    if (level->NumericValueOr(0) > 1e30) {
      // A tool just loaded comes in from where it was changed: that rapid is no move of the
      // program, which starts where the tool arrives.
      if (!toolApproach_) AddPoint(previous_);
      level->Kind = CGProperty::KindReal;
      // After a tool change the level starts at the Z the tool arrives at, so the comparison below
      // finds no difference and does not close a run that has only begun. Otherwise it starts at
      // the Z the move came from, which is also the Z of the point just added.
      level->RealValue = toolApproach_ ? p.Z : previous_.Z;
      toolApproach_ = false;
    }
    // With a run at Z 50 and a new point at Z 5 the difference is 45, so the run is closed and the
    // new point goes into the next one at level 5. A move from (0,0,50) to (10,0,50) differs by 0
    // and stays in the run.
    if (std::fabs(level->NumericValueOr(0) - p.Z) > 1e-6) CloseToolMove();
    // Set again after the possible close, because the point added below belongs to a run that is
    // still open.
    rapidRun_ = true;
    level->Kind = CGProperty::KindReal;
    level->RealValue = p.Z;
  }
  contours_->Call("CreateContourGraphicFromPoint3D",
                  {com::Variant(std::static_pointer_cast<com::Object>(drawing_)), com::Variant(p.X),
                   com::Variant(p.Y), com::Variant(p.Z), com::Variant("WFW30POINT")});
  return true;
}

// Makes one operation from the collected points: parameters go to the engine, the engine makes a
// block set from the contours, and the named method fills it. The values in extra are set after
// those in pairs and so win over an equal name; the values in stored go onto the finished block
// set, not to the engine. False comes back only when a call throws; no points, no tool or a
// refusal by the engine all give true.
bool CGMachine::RunEngine(const char* clsid, const char* method,
                          const std::vector<std::pair<const char*, const char*>>& pairs,
                          const std::vector<std::pair<const char*, com::Variant>>& extra,
                          bool deleteWithoutTool,
                          const std::vector<std::pair<const char*, com::Variant>>& stored) {
  if (!contours_) return true;
  try {
    // Without a tool no operation is made, yet the points must go, or they would turn up in the
    // operation of the next tool.
    if (P("@ToolPresent")->EqualsInt(0)) {
      contours_->Call("Clear", {com::Variant(deleteWithoutTool)});
      return true;
    }
    // One engine is kept for each clsid and serves all later cycles of that kind. If Create
    // throws, the entry stays null and the next cycle tries again.
    auto& engine = engines_[clsid];
    if (!engine) engine = com::ObjectFactory::Instance().Create(clsid);
    for (const auto& [property, parameter] : pairs) {
      com::Variant value;
      // A property that has no value to hand over is left out, and SetParameter is not called for
      // its parameter.
      if (!P(property)->ToVariant(value)) continue;
      // An engine that cannot take a value read from the program fails the cycle below,
      // naming why: its default would be a guess.
      engine->Call("SetParameter", {com::Variant(parameter), value});
    }
    for (const auto& [parameter, value] : extra)
      engine->Call("SetParameter", {com::Variant(parameter), value});
    com::Variant set = contours_->Get("CountoursSet");
    com::Variant made = engine->Call("CreateBlockSet", {set});
    // A result that is no object, or an object of another type, becomes null here and takes the
    // same path as a refusal by the engine.
    auto blockSet = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(
        made.IsObject() ? made.ToObject() : nullptr);
    if (blockSet &&
        engine->Call(method, {com::Variant(std::static_pointer_cast<com::Object>(blockSet))})
            .ToBool()) {
      // These values are written before RegisterOperation, so the block set already carries them
      // when it enters the job store.
      for (const auto& [key, value] : stored) blockSet->SetPropertyByName(key, value);
      RegisterOperation(blockSet);
    } else {
      contours_->Call("Clear", {com::Variant(true)});
    }
    return true;
  } catch (const std::exception& e) {
    gcSetError(gcode::FormatText(168, {e.what()}).c_str());
    return false;
  }
}

// Turns the positions of a finished cycle into an operation. The kind has to belong to a family
// and have a G code; if either is missing, false comes back and the collected points are left
// alone.
bool CGMachine::CloseCycle(const std::string& kind) {
  const CycleFamily* family = gcode::IsDrillCycle(kind)  ? &kDrill
                              : gcode::IsBoreCycle(kind) ? &kBore
                              : gcode::IsTapCycle(kind)  ? &kTap
                                                         : nullptr;
  const char* code = CycleCode(kind);
  if (!family || !code) return false;
  // A code system whose dwell word counts seconds gives the operation its milliseconds.
  const CGCodeMapEntry* dwell =
      codeSystem_ ? codeSystem_->FindCodeEntry("P", "FC_" + kind, false) : nullptr;
  const CGProperty* seconds = P("@DwellAtBottomSeconds");
  // The bound keeps the product inside 32 bits: 2e6 seconds would be 2e9 milliseconds, just under
  // 2147483647. A dwell of 0.5 becomes 500. A value that is not a number fails the comparison and
  // leaves @DwellAtBottom as it was.
  if (family == &kBore && dwell && dwell->Name == "@DwellAtBottomSeconds" && seconds->IsNumeric() &&
      std::fabs(seconds->NumericValue()) < 2e6)
    P("@DwellAtBottom")->SetInt(static_cast<int32_t>(std::lround(seconds->NumericValue() * 1000)));
  // The back-boring shift, where the code system's G87 writes one, stays with the
  // operation: without it the operation could not be written again.
  std::vector<std::pair<const char*, com::Variant>> stored;
  const CGProperty* shift = P("@SecondPeck");
  if (kind == "BBC" && codeSystem_ && codeSystem_->FindCodeEntry("@SecondPeck", "FC_BBC", false) &&
      shift->IsNumeric() && std::isfinite(shift->NumericValue()))
    stored.push_back({"CAM_DrillSecondPeck", com::Variant(shift->NumericValue())});
  // The G code goes in as an extra parameter because it comes from the kind of cycle and not from
  // a machine property.
  return RunEngine(family->clsid, family->method, family->parameters,
                   {{family->codeParameter, com::Variant(code)}}, false, stored);
}

// Follows a tapping head through two moves. The first records feed, Z and centre as the insertion;
// a later one that ends above the insertion Z is the retraction and closes the operation. With an
// insertion at Z -20, a move to Z 5 closes it, while one to Z -25 changes nothing.
void CGMachine::TapHeadMove() {
  CGProperty* insertion = P("@InsertionFeed");
  // A feed of 1e30 or more means that no insertion is recorded. A property without a value is
  // brought to that state first, since NumericValueOr(0) would read it as an insertion already
  // made at feed 0.
  if (insertion->Kind == CGProperty::KindNone) insertion->SetReal(1e30);
  if (insertion->NumericValueOr(0) >= 1e30) {
    insertion->Assign(*P(Known::kFeed));
    P("@InsertionZ")->Assign(*P(Known::kCurrentZ));
    P("@TH_CenterX")->Assign(*P(Known::kCurrentX));
    P("@TH_CenterY")->Assign(*P(Known::kCurrentY));
  } else if (P(Known::kCurrentZ)->NumericValueOr(0) > P("@InsertionZ")->NumericValueOr(0)) {
    P("@RetractionFeed")->Assign(*P(Known::kFeed));
    P("@RetractionZ")->Assign(*P(Known::kCurrentZ));
    CloseTapHead();
  }
}

bool CGMachine::CloseTapHead() {
  if (!blockSetOutput_) return false;
  // The whole operation rests on this single point: the centre noted at insertion, at the height
  // of the retraction.
  AddPoint({P("@TH_CenterX")->NumericValueOr(0), P("@TH_CenterY")->NumericValueOr(0),
            P("@RetractionZ")->NumericValueOr(0)});
  // @InsertionZ is sent twice, as the final depth and as the approach plane. No G code parameter
  // goes along, so the extra list is empty.
  bool ok = RunEngine(kTapHeadRow.engineClsid, kTapHeadRow.doMethod,
                      {{"@InsertionZ", "FinalZDepth"},
                       {"@Speed", "Speed"},
                       {"@Feed", "Feed"},
                       {"@ClearZPlane", "ClearPlaneHeight"},
                       {"@RapidZPlane", "RapidZPlane"},
                       {"@MaterialZTop", "MaterialZTop"},
                       {"@CurToolNumber", "ToolNumber"},
                       {"@ToolTHName", "CAM_ToolTHName"},
                       {"@InsertionFeed", "CAM_TapHeadInsertionFeed"},
                       {"@InsertionZ", "CAM_TapHeadApproachZPlane"},
                       {"@RetractionFeed", "CAM_TapHeadRetractionFeed"},
                       {"@RetractionZ", "CAM_TapHeadRetractZPlane"}},
                      {}, false);
  previousMoveKind_.clear();
  // Back to the mark for no insertion, whether or not the engine succeeded, so that the next
  // tapping head move starts a new pair.
  P("@InsertionFeed")->SetReal(1e30);
  return ok;
}

// Names and numbers the block set, puts it into the job store and empties the point collection for
// the next operation.
void CGMachine::RegisterOperation(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet) {
  ConnectJobStore();
  std::string name = gcode::LibraryString(34);
  int32_t number = -1;
  // While an existing operation is edited, its own name and number are kept. Otherwise it takes
  // the default name from the library and a new number.
  if (editing_) {
    name = P("@OperationName")->StringValue;
    CGProperty* n = P("@OperationNumber");
    // A number that no operation can carry (not finite, out of range) counts as none.
    if (n->IsNumeric()) {
      const double v = n->NumericValue();
      // The range is checked before the cast, because converting a double that does not fit an
      // int32_t is undefined. A fraction is cut off: 12.7 becomes 12.
      if (std::isfinite(v) && v >= 0 && v <= 2147483647.0) number = static_cast<int32_t>(v);
    }
  }
  // With 4 block sets in the store the new one gets number 5. An edited operation numbered 0 keeps
  // its 0, since only negative values count as none.
  if (number < 0) number = store_->GetBlockSetsCount() + 1;
  blockSet->SetPropertyByName("OperationNumber", com::Variant(number));
  blockSet->SetPropertyByName("OperationGroupName", com::Variant(name));
  store_->InsertBlockSet(blockSet);
  contours_->Call("Clear", {com::Variant(false)});
}
