#include "NcPanelDlg.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "CamFolders.h"
#include "ChoiceLists.h"
#include "ComError.h"
#include "Glossary.h"
#include "Lingo.h"
#include "OperationTypes.h"
#include "PaletteFailures.h"
#include "PanelTexts.h"
#include "Pictures.h"
#include "SplitBar.h"
#include "StoreAccess.h"
#include "ToolInfo.h"
#include "ToolsBox.h"
#include "UserWords.h"
#include "WindowTexts.h"

namespace ncpanel {

using common::HTREEITEM;

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Split bars are this thick (the common library's placement).
constexpr int kLowerPaneGap = 2;
// The width, in average characters of the palette's font, that the lower pane keeps from
// the start: the widest setup panel of the shipped commands (Lathe Turning, Chain-Offset
// Milling) fits in it, so that the first command shown does not widen the palette and
// shift the drawing beside it. In a main window too narrow for that beside a useful
// drawing, the palette keeps at most this share of the window's width, and a panel that
// needs more widens it when it shows (ShowPanel).
constexpr int kCommandPanelChars = 54;
constexpr int kMostWindowShareDivisor = 3;
// The command states are brought up to date this often.
constexpr int kStateTimerMs = 500;
// A group name of ordinary length, which the group name box shows whole.
constexpr const char* kGroupNameSample = "Operation-10";
// A Refresh does not re-enter, whichever palette window started it.
int g_refreshDepth = 0;

// Whether the row at `index` (and, when `deep`, a row under it) shows a label of more
// than one line.
bool BreaksIntoLines(const QAbstractItemModel& model, const QModelIndex& index, bool deep) {
  const QString text = model.data(index, Qt::DisplayRole).toString();
  for (QChar c : text)
    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return true;
  if (deep)
    for (int r = 0; r < model.rowCount(index); ++r)
      if (BreaksIntoLines(model, model.index(r, 0, index), true)) return true;
  return false;
}

// Template 3003, in dialog units.
void RegisterPaletteTemplate() {
  common::DialogTemplate t;
  t.id = kPaletteTemplate;
  t.size = QSize(135, 195);
  t.items = {
      {ctl::kViewBar, QRect(0, 0, 130, 16)},        {ctl::kLine, QRect(1, 18, 130, 1)},
      {ctl::kOperationsBar, QRect(0, 20, 130, 16)}, {ctl::kPartsBox, QRect(1, 38, 23, 12)},
      {ctl::kSplitRow1, QRect(24, 38, 8, 12)},      {ctl::kToolsBox, QRect(32, 38, 31, 12)},
      {ctl::kSplitRow2, QRect(64, 38, 8, 12)},      {ctl::kGroupName, QRect(72, 38, 60, 13)},
      {ctl::kTree, QRect(1, 53, 132, 53)},          {ctl::kSplitV, QRect(1, 106, 132, 8)},
      {ctl::kPropList, QRect(3, 114, 131, 53)},     {ctl::kCodeView, QRect(3, 114, 131, 53)},
      {ctl::kApply, QRect(1, 169, 41, 13)},         {ctl::kReset, QRect(43, 169, 41, 13)},
      {ctl::kAutoapply, QRect(88, 169, 47, 13)},    {ctl::kProgress, QRect(1, 183, 132, 11)},
  };
  common::RegisterDialogTemplate(t);
}

// Calls `shown` with each editor the list makes, once it is filled and about to show: the
// list makes its editors itself, and the palette draws the entries of its tool choice.
class EditorWatch : public QObject {
 public:
  EditorWatch(common::CEditListCtrl* list, std::function<void(QWidget*)> shown)
      : QObject(list), list_(list), shown_(std::move(shown)) {
    list->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_ && event->type() == QEvent::ChildPolished) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child && child == list_->ItemControl()) shown_(list_->ItemControl());
    }
    return false;
  }

 private:
  common::CEditListCtrl* list_;
  std::function<void(QWidget*)> shown_;
};

// Calls `again` when a watched box is polished, shown or changes its style or font: the
// width its entry needs is measured in the style and font it shows with.
class MeasureWatch : public QObject {
 public:
  MeasureWatch(QObject* parent, std::function<void()> again) : QObject(parent), again_(std::move(again)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Polish:
      case QEvent::Show:
      case QEvent::StyleChange:
      case QEvent::FontChange:
        again_();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  std::function<void()> again_;
};

// What `get` hands out of a fresh store object; null without a store or when it refuses.
template <class Get>
auto FetchFromStore(Get get) -> decltype(get(std::declval<StorePtr>())) {
  const auto store = CreateJobStore();
  if (!store) return nullptr;
  try {
    return get(store);
  } catch (const com::ComError& e) {
    // An unknown ID gives null by itself; a store that fails has the notice show nothing,
    // and the status line says why.
    DisplayReadFailed(e);
    return nullptr;
  }
}

}  // namespace

std::string ShownValue(const PropertyRow& row) {
  if (row.type != static_cast<DWORD>(com::VarType::Bool) || row.value.empty()) return row.value;
  long number = 0;
  try {
    number = std::stol(row.value);
  } catch (const std::invalid_argument&) {
    number = 0;  // a text that is no number counts as false
  } catch (const std::out_of_range&) {
    number = 1;  // a number beyond a long is no 0
  }
  return WindowText(number != 0 ? wtext::kTrue : wtext::kFalse);
}

namespace {

template <class W>
W* Make(QWidget* parent, int id) {
  auto* w = new W(parent);
  common::SetControlId(w, id);
  return w;
}

}  // namespace

CNcPanelDlg::CNcPanelDlg(std::shared_ptr<host::Application> app, CNcPanelProfileInfo& profile)
    : CPaletteDlg(std::move(app)), profile_(profile) {
  RegisterPaletteTemplate();
  askName = [this](const std::string& initial) -> std::optional<std::string> {
    common::CStringDialog dialog(3001, "Enter a new name", 3004, QString::fromStdString(initial),
                                 Window());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.GetUserString().toStdString();
  };
  splitV_ = static_cast<float>(profile_.m_fPaletteSplitFactor);
  splitRow1_ = static_cast<float>(profile_.m_fPaletteSplitFactor2);
  splitRow2_ = static_cast<float>(profile_.m_fPaletteSplitFactor3);
  CreateToolDatabase();
}

CNcPanelDlg::~CNcPanelDlg() {
  CNcPanelSite::Instance()->Detach(this);
}

// ---- window set-up and end -----------------------------------------------------------------

