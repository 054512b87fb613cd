// The General and 3D Modeling pages.
#include "SetupPages.h"

#include <optional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>

#include "AsciiText.h"
#include "Controls.h"
#include "HostHelpers.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"
#include "SetupSheet.h"
#include "TryConvert.h"

namespace opdialogs {

namespace {

// Puts a text into a read-only rich edit with the unit name in bold where "%s" stood.
void SetUnitsText(QTextEdit* edit, const std::string& format, const std::string& name) {
  const std::string text = lingo::Format(format, name);
  edit->setPlainText(QString::fromStdString(text));
  const auto at = format.find("%s");
  if (at != std::string::npos) {
    QTextCursor c(edit->document());
    // QTextCursor counts UTF-16 units while find returned a byte offset, so the prefix is
    // converted before it is measured. With the format "Größe %s" the "%s" stands at byte 8, but
    // the bold run has to start at position 6.
    c.setPosition(static_cast<int>(QString::fromStdString(format.substr(0, at)).size()));
    c.setPosition(c.position() + static_cast<int>(QString::fromStdString(name).size()),
                  QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
  }
  // A fresh cursor without a selection becomes the edit's own, placed behind the last character.
  // The bold run was made through a separate cursor and so does not show as selected text.
  QTextCursor end(edit->document());
  end.movePosition(QTextCursor::End);
  edit->setTextCursor(end);
}

// Makes a text field that looks like a label: no frame, and the button colour as its background.
// The id matters, because OnInitDialog finds the field by it to fill in the text.
QTextEdit* RichLine(QWidget* page, int id) {
  auto* e = new QTextEdit(page);
  common::SetControlId(e, id);
  e->setReadOnly(true);
  e->setFrameShape(QFrame::NoFrame);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  e->setPalette(pal);
  return e;
}

}  // namespace

// ---------------------------------------------------------------- General

CGeneralPage::CGeneralPage(QWidget* parent) : CSetupPage(parent) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(MakeLabel(this, 232, "General Options"), 0, 0, 1, 3);
  auto* mill = MakeRadio(this, 365, "Mill/Drill/Tap");
  auto* lathe = MakeRadio(this, 366, "Lathe");
  // The button ids are the values of m_nJobKind themselves, 0 for milling and 1 for the lathe, so
  // Exchange can copy checkedId straight into the member.
  kind_ = new QButtonGroup(this);
  kind_->addButton(mill, 0);
  kind_->addButton(lathe, 1);
  grid->addWidget(MakeLabel(this, 367, "Job kind :"), 1, 0);
  grid->addWidget(mill, 1, 1);
  grid->addWidget(lathe, 1, 2);
  grid->addWidget(RichLine(this, 328), 2, 0, 1, 3);
  grid->addWidget(RichLine(this, 329), 3, 0, 1, 3);
  grid->addWidget(MakeLabel(this, 330, "Lengths :"), 4, 0);
  grid->addWidget(MakeUnitLabel(this, 331, false), 4, 1);
  grid->addWidget(MakeLabel(this, 332, "Feeds :"), 5, 0);
  grid->addWidget(MakeUnitLabel(this, 333, true), 5, 1);
  auto* units = MakeButton(this, 315, "Run Drawing &Units Setup ...");
  grid->addWidget(units, 6, 0, 1, 3);
  // The units cannot change while the sheet is up. Ending it with kSheetUnits returns control to
  // the setup command, which runs the host's units command and shows the sheet again.
  connect(units, &QPushButton::clicked, this, [this] {
    if (Sheet()) Sheet()->EndSheet(kSheetUnits);
  });
}

std::string CGeneralPage::Caption() const {
  return Text(str::kCaptionGeneral);
}

// The units are asked for at each showing, because the user may have changed them since the last
// one.
void CGeneralPage::OnInitDialog() {
  const bool metric = MetricDrawing();
  const std::string name = Text(metric ? str::kMetric : str::kEnglish);
  SetUnitsText(qobject_cast<QTextEdit*>(common::FindControl(this, 328)), Text(str::kUnitsLine),
               name);
  SetUnitsText(qobject_cast<QTextEdit*>(common::FindControl(this, 329)), Text(str::kUnitsText),
               name);
  SetUnitLabels(this, metric);
  Exchange(false);
}

void CGeneralPage::Exchange(bool save) {
  if (save) {
    // checkedId is -1 when neither button is checked; the member then keeps its value.
    if (kind_->checkedId() >= 0) m_nJobKind = kind_->checkedId();
  } else if (auto* b = kind_->button(m_nJobKind == 1 ? 1 : 0)) {
    // Only 1 selects the lathe. Any other kind shows as milling, so a member of 2 checks button 0
    // and becomes 0 at the next save.
    b->setChecked(true);
  }
}

// The choice is taken on leaving too, not just on Finish, so that the member is current when
// another page of the wizard reads it.
bool CGeneralPage::OnKillActive() {
  Exchange(true);
  return true;
}

bool CGeneralPage::OnWizardFinish() {
  Exchange(true);
  return true;
}

// ---------------------------------------------------------------- 3D Modeling

const std::vector<RenderEngine>& RenderEngines() {
  // The render types the host window draws: hidden lines alone, and the shaded type.
  static const std::vector<RenderEngine> engines = {
      {"Hidden Line", {"Hidden Line"}},
      {"OpenGL", {"Flat", "Gouraud", "Wireframe", "Hidden Line"}},
  };
  // The list is built once, and the reference stays valid after the call. These names are also
  // what the job stores, and they are compared exactly: a job holding an engine name that is not
  // listed here shows no type and an empty mode list.
  return engines;
}

C3DModelPage::C3DModelPage(QWidget* parent)
    : CSetupPage(parent),
      m_strRenderType(Text(str::kHiddenLine)),
      m_strRenderMode(Text(str::kHiddenLine)) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(MakeLabel(this, 232, "3D Modeling Options"), 0, 0, 1, 2);
  grid->addWidget(MakeCheck(this, 226, "Create &3D Model For The Part"), 1, 0, 1, 2);
  // The box is hidden and disabled but still created, since Exchange carries m_bAddLights through
  // control 229.
  auto* lights = MakeCheck(this, 229, "Add &Light Sources");
  lights->hide();
  lights->setEnabled(false);
  grid->addWidget(lights, 2, 0, 1, 2);
  grid->addWidget(MakeLabel(this, 360, "Rendering &Type :"), 3, 0);
  auto* type = MakeCombo(this, 230);
  grid->addWidget(type, 3, 1);
  grid->addWidget(MakeLabel(this, 361, "Rendering &Mode :"), 4, 0);
  grid->addWidget(MakeCombo(this, 231), 4, 1);
  grid->addWidget(MakeLabel(this, 362, "Material &Category :"), 5, 0);
  auto* category = MakeCombo(this, 227);
  grid->addWidget(category, 5, 1);
  grid->addWidget(MakeLabel(this, 363, "&Material :"), 6, 0);
  grid->addWidget(MakeCombo(this, 228), 6, 1);
  grid->setRowStretch(7, 1);
  // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling the
  // lists does not run this. Exchange has to come first: FillRenderModes reads m_strRenderType,
  // which would otherwise still name the previous type.
  connect(type, &QComboBox::activated, this, [this] {
    Exchange(true);
    FillRenderModes();
  });
  // No Exchange is needed here, because FillMaterials reads the category from the combo itself.
  connect(category, &QComboBox::activated, this, [this] { FillMaterials(true); });
}

