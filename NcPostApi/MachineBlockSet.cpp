// Block sets of the job into the machine: operation start, tool change, the toolpath
// graphics walked into moves, subprograms and the part properties.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>
#include <vector>

#include "Application.h"
#include "CAMProps.h"
#include "CodeSystem.h"
#include "ComError.h"
#include "Drawing.h"
#include "Graphic.h"
#include "HostAccess.h"
#include "Machine.h"
#include "NcJobStore.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"
#include "PostTolerance.h"
#include "Text.h"
#include "TrajectoryGraphicCodec.h"
#include "TryConvert.h"

using Known = CGPropertyMap;

namespace {


CGPoint3D VertexPoint(host::Graphic& g, int32_t index) {
  auto& vertices = g.Vertices();
  if (index >= vertices.Count())
    throw MachineFailure(
        gcode::FormatText(168, {"reading the vertices of graphic " + std::to_string(g.ID())}));
  bool world = vertices.WorldCoordinates();
  vertices.SetWorldCoordinates(true);
  host::Point3 p = vertices.Point(index);
  vertices.SetWorldCoordinates(world);
  return {p.x, p.y, p.z};
}

using camprops::OpKind;

// Whether the stored operation word (current or older form) is one of `kind`'s.
bool OfKind(const std::string& type, OpKind kind) {
  return camprops::FindOperationType(type) == &camprops::OperationOf(kind);
}

// The current operation word of `kind`, as the block set stores it today.
bool IsWord(const std::string& type, OpKind kind) {
  return type == camprops::OperationWord(kind);
}

bool MillingFamily(const std::string& type) {
  for (OpKind k : {OpKind::Milling, OpKind::PocketMilling, OpKind::SideMilling,
                   OpKind::ChainOffsetMilling, OpKind::TextMilling})
    if (OfKind(type, k)) return true;
  return false;
}

}  // namespace

// A copy of everything the machine would change while adding a block set, so that a
// block set that fails leaves no trace.
struct CGMachine::Snapshot {
  std::vector<CGProperty> properties;
  CGPoint3D previous;
  std::string previousMoveKind;
  bool flags[8];
  size_t programCount;
  std::vector<CGProgram::State> programStates;
  CGProgram* current;
  std::shared_ptr<host::Drawing> drawing;
  std::optional<double> leavingRapidZ;
  bool positionKnown;
};

namespace {

// The stored value as the refusal names it.
std::string StoredText(const com::Variant& v) {
  if (v.IsNumeric()) {
    char buf[64];
    const double x = v.ToDouble();
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
  }
  try {
    return "\"" + v.ToString() + "\"";
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return "?";  // a value with no text of its own is named by its key alone
  }
}

// The properties whose words start or drive the spindle or an axis: a word of 0 stops it.
constexpr std::pair<std::string_view, std::string_view> kStoppingWords[] = {
    {"@Speed", "@Speed"},         {"@Feed", "@Feed"},         {"@NormalFeed", "@Feed"},
    {"@MillZFeed", "@Feed"},      {"@TH_Down_Feed", "@Feed"}, {"@TH_Up_Feed", "@Feed"},
};

}  // namespace

bool CGMachine::CopyBlockSetProperty(host::Graphic& graphic, std::string_view key,
                                     std::string_view property, int kind) {
  CGProperty* target = P(property);
  if (kind == -1) kind = target->Kind;
  com::Variant value;
  if (com::Failed(jGetProperty(&graphic, key, value))) return false;
  auto refuse = [&] {
    throw MachineFailure(gcode::FormatText(177, {std::string(key), StoredText(value)}));
  };
  // The bound of CGProgram::CheckWord: no control's word has more digits before the point.
  const double wordBound = std::pow(10.0, CGProgram::kMaxWholeDigits);
  if (value.IsNumeric() && !(std::fabs(value.ToDouble()) < wordBound)) refuse();
  try {
    switch (kind) {
      case CGProperty::KindInt:
        target->SetInt(value.ChangeType(com::VarType::I4).ToI4());
        break;
      case CGProperty::KindReal:
        target->SetReal(value.ChangeType(com::VarType::R8).ToDouble());
        if (!std::isfinite(target->RealValue)) refuse();
        break;
      case CGProperty::KindString:
        target->SetString(value.ChangeType(com::VarType::String).ToString());
        return true;
      default:
        return false;
    }
  } catch (const com::ComError&) {
    refuse();
  }
  RefuseStoppingWord(key, *target, value);
  return true;
}

void CGMachine::RefuseStoppingWord(std::string_view key, const CGProperty& property,
                                   const com::Variant& stored) const {
  std::string_view word;
  for (const auto& [name, entry] : kStoppingWords)
    if (EqualsNoCase(property.Name, name)) word = entry;
  // An operation that moves at rapid only never writes its feed.
  if (word.empty() || (rapidOnly_ && word == "@Feed")) return;
  const CGCodeMapEntry* entry = codeSystem_->FindCodeEntry(word, "", true);
  const int decimals =
      property.Kind == CGProperty::KindInt || !entry
          ? 0
          : std::clamp(entry->PrecisionFor(current_ ? current_->Units() : unitsWithoutProgram_), 0,
                       gcode::kMaxDecimals);
  const double scaled = property.NumericValueOr(0) * std::pow(10.0, decimals);
  // A negative word is refused as it is written, naming its letter and number.
  if (scaled < 0 || std::round(scaled) >= 1) return;
  throw MachineFailure(gcode::FormatText(178, {std::string(key), StoredText(stored)}));
}

void CGMachine::ConnectJobStore() {
  if (!store_)
    store_ = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
  if (offsetsRead_) return;
  for (int i = 1; i <= 6; ++i) {
    double x = 0, y = 0, z = 0;
    store_->GetWorkCoordOffset("#CoordinateOffset" + std::to_string(i), x, y, z);
    std::string base = "@CoordOffset" + std::to_string(i) + "_";
    P(base + "X")->SetReal(x);
    P(base + "Y")->SetReal(y);
    P(base + "Z")->SetReal(z);
  }
  offsetsRead_ = true;
}