void CNcPanelDlg::BuildControls(CPaletteWnd* w) {
  viewBar_ = Make<common::CToolBarEx>(w, ctl::kViewBar);
  auto* line = Make<QFrame>(w, ctl::kLine);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  operationsBar_ = Make<common::CToolBarEx>(w, ctl::kOperationsBar);
  partsBox_ = Make<QComboBox>(w, ctl::kPartsBox);
  splitters_[1] = Make<common::CSplitter>(w, ctl::kSplitRow1);
  toolsBox_ = Make<CToolsComboBox>(w, ctl::kToolsBox);
  splitters_[2] = Make<common::CSplitter>(w, ctl::kSplitRow2);
  groupEdit_ = Make<QLineEdit>(w, ctl::kGroupName);
  groupEdit_->setText(Q(WindowText(wtext::kGroupNameDefault)));
  tree_ = Make<common::CObjectsTree>(w, ctl::kTree);
  splitters_[0] = Make<common::CSplitter>(w, ctl::kSplitV);
  propList_ = Make<common::CEditListCtrl>(w, ctl::kPropList);
  propList_->hide();
  // The G-code pane is the editor control, made by its class id; a palette whose control
  // cannot be made still lays out an empty pane.
  if (m_gcodeEditor.Create(w)) {
    codeView_ = m_gcodeEditor.Widget();
    common::SetControlId(codeView_, ctl::kCodeView);
    m_gcodeEditor.SetReadOnly(true);
    m_gcodeEditor.onCurrentLineChange = [this](int32_t line, const std::string& text) {
      OnCurrentLineChange(line, text);
    };
    if (!profile_.m_GCodeEdLF.lfFaceName.empty())
      m_gcodeEditor.SetFont(LogFontToQFont(profile_.m_GCodeEdLF));
    InstallGCodeMenu();
  } else {
    codeView_ = Make<QWidget>(w, ctl::kCodeView);
  }
  codeView_->hide();
  apply_ = Make<QPushButton>(w, ctl::kApply);
  apply_->setText(Q(WindowText(wtext::kApply)));
  reset_ = Make<QPushButton>(w, ctl::kReset);
  reset_->setText(Q(WindowText(wtext::kReset)));
  autoapply_ = Make<QCheckBox>(w, ctl::kAutoapply);
  autoapply_->setText(Q(WindowText(wtext::kAutoapply)));
  autoapply_->setChecked(profile_.m_bAutoApply != 0);
  progress_ = Make<common::CStatusCtrl>(w, ctl::kProgress);
  notes_ = std::make_unique<FailureNotes>([this](const std::string& text) {
    ++failureNotes_;
    // A failure names keys and components in the words the palette shows them by.
    lastFailureNote_ = hostwin::InUserWords(Q(text));
    if (progress_) progress_->SetText(lastFailureNote_);
  });
  // The row of boxes follows the widths of the chosen entries.
  auto* watch = new MeasureWatch(w, [this] { OnSize(0, 0); });
  for (QComboBox* box : {partsBox_.data(), static_cast<QComboBox*>(toolsBox_.data())}) {
    QObject::connect(box, &QComboBox::currentIndexChanged, w, [this] { OnSize(0, 0); });
    box->installEventFilter(watch);
  }
  for (auto& s : splitters_) s->setCursor(Qt::SizeAllCursor);
  splitters_[0]->setCursor(Qt::SizeVerCursor);
  splitters_[1]->setCursor(Qt::SizeHorCursor);
  splitters_[2]->setCursor(Qt::SizeHorCursor);

  w->PlaceTemplateItems(kPaletteTemplate);
  rowGap_ = tree_->y() - (groupEdit_->geometry().bottom() + 1);
  w->resize(common::DluToPixels(QSize(135, 195), w->font()));
  // Anchors: 1 moves right, 2 moves down, 4 follows the width, 8 follows the height.
  const std::pair<int, int> anchors[] = {
      {ctl::kViewBar, 4},  {ctl::kOperationsBar, 4}, {ctl::kLine, 4},     {ctl::kTree, 4},
      {ctl::kSplitV, 4},   {ctl::kGroupName, 1},     {ctl::kPropList, 6}, {ctl::kCodeView, 6},
      {ctl::kProgress, 6}, {ctl::kApply, 2},         {ctl::kReset, 2},    {ctl::kAutoapply, 3},
  };
  for (const auto& [id, flags] : anchors) w->SetControlInfo(id, flags);
}

void CNcPanelDlg::OnInitDialog(CPaletteWnd* w) {
  profile_.Load();
  splitV_ = static_cast<float>(profile_.m_fPaletteSplitFactor);
  splitRow1_ = static_cast<float>(profile_.m_fPaletteSplitFactor2);
  splitRow2_ = static_cast<float>(profile_.m_fPaletteSplitFactor3);
  format_ = LoadPropertyFormat(DefaultFormatPath());
  BuildControls(w);
  BuildToolBars();
  w->setWindowTitle(Q(WindowText(wtext::kName)));

  tree_->m_imlItems.clear();
  for (const QPixmap& cell : PictureCells(picture::kTree, kTreeCellSize))
    tree_->m_imlItems.emplace_back(cell);
  tree_->SetMarker(LoadPicture(picture::kTreeMarker), kTreeCellSize.width(), 0, 0, nullptr);
  tree_->m_astrLevelNames = {PanelText(text::kCriterionPart), PanelText(text::kCriterionTool),
                             PanelText(text::kCriterionOperation)};
  // Every row of the tree is a picture of one size and a one-line label: the tree lays its
  // rows out at one height instead of measuring each (at 10,000 operations, showing the
  // current row measured every row above it). A label that breaks into lines ends this,
  // so that its row keeps the height it needs.
  tree_->setUniformRowHeights(true);
  QAbstractItemModel* rows = tree_->model();
  // Rows that join bring the rows under them; a changed row reports only itself.
  auto watchRows = [this, rows](const QModelIndex& parent, int first, int last, bool deep) {
    if (!tree_ || !tree_->uniformRowHeights()) return;
    for (int r = first; r <= last; ++r)
      if (BreaksIntoLines(*rows, rows->index(r, 0, parent), deep)) {
        tree_->setUniformRowHeights(false);
        return;
      }
  };
  QObject::connect(rows, &QAbstractItemModel::rowsInserted, w,
                   [watchRows](const QModelIndex& parent, int first, int last) {
                     watchRows(parent, first, last, true);
                   });
  QObject::connect(rows, &QAbstractItemModel::dataChanged, w,
                   [watchRows](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     watchRows(topLeft.parent(), topLeft.row(), bottomRight.row(), false);
                   });
  groupedByTool_ = profile_.m_bPalOpGroupedByTool != 0;
  ApplyTreeGrouping();
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, w, [this] { OnTreeSelChanged(); });
  tree_->DropItem = [this](HTREEITEM drag, HTREEITEM drop) { return OnTreeDropItem(drag, drop); };
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(tree_, &QWidget::customContextMenuRequested, w, [this](QPoint point) {
    if (HTREEITEM item = tree_->itemAt(point)) tree_->setCurrentItem(item);
    if (QMenu* menu = BuildNodeMenu(point)) {
      menu->exec(tree_->viewport()->mapToGlobal(point));
      menu->deleteLater();
    }
  });
  QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, w, [this] { OnHighlight(); });
  QObject::connect(tree_, &QTreeWidget::itemExpanded, w, [this] {
    if (!tree_) return;
    tree_->ClearMarker();
    tree_->SetMarkerItem(nullptr);
  });

  propList_->setColumnCount(2);
  propList_->setHeaderLabels({Q(WindowText(wtext::kProperty)), Q(WindowText(wtext::kValue))});
  propList_->setColumnWidth(0, profile_.m_iPalPropListWidth1);
  propList_->setColumnWidth(1, profile_.m_iPalPropListWidth2);
  propList_->setRootIsDecorated(false);
  propList_->SetOwner(this);
  new EditorWatch(propList_, [this](QWidget* editor) {
    auto* choice = qobject_cast<common::CInPlaceListBox*>(editor);
    const PropertyRow* row =
        choice
            ? RowOf(common::EditListRecord{ctl::kPropList, common::MakeCellKey(choice->m_iItem, 1)})
            : nullptr;
    if (row && row->key == "ToolNumber" && choice->m_iSubItem == 1 && ToolsCombo())
      ToolsCombo()->ShowPicturesIn(choice);
  });

  QObject::connect(apply_, &QPushButton::clicked, w, [this] { Apply(); });
  QObject::connect(reset_, &QPushButton::clicked, w, [this] { ResetEdits(); });
  QObject::connect(partsBox_, &QComboBox::activated, w, [this](int index) { OnPartChosen(index); });
  QObject::connect(toolsBox_, &QComboBox::activated, w, [this](int index) { OnToolChosen(index); });
  QObject::connect(groupEdit_, &QLineEdit::editingFinished, w, [this] { OnGroupNameEdited(); });
  QObject::connect(autoapply_, &QCheckBox::toggled, w, [this](bool on) {
    profile_.m_bAutoApply = on ? 1 : 0;
    UpdateApplyButtons(false);
  });

  LoadNodes();
  SyncTreeArray();
  tree_->SetDwgObjectsArray(&treeObjects_, 0);
  FillPartsBox();
  PlaceTreeMarker();
  if (profile_.m_bGCodeView) {
    ShowPropertyList(false);
    ShowCodeView(true);
  } else {
    ShowCodeView(false);
    ShowPropertyList(true);
  }
  FillToolsBox();
  LoadPrecision();
  CNcPanelSite::Instance()->Attach(this);
  // The command states follow the job at the host's idle time.
  auto* states = new QTimer(w);
  states->setObjectName(QStringLiteral("commandStatesTimer"));
  QObject::connect(states, &QTimer::timeout, w, [this] { UpdateCommandStates(); });
  states->start(kStateTimerMs);
  auto* focusReturn = new QTimer(w);
  QObject::connect(focusReturn, &QTimer::timeout, w, [this] { OnFocusTimer(); });
  focusReturn->start(500);
  StartFlyOut(w);
  ReserveCommandPanelWidth(w);
}

