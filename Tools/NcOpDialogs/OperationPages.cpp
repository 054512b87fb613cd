/*
 * Implements the pages of the modal operation sheets: general data, Z planes, milling feed and
 * speed, and three tool path variants. On each page Load copies the operation's properties into
 * members, BuildControls makes the controls, Exchange moves values between members and controls in
 * either direction, and SaveWrites lists what goes back to the operation. The feed page and the
 * chain offset and pocket pages hold a pointer to the General page of the same sheet and compare
 * its tool number with their own when they become active, so General has to be loaded before them.
 * Edit handlers return early while the page is guarded.
 */
#include "OperationPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "CarriedValues.h"
#include "Controls.h"
#include "MillingPanels.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"

namespace opdialogs {

namespace {

constexpr const char* kWorkOffsetKey = "CAM_OperationWorkCoordOffset";
// Ids into the table of OpPanelTexts.cpp, which RunOperationSheet registers before it makes the
// pages.
constexpr int32_t kTitleGeneral = 58021, kTitleZ = 58022, kTitleToolPath = 58023,
                  kTitleFeedSpeed = 58024;

// Exchanges a list of fields in order; the first that fails names itself.
bool ExchangeFields(bool save, std::initializer_list<std::pair<CNumericEdit*, double*>> fields,
                    QWidget** failed) {
  // Fields ahead of the failing one have already been exchanged, so a failed save leaves the
  // members partly updated.
  for (auto [field, value] : fields) {
    // Null fields are skipped, which lets a page list a control it did not build, such as passF_
    // on a Z page without the Depth / Pass row.
    if (field && !field->Exchange(save, *value)) {
      if (failed) *failed = field;
      return false;
    }
  }
  return true;
}

// The index is the button's place in the vector given to MakeRadioGroup, not its control id.
void ExchangeRadio(bool save, const std::vector<QRadioButton*>& group, int& index) {
  if (save)
    index = RadioIndex(group);
  else
    SetRadioIndex(group, index);
}

// A hidden, disabled entry button ("&Arc") that the pages never offer.
void AddHiddenArc(QWidget* parent, int id) {
  auto* arc = MakeRadio(parent, id, "&Arc");
  arc->setAutoExclusive(false);
  arc->setEnabled(false);
  arc->hide();
}

}  // namespace

// Null outputs are skipped, so a caller asks only for what it needs. Speed, feed and number pass
// their present value on to ToolNumber, so the caller has to initialise them first, as
// BuildControls does with number = 0.
void ReadToolSummary(const ToolPtr& tool, std::string* name, std::string* comment, double* speed,
                     double* feed, int32_t* number) {
  auto text = [&](const char* key, std::string* out) {
    com::Variant v;
    // A property that cannot be fetched leaves the caller's text as it was.
    if (!out || !GetToolProperty(tool, key, v)) return;
    try {
      *out = v.ToString();
    } catch (const com::ComError& e) {
      // Only a value that does not convert to text is reported and passed over; other COM errors
      // go on to the caller.
      if (!IsConversionFailure(e)) throw;
      // The summary shows none for it; it only names the tool.
      ReportFailure(std::string("The tool's \"") + key + "\" could not be read", e);
    }
  };
  text("Name", name);
  text("Comment", comment);
  if (speed) *speed = ToolNumber(tool, T(str::kSpeedName).toStdString(), *speed);
  if (feed) *feed = ToolNumber(tool, T(str::kFeedName).toStdString(), *feed);
  if (number) *number = static_cast<int32_t>(ToolNumber(tool, "ToolNumber", *number));
}

// Builds one set of mutually exclusive buttons; texts needs at least as many entries as ids. The
// order given fixes the index that ExchangeRadio works with: for {257, 258} with Plunge and
// Zig-Zag, 0 is Plunge and 1 is Zig-Zag.
std::vector<QRadioButton*> MakeRadioGroup(QWidget* parent, const std::vector<int>& ids,
                                          const std::vector<QString>& texts) {
  std::vector<QRadioButton*> group;
  for (size_t i = 0; i < ids.size(); ++i) {
    auto* b = MakeRadio(parent, ids[i], texts[i]);
    // Qt makes auto-exclusive buttons of one parent a single group. These pages put several groups
    // on the same parent, so with it left on, choosing Finish would clear Plunge.
    b->setAutoExclusive(false);
    group.push_back(b);
  }
  // A second loop is needed because each handler copies the vector, which must be complete by
  // then.
  for (auto* b : group)
    QObject::connect(b, &QRadioButton::clicked, b, [b, group] {
      // Without auto-exclusion a click on the checked button would uncheck it; setting it again
      // here keeps one button of the group checked after each click.
      for (auto* other : group) other->setChecked(other == b);
    });
  return group;
}

// ---------------------------------------------------------------- General

COSGeneralPage::COSGeneralPage() : COperationPage(kDialogId, kTitleGeneral, 0) {}

// The operation name and the work offset may be absent, but the tool number may not: without it
// the page refuses to load.
bool COSGeneralPage::Load(const HostToolPtr& tool, COperationPage*) {
  // An operation that was never named or given a work offset (a command run with such an
  // operation selected) shows them empty.
  if (!ReadOrNoValue(tool, "OperationGroupName", name_)) return false;
  std::string stored;
  if (!ReadOrNoValue(tool, kWorkOffsetKey, stored, &offsetEmpty_)) return false;
  workOffsets_.clear();
  GetWorkCoordOffsetList(workOffsets_, nullptr);
  for (const auto& entry : workOffsets_) {
    // With nothing stored the search is skipped, because an empty string would be found at
    // position 0 of the first entry.
    const size_t p = stored.empty() ? std::string::npos : entry.find(stored);
    if (p != std::string::npos) {
      // Entries have the form name, colon, value, and p - 1 drops the colon. With the entry "A:7"
      // and "7" stored, the match is at 2 and the name becomes "A".
      workOffsetName_ = entry.substr(0, p > 0 ? p - 1 : 0);
      break;
    }
  }
  if (ReadProperty(tool, "ToolNumber", toolNumber_) != ReadResult::Ok) return false;
  // The result is not checked: a tool that is missing from the tool set does not keep the sheet
  // from opening.
  LoadTool(toolNumber_);
  return true;
}

// Goes from the job store to the tool set to the tool and tolerates a null at each step. When no
// tool is found, the name, comment and defaults shown before stay in place.
bool COSGeneralPage::LoadTool(int32_t number) {
  auto store = CreateJobStore();
  auto set = store ? JobStoreGetToolSet(store) : nullptr;
  auto tool = set ? ToolSetGetToolByPosition(set, number) : nullptr;
  if (tool) ReadToolSummary(tool, &toolName_, &comment_, &defaultSpeed_, &defaultFeed_, nullptr);
  return true;
}

// Exchange finds the name, speed and feed controls again by the ids 250, 252 and 253, so the ids
// have to change in both places together.
void COSGeneralPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddRow(grid, row, this, "&Operation :", MakeEdit(this, 250));
  tools_ = MakeCombo(this, 251);
  AddRow(grid, row, this, "&Tool Description :", tools_);
  comment336_ = MakeLabel(this, 336, {});
  comment336_->setEnabled(false);
  grid->addWidget(comment336_, row++, 1);
  auto* speed = MakeNumber(this, 252);
  auto* feed = MakeNumber(this, 253);
  // These two show the chosen tool's own values, which are changed by picking another tool and not
  // by typing.
  speed->setReadOnly(true);
  feed->setReadOnly(true);
  speed->setEnabled(false);
  feed->setEnabled(false);
  AddRow(grid, row, this, "Default &Speed :", speed, "RPM");
  AddRow(grid, row, this, "Default &Feed :", feed, T(57450));
  offsets_ = MakeCombo(this, 345);
  AddRow(grid, row, this, "Work coordinate o&ffset :", offsets_);
  auto store = CreateJobStore();
  auto set = store ? JobStoreGetToolSet(store) : nullptr;
  const int32_t count = set ? ToolSetGetToolCount(set) : 0;
  // The loop runs over list indexes, but each item carries the tool's ToolNumber as its data.
  // OnToolChosen needs that number, since LoadTool looks tools up by position and not by their
  // place in the list.
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    int32_t number = 0;
    ReadToolSummary(ToolSetGetToolByInd(set, i), &name, nullptr, nullptr, nullptr, &number);
    tools_->addItem(QString::fromStdString(name), number);
  }
  // workOffsets_ is filled by Load, so the list has entries only if Load ran first. An entry
  // without a colon is shown whole.
  for (const auto& entry : workOffsets_)
    offsets_->addItem(QString::fromStdString(entry.substr(0, entry.find(':'))));
  // The activated signal comes from a choice by the user and not from setCurrentIndex, so filling
  // the page in Exchange does not set off OnToolChosen.
  connect(tools_, &QComboBox::activated, this, [this] { OnToolChosen(); });
}