void CGMachine::ReadDrawingUnits() {
  std::string unit = "mm";
  std::string name;
  if (drawing_ && jGetProperty(&drawing_->Properties(), "LinearUnitName", name) == com::S_OK &&
      !name.empty())
    unit = name;
  double factor = 1;
  if (!UnitFactor(unit, factor)) throw MachineFailure(gcode::FormatText(166, {unit}));
  P(Known::kDrawingCoordFactor)->SetReal(factor);
}

void CGMachine::TakeDrawing(host::Graphic& graphic) {
  if (drawing_) return;
  drawing_ = graphic.Drawing();
  if (!drawing_)
    if (auto app = graphic.Application()) drawing_ = app->ActiveDrawing();
  ReadDrawingUnits();
  double factor = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
  SetCurrentPoint({P("@HomePositionX")->NumericValueOr(0) / factor,
                   P("@HomePositionY")->NumericValueOr(0) / factor,
                   P("@HomePositionZ")->NumericValueOr(0) / factor});
  previous_ = GetCurrentPoint();
}

bool CGMachine::AddBlockSet(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet) {
  if (!blockSet) return false;
  Snapshot s;
  CGPropertyMapIterator it(&props_);
  for (CGProperty* p = it.FirstValue(); p; p = it.NextValue()) s.properties.push_back(*p);
  s.previous = previous_;
  s.previousMoveKind = previousMoveKind_;
  bool* flags[] = {&blockSetOutput_, &programOutput_, &millingEntry_, &fixedCycle_,
                   &tappingHead_,    &threadMilling_, &rapidRun_,     &offsetsRead_};
  for (int i = 0; i < 8; ++i) s.flags[i] = *flags[i];
  s.programCount = programs_.size();
  for (const auto& p : programs_) s.programStates.push_back(p->SaveState());
  s.current = current_;
  s.drawing = drawing_;
  s.leavingRapidZ = leavingRapidZ_;
  s.positionKnown = positionKnown_;

  std::string failure;
  infoWritten_.clear();
  try {
    AddBlockSetSteps(*blockSet);
    // The thread moves left the lead in the control's modal F: the next feed is stated again.
    if (latheThreadMoves_) P(Known::kFeed)->Changed = true;
    // A silent word still kept aside goes where it belongs before anyone reads the lines.
    for (const auto& p : programs_) p->Settle();
    // A word no control takes fails the block set instead of going out in the program.
    for (const auto& p : programs_)
      if (!p->Fault().empty()) throw MachineFailure(p->Fault());
    return true;
  } catch (const MachineFailure& e) {
    failure = e.what();
  } catch (const com::ComError& e) {
    failure = gcode::FormatText(168, {e.Description()});
  } catch (const std::exception& e) {
    failure = gcode::FormatText(168, {e.what()});
  }
  std::string name;
  int32_t number = 0;
  if (auto g = blockSet->GetGraphic()) {
    jGetProperty(g.get(), "OperationGroupName", name);
    com::Variant n;
    // Only the failure's entry names the number: without one it names the operation.
    if (jGetProperty(g.get(), "OperationNumber", n) == com::S_OK)
      if (auto whole = com::TryChangeType(n, com::VarType::I4)) number = whole->ToI4();
  }
  // Take the machine back to where it was before the block set.
  props_.RemoveAll();
  for (const CGProperty& p : s.properties) *props_.Get(p.Name) = p;
  previous_ = s.previous;
  previousMoveKind_ = s.previousMoveKind;
  for (int i = 0; i < 8; ++i) *flags[i] = s.flags[i];
  for (size_t i = s.programCount; i < programs_.size(); ++i)
    subprogramEnds_.erase(programs_[i].get());
  programs_.resize(s.programCount);
  for (size_t i = 0; i < s.programCount; ++i) programs_[i]->RestoreState(s.programStates[i]);
  current_ = s.current;
  drawing_ = s.drawing;
  leavingRapidZ_ = s.leavingRapidZ;
  positionKnown_ = s.positionKnown;
  // The toolpath graphics name no lines of the failed block set.
  for (auto it = infoWritten_.rbegin(); it != infoWritten_.rend(); ++it)
    it->first->SetProperty("Info", it->second);
  infoWritten_.clear();
  gcSetError(gcode::FormatText(162, {name, number, failure}).c_str());
  return false;
}

void CGMachine::AddBlockSetSteps(jobstore::CAMBlockSet& blockSet) {
  ConnectJobStore();
  auto toolpath = blockSet.GetToolPathGraphics();
  auto graphic = blockSet.GetGraphic();
  if (!graphic) throw MachineFailure(gcode::FormatText(168, {"GetGraphic"}));
  TakeDrawing(*graphic);
  SwitchToProgram(kMainProgram);
  millingEntry_ = fixedCycle_ = tappingHead_ = threadMilling_ = rapidRun_ = false;
  latheThreadMoves_ = false;
  CGPoint3D first = GetCurrentPoint();
  if (toolpath && toolpath->Count() > 0) first = FirstToolpathPoint(*toolpath);
  P(Known::kFirstToolpathPointX)->SetReal(first.X);
  P(Known::kFirstToolpathPointY)->SetReal(first.Y);
  P(Known::kFirstToolpathPointZ)->SetReal(first.Z);
  // A mill travels between operations above the rapid planes of both; a lathe's axes are
  // not X and Y and its links are its engines' own.
  const bool mill = codeSystem_->GetMachineKind() != 1;
  const std::optional<double> entering = RapidPlaneOf(*graphic);
  const double travelZ = TravelHeight(entering, first);
  const double ownZ = std::max(entering.value_or(first.Z), first.Z);
  StartOperation(*graphic, travelZ);
  if (mill && programOutput_ && !blockSetOutput_) TravelToFirstPoint(travelZ, ownZ);
  leavingRapidZ_ = ownZ;
  std::string subprogram = P("@BSSubprogramName")->StringValue;
  cycleEnd_.reset();
  if (toolpath && fixedCycle_) PlanHoleReturns(*toolpath);
  if (subprogram.empty()) {
    if (toolpath) WriteBlockSetGraphics(*toolpath);
    ClimbAfterCycle();
    return;
  }
  RapidToFirstPoint();
  if (!HasProgram(subprogram)) {
    SwitchToProgram(subprogram);
    if (toolpath) WriteBlockSetGraphics(*toolpath);
    EndMoves(false);
    Render(*current_, "$SubprogramEnd");
    CGProgram* sub = current_;
    subprogramEnds_[sub] = {GetCurrentPoint(), P(Known::kMoving)->StringValue,
                            P(Known::kCurrentMoveSequence)->StringValue};
    SwitchToProgram(kMainProgram);
  }
  CallSubprogram(subprogram);
  // The control comes back where the subprogram left it: its position, its move kind and
  // its incremental dimensioning, which the main program takes back at once.
  const SubprogramEnd& end = subprogramEnds_[FindProgram(subprogram)];
  SetCurrentPoint(end.position);
  for (const char* c : {"@Current_X", "@Current_Y", "@Current_Z"}) P(c)->Changed = false;
  previous_ = end.position;
  P(Known::kMoving)->SetString(end.moving);
  P(Known::kMoving)->Changed = true;
  P(Known::kCurrentMoveSequence)->SetString(end.sequence);
  P(Known::kCurrentMoveSequence)->Changed = true;
  fixedCycle_ = gcode::IsCycleMove(end.moving);
  P(Known::kDimensioning)->Assign(*P(Known::kDimensioningCopy));
  CGProperty* act = P(Known::kCurrentDimensioningAct);
  act->Assign(*P(Known::kCurrentDimensioningActCopy));
  act->Changed = !act->EqualsString("#Dimensioning_Incremental");
  if (act->Changed) {
    current_->NewNumberedLine(-1);
    current_->AddPropertyWord(*act);
    current_->NewLine();
  }
}