void CNcPanelDlg::ReserveCommandPanelWidth(QWidget* w) {
  if (!w || !propList_) return;
  // Measured once, as laid out at the start: the palette around its lower pane.
  if (!panelFrame_) panelFrame_ = std::max(0, w->width() - propList_->width());
  int reserve = kCommandPanelChars * w->fontMetrics().averageCharWidth() + *panelFrame_;
  QWidget* main = w->parentWidget();
  while (main && !qobject_cast<QMainWindow*>(main)) main = main->parentWidget();
  if (main && main->width() > 0) reserve = std::min(reserve, main->width() / kMostWindowShareDivisor);
  // What a shown panel widened the palette to stays.
  const int least = std::max(reserve, widenedTo_);
  if (w->minimumWidth() != least) w->setMinimumWidth(least);
}

void CNcPanelDlg::OnDestroy() {
  CNcPanelSite::Instance()->Detach(this);
  if (propList_) {
    profile_.m_iPalPropListWidth1 = propList_->columnWidth(0);
    profile_.m_iPalPropListWidth2 = propList_->columnWidth(1);
  }
  profile_.m_bPalOpGroupedByTool = groupedByTool_ ? 1 : 0;
  profile_.Save();
  SavePrecision();
  if (tree_) tree_->SetDwgObjectsArray(nullptr, 0);
  treeObjects_.clear();
  objects_.DeleteAllObjects();
  rows_.clear();
  CPaletteDlg::OnDestroy();
  DeleteCurrentToolSetFile();
}

// The user's tool-set folder, where the working tool set is written; none when the user's
// CAM folder cannot be made (the program then runs read-only).
std::filesystem::path CNcPanelDlg::ToolSetsFolder() const {
  try {
    return files::UserCamFolder("TOOLSETS");
  } catch (const com::ComError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return {};
  }
}

// The working tool set does not outlive the palette window. Only a plain file inside the
// user's tool-set folder goes: a link is removed itself, never followed.
void CNcPanelDlg::DeleteCurrentToolSetFile() const {
  const std::filesystem::path folder = ToolSetsFolder();
  if (folder.empty()) return;
  std::error_code ec;
  const std::filesystem::path file = folder / "CURRENT.cts";
  const auto status = std::filesystem::symlink_status(file, ec);
  if (ec || !(std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)))
    return;
  std::filesystem::remove(file, ec);
}

// ---- layout --------------------------------------------------------------------------------

common::CSplitter* CNcPanelDlg::Splitter(int id) const {
  const int index = id == ctl::kSplitV      ? 0
                    : id == ctl::kSplitRow1 ? 1
                    : id == ctl::kSplitRow2 ? 2
                                            : -1;
  return index < 0 ? nullptr : splitters_[static_cast<size_t>(index)].data();
}

QRect CNcPanelDlg::LowerPaneRect() const {
  return propList_ ? propList_->geometry() : QRect();
}

void CNcPanelDlg::OnSize(int, int) {
  QWidget* w = Window();
  if (!w || !tree_ || !propList_ || !codeView_) return;
  ReserveCommandPanelWidth(w);
  PlaceBoxRow();
  // The Autoapply box shows its text whole, its right edge kept.
  QRect autoapply = autoapply_->geometry();
  autoapply.setLeft(std::min(autoapply.left(), autoapply.right() + 1 - autoapply_->sizeHint().width()));
  autoapply_->setGeometry(autoapply);
  common::ApplySplitFactor(w, tree_, propList_, splitters_[0], splitV_, 0);
  QRect pane = propList_->geometry();
  const int limit = apply_->geometry().top() - kLowerPaneGap;
  if (pane.bottom() >= limit) {
    pane.setBottom(limit - 1);
    propList_->setGeometry(pane);
  }
  codeView_->setGeometry(pane);
  if (panel_ && panelShown_) panel_->setGeometry(LowerPaneRect());
}

