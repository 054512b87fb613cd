#include "PanelDialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include "CommonStrings.h"
#include "Controls.h"
#include "Help.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "PanelTexts.h"
#include "ResizingDialog.h"

namespace ncpanel {

namespace {

constexpr const char* kCustomizingTopic =
    "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Customizing_the_CAM";
constexpr int kMaxPrecision = 2147483647;
// The options dialog's size in dialog units.
constexpr int kOptionsWidth = 276, kOptionsHeight = 252;
constexpr uint16_t kNoOrder = 65535;
// The syntax table's class of each sample, top to bottom (the error class has none).
constexpr std::array<int, 6> kSampleClass{0, 2, 3, 4, 5, 6};

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

template <class W>
W* Make(QWidget* parent, int id) {
  auto* w = new W(parent);
  common::SetControlId(w, id);
  return w;
}

QFont PaneFont(const CNcPanelProfileInfo& profile) {
  return profile.m_GCodeEdLF.lfFaceName.empty() ? QFont() : LogFontToQFont(profile.m_GCodeEdLF);
}

void ShowHelp(QWidget* owner) {
  common::CHtmlHelpAPI().HtmlHelpShow(nullptr, owner, kCustomizingTopic, 16);
}

// OK and Cancel in a row, with the control ids 1 and 2.
std::pair<QPushButton*, QPushButton*> OkCancel(QDialog* dialog) {
  auto* ok = Make<QPushButton>(dialog, 1);
  ok->setText("OK");
  ok->setDefault(true);
  auto* cancel = Make<QPushButton>(dialog, 2);
  cancel->setText("Cancel");
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return {ok, cancel};
}

}  // namespace

DialogSeams& PanelDialogSeams() {
  static DialogSeams seams{
      [](const QFont* initial, QWidget* parent) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = initial ? QFontDialog::getFont(&ok, *initial, parent)
                                   : QFontDialog::getFont(&ok, parent);
        return ok ? std::optional<QFont>(font) : std::nullopt;
      },
      [](const QColor& start, QWidget* parent) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(start, parent);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
      },
      [](QDialog& dialog) { return dialog.exec(); },
  };
  return seams;
}

GCColorTable DefaultColours() {
  GCColorTable table;
  const auto& defaults = SyntaxColourDefaults();
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = {defaults[i].red, defaults[i].green, defaults[i].blue};
  return table;
}

// ---- syntax colouring ----------------------------------------------------------------------

CSyntaxColoringSetupDlg::CSyntaxColoringSetupDlg(QWidget* parent)
    : QDialog(parent), m_colors(DefaultColours()) {
  setWindowTitle("Syntax Coloring Setup");
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < 6; ++i) {
    auto* sample = Make<QTextEdit>(this, 1176 + i);
    sample->setReadOnly(true);
    sample->setEnabled(false);
    sample->setFixedHeight(sample->fontMetrics().height() + 12);
    sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* button = Make<QPushButton>(this, 1182 + i);
    button->setText("...");
    button->setFixedWidth(30);
    QObject::connect(button, &QPushButton::clicked, this, [this, i] { OnColorButton(i); });
    grid->addWidget(sample, i, 0);
    grid->addWidget(button, i, 1);
  }
  auto [ok, cancel] = OkCancel(this);
  QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, 6, 0);
  grid->addWidget(cancel, 6, 1);
}

QTextEdit* CSyntaxColoringSetupDlg::Sample(int sample) const {
  return qobject_cast<QTextEdit*>(common::FindControl(this, 1176 + sample));
}

void CSyntaxColoringSetupDlg::OnInitDialog(const CNcPanelProfileInfo& profile) {
  const QFont font = PaneFont(profile);
  for (int i = 0; i < 6; ++i) {
    QTextEdit* sample = Sample(i);
    sample->setFont(font);
    sample->setPlainText(Q(PanelText(text::kColourUnknown + i)));
    ShowColour(i);
  }
}

void CSyntaxColoringSetupDlg::ShowColour(int sample) {
  const GCColor& c = m_colors[static_cast<size_t>(kSampleClass[static_cast<size_t>(sample)])];
  QTextEdit* edit = Sample(sample);
  QPalette palette = edit->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Text, QColor(c.Red, c.Green, c.Blue));
  edit->setPalette(palette);
}

GCColor CSyntaxColoringSetupDlg::PickColor(const GCColor& start) {
  const auto chosen =
      PanelDialogSeams().askColour(QColor(start.Red, start.Green, start.Blue), this);
  if (!chosen) return start;
  return {static_cast<uint8_t>(chosen->red()), static_cast<uint8_t>(chosen->green()),
          static_cast<uint8_t>(chosen->blue())};
}