void CGMachine::RequireBlockSetProperty(host::Graphic& graphic, std::string_view key,
                                        std::string_view property, int kind) {
  if (!CopyBlockSetProperty(graphic, key, property, kind))
    throw MachineFailure(gcode::FormatText(168, {"reading the operation's " + std::string(key)}));
}

void CGMachine::CopySpeedAndFeed(host::Graphic& graphic, const std::string& type, bool withFeed) {
  rapidOnly_ = OfKind(type, OpKind::ToolMoving);
  // The spindle runs at the operation's own speed and the tool moves at its own feed: one
  // without them would run at whatever the words held before (S0 on the first operation,
  // the feed of the operation before).
  if (rapidOnly_) {
    CopyBlockSetProperty(graphic, "Speed", "@Speed", CGProperty::KindInt);
    if (withFeed) CopyBlockSetProperty(graphic, "Feed", "@Feed", CGProperty::KindReal);
    return;
  }
  RequireBlockSetProperty(graphic, "Speed", "@Speed", CGProperty::KindInt);
  if (withFeed) RequireBlockSetProperty(graphic, "Feed", "@Feed", CGProperty::KindReal);
}

void CGMachine::CopyMoveFeeds(host::Graphic& graphic, const std::string& type, bool withRetraction) {
  if (MillingFamily(type)) {
    CopyBlockSetProperty(graphic, "CAM_MillEntryMethod", "@MillEntryType", CGProperty::KindString);
    CopyBlockSetProperty(graphic, "CAM_ToolSecondFeed", "@MillZFeed", CGProperty::KindReal);
    if (P(Known::kMillEntryType)->EqualsString(gcode::LibraryString(33)))
      CopyBlockSetProperty(graphic, "Feed", "@NormalFeed", CGProperty::KindReal);
  } else if (type == "TappingHead") {
    CopyBlockSetProperty(graphic, "CAM_TapHeadInsertionFeed", "@TH_Down_Feed", CGProperty::KindReal);
    if (withRetraction)
      CopyBlockSetProperty(graphic, "CAM_TapHeadRetractionFeed", "@TH_Up_Feed", CGProperty::KindReal);
  }
}

std::optional<std::string> CGMachine::StoredWordRefusal(host::Graphic& operation,
                                                        std::string_view units,
                                                        bool feedFromToolpath) {
  std::string type;
  jGetProperty(&operation, "OperationType", type);
  const bool rapidOnly = rapidOnly_;
  CGProgram* const current = current_;
  static constexpr const char* kWords[] = {"@Speed",     "@Feed",         "@MillEntryType", "@MillZFeed",
                                           "@NormalFeed", "@TH_Down_Feed", "@TH_Up_Feed"};
  std::vector<CGProperty> words;
  for (const char* name : kWords) words.push_back(*P(name));
  current_ = nullptr;
  unitsWithoutProgram_ = std::string(units);
  std::optional<std::string> refusal;
  try {
    CopySpeedAndFeed(operation, type, !feedFromToolpath);
    CopyMoveFeeds(operation, type, false);
  } catch (const MachineFailure& e) {
    refusal = e.what();
  }
  unitsWithoutProgram_ = "M";
  current_ = current;
  rapidOnly_ = rapidOnly;
  for (size_t i = 0; i < words.size(); ++i) *P(kWords[i]) = words[i];
  return refusal;
}