bool COSGeneralPage::Exchange(bool save, QWidget** failed) {
  auto* name = common::FindControl(this, 250);
  auto* speed = static_cast<CNumericEdit*>(common::FindControl(this, 252));
  auto* feed = static_cast<CNumericEdit*>(common::FindControl(this, 253));
  // A combo box without a selection saves as empty text. When showing, a text that is not in the
  // list gives index -1, which clears the selection.
  auto list = [save](QComboBox* c, std::string& text) {
    if (save)
      text = c->currentIndex() >= 0 ? c->currentText().toStdString() : std::string();
    else
      c->setCurrentIndex(c->findText(QString::fromStdString(text), Qt::MatchExactly));
  };
  if (save) {
    name_ = common::ControlText(name).toStdString();
  } else {
    common::SetControlText(name, QString::fromStdString(name_));
    comment336_->setText(QString::fromStdString(comment_));
  }
  list(tools_, toolName_);
  // A number that cannot be read stops a save here, with the name and tool already taken and the
  // work offset not yet.
  if (!ExchangeFields(save, {{speed, &defaultSpeed_}, {feed, &defaultFeed_}}, failed)) return false;
  list(offsets_, workOffsetName_);
  return true;
}

// Switches the page to the tool just picked. The controls are read first because ShowMembers
// rewrites them all, and a typed name or chosen offset would otherwise be lost.
void COSGeneralPage::OnToolChosen() {
  if (Guarded()) return;
  Exchange(true, nullptr);
  toolNumber_ = tools_->currentData().toInt();
  LoadTool(toolNumber_);
  ShowMembers();
}

// Writes the name and tool number only if they differ from the stored ones; Save has to set both
// flags beforehand.
void COSGeneralPage::SaveWrites(PropertyWrites& writes) {
  if (nameChanged_) writes.Add("OperationGroupName", name_);
  std::string stored;
  for (const auto& entry : workOffsets_) {
    const size_t p = workOffsetName_.empty() ? std::string::npos : entry.find(workOffsetName_);
    if (p != std::string::npos) {
      // Skips the name and the colon behind it, the reverse of what Load does. With "A:7" and the
      // name "A", p is 0, from is 2 and "7" is stored; an entry that ends at its name gives an
      // empty value.
      const size_t from = p + workOffsetName_.size() + 1;
      stored = from < entry.size() ? entry.substr(from) : std::string();
      break;
    }
  }
  // An offset that was empty and is still not chosen stays empty.
  if (stored.empty() && offsetEmpty_)
    writes.AddNoValue(kWorkOffsetKey);
  else
    writes.Add(kWorkOffsetKey, stored);
  if (toolChanged_) writes.Add("ToolNumber", toolNumber_);
}

