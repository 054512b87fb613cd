// The machine's state, its moves and its programs.
#include "Machine.h"

#include <algorithm>
#include <cmath>

#include "CAMProps.h"
#include "CodeSystem.h"
#include "FaultPoint.h"
#include "NcJobStore.h"
#include "NcPostApi.h"
#include "PostTolerance.h"
#include "Text.h"

using Known = CGPropertyMap;

namespace {

// CloseMoveKind marks each of these as changed, so the next move kind counts them as words to
// write even where their values equal those of the cycle before.
const char* const kCycleProperties[] = {
    "@ReturnToInFC",  "@FinalZBottom", "@FirstPeck",           "@SecondPeck",  "@ThirdPeck",
    "@DwellAtBottom", "@DwellAtTop",   "@ClearZPlane",         "@RapidZPlane", "@MaterialZTop",
    "@Depth",         "@ToolPitch",    "@DwellAtBottomSeconds", "@Current_FCReturn_Act"};
// The machine's map holds every property of its code system and is looked up several
// dozen times per move: a table large enough for short chains and a hash without a
// division per character.
class MachineHash : public StringHashFunction {
 public:
  // FNV-1a over the key with a to z folded to capitals, so "@Current_x" and "@Current_X" land in
  // the same chain; bytes outside a to z are hashed as they are. The arithmetic is unsigned
  // because it has to wrap at 32 bits, and the one remainder at the end brings the result into 0
  // to size - 1. `size` must be above zero.
  int32_t Hash(std::string_view key, int32_t size) const override {
    uint32_t h = 2166136261u;
    for (char c : key) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 'a' + 'A');
      h = (h ^ u) * 16777619u;
    }
    return static_cast<int32_t>(h % static_cast<uint32_t>(size));
  }
};
const MachineHash kMachineHash;
constexpr int32_t kMachineMapSize = 1024;

// The list of replaced "Info" values holds one entry per toolpath graphic, megabytes for a
// long toolpath. A machine hands its empty list on to the next machine of its thread:
// memory given back to the system comes again as fresh pages, each faulted in on first use.
constexpr size_t kSpareInfoBytes = size_t{16} << 20;
// One list per thread, so the constructor and destructor swap with it without a lock.
CGMachine::InfoList& SpareInfoList() {
  thread_local CGMachine::InfoList spare;
  return spare;
}

}  // namespace

// The hash function is set before InitDefaults stores the first property: an entry filed under one
// hash would not be found under another. The code system is held as a plain pointer, is not
// deleted here and may be null, which the methods that use it test for.
CGMachine::CGMachine(CGCodeSystemEx* codeSystem) : codeSystem_(codeSystem) {
  props_.SetHashFunction(&kMachineHash);
  props_.Create(kMachineMapSize);
  InitDefaults();
  plungeText_ = gcode::LibraryString(33);
  infoWritten_.swap(SpareInfoList());
}

// Clearing drops the references to the graphics but keeps the vector's capacity, and that capacity
// is what gets handed on. The swap happens only when this list is larger than the spare one and
// takes at most 16 MiB (16 << 20 bytes), so one huge toolpath does not pin its memory to the
// thread.
CGMachine::~CGMachine() {
  infoWritten_.clear();
  InfoList& spare = SpareInfoList();
  if (infoWritten_.capacity() > spare.capacity() &&
      infoWritten_.capacity() * sizeof(InfoList::value_type) <= kSpareInfoBytes)
    spare.swap(infoWritten_);
}

void CGMachine::InitDefaults() {
  P("@ProgramNumber")->SetInt(1);
  P("@FreeProgramNumber")->SetInt(1);
  // The start position is a known zero and not a word waiting to be written, hence the cleared
  // flags.
  for (const char* name : {"@Current_Z", "@Current_Y", "@Current_X"}) {
    P(name)->SetReal(0);
    P(name)->Changed = false;
  }
  for (const char* name : {"@CoordOffset_Z", "@CoordOffset_Y", "@CoordOffset_X"})
    P(name)->SetReal(0);
  P(Known::kProgramCoordFactor)->SetReal(1);
  P(Known::kDrawingCoordFactor)->SetReal(1);
  P(Known::kCurrentMoveSequence)->SetString("$MOV_Rapid");
  P("@FinalZDepth")->SetReal(1e50);
  P("@MaxCallDepth")->SetInt(8);
  P("@InsertionFeed")->SetReal(1e30);
  P(Known::kMachineKind)->SetInt(0);
}