void CGMachine::StartOperation(host::Graphic& graphic, double travelZ) {
  const int32_t previousTool = P("@CurToolNumber")->IntValue;
  std::string type;
  if (jGetProperty(&graphic, "OperationType", type) != com::S_OK)
    throw MachineFailure(gcode::FormatText(168, {"OperationType"}));
  CopyBlockSetProperty(graphic, "OperationGroupName", "@OperationName", CGProperty::KindString);
  // A tool number below 1 names no tool on any control: "T-5 M06" or "T0" never goes out.
  if (CopyBlockSetProperty(graphic, "ToolNumber", "@CurToolNumber", CGProperty::KindInt) &&
      P("@CurToolNumber")->IntValue < 1)
    throw MachineFailure(gcode::FormatText(179, {P("@CurToolNumber")->IntValue}));
  P("@PrepToolNumber")->Assign(*P("@CurToolNumber"));
  const bool toolChanges = P("@PrepToolNumber")->Changed;
  if (programOutput_ && toolChanges && previousTool != 0) {
    CloseMoveKind();
    RenderSequenceProperty(current_, "@SeqToolUnload", "ToolUnload");
  }
  CopySpeedAndFeed(graphic, type, true);
  moveFeed_ = false;
  CopyBlockSetProperty(graphic, "ClearPlaneHeight", "@ClearZPlane", CGProperty::KindReal);
  CopyBlockSetProperty(graphic, "MaterialZTop", "@MaterialZTop", CGProperty::KindReal);
  CopyBlockSetProperty(graphic, "RapidZPlane", "@RapidZPlane", CGProperty::KindReal);
  CopyBlockSetProperty(graphic, "FinalZDepth", "@FinalZBottom", CGProperty::KindReal);
  for (const char* t : {"ProgramBegin", "ProgramEnd"}) {
    CGProperty* seq = P(std::string("@Seq") + t);
    if (seq->StringValue.empty()) seq->SetString(codeSystem_->GetDefaultSequence(t));
  }
  P("@Depth")->SetReal(P("@MaterialZTop")->NumericValueOr(0) -
                       P(Known::kFinalZBottom)->NumericValueOr(0));
  CGProperty* offset = P("@OffsetTmp");
  offset->SetString("");
  CopyBlockSetProperty(graphic, "CAM_OperationWorkCoordOffset", "@OffsetTmp",
                       CGProperty::KindString);
  if (offset->StringValue.empty()) offset->SetString("#CoordinateOffset1");
  CGProperty* active = P("@Current_CoordinateOffset_Act");
  bool wasChanged = active->Changed;
  active->Changed = false;
  active->Assign(*offset);
  // Every position of the operation, the tool-load lines included, is in its work offset.
  if (active->Changed) codeSystem_->ApplyCodeActions(active->StringValue, props_);
  active->Changed = active->Changed || wasChanged;
  P("@BSSubprogramName")->SetString("");
  if (programOutput_) {
    if (toolChanges) {
      LoadTool();
      positionKnown_ = false;
      // The control's tool is not where the machine last was: the first move writes every axis.
      for (const char* c : {"@Current_X", "@Current_Y", "@Current_Z"}) P(c)->Changed = true;
      CGProperty* load = P("@SeqToolLoad");
      if (!load->StringValue.empty() && codeSystem_->HasSequence(load->StringValue)) {
        // Where the control left the new tool is unknown: a mill's tool comes to a height
        // above every part of the job, crosses to the first point there, and only then goes
        // down to the operation's own level.
        CGProperty* firstZ = P(Known::kFirstToolpathPointZ);
        const CGProperty keep = *firstZ;
        if (codeSystem_->GetMachineKind() != 1)
          firstZ->SetReal(std::max(travelZ, JobClearHeight()));
        RenderSequenceProperty(current_, "@SeqToolLoad", "ToolLoad");
        *firstZ = keep;
        // The tool's place is known again when the load wrote every axis of it.
        positionKnown_ = true;
        for (auto axis : {Known::kCurrentX, Known::kCurrentY, Known::kCurrentZ})
          positionKnown_ = positionKnown_ && !P(axis)->Changed;
      }
    }
    CGProperty* name = P("@OperationName");
    if (name->Changed) {
      current_->AddCommentText(gcode::FormatText(35, {name->StringValue}));
      name->Changed = false;
    }
  }
  StartKind(graphic, type);
  if (programOutput_) {
    active->Assign(*offset);
    bool due = active->Changed || ((P(Known::kFeed)->Changed || P("@Speed")->Changed) &&
                                   !IsWord(type, OpKind::ToolMoving));
    if (due) {
      current_->NewNumberedLine(-1);
      current_->AddPropertyWord(*active);
      if (!IsWord(type, OpKind::ToolMoving)) {
        current_->AddPropertyWord(*P(Known::kFeed));
        current_->AddPropertyWord(*P("@Speed"));
      }
    }
  }
  if (codeSystem_->HasOperationProperties(type)) {
    CGOperationPropertiesItem* item = codeSystem_->GetOperationProperties(type);
    for (int i = 0; item && i < item->PairCount(); ++i)
      CopyBlockSetProperty(graphic, item->PairValue(i), item->PairKey(i), -1);
  }
  if (IsWord(type, OpKind::LatheThread)) {
    // A block set without a cycle word is a "G76" one.
    std::string cycle;
    if (jGetProperty(&graphic, "CAM_LatheThreadCycle", cycle) != com::S_OK) cycle = "G76";
    if (gcode::ToUpperAscii(cycle) == "G76") {
      if (!codeSystem_->HasSequence("$MOV_LatheThread_G76"))
        throw MachineFailure(gcode::LibraryString(167));
      SetMoving("LatheThread_G76");
      PlanLatheThreadCycle();
    } else {
      // Every pass of the toolpath is written as it stands, its cuts as thread moves.
      if (!codeSystem_->HasSequence("$MOV_LatheThread_G32") ||
          !codeSystem_->FindCodeEntry("#MOV_LatheThread_G32", "", true))
        throw MachineFailure(gcode::FormatText(164, {"$MOV_LatheThread_G32"}));
      CGProperty* pitch = P("@LTHPitch");
      if (!(pitch->NumericValueOr(0) > 1e-6)) throw MachineFailure(gcode::LibraryString(176));
      pitch->Changed = true;
      latheThreadMoves_ = true;
    }
  } else if (IsWord(type, OpKind::LatheDrilling) &&
             codeSystem_->HasSequence("$MOV_LatheDrilling_G74")) {
    SetMoving("LatheDrilling_G74");
    PlanLatheDrillCycle();
  }
  if (current_) {
    current_->NewLine();
    current_->AddCommentText(gcode::OperationDisplayName(type));
  }
}