// Compares the members with what the operation holds now, before anything is written, because
// afterwards both would be equal and no change could be seen.
bool COSGeneralPage::Save(const HostToolPtr& tool) {
  std::string storedName;
  int32_t storedTool = 0;
  if (!ReadOrNoValue(tool, "OperationGroupName", storedName) ||
      ReadProperty(tool, "ToolNumber", storedTool) != ReadResult::Ok)
    return false;
  nameChanged_ = storedName != name_;
  toolChanged_ = storedTool != toolNumber_;
  if (!COperationPage::Save(tool)) return false;
  // The panel and the tool selection are told only after the write succeeded, and only about what
  // changed.
  if (nameChanged_) NotifyPanelChanged();
  if (toolChanged_) SelectToolByPosition(toolNumber_);
  return true;
}

// ---------------------------------------------------------------- Z Parameters

COSZParamsDrPage::COSZParamsDrPage(bool noPass)
    : COperationPage(noPass ? 3014 : 3010, kTitleZ, 0), noPass_(noPass) {}

// Reads the planes and derives the depth. A value of the wrong type gets a message naming its
// field; other failures return without one, and RunOperationSheet then reports the property
// because no box was shown.
bool COSZParamsDrPage::Load(const HostToolPtr& tool, COperationPage*) {
  struct Step {
    std::string name;
    double* value;
    int32_t message;
  };
  // The property named "Depth" holds the Z of the bottom, not a distance. Operations without it
  // keep that Z under "Move Z Plane". The key found is remembered so that SaveWrites uses the same
  // one.
  bottomKey_ =
      HasProperty(tool, T(57484).toStdString()) ? T(57484).toStdString() : T(57539).toStdString();
  std::vector<Step> steps = {{T(57482).toStdString(), &clear_, 57372},
                             {T(57538).toStdString(), &rapid_, 57373},
                             {bottomKey_, &bottom_, 57374},
                             {T(57483).toStdString(), &top_, 57375}};
  // The variant without passes neither reads nor writes Depth/Pass, so an operation lacking that
  // property still opens.
  if (!noPass_) steps.push_back({T(57489).toStdString(), &pass_, 57376});
  for (const auto& s : steps) {
    const ReadResult r = ReadProperty(tool, s.name, *s.value);
    if (r == ReadResult::Mismatch) ResMessageBox(s.message, ui::MB_OK | ui::MB_ICONERROR);
    if (r != ReadResult::Ok) return false;
  }
  // Depth is not stored but worked out: a top of 0 and a bottom of -0.5 give 0.5.
  depth_ = top_ - bottom_;
  // Which values came from another operation, not from this one's kind, tool and stock.
  carried_.clear();
  const std::pair<int, std::string> fields[] = {{266, T(57538).toStdString()},
                                                {267, T(57482).toStdString()},
                                                {268, T(57483).toStdString()},
                                                {269, bottomKey_},
                                                {271, T(57489).toStdString()}};
  // The control ids are the keys of carried_, so that ShowCarriedNotes can match each note to its
  // field.
  for (const auto& [id, name] : fields) {
    if (noPass_ && id == 271) continue;
    const std::string from = host::CarriedFrom(tool->Properties().Find(name));
    if (!from.empty()) carried_[id] = "carried over from " + from;
  }
  // The depth is the top less the bottom: carried with the bottom.
  if (auto bottom = carried_.find(269); bottom != carried_.end()) carried_[270] = bottom->second;
  // Does nothing while the controls are not built, as notes_ is still empty; BuildControls calls
  // it again at its end, so either order shows the notes.
  ShowCarriedNotes();
  return true;
}

std::string COSZParamsDrPage::CarriedNote(int fieldId) const {
  const auto it = carried_.find(fieldId);
  return it == carried_.end() ? std::string() : it->second;
}

// Brings each note label and its field's tooltip in line with carried_. An empty note hides the
// label and clears the tooltip, which is how a note disappears once the user edits the value.
void COSZParamsDrPage::ShowCarriedNotes() {
  for (const auto& [id, label] : notes_) {
    const std::string note = CarriedNote(id);
    label->setText(QString::fromStdString(note));
    label->setVisible(!note.empty());
    if (auto* field = common::FindControl(this, id))
      field->setToolTip(note.empty() ? QString() : QString::fromStdString(note));
  }
}

void COSZParamsDrPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  const QString in = T(57448);
  rapidF_ = MakeNumber(this, 266);
  clearF_ = MakeNumber(this, 267);
  topF_ = MakeNumber(this, 268);
  bottomF_ = MakeNumber(this, 269);
  depthF_ = MakeNumber(this, 270);
  AddRow(grid, row, this, "&Rapid Z Plane :", rapidF_, in);
  AddRow(grid, row, this, "&Clear Z Plane :", clearF_, in);
  AddRow(grid, row, this, "Material Z &Top :", topF_, in);
  AddRow(grid, row, this, "Final Z &Bottom :", bottomF_, in);
  AddRow(grid, row, this, "&Depth :", depthF_, in);
  if (!noPass_) {
    passF_ = MakeNumber(this, 271);
    AddRow(grid, row, this, "Depth / &Pass :", passF_, in);
  }
  // A note beside each field's unit, shown where its value was carried over.
  int at = 0;
  // The list has to follow the order of the AddRow calls above, because at counts the grid rows
  // again from 0 to place each note beside its field.
  for (CNumericEdit* f : {rapidF_, clearF_, topF_, bottomF_, depthF_, passF_}) {
    if (!f) continue;
    auto* note = new QLabel(this);
    note->setObjectName(QString("CarriedNote%1").arg(common::GetControlId(f)));
    note->setEnabled(false);  // a remark, greyed as the system shows its hints
    note->hide();
    grid->addWidget(note, at++, 3);
    notes_[common::GetControlId(f)] = note;
  }
  ShowCarriedNotes();
  for (CNumericEdit* f : {rapidF_, clearF_, topF_, bottomF_, depthF_, passF_})
    if (f)
      connect(f, &CNumericEdit::valueEdited, this,
              [this, f] { OnEdited(common::GetControlId(f)); });
}

// Takes the six values as they stand, without checking how they relate. A plane that OnEdited did
// not accept is still in its control and would be taken here; CheckOnLeave is what refuses it.
bool COSZParamsDrPage::Exchange(bool save, QWidget** failed) {
  return ExchangeFields(save,
                        {{rapidF_, &rapid_},
                         {clearF_, &clear_},
                         {topF_, &top_},
                         {bottomF_, &bottom_},
                         {depthF_, &depth_},
                         {passF_, &pass_}},
                        failed);
}

// Refreshes the page but leaves out the field being typed in, whose text would otherwise be
// reformatted under the user's cursor.
void COSZParamsDrPage::ShowExcept(CNumericEdit* field) {
  SkipScope skip(field);
  ShowMembers();
}

// Follows each edit and keeps top, bottom and depth consistent. A value out of order is ignored
// without a message, since it may be half typed: on the way to 12, a "1" can lie below the clear
// plane.
void COSZParamsDrPage::OnEdited(int id) {
  if (Guarded()) return;
  auto* field = static_cast<CNumericEdit*>(common::FindControl(this, id));
  double v = 0;
  if (!field || !field->ReadValue(v)) return;
  // A value the user types is the operation's own: its note goes (the depth's with the
  // bottom's, which it moves).
  const bool depthPair = id == 269 || id == 270;
  // Bottom and depth share one note, so editing 269 also erases 270 and the other way round. The
  // labels are redrawn only if something was erased.
  if (carried_.erase(id) + (depthPair ? carried_.erase(id == 269 ? 270 : 269) : 0) > 0)
    ShowCarriedNotes();
  // Keeps a pass from being deeper than the whole cut: with a pass of 0.75, reducing the depth to
  // 0.5 makes the pass 0.5 too.
  auto clampPass = [this] {
    if (!noPass_ && depth_ < pass_) pass_ = depth_;
  };
  switch (id) {
    case 266:
      if (v >= clear_) rapid_ = v;
      break;
    case 267:
      if (v <= rapid_ && v >= top_) clear_ = v;
      break;
    case 268:
      // The top stays at or below the clear plane in either mode; move_ lifts only the rule that
      // it may not lie below the bottom. The bottom stays put and the depth changes.
      if (v <= clear_ && (move_ || v >= bottom_)) {
        top_ = v;
        depth_ = top_ - bottom_;
        ShowExcept(topF_);
      }
      break;
    // A new bottom changes the depth and leaves the top alone. With move_ set it may lie above the
    // top, which makes the depth negative.
    case 269:
      if (move_ || v <= top_) {
        bottom_ = v;
        depth_ = top_ - bottom_;
        clampPass();
        ShowExcept(bottomF_);
      }
      break;
    // Typing a depth moves the bottom instead of the top: with the top at 0, a depth of 0.25 puts
    // the bottom at -0.25.
    case 270:
      if (move_ || v >= 0) {
        depth_ = v;
        bottom_ = top_ - depth_;
        clampPass();
        ShowExcept(depthF_);
      }
      break;
    case 271:
      if (v >= 0 && v <= depth_) pass_ = v;
      break;
    default:
      break;
  }
}

// Checks what the controls hold now and not the members, because OnEdited skips values that break
// the order. Three stages follow one another: readable numbers, reachable planes, then the order
// of the planes. The first failure shows one message, moves the focus and returns false.
bool COSZParamsDrPage::CheckOnLeave() {
  // Not a text id but a marker for the one rule that shows a range instead of a fixed message.
  constexpr int32_t kPassRange = 0;
  double rapid = 0, clear = 0, top = 0, bottom = 0, depth = 0, pass = 0;
  for (auto [field, value] :
       {std::pair{rapidF_, &rapid}, std::pair{clearF_, &clear}, std::pair{topF_, &top},
        std::pair{bottomF_, &bottom}, std::pair{depthF_, &depth}, std::pair{passF_, &pass}}) {
    if (field && !field->ReadValue(*value)) {
      {
        // The guard makes the edit handlers return early while the message box is open.
        GuardScope guard(this);
        ResMessageBox(str::kNotANumber, ui::MB_OK | ui::MB_ICONERROR);
      }
      FocusField(field);
      return false;
    }
  }
  // Planes no machine reaches are refused with the property editor's range.
  for (auto [field, value] :
       {std::pair{rapidF_, rapid}, std::pair{clearF_, clear}, std::pair{topF_, top},
        std::pair{bottomF_, bottom}, std::pair{depthF_, depth}}) {
    if (!field || std::fabs(value) <= kLargestLength) continue;
    {
      GuardScope guard(this);
      ShowRangeMessage(-kLargestLength, kLargestLength);
    }
    PostFocusField(field);
    return false;
  }
  struct Rule {
    bool fails;
    int32_t message;
    CNumericEdit* field;
  };
  // The rules run from the highest plane down, so with several broken the upper one is reported.
  // For a rapid plane of 1, clear of 2 and top of 3, the message is about rapid against clear.
  // move_ waives the two rules that need the bottom below the top, and noPass_ the two about the
  // pass.
  const Rule rules[] = {{rapid < clear, 57377, rapidF_},
                        {clear < top, 57379, clearF_},
                        {!move_ && top < bottom, 57381, topF_},
                        {!move_ && depth < 0, str::kPositive, depthF_},
                        {!noPass_ && pass < LeastShownStep(), kPassRange, passF_},
                        {!noPass_ && pass > depth, 57383, depthF_}};
  for (const auto& r : rules) {
    if (!r.fails) continue;
    {
      GuardScope guard(this);
      // A depth per pass that cuts nothing: the property editor's range, up to the depth.
      if (r.message == kPassRange)
        ShowRangeMessage(LeastShownStep(), std::max(depth, LeastShownStep()));
      else
        ResMessageBox(r.message, ui::MB_OK);
    }
    PostFocusField(r.field);
    return false;
  }
  return true;
}