// Puts the control back to its power-on state. The defaults go in after the map is emptied, and
// the code system's own properties after the defaults. The programs and the current program are
// left alone, so a caller that wants those gone has to clear them separately.
void CGMachine::Reset() {
  props_.RemoveAll();
  InitDefaults();
  if (codeSystem_) {
    codeSystem_->CopySystemProperties(props_);
    codeSystem_->BasePropertyMap().ClearChanged();
  }
  P("@Current_CoordinateOffset_Act")->Changed = false;
  previousMoveKind_.clear();
  executedText_.clear();
  callDepth_ = 0;
  previous_ = CGPoint3D();
  blockSetOutput_ = programOutput_ = false;
  millingEntry_ = fixedCycle_ = tappingHead_ = threadMilling_ = rapidRun_ = editing_ = false;
  toolApproach_ = false;
  leavingRapidZ_.reset();
  jobClearZ_.reset();
  positionKnown_ = false;
  drawing_.reset();
  // Offsets may have been edited since they were read; the next block set reads them again.
  offsetsRead_ = false;
}

// The memo starts with a kind that no move has, so the first question always reaches the code
// system's tables. It may outlive a Reset because the answer depends on the kind alone.
bool CGMachine::IsCycleKind(std::string_view kind) {
  // Asked several times per move, nearly always for the kind asked last.
  if (!SameText(cycleMemo_.kind, kind)) {
    cycleMemo_.kind.assign(kind);
    cycleMemo_.cycle = gcode::IsCycleMove(kind);
  }
  return cycleMemo_.cycle;
}

bool CGMachine::IsIncremental() {
  return P(Known::kDimensioning)->EqualsString("Incremental");
}

CGPoint3D CGMachine::GetCurrentPoint() {
  return {P(Known::kCurrentX)->NumericValueOr(0), P(Known::kCurrentY)->NumericValueOr(0),
          P(Known::kCurrentZ)->NumericValueOr(0)};
}

void CGMachine::SetCurrentPoint(const CGPoint3D& p) {
  P(Known::kCurrentX)->SetReal(p.X);
  P(Known::kCurrentY)->SetReal(p.Y);
  P(Known::kCurrentZ)->SetReal(p.Z);
}

void CGMachine::SetArcAxis(const CGPoint3D& p) {
  P(Known::kAxisI)->SetReal(p.X);
  P(Known::kAxisJ)->SetReal(p.Y);
}

void CGMachine::SetArcCenter(const CGPoint3D& p) {
  P(Known::kArcCenterX)->SetReal(p.X);
  P(Known::kArcCenterY)->SetReal(p.Y);
}

// The old kind is closed before the new one is stored: closing a cycle sets the machine to "Rapid"
// and would overwrite a kind stored earlier. Storing "Rapid" also selects the sequence
// "$MOV_Rapid", and the same prefix serves the other kinds. With an unchanged kind nothing is
// closed, and only the cycle flag is refreshed.
bool CGMachine::SetMoving(std::string_view kind) {
  if (!P(Known::kMoving)->EqualsString(kind)) {
    CloseMoveKind();
    CGProperty* sequence = P(Known::kCurrentMoveSequence);
    sequence->SetString("$MOV_" + std::string(kind));
    sequence->Changed = true;
    CGProperty* moving = P(Known::kMoving);
    moving->SetString(kind);
    moving->Changed = true;
  }
  fixedCycle_ = IsCycleKind(kind);
  return true;
}