void CNcPanelDlg::PlaceBoxRow() {
  QWidget* w = Window();
  if (!w || !partsBox_ || !toolsBox_ || !groupEdit_) return;
  const int left = partsBox_->x(), top = partsBox_->y(), height = partsBox_->height();
  const int right = groupEdit_->geometry().right();
  const int span = right + 1 - left;
  const int gap = splitters_[1]->width();
  // Sized for whichever entry is chosen, so that choosing another part or tool (as each
  // command does for its own kind of tool) leaves the row arranged as it was.
  const int parts = common::ComboWidthOfWidest(partsBox_);
  const int tools = common::ComboWidthOfWidest(toolsBox_);
  // An operation group name of ordinary length stays readable.
  const int group = groupEdit_->fontMetrics().horizontalAdvance(kGroupNameSample) +
                    groupEdit_->minimumSizeHint().width();
  // The boxes flow: each goes beside the one before it where the row has room for both.
  const bool toolsBeside = parts + gap + tools <= span;
  groupOwnRow_ = !toolsBeside || parts + tools + group + 2 * gap > span;
  const int nextRow = height + rowGap_;
  // The dragged shares, moved as little as the entries ask.
  int split = right + 1;
  if (toolsBeside) {
    const int rowRight = groupOwnRow_ ? right : right - group - gap;
    split = std::clamp(left + static_cast<int>(span * splitRow1_), left + parts, rowRight + 1 - gap - tools);
  }
  const int toolsLeft = toolsBeside ? split + gap : left;
  const int toolsTop = toolsBeside ? top : top + nextRow;
  int groupLeft = left;
  int groupTop = toolsTop + nextRow;
  if (!groupOwnRow_) {
    groupLeft = std::clamp(left + static_cast<int>(span * splitRow2_), toolsLeft + tools + gap,
                           right + 1 - group);
    groupTop = top;
  }
  const int toolsRight = groupOwnRow_ ? right : groupLeft - gap - 1;
  partsBox_->setGeometry(left, top, split - left, height);
  splitters_[1]->setVisible(toolsBeside);
  splitters_[1]->setGeometry(toolsBeside ? QRect(split, top, gap, height) : QRect(left, top, gap, 0));
  toolsBox_->setGeometry(toolsLeft, toolsTop, toolsRight + 1 - toolsLeft, height);
  splitters_[2]->setVisible(!groupOwnRow_);
  splitters_[2]->setGeometry(groupOwnRow_ ? QRect(left, top, gap, 0) : QRect(groupLeft - gap, top, gap, height));
  groupEdit_->setGeometry(groupLeft, groupTop, right + 1 - groupLeft, groupEdit_->height());
  QRect tree = tree_->geometry();
  tree.setTop(groupEdit_->geometry().bottom() + 1 + rowGap_);
  tree_->setGeometry(tree);
}

bool CNcPanelDlg::OnLButtonDown(QPoint point) {
  QWidget* w = Window();
  if (!w) return false;
  const float v = common::SplitConnectedWindows(w, tree_, propList_, splitters_[0], point, -1);
  if (v != 0) {
    splitV_ = v;
    common::ApplySplitFactor(w, tree_, codeView_, splitters_[0], splitV_, 0);
    propList_->setGeometry(codeView_->geometry());
    if (panel_ && panelShown_) panel_->setGeometry(LowerPaneRect());
    profile_.m_fPaletteSplitFactor = splitV_;
    return true;
  }
  bool dragged = false;
  if (const float f =
          common::SplitConnectedWindows(w, partsBox_, toolsBox_, splitters_[1], point, 1)) {
    common::ApplySplitFactor(w, partsBox_, toolsBox_, splitters_[1], f, 1);
    dragged = true;
  } else if (const float g =
                 common::SplitConnectedWindows(w, toolsBox_, groupEdit_, splitters_[2], point, 1)) {
    common::ApplySplitFactor(w, toolsBox_, groupEdit_, splitters_[2], g, 1);
    dragged = true;
  }
  if (!dragged) return false;
  const double span = groupEdit_->geometry().right() + 1 - partsBox_->geometry().left();
  if (span <= 0) return true;
  splitRow1_ = static_cast<float>(partsBox_->width() / span);
  // A group name on a row of its own has no share of the boxes' row.
  if (!groupOwnRow_) splitRow2_ = static_cast<float>((partsBox_->width() + toolsBox_->width()) / span);
  profile_.m_fPaletteSplitFactor2 = splitRow1_;
  profile_.m_fPaletteSplitFactor3 = splitRow2_;
  return true;
}

void CNcPanelDlg::ShowCodeView(bool show) {
  if (!codeView_) return;
  codeView_->setVisible(show);
  if (show) {
    autoapply_->setEnabled(false);
    const bool canUndo = m_gcodeEditor.CanUndo();
    apply_->setEnabled(canUndo);
    reset_->setEnabled(canUndo);
  } else {
    autoapply_->setEnabled(true);
    apply_->setEnabled(false);
    reset_->setEnabled(false);
  }
}

void CNcPanelDlg::ShowPropertyList(bool show) {
  if (!propList_) return;
  propList_->setVisible(show);
  if (show) {
    autoapply_->setEnabled(true);
    UpdateApplyButtons(!propList_->m_adwRedItems.empty(), false);
  }
}

void CNcPanelDlg::UpdateApplyButtons(bool pending, bool mayApply) {
  if (!apply_) return;
  if (codeView_ && !codeView_->isHidden()) {
    apply_->setEnabled(pending);
    reset_->setEnabled(pending);
    autoapply_->setEnabled(false);
    return;
  }
  apply_->setEnabled(pending);
  reset_->setEnabled(pending);
  autoapply_->setEnabled(true);
  if (pending && mayApply && autoapply_->isChecked()) Apply();
}

// ---- host events ---------------------------------------------------------------------------

void CNcPanelDlg::OnDrawingNew(const host::ObjectPtr&) {
  refreshPending_ = true;
}

void CNcPanelDlg::OnDrawingOpen(const host::ObjectPtr&) {
  refreshPending_ = true;
}

void CNcPanelDlg::OnDrawingActivate(const host::ObjectPtr&) {
  if (refreshPending_) return;
  if (Refresh()) ShowOperationTimes();
}

void CNcPanelDlg::OnDrawingDeactivate(const host::ObjectPtr&) {
  EmptyPalette();
}

bool CNcPanelDlg::HostHasDrawings() const {
  const auto app = App() ? App() : host::Application::Instance();
  return !app->Drawings().empty();
}

bool CNcPanelDlg::UndoStepTaken() {
  const auto app = App() ? App() : host::Application::Instance();
  const auto d = app->ActiveDrawing();
  const auto undo = d ? d->LastUndoRecord() : nullptr, redo = d ? d->LastRedoRecord() : nullptr;
  const bool same = d && undoMark_.drawing.lock() == d;
  const bool stepped = same && ((redo && redo == undoMark_.undo.lock()) || (undo && undo == undoMark_.redo.lock()));
  undoMark_ = {d, undo, redo};
  return stepped;
}

void CNcPanelDlg::OnViewAfterRedraw(const host::ObjectPtr&, const host::ObjectPtr&) {
  const bool stepped = UndoStepTaken();
  const bool rebuild = (refreshPending_ || stepped) && IsPaletteVisible();
  refreshPending_ = false;
  if (rebuild && Refresh()) ShowOperationTimes();
}