// The depth is left out on purpose: Load works it out again from the top and the bottom.
void COSZParamsDrPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(T(57482).toStdString(), clear_);
  writes.Add(T(57538).toStdString(), rapid_);
  writes.Add(bottomKey_, bottom_);
  writes.Add(T(57483).toStdString(), top_);
  if (!noPass_) writes.Add(T(57489).toStdString(), pass_);
}

// ---------------------------------------------------------------- Mill Feed / Speed

COSFeedSpeedMillPage::COSFeedSpeedMillPage() : COperationPage(kDialogId, kTitleFeedSpeed, 0) {}

// Takes the tool number and default values from the General page, which must have been loaded by
// then; RunOperationSheet loads the pages in table order. Without a General page the tool's feed
// and speed are 0.
bool COSFeedSpeedMillPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  general_ = dynamic_cast<COSGeneralPage*>(companion);
  knownTool_ = general_ ? general_->ToolNumberValue() : 0;
  auto store = CreateJobStore();
  part_ = store ? JobStoreGetSelectedPart(store) : nullptr;
  if (ReadProperty(tool, T(str::kSpeedName).toStdString(), pathSpeed_) != ReadResult::Ok ||
      ReadProperty(tool, T(str::kFeedName).toStdString(), pathFeed_) != ReadResult::Ok)
    return false;
  if (ReadProperty(tool, "CAM_FeedFactor", feedFactor_) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_SpeedFactor", speedFactor_) != ReadResult::Ok)
    return false;
  // Written as a negated comparison so that a NaN is replaced by 1 along with zero and negative
  // factors.
  if (!(feedFactor_ > 0)) feedFactor_ = 1.0;
  if (!(speedFactor_ > 0)) speedFactor_ = 1.0;
  toolFeed_ = general_ ? general_->DefaultFeed() : 0;
  toolSpeed_ = general_ ? general_->DefaultSpeed() : 0;
  if (ReadProperty(tool, "CAM_ToolSecondFeed", pathZFeed_) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_MillZFeedFactor", zFactor_) != ReadResult::Ok)
    return false;
  const double z = ToolSetNumber("CAM_ZFeedFactor", 0);
  // The tool's Z feed is its XY feed times the tool set's factor: 20 with a factor of 0.5 gives
  // 10, and with no positive factor it stays 20.
  toolZFeed_ = toolFeed_ * (z > 0 ? z : 1.0);
  return true;
}

void COSFeedSpeedMillPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  const QString ipm = T(57450);
  toolSpeedF_ = MakeNumber(this, 238);
  toolFeedF_ = MakeNumber(this, 239);
  toolZF_ = MakeNumber(this, 240);
  for (auto* f : {toolSpeedF_, toolFeedF_, toolZF_}) f->setReadOnly(true);
  AddRow(grid, row, this, "Speed :", toolSpeedF_, "RPM");
  AddRow(grid, row, this, "XY Feed :", toolFeedF_, ipm);
  AddRow(grid, row, this, "Z Feed :", toolZF_, ipm);
  grid->addWidget(new QLabel("Path :", this), row++, 0);
  pathFeedF_ = MakeNumber(this, 243);
  pathSpeedF_ = MakeNumber(this, 242);
  pathZF_ = MakeNumber(this, 244);
  AddRow(grid, row, this, "XY &Feed :", pathFeedF_, ipm);
  AddRow(grid, row, this, "&Speed :", pathSpeedF_, "RPM");
  AddRow(grid, row, this, "&Z Feed :", pathZF_, ipm);
  // The override factors exist with their ids but are never shown and have no handler:
  // a factor is only ever tool ÷ path.
  speedFactorF_ = MakeNumber(this, 294);
  feedFactorF_ = MakeNumber(this, 295);
  zFactorF_ = MakeNumber(this, 296);
  for (auto* f : {speedFactorF_, feedFactorF_, zFactorF_}) f->hide();
  auto* recalc = MakeButton(this, kIdRecalculate, "&Recalculate");
  auto* calc = MakeButton(this, kIdCalculator, "&Calculator...");
  grid->addWidget(recalc, row, 0);
  grid->addWidget(calc, row++, 1);
  connect(recalc, &QPushButton::clicked, this, [this] { OnRecalculate(); });
  connect(calc, &QPushButton::clicked, this, [this] { OnCalculator(); });
  // The handler gets the member by reference, so one method serves the three path fields.
  connect(pathFeedF_, &CNumericEdit::valueEdited, this,
          [this] { OnPathEdited(pathFeedF_, pathFeed_); });
  connect(pathSpeedF_, &CNumericEdit::valueEdited, this,
          [this] { OnPathEdited(pathSpeedF_, pathSpeed_); });
  connect(pathZF_, &CNumericEdit::valueEdited, this, [this] { OnPathEdited(pathZF_, pathZFeed_); });
}

