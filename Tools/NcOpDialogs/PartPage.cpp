// The Part page.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "Application.h"
#include "CAMProps.h"
#include "Controls.h"
#include "Glossary.h"
#include "HostGeometry.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"
#include "SetupPages.h"
#include "TryConvert.h"

namespace opdialogs {

namespace {

struct PartKeyD {
  const char* key;
  double CPartPage::*member;
};
const PartKeyD kReferenceKeys[] = {
    {"CAM_X0", &CPartPage::m_dX0},        {"CAM_Y0", &CPartPage::m_dY0},
    {"CAM_Z0", &CPartPage::m_dZ0},        {"CAM_CNC_X0", &CPartPage::m_dCncX0},
    {"CAM_CNC_Y0", &CPartPage::m_dCncY0}, {"CAM_CNC_Z0", &CPartPage::m_dCncZ0},
};
const PartKeyD kBlankKeys[] = {
    {"CAM_PartBlankBodyX0", &CPartPage::m_dBlankX0},
    {"CAM_PartBlankBodyY0", &CPartPage::m_dBlankY0},
    {"CAM_PartBlankBodyZ0", &CPartPage::m_dBlankZ0},
    {"CAM_PartBlankBodyLength", &CPartPage::m_dBlankLength},
    {"CAM_PartBlankBodyWidth", &CPartPage::m_dBlankWidth},
    {"CAM_PartBlankBodyHeight", &CPartPage::m_dBlankHeight},
};
// The edits of the reference points and of the blank, in the order of the two tables.
const int kReferenceEdits[] = {211, 212, 213, 219, 220, 222};
const int kBlankEdits[] = {223, 224, 225, 226, 227, 228};

double AsDouble(const com::Variant& v, double fallback = 0) {
  try {
    if (v.IsEmpty()) return fallback;
    const double d = v.ToDouble();
    return std::isfinite(d) ? d : fallback;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // A stored value that is no number shows as the fallback, for the user to set.
    return fallback;
  }
}

int32_t AsInt(const com::Variant& v) {
  try {
    return v.IsEmpty() ? 0 : v.ToI4();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // As above: the field shows 0 for the user to set.
    return 0;
  }
}

std::string AsText(const com::Variant& v) {
  try {
    return v.IsEmpty() ? std::string() : v.ToString();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // As above: the field shows empty.
    return {};
  }
}

double ToRockwell(double brinell) {
  double rockwell = 0;
  ConvertHardnessScale(brinell, rockwell);
  return rockwell;
}

double ToBrinell(double rockwell) {
  double brinell = 0;
  ConvertHardnessScale(brinell, rockwell);
  return brinell;
}

common::CGlossary& Glossary() {
  static common::CGlossary glossary;
  return glossary;
}

// The user's name of a material key, the key itself when the glossary has none.
std::string MaterialName(const std::string& key) {
  const std::string name = Glossary().GetStockMatDT(key);
  return name.empty() ? key : name;
}

std::string MaterialKey(const std::string& name) {
  const std::string key = Glossary().GetInternalStockMatDT(name);
  return key.empty() ? name : key;
}

}  // namespace

CPartPage::CPartPage(QWidget* parent) : CSetupPage(parent) {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(MakeLabel(this, 232, "Part Options"), row++, 0, 1, 4);
  grid->addWidget(MakeLabel(this, 229, "Part &Name :"), row, 0);
  grid->addWidget(MakeEdit(this, 221), row++, 1, 1, 3);
  grid->addWidget(MakeLabel(this, 230, "Ma&terial :"), row, 0);
  auto* material = MakeCombo(this, 218);
  grid->addWidget(material, row++, 1, 1, 3);
  grid->addWidget(MakeLabel(this, 231, "&Hardness :"), row, 0);
  grid->addWidget(MakeEdit(this, 210), row, 1);
  auto* scale = MakeCombo(this, 342);
  scale->addItem(QString::fromStdString(Text(str::kBrinell)));
  scale->addItem(QString::fromStdString(Text(str::kRockwell)));
  grid->addWidget(scale, row++, 2);
  auto xyz = [&](const char* label, const int* ids, int labelId) {
    grid->addWidget(MakeLabel(this, labelId, label), row, 0);
    for (int i = 0; i < 3; ++i) grid->addWidget(MakeEdit(this, ids[i]), row, 1 + i);
    ++row;
  };
  xyz("Drawing Reference :", kReferenceEdits, 233);
  xyz("CNC Reference :", kReferenceEdits + 3, 234);
  xyz("Blank Origin :", kBlankEdits, 235);
  grid->addWidget(MakeLabel(this, 236, "&Length :"), row, 0);
  grid->addWidget(MakeEdit(this, 226), row, 1);
  grid->addWidget(MakeUnitLabel(this, 237, false), row++, 2);
  grid->addWidget(MakeLabel(this, 368, "&Width :"), row, 0);
  grid->addWidget(MakeEdit(this, 227), row, 1);
  grid->addWidget(MakeUnitLabel(this, 238, false), row++, 2);
  grid->addWidget(MakeLabel(this, 369, "Heigh&t :"), row, 0);
  grid->addWidget(MakeEdit(this, 228), row, 1);
  grid->addWidget(MakeUnitLabel(this, 380, false), row++, 2);
  for (int id : {316}) {
    auto* c = MakeCombo(this, id);
    c->hide();
    c->setEnabled(false);
  }
  for (auto [id, text] : {std::pair{317, "New..."},
                          {318, "Delete"},
                          {319, "P&oint"},
                          {320, "&Extents"},
                          {321, "&3D"}}) {
    auto* b = MakeButton(this, id, text);
    b->hide();
    b->setEnabled(false);
  }
  grid->setRowStretch(row, 1);
  connect(material, &QComboBox::activated, this, &CPartPage::MaterialChosen);
  connect(scale, &QComboBox::activated, this, &CPartPage::ScaleChanged);
}

std::string CPartPage::Caption() const {
  return Text(str::kCaptionPart);
}

bool CPartPage::LoadFromPart(const PartPtr& part, CGeneralPage* general) {
  m_pGeneralPage = general;
  com::Variant v;
  GetStoreProperty(CreateJobStore(), "CAM_CNCControlKind", v);
  m_nControlKind = AsInt(v);
  Entry entry{part, false};
  PartPtr p = part;
  if (!p) {
    // A new part: read from a probe whose graphic goes at once; the part itself is made
    // when the sheet is finished, inside its undo record.
    p = CreatePartObject();
    if (!p) return false;
    entry.isNew = true;
  }
  m_Parts.push_back(entry);
  GetPartProperty(p, "CAM_PartName", v);
  m_strPartName = AsText(v);
  GetPartProperty(p, "CAM_Material", v);
  m_strMaterial = AsText(v);
  GetPartProperty(p, "CAM_Hardness", v);
  m_dHardness = AsDouble(v);
  for (const auto& k : kReferenceKeys) {
    GetPartProperty(p, k.key, v);
    this->*k.member = AsDouble(v);
  }
  GetPartProperty(p, "CAM_PartBlankBodyType", v);
  m_nBlankType = AsInt(v);
  // A new part that says nothing of its blank starts with a unit cube below the origin.
  const double newBlank[] = {0, 0, 0, 1, 1, -1};
  for (size_t i = 0; i < std::size(kBlankKeys); ++i) {
    GetPartProperty(p, kBlankKeys[i].key, v);
    this->*kBlankKeys[i].member = entry.isNew && v.IsEmpty() ? newBlank[i] : AsDouble(v);
  }
  GetPartProperty(p, "CAM_PartBlankBodyProfile", v);
  m_nBlankProfile = AsInt(v);
  if (entry.isNew) DropScratchGraphic(p->GetGraphic());
  // The hardness shown starts from the part's own (in the scale shown).
  m_dShownHardness =
      m_strHardnessScale == Text(str::kBrinell) ? m_dHardness : ToRockwell(m_dHardness);
  return true;
}

namespace {

// The extents of the parts' outlines the active drawing shows, empty without one: the
// lights the palette places round the drawing and the job's own objects are no outline.
host::Box3 ShownExtents() {
  host::Box3 box;
  const auto d = host::Application::Instance()->ActiveDrawing();
  if (!d) return box;
  for (const auto& g : d->Graphics().Live()) {
    if (!g->Visible() || g->TypeName() == "WFLight" || g->RegenMethod().rfind("CAM.", 0) == 0) continue;
    box.AddBox(g->BoundingBox());
  }
  return box;
}

}  // namespace

// Without a size of its own a new part's stock is proposed round what the drawing shows:
// a milling stock over the outlines' extents (its height kept), a lathe bar round the
// profile, turned about the drawing's X axis, with a stock allowance on the diameter and
// on the face (the bar's far end is held, and is no stock to turn down to the axis). An empty drawing keeps the fixed size of the drawing's units.
void CPartPage::ProposeBlank() {
  const bool metric = MetricDrawing();
  // Material left to turn off the diameter (on the radius) and off the face: more than the
  // semi-finish allowance a turning insert proposes (a tenth of its 12.7 mm or 1/2" edge),
  // so that on the largest diameter a rough pass, no deeper than the insert's depth per
  // pass, comes before the semi-finish and finish passes, and none of them runs in air.
  // The turning command holds its proposed allowances within it.
  const double allowance = camprops::ProposedBarAllowance(metric);
  if (metric) {
    m_dBlankX0 = m_dBlankY0 = m_dBlankZ0 = 0;
    m_dBlankLength = 200;
    m_dBlankWidth = 100;
    m_dBlankHeight = -20;
  }
  const host::Box3 box = ShownExtents();
  if (!box.IsEmpty() && box.max.x > box.min.x && box.max.y > box.min.y) {
    if (m_nControlKind == 1) {
      const double radius = std::max(std::fabs(box.min.y), std::fabs(box.max.y));
      m_dBlankX0 = box.min.x;
      m_dBlankY0 = 0;
      m_dBlankZ0 = 0;
      m_dBlankLength = box.max.x - box.min.x + allowance;
      m_dBlankWidth = 2 * (radius + allowance);
    } else {
      m_dBlankX0 = box.min.x;
      m_dBlankY0 = box.min.y;
      m_dBlankZ0 = box.max.z;
      m_dBlankLength = box.max.x - box.min.x;
      m_dBlankWidth = box.max.y - box.min.y;
    }
  }
  proposedBlank_ = {m_dBlankX0, m_dBlankY0, m_dBlankZ0, m_dBlankLength, m_dBlankWidth, m_dBlankHeight};
}

bool CPartPage::HoldsProposedBlank() const {
  return !proposedBlank_.empty() &&
         proposedBlank_ == std::vector<double>{m_dBlankX0, m_dBlankY0, m_dBlankZ0, m_dBlankLength,
                                               m_dBlankWidth, m_dBlankHeight};
}

void CPartPage::OnInitDialog() {
  const bool metric = MetricDrawing();
  const bool fresh = !m_Parts.empty() && m_Parts.front().isNew;
  if (fresh) ProposeBlank();
  SetUnitLabels(this, metric);
  const bool enable[3][6] = {{true, true, true, true, true, true},
                             {false, false, false, false, false, true},
                             {false, false, false, false, false, false}};
  if (m_nBlankType >= 0 && m_nBlankType <= 2)
    for (int i = 0; i < 6; ++i)
      common::FindControl(this, kBlankEdits[i])->setEnabled(enable[m_nBlankType][i]);

  m_Materials.clear();
  com::Variant names, minHB, maxHB, defHB;
  const int32_t count = JobStoreGetPartMaterialsList(CreateJobStore(), names, minHB, maxHB, defHB);
  try {
    for (int32_t i = 0; i < count; ++i) {
      MaterialHardness m;
      m.key = names.ArrayRef().at(i).ToString();
      m.min = AsDouble(minHB.ArrayRef().at(i));
      m.max = AsDouble(maxHB.ArrayRef().at(i));
      m.def = AsDouble(defHB.ArrayRef().at(i));
      m_Materials.push_back(m);
    }
  } catch (const std::exception& e) {
    // The part keeps its own material; the list offers none from the table.
    m_Materials.clear();
    ReportFailure("The material table could not be read", e);
  }
  const bool brinell = m_strHardnessScale == Text(str::kBrinell);
  for (const auto& m : m_Materials) {
    if (m.key != m_strMaterial) continue;
    // A part without a hardness, or one outside the material's range, takes the default.
    const bool unset = m_dShownHardness == 0;
    if (brinell || (m.min == 0 && m.max == 0)) {
      m_dMinHardness = m.min;
      m_dMaxHardness = m.max;
      if (unset || m_dShownHardness < m_dMinHardness || m_dShownHardness > m_dMaxHardness)
        m_dShownHardness = m.def;
      m_dHardness = m_dShownHardness;
    } else {
      m_dMinHardness = ToRockwell(m.min);
      m_dMaxHardness = ToRockwell(m.max);
      if (unset || m_dShownHardness < m_dMinHardness || m_dShownHardness > m_dMaxHardness)
        m_dShownHardness = ToRockwell(m.def);
      m_dHardness = ToBrinell(m_dShownHardness);
    }
    break;
  }
  auto* combo = qobject_cast<QComboBox*>(common::FindControl(this, 218));
  combo->clear();
  for (const auto& m : m_Materials) combo->addItem(QString::fromStdString(MaterialName(m.key)));
  const int at =
      combo->findText(QString::fromStdString(MaterialName(m_strMaterial)), Qt::MatchExactly);
  combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
  // A part whose material is not in the list (a new one has none) shows the material the
  // box offers with that material's hardness and range, never a hardness of 0 that the
  // range then refuses.
  if (at < 0 && combo->currentIndex() >= 0) {
    MaterialChosen();
    return;
  }
  Exchange(false);
}

void CPartPage::ApplyKind() {
  const bool lathe = m_nControlKind == 1;
  common::SetControlText(common::FindControl(this, 368),
                         QString::fromStdString(Text(lathe ? 57481 : 57480)));
  for (int id : {369, 228, 380}) common::FindControl(this, id)->setVisible(!lathe);
}

void CPartPage::EnableHardness() {
  const bool on = m_dMinHardness != 0 || m_dMaxHardness != 0;
  common::FindControl(this, 210)->setEnabled(on);
  common::FindControl(this, 342)->setEnabled(on);
}

bool CPartPage::Exchange(bool save) {
  hardnessFailed_ = false;
  common::CDataExchange dx(this, save);
  ExchangeText(dx, 221, m_strPartName);
  auto* combo = qobject_cast<QComboBox*>(common::FindControl(this, 218));
  if (save) {
    if (combo->currentIndex() >= 0) m_strMaterial = MaterialKey(combo->currentText().toStdString());
  } else {
    const int at =
        combo->findText(QString::fromStdString(MaterialName(m_strMaterial)), Qt::MatchExactly);
    if (at >= 0) combo->setCurrentIndex(at);
  }
  ExchangeNumber(dx, 210, m_dShownHardness);
  if (save && !dx.Failed()) {
    auto* edit = common::FindControl(this, 210);
    if (edit->isEnabled() &&
        (m_dShownHardness < m_dMinHardness || m_dShownHardness > m_dMaxHardness)) {
      ShowMessage(FormatResString(str::kHardnessRange, m_dMinHardness, m_dMaxHardness));
      hardnessFailed_ = true;
      edit->setFocus();
      return false;
    }
    m_dHardness =
        m_strHardnessScale == Text(str::kBrinell) ? m_dShownHardness : ToBrinell(m_dShownHardness);
  }
  // A reference or a stock no machine can reach, or a field left without a number, is
  // refused where it is typed.
  for (size_t i = 0; i < 6; ++i)
    ExchangeBoundedNumber(dx, kReferenceEdits[i], this->*kReferenceKeys[i].member, -kLargestLength,
                          kLargestLength);
  for (size_t i = 0; i < 6; ++i)
    ExchangeBoundedNumber(dx, kBlankEdits[i], this->*kBlankKeys[i].member, -kLargestLength,
                          kLargestLength);
  auto* scale = qobject_cast<QComboBox*>(common::FindControl(this, 342));
  if (save)
    m_strHardnessScale = scale->currentText().toStdString();
  else
    scale->setCurrentIndex(
        scale->findText(QString::fromStdString(m_strHardnessScale), Qt::MatchExactly));
  if (!save) {
    EnableHardness();
    ApplyKind();
  }
  return !dx.Failed();
}

void CPartPage::MaterialChosen() {
  const std::string scaleBefore = m_strHardnessScale;
  auto* combo = qobject_cast<QComboBox*>(common::FindControl(this, 218));
  if (combo->currentIndex() >= 0) m_strMaterial = MaterialKey(combo->currentText().toStdString());
  for (const auto& m : m_Materials) {
    if (m.key != m_strMaterial) continue;
    if (scaleBefore == Text(str::kBrinell) || (m.min == 0 && m.max == 0)) {
      m_dMinHardness = m.min;
      m_dMaxHardness = m.max;
      m_dShownHardness = m.def;
    } else {
      m_dMinHardness = ToRockwell(m.min);
      m_dMaxHardness = ToRockwell(m.max);
      m_dShownHardness = ToRockwell(m.def);
    }
    break;
  }
  Exchange(false);
}

void CPartPage::ScaleChanged() {
  auto* scale = qobject_cast<QComboBox*>(common::FindControl(this, 342));
  const std::string wanted = scale->currentText().toStdString();
  if (wanted == m_strHardnessScale) return;
  common::CDataExchange dx(this, 1);
  ExchangeNumber(dx, 210, m_dShownHardness);
  if (wanted == Text(str::kBrinell) || (m_dMinHardness == 0 && m_dMaxHardness == 0)) {
    m_dShownHardness = ToBrinell(m_dShownHardness);
    m_dMinHardness = ToBrinell(m_dMinHardness);
    m_dMaxHardness = ToBrinell(m_dMaxHardness);
    m_dHardness = m_dShownHardness;
  } else {
    m_dHardness = m_dShownHardness;
    m_dShownHardness = ToRockwell(m_dShownHardness);
    m_dMinHardness = ToRockwell(m_dMinHardness);
    m_dMaxHardness = ToRockwell(m_dMaxHardness);
  }
  m_strHardnessScale = wanted;
  Exchange(false);
}

bool CPartPage::OnSetActive() {
  if (m_pGeneralPage && m_pGeneralPage->m_nJobKind != m_nControlKind) {
    Exchange(true);
    m_nControlKind = m_pGeneralPage->m_nJobKind;
    // A stock the user has not changed follows the job kind: a bar for a lathe job.
    if (HoldsProposedBlank()) ProposeBlank();
    Exchange(false);
  }
  return true;
}

bool CPartPage::OnKillActive() {
  return Exchange(true);
}
bool CPartPage::OnWizardFinish() {
  return Exchange(true);
}

bool CPartPage::SaveToPart(const PartPtr& part) {
  SetPartProperty(part, "CAM_PartName", com::Variant(m_strPartName), true);
  SetPartProperty(part, "CAM_Material", com::Variant(m_strMaterial), false);
  SetPartProperty(part, "CAM_Hardness", com::Variant(m_dHardness), false);
  for (const auto& k : kReferenceKeys)
    SetPartProperty(part, k.key, com::Variant(this->*k.member), false);
  SetPartProperty(part, "CAM_PartBlankBodyType", com::Variant(m_nBlankType), false);
  bool blankChanged = false;
  for (const auto& k : kBlankKeys) {
    com::Variant v;
    GetPartProperty(part, k.key, v);
    // A missing key reads as the 0 the page loaded for it; a value that is no number
    // differs from any the page holds.
    const double stored = v.IsEmpty() ? 0.0 : AsDouble(v, std::nan(""));
    if (stored != this->*k.member) {
      SetPartProperty(part, k.key, com::Variant(this->*k.member), false);
      blankChanged = true;
    }
  }
  SetPartProperty(part, "CAM_PartBlankBodyProfile", com::Variant(m_nBlankProfile), false);
  if (blankChanged) {
    auto store = CreateJobStore();
    com::Variant on;
    GetStoreProperty(store, "CAM_Create3DModel", on);
    bool create = false;
    try {
      create = !on.IsEmpty() && on.ToBool();
    } catch (const com::ComError& e) {
      if (!IsConversionFailure(e)) throw;
      // The part's solid is not rebuilt; the user learns why it still has its old blank.
      ReportFailure("The job's \"CAM_Create3DModel\" could not be read", e);
    }
    if (create) {
      // Off and on again makes the store build the part's solid anew, inside the record
      // the sheet holds open.
      SetStoreProperty(store, "CAM_Create3DModel", com::Variant(false), false);
      SetStoreProperty(store, "CAM_Create3DModel", com::Variant(true), false);
    } else {
      // Without solids the part's flat blank outline is built anew the same way; left as
      // it was (a new part's is all at the origin), the lathe commands and engines, which
      // read the outline, found no blank round the drawn profile.
      SetStoreProperty(store, "CAM_Create3DModel", com::Variant(false), false);
    }
  }
  return true;
}

bool CPartPage::SaveParts(const StorePtr& store) {
  for (auto& e : m_Parts) {
    if (e.isNew) {
      // Inserted before its keys are written, so that undo takes the whole part away.
      e.part = JobStoreInsertPart(store, CreatePartObject());
      if (!e.part) {
        WriteFailures::Add("Job", "part");
        continue;
      }
    }
    SaveToPart(e.part);
    // The palette lists the new part at once (its parts box no longer offers the setup).
    NotifyPartAdded(nullptr, e.isNew, e.part);
  }
  m_Parts.clear();
  return true;
}

void CPartPage::ReleaseParts() {
  m_Parts.clear();
}

}  // namespace opdialogs