void CGMachine::StartKind(host::Graphic& graphic, const std::string& type) {
  auto cycle = [&](const char* key,
                   std::initializer_list<std::pair<const char*, const char*>> table) {
    std::string code;
    if (jGetProperty(&graphic, key, code) != com::S_OK)
      throw MachineFailure(gcode::FormatText(168, {key}));
    code = gcode::ToUpperAscii(code);
    for (const auto& [text, kind] : table)
      if (code == text) SetMoving(kind);
  };
  // The dwell in seconds, for the controls whose dwell word counts seconds and keep it from
  // one cycle to the next: stated at the first hole of every cycle that writes it.
  auto dwellSeconds = [&](double seconds) {
    CGProperty* property = P("@DwellAtBottomSeconds");
    property->SetReal(seconds);
    property->Changed = true;
  };
  if (IsWord(type, OpKind::Drilling)) {
    CopyBlockSetProperty(graphic, "CAM_DrillFirstPeck", "@FirstPeck", CGProperty::KindReal);
    CopyBlockSetProperty(graphic, "CAM_DrillSecondPeck", "@SecondPeck", CGProperty::KindReal);
    CopyBlockSetProperty(graphic, "CAM_DrillLastPeck", "@ThirdPeck", CGProperty::KindReal);
    CopyBlockSetProperty(graphic, "CAM_DrillDwellAtBottom", "@DwellAtBottom", CGProperty::KindInt);
    CopyBlockSetProperty(graphic, "CAM_DrillDwellAtTop", "@DwellAtTop", CGProperty::KindInt);
    cycle(camprops::OperationOf(OpKind::Drilling).cycleKey,
          {{"G83", "DHDCS"}, {"G73", "DHDCHS"}, {"G81", "DC"}});
  } else if (IsWord(type, OpKind::Tapping)) {
    cycle(camprops::OperationOf(OpKind::Tapping).cycleKey, {{"G84", "TCS"}, {"G74", "TCR"}});
    // A tap never dwells; a control that keeps the dwell word from one cycle to the next
    // would otherwise hold the tap at the bottom for a boring cycle's dwell written before.
    dwellSeconds(0.0);
    // A cycle that turns the spindle against the tap's thread breaks the tap on any control.
    std::string code;
    if (programOutput_ && jGetProperty(&graphic, camprops::OperationOf(OpKind::Tapping).cycleKey,
                                       code) == com::S_OK) {
      code = gcode::ToUpperAscii(code);
      const std::string turns = P("@SpindleRotation")->EqualsString("CCW") ? "CCW" : "CW";
      if ((code == "G84" && turns == "CCW") || (code == "G74" && turns == "CW"))
        throw MachineFailure(gcode::FormatText(175, {code, code == "G84" ? "CW" : "CCW", turns}));
    }
  } else if (IsWord(type, OpKind::Boring)) {
    CopyBlockSetProperty(graphic, "CAM_BoreDwellAtBottom", "@DwellAtBottom", CGProperty::KindInt);
    // The dwell in seconds, for the controls whose dwell word counts seconds; written at the
    // first hole of every boring operation, since those controls refuse the cycle without it.
    dwellSeconds(P("@DwellAtBottom")->NumericValueOr(0) / 1000.0);
    cycle(camprops::OperationOf(OpKind::Boring).cycleKey, {{"G82", "SDC"},
                                                           {"G87", "BBC"},
                                                           {"G85", "BC85"},
                                                           {"G86", "BC86"},
                                                           {"G88", "BC88"},
                                                           {"G89", "BC89"}});
    if (programOutput_ && P(Known::kMoving)->EqualsString("BBC")) PlanBackBoreShift(graphic);
  } else if (MillingFamily(type)) {
    millingEntry_ = true;
    plungeText_ = gcode::LibraryString(33);
    CopyMoveFeeds(graphic, type, true);
  }
  if (OfKind(type, OpKind::ThreadMilling)) {
    millingEntry_ = threadMilling_ = true;
    // A thread has no entry method of its own: its moves carry its own feed, never the
    // plunge feed a milling operation before it left behind.
    P(Known::kMillEntryType)->SetString("");
  }
  if (IsWord(type, OpKind::TappingHead)) {
    EndMoves(true);
    tappingHead_ = true;
    CopyMoveFeeds(graphic, type, true);
  }
  if (OfKind(type, OpKind::ToolMoving)) SetMoving("Rapid");
}