bool COSFeedSpeedMillPage::Exchange(bool save, QWidget** failed) {
  if (save) {
    // The tool values are shown only; reading them back would lose their precision.
    return ExchangeFields(
        save, {{pathFeedF_, &pathFeed_}, {pathSpeedF_, &pathSpeed_}, {pathZF_, &pathZFeed_}},
        failed);
  }
  return ExchangeFields(save,
                        {{toolSpeedF_, &toolSpeed_},
                         {toolFeedF_, &toolFeed_},
                         {toolZF_, &toolZFeed_},
                         {pathFeedF_, &pathFeed_},
                         {pathSpeedF_, &pathSpeed_},
                         {speedFactorF_, &speedFactor_},
                         {feedFactorF_, &feedFactor_},
                         {pathZF_, &pathZFeed_},
                         {zFactorF_, &zFactor_}},
                        failed);
}

// Has to follow each change of a tool or path value, because the factors are stored beside them. A
// tool feed of 20 over a path feed of 10 gives 2. The Z factor is not covered; OnPathEdited sets
// it itself.
void COSFeedSpeedMillPage::Refactor() {
  speedFactor_ = SafeFactor(toolSpeed_, pathSpeed_);
  feedFactor_ = SafeFactor(toolFeed_, pathFeed_);
}

// Takes a typed path value, brings the factors up to date and checks the result against the
// machine. Text that is not a number yet is ignored and the member keeps its last value.
void COSFeedSpeedMillPage::OnPathEdited(CNumericEdit* field, double& value) {
  if (Guarded()) return;
  double v = 0;
  if (!field->ReadValue(v)) return;
  if (v < 0) {
    {
      GuardScope guard(this);
      ResMessageBox(str::kPositive, ui::MB_OK);
    }
    // No field is skipped here, so the refused negative number is replaced by the last accepted
    // one.
    ShowMembers();
    return;
  }
  value = v;
  Refactor();
  zFactor_ = SafeFactor(toolZFeed_, pathZFeed_);
  // Lives to the end of the method so that it covers the ShowMembers call below, while the guard
  // is needed only during the check.
  SkipScope skip(field);
  {
    GuardScope guard(this);
    // The value has been taken already and the outcome is not used, so this can warn but does not
    // undo the edit.
    FeedSpeedChecker().CheckCNCFeedSpeed("End milling", pathFeed_, pathZFeed_, pathSpeed_, 0,
                                         str::kFeedSpeedOverMachine);
  }
  ShowMembers();
}

void COSFeedSpeedMillPage::OnRecalculate() {
  double feed = 0, speed = 0;
  CalculateFeedSpeed(tool_, part_, false, feed, speed);
  pathFeed_ = feed;
  pathSpeed_ = speed;
  // The Z feed is set to half the calculated XY feed, 6 for a feed of 12.
  pathZFeed_ = feed / 2;
  Refactor();
  ShowMembers();
}

// Unlike OnRecalculate, this changes nothing when the calculation returns false, and it leaves the
// Z feed as it is.
void COSFeedSpeedMillPage::OnCalculator() {
  double feed = 0, speed = 0;
  if (!CalculateFeedSpeed(tool_, part_, true, feed, speed)) return;
  pathFeed_ = feed;
  pathSpeed_ = speed;
  Refactor();
  ShowMembers();
}

// Picks up a tool that was changed on the General page since the last visit. The new tool's values
// become the path values too, but only while the user has typed none of them.
void COSFeedSpeedMillPage::OnSetActive() {
  if (general_) {
    const int32_t number = general_->ToolNumberValue();
    if (number != knownTool_) {
      knownTool_ = number;
      auto found = LookUpToolAndPart(number);
      if (found.tool) {
        toolFeed_ = ToolNumber(found.tool, "Feed", toolFeed_);
        toolSpeed_ = ToolNumber(found.tool, "Speed", toolSpeed_);
        toolZFeed_ = ToolNumber(found.tool, "CAM_ToolSecondFeed", toolZFeed_);
        // One typed field protects all three, so that a typed feed is not combined with another
        // tool's speed.
        if (!pathFeedF_->Typed() && !pathSpeedF_->Typed() && !pathZF_->Typed()) {
          pathFeed_ = toolFeed_;
          pathSpeed_ = toolSpeed_;
          pathZFeed_ = toolZFeed_;
        }
      }
    }
    // Fetched on each visit, not only after a change, because Load does not set tool_ and both
    // calculation handlers pass it on.
    tool_ = LookUpToolAndPart(number).tool;
    // The tool columns end up with the General page's defaults; the values read above serve to
    // fill the path fields. The factors are worked out afterwards so that they match.
    toolFeed_ = general_->DefaultFeed();
    toolSpeed_ = general_->DefaultSpeed();
    Refactor();
  }
  ShowMembers();
}

void COSFeedSpeedMillPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(T(str::kSpeedName).toStdString(), pathSpeed_);
  writes.Add(T(str::kFeedName).toStdString(), pathFeed_);
  writes.Add("CAM_FeedFactor", SafeFactor(feedFactor_, 1.0));
  writes.Add("CAM_SpeedFactor", SafeFactor(speedFactor_, 1.0));
  writes.Add("CAM_ToolSecondFeed", pathZFeed_);
}