// ---- Refresh and emptying ------------------------------------------------------------------

bool CNcPanelDlg::DrawingReady() const {
  const auto app = App() ? App() : host::Application::Instance();
  const auto d = app->ActiveDrawing();
  return d && d->ActiveView();
}

bool CNcPanelDlg::Refresh() {
  if (g_refreshDepth > 0 || !HasWindow()) return false;
  ++g_refreshDepth;
  struct Leave {
    ~Leave() { --g_refreshDepth; }
  } leave;
  if (!DrawingReady()) return false;
  tree_->setEnabled(false);
  const int notesBefore = failureNotes_;
  try {
    Rebuild();
  } catch (const std::exception& e) {
    // A store that fails half-way leaves the nodes it made; the tree shows them.
    NoteFailure("The job could not be read whole", e);
  }
  // The progress and the times of the rebuild write over the status line: a failure noted
  // on the way stays the last word.
  if (failureNotes_ != notesBefore && progress_) progress_->SetText(lastFailureNote_);
  tree_->setEnabled(true);
  ++rebuilds_;
  return true;
}

void CNcPanelDlg::Rebuild() {
  propList_->DeleteItemControl();
  propList_->SaveCtrlState();
  propList_->clear();
  rows_.clear();
  ClearCodePane();
  LoadNodes();
  SyncTreeArray();
  tree_->SetDwgObjectsArray(&treeObjects_, 1);
  PlaceTreeMarker();
  FillPartsBox();
  FillToolsBox();
  ShowSelection();
}

void CNcPanelDlg::LoadNodes() {
  if (tree_) tree_->SetDwgObjectsArray(nullptr, 0);
  treeObjects_.clear();
  objects_.DeleteAllObjects();
  const QString previous = progress_ ? progress_->GetText() : QString();
  // The progress line paints at once when set: a job of thousands of operations would spend
  // more on painting their count than on loading them. Between its first and its last text
  // it shows one every tenth of a second.
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> shown;
  objects_.LoadObjects(
      format_,
      [this, &shown](const std::string& text, int32_t position) {
        if (!progress_) return;
        const auto now = Clock::now();
        if (shown && position != 0 && now - *shown < std::chrono::milliseconds(100)) return;
        shown = now;
        progress_->SetText(Q(text));
      },
      previous.toStdString());
}

void CNcPanelDlg::EmptyPalette() {
  if (!HasWindow()) return;
  if (toolSetShown_) WriteToolMagazine();
  propList_->DeleteItemControl();
  propList_->clear();
  propList_->m_adwRedItems.clear();
  rows_.clear();
  ClearCodePane();
  tree_->SetDwgObjectsArray(nullptr, 0);
  treeObjects_.clear();
  objects_.DeleteAllObjects();
  tree_->SetDwgObjectsArray(&treeObjects_, 0);
  partsBox_->clear();
  partsBox_->addItem(Q(WindowText(wtext::kNoPart)));
  partsBox_->setCurrentIndex(0);
  toolsBox_->clear();
  toolsBox_->addItem(Q(WindowText(wtext::kNoTools)));
  toolsBox_->setCurrentIndex(0);
  // The status line spoke of an operation of the drawing the palette no longer shows.
  if (progress_) progress_->SetText(QString());
  UpdateApplyButtons(false);
}

void CNcPanelDlg::PostRefresh() {
  if (QWidget* w = Window())
    QMetaObject::invokeMethod(
        w, [this] { Refresh(); }, Qt::QueuedConnection);
}

// ---- the tree ------------------------------------------------------------------------------

void CNcPanelDlg::ApplyTreeGrouping() {
  // The depth of each grouping kind (part, tool, operation group) by the sort order; the
  // tool level falls away when operations are not grouped by tool.
  std::array<int, 3> kinds{0, 1, 2};
  std::stable_sort(kinds.begin(), kinds.end(), [this](int a, int b) {
    return profile_.m_arrSortOrder[static_cast<size_t>(a)] <
           profile_.m_arrSortOrder[static_cast<size_t>(b)];
  });
  tree_->m_awLevelOrder.assign(3, 0xFFFF);
  uint16_t depth = 0;
  for (int kind : kinds) {
    if (kind == 1 && !groupedByTool_) continue;
    tree_->m_awLevelOrder[static_cast<size_t>(kind)] = depth++;
  }
  tree_->m_awLevelExpand.assign(profile_.m_arrExpandLevel.begin(), profile_.m_arrExpandLevel.end());
  // Every level above the operations opens, so a new job shows its operations at once.
  for (auto& e : tree_->m_awLevelExpand) e = 1;
}

void CNcPanelDlg::SetGroupedByTool(bool on) {
  groupedByTool_ = on;
  if (!tree_) return;
  ApplyTreeGrouping();
  Refresh();
}

void CNcPanelDlg::SyncTreeArray() {
  treeObjects_.clear();
  for (const auto& node : objects_.BlockSets()) treeObjects_.push_back(node.get());
  if (tree_) tree_->m_pDwgObjects = &treeObjects_;
}

HTREEITEM CNcPanelDlg::FindNodeItem(const common::CDwgObject* object) const {
  if (!tree_ || !object) return nullptr;
  std::vector<HTREEITEM> stack;
  for (int i = tree_->topLevelItemCount() - 1; i >= 0; --i) stack.push_back(tree_->topLevelItem(i));
  while (!stack.empty()) {
    HTREEITEM item = stack.back();
    stack.pop_back();
    if (tree_->GetItemType(item) == 0 &&
        common::CObjectsTree::GetItemData(item) == reinterpret_cast<quintptr>(object))
      return item;
    for (int i = item->childCount() - 1; i >= 0; --i) stack.push_back(item->child(i));
  }
  return nullptr;
}

void CNcPanelDlg::SelectNodeItem(HTREEITEM item) {
  if (!tree_ || !item) return;
  tree_->scrollToItem(item);
  tree_->setCurrentItem(item);
}

void CNcPanelDlg::DeleteNodeItem(const common::CDwgObject* object) {
  HTREEITEM item = FindNodeItem(object);
  if (!tree_ || !item) return;
  if (item == tree_->m_hMarkerItem) {
    tree_->ClearMarker();
    tree_->SetMarkerItem(nullptr);
  }
  if (tree_->GetNextSiblingItem(item)) {
    delete item;
    return;
  }
  // Group nodes left empty go with their last operation.
  for (;;) {
    HTREEITEM parent = item->parent();
    delete item;
    if (!parent || parent->childCount() > 0) return;
    item = parent;
  }
}