// Ends whatever run the last written move belonged to. It goes by previousMoveKind_, which Move
// records, and not by the Moving property, which may already have been changed. With block set
// output a run of feeds or rapids becomes an operation here; in program output only a drill, bore
// or tap cycle needs closing.
bool CGMachine::CloseMoveKind() {
  for (const char* name : kCycleProperties) P(name)->Changed = true;
  const std::string kind = previousMoveKind_;
  if (blockSetOutput_ && gcode::IsFeedMove(kind))
    return threadMilling_ ? CloseThread() : CloseCuttingRun();
  if (blockSetOutput_ && gcode::IsRapidMove(kind)) return rapidRun_ ? CloseToolMove() : true;
  if (!(gcode::IsDrillCycle(kind) || gcode::IsBoreCycle(kind) || gcode::IsTapCycle(kind)))
    return true;
  // Cleared before the cycle is closed, so that a second call, such as EndMoves after SetMoving,
  // does not cancel the same cycle again. `kind` is a copy for this reason.
  previousMoveKind_.clear();
  if (blockSetOutput_) return CloseCycle(kind);
  if (!programOutput_) return false;
  if (current_) Render(*current_, "$CancelFC");
  // The control is out of the cycle now, whatever the code system's actions say.
  CGProperty* moving = P(Known::kMoving);
  moving->SetString("Rapid");
  moving->Changed = true;
  CGProperty* sequence = P(Known::kCurrentMoveSequence);
  sequence->SetString("$MOV_Rapid");
  sequence->Changed = true;
  return true;
}

// Decides whether the present state gives a move at all. The first point of a cycle counts even
// when no coordinate changed, as with a hole right under the tool, and asking uses up the flag, so
// a second call at the same point may answer differently. The program output watches the
// sequence's flag and the block set output the Moving flag. Everything else depends on whether the
// sequence has a changed word.
bool CGMachine::NeedsMoveOutput() {
  CGProperty* sequence = P(Known::kCurrentMoveSequence);
  CGProperty* moving = P(Known::kMoving);
  // Asked at every point of every move: the kind is looked at only when a flag asks.
  if (programOutput_ && sequence->Changed && IsCycleKind(moving->StringValue)) {
    sequence->Changed = false;
    return true;
  }
  if (blockSetOutput_ && moving->Changed && IsCycleKind(moving->StringValue)) {
    moving->Changed = false;
    return true;
  }
  return codeSystem_ && codeSystem_->SequenceHasChangedWord(sequence->StringValue, props_, true);
}

// Carries out the move described by the properties: the caller sets the kind with SetMoving and
// then the coordinates. Depending on the two output flags the move goes into host graphics, into
// program text, or both. A state with nothing to write still returns true.
bool CGMachine::Move() {
  if (!NeedsMoveOutput()) {
    // Read back: a tool loaded right over its first point rises there and then writes a
    // crossing that goes nowhere; its approach ends on that crossing all the same.
    if (blockSetOutput_ && toolApproach_ && rapidRun_ &&
        gcode::IsRapidMove(P(Known::kMoving)->StringValue) &&
        (lineExecutedText_.find("@Current_X") != std::string::npos ||
         lineExecutedText_.find("@Current_Y") != std::string::npos))
      PointMove(true);
    return true;
  }
  // A copy, because writing the move can change the Moving property (see Render).
  std::string kind = P(Known::kMoving)->StringValue;
  if (blockSetOutput_) {
    // A rapid ends the contour being cut, so its polyline is closed before the point is taken.
    if (gcode::IsRapidMove(kind)) {
      ClosePolyline();
      if (!rapidRun_) P(Known::kFinalZBottom)->RealValue = 1e40;
      rapidRun_ = true;
      PointMove();
    } else if (gcode::IsFeedMove(kind)) {
      // A tapping head's linear feeds are tapping strokes and not cuts, so they are sorted out
      // before StartCuttingMove gets to decide whether a line or arc is added.
      if (gcode::IsLinearMove(kind) && P(Known::kIsToolTappingHead)->EqualsInt(1))
        TapHeadMove();
      else if (StartCuttingMove()) {
        if (gcode::IsArcMove(kind))
          ArcMove();
        else
          LinearMove();
      }
    } else if (IsCycleKind(kind)) {
      PointMove();
    }
    if (!gcode::IsRapidMove(kind)) toolApproach_ = false;
  }
  if (programOutput_) OutputMove();
  // These follow OutputMove because it compares the new point with previous_ to pick a feed. The
  // sequence flags are cleared last, once both outputs have used them; from then on only a new
  // change asks for a move.
  previousMoveKind_ = kind;
  previous_ = GetCurrentPoint();
  if (codeSystem_)
    codeSystem_->ClearSequenceFlags(P(Known::kCurrentMoveSequence)->StringValue, props_);
  return true;
}