void CSyntaxColoringSetupDlg::OnColorButton(int sample) {
  if (sample < 0 || sample >= 6) return;
  GCColor& colour = m_colors[static_cast<size_t>(kSampleClass[static_cast<size_t>(sample)])];
  colour = PickColor(colour);
  ShowColour(sample);
}

void CSyntaxColoringSetupDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(this);
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- options -------------------------------------------------------------------------------

CNcPanelSetupDlg::CNcPanelSetupDlg(CNcPanelProfileInfo& profile, QWidget* parent)
    : QDialog(parent), m_colors(DefaultColours()), profile_(profile) {
  setWindowTitle("ROR Avarava Options");
  // Template 1019: 276 by 252 dialog units, four framed groups top to bottom, the splash
  // switch under them and OK and Cancel at the bottom right. Positions are dialog units.
  const QFont unitFont = font();
  auto place = [&](QWidget* w, int x, int y, int cx, int cy) {
    w->setGeometry(common::DluToPixels(QRect(x, y, cx, cy), unitFont));
    return w;
  };
  setFixedSize(common::DluToPixels(QSize(kOptionsWidth, kOptionsHeight), unitFont));
  auto group = [&](const char* text, int y, int cy) {
    place(new QGroupBox(text, this), 7, y, 262, cy);
  };
  auto label = [&](const char* text, int x, int y, int cx) {
    place(new QLabel(text, this), x, y, cx, 8);
  };
  auto check = [&](int id, const char* text, int x, int y, int cx) {
    auto* box = Make<QCheckBox>(this, id);
    box->setText(text);
    place(box, x, y, cx, 10);
    return box;
  };

  group("Tree Items &Grouping", 7, 62);
  const char* by[] = {"First By", "Then By", "Then By"};
  for (int level = 0; level < 3; ++level) {
    const int y = 20 + 15 * level;
    label(by[level], 14, y + 2, 40);
    place(Make<QComboBox>(this, 1129 + level), 58, y, 120, 12);
    check(1132 + level, "Auto Expand", 186, y + 1, 76);
  }
  QObject::connect(List(0), &QComboBox::activated, this, [this] { OnSelchangeFirst(); });
  QObject::connect(List(1), &QComboBox::activated, this, [this] { OnSelchangeSecond(); });

  group("G-Code View Options", 73, 36);
  label("&Font :", 14, 89, 26);
  auto* sample = Make<QTextEdit>(this, 1066);
  sample->setReadOnly(true);
  sample->setEnabled(false);
  sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  place(sample, 42, 86, 134, 14);
  auto* font = Make<QPushButton>(this, 1063);
  font->setText("...");
  QObject::connect(font, &QPushButton::clicked, this, [this] { OnFontButton(); });
  place(font, 180, 86, 16, 14);
  auto* colours = Make<QPushButton>(this, 1175);
  colours->setText("Syntax Colors");
  QObject::connect(colours, &QPushButton::clicked, this, [this] { OnSyntaxColors(); });
  place(colours, 204, 86, 58, 14);

  group("Numeric Precision", 113, 28);
  auto* precision = Make<QLineEdit>(this, 1169);
  place(precision, 14, 124, 40, 12);
  auto* spin = Make<QSpinBox>(this, 1113);
  spin->setRange(0, kMaxPrecision);
  spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  QObject::connect(spin, &QSpinBox::valueChanged, precision,
                   [precision](int value) { precision->setText(QString::number(value)); });
  place(spin, 54, 124, 10, 12);
  auto* digits = Make<QLabel>(this, 1171);
  digits->setText("digits");
  place(digits, 68, 126, 30, 8);
  QObject::connect(check(1170, "Full Precision", 120, 125, 90), &QCheckBox::clicked, this,
                   [this] { OnCheckFullPrecision(); });

  group("Fly-Out Tool Information", 145, 62);
  QObject::connect(check(1166, "Show Fly-Out in the Pa&lette", 14, 157, 120), &QCheckBox::clicked,
                   this, [this] { OnCheckFlyOut(); });
  check(1163, "Tool &Parameters", 26, 171, 100);
  check(1164, "Tool &Geometry Scheme", 26, 185, 100);
  QObject::connect(check(1165, "Show Fly-Out in the &Drawing", 140, 157, 124), &QCheckBox::clicked,
                   this, [this] { OnCheckFlyOut(); });
  check(1167, "Tool &Parameters", 152, 171, 100);
  check(1168, "Tool &Geometry Scheme", 152, 185, 100);
  check(1172, "Show Splash Screen", 14, 213, 120);
  // Kept in the template for the G-code view's two switches; never shown.
  for (int id : {1135, 1136}) {
    QCheckBox* hidden =
        check(id, id == 1135 ? "Show Comments" : "Check for Redundancy", 14, 198, 100);
    hidden->hide();
    hidden->setEnabled(false);
  }
  auto [ok, cancel] = OkCancel(this);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  place(ok, 160, 231, 50, 14);
  place(cancel, 219, 231, 50, 14);
}

