// The G-Code page.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "AsciiText.h"
#include "CAMProps.h"
#include "Controls.h"
#include "NcPostApi.h"
#include "Numbers.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"
#include "SetupPages.h"
#include "TryConvert.h"

namespace opdialogs {

namespace {

// This is the ceiling of the program number as well as of the increment. Both are written as
// signed 16-bit values, where 40000 would turn into -25536.
constexpr int32_t kMaxIncrement = 32767;

// The order here must match the member list in IntegerMember, and SaveGCodePage picks out indices
// 5 to 8 by number, so a new key has to be added in step in both places.
const char* const kIntegerKeys[] = {
    "CAM_GCodeDigits",      "CAM_GCodeUnitsSystem", "CAM_GCodeSpacing",
    "CAM_GCodeComment",     "CAM_GCodeOutput",      "CAM_GCodeCoordOutput",
    "CAM_GCodeCoordValues", "CAM_GCodeNumeration",  "CAM_GProgNumber"};

// The index must be 0 to 8. Entries 5 and 6 point to the same member: when a unit is loaded, the
// value of CAM_GCodeCoordValues is read last and replaces that of CAM_GCodeCoordOutput.
int32_t* IntegerMember(CGCodePage* p, int i) {
  int32_t* members[] = {&p->m_nDigits,      &p->m_nUnits,       &p->m_bSpacing,
                        &p->m_bComments,    &p->m_bModalCoords, &p->m_nCoordValues,
                        &p->m_nCoordValues, &p->m_nIncrement,   &p->m_nProgNumber};
  return members[i];
}

// The low 16 bits of a stored integer, signed; 0 for what is no number.
int32_t Low16(const com::Variant& v) {
  try {
    if (v.IsEmpty()) return 0;
    // Going through uint16_t keeps the bit pattern of the low half: 65541 gives 5, 65535 gives -1
    // and 40000 gives -25536.
    return static_cast<int16_t>(
        static_cast<uint16_t>(v.ChangeType(com::VarType::I4).ToI4() & 0xFFFF));
  } catch (const com::ComError& e) {
    // A value that cannot be converted counts as 0, but other COM errors go on to the caller.
    if (!com::IsConversionFailure(e)) throw;
    return 0;
  }
}

// Nothing is converted here: a number stored under a text key gives an empty string.
std::string TextOf(const com::Variant& v) {
  return v.IsString() ? v.StringRef() : std::string();
}

// Negative values become 0. Together with Low16, a stored 40000 therefore loads as 0, not as
// 32767.
int32_t Clamp16(int32_t v) {
  return std::clamp(v, 0, kMaxIncrement);
}

}  // namespace

// Builds the controls without filling them; OnInitDialog does that later. The other methods find
// the controls again by these numeric ids, so an id changed here must change there too.
CGCodePage::CGCodePage(QWidget* parent) : CSetupPage(parent) {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(MakeLabel(this, 232, "G-Code Generator Options"), row++, 0, 1, 4);
  auto* absolute = MakeRadio(this, 203, "&Absolute");
  auto* incremental = MakeRadio(this, 204, "Incremen&tal");
  // Qt makes radio buttons of one parent exclude one another, so each pair needs its own group.
  // Without the groups, choosing Metric would clear Absolute.
  auto* values = new QButtonGroup(this);
  values->addButton(absolute, 0);
  values->addButton(incremental, 1);
  grid->addWidget(MakeLabel(this, 209, "Coordinate Values :"), row, 0);
  grid->addWidget(absolute, row, 1);
  grid->addWidget(incremental, row++, 2);
  auto* imperial = MakeRadio(this, 219, "&Imperial");
  auto* metric = MakeRadio(this, 220, "&Metric");
  auto* units = new QButtonGroup(this);
  units->addButton(imperial, 0);
  units->addButton(metric, 1);
  grid->addWidget(MakeLabel(this, 218, "Coordinate Units :"), row, 0);
  grid->addWidget(imperial, row, 1);
  grid->addWidget(metric, row++, 2);
  auto* digits = MakeEdit(this, 205);
  auto* digitsSpin = new QSpinBox(this);
  common::SetControlId(digitsSpin, 207);
  digitsSpin->setRange(0, 100);
  // The digits controls are out of the user's reach, but Exchange still carries m_nDigits through
  // control 205, so that field has to exist. The same holds for the hidden check box 1136 below.
  for (QWidget* w : {static_cast<QWidget*>(digits), static_cast<QWidget*>(digitsSpin)}) {
    w->hide();
    w->setEnabled(false);
  }
  auto* redundancy = MakeCheck(this, 1136, "Redundancy Check");
  redundancy->hide();
  redundancy->setEnabled(false);
  grid->addWidget(MakeCheck(this, 1135, "Show &Comments"), row, 0, 1, 2);
  grid->addWidget(MakeCheck(this, 324, "Modal Coordinate &Output"), row++, 2, 1, 2);
  grid->addWidget(MakeCheck(this, 325, "&Spacing"), row, 0, 1, 2);
  grid->addWidget(MakeCheck(this, 358, "Modal &G-Code Output"), row++, 2, 1, 2);
  auto* numeration = MakeCheck(this, 346, "&Use Block Numeration");
  grid->addWidget(numeration, row, 0, 1, 2);
  grid->addWidget(MakeLabel(this, 348, "Increment :"), row, 2);
  auto* increment = MakeEdit(this, 347);
  grid->addWidget(increment, row++, 3);
  grid->addWidget(MakeLabel(this, 357, "Program &Number :"), row, 0);
  auto* number = MakeEdit(this, 356);
  grid->addWidget(number, row++, 1);
  grid->addWidget(MakeLabel(this, 354, "Program Co&mments :"), row++, 0, 1, 4);
  auto* comments = new QPlainTextEdit(this);
  common::SetControlId(comments, 355);
  grid->addWidget(comments, row++, 0, 1, 4);
  grid->addWidget(MakeLabel(this, 395, "Program &Begin :"), row, 0);
  auto* begin = MakeCombo(this, 393);
  grid->addWidget(begin, row++, 1, 1, 3);
  grid->addWidget(MakeLabel(this, 396, "Program &End :"), row, 0);
  auto* end = MakeCombo(this, 394);
  grid->addWidget(end, row++, 1, 1, 3);

  // These signals come from the user's actions and not from setChecked, setText or
  // setCurrentIndex, so filling the page or correcting a text in a handler does not call the
  // handlers again.
  connect(numeration, &QCheckBox::clicked, this, &CGCodePage::NumerationClicked);
  connect(increment, &QLineEdit::textEdited, this, &CGCodePage::IncrementChanged);
  connect(number, &QLineEdit::textEdited, this, &CGCodePage::ProgramNumberChanged);
  // The lists show descriptions, while the members keep sequence names. Each item carries its
  // index into m_SequenceNames, which leads back from one to the other.
  auto chosen = [this](QComboBox* combo, std::string* target) {
    const int at = combo->currentIndex();
    if (at < 0) return;
    const int index = combo->itemData(at).toInt();
    if (index >= 0 && index < static_cast<int>(m_SequenceNames.size()))
      *target = m_SequenceNames[index];
  };
  connect(begin, &QComboBox::activated, this, [=, this] { chosen(begin, &m_strProgramBegin); });
  connect(end, &QComboBox::activated, this, [=, this] { chosen(end, &m_strProgramEnd); });
}

std::string CGCodePage::Caption() const {
  return Text(str::kCaptionGCode);
}

void CGCodePage::OnInitDialog() {
  // While this is false, IncrementChanged and ProgramNumberChanged return at once, so the members
  // cannot be changed from a half-filled page.
  initialised_ = false;
  SetUnitLabels(this, MetricDrawing());
  // The job stores the increment but no separate on/off flag: 0 means no block numbers. The check
  // box is derived from it and must be set before Exchange shows the page.
  m_bUseNumeration = m_nIncrement > 0 ? 1 : 0;
  Exchange(false);
  // Forced, because the code system set by LoadGCodePage already equals the machine's name as a
  // rule, and an unforced call would then leave the lists empty.
  RefreshProgramBlocks(true);
  initialised_ = true;
}

// With save true the controls go into the members, otherwise the members go into the controls. The
// result is false when a field could not be exchanged.
bool CGCodePage::Exchange(bool save) {
  common::CDataExchange dx(this, save);
  // The second button of the pair must have the id after the first. A stored value other than 1
  // shows the first button, and the next save then turns it into 0.
  auto radio = [&](int first, int32_t& value) {
    auto* a = qobject_cast<QRadioButton*>(common::FindControl(this, first));
    auto* b = qobject_cast<QRadioButton*>(common::FindControl(this, first + 1));
    if (save)
      value = b->isChecked() ? 1 : 0;
    else
      (value == 1 ? b : a)->setChecked(true);
  };
  radio(203, m_nCoordValues);
  ExchangeInteger(dx, 205, m_nDigits);
  ExchangeCheck(dx, 1136, m_bRedundancy);
  ExchangeCheck(dx, 1135, m_bComments);
  ExchangeCheck(dx, 324, m_bModalCoords);
  ExchangeCheck(dx, 325, m_bSpacing);
  // The choice of units is the pair 219 / 220.
  {
    auto* imperial = qobject_cast<QRadioButton*>(common::FindControl(this, 219));
    auto* metric = qobject_cast<QRadioButton*>(common::FindControl(this, 220));
    if (save)
      m_nUnits = metric->isChecked() ? 1 : 0;
    else
      (m_nUnits == 1 ? metric : imperial)->setChecked(true);
  }
  ExchangeCheck(dx, 346, m_bUseNumeration);
  ExchangeInteger(dx, 347, m_nIncrement);
  ExchangeInteger(dx, 356, m_nProgNumber);
  ExchangeText(dx, 355, m_strProgComments);
  ExchangeCheck(dx, 358, m_bModalGCodes);
  // The increment can be typed only while numbering is on; IncrementChanged relies on this state
  // and ignores a disabled field.
  if (!save) common::FindControl(this, 347)->setEnabled(m_bUseNumeration != 0);
  return !dx.Failed();
}

void CGCodePage::NumerationClicked() {
  // Kept before the exchange, which overwrites the member with the new state of the box.
  const int32_t before = m_bUseNumeration;
  Exchange(true);
  if (m_bUseNumeration == before) return;
  // Switching on starts at 5 and switching off stores 0, the value that means no numbering. The
  // second exchange shows the number and enables or disables its field; the first has already
  // saved the other fields, so their edits are not lost.
  m_nIncrement = m_bUseNumeration ? 5 : 0;
  Exchange(false);
}

void CGCodePage::IncrementChanged() {
  if (!initialised_) return;
  auto* edit = qobject_cast<QLineEdit*>(common::FindControl(this, 347));
  long v = 0;
  if (!edit->isEnabled() || !common::StringToLong(edit->text().trimmed().toStdString(), v)) return;
  // The lower limit is 1 because 0 would mean that numbering is off. Typing 0 gives 1 and 40000
  // gives 32767; a text that is no number leaves the member as it was.
  int32_t fixed = static_cast<int32_t>(std::clamp<long>(v, 1, kMaxIncrement));
  if (fixed != v) edit->setText(QString::number(fixed));
  m_nIncrement = fixed;
}

void CGCodePage::ProgramNumberChanged() {
  if (!initialised_) return;
  auto* edit = qobject_cast<QLineEdit*>(common::FindControl(this, 356));
  long v = 0;
  if (!common::StringToLong(edit->text().trimmed().toStdString(), v)) return;
  // The program number is stored in 16 bits.
  const int32_t fixed = static_cast<int32_t>(std::clamp<long>(v, 0, kMaxIncrement));
  // The text is replaced only when the limit changed the number, which leaves the cursor alone
  // during normal typing. Unlike the increment, 0 is allowed here.
  if (fixed != v) edit->setText(QString::number(fixed));
  m_nProgNumber = fixed;
}

// Two names are tracked: m_strCodeSystem is the system whose sequences are listed, m_strChoicesFor
// the machine the chosen blocks belong to. Without a machine page, a forced call lists the system
// found at loading.
void CGCodePage::RefreshProgramBlocks(bool forced) {
  if (m_pMachinePage) {
    const std::string machine = m_pMachinePage->m_strMachine;
    if (!forced && com::EqualsNoCase(machine, m_strCodeSystem)) return;
    // The chosen blocks belong to the machine they were chosen for.
    if (!com::EqualsNoCase(machine, m_strChoicesFor)) {
      // Going from machine A to B and back to A does not bring the first choices back: they are
      // cleared on reaching B, and those made for B on returning to A.
      m_strProgramBegin.clear();
      m_strProgramEnd.clear();
      m_strChoicesFor = machine;
    }
    m_strCodeSystem = machine;
  } else if (!forced) {
    return;
  }
  auto* begin = qobject_cast<QComboBox*>(common::FindControl(this, 393));
  auto* end = qobject_cast<QComboBox*>(common::FindControl(this, 394));
  begin->clear();
  end->clear();
  // The item data are indices into this vector, so it is emptied together with both lists. If the
  // system cannot be opened, the lists stay empty but the chosen names are kept for saving.
  m_SequenceNames.clear();
  CGCodeSystem* system = OpenCodeSystem(m_strCodeSystem);
  if (!system) return;
  QString beginText, endText;
  try {
    gcGetSequencesOfType(system, 1, m_SequenceNames);
    for (size_t i = 0; i < m_SequenceNames.size(); ++i) {
      const std::string& name = m_SequenceNames[i];
      const std::string type = gcGetSequenceType(system, name);
      const QString description = QString::fromStdString(gcGetSequenceDescription(system, name));
      if (com::EqualsNoCase(type, "Program Begin")) {
        begin->addItem(description, static_cast<int>(i));
        // The stored name is compared without regard to case, and its description is remembered to
        // select the item after the loop.
        if (com::EqualsNoCase(name, m_strProgramBegin)) beginText = description;
      } else if (com::EqualsNoCase(type, "Program End")) {
        end->addItem(description, static_cast<int>(i));
        if (com::EqualsNoCase(name, m_strProgramEnd)) endText = description;
      }
    }
  } catch (const std::exception& e) {
    // The lists hold what the code system could give; none is chosen when it gave none.
    ReportFailure("The sequences of the code system \"" + m_strCodeSystem + "\" could not be read", e);
  }
  // A stored name that is not in the list leaves the list without a selection. The member keeps
  // the name until the user picks another entry.
  begin->setCurrentIndex(beginText.isEmpty() ? -1 : begin->findText(beginText, Qt::MatchExactly));
  end->setCurrentIndex(endText.isEmpty() ? -1 : end->findText(endText, Qt::MatchExactly));
  // This stands after the catch block so that the system is also released when reading its
  // sequences failed.
  gcGCodeSystemRelease(system);
}

bool CGCodePage::OnSetActive() {
  // Picks up a machine changed on the Machine page since the last visit; with the same machine the
  // lists stay as they are.
  RefreshProgramBlocks(false);
  return true;
}

bool CGCodePage::OnKillActive() {
  return Exchange(true);
}
bool CGCodePage::OnWizardFinish() {
  return Exchange(true);
}

// Fills members, not controls, so it has to run before OnInitDialog shows them.
bool LoadGCodePage(const StorePtr& store, CGCodePage* page, CMachinePage* machine) {
  if (auto unit = JobStoreGetGCodeUnit(store)) {
    com::Variant v;
    for (int i = 0; i < 9; ++i) {
      GetGCodeUnitProperty(unit, kIntegerKeys[i], v);
      *IntegerMember(page, i) = Low16(v);
    }
    GetGCodeUnitProperty(unit, "CAM_GProgComments", v);
    page->m_strProgComments = TextOf(v);
    GetGCodeUnitProperty(unit, "CAM_GCodeGCodes", v);
    page->m_bModalGCodes = Low16(v);
    GetGCodeUnitProperty(unit, "CAM_SeqProgramBegin", v);
    page->m_strProgramBegin = TextOf(v);
    GetGCodeUnitProperty(unit, "CAM_SeqProgramEnd", v);
    page->m_strProgramEnd = TextOf(v);
  } else {
    // A job without its unit yet gets what a new unit starts with in this drawing.
    for (const auto& [key, value] : camprops::GCodeUnitDefaults(GetStoreUnitsSystem())) {
      // The defaults come as pairs of key and value, so each is matched by name; keys the page
      // does not use are passed over.
      for (int i = 0; i < 9; ++i)
        if (key == kIntegerKeys[i]) *IntegerMember(page, i) = Low16(value);
      if (key == "CAM_GCodeGCodes") page->m_bModalGCodes = Low16(value);
      if (key == "CAM_GProgComments") page->m_strProgComments = TextOf(value);
      if (key == "CAM_SeqProgramBegin") page->m_strProgramBegin = TextOf(value);
      if (key == "CAM_SeqProgramEnd") page->m_strProgramEnd = TextOf(value);
    }
  }
  page->m_nIncrement = Clamp16(page->m_nIncrement);
  page->m_nProgNumber = Clamp16(page->m_nProgNumber);
  page->m_pMachinePage = machine;
  com::Variant control;
  GetStoreProperty(store, "CAM_CNCControl", control);
  page->m_strChoicesFor = TextOf(control);
  // When the machine page already names another machine than the stored control, the two names
  // differ, and the forced refresh in OnInitDialog clears the loaded block choices.
  page->m_strCodeSystem = machine ? machine->m_strMachine : page->m_strChoicesFor;
  return true;
}

bool SaveGCodePage(const StorePtr& store, CGCodePage* page) {
  auto unit = JobStoreGetGCodeUnit(store);
  // Without a unit nothing is written, and this still counts as success.
  if (!unit) return true;
  auto i16 = [](int32_t v) { return com::Variant(static_cast<int16_t>(v)); };
  for (int i = 0; i < 9; ++i) {
    int32_t value = *IntegerMember(page, i);
    if (i == 5 || i == 6) value = page->m_nCoordValues;
    // Clamped again because Exchange takes the typed numbers straight into the members, past the
    // handlers. The cast to 16 bits would otherwise change the value.
    if (i == 7 || i == 8) value = Clamp16(value);
    SetGCodeUnitProperty(unit, kIntegerKeys[i], i16(value), i == 0);
  }
  SetGCodeUnitProperty(unit, "CAM_GProgComments", com::Variant(page->m_strProgComments), false);
  SetGCodeUnitProperty(unit, "CAM_GCodeGCodes", i16(page->m_bModalGCodes), false);
  SetGCodeUnitProperty(unit, "CAM_SeqProgramBegin", com::Variant(page->m_strProgramBegin), false);
  SetGCodeUnitProperty(unit, "CAM_SeqProgramEnd", com::Variant(page->m_strProgramEnd), false);
  return true;
}

}  // namespace opdialogs