void CGMachine::LoadTool() {
  ConnectJobStore();
  const int32_t number = P("@CurToolNumber")->IntValue;
  auto toolSet = store_->GetToolSet();
  auto tool = toolSet ? toolSet->GetToolByPosition(number) : nullptr;
  if (!tool) {
    P("@ToolPresent")->SetInt(0);
    throw MachineFailure(gcode::FormatText(163, {number}));
  }
  P("@ToolPresent")->SetInt(1);
  auto read = [&](const char* key, const char* property) {
    com::Variant v = tool->GetPropByName(key);
    P(property)->SetFromVariant(v);
    return !(v.IsEmpty() || v.IsNull());
  };
  read("Measure", "@ToolMeasure");
  read("CAM_ToolPitch", "@ToolPitch");
  read("Diameter", "@ToolDiameter");
  // A tool without a comment must not carry the last tool's over.
  P("@ToolComment")->SetString("");
  read("Comment", "@ToolComment");
  read("CAM_ToolPitchMax", "@ToolMaxPitch");
  read("CAM_ToolPitchMin", "@ToolMinPitch");
  if (!read("CAM_ToolZCompensationRegister", "@ToolZCompRegister"))
    P("@ToolZCompRegister")->SetInt(1);
  if (!read("CAM_ToolTHName", "@ToolTHName")) P("@ToolTHName")->SetString("");
  for (const auto& [key, property, type] :
       {std::tuple{"CAM_ToolSeqToolLoad", "@SeqToolLoad", "ToolLoad"},
        std::tuple{"CAM_ToolSeqToolUnload", "@SeqToolUnload", "ToolUnload"}}) {
    P(property)->SetString("");
    read(key, property);
    if (P(property)->StringValue.empty())
      P(property)->SetString(codeSystem_->GetDefaultSequence(type));
  }
  P("@ToolZCompRegister")->SetInt(number);
  P("@ToolRaduisCompRegister")->SetInt(number);
  if (!read("CAM_ToolRotation", "@SpindleRotation")) P("@SpindleRotation")->SetString("CW");
  P("@Current_Spindle_Act")
      ->SetString(P("@SpindleRotation")->EqualsString("CW") ? "#SpindleCW" : "#SpindleCCW");
  const bool inch = P("@ToolMeasure")->EqualsString("in");
  if (inch) {
    for (const char* n : {"@ToolPitch", "@ToolMaxPitch", "@ToolMinPitch"}) {
      CGProperty* p = P(n);
      if (p->IsNumeric() && std::fabs(p->NumericValue()) > kPostTolerance)
        p->SetReal(1 / p->NumericValue());
    }
    CGProperty oldMax = *P("@ToolMaxPitch");
    P("@ToolMaxPitch")->Assign(*P("@ToolMinPitch"));
    P("@ToolMinPitch")->Assign(oldMax);
  }
  // A tool without a comment of its own is named as the palette names it; a tool without
  // a name gets no comment line.
  if (P("@ToolComment")->StringValue.empty() && !tool->Name().empty())
    P("@ToolComment")->SetString("T" + std::to_string(number) + " - " + tool->Name());
  double toolUnit = 1;
  if (!UnitFactor(P("@ToolMeasure")->StringValue, toolUnit)) toolUnit = 1;
  double drawing = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
  const double f = toolUnit / (std::fabs(drawing) > kPostTolerance ? drawing : 1);
  for (const char* n : {"@ToolMaxPitch", "@ToolMinPitch", "@ToolDiameter", "@ToolPitch"}) {
    CGProperty* p = P(n);
    if (p->IsNumeric()) p->SetReal(p->NumericValue() * f);
  }
  P(Known::kIsToolTappingHead)
      ->SetInt(tool->CanDo(camprops::OperationWord(OpKind::TappingHead)) ? 1 : 0);
  if (codeSystem_->GetMachineKind() == 1) {
    if (!read("CAM_ToolTouch_Z_Offset", "@ToolReferencePoint_X"))
      P(Known::kToolReferencePointX)->SetInt(0);
    if (!read("CAM_ToolTouch_X_Offset", "@ToolReferencePoint_Y"))
      P(Known::kToolReferencePointY)->SetInt(0);
    if (!read("Measure", "@ToolUnitsSystem")) P("@ToolUnitsSystem")->SetString("in");
    double unit = 1;
    if (!UnitFactor(P("@ToolUnitsSystem")->StringValue, unit)) unit = 1;
    for (const char* n : {"@ToolReferencePoint_X", "@ToolReferencePoint_Y"}) {
      CGProperty* p = P(n);
      if (p->IsNumeric())
        p->SetReal(p->NumericValue() * unit / (std::fabs(drawing) > kPostTolerance ? drawing : 1));
    }
  } else {
    P(Known::kToolReferencePointX)->SetReal(0);
    P(Known::kToolReferencePointY)->SetReal(0);
  }
}

CGPoint3D CGMachine::FirstToolpathPoint(host::Graphics& toolpath) {
  auto first = toolpath.Item(0);
  const toolpath::ProgramShape shape = toolpath::ProgramShapeOf(*first);
  if (shape == toolpath::ProgramShape::Other) throw MachineFailure(gcode::FormatText(165, {first->ID()}));
  CGPoint3D point;
  if (com::Failed(jGetVertexPoint(first.get(), shape == toolpath::ProgramShape::Arc ? 1 : 0, point)))
    throw MachineFailure(
        gcode::FormatText(168, {"reading the vertices of graphic " + std::to_string(first->ID())}));
  return point;
}

void CGMachine::RapidToFirstPoint() {
  std::string kind = P(Known::kMoving)->StringValue;
  // A cycle left over from an earlier operation ends with the rapid; this operation's own
  // cycle goes on after it.
  if (gcode::IsCycleMove(kind) && !fixedCycle_) kind = "Rapid";
  SetMoving("Rapid");
  SetCurrentPoint({P(Known::kFirstToolpathPointX)->NumericValueOr(0),
                   P(Known::kFirstToolpathPointY)->NumericValueOr(0),
                   P(Known::kFirstToolpathPointZ)->NumericValueOr(0)});
  Move();
  if (!kind.empty()) SetMoving(kind);
}

void CGMachine::WriteBlockSetGraphics(host::Graphics& toolpath) {
  const bool writeInfo = !P(Known::kWriteGCodeInGraphics)->EqualsString("No");
  // Every live child in order, each with the move the codec reads in it, read as it is
  // written (a long toolpath is walked once); this writer decides itself what a child it
  // cannot write means.
  const std::vector<host::GraphicPtr>& children = toolpath.All();
  toolpath::TrajectoryChildReader reader(toolpath, {.everyChild = true, .programChildren = true});
  if (writeInfo) infoWritten_.reserve(infoWritten_.size() + children.size());
  toolpath::ChildMove move;
  while (reader.Next(move)) {
    const host::GraphicPtr& g = children[move.child];
    CGLine* marker = current_->LastLine();
    const bool main = current_ == MainProgram();
    CGProperty* dimensioning = P(Known::kDimensioning);
    CGProperty* act = P(Known::kCurrentDimensioningAct);
    bool actChanged = act->Changed;
    act->Changed = false;
    if (main) {
      dimensioning->Assign(*P(Known::kDimensioningCopy));
      act->Assign(*P(Known::kCurrentDimensioningActCopy));
    } else {
      dimensioning->SetString("Incremental");
      act->SetString("#Dimensioning_Incremental");
    }
    if (programOutput_ && act->Changed) {
      current_->NewNumberedLine(-1);
      current_->AddPropertyWord(*act);
      current_->NewLine();
      if (!marker) marker = current_->FirstLine();
    } else {
      act->Changed = actChanged;
    }
    const std::string& moving = P(Known::kMoving)->StringValue;  // read only before the writing
    bool last = false;
    if (gcode::IsLatheThreadG76(moving)) {
      StartLatheThread();
      last = true;
    } else if (gcode::IsLatheDrillingG74(moving)) {
      StartLatheDrilling();
      last = true;
    } else if (move.read == toolpath::ChildRead::NoMove) {
      throw MachineFailure(gcode::FormatText(165, {g->ID()}));
    } else if (move.move.shape == geometry::core::SegmentKind::Line) {
      WritePolylineGraphic(*g, move);
    } else if (!fixedCycle_) {
      WriteArcGraphic(*g);
    }
    if (writeInfo) {
      std::string text;
      current_->TextOfLines(marker, nullptr, text, nullptr, true);
      com::Variant old;
      if (g->ReplaceProperty("Info", com::Variant(std::move(text)), old))
        infoWritten_.emplace_back(g, std::move(old));
    }
    if (last) break;
  }
}