QComboBox* CNcPanelSetupDlg::List(int index) const {
  return qobject_cast<QComboBox*>(common::FindControl(this, 1129 + index));
}

QWidget* CNcPanelSetupDlg::Control(int id) const {
  return common::FindControl(this, id);
}

void CNcPanelSetupDlg::OnInitDialog() {
  auto setCheck = [this](int id, bool on) { static_cast<QCheckBox*>(Control(id))->setChecked(on); };
  setCheck(1135, profile_.m_bGCodeView_ShowComments != 0);
  setCheck(1136, profile_.m_bGCodeView_ShowFull == 0);
  for (int i = 0; i < 3; ++i) setCheck(1132 + i, profile_.m_arrExpandLevel[static_cast<size_t>(i)]);
  setCheck(1166, profile_.m_bTTip_ShowInPal != 0);
  setCheck(1163, profile_.m_bTTip_ShowParams != 0);
  setCheck(1164, profile_.m_bTTip_ShowGeometry != 0);
  setCheck(1165, profile_.m_bTTip_ShowInDrawing != 0);
  setCheck(1167, profile_.m_bTTip_ShowParams2 != 0);
  setCheck(1168, profile_.m_bTTip_ShowGeometry2 != 0);
  setCheck(1172, profile_.m_bShowNcSplash != 0);
  setCheck(1170, common::g_SysVars.bDblUIFullPrecision != 0);
  static_cast<QLineEdit*>(Control(1169))
      ->setText(QString::number(common::g_SysVars.nDblUIPrecision));
  for (int level = 0; level < 3; ++level) FillList(level);
  if (!profile_.m_GCodeEdLF.lfFaceName.empty()) {
    auto* sample = static_cast<QTextEdit*>(Control(1066));
    sample->setFont(LogFontToQFont(profile_.m_GCodeEdLF));
    sample->setPlainText(Q(profile_.m_GCodeEdLF.lfFaceName));
  }
  OnCheckFlyOut();
  OnCheckFullPrecision();
  std::array<SyntaxColour, 7> stored = SyntaxColourDefaults();
  for (size_t i = 0; i < stored.size(); ++i)
    stored[i] = {stored[i].key, m_colors[i].Red, m_colors[i].Green, m_colors[i].Blue};
  LoadSyntaxColours(stored);
  for (size_t i = 0; i < stored.size(); ++i)
    m_colors[i] = {stored[i].red, stored[i].green, stored[i].blue};
}

std::string CNcPanelSetupDlg::Choice(int level) const {
  const QComboBox* list = List(level);
  return list && list->currentIndex() >= 0 ? list->currentText().toStdString()
                                           : PanelText(text::kNone);
}

void CNcPanelSetupDlg::FillList(int level) {
  const std::string none = PanelText(text::kNone);
  const std::array<std::string, 3> names{
      profile_.m_arrSortCriteria[0].empty() ? PanelText(text::kCriterionPart)
                                            : profile_.m_arrSortCriteria[0],
      profile_.m_arrSortCriteria[1].empty() ? PanelText(text::kCriterionTool)
                                            : profile_.m_arrSortCriteria[1],
      profile_.m_arrSortCriteria[2].empty() ? PanelText(text::kCriterionOperation)
                                            : profile_.m_arrSortCriteria[2]};
  QComboBox* list = List(level);
  std::vector<std::string> taken;
  for (int before = 0; before < level; ++before) taken.push_back(Choice(before));
  for (const std::string& t : taken)
    if (t == none) {
      list->setEnabled(false);
      list->setCurrentIndex(list->count() > 0 ? 0 : -1);
      return;
    }
  list->setEnabled(true);
  list->clear();
  list->addItem(Q(none));
  int selected = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (std::find(taken.begin(), taken.end(), names[i]) != taken.end()) continue;
    list->addItem(Q(names[i]));
    // With several criteria at this order, the last of them shows.
    if (profile_.m_arrSortOrder[i] == level) selected = list->count() - 1;
  }
  list->setCurrentIndex(selected);
}

void CNcPanelSetupDlg::OnSelchangeFirst() {
  FillList(1);
  FillList(2);
}