// Settles which words the move needs and at which feed, then renders the move's sequence into the
// current program. Without a current program the checks and feed changes still take place, but
// nothing is written.
void CGMachine::OutputMove() {
  if (gcode::IsArcMove(P(Known::kMoving)->StringValue)) {
    CGProperty* i = P(Known::kAxisI);
    CGProperty* j = P(Known::kAxisJ);
    // An axis offset within the tolerance of zero is left out. An arc with I = 0 and J = 10 gets
    // only its J word, whatever the flags were before.
    i->Changed = std::fabs(i->NumericValueOr(0)) > kPostTolerance;
    j->Changed = std::fabs(j->NumericValueOr(0)) > kPostTolerance;
    P(Known::kArcCenterX)->Changed = true;
    P(Known::kArcCenterY)->Changed = true;
  }
  CGPoint3D now = GetCurrentPoint();
  if (millingEntry_ && P(Known::kMillEntryType)->EqualsString(plungeText_)) {
    // A plunge goes down with X and Y standing still. From (10, 5, 2) to (10, 5, -3) the move
    // takes "@MillZFeed"; going to (11, 5, -3) it is a ramp and takes "@NormalFeed", as does a
    // move upwards.
    bool plunge = now.Z < previous_.Z && std::fabs(now.X - previous_.X) < 1e-12 &&
                  std::fabs(now.Y - previous_.Y) < 1e-12;
    CGProperty source = *P(plunge ? "@MillZFeed" : "@NormalFeed");
    P(Known::kFeed)->Assign(source);
  }
  if (tappingHead_) {
    // Only a falling Z takes the down feed; a level move takes the up feed. This comes after the
    // plunge choice and so overrides it when both flags are set.
    CGProperty source = *P(now.Z < previous_.Z ? "@TH_Down_Feed" : "@TH_Up_Feed");
    P(Known::kFeed)->Assign(source);
  }
  const std::string sequence = P(Known::kCurrentMoveSequence)->StringValue;
  if (!codeSystem_ || !codeSystem_->SequenceHasType(sequence, "Moving"))
    throw MachineFailure(gcode::FormatText(164, {sequence}));
  if (current_) Render(*current_, sequence);
}

// The properties are set directly and not through SetMoving, since the run has just been closed
// and must not be closed again.
bool CGMachine::EndMoves(bool backToRapid) {
  CloseMoveKind();
  if (backToRapid) {
    P(Known::kMoving)->SetString("Rapid");
    P(Known::kCurrentMoveSequence)->SetString("$MOV_Rapid");
    P(Known::kMachineMode)->SetString("");
  }
  return true;
}

// An unknown unit returns false and leaves `factor` as the caller set it.
bool CGMachine::UnitFactor(std::string_view unit, double& factor) {
  const auto f = camprops::LinearUnitFactor(unit);
  if (f) factor = *f;
  return f.has_value();
}

// Writes a sequence and then reads back what it wrote. A sequence may contain move codes of its
// own, and the machine's idea of the move kind has to follow the control's, or the next move would
// leave out a code that the control needs.
bool CGMachine::Render(CGProgram& program, std::string_view sequence) {
  if (!codeSystem_) return false;
  com::FaultPoint("block write");
  // A sequence may continue the last line instead of starting a new one, so both the line and its
  // word count are noted. If that line held 3 words and the sequence adds 2, the scan below skips
  // indexes 0 to 2 and looks at 3, 4 and the lines that follow.
  CGLine* lastBefore = program.LastLine();
  int32_t wordsBefore = lastBefore ? lastBefore->GetWords().GetCount() : 0;
  bool ok = program.RenderSequence(sequence, props_);
  // A move code written into the program is the control's modal state from now on.
  std::string lastMove;
  for (CGLine* line = lastBefore ? lastBefore : program.FirstLine(); line; line = line->GetNext()) {
    int32_t index = 0;
    for (auto* n = line->GetWords().GetHead(); n; n = n->GetNext(), ++index) {
      if (line == lastBefore && index < wordsBefore) continue;
      const CGCommand* word = n->Value();
      if ((word->Flags & CGCommand::FlagCode) && gcode::IsMoveCode(word->Code))
        lastMove = word->Code;
    }
  }
  // The last move code wins, since it is the one left in force. Dropping the five characters of
  // "$MOV_" turns "$MOV_Rapid" into "Rapid". SetMoving is not used here: it would close the
  // running move kind, which can call Render again.
  if (!lastMove.empty()) {
    std::string sequenceName = gcode::MoveSequenceName(lastMove);
    std::string kind = sequenceName.size() > 5 ? sequenceName.substr(5) : std::string();
    if (!kind.empty() && !P(Known::kMoving)->EqualsString(kind)) {
      P(Known::kMoving)->SetString(kind);
      P(Known::kCurrentMoveSequence)->SetString(sequenceName);
    }
    fixedCycle_ = IsCycleKind(kind);
  }
  return ok;
}