int CNcPanelDlg::AddOperationNodeObject(std::unique_ptr<CCAMBlockSet> node, int32_t prevId) {
  if (!node || !tree_) return 0;
  CCAMBlockSet* added = node.get();
  if (prevId == 0) {
    objects_.AddBlockSetObject(std::move(node));
    SyncTreeArray();
    tree_->SetDwgObjectsArray(&treeObjects_, 0);
  } else if (prevId == -1) {
    objects_.InsertBlockSetObject(0, std::move(node));
    SyncTreeArray();
    tree_->InsertObject(added, common::TVI_FIRST, nullptr, nullptr);
  } else {
    int32_t index = -1;
    CCAMBlockSet* prev = objects_.FindObjectById(prevId, &index);
    if (!prev) {
      objects_.AddBlockSetObject(std::move(node));
      SyncTreeArray();
      tree_->AddObject(added, nullptr, nullptr);
    } else {
      objects_.InsertBlockSetObject(index + 1, std::move(node));
      SyncTreeArray();
      std::vector<HTREEITEM> chain;
      HTREEITEM prevItem = tree_->GetObjectItemParents(prev, &chain);
      tree_->InsertObject(added, prevItem ? prevItem : common::TVI_LAST, prev, &chain);
    }
  }
  SelectNodeItem(FindNodeItem(added));
  PlaceTreeMarker();
  return 1;
}

void CNcPanelDlg::AddOperationNode(int32_t operationId, int32_t prevId) {
  const auto blockSet =
      FetchFromStore([&](const StorePtr& s) { return s->GetBlockSetByID(operationId); });
  if (!blockSet) return;
  int changed = 0;
  auto node = objects_.MakeBlockSetObject(blockSet, true, &changed, format_);
  if (!node) {
    // A node with this ID was brought up to date instead.
    RefreshOperationNode(operationId);
    return;
  }
  AddOperationNodeObject(std::move(node), prevId);
}

void CNcPanelDlg::RemoveOperationNode(int32_t operationId) {
  // An operation whose regeneration failed is told as gone, yet the job still holds it: its
  // node stays, showing the failure the store keeps with it, so that the tree never lacks
  // an operation that is cut, and the user reads why it failed.
  if (const auto kept = FetchFromStore([&](const StorePtr& s) { return s->GetBlockSetByID(operationId); })) {
    RefreshOperationNode(operationId);
    com::Variant cause;
    try {
      cause = kept->GetPropertyByName(camprops::key::CAM_UpdateFailure);
    } catch (const com::ComError& e) {
      DisplayReadFailed(e);
    }
    // During a delete the user agreed to, the tie that regenerated the operation tells
    // what went wrong, in one box with this cause.
    const auto app = App() ? App() : host::Application::Instance();
    const auto d = app->ActiveDrawing();
    if (cause.IsString() && !cause.StringRef().empty() && !(d && d->DeleteAgreed()))
      ShowRegenerationFailure(*kept, cause.StringRef());
    return;
  }
  const int32_t index = objects_.IndexOfId(operationId);
  if (index >= 0) {
    std::unique_ptr<CCAMBlockSet> removed;
    DeleteNodeItem(objects_.BlockSets()[static_cast<size_t>(index)].get());
    objects_.RemoveBlockSetObject(index, &removed);
    SyncTreeArray();
  }
  PlaceTreeMarker();
  if (objects_.BlockSets().empty()) {
    propList_->SaveCtrlState();
    propList_->clear();
    rows_.clear();
    ClearCodePane();
  }
}

void CNcPanelDlg::RefreshOperationNode(int32_t operationId) {
  if (!tree_) return;
  int32_t index = -1;
  CCAMBlockSet* node = objects_.FindObjectById(operationId, &index);
  const auto blockSet =
      FetchFromStore([&](const StorePtr& s) { return s->GetBlockSetByID(operationId); });
  bool wasSelected = false;
  if (node) {
    HTREEITEM item = FindNodeItem(node);
    wasSelected = item && item == tree_->currentItem();
    if (!blockSet) return;
    int changed = 0;
    node->InitFromBlockSet(blockSet, &changed, std::nullopt);
    common::CObjectsTree::ShowAttention(item, *node);
    if (changed) {
      filling_ = true;
      DeleteNodeItem(node);
      CCAMBlockSet* before =
          index > 0 ? objects_.BlockSets()[static_cast<size_t>(index - 1)].get() : nullptr;
      HTREEITEM beforeItem = before ? FindNodeItem(before) : nullptr;
      HTREEITEM added = nullptr;
      if (beforeItem) {
        std::vector<HTREEITEM> chain;
        tree_->GetObjectItemParents(before, &chain);
        added = tree_->InsertObject(node, beforeItem, before, &chain);
      } else {
        added = tree_->InsertObject(node, common::TVI_FIRST, nullptr, nullptr);
      }
      filling_ = false;
      if (wasSelected) SelectNodeItem(added);
    }
  } else if (blockSet) {
    int changed = 0;
    if (auto made = objects_.MakeBlockSetObject(blockSet, true, &changed, format_)) {
      objects_.AddBlockSetObject(std::move(made));
      SyncTreeArray();
      tree_->SetDwgObjectsArray(&treeObjects_, 0);
    }
  }
  if (!state_.batch && wasSelected) {
    ShowSelection();
    // The status line's run time is the operation's as it now stands.
    ShowOperationTimes();
  }
}

void CNcPanelDlg::SelectOperationAndCodeLine(int32_t operationId, int32_t segmentGraphicId) {
  CCAMBlockSet* node = objects_.FindObjectById(operationId);
  HTREEITEM item = node ? FindNodeItem(node) : nullptr;
  if (!item) return;
  SelectNodeItem(item);
  SelectSegmentLines(operationId, segmentGraphicId);
}

void CNcPanelDlg::PlaceTreeMarker() {
  if (!tree_) return;
  CCAMBlockSet* target = nullptr;
  if (const auto store = CreateJobStore()) {
    try {
      if (const auto selected = store->GetSelectedBlockSet())
        target = objects_.FindObjectById(static_cast<int32_t>(selected->ID()));
    } catch (const com::ComError& e) {
      // The marker goes to the last operation.
      DisplayReadFailed(e);
    }
  }
  if (!target && !objects_.BlockSets().empty()) target = objects_.BlockSets().back().get();
  HTREEITEM item = target ? FindNodeItem(target) : nullptr;
  if (!item) tree_->ClearMarker();
  tree_->SetMarkerItem(item);
}

void CNcPanelDlg::OnTreeSelChanged() {
  if (filling_ || !tree_) return;
  propList_->DeleteItemControl();
  propList_->m_adwRedItems.clear();
  UpdateApplyButtons(false);
  const auto store = CreateJobStore();
  HTREEITEM item = tree_->currentItem();
  // The old line selection and the caret's record go before the new node is shown; the
  // user's new node stays selected.
  if (currentLine_.operationId != 0) m_gcodeEditor.SelectText(-1, 0, 0);
  m_gcodeMap.RemoveAll();
  currentLine_ = {};
  ShowSelection();
  auto* node = item ? dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item)) : nullptr;
  // A selection that fails is noted on the status line.
  if (store && node) SelectOnlyBlockSetByID(store, static_cast<int32_t>(node->m_nID), true);
}