void CGMachine::WritePolylineGraphic(host::Graphic& graphic, const toolpath::ChildMove& move) {
  // A line of no kind of its own goes on as the moves before it.
  const bool rapid = move.ownKind && move.move.kind == toolpath::MoveKind::Rapid;
  if (!fixedCycle_ && move.ownKind) SetMoving(rapid ? "Rapid" : latheThreadMoves_ ? "LatheThread_G32" : "Linear");
  // A rapid keeps the feed the cut before it ran at.
  if (!rapid) ApplyMoveFeed(graphic);
  CGProperty* id = P(Known::kGraphicID);
  id->SetInt(graphic.ID());
  id->Changed = true;
  current_->AddPropertyWordSilent(*id);
  auto& vertices = graphic.Vertices();
  const int32_t count = vertices.Count();
  // Without a transformation the stored points are the drawing's points.
  const bool plain = graphic.HasIdentityMatrix();
  for (int32_t i = 0; i < count; ++i) {
    if (plain && !vertices.WorldCoordinates()) {
      host::Point3 p = vertices.Point(i);
      SetCurrentPoint({p.x, p.y, p.z});
    } else {
      SetCurrentPoint(VertexPoint(graphic, i));
    }
    if (fixedCycle_) SetHoleReturn(GetCurrentPoint());
    Move();
  }
}

void CGMachine::PlanHoleReturns(host::Graphics& toolpath) {
  holeToR_.clear();
  holeIndex_ = 0;
  holeAt_.reset();
  cycleEnd_.reset();
  const double r = P("@ClearZPlane")->NumericValueOr(0);
  // Each hole: the points at its place; its link is the highest of them after its bottom,
  // and the level at which the toolpath reaches the next hole.
  std::optional<CGPoint3D> at;
  double bottom = 0, link = 0;
  for (const auto& g : toolpath.Live()) {
    if (toolpath::ProgramShapeOf(*g) != toolpath::ProgramShape::Line) continue;
    for (int32_t i = 0; i < g->Vertices().Count(); ++i) {
      const CGPoint3D p = VertexPoint(*g, i);
      if (!at || std::hypot(p.X - at->X, p.Y - at->Y) > kPostTolerance) {
        if (at) holeToR_.push_back(std::max(link, p.Z) <= r + kPostTolerance);
        at = p;
        bottom = link = p.Z;
        continue;
      }
      if (p.Z < bottom) bottom = link = p.Z;
      link = std::max(link, p.Z);
    }
  }
  // The last hole returns to R as well, and the climb the toolpath makes after it is a
  // rapid of its own once the cycle has ended: a control that keeps the level where a
  // cycle began (G98) would otherwise cross to the last hole there too.
  if (!at) return;
  holeToR_.push_back(true);
  if (link > r + kPostTolerance && bottom < r - kPostTolerance) cycleEnd_ = CGPoint3D{at->X, at->Y, link};
}

void CGMachine::ClimbAfterCycle() {
  if (!cycleEnd_ || !programOutput_ || blockSetOutput_) return;
  const CGPoint3D end = *cycleEnd_;
  cycleEnd_.reset();
  EndMoves(true);
  SetMoving("Rapid");
  SetCurrentPoint(end);
  P(Known::kCurrentZ)->Changed = true;
  Move();
}

void CGMachine::SetHoleReturn(const CGPoint3D& p) {
  if (holeAt_ && std::hypot(p.X - holeAt_->X, p.Y - holeAt_->Y) <= kPostTolerance) return;
  if (holeAt_) ++holeIndex_;
  holeAt_ = p;
  if (holeIndex_ >= holeToR_.size()) return;
  P("@Current_FCReturn_Act")
      ->SetString(holeToR_[holeIndex_] ? "#ReturnToClearInFC" : "#ReturnToInitialInFC");
}

void CGMachine::ApplyMoveFeed(host::Graphic& move) {
  double feed = 0;
  bool own = false;
  // A move's own feed is one of its stored properties ("Feed" names none of a graphic's
  // attributes): read in place, as the writing asks it of every move.
  const com::Variant* value = nullptr;
  for (const auto& [name, v] : move.Properties().Entries())
    if (EqualsNoCase(name, "Feed")) {
      value = &v;
      break;
    }
  if (value && !value->IsEmpty()) {
    // A feed of its own that is no number is refused, naming the move: the move would
    // otherwise run at another feed than the one it holds.
    const auto number = com::TryChangeType(*value, com::VarType::R8);
    if (!number)
      throw MachineFailure("toolpath graphic " + std::to_string(move.ID()) + " has the feed " +
                           StoredText(*value) + ", which is no number");
    feed = number->ToDouble();
    own = std::isfinite(feed) && feed > 1e-6;
  }
  if (own) {
    P(Known::kFeed)->SetReal(feed);
    moveFeed_ = true;
    return;
  }
  if (!moveFeed_) return;
  moveFeed_ = false;
  auto toolpath = move.Parent();
  auto operation = toolpath ? toolpath->Parent() : nullptr;
  // The moves after those of their own feed run at the operation's: without one they would
  // keep the last move's.
  if (operation) RequireBlockSetProperty(*operation, "Feed", "@Feed", CGProperty::KindReal);
}

