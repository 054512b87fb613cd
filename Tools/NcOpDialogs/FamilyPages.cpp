/*
 * Implements the sheet pages for boring, tapping, tapping heads, turning, lathe threading and
 * lathe drilling. Load reads the host tool's properties into members, Exchange moves the members
 * to and from the controls, and SaveWrites collects the members to be written back. Load returns
 * false as soon as a needed property cannot be read. Some pages also check while the user types;
 * there a guard keeps the page's own updates and message boxes from starting the check again, and
 * a refused value is replaced by the last accepted one.
 */
#include "FamilyPages.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <cmath>
#include <limits>

#include "Controls.h"
#include "HolePanels.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"

namespace opdialogs {

namespace {

// A list with one entry, so cycle index 0 stands for G74 when the choice is read and written.
const std::vector<std::string> kG74 = {"G74"};

std::string Name(int32_t text) {
  return T(text).toStdString();
}

// Gives the buttons consecutive ids from firstId and advances the caller's row. The position in
// the returned vector is the cycle index, so the labels must stay in the order of the matching
// cycle list.
std::vector<QRadioButton*> Radios(COperationPage* page, QGridLayout* grid, int& row, int firstId,
                                  const QStringList& labels) {
  std::vector<QRadioButton*> out;
  int id = firstId;
  for (const auto& l : labels) {
    auto* r = MakeRadio(page, id++, l);
    grid->addWidget(r, row++, 1);
    out.push_back(r);
  }
  return out;
}

// Stops at the first field that cannot be exchanged and reports it when the caller passed a place
// for it. On saving, the fields before it have already been stored in their members.
bool ExchangeFields(bool save, QWidget** failed,
                    std::initializer_list<std::pair<CNumericEdit*, double*>> fields) {
  for (auto [field, value] : fields) {
    if (!field->Exchange(save, *value)) {
      if (failed) *failed = field;
      return false;
    }
  }
  return true;
}

CNumericEdit* Row(COperationPage* page, QGridLayout* grid, int& row, int id, const char* label,
                  bool unit = true) {
  auto* e = MakeNumber(page, id);
  AddRow(grid, row, page, label, e, unit ? T(57448) : QString());
  return e;
}

}  // namespace

// A missing or empty property fails silently; only a value of the wrong type brings up a message.
// In each of these cases the caller gets false and gives up loading.
bool ReadPageNumber(const HostToolPtr& tool, std::string_view name, double& value,
                    int32_t mismatchMessage) {
  switch (ReadProperty(tool, name, value)) {
    case ReadResult::Ok:
      return true;
    case ReadResult::Missing:
    case ReadResult::Empty:
      return false;
    case ReadResult::Mismatch:
      // The message may be needed before anything else has registered the family's texts, so it is
      // done here first.
      rules::RegisterFamilyTexts();
      ResMessageBox(mismatchMessage, ui::MB_OK | ui::MB_ICONERROR);
      return false;
  }
  return false;
}

// ---------------------------------------------------------------- boring Tool Path

COSToolPathBorPage::COSToolPathBorPage()
    : COperationPage(3022, rules::msg::kToolPathCaption, 1020) {}

void COSToolPathBorPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  // The row is not advanced, so the first radio button stands beside this label.
  grid->addWidget(new QLabel("Boring &Cycle :", this), row, 0);
  cycle_ = Radios(this, grid, row, 299, {"G8&2", "G8&5", "G8&6", "G8&7", "G8&8", "G8&9"});
  dwell_ = MakeNumber(this, 274);
  AddRow(grid, row, this, "Dwell at &Bottom :", dwell_, "ms");
  connect(dwell_, &CNumericEdit::valueEdited, this, [this] { DwellTyped(); });
}

void COSToolPathBorPage::DwellTyped() {
  if (Guarded()) return;
  double v = 0;
  // Text that does not read as a number yet, such as a lone minus sign, is ignored while typing.
  if (!dwell_->ReadValue(v)) return;
  // Only the sign is passed on. Truncating first would turn -0.5 into 0 and let a negative dwell
  // through.
  if (auto f = rules::CheckBoring(v < 0 ? -1 : 0, rules::Editor::Page)) {
    {
      // The box takes the focus from the field; the guard keeps events raised meanwhile from
      // running this check again. It ends before ShowMembers.
      GuardScope guard(this);
      ResMessageBox(f->message, ui::MB_OK);
    }
    ShowMembers();
    return;
  }
  // The test comes before the cast, since converting a double beyond the int32_t range is
  // undefined. 12.7 is stored as 12, while 3000000000 leaves the last value in place.
  if (v <= std::numeric_limits<int32_t>::max()) dwell = static_cast<int32_t>(std::trunc(v));
}