// ---- parts and tools boxes -----------------------------------------------------------------

void CNcPanelDlg::AddPartNode(int32_t partId) {
  const auto part = FetchFromStore([&](const StorePtr& s) { return s->GetPartByID(partId); });
  if (!part) return;
  int changed = 0;
  if (auto node = objects_.MakePartObject(part, true, &changed, format_))
    objects_.Parts().push_back(std::move(node));
}

bool CNcPanelDlg::RemovePartNode(int32_t partId) {
  auto& parts = objects_.Parts();
  auto it = std::find_if(parts.begin(), parts.end(),
                         [partId](const auto& p) { return p->m_nID == partId; });
  if (it == parts.end()) return false;
  parts.erase(it);
  return true;
}

void CNcPanelDlg::RefreshPartsBox() {
  FillPartsBox();
}

void CNcPanelDlg::FillPartsBox() {
  if (!partsBox_) return;
  const QSignalBlocker block(partsBox_);
  partsBox_->clear();
  const auto& parts = objects_.Parts();
  for (size_t i = 0; i < parts.size(); ++i)
    partsBox_->addItem(Q(parts[i]->m_strName), static_cast<int>(i));
  partsBox_->addItem(Q(WindowText(wtext::kRunPartSetup)));
  int current = parts.empty() ? 0 : -1;
  if (const auto store = CreateJobStore()) {
    try {
      if (const auto part = store->GetSelectedPart()) {
        com::Variant name = part->GetPropertyByName("CAM_PartName");
        const int found = partsBox_->findText(Q(name.IsEmpty() ? std::string() : name.ToString()),
                                              Qt::MatchExactly);
        if (found >= 0 && found < static_cast<int>(parts.size())) current = found;
      }
    } catch (const com::ComError& e) {
      // The first part is shown as current.
      DisplayReadFailed(e);
    }
  }
  partsBox_->setCurrentIndex(current < 0 ? 0 : current);
  OnSize(0, 0);
  ApplyDefaultLights();
}

void CNcPanelDlg::RefreshToolsBox() {
  FillToolsBox();
}

void CNcPanelDlg::FillToolsBox() {
  if (!toolsBox_) return;
  const QSignalBlocker block(toolsBox_);
  ToolsCombo()->ResetContent();
  // The tool set's tools in its order, each with its data as the entry's tip.
  common::CGlossary glossary;
  int32_t selectedNumber = -1;
  try {
    const auto store = CreateJobStore();
    const auto toolSet = store ? store->GetToolSet() : nullptr;
    if (const auto selected = toolSet ? toolSet->GetSelectedTool() : nullptr)
      selectedNumber = selected->Position();
    for (int32_t i = 0; toolSet && i < toolSet->ToolCount(); ++i) {
      const auto tool = toolSet->GetToolByInd(i);
      if (!tool) continue;
      const ToolFacts facts = FactsOf(tool, glossary.GetTable(tool->TableName()));
      ToolsCombo()->AddEntry(Q(ToolInfoText(facts, true, false)).trimmed(), facts.number,
                             ToolKindOfTable(facts.table));
      toolsBox_->setItemData(toolsBox_->count() - 1, Q(ToolInfoText(facts, true, true)),
                             Qt::ToolTipRole);
    }
  } catch (const com::ComError& e) {
    // A tool set that cannot be read shows what was read of it.
    DisplayReadFailed(e);
  }
  ToolsCombo()->AddEntry(
      Q(WindowText(toolsBox_->count() > 0 ? wtext::kOtherTool : wtext::kNoTools)), {}, 0);
  // The tool set's selected tool is the current entry; the first without one.
  const int current = selectedNumber >= 0 ? toolsBox_->findData(selectedNumber) : -1;
  toolsBox_->setCurrentIndex(current >= 0 && current + 1 < toolsBox_->count() ? current : 0);
  OnSize(0, 0);
  drawingTipDismissed_ = false;
  // The next emptying keeps the tool set shown here in the tool-magazine file.
  toolSetShown_ = true;
}

std::vector<int32_t> CNcPanelDlg::ToolNumbers() const {
  std::vector<int32_t> numbers;
  if (!toolsBox_) return numbers;
  for (int i = 0; i + 1 < toolsBox_->count(); ++i)
    numbers.push_back(toolsBox_->itemData(i).toInt());
  return numbers;
}

// ---- the lower pane ------------------------------------------------------------------------

std::vector<CCAMBlockSet*> CNcPanelDlg::NodesBelow(HTREEITEM item) const {
  std::vector<CCAMBlockSet*> nodes;
  if (!item) return nodes;
  std::vector<HTREEITEM> stack{item};
  while (!stack.empty()) {
    HTREEITEM it = stack.back();
    stack.pop_back();
    if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(it)))
      nodes.push_back(node);
    for (int i = it->childCount() - 1; i >= 0; --i) stack.push_back(it->child(i));
  }
  return nodes;
}

std::vector<int32_t> CNcPanelDlg::ChosenOperations() const {
  HTREEITEM item = tree_ ? tree_->currentItem() : nullptr;
  if (!item || dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item))) return {};
  std::vector<int32_t> ids;
  for (CCAMBlockSet* node : NodesBelow(item)) ids.push_back(static_cast<int32_t>(node->m_nID));
  return ids;
}

void CNcPanelDlg::ShowSelection() {
  if (!tree_ || !propList_ || state_.batch) return;
  HTREEITEM item = tree_->currentItem();
  ClearCodePane();
  state_.gcodeStale = true;
  rows_.clear();
  // The code view is filled unless a running command's setup panel holds the lower pane.
  const bool code = profile_.m_bGCodeView != 0 && !(panel_ && panelShown_);
  if (item) {
    propsEditable_ = true;
    if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item))) {
      rows_ = OperationRows(*node);
      if (code) CreateOperationGCode(node);
    } else {
      if (item->childCount() > 0) {
        rows_ = GroupRows(NodesBelow(item));
        propsEditable_ = GroupRowsEditable(CreateJobStore());
      }
      if (code) CreatePartGCode(item);
    }
  }
  propList_->m_adwRedItems.clear();
  // The same number of rows keeps its cells: only texts that differ change, so the
  // selection and the scroll position stay.
  if (propList_->GetItemCount() != static_cast<int>(rows_.size())) {
    propList_->SaveCtrlState();
    propList_->clear();
    for (size_t i = 0; i < rows_.size(); ++i) new QTreeWidgetItem(propList_);
    propList_->RestoreCtrlState();
  }
  for (size_t i = 0; i < rows_.size(); ++i) {
    QTreeWidgetItem* row = propList_->topLevelItem(static_cast<int>(i));
    // An operation word as its operation's name ("Pocket Milling", not its kind key).
    const QString name = Q(rows_[i].uiName),
                  value = hostwin::ShownValue(rows_[i].key, Q(ShownValue(rows_[i])));
    if (row->text(0) != name) row->setText(0, name);
    if (row->text(1) != value) row->setText(1, value);
    const QVariant data = row->data(0, Qt::UserRole);
    if (!data.isValid() || data.toULongLong() != i)
      row->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
  }
  FitPropertyNames();
  state_.propertiesStale = false;
  ShowOperationTimes();
}