// ---------------------------------------------------------------- Tool Path: path milling

COSToolPathMillPage::COSToolPathMillPage() : COperationPage(kDialogId, kTitleToolPath, 1005) {}

bool COSToolPathMillPage::Load(const HostToolPtr& tool, COperationPage*) {
  // entry_ is an index into kEntryMethods as well as into entryButtons_, so the two have to keep
  // the same order.
  return choices_.Read(tool, "CAM_MillEntryMethod", entry_, kEntryMethods);
}

void COSToolPathMillPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Entry Method :", this), 0, 0);
  entryButtons_ = MakeRadioGroup(this, {257, 258}, {"&Plunge", "&Zig-Zag"});
  grid->addWidget(entryButtons_[0], 1, 0);
  grid->addWidget(entryButtons_[1], 2, 0);
  AddHiddenArc(this, 259);
}

// Radio buttons hold no text that could be unreadable, so this cannot fail and names no field.
bool COSToolPathMillPage::Exchange(bool save, QWidget**) {
  ExchangeRadio(save, entryButtons_, entry_);
  return true;
}

void COSToolPathMillPage::SaveWrites(PropertyWrites& writes) {
  choices_.Write(writes, "CAM_MillEntryMethod", entry_, kEntryMethods);
}

// ---------------------------------------------------------------- Tool Path: chain offset

COSToolPathOffsetPage::COSToolPathOffsetPage() : COSToolPathOffsetPage(kDialogId, 1032) {}

// Lets the pocket page reuse this class under its own dialog and help id.
COSToolPathOffsetPage::COSToolPathOffsetPage(int dialogId, int helpId)
    : COperationPage(dialogId, kTitleToolPath, helpId) {}

// Reads the properties that the chain offset and pocket pages have in common; each Load adds its
// own to them.
bool COSToolPathOffsetPage::LoadCommon(const HostToolPtr& tool) {
  if (!choices_.Read(tool, "CAM_MillEntryMethod", entry_, kEntryMethods)) return false;
  if (ReadProperty(tool, "CAM_MillOffsetAmount", stepover_) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_MillFinishThickness", final_) != ReadResult::Ok)
    return false;
  int32_t rf = 0;
  if (ReadProperty(tool, "CAM_MillFinishFinishPassCut", rf) != ReadResult::Ok) return false;
  roughFinish_ = rf;
  return true;
}

bool COSToolPathOffsetPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  if (!LoadCommon(tool)) return false;
  if (!choices_.Read(tool, "CAM_MillFinishPass", finishPath_, kFinishPaths)) return false;
  int32_t fillet = 0;
  if (ReadProperty(tool, "CAM_MillLineLineFillet", fillet) != ReadResult::Ok) return false;
  fillet_ = fillet != 0;
  general_ = dynamic_cast<COSGeneralPage*>(companion);
  return true;
}

// Lays out the rows shared with the pocket page and leaves the grid open for more below. The
// hidden button's id comes from the caller because the pages use different numbers: 264 is Return
// To Start on the offset page, and 259 is Spiral on the pocket page.
void COSToolPathOffsetPage::BuildCommonRows(QWidget* parent, int entryArcId) {
  auto* grid = new QGridLayout(parent);
  int row = 0;
  finalF_ = MakeNumber(this, 307);
  AddRow(grid, row, this, "&Final Amount :", finalF_, T(57448));
  roughFinishButtons_ = MakeRadioGroup(this, {308, 311}, {"&Rough", "Fi&nish"});
  grid->addWidget(roughFinishButtons_[0], row, 0);
  grid->addWidget(roughFinishButtons_[1], row++, 1);
  entryButtons_ = MakeRadioGroup(this, {257, 258}, {"&Plunge", "&Zig-Zag"});
  grid->addWidget(new QLabel("Entry Method :", this), row++, 0);
  grid->addWidget(entryButtons_[0], row, 0);
  grid->addWidget(entryButtons_[1], row++, 1);
  AddHiddenArc(this, entryArcId);
  stepoverF_ = MakeNumber(this, 310);
  AddRow(grid, row, this, "&Stepover Amount :", stepoverF_, T(57448));
  // Connected after the handlers of MakeRadioGroup, and Qt calls slots in the order they were
  // connected, so OnRoughFinish finds the group already settled.
  for (int i = 0; i < 2; ++i)
    connect(roughFinishButtons_[i], &QRadioButton::clicked, this, [this, i] { OnRoughFinish(i); });
}

void COSToolPathOffsetPage::BuildControls() {
  BuildCommonRows(this, 266);
  // The layout exists only once BuildCommonRows has run; rowCount then gives the first free row.
  auto* grid = static_cast<QGridLayout*>(layout());
  int row = grid->rowCount();
  filletBox_ = MakeCheck(this, 298, "&Line-Line Fillet");
  grid->addWidget(filletBox_, row++, 0);
  finishPathButtons_ = MakeRadioGroup(this, {264, 265}, {"Ret&urn To Start", "Re&verse Tool Path"});
  grid->addWidget(finishPathButtons_[0], row, 0);
  grid->addWidget(finishPathButtons_[1], row++, 1);
}

bool COSToolPathOffsetPage::Exchange(bool save, QWidget** failed) {
  if (!ExchangeFields(save, {{finalF_, &final_}}, failed)) return false;
  ExchangeRadio(save, roughFinishButtons_, roughFinish_);
  // The pocket page runs this method too but builds neither the fillet box nor the finish path
  // buttons, hence the two tests.
  if (filletBox_) {
    if (save)
      fillet_ = filletBox_->isChecked();
    else
      filletBox_->setChecked(fillet_);
  }
  ExchangeRadio(save, entryButtons_, entry_);
  if (!finishPathButtons_.empty()) ExchangeRadio(save, finishPathButtons_, finishPath_);
  return ExchangeFields(save, {{stepoverF_, &stepover_}}, failed);
}