// ---- programs ----

bool CGMachine::SetProgramOptions(bool spacing, bool modalCoordinates, bool modalGCodes,
                                  bool comments, int32_t increment, int32_t mainNumber,
                                  std::string_view comment) {
  // A negative increment is refused before any option is stored. The options are only kept as
  // properties here; OpenProgram hands them to a program when it opens it, so they have to be set
  // first.
  if (increment < 0) return false;
  P("@GCOOSpacing")->SetInt(spacing ? 1 : 0);
  P("@GCOOModalCoords")->SetInt(modalCoordinates ? 1 : 0);
  P(Known::kGCOOModalGCodes)->SetInt(modalGCodes ? 1 : 0);
  P("@GCOONumerateInc")->SetInt(increment);
  P("@GCOOGenerateComments")->SetInt(comments ? 1 : 0);
  P("@MainProgramNumber")->SetInt(mainNumber);
  P("@MainProgramComment")->SetString(comment);
  return true;
}

// Returns null when no program has the name. Programs are held by pointer, so a result stays valid
// while further programs are added.
CGProgram* CGMachine::FindProgram(std::string_view name) const {
  // The main program is asked for at every toolpath graphic: its own spelling first.
  for (const auto& p : programs_)
    if (SameText(p->GetName(), name)) return p.get();
  for (const auto& p : programs_)
    if (EqualsNoCase(p->GetName(), name)) return p.get();
  return nullptr;
}

CGProgram& CGMachine::ProgramNamed(std::string_view name) {
  if (CGProgram* p = FindProgram(name)) return *p;
  programs_.push_back(std::make_unique<CGProgram>());
  programs_.back()->SetName(name);
  return *programs_.back();
}

bool CGMachine::HasProgram(std::string_view name) const {
  return FindProgram(name) != nullptr;
}

// Gives a program its number, options and opening lines, once. False means that it was open
// already, which lets callers ask for it before every use.
bool CGMachine::OpenProgram(std::string_view name) {
  CGProgram& program = ProgramNamed(name);
  if (!program.IsNew()) return false;
  program.SetName(name);
  bool main = EqualsNoCase(name, kMainProgram);
  int32_t number = 1;
  if (main) {
    int32_t wanted = P("@MainProgramNumber")->IntValue;
    if (wanted >= 1) number = wanted;
  } else {
    // The property holds the last number given out. With 1 there and main program 1 the first
    // subprogram becomes 2; with 4 there and main program 5 the next becomes 6. The flag is
    // restored because counting is no word to be written.
    CGProperty* free = P("@FreeProgramNumber");
    number = free->IntValue + 1;
    // Subprograms never take the main program's number.
    if (number == P("@MainProgramNumber")->IntValue) ++number;
    bool changed = free->Changed;
    free->SetInt(number);
    free->Changed = changed;
  }
  program.SetNumber(number);
  P("@ProgramNumber")->SetInt(number);
  program.SetCodeSystem(codeSystem_);
  program.SetPropertyMap(&props_);
  // An option that was never set counts as on; only an explicit 0 turns it off.
  auto flag = [this](const char* n) {
    CGProperty* p = props_.FindValue(n);
    return !p || !p->EqualsInt(0);
  };
  program.SetOptions(flag("@GCOOSpacing"), flag("@GCOOModalCoords"), flag("@GCOOModalGCodes"),
                     flag("@GCOOGenerateComments"), P("@GCOONumerateInc")->IntValue);
  if (main) {
    // The home position is divided by the drawing factor to give drawing coordinates: 508 with a
    // factor of 25.4 starts the program at 20. A factor of practically zero is taken as 1 to keep
    // the division finite. The flags are then cleared, as standing at home is no move.
    double factor = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
    if (std::fabs(factor) < kPostTolerance) factor = 1;
    CGPoint3D home(P("@HomePositionX")->NumericValueOr(0) / factor,
                   P("@HomePositionY")->NumericValueOr(0) / factor,
                   P("@HomePositionZ")->NumericValueOr(0) / factor);
    SetCurrentPoint(home);
    for (const char* n : {"@Current_X", "@Current_Y", "@Current_Z"}) P(n)->Changed = false;
    CGProperty* begin = P("@SeqProgramBegin");
    if (begin->StringValue.empty() && codeSystem_)
      begin->SetString(codeSystem_->GetDefaultSequence("ProgramBegin"));
    RenderSequenceProperty(&program, "@SeqProgramBegin", "ProgramBegin");
  } else {
    Render(program, "$SubprogramBegin");
  }
  program.SetNew(false);
  return true;
}