bool COSToolPathBorPage::Load(const HostToolPtr& tool, COperationPage*) {
  if (!choices_.Read(tool, "CAM_BoreCicle", cycle, kBoreCycles)) return false;
  return ReadProperty(tool, "CAM_BoreDwellAtBottom", dwell) == ReadResult::Ok;
}

void COSToolPathBorPage::SaveWrites(PropertyWrites& writes) {
  choices_.Write(writes, "CAM_BoreCicle", cycle, kBoreCycles);
  writes.Add("CAM_BoreDwellAtBottom", dwell);
}

bool COSToolPathBorPage::Exchange(bool save, QWidget** failed) {
  if (save) {
    // With no button checked the index is negative, and the loaded cycle is kept.
    if (RadioIndex(cycle_) >= 0) cycle = RadioIndex(cycle_);
  } else {
    SetRadioIndex(cycle_, cycle);
  }
  if (!ExchangeLong(save, dwell_, dwell)) {
    if (failed) *failed = dwell_;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- tapping Tool Path

COSToolPathTapPage::COSToolPathTapPage()
    : COperationPage(3023, rules::msg::kToolPathCaption, 1048) {}

void COSToolPathTapPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Tapping Cycle :", this), row, 0);
  // The index follows the label order, G74 as 0 and G84 as 1, and is translated through kTapCycles
  // on loading and saving.
  cycle_ = Radios(this, grid, row, 301, {"G&74", "G&84"});
}

bool COSToolPathTapPage::Load(const HostToolPtr& tool, COperationPage*) {
  return choices_.Read(tool, "CAM_TapCicle", cycle, kTapCycles);
}

void COSToolPathTapPage::SaveWrites(PropertyWrites& writes) {
  choices_.Write(writes, "CAM_TapCicle", cycle, kTapCycles);
}

bool COSToolPathTapPage::Exchange(bool save, QWidget**) {
  if (save) {
    if (RadioIndex(cycle_) >= 0) cycle = RadioIndex(cycle_);
  } else {
    SetRadioIndex(cycle_, cycle);
  }
  return true;
}

// ---------------------------------------------------------------- tapping-head Tool Path

COSToolPathTapHeadingPage::COSToolPathTapHeadingPage()
    : COperationPage(3024, rules::msg::kToolPathCaption, 1048) {}

void COSToolPathTapHeadingPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Tapping Head has not specific Tool Path properties", this), row++, 0,
                  1, 2);
  auto* label = new QLabel("Tap Head Direction :", this);
  label->hide();
  // The direction buttons exist but are hidden and disabled, so the user cannot change the
  // direction here.
  for (auto* r : Radios(this, grid, row, 303, {"&Left-Handled", "&Right-Handled"})) {
    r->hide();
    r->setEnabled(false);
  }
}

// The direction has to be present for the page to load. No control changes it, and SaveWrites puts
// the same value back.
bool COSToolPathTapHeadingPage::Load(const HostToolPtr& tool, COperationPage*) {
  return ReadProperty(tool, "CAM_TapHeadDirection", direction) == ReadResult::Ok;
}

void COSToolPathTapHeadingPage::SaveWrites(PropertyWrites& writes) {
  writes.Add("CAM_TapHeadDirection", direction);
}

bool COSToolPathTapHeadingPage::Exchange(bool, QWidget**) {
  return true;
}

// ---------------------------------------------------------------- tapping-head Z

COSZParamsTapHeadingPage::COSZParamsTapHeadingPage()
    : COperationPage(219, rules::msg::kZParamsCaption, 1048) {}

// Returns null for an unknown id and for any id before BuildControls has run. The callers use the
// result without a test, so each id they pass must be in the list built there.
CNumericEdit* COSZParamsTapHeadingPage::Field(int id) const {
  for (auto [i, f] : fields_)
    if (i == id) return f;
  return nullptr;
}

void COSZParamsTapHeadingPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  using namespace rules::tapz;
  const std::pair<int, const char*> rows[] = {
      {kRapid, "&Rapid Z Plane :"},     {kApproach, "&Approach Z Plane :"},
      {kRetract, "Ret&ract Z Plane :"}, {kTop, "Material Z &Top :"},
      {kBottom, "Final Z &Bottom :"},   {kDepth, "&Depth :"},
      {kExtraDepth, "&Extra Depth :"}};
  for (auto [id, label] : rows) {
    auto* f = Row(this, grid, row, id, label);
    fields_.emplace_back(id, f);
    if (id == kExtraDepth)
      f->setReadOnly(true);
    else
      connect(f, &CNumericEdit::valueEdited, this, [this, id = id] { Typed(id); });
  }
}

// An accepted value goes into levels. Top, bottom and depth are tied together, so a change to one
// of them has to show in another; rapid, approach and retract stand alone and need no refresh.
void COSZParamsTapHeadingPage::Typed(int field) {
  if (Guarded()) return;
  double v = 0;
  if (!Field(field)->ReadValue(v)) return;
  using namespace rules::tapz;
  const bool follows = field == kTop || field == kBottom || field == kDepth;
  if (!rules::AcceptTapHeadLevel(field, v, levels) || !follows) return;
  // The dependent field follows while the typed text stays as typed.
  SkipScope skip(Field(field));
  ShowMembers();
}

// The first property that fails ends the load, so at most one mismatch message appears.
bool COSZParamsTapHeadingPage::Load(const HostToolPtr& tool, COperationPage*) {
  if (!ReadPageNumber(tool, Name(57487), levels.approach, 57389)) return false;
  if (!ReadPageNumber(tool, Name(57488), levels.retract, 57390)) return false;
  if (!ReadPageNumber(tool, Name(57538), levels.rapid, 57373)) return false;
  if (!ReadPageNumber(tool, Name(57484), levels.bottom, 57391)) return false;
  if (!ReadPageNumber(tool, Name(57483), levels.top, 57375)) return false;
  // Derived and not read: top 5 and bottom -15 give depth 20.
  levels.depth = levels.top - levels.bottom;
  int32_t number = 0;
  if (ReadProperty(tool, "ToolNumber", number) != ReadResult::Ok) return false;
  // Shown only: the extra depth belongs to the tool, which the General page may change.
  extraDepth = ToolNumber(LookUpToolAndPart(number).tool, "CAM_ToolTapHeadExtraDepth", 0);
  return true;
}

// Depth and extra depth are left out, the first because it follows from top and bottom, the second
// because it belongs to the tool.
void COSZParamsTapHeadingPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(Name(57487), levels.approach);
  writes.Add(Name(57488), levels.retract);
  writes.Add(Name(57538), levels.rapid);
  writes.Add(Name(57484), levels.bottom);
  writes.Add(Name(57483), levels.top);
}

bool COSZParamsTapHeadingPage::Exchange(bool save, QWidget** failed) {
  using namespace rules::tapz;
  return ExchangeFields(save, failed,
                        {{Field(kRapid), &levels.rapid},
                         {Field(kApproach), &levels.approach},
                         {Field(kRetract), &levels.retract},
                         {Field(kExtraDepth), &extraDepth},
                         {Field(kTop), &levels.top},
                         {Field(kBottom), &levels.bottom},
                         {Field(kDepth), &levels.depth}});
}