void CNcPanelDlg::FitPropertyNames() {
  // The names column widens to its longest name ("Operation Number" read as "Operation
  // Nu..." at the stored width), leaving the values at least as much of the pane.
  const QAbstractItemView* view = propList_;
  const int needed = std::max(propList_->header()->sectionSizeHint(0), view->sizeHintForColumn(0));
  const int room = propList_->viewport()->width() / 2;
  const int width = std::min(needed, std::max(room, propList_->columnWidth(0)));
  if (propList_->columnWidth(0) < width) propList_->setColumnWidth(0, width);
}

void CNcPanelDlg::ShowOperationTimes() {
  if (!tree_ || !progress_) return;
  HTREEITEM item = tree_->currentItem();
  if (!item) return;
  auto minutesOf = [](CCAMBlockSet* node) {
    common::StringArray names{"OperationTime"}, values;
    if (!node->GetProps(&names, &values) || values.empty()) return 0.0;
    try {
      return std::stod(values[0]);
    } catch (const std::invalid_argument&) {
      return 0.0;  // no time of its own
    } catch (const std::out_of_range&) {
      return 0.0;  // as above
    }
  };
  if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item))) {
    const double minutes = minutesOf(node);
    if (minutes == 0) return;
    progress_->RememberPrevText();
    progress_->SetText(
        Q(lingo::Format(WindowText(wtext::kTimeOf), node->m_strName, OperationTimeText(minutes))));
    return;
  }
  double sum = 0;
  for (CCAMBlockSet* node : NodesBelow(item)) sum += minutesOf(node);
  if (sum == 0) return;
  progress_->RememberPrevText();
  progress_->SetText(Q(lingo::Format(WindowText(wtext::kSummaryTime), item->text(0).toStdString(),
                                     OperationTimeText(sum))));
}

const PropertyRow* CNcPanelDlg::RowOf(const common::EditListRecord& record) const {
  const QTreeWidgetItem* item =
      propList_ ? propList_->topLevelItem(common::CellKeyRow(record.cellKey)) : nullptr;
  if (!item) return nullptr;
  const size_t index = item->data(0, Qt::UserRole).toULongLong();
  return index < rows_.size() ? &rows_[index] : nullptr;
}

DWORD CNcPanelDlg::GetSubItemType(const common::EditListRecord& record) {
  if (common::CellKeyColumn(record.cellKey) == 0) return 0;
  const PropertyRow* row = RowOf(record);
  return row ? CellKind(*row, propsEditable_) : 0;
}

std::string CNcPanelDlg::GetSubItemList(const common::EditListRecord& record) {
  const PropertyRow* row = RowOf(record);
  std::string list;
  if (!row) return list;
  if (row->key == "ToolNumber") {
    if (!toolsBox_ || toolsBox_->count() <= 1) return list;
    for (int i = 0; i + 1 < toolsBox_->count(); ++i)
      list += toolsBox_->itemText(i).toStdString() + "^" +
              std::to_string(toolsBox_->itemData(i).toInt()) + "|";
    return list;
  }
  GetPropertyChoiceList(row->key, list);
  return list;
}

long CNcPanelDlg::EndEditItem(const common::EditListRecord&, const std::string*) {
  if (autoapply_ && autoapply_->isChecked()) {
    QMetaObject::invokeMethod(
        Window(), [this] { Apply(); }, Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(
        Window(), [this] { UpdateApplyButtons(propList_ && !propList_->m_adwRedItems.empty()); },
        Qt::QueuedConnection);
  }
  return 1;
}

void CNcPanelDlg::Apply() {
  if (panel_ && panelShown_) {
    PostPanelCommand(setuppanel::kApply);
    UpdateApplyButtons(false, false);
    return;
  }
  if (CodePaneShown()) {
    OnApplyGCodeChanges();
    UpdateApplyButtons(false, false);
    return;
  }
  if (!propList_ || !propList_->isVisible()) {
    UpdateApplyButtons(false);
    return;
  }
  refused_.clear();
  propList_->OnMbOk();
  // Values the store refused stay typed and red, so the user can mend them.
  // Reset puts back the value the operation keeps, which the list shows now.
  for (const auto& [key, text] : refused_) {
    const int row = common::CellKeyRow(key), column = common::CellKeyColumn(key);
    const std::string stored = propList_->GetItemText(row, column).toStdString();
    propList_->SetItemText(row, column, Q(text));
    propList_->m_adwRedItems.push_back(key);
    propList_->m_adwChangeKeys.push_back(key);
    propList_->m_astrChangeOld.push_back(stored);
    propList_->m_astrChangeNew.push_back(text);
  }
  UpdateApplyButtons(!refused_.empty(), false);
}

void CNcPanelDlg::ResetEdits() {
  if (panel_ && panelShown_)
    PostPanelCommand(setuppanel::kDrop);
  else if (CodePaneShown())
    ResetGCode();
  else if (propList_)
    propList_->OnMbCancel();
  UpdateApplyButtons(false);
}

void CNcPanelDlg::EndEditItemSet(const std::vector<DWORD>& keys,
                                 const std::vector<std::string>& texts) {
  if (!tree_ || keys.size() < 2) return;
  HTREEITEM item = tree_->currentItem();
  if (!item) return;
  std::vector<uint32_t> positions;
  for (size_t i = 1; i < keys.size(); ++i) {
    const int row = common::CellKeyRow(keys[i]);
    auto* rowItem = propList_->topLevelItem(row);
    const uint32_t index = rowItem ? rowItem->data(0, Qt::UserRole).toUInt() : 0xFFFF;
    positions.push_back(MakeCellKey(index, static_cast<uint32_t>(common::CellKeyColumn(keys[i]))));
  }
  const std::vector<int32_t> tools = ToolNumbers();
  if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item))) {
    state_.batch = false;
    ApplyPropertiesToOperation(*node, rows_, positions, texts, tools, state_);
  } else if (item->childCount() > 0) {
    tree_->SaveControlsSettings(nullptr);
    state_.batch = true;
    ApplyGroupPropertyEdits(NodesBelow(item), rows_, positions, texts, tools, state_);
    state_.batch = false;
    tree_->RestoreControlsSettings(nullptr);
  }
  ShowSelection();
  // A cell whose row now shows another value than the one typed was not written.
  for (size_t i = 1; i < keys.size() && i - 1 < texts.size(); ++i) {
    const int row = common::CellKeyRow(keys[i]), column = common::CellKeyColumn(keys[i]);
    if (row < propList_->GetItemCount() &&
        propList_->GetItemText(row, column).toStdString() != texts[i - 1])
      refused_.emplace_back(keys[i], texts[i - 1]);
  }
}

}  // namespace ncpanel