// The result of OpenProgram is not needed, since the program exists either way. Its number is set
// again because OpenProgram does so only on the first visit, and returning to an earlier program
// would keep the other one's number.
void CGMachine::SwitchToProgram(std::string_view name) {
  OpenProgram(name);
  current_ = FindProgram(name);
  P("@ProgramNumber")->SetInt(current_->GetNumber());
}

bool CGMachine::CallSubprogram(std::string_view name) {
  CGProgram* program = FindProgram(name);
  if (!program || !current_) return false;
  // The flag is forced so that calling the same subprogram twice in a row writes its number both
  // times.
  P("@SubpogramCallNumber")->SetInt(program->GetNumber());
  P("@SubpogramCallNumber")->Changed = true;
  return Render(*current_, "$SubprogramCall");
}

// A current program chosen earlier is kept; the main program takes over only when there is none.
bool CGMachine::OutputToProgram() {
  programOutput_ = true;
  OpenProgram(kMainProgram);
  if (!current_) current_ = MainProgram();
  return true;
}

bool CGMachine::EndMainProgram() {
  CGProgram* main = MainProgram();
  if (!main) return false;
  // The end is written before the fault is looked at, so a bad word in the end sequence itself is
  // reported too.
  bool ok = RenderSequenceProperty(main, "@SeqProgramEnd", "ProgramEnd");
  if (!main->Fault().empty()) {
    gcSetError(main->Fault().c_str());
    return false;
  }
  return ok;
}

// Only ever sets flags, so results can be gathered over many lines and calls. The callers make
// sure that there is a code system.
void CGMachine::AddLineShape(const CGLine& line, ProgramShape& shape) const {
  for (auto* n = const_cast<CGLine&>(line).GetWords().GetHead(); n; n = n->GetNext()) {
    const CGCommand& word = *n->Value();
    if (word.Silent || word.HasFlags(CGCommand::FlagLiteral)) continue;
    // Only what the code system writes counts: a code without an entry leaves no text.
    const CGCodeMapEntry* entry = word.CodeEntry(*codeSystem_);
    if (!entry || entry->Name.empty()) continue;
    const std::string_view code = word.Code;
    if (EqualsNoCase(code.substr(0, 5), "#MOV_") || gcode::IsCurrentCoordinate(code))
      shape.motion = true;
    if (EqualsNoCase(code, "#EndProgram") || EqualsNoCase(code, "#EndProgramNoRewind"))
      shape.end = true;
  }
}

CGMachine::ProgramShape CGMachine::MainProgramShape() const {
  ProgramShape shape;
  const CGProgram* main = MainProgram();
  if (!main || !codeSystem_) return shape;
  // Lines already released are gone from the program, so their share comes from the record kept at
  // release. The serial ties that record to this very program, not to an earlier main program.
  if (releasedFrom_ == main->Serial()) shape = releasedShape_;
  for (CGLine* line = main->FirstLine(); line; line = line->GetNext()) AddLineShape(*line, shape);
  return shape;
}