bool COSZParamsTapHeadingPage::CheckOnLeave() {
  using namespace rules::tapz;
  // The typed numbers go into a copy, so levels still holds the accepted values when the rules
  // compare the two, and a failed check changes nothing.
  rules::TapHeadLevels typed;
  const std::pair<int, double*> order[] = {{kRapid, &typed.rapid},     {kApproach, &typed.approach},
                                           {kRetract, &typed.retract}, {kTop, &typed.top},
                                           {kBottom, &typed.bottom},   {kDepth, &typed.depth}};
  for (auto [id, value] : order) {
    if (!Field(id)->ReadValue(*value)) {
      {
        GuardScope guard(this);
        ResMessageBox(str::kNotANumber, ui::MB_OK | ui::MB_ICONERROR);
      }
      // The focus is moved after the box has closed and its guard has ended, so the user lands in
      // the field that has to be corrected.
      PostFocusField(Field(id));
      return false;
    }
  }
  if (auto f = rules::CheckTapHeadLevels(typed, levels)) {
    // The guard covers the message and lasts until the return.
    GuardScope guard(this);
    ShowRuleFailure(this, *f, 0);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- turning Z

COSZParamsTurningPage::COSZParamsTurningPage(bool partOff)
    : COperationPage(3037, rules::msg::kZParamsCaption, 0), partOff_(partOff) {}

void COSZParamsTurningPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  depth_ = Row(this, grid, row, 362, "&Depth/Pass:");
  x_ = Row(this, grid, row, 359, "Start Point &X");
  z_ = Row(this, grid, row, 327, "Start Point &Z");
  // Created for all turning kinds and only hidden when this is no part-off page, because Exchange
  // always handles the field and would otherwise meet a null pointer.
  partOffZ_ = MakeNumber(this, 328);
  auto* label = MakeLabel(this, 387, "Final Point &Z");
  auto* unit = MakeLabel(this, 388, T(57448));
  grid->addWidget(label, row, 0);
  grid->addWidget(partOffZ_, row, 1);
  grid->addWidget(unit, row++, 2);
  if (!partOff_) {
    label->hide();
    partOffZ_->hide();
    unit->hide();
  }
}

bool COSZParamsTurningPage::Load(const HostToolPtr& tool, COperationPage*) {
  if (!ReadPageNumber(tool, Name(57490), startX, 57385)) return false;
  if (!ReadPageNumber(tool, Name(57491), startZ, 57384)) return false;
  if (!ReadPageNumber(tool, Name(57492), depthPerPass, 57376)) return false;
  if (partOff_) {
    std::string text;
    if (ReadProperty(tool, Name(57493), text) != ReadResult::Ok) return false;
    // A missing text has already failed the load; a text that is present but does not read as a
    // number is shown as 0.
    partOffZ = rules::ReadPartOffZ(text).value_or(0);
  }
  return true;
}

void COSZParamsTurningPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(Name(57490), startX);
  writes.Add(Name(57491), startZ);
  writes.Add(Name(57492), depthPerPass);
  // The part-off command reads a text; it is written with '.' in every locale.
  if (partOff_) writes.Add(Name(57493), rules::PartOffZText(partOffZ));
}

// The hidden part-off field takes part too and just carries its own value back and forth.
bool COSZParamsTurningPage::Exchange(bool save, QWidget** failed) {
  return ExchangeFields(
      save, failed,
      {{depth_, &depthPerPass}, {x_, &startX}, {z_, &startZ}, {partOffZ_, &partOffZ}});
}

// ---------------------------------------------------------------- lathe threading Z

COSZParamsLatheThreadingPage::COSZParamsLatheThreadingPage()
    : COperationPage(3046, rules::msg::kZParamsCaption, 1059) {}

void COSZParamsLatheThreadingPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  x_ = Row(this, grid, row, 359, "Start Point &X");
  z_ = Row(this, grid, row, 327, "Start Point &Z");
  start_ = Row(this, grid, row, 329, "Start Pos &Z");
  end_ = Row(this, grid, row, 330, "End Pos &Z");
}

// The && chain stops at the first failure, so later properties are not read and no second message
// follows.
bool COSZParamsLatheThreadingPage::Load(const HostToolPtr& tool, COperationPage*) {
  return ReadPageNumber(tool, Name(57490), startX, 57385) &&
         ReadPageNumber(tool, Name(57491), startZ, 57384) &&
         ReadPageNumber(tool, Name(57540), startPosZ, 57387) &&
         ReadPageNumber(tool, Name(57541), endPosZ, 57388);
}

void COSZParamsLatheThreadingPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(Name(57490), startX);
  writes.Add(Name(57491), startZ);
  writes.Add(Name(57540), startPosZ);
  writes.Add(Name(57541), endPosZ);
}

bool COSZParamsLatheThreadingPage::Exchange(bool save, QWidget** failed) {
  return ExchangeFields(save, failed,
                        {{x_, &startX}, {z_, &startZ}, {start_, &startPosZ}, {end_, &endPosZ}});
}

// ---------------------------------------------------------------- lathe drilling

COSZParamsLatheDrillPage::COSZParamsLatheDrillPage()
    : COperationPage(3044, rules::msg::kZParamsCaption, 1058) {}

void COSZParamsLatheDrillPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  start_ = Row(this, grid, row, 327, "Start Pos &Z");
  depth_ = Row(this, grid, row, 270, "&Depth:");
}

bool COSZParamsLatheDrillPage::Load(const HostToolPtr& tool, COperationPage*) {
  return ReadPageNumber(tool, Name(57494), startPosZ, 57387) &&
         ReadPageNumber(tool, Name(57495), drillDepth, 57386);
}

void COSZParamsLatheDrillPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(Name(57494), startPosZ);
  writes.Add(Name(57495), drillDepth);
}

bool COSZParamsLatheDrillPage::Exchange(bool save, QWidget** failed) {
  // Depth comes before the start position, so when both hold bad text on saving, depth is the one
  // reported.
  return ExchangeFields(save, failed, {{depth_, &drillDepth}, {start_, &startPosZ}});
}

COSToolPathLatheDrillPage::COSToolPathLatheDrillPage()
    : COperationPage(3045, rules::msg::kToolPathCaption, 1058) {}

void COSToolPathLatheDrillPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Drilling &Cycle :", this), row, 0);
  g74_ = MakeRadio(this, 275, "G&74");
  // The button shows the cycle but cannot be clicked, as G74 is the only one offered.
  g74_->setEnabled(false);
  grid->addWidget(g74_, row++, 1);
  peck_ = Row(this, grid, row, 389, "&Peck :");
  connect(peck_, &CNumericEdit::valueEdited, this, [this] { PeckTyped(); });
}

void COSToolPathLatheDrillPage::PeckTyped() {
  if (Guarded()) return;
  double v = 0;
  if (!peck_->ReadValue(v)) return;
  // The peck is checked against the depth last taken from the Z page, not against text still being
  // typed there.
  if (auto f = rules::CheckLatheDrillPeck(v, depth, 389)) {
    {
      GuardScope guard(this);
      ui::MessageBoxStyle(rules::FailureText(*f), Text(str::kSetupCaption), ui::MB_OK);
    }
    // Puts the last accepted peck back into the field, outside the guard that covered the box.
    ShowMembers();
    return;
  }
  peck = v;
}

bool COSToolPathLatheDrillPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  if (!choices_.Read(tool, "CAM_LatheDrillCycle", cycle, kG74)) return false;
  if (ReadProperty(tool, "CAM_DrillFirstPeck", peck) != ReadResult::Ok) return false;
  // Kept for later activations, so the companion has to live as long as this page is in use. If it
  // is of another type the pointer is null and depth stays as it was.
  zPage_ = dynamic_cast<COSZParamsLatheDrillPage*>(companion);
  if (zPage_) depth = zPage_->drillDepth;
  return true;
}

void COSToolPathLatheDrillPage::OnSetActive() {
  // Read again at each activation, because the user may have changed the depth on the Z page since
  // Load.
  if (zPage_) depth = zPage_->drillDepth;
  // The depth may be negative, so its size is what limits the peck: with depth -8 a peck of 10
  // becomes 8, while a peck of 5 stays.
  if (std::fabs(depth) < peck) peck = std::fabs(depth);
  // Every activation shows the members, so a lowered peck is what the user sees.
  ShowMembers();
}

bool COSToolPathLatheDrillPage::CheckOnLeave() {
  double v = 0;
  if (!peck_->ReadValue(v)) return true;  // the exchange reports it
  // Repeats the check made while typing, because the field can still hold a number that was never
  // accepted as the member.
  if (auto f = rules::CheckLatheDrillPeck(v, depth, 389)) {
    GuardScope guard(this);
    ShowRuleFailure(this, *f, 0);
    return false;
  }
  return true;
}

void COSToolPathLatheDrillPage::SaveWrites(PropertyWrites& writes) {
  choices_.Write(writes, "CAM_LatheDrillCycle", cycle, kG74);
  writes.Add("CAM_DrillFirstPeck", peck);
}

bool COSToolPathLatheDrillPage::Exchange(bool save, QWidget** failed) {
  if (save) {
    // An unchecked button leaves the loaded cycle alone, so a value other than 0 is not silently
    // turned into G74.
    if (g74_->isChecked()) cycle = 0;
  } else {
    g74_->setChecked(cycle == 0);
  }
  return ExchangeFields(save, failed, {{peck_, &peck}});
}

}  // namespace opdialogs