// Takes the final amount from the tool: the first offset for Rough (index 0), the second for
// Finish. An unknown tool leaves the amount as it was.
void COSToolPathOffsetPage::ReloadFinalAmount(int32_t number) {
  auto tool = LookUpToolAndPart(number).tool;
  if (!tool) return;
  if (roughFinish_ == 0)
    ReadToolOffsets(tool, &final_, nullptr, nullptr);
  else
    ReadToolOffsets(tool, nullptr, &final_, nullptr);
}

void COSToolPathOffsetPage::OnSetActive() {
  const bool first = !Activated();
  if (general_) {
    const int32_t number = general_->ToolNumberValue();
    // A tool number of 0 triggers no reload. The number is kept in knownTool_ because
    // OnRoughFinish reloads from the same tool later.
    if (number != 0 && number != knownTool_) {
      knownTool_ = number;
      ReloadFromTool(number);
    }
  }
  // The first visit keeps showing the loaded values.
  if (!first) ShowMembers();
}

// Rough and finish cuts use different offsets of the tool, so a switch reloads them. The controls
// are read first to keep the other entries on the page.
void COSToolPathOffsetPage::OnRoughFinish(int index) {
  if (Guarded()) return;
  Exchange(true, nullptr);
  // Set from the click and not left to Exchange, which stops before the buttons if the final
  // amount cannot be read.
  roughFinish_ = index;
  ReloadFromTool(knownTool_);
  ShowMembers();
}

void COSToolPathOffsetPage::SaveWrites(PropertyWrites& writes) {
  choices_.Write(writes, "CAM_MillEntryMethod", entry_, kEntryMethods);
  writes.Add("CAM_MillOffsetAmount", stepover_);
  writes.Add("CAM_MillFinishThickness", final_);
  writes.Add("CAM_MillFinishFinishPassCut", int32_t{roughFinish_});
  choices_.Write(writes, "CAM_MillFinishPass", finishPath_, kFinishPaths);
  // Stored as 1 or 0, whereas Load takes any number other than 0 as checked.
  writes.Add("CAM_MillLineLineFillet", int32_t{fillet_ ? 1 : 0});
}

// ---------------------------------------------------------------- Tool Path: pocket

COSToolPathPocketPage::COSToolPathPocketPage() : COSToolPathOffsetPage(kDialogId, 1006) {}

// Does not go through the offset page's Load, which would refuse an operation lacking the finish
// path or fillet property that this page does not use.
bool COSToolPathPocketPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  if (!LoadCommon(tool)) return false;
  if (!choices_.Read(tool, "CAM_MillTrajectoryType", trajectory_, kTrajectories) ||
      !choices_.Read(tool, "CAM_MillCutDirection", cutDirection_, kCutDirections))
    return false;
  general_ = dynamic_cast<COSGeneralPage*>(companion);
  return true;
}

void COSToolPathPocketPage::BuildControls() {
  BuildCommonRows(this, 264);
  auto* grid = static_cast<QGridLayout*>(layout());
  int row = grid->rowCount();
  // The order gives the stored choice: Spiral is 0, Horizontal Zig-Zag 1 and Vertical Zig-Zag 2,
  // as indexes into kTrajectories.
  trajectoryButtons_ = MakeRadioGroup(this, {259, 260, 261},
                                      {"S&piral", "&Horizontal Zig-Zag", "&Vertical Zig-Zag"});
  for (int i = 0; i < 3; ++i) grid->addWidget(trajectoryButtons_[i], row, i);
  ++row;
  cutButtons_ = MakeRadioGroup(this, {262, 263}, {"&Climb Milling", "Con&ventional"});
  grid->addWidget(cutButtons_[0], row, 0);
  grid->addWidget(cutButtons_[1], row++, 1);
}

bool COSToolPathPocketPage::Exchange(bool save, QWidget** failed) {
  // The shared fields go first, and if one of them fails, the trajectory and cut direction keep
  // their values.
  if (!COSToolPathOffsetPage::Exchange(save, failed)) return false;
  ExchangeRadio(save, trajectoryButtons_, trajectory_);
  ExchangeRadio(save, cutButtons_, cutDirection_);
  return true;
}

// A pocket takes its stepover from the tool in addition to the final amount. If the tool is not
// found, both stay as they are.
void COSToolPathPocketPage::ReloadFromTool(int32_t number) {
  auto tool = LookUpToolAndPart(number).tool;
  if (!tool) return;
  ReloadFinalAmount(number);
  ReadToolOffsets(tool, nullptr, nullptr, &stepover_);
}

// Repeats the shared writes instead of calling the offset page's version, which would also write a
// finish path and a fillet that this page did not load.
void COSToolPathPocketPage::SaveWrites(PropertyWrites& writes) {
  choices_.Write(writes, "CAM_MillEntryMethod", entry_, kEntryMethods);
  writes.Add("CAM_MillOffsetAmount", stepover_);
  writes.Add("CAM_MillFinishThickness", final_);
  writes.Add("CAM_MillFinishFinishPassCut", int32_t{roughFinish_});
  choices_.Write(writes, "CAM_MillTrajectoryType", trajectory_, kTrajectories);
  choices_.Write(writes, "CAM_MillCutDirection", cutDirection_, kCutDirections);
}

}  // namespace opdialogs