void CNcPanelSetupDlg::OnSelchangeSecond() {
  FillList(2);
}

void CNcPanelSetupDlg::OnCheckFlyOut() {
  const bool pal = static_cast<QCheckBox*>(Control(1166))->isChecked();
  const bool drawing = static_cast<QCheckBox*>(Control(1165))->isChecked();
  for (int id : {1163, 1164}) Control(id)->setEnabled(pal);
  for (int id : {1167, 1168}) Control(id)->setEnabled(drawing);
}

void CNcPanelSetupDlg::OnCheckFullPrecision() {
  const bool full = static_cast<QCheckBox*>(Control(1170))->isChecked();
  for (int id : {1169, 1113, 1171}) Control(id)->setEnabled(!full);
}

void CNcPanelSetupDlg::OnFontButton() {
  const QFont current = PaneFont(profile_);
  const auto chosen = PanelDialogSeams().askFont(
      profile_.m_GCodeEdLF.lfFaceName.empty() ? nullptr : &current, this);
  if (!chosen) return;
  // Stored at once: a later Cancel of this dialog keeps the font.
  profile_.m_GCodeEdLF = QFontToLogFont(*chosen);
  auto* sample = static_cast<QTextEdit*>(Control(1066));
  sample->setFont(*chosen);
  sample->setPlainText(Q(profile_.m_GCodeEdLF.lfFaceName));
}

void CNcPanelSetupDlg::OnSyntaxColors() {
  CSyntaxColoringSetupDlg dialog(this);
  dialog.m_colors = m_colors;
  dialog.OnInitDialog(profile_);
  if (PanelDialogSeams().runModal(dialog) == QDialog::Accepted) m_colors = dialog.m_colors;
}

void CNcPanelSetupDlg::OnOK() {
  // The precision is checked before anything is stored, so a refused OK changes nothing.
  auto* precisionEdit = static_cast<QLineEdit*>(Control(1169));
  const std::string typed = precisionEdit->text().trimmed().toStdString();
  long precision = -1;
  const bool digitsOnly =
      !typed.empty() && typed.size() <= 10 &&
      std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digitsOnly) precision = std::stol(typed);
  if (!digitsOnly || precision > kMaxPrecision) {
    std::string message;
    common::FormatCommonString(message, 57428, std::string("0"), std::to_string(kMaxPrecision));
    ui::MessageBox(message, windowTitle().toStdString(), ui::Buttons::OK, ui::Icon::Warning);
    precisionEdit->setFocus();
    return;
  }
  auto checked = [this](int id) {
    return static_cast<QCheckBox*>(Control(id))->isChecked() ? 1 : 0;
  };
  profile_.m_bGCodeView_ShowComments = checked(1135);
  profile_.m_bGCodeView_ShowFull = checked(1136) ? 0 : 1;
  for (int i = 0; i < 3; ++i)
    profile_.m_arrExpandLevel[static_cast<size_t>(i)] = static_cast<uint16_t>(checked(1132 + i));
  profile_.m_bTTip_ShowInPal = checked(1166);
  profile_.m_bTTip_ShowParams = checked(1163);
  profile_.m_bTTip_ShowGeometry = checked(1164);
  profile_.m_bTTip_ShowInDrawing = checked(1165);
  profile_.m_bTTip_ShowParams2 = checked(1167);
  profile_.m_bTTip_ShowGeometry2 = checked(1168);
  const std::array<std::string, 3> chosen{Choice(0), Choice(1), Choice(2)};
  const std::string none = PanelText(text::kNone);
  for (size_t i = 0; i < 3; ++i) {
    const std::string name = profile_.m_arrSortCriteria[i].empty()
                                 ? PanelText(text::kCriterionPart + static_cast<int32_t>(i))
                                 : profile_.m_arrSortCriteria[i];
    uint16_t order = kNoOrder;
    for (uint16_t level = 0; level < 3; ++level)
      if (chosen[level] != none && List(level)->isEnabled() && chosen[level] == name) {
        order = level;
        break;
      }
    profile_.m_arrSortOrder[i] = order;
  }
  common::g_SysVars.nDblUIPrecision = static_cast<int>(precision);
  common::g_SysVars.bDblUIFullPrecision = checked(1170);
  profile_.m_bShowNcSplash = checked(1172);
  std::array<SyntaxColour, 7> colours = SyntaxColourDefaults();
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = {colours[i].key, m_colors[i].Red, m_colors[i].Green, m_colors[i].Blue};
  SaveSyntaxColours(colours);
  accept();
}

void CNcPanelSetupDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(this);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace ncpanel