void CGMachine::ReleaseWrittenText() {
  CGProgram* main = MainProgram();
  if (!main || !codeSystem_) return;
  // A different main program starts a fresh record; for the same one, each release adds to what
  // earlier releases found.
  if (releasedFrom_ != main->Serial()) {
    releasedShape_ = {};
    releasedFrom_ = main->Serial();
  }
  main->ReleaseWrittenLines([this](const CGLine& line) { AddLineShape(line, releasedShape_); });
}

std::string CGMachine::ProgramFault() const {
  for (const auto& p : programs_)
    if (!p->Fault().empty()) return p->Fault();
  return {};
}

// An empty program gives a null marker, which GetTextAfterMarker takes as a request for the text
// from the first line.
CGLine* CGMachine::GetProgramEndMarker() {
  CGProgram* main = MainProgram();
  if (!main) return nullptr;
  markerHint_ = {main->LastLine(), main->Serial(), main->Removals()};
  return main->LastLine();
}

// Both outputs are emptied first, so a marker that is not in the main program returns false with
// no text.
bool CGMachine::GetTextAfterMarker(const CGLine* marker, std::string& text,
                                   std::vector<ENGCOLOR>* colours) {
  text.clear();
  if (colours) colours->clear();
  CGProgram* main = MainProgram();
  if (!main) return false;
  CGLine* first = main->FirstLine();
  if (marker && marker == markerHint_.line && main->Serial() == markerHint_.serial &&
      main->Removals() == markerHint_.removals) {
    // The marker was this program's last line and no line has left the program since.
    first = const_cast<CGLine*>(marker);
  } else if (marker) {
    // Only a line of the present main program counts; anything else is never followed.
    first = nullptr;
    for (CGLine* line = main->FirstLine(); line; line = line->GetNext())
      if (line == marker) {
        first = line;
        break;
      }
    if (!first) return false;
  }
  // Once the program end has been written, the subprograms follow its end line, each once,
  // in the order of their numbers, and the rest of the main program after them.
  CGLine* endLine = nullptr;
  // The loop measures the text for the reservation and finds the end line on the way. It stops
  // there, so subprograms and later lines are not counted and the string may still grow.
  size_t size = 0;
  for (CGLine* line = first; line; line = line->GetNext()) {
    size += line->FormattedSize() + 2;
    if (line->EndsProgram()) {
      endLine = line;
      break;
    }
  }
  text.reserve(size);
  if (colours) colours->reserve(size);
  auto append = [&](const CGProgram& program, CGLine* from, CGLine* to) {
    program.AppendTextOfLines(from, to, text, colours, false);
  };
  if (!endLine) {
    append(*main, first, nullptr);
    return true;
  }
  append(*main, first, endLine);
  std::vector<CGProgram*> subprograms;
  for (const auto& p : programs_)
    if (p.get() != main && !p->IsNew()) subprograms.push_back(p.get());
  // Stable, so programs with equal numbers stay in the order they were created.
  std::stable_sort(
      subprograms.begin(), subprograms.end(),
      [](const CGProgram* a, const CGProgram* b) { return a->GetNumber() < b->GetNumber(); });
  for (CGProgram* sub : subprograms) append(*sub, nullptr, nullptr);
  if (endLine->GetNext()) append(*main, endLine->GetNext(), nullptr);
  return true;
}

// The property holds the name of a sequence, which is written only if the code system knows it as
// one of the given type. A sequence of another type named in "@SeqProgramEnd" thus returns false
// and writes nothing.
bool CGMachine::RenderSequenceProperty(CGProgram* program, std::string_view property,
                                       std::string_view type) {
  if (!program || property.size() < 2 || property[0] != '@' || !codeSystem_) return false;
  std::string name = P(property)->StringValue;
  if (name.empty() || !EqualsNoCase(codeSystem_->GetSequenceType(name), type)) return false;
  return Render(*program, name);
}

std::string CGMachine::GetCodeSystemName() const {
  return codeSystem_ ? codeSystem_->GetFileName() : std::string();
}