bool CGMachine::WrittenAsOnePoint(const CGPoint3D& p, const CGPoint3D& q) {
  const CGCodeMapEntry* entry = codeSystem_ ? codeSystem_->FindCodeEntry("@Current_X", "", true) : nullptr;
  const int decimals =
      entry ? std::clamp(entry->PrecisionFor(current_ ? current_->Units() : "M"), 0, gcode::kMaxDecimals) : 3;
  // A coordinate is written times drawing/program units: one step of its last digit, in
  // drawing units.
  const double program = P(Known::kProgramCoordFactor)->NumericValueOr(1);
  const double drawing = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
  const double step = std::pow(10.0, -decimals) * (std::fabs(drawing) > kPostTolerance ? program / drawing : 1);
  return std::fabs(p.X - q.X) < step && std::fabs(p.Y - q.Y) < step;
}

void CGMachine::WriteArcGraphic(host::Graphic& graphic) {
  ApplyMoveFeed(graphic);
  CGProperty* id = P(Known::kGraphicID);
  id->SetInt(graphic.ID());
  id->Changed = true;
  current_->AddPropertyWordSilent(*id);
  if (graphic.Vertices().Count() < 4) throw MachineFailure(gcode::FormatText(165, {graphic.ID()}));
  CGPoint3D c = VertexPoint(graphic, 0), a = VertexPoint(graphic, 1), b = VertexPoint(graphic, 2),
            m = VertexPoint(graphic, 3);
  if (WrittenAsOnePoint(a, b) && WrittenAsOnePoint(a, m)) {
    // Ends the program writes as one point make the control run a whole circle; an arc
    // that short is the line it stands for (a whole circle keeps its far middle point).
    SetMoving("Linear");
    SetCurrentPoint(b);
    Move();
    return;
  }
  CGPoint3D side = Cross(a - c, m - c);
  SetMoving(side.Z >= 0 ? "ArcCCW" : "ArcCW");
  SetCurrentPoint(b);
  SetArcAxis(c - a);
  SetArcCenter(c);
  double radius = (a - c).Length();
  CGPoint3D end = Cross(a - c, b - c);
  if (side.Z * end.Z < 0) radius = -radius;
  P(Known::kArcRadius)->SetReal(radius);
  Move();
}

void CGMachine::StartLatheThread() {
  P("@Current_Spindle_Act")
      ->SetString(P("@SpindleRotation")->EqualsString("CW") ? "#SpindleCW" : "#SpindleCCW");
  P("@Current_Pullout_Act")
      ->SetString(P("@LTHPullout")->EqualsString("Straight") ? "#PulloutOneAxis"
                                                             : "#PulloutTwoAxes");
  std::string kind = P(Known::kMoving)->StringValue;
  SetMoving("Rapid");
  SetCurrentPoint({P(Known::kFirstToolpathPointX)->NumericValueOr(0),
                   P(Known::kFirstToolpathPointY)->NumericValueOr(0),
                   P(Known::kFirstToolpathPointZ)->NumericValueOr(0)});
  Move();
  SetCurrentPoint(
      {P("@LTHStartPosZ")->NumericValueOr(0), P("@LTHStartPosX")->NumericValueOr(0) / 2, 0});
  Move();
  SetMoving(kind);
  if (!RenderSequenceProperty(current_, "@CurrentMoveSequence", "Moving"))
    throw MachineFailure(gcode::FormatText(164, {P(Known::kCurrentMoveSequence)->StringValue}));
}

void CGMachine::StartLatheDrilling() {
  std::string kind = P(Known::kMoving)->StringValue;
  SetMoving("Rapid");
  // The drill starts on the spindle axis, at its axial start position.
  SetCurrentPoint({P("@LDStartPosZ")->NumericValueOr(0), 0, 0});
  Move();
  SetMoving(kind);
  if (!RenderSequenceProperty(current_, "@CurrentMoveSequence", "Moving"))
    throw MachineFailure(gcode::FormatText(164, {P(Known::kCurrentMoveSequence)->StringValue}));
}

bool CGMachine::SetPartProperties(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet,
                                  const std::shared_ptr<jobstore::CAMPart>& part) {
  // A value that cannot be read fails the reading with its cause: the program would be
  // read back at other planes than the operation's.
  if (!blockSet && !part) return false;
  auto get = [&](const char* key) {
    if (!blockSet) return part->GetPropertyByName(key);
    // The palette takes an edited operation out of the job before its code is read back:
    // the store then answers nothing for it, but its graphic still holds its values.
    com::Variant value;
    if (auto graphic = blockSet->GetGraphic();
        graphic && jGetProperty(graphic.get(), key, value) == com::S_OK)
      return value;
    return blockSet->GetPropertyByName(key);
  };
  P("@RapidZPlane")->SetFromVariant(get("RapidZPlane"));
  P("@ClearZPlane")->SetFromVariant(get("ClearPlaneHeight"));
  P("@MaterialZTop")->SetFromVariant(get("MaterialZTop"));
  if (editing_) {
    P("@OperationName")->SetFromVariant(get("OperationGroupName"));
    P("@OperationNumber")->SetFromVariant(get("OperationNumber"));
  }
  return true;
}

bool CGMachine::SetEditingBSProperties(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet) {
  // A value that cannot be read or taken fails the reading with its cause.
  auto graphic = blockSet ? blockSet->GetGraphic() : nullptr;
  if (!graphic) return false;
  CopyBlockSetProperty(*graphic, "OperationGroupName", "@OperationName", CGProperty::KindString);
  CopyBlockSetProperty(*graphic, "OperationNumber", "@OperationNumber", CGProperty::KindInt);
  return true;
}

bool CGMachine::OutputToBlockSet(const std::shared_ptr<host::Drawing>& drawing) {
  if (!drawing) return false;
  try {
    ConnectJobStore();
  } catch (const std::exception& e) {
    // Without the job's work offsets the program would be read against offsets of 0.
    gcSetError(e.what());
    return false;
  }
  blockSetOutput_ = true;
  drawing_ = drawing;
  try {
    ReadDrawingUnits();
  } catch (const MachineFailure& e) {
    gcSetError(e.what());
    return false;
  }
  double factor = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
  SetCurrentPoint({P("@HomePositionX")->NumericValueOr(0) / factor,
                   P("@HomePositionY")->NumericValueOr(0) / factor,
                   P("@HomePositionZ")->NumericValueOr(0) / factor});
  previous_ = GetCurrentPoint();
  return true;
}