std::string C3DModelPage::Caption() const {
  return Text(str::kCaption3DModel);
}

// Order matters: the materials depend on the selected category and the modes on m_strRenderType,
// and the closing Exchange can select a type and a mode only in lists that are already filled.
void C3DModelPage::OnInitDialog() {
  SetUnitLabels(this, MetricDrawing());
  auto* categories = qobject_cast<QComboBox*>(common::FindControl(this, 227));
  auto* materials = qobject_cast<QComboBox*>(common::FindControl(this, 228));
  categories->clear();
  materials->clear();
  common::StringArray names;
  common::AppGetCategories(&names);
  for (const auto& n : names) categories->addItem(QString::fromStdString(n));
  // A category that is not listed is replaced by the first one, in the member as well. When no
  // categories are available, the member keeps its name and the material list stays empty.
  int at = categories->findText(QString::fromStdString(m_strCategory), Qt::MatchExactly);
  if (at < 0 && categories->count() > 0) {
    m_strCategory = categories->itemText(0).toStdString();
    at = 0;
  }
  categories->setCurrentIndex(at);
  if (at >= 0) FillMaterials(false);
  auto* types = qobject_cast<QComboBox*>(common::FindControl(this, 230));
  types->clear();
  for (const auto& e : RenderEngines()) types->addItem(QString::fromStdString(e.name));
  FillRenderModes();
  Exchange(false);
}

// With prefix set, as after a change of category, a material that merely begins with the current
// name is accepted: "Steel" would find "Steel Polished". Without it the whole name must match. If
// nothing matches, the first entry is selected. m_strMaterial is left alone, so going back to the
// former category finds the old material again, unless an Exchange has saved in between.
void C3DModelPage::FillMaterials(bool prefix) {
  auto* categories = qobject_cast<QComboBox*>(common::FindControl(this, 227));
  auto* materials = qobject_cast<QComboBox*>(common::FindControl(this, 228));
  materials->clear();
  common::StringArray names;
  common::CategoryGetMaterials(categories->currentText().toStdString(), &names);
  for (const auto& n : names) materials->addItem(QString::fromStdString(n));
  int at = materials->findText(QString::fromStdString(m_strMaterial),
                               prefix ? Qt::MatchStartsWith : Qt::MatchExactly);
  materials->setCurrentIndex(at >= 0 ? at : (materials->count() > 0 ? 0 : -1));
}

void C3DModelPage::FillRenderModes() {
  auto* modes = qobject_cast<QComboBox*>(common::FindControl(this, 231));
  modes->clear();
  for (const auto& e : RenderEngines()) {
    if (e.name != m_strRenderType) continue;
    for (const auto& m : e.modes) modes->addItem(QString::fromStdString(m));
    // A single mode leaves nothing to choose: "Hidden Line" disables the combo, while "OpenGL"
    // enables it with four entries.
    modes->setEnabled(e.modes.size() != 1);
    break;
  }
  // The first mode is only a starting point. At a showing of the page, the Exchange that follows
  // replaces it with the stored mode if the list has it.
  modes->setCurrentIndex(modes->count() > 0 ? 0 : -1);
}

bool C3DModelPage::Exchange(bool save) {
  common::CDataExchange dx(this, save);
  ExchangeCheck(dx, 226, m_bCreate3DModel);
  ExchangeCheck(dx, 229, m_bAddLights);
  auto* type = qobject_cast<QComboBox*>(common::FindControl(this, 230));
  auto* mode = qobject_cast<QComboBox*>(common::FindControl(this, 231));
  if (save) {
    m_strRenderType = type->currentText().toStdString();
    m_strRenderMode = mode->currentText().toStdString();
    auto* categories = qobject_cast<QComboBox*>(common::FindControl(this, 227));
    auto* materials = qobject_cast<QComboBox*>(common::FindControl(this, 228));
    // An empty list has no current index. The guards keep the loaded category and material then,
    // instead of overwriting them with empty texts.
    if (categories->currentIndex() >= 0) m_strCategory = categories->currentText().toStdString();
    if (materials->currentIndex() >= 0) m_strMaterial = materials->currentText().toStdString();
  } else {
    type->setCurrentIndex(
        type->findText(QString::fromStdString(m_strRenderType), Qt::MatchExactly));
    // A mode the current type does not offer leaves the selection FillRenderModes made.
    const int at = mode->findText(QString::fromStdString(m_strRenderMode), Qt::MatchExactly);
    if (at >= 0) mode->setCurrentIndex(at);
  }
  return !dx.Failed();
}

// A failed exchange returns false, which keeps the user on the page.
bool C3DModelPage::OnKillActive() {
  return Exchange(true);
}
bool C3DModelPage::OnWizardFinish() {
  return Exchange(true);
}

// Fills the members only; the controls follow when the sheet shows the page and OnInitDialog runs.
bool Load3DModelPage(const StorePtr& store, C3DModelPage* page) {
  com::Variant v;
  auto text = [](const com::Variant& x) {
    try {
      return x.IsEmpty() ? std::string() : x.ToString();
    } catch (const com::ComError& e) {
      // Only a value of the wrong type is absorbed; any other COM error goes on to the caller.
      if (!com::IsConversionFailure(e)) throw;
      // A stored text that cannot be read shows empty, for the user to set.
      return std::string();
    }
  };
  auto flag = [](const com::Variant& x, int32_t fallback) {
    try {
      return x.IsEmpty() ? fallback : (x.ToBool() ? 1 : 0);
    } catch (const com::ComError& e) {
      if (!com::IsConversionFailure(e)) throw;
      // A flag that is no boolean shows as its default.
      return fallback;
    }
  };
  GetStoreProperty(store, "CAM_Create3DModel", v);
  page->m_bCreate3DModel = flag(v, 0);
  GetStoreProperty(store, "CAM_PartBlankBodyMaterial", v);
  const std::string material = text(v);
  // The job keeps both names in one text, split at the first backslash: "Metals\Chromium" gives
  // the category "Metals" and the material "Chromium". A text without a backslash is taken as a
  // material with an empty category.
  const auto slash = material.find('\\');
  page->m_strCategory = slash == std::string::npos ? std::string() : material.substr(0, slash);
  page->m_strMaterial = slash == std::string::npos ? material : material.substr(slash + 1);
  GetStoreProperty(store, "CAM_RenderType", v);
  page->m_strRenderType = text(v);
  GetStoreProperty(store, "CAM_RenderMode", v);
  page->m_strRenderMode = text(v);
  GetStoreProperty(store, "CAM_AddDefLights", v);
  // The fallback is what the page already holds, 1 for a new page, whereas the model flag above
  // falls back to 0.
  page->m_bAddLights = flag(v, page->m_bAddLights);
  return true;
}

bool Save3DModelPage(const StorePtr& store, C3DModelPage* page) {
  // Goes with the first of the two compared properties that is written and is cleared after it. If
  // the material is unchanged and the model flag is not, the flag's write carries true.
  bool undo = true;
  com::Variant v;
  GetStoreProperty(store, "CAM_PartBlankBodyMaterial", v);
  std::string stored;
  try {
    stored = v.IsEmpty() ? std::string() : v.ToString();
  } catch (const com::ComError& e) {
    if (!IsConversionFailure(e)) throw;
    // A stored material that is no text differs from any choice: the page's is stored.
    stored.clear();
  }
  const std::string material = page->m_strCategory + "\\" + page->m_strMaterial;
  // The comparison ignores case, so a material that differs only in case is not written again.
  if (!com::EqualsNoCase(stored, material)) {
    SetStoreProperty(store, "CAM_PartBlankBodyMaterial", com::Variant(material), undo);
    undo = false;
  }
  GetStoreProperty(store, "CAM_Create3DModel", v);
  // A stored flag that is no boolean differs from either choice: the page's is stored.
  std::optional<bool> create;
  try {
    // An empty property counts as false: a page with the box unchecked then writes nothing, and a
    // checked one writes true.
    create = !v.IsEmpty() && v.ToBool();
  } catch (const com::ComError& e) {
    if (!IsConversionFailure(e)) throw;
    create.reset();
  }
  // An optional without a value is unequal to both true and false, so an unreadable flag leads to
  // a write whatever the page holds.
  if (create != (page->m_bCreate3DModel != 0)) {
    SetStoreProperty(store, "CAM_Create3DModel", com::Variant(page->m_bCreate3DModel != 0), undo);
    undo = false;
  }
  // The render settings and the lights flag are written at each save, without a comparison.
  SetStoreProperty(store, "CAM_RenderType", com::Variant(page->m_strRenderType), false);
  SetStoreProperty(store, "CAM_RenderMode", com::Variant(page->m_strRenderMode), false);
  // -1 is the COM form of true, stored here as a 16-bit integer; Load3DModelPage turns it back
  // into 1 through ToBool.
  SetStoreProperty(store, "CAM_AddDefLights",
                   com::Variant(static_cast<int16_t>(page->m_bAddLights ? -1 : 0)), false);
  return true;
}

}  // namespace opdialogs
