// The tool store dialog (see SelToolDlg.h).
#include "SelToolDlg.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "CalculatorDlg.h"
#include "CellEditors.h"
#include "ComError.h"
#include "Controls.h"
#include "CommonStrings.h"
#include "Help.h"
#include "HostHelpers.h"
#include "MessageSink.h"
#include "NameMap.h"
#include "NcFeedCalc.h"
#include "NcToolDbObj.h"
#include "Numbers.h"
#include "SplitBar.h"
#include "ToolRecordUnits.h"
#include "ToolStorePictures.h"

namespace nctooldbui {

namespace {

using com::Variant;
using namespace selid;

// The size the dialog first opens at, in dialog units, unless its contents need more.
constexpr QSize kDefaultSizeDlu(426, 215);
// The least sizes, in dialog units, of the property panel and the place of the calculator,
// which have no size of their own before a tool shows.
constexpr QSize kPanelSizeDlu(140, 60);
constexpr QSize kCalcSizeDlu(130, 60);
// The comment box shows this many lines.
constexpr int kCommentLines = 3;
// The longest value a toolpath default's field must show whole.
constexpr const char* kWidestOffset = "-99999.999";


// A pane of the splitter: a label over its list (and the list's stand-ins).
QWidget* LabelledPane(QLabel* label, std::initializer_list<QWidget*> views) {
  // The pane starts without a parent and is adopted by the splitter it is added to, and its layout
  // in turn adopts the label and the views. The views share one column with equal stretch. A
  // hidden widget takes no room in a layout, so two views of which one is hidden appear to swap in
  // the same place.
  auto* pane = new QWidget;
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(label);
  for (QWidget* view : views) column->addWidget(view, 1);
  return pane;
}

constexpr const char* kHelpTopic =
    "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_The_Tool_Store";
constexpr long kHelpContext = 52;
// The range for the share of the width that a drag may give the first pane. A drag to 0.05 is
// stored as 0.1, so a tenth of the width stays with the narrower side.
constexpr float kMinSplit = 0.1f, kMaxSplit = 0.9f;

// Fields whose value texts and edits the dialog answers for.
const char* const kOwnerProcessed[] = {
    "Diameter",        "Cut_Diameter",       "Cutter_Diameter", "Cutter_Len",
    "Cut_Width",       "Pilot_Diameter",     "Corner_Radius",   "Large_Diameter",
    "Small_Diameter",  "Small_End_Diameter", "Min_Diameter",    "Max_Diameter",
    "Approach_Height", "Retraction_Height",  "Extra_Depth",     "Radius",
    "BodyDiameter",    "Cutter_Width",       "Pilot_Length",    "Flute_Length",
    "TipRadius",       "InscribedCircle",    "TipToBack"};
// Kept apart from the names above because OnToolTableChanged puts "Length" between the two arrays,
// for each table but "DRILL".
const char* const kOwnerProcessedTail[] = {"HeadLength",     "Height",         "Width",
                                           "Touch_X_Offset", "Touch_Z_Offset", "IsSide"};

// For these tables the panel hides the approach, retraction and extra depth fields, whose values
// come from the chosen tapping head. The answer must agree between ShowToolInfo, which hides them,
// and GetSubItemList, which prepares the heads.
bool IsTapTable(const std::string& table) {
  return table == "TAP" || table == "PIPE_TAP";
}

// Three decimals in fixed notation, so 0.12345 reads "0.123". The offset fields are filled with
// this text and ReadControls parses it back, so an offset that passes through them keeps three
// decimals.
std::string FormatNumber(double value) {
  return QString::number(value, 'f', 3).toStdString();
}

}  // namespace

// Every control starts as a child of the dialog and carries an id, by which common::FindControl
// reaches it later even after a layout has moved it into a pane or frame. An empty text leaves the
// control's own text alone.
template <class W>
W* CSelToolDlg::Make(int id, const QString& text) {
  W* w = new W(this);
  common::SetControlId(w, id);
  if (!text.isEmpty()) common::SetControlText(w, text);
  return w;
}

// The database is held as a bare pointer taken from the owner, so the owner must outlive the
// dialog. It may be null: the methods that list tables or build names check it first.
CSelToolDlg::CSelToolDlg(CNcToolDbUiObj& owner, const ToolSelectionInputs& inputs, QWidget* parent)
    : common::CResizingDialog(kTemplate, parent),
      m_Owner(owner),
      m_Inputs(inputs),
      m_pDb(owner.ToolDatabase().get()),
      m_Profile(owner.Profile()),
      m_fSplitFactor(static_cast<float>(owner.Profile().GetSelToolDlgSplitFactor())),
      m_strTableToSelect(owner.Profile().m_strLastToolTable),
      m_strToolTypeQuery(inputs.query),
      m_fBlankSize(inputs.blankSize) {
  setWindowTitle("Tool Store");
  setModal(true);
  m_fStepover = m_CurTool.StepoverOffset;
  m_fRough = m_CurTool.RoughOffset;
  m_fFinish = m_CurTool.FinishOffset;
  // Without a tool set list both members stay empty. OnInitDialog then opens no popup, and the
  // commands that add a tool to the set are off.
  if (inputs.toolsSetList) {
    m_pToolsSetList = ToolSetListWindowOf(inputs.toolsSetList);
    m_listWidget = ToolSetListWidget(inputs.toolsSetList);
  }
  BuildControls();
  m_askFolder = [this](const std::string& title) {
    return QFileDialog::getExistingDirectory(this, Q(title)).toStdString();
  };
  // localtime_r fills a structure of the caller's, where localtime would hand out one static
  // buffer shared by the whole process.
  m_localTime = [] {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
  };
  // The name goes in as the proposal and comes back as typed. On cancel it is left untouched and
  // false is returned, which ends OnCopyTool without a new record.
  m_askNewName = [this](std::string& name) {
    CCAMNewToolNameDlg dlg(this);
    dlg.m_strName = Q(name);
    if (dlg.exec() != QDialog::Accepted) return false;
    name = dlg.m_strName.toStdString();
    return true;
  };
}

CSelToolDlg::~CSelToolDlg() {
  // Set first, because OnFocusChanged and eventFilter return early on it while the controls are
  // being taken down.
  closing_ = true;
  // The children die in the base destructors, when this object is no longer a CSelToolDlg:
  // the focus moves of their going must not reach it.
  QObject::disconnect(qApp, nullptr, this, nullptr);
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
  // Reached with a popup when the dialog dies without passing through done(), which deletes the
  // popup and so clears this pointer. The list belongs to the caller, so it is detached before the
  // popup goes as a child of the dialog.
  if (m_pPopup) m_pPopup->DetachList();
}

// The order matters: the controls are made first, then laid out, then chained for Tab, since the
// layout and the chain use the member pointers. Signals are connected last, so that nothing done
// while building reaches the handlers.
void CSelToolDlg::BuildControls() {
  m_bLockLayout = 1;  // Qt layouts place the controls, not the anchors
  m_Tree = Make<QTreeWidget>(kTree);
  m_Tree->setHeaderHidden(true);
  m_List = Make<CWfcToolsList>(kList);
  m_List->SetServices(m_pDb, &m_Profile);
  m_Subcategory = Make<QLabel>(kSubcategory, "\n\n    Select Tool Subcategory...");
  m_Subcategory->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_Subcategory->hide();
  m_TooltipCheck = Make<QCheckBox>(kTooltip, "Tooltip");
  m_FavoritesCheck = Make<QCheckBox>(kFavorites, "Sho&w favorites only");
  m_ClearFilter = Make<QPushButton>(kClearFilter, "&Clear Filter");
  m_Find = Make<QPushButton>(kFind, "&F");
  // The "Find" tip shows also while the dialog is not the active window.
  m_Find->setToolTip(Q(ToolDbUiString(kStrFindTip)));
  m_Find->setIcon(ToolStoreIcon(kIconFind));
  setWindowIcon(ToolStoreIcon(kIconToolStore));
  setAttribute(Qt::WA_AlwaysShowToolTips);
  auto* toolsButton = Make<QToolButton>(kToolsMenuButton, "Tools");
  connect(toolsButton, &QToolButton::clicked, this, [this, toolsButton] {
    ShowExportImportMenu(toolsButton->mapToGlobal(QPoint(0, toolsButton->height())));
  });
  m_Tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_Tree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowExportImportMenu(m_Tree->viewport()->mapToGlobal(at)); });
  m_Scroller = Make<common::CPanelScroller>(kPanel);
  m_Scroller->setMinimumSize(common::DluToPixels(kPanelSizeDlu, font()));
  m_Panel = new common::CPropsPanel(m_Scroller);
  m_Scroller->SetPanel(m_Panel, 0);
  m_Panel->SetItemsOwner(this);
  // These three have no row in the panel: the name is edited in the description box and the
  // comment in its own box, and the unit is shown beside the values it applies to.
  const std::vector<std::string> hidden = {"Name", "ToolUnit", "Comment"};
  m_Panel->SetHiddenPropsNames(&hidden);
  // An empty label that holds the calculator's cell in the layout. ShowFeedSpeedPanel hands it to
  // the first calculator, which takes over the place.
  m_CalcPlace = Make<QLabel>(kCalc);
  m_CalcPlace->setMinimumSize(common::DluToPixels(kCalcSizeDlu, font()));
  m_StepoverEdit = Make<QLineEdit>(kStepover);
  m_RoughEdit = Make<QLineEdit>(kRough);
  m_FinishEdit = Make<QLineEdit>(kFinish);
  m_DescriptionEdit = Make<QLineEdit>(kDescription);
  m_CommentEdit = Make<QPlainTextEdit>(kComment);
  // The height is fixed from the font: with a line spacing of 15 pixels and a frame of 1, it is 15
  // * 3 + 2 * (1 + 4) = 55 pixels.
  m_CommentEdit->setFixedHeight(m_CommentEdit->fontMetrics().lineSpacing() * kCommentLines +
                                2 * (m_CommentEdit->frameWidth() + 4));
  m_NewTool = Make<QPushButton>(kNewTool, "&New Tool");
  m_UpdateTool = Make<QPushButton>(kUpdateTool, "&Update Tool");
  m_ConfirmCheck = Make<QCheckBox>(kConfirm, "Sh&ow confirmation messages");
  auto* generator = Make<QPushButton>(kGenerator, "Tool's generator...");
  generator->hide();
  generator->setEnabled(false);
  m_Ok = Make<QPushButton>(kOk, "OK");
  m_Close = Make<QPushButton>(kClose, "Close");
  m_AddTool = Make<QPushButton>(kAddTool, "&Add Tool ->");
  LayOutControls(toolsButton);
  // A one pixel widget just outside the visible corner, last in the Tab chain. It receives the
  // focus when Tab leaves the last button, and OnInitDialog tells it which window to pass the
  // focus on to.
  m_Redirector = new common::CFocusRedirector(this);
  common::SetControlId(m_Redirector, kRedirector);
  m_Redirector->setGeometry(-2, -2, 1, 1);
  ChainTabOrder(toolsButton);
  // expandedTo takes the larger value for width and height separately, so the contents are not
  // squeezed when the font makes them need more than the default size.
  resize(sizeHint().expandedTo(common::DluToPixels(kDefaultSizeDlu, font())));

  connect(m_Tree, &QTreeWidget::currentItemChanged, this, [this] { OnToolTableChanged(true); });
  // clicked comes from the user's action and not from setChecked, so setting the box in code does
  // not reload the list.
  connect(m_FavoritesCheck, &QCheckBox::clicked, this, &CSelToolDlg::OnFavorites);
  connect(m_Find, &QPushButton::clicked, this, &CSelToolDlg::OnFind);
  connect(m_ClearFilter, &QPushButton::clicked, this, &CSelToolDlg::OnClearFilter);
  connect(m_NewTool, &QPushButton::clicked, this, &CSelToolDlg::OnNewTool);
  connect(m_UpdateTool, &QPushButton::clicked, this, &CSelToolDlg::OnUpdateTool);
  connect(m_Ok, &QPushButton::clicked, this, &CSelToolDlg::accept);
  connect(m_Close, &QPushButton::clicked, this, &CSelToolDlg::reject);
  connect(m_AddTool, &QPushButton::clicked, this, &CSelToolDlg::OnAddTool);
  // toggled, unlike clicked, is also sent when OnInitDialog sets the box. That is harmless, since
  // it writes back the value just read from the profile.
  connect(m_ConfirmCheck, &QCheckBox::toggled, this,
          [this](bool on) { m_Profile.m_bShowConfMsg = on ? 1 : 0; });
  connect(m_TooltipCheck, &QCheckBox::clicked, this, &CSelToolDlg::OnTooltipOption);
  // The tree is polled for the item under the cursor every 400 ms while tips are on. The hide
  // timer fires once, 2.5 seconds after each start.
  m_hoverTimer.setInterval(400);
  m_hideTimer.setInterval(2500);
  m_hideTimer.setSingleShot(true);
  connect(&m_hoverTimer, &QTimer::timeout, this, &CSelToolDlg::OnHoverTick);
  connect(&m_hideTimer, &QTimer::timeout, this, &CSelToolDlg::OnHideTick);
  m_cursorPos = [] { return QCursor::pos(); };
  // textEdited is sent for typing and not for setText, but textChanged of the comment box is sent
  // for setPlainText as well. OnEditComment therefore has to tell by itself whether the user made
  // the change.
  connect(m_DescriptionEdit, &QLineEdit::textEdited, this, &CSelToolDlg::OnEditDescription);
  connect(m_CommentEdit, &QPlainTextEdit::textChanged, this, &CSelToolDlg::OnEditComment);
  // Selecting a row copies its record into m_CurTool, the working copy that the lower half shows
  // and edits. The record in the list keeps its old values until a save, which is what lets a
  // declined edit be dropped. The blank size goes into the record before the copy so that both
  // have it.
  connect(m_List, &CWfcToolsList::RowSelected, this, [this](int row) {
    CCAMToolInfo* rec = m_List->RecordOf(row);
    if (!rec) return;
    if (m_fBlankSize > 0) rec->BlankSize = m_fBlankSize;
    m_CurTool.CopyFrom(*rec);
    m_CurTool.SetProps(rec->m_Props);
    ShowToolInfo();
  });
  connect(m_List, &CWfcToolsList::RowLeaving, this, &CSelToolDlg::SaveLeavingTool);
  connect(m_List, &CWfcToolsList::FindRequested, this, &CSelToolDlg::OnFind);
  connect(m_List, &CWfcToolsList::DeletePressed, this, &CSelToolDlg::OnDeleteTool);
  connect(m_List, &QTreeWidget::itemDoubleClicked, this, &CSelToolDlg::OnListDoubleClick);
  connect(m_List, &CWfcToolsList::ContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    // The id is captured as "id = id" because a structured binding cannot be captured directly in
    // C++17. The commands run from inside menu.exec, while this menu still exists.
    for (const auto& [id, text] : ContextMenuItems())
      connect(menu.addAction(Q(text)), &QAction::triggered, this,
              [this, id = id] { RunCommand(id); });
    if (!menu.isEmpty()) menu.exec(at);
  });
  // The casts give the braced list one element type. Keys pressed in these three go through
  // eventFilter to the list's RouteKey; the search fields join them in OnToolTableChanged, once a
  // table has made them.
  for (QWidget* w : {static_cast<QWidget*>(m_Tree), static_cast<QWidget*>(m_List),
                     static_cast<QWidget*>(m_DescriptionEdit)})
    w->installEventFilter(this);
  connect(m_List, &CWfcToolsList::SearchFocus, this, &CSelToolDlg::OnSearchFocus);
  // This signal covers the whole application, so focus moves in other windows arrive too, as does
  // a null widget when the focus leaves the program.
  connect(qApp, &QApplication::focusChanged, this, &CSelToolDlg::OnFocusChanged);
  m_showHelp = [this](const std::string& topic, long context) {
    common::CHtmlHelpAPI().HtmlHelpShow(nullptr, this, topic.c_str(), context);
  };
}

// The filter row over the two lists, which share the width by a splitter and take every
// height the window gains; below them the tool's fields, its feeds and speeds and its
// toolpath defaults side by side, then the comment, the description and the buttons.
void CSelToolDlg::LayOutControls(QWidget* toolsButton) {
  auto* filters = new QHBoxLayout;
  filters->addWidget(m_TooltipCheck);
  filters->addStretch(1);
  for (QWidget* w : {static_cast<QWidget*>(m_FavoritesCheck), static_cast<QWidget*>(m_ClearFilter),
                     static_cast<QWidget*>(m_Find), toolsButton})
    filters->addWidget(w);

  m_Splitter = new QSplitter(Qt::Horizontal, this);
  common::SetControlId(m_Splitter, kSplitter);
  // A pane dragged to nothing would vanish with its label, and the clamped split factor could not
  // describe it.
  m_Splitter->setChildrenCollapsible(false);
  m_Splitter->addWidget(LabelledPane(Make<QLabel>(kTreeLabel, "Groups of tools:"), {m_Tree}));
  m_Splitter->addWidget(
      LabelledPane(Make<QLabel>(kListLabel, "Custom Tools:"), {m_List, m_Subcategory}));
  // The pixel sizes become a share of the width: 300 and 500 give 0.375. setSizes does not send
  // splitterMoved, so the ApplySplit that follows does not come back here. value() yields 0 for a
  // missing entry, and a total of 0 is skipped to avoid the division.
  connect(m_Splitter, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = m_Splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > 0) SetDraggedSplitFactor(static_cast<float>(sizes.value(0)) / total);
  });

  auto* fields = new QGridLayout;
  fields->addWidget(Make<QLabel>(kPanelLabel, "Tool Definition Fields:"), 0, 0);
  fields->addWidget(m_Scroller, 1, 0, 2, 1);
  fields->addWidget(Make<QLabel>(kCalcLabel, "Feed && Speed Defaults:"), 0, 1);
  fields->addWidget(m_CalcPlace, 1, 1, 2, 1, Qt::AlignTop);
  fields->addWidget(Make<QLabel>(kDefaultsLabel, "Toolpath Defaults:"), 0, 2);
  fields->addWidget(ToolpathDefaultsFrame(), 1, 2, Qt::AlignTop);
  auto* description = new QHBoxLayout;
  // The ampersand marks the shortcut letter. A label cannot take the focus itself, so the shortcut
  // goes to its buddy, the edit beside it. A doubled ampersand, as in the feeds heading, shows as
  // a plain one.
  auto* descriptionLabel = Make<QLabel>(kDescriptionLabel, "Descr&iption:");
  descriptionLabel->setBuddy(m_DescriptionEdit);
  description->addWidget(descriptionLabel);
  description->addWidget(m_DescriptionEdit, 1);
  auto* comment = new QHBoxLayout;
  auto* commentLabel = Make<QLabel>(kCommentLabel, "Commen&t:");
  commentLabel->setBuddy(m_CommentEdit);
  comment->addWidget(commentLabel, 0, Qt::AlignTop);
  comment->addWidget(m_CommentEdit, 1);
  fields->addLayout(comment, 3, 0);
  fields->addLayout(description, 3, 1, 1, 2, Qt::AlignTop);
  fields->setColumnStretch(0, 1);
  fields->setColumnStretch(1, 1);
  fields->setColumnStretch(2, 1);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {m_NewTool, m_UpdateTool}) buttons->addWidget(b);
  buttons->addWidget(m_ConfirmCheck);
  buttons->addStretch(1);
  for (QPushButton* b : {m_Ok, m_Close, m_AddTool}) buttons->addWidget(b);

  auto* upperLine = Make<QFrame>(kUpperLine);
  upperLine->setFrameShape(QFrame::HLine);
  auto* lowerLine = Make<QFrame>(kLowerLine);
  lowerLine->setFrameShape(QFrame::HLine);
  auto* page = new QVBoxLayout(this);
  page->addLayout(filters);
  // The one entry with a stretch, so it alone grows with the window's height.
  page->addWidget(m_Splitter, 1);
  page->addWidget(upperLine);
  page->addLayout(fields);
  page->addWidget(lowerLine);
  page->addLayout(buttons);
}

void CSelToolDlg::ChainTabOrder(QWidget* toolsButton) {
  // The order of this array is the order of the Tab key. The redirector must stay last, as it is
  // the way out to the tool set list; a new control belongs in front of it.
  QWidget* const chain[] = {m_Tree,         m_List,          m_TooltipCheck, m_FavoritesCheck,
                            m_ClearFilter,  m_Find,          toolsButton,    m_Scroller,
                            m_CalcPlace,    m_StepoverEdit,  m_RoughEdit,    m_FinishEdit,
                            m_CommentEdit,  m_DescriptionEdit, m_NewTool,    m_UpdateTool,
                            m_ConfirmCheck, m_Ok,            m_Close,        m_AddTool,
                            m_Redirector};
  // Each call puts one widget right after another, so the pairs must be joined from front to back
  // for the links to add up to one chain.
  for (size_t i = 1; i < std::size(chain); ++i)
    QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The box of the toolpath defaults: the three offsets under their heading.
QWidget* CSelToolDlg::ToolpathDefaultsFrame() {
  auto* frame = Make<QFrame>(kDefaultsFrame);
  frame->setFrameShape(QFrame::Box);
  auto* grid = new QGridLayout(frame);
  grid->addWidget(Make<QLabel>(kOffsetLabel, "Offset Amount"), 0, 0, 1, 2);
  auto* line = Make<QFrame>(kOffsetLine);
  line->setFrameShape(QFrame::HLine);
  grid->addWidget(line, 1, 0, 1, 2);
  // Labels and edits are matched by index and must be kept in the same order. The heading and the
  // line take grid rows 0 and 1, so entry 0 stands in grid row 2.
  const std::pair<int, const char*> labels[] = {
      {kStepoverLabel, "Stepo&ver"}, {kRoughLabel, "Rou&gh"}, {kFinishLabel, "&Finish"}};
  QLineEdit* edits[] = {m_StepoverEdit, m_RoughEdit, m_FinishEdit};
  for (int row = 0; row < 3; ++row) {
    auto* label = Make<QLabel>(labels[row].first, labels[row].second);
    label->setBuddy(edits[row]);
    grid->addWidget(label, row + 2, 0);
    edits[row]->setMinimumWidth(common::LineEditWidthShowing(edits[row], kWidestOffset));
    grid->addWidget(edits[row], row + 2, 1);
  }
  return frame;
}

// The options are read before the tree is filled, because filling it may select the last used
// table and load its tools. The tool set popup comes last, when the store has its size and place
// to be set beside.
void CSelToolDlg::OnInitDialog() {
  int32_t tooltip = 1;
  // When the profile has no such option, m_bTooltip keeps the value it had.
  if (m_Profile.LoadTooltipOption(tooltip)) m_bTooltip = tooltip != 0 ? 1 : 0;
  m_TooltipCheck->setChecked(m_bTooltip != 0);
  if (m_bTooltip)
    m_hoverTimer.start();
  else
    m_hoverTimer.stop();
  m_hoverItem = m_shownItem = nullptr;
  m_tipPos = QPoint(-1, -1);
  m_ConfirmCheck->setChecked(m_Profile.m_bShowConfMsg != 0);
  CResizingDialog::OnInitDialog();
  ApplySplit();
  FillToolTree(m_strToolTypeQuery);
  m_Tree->setFocus();
  if (m_listWidget && m_pToolsSetList && m_pToolsSetList->IsWindow()) {
    m_pPopup = new CToolsSetPopup(this);
    // Read before AttachList hands the list over to the popup, while it still has the width of its
    // own window.
    const int width = m_listWidget->width();
    // Kept above the windows of the program while the store is open: the window manager
    // raises the modal store over its whole group on every click in it, this list included.
    m_pPopup->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    m_pPopup->resize(width, height());
    // The store moves over by half the list's width, and both stay on the screen.
    move(x() - width / 2, y());
    // Placed once here without a frame, as the popup has not shown yet. ShowPopup places it again
    // when the frame is known.
    PlacePopup();
    m_pPopup->AttachList(m_listWidget);
    // A window shown before the store it belongs to would be stacked under the windows the
    // store opens over: once the store is up, showEvent shows it.
    if (isVisible()) ShowPopup();
    // Tab goes round both windows: past the last control here into the list, and past the
    // list back to the tree.
    QWidget* list = common::FindControl(m_listWidget, 1007);
    // Where the control with that id is not found, Tab lands on the list's window itself.
    m_Redirector->SetWindowToFocusRedirection(list ? list : m_listWidget.data());
    m_pPopup->Redirector()->SetWindowToFocusRedirection(common::FindControl(this, kTreeLabel));
  } else {
    // Dropping the pointer turns off everything that depends on a tool set: the double click, the
    // apply step of OK, and the "Add Tool" button on later table changes. The button is hidden
    // here as well, since FillToolTree may already have shown it while the pointer was still set.
    m_pToolsSetList.reset();
    m_AddTool->hide();
  }
}

// ---- the tree -----------------------------------------------------------------------------

ToolTreeNode* CSelToolDlg::NodeOf(const QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  // The item stores the address of its node as an integer. nodes_ owns the nodes, so the pointer
  // holds until ResetToolTree, which drops items and nodes together.
  return reinterpret_cast<ToolTreeNode*>(item->data(0, Qt::UserRole).value<qulonglong>());
}

ToolTreeNode* CSelToolDlg::SelectedNode() const {
  return NodeOf(m_Tree->currentItem());
}

// Two levels are enough: FillToolTree builds groups and, below them, tables, and nothing deeper.
std::vector<QTreeWidgetItem*> CSelToolDlg::AllItems() const {
  std::vector<QTreeWidgetItem*> items;
  for (int i = 0; i < m_Tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = m_Tree->topLevelItem(i);
    items.push_back(top);
    for (int j = 0; j < top->childCount(); ++j) items.push_back(top->child(j));
  }
  return items;
}

void CSelToolDlg::ResetToolTree() {
  // Clearing the tree changes its current item. With signals on, that would run OnToolTableChanged
  // in the middle of the reset. The hover pointers are dropped as their items die, and the nodes
  // go after the items that refer to them.
  const QSignalBlocker block(m_Tree);
  m_hoverItem = m_shownItem = nullptr;
  m_Tree->clear();
  nodes_.clear();
}

// The database returns one flat array of strings, three per table: type, subtype and table name.
// Each change of type opens a group, so rows of one type must come together. MILL, MILL, DRILL
// make two groups, while MILL, DRILL, MILL would make three.
void CSelToolDlg::FillToolTree(const std::string& query) {
  if (!m_pDb) return;
  ResetToolTree();
  // Taken afresh from the profile at each fill, so that a refilled tree returns to the table last
  // used.
  m_strTableToSelect = m_Profile.m_strLastToolTable;
  Variant types;
  try {
    if (query.empty())
      m_pDb->GetToolTypes(types);
    else
      m_pDb->GetToolTypesByStoredQuery(query, types);
  } catch (const com::ComError& e) {
    // An empty tree would read as a database without tools: the user is told why.
    ui::MessageBox("The tool tables cannot be listed: " + e.Description(),
                   ToolDbUiString(kStrApplicationTitle), ui::Buttons::OK, ui::Icon::Error);
    types = Variant();
  }
  const auto* e = ArrayElements(types);
  if (!e) return;
  auto text = [&](size_t i) { return (*e)[i].IsString() ? (*e)[i].StringRef() : std::string(); };
  QTreeWidgetItem* group = nullptr;
  QTreeWidgetItem* toSelect = nullptr;
  std::string previousType;
  bool first = true;
  const QSignalBlocker block(m_Tree);
  // An incomplete triple at the end is left out: seven strings give two rows.
  for (size_t i = 0; i + 2 < e->size(); i += 3) {
    const std::string type = text(i), subtype = text(i + 1), table = text(i + 2);
    // The flag is needed for a first type that is an empty string, which would equal the initial
    // previousType and leave no group to add to.
    if (first || type != previousType) {
      group = new QTreeWidgetItem(m_Tree, {Q(m_Glossary.GetToolType(type))});
      nodes_.push_back(std::make_unique<ToolTreeNode>());
      nodes_.back()->flags = ToolTreeNode::kGroup;
      group->setData(0, Qt::UserRole, qulonglong(reinterpret_cast<quintptr>(nodes_.back().get())));
      group->setData(0, Qt::UserRole + 1, kImageGroup);
      group->setIcon(0, ToolKindImage(kImageGroup));
    }
    first = false;
    previousType = type;
    QTreeWidgetItem* made = group;
    ToolTreeNode* node = NodeOf(group);
    // Where subtype and type are the same, no child is made: the group itself stands for the table
    // and carries both flags. Code that tells the two apart must therefore test kTable before
    // kGroup, as OnToolTableChanged does.
    if (subtype != type) {
      made = new QTreeWidgetItem(group, {Q(m_Glossary.GetToolSubType(subtype))});
      nodes_.push_back(std::make_unique<ToolTreeNode>());
      node = nodes_.back().get();
      node->flags = ToolTreeNode::kTable;
      made->setData(0, Qt::UserRole, qulonglong(reinterpret_cast<quintptr>(node)));
    } else {
      node->flags |= ToolTreeNode::kTable;
    }
    node->table = table;
    node->type = type;
    node->subtype = subtype;
    made->setData(0, Qt::UserRole + 1, kImageTable);
    made->setIcon(0, ToolKindImage(kImageTable));
    if (!m_strTableToSelect.empty() && table == m_strTableToSelect) toSelect = made;
  }
  if (m_Tree->topLevelItemCount() > 0) m_Tree->topLevelItem(0)->setExpanded(true);
  // Signals of the tree are still blocked here, so setCurrentItem does not trigger the load. It is
  // called once by hand, after the item is expanded and in view. Without a matching table nothing
  // is loaded.
  if (toSelect) {
    if (toSelect->parent()) toSelect->parent()->setExpanded(true);
    toSelect->setExpanded(true);
    m_Tree->scrollToItem(toSelect, QAbstractItemView::PositionAtTop);
    m_Tree->setCurrentItem(toSelect);
    OnToolTableChanged(true);
  }
}

// The common path for showing a table. With notify true another table was chosen, so the search
// fields are built anew and the remembered tool id is forgotten. With false the same table is read
// again after a filter or a record command, and the fields keep their contents.
void CSelToolDlg::OnToolTableChanged(bool notify) {
  ResetToolTip();
  // Must run before ClearList, since the save looks up the edited record in the list. Commands
  // that have already stored or discarded the edit clear m_bToolModified before coming here, or
  // the question would be asked again.
  if (m_bToolModified) SaveLeavingTool(-1);
  m_bToolModified = 0;
  m_strCurTable.clear();
  m_List->ClearList();
  if (notify) m_List->m_nIdToSelect = -1;
  m_CurTool.Clear();
  m_CurTool.m_Props.clear();
  ToolTreeNode* node = SelectedNode();
  // The working copy gets the table's defaults before any tool is selected. They stay on view when
  // the table or the filter yields no tool.
  if (node && !node->table.empty())
    m_CurTool.InitFromDefaults(m_pDb, node->table.c_str(), node->type.c_str(),
                               node->subtype.c_str());
  if (node && (node->flags & ToolTreeNode::kTable)) {
    m_strCurTable = node->table;
    m_strCurType = node->type;
    m_strCurSubType = node->subtype;
    m_NewTool->setEnabled(true);
    m_UpdateTool->setEnabled(false);
    if (notify) {
      m_List->LoadTable(m_strCurTable);
      // The fields belong to the table just loaded, so each load has to install the filter again
      // for their keys to reach RouteKey.
      for (QWidget* field : m_List->m_arrSearchCtrls) field->installEventFilter(this);
    }
    // A tapping head is chosen as a property of a tap and is not added to the tool set by itself.
    m_AddTool->setVisible(m_pToolsSetList && m_strCurTable != "TAPPING_HEAD");
    std::vector<std::string> owned(std::begin(kOwnerProcessed), std::end(kOwnerProcessed));
    if (m_strCurTable != "DRILL") owned.push_back("Length");
    owned.insert(owned.end(), std::begin(kOwnerProcessedTail), std::end(kOwnerProcessedTail));
    m_Panel->SetOwnerProcessedPropsNames(&owned);
    // The panel is there before the list's selection shows the first tool in it.
    ShowFeedSpeedPanel();
    m_List->LoadTools(m_strCurTable, m_FavoritesCheck->isChecked());
    m_Subcategory->hide();
    m_List->show();
  } else if (node && (node->flags & ToolTreeNode::kGroup)) {
    // A plain group has no tools of its own: the hint to choose a subcategory replaces the list,
    // and the cleared table name makes OnNewTool return at once.
    m_List->hide();
    m_Subcategory->show();
    m_strCurTable.clear();
    m_strCurType.clear();
    m_strCurSubType.clear();
    m_NewTool->setEnabled(false);
    m_UpdateTool->setEnabled(false);
    m_AddTool->hide();
  } else {
    m_AddTool->hide();
  }
  // For a group the table name is now empty, which hides the calculator. For a table the operation
  // is the same as in the call above, so nothing is rebuilt.
  ShowFeedSpeedPanel();
  // A table without tools shows the defaults of a new tool.
  if (m_List->GetSelectedIndex() < 0) ShowToolInfo();
}

// ---- filters ------------------------------------------------------------------------------

void CSelToolDlg::OnFavorites() {
  OnToolTableChanged(false);
}

// Reads the search fields into the parameters, flags those that hold a value, stores both for this
// table and reloads the list. A field finds its parameter by comparing property pointers.
void CSelToolDlg::OnFind() {
  auto& params = m_List->m_arrSearchParams;
  auto& flags = m_List->m_arrUseInQuery;
  for (QWidget* field : m_List->m_arrSearchCtrls) {
    common::CCommonProperty* param = nullptr;
    if (auto* edit = qobject_cast<common::CPropEdit*>(field))
      param = edit->m_pProp;
    else if (auto* combo = qobject_cast<common::CPropComboBox*>(field))
      param = combo->m_pProp;
    // The field's own flag: fields follow the columns, flags the search parameters.
    size_t p = 0;
    while (p < params.size() && params[p].get() != param) ++p;
    if (!param || p >= flags.size()) continue;
    // Cleared before reading, so a field whose text cannot be read takes no part in the query,
    // even if it did last time.
    flags[p] = 0;
    if (auto* edit = qobject_cast<common::CPropEdit*>(field)) {
      if (!edit->UpdateVal()) continue;
    } else if (auto* combo = qobject_cast<common::CPropComboBox*>(field)) {
      // The empty last entry is no choice at all (a yes/no box would read it as "No").
      if (combo->currentText().isEmpty())
        param->m_varValue = Variant();
      else
        combo->UpdateVal();
    }
    // An empty field does not restrict the search.
    if (!IsBlankValue(param->m_varValue)) flags[p] = 1;
  }
  m_Profile.StoreSearchParams(params, flags, m_strCurTable);
  OnToolTableChanged(false);
}

void CSelToolDlg::OnClearFilter() {
  auto& flags = m_List->m_arrUseInQuery;
  // Flags and parameters are emptied and stored first, then the fields on the screen are brought
  // in line with them.
  std::fill(flags.begin(), flags.end(), 0u);
  for (auto& p : m_List->m_arrSearchParams) {
    p->m_varValue = Variant();
    p->m_varMin = Variant();
    p->m_varMax = Variant();
    p->m_strUnits.clear();
  }
  m_Profile.StoreSearchParams(m_List->m_arrSearchParams, flags, m_strCurTable);
  for (QWidget* field : m_List->m_arrSearchCtrls) {
    // The last entry is the empty one that OnFind reads as no choice. A box without entries gets
    // index -1, which Qt takes as no selection.
    if (auto* combo = qobject_cast<QComboBox*>(field)) combo->setCurrentIndex(combo->count() - 1);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->clear();
  }
  OnToolTableChanged(false);
}

// ---- the lower half -----------------------------------------------------------------------

void CSelToolDlg::ShowToolInfo() {
  // Filling the boxes below sends change signals. While this is set, the edit handlers return at
  // once, so showing a tool does not mark it as modified.
  showingTool_ = true;
  // Set to zero before the calculator gets the tool, so that no feed or speed from an earlier
  // calculation stays on view.
  m_CurTool.Speed = m_CurTool.Feed = m_CurTool.CuttingSpeed = m_CurTool.IPR_CLPT = 0;
  if (m_EmbCalc) m_EmbCalc->SetTool(&m_CurTool);
  m_fStepover = m_CurTool.StepoverOffset;
  m_fRough = m_CurTool.RoughOffset;
  m_fFinish = m_CurTool.FinishOffset;
  // The toolpath defaults show for tools with a positive roughing offset; for others the whole box
  // is hidden. The edits are filled either way, since ReadControls reads them whether visible or
  // not.
  ShowToolpathDefaults(m_CurTool.RoughOffset > 0);
  m_StepoverEdit->setText(Q(FormatNumber(m_fStepover)));
  m_RoughEdit->setText(Q(FormatNumber(m_fRough)));
  m_FinishEdit->setText(Q(FormatNumber(m_fFinish)));

  std::vector<std::string> hidden = {"Name", "ToolUnit", "Comment"};
  if (IsTapTable(m_CurTool.DBTableName))
    hidden.insert(hidden.end(),
                  {"Approach_Height", "Retraction_Height", "Extra_Depth", "Retraction_Ratio"});
  m_Panel->SetHiddenPropsNames(&hidden);
  if (m_CurTool.DBTableName == "LATHE_TURNING") {
    // The tip angle follows from the insert shape, so it can be edited for "Cust. Diamond" and is
    // locked for the other shapes. EndEditItem applies the same rule when the shape changes.
    if (const auto* insert = m_CurTool.FindProp("InsertType")) {
      const std::vector<std::string> disabled = {"TipAngle"};
      const bool custom =
          insert->m_varValue.IsString() && insert->m_varValue.StringRef() == "Cust. Diamond";
      m_Panel->SetDisabledPropsNames(custom ? nullptr : &disabled, 0);
    }
  } else {
    m_Panel->SetDisabledPropsNames(nullptr, 0);
  }
  OnRefillProps();

  const auto* name = m_CurTool.FindProp("Name");
  std::string description =
      name && !IsBlankValue(name->m_varValue) ? name->m_varValue.ToString() : std::string();
  // A tool without a stored name shows the name generated from its values. The property itself
  // stays blank, so the text keeps following the values.
  if (description.empty()) description = DefaultNameOfValues(m_CurTool);
  m_DescriptionEdit->setText(Q(description));
  const auto* comment = m_CurTool.FindProp("Comment");
  std::string commentText =
      comment && !IsBlankValue(comment->m_varValue) ? comment->m_varValue.ToString() : "";
  // The database's text for an absent value is shown as an empty box.
  if (commentText == ToolDbUiString(kStrAbsent)) commentText.clear();
  m_CommentEdit->setPlainText(Q(commentText));
  // These are locked by MarkModified while a tool has unsaved edits, and showing a tool frees them
  // again.
  m_FavoritesCheck->setEnabled(true);
  m_ClearFilter->setEnabled(true);
  m_Find->setEnabled(true);
  showingTool_ = false;
}

// Keeps one calculator for the table's primary operation and builds a new one only when that
// operation changes. A table without an operation, or a failed query, leaves an empty name, and
// the calculator is hidden.
void CSelToolDlg::ShowFeedSpeedPanel() {
  std::string primary;
  try {
    if (m_pDb && !m_strCurTable.empty()) m_pDb->GetPrimaryOpByTable(m_strCurTable, primary);
  } catch (const com::ComError&) {
    primary.clear();
  }
  // The database may list several operations separated by commas; the first one decides.
  primary = common::GetFirstOpTypeFromString(primary.c_str(), ',');
  if (primary != m_strPrimaryOp || !m_EmbCalc) {
    QWidget* place = m_CalcPlace;
    if (m_EmbCalc) {
      // The old calculator stands in a layout cell. A fresh label takes the cell over before the
      // calculator is deleted, so that the new one finds a place to move into and the layout keeps
      // its shape.
      place = new QLabel(this);
      place->setMinimumSize(common::DluToPixels(kCalcSizeDlu, font()));
      common::TakePlaceOf(m_EmbCalc, place);
      delete m_EmbCalc.data();
      common::SetControlId(place, kCalc);
    }
    m_CalcPlace = nullptr;
    m_EmbCalc = new CWfcEmbFSCalcDlg(m_Owner, this);
    m_EmbCalc->Create(place, primary);
    m_CalcPlace = m_EmbCalc;
    m_strPrimaryOp = primary;
  }
  m_EmbCalc->setVisible(!primary.empty());
}

void CSelToolDlg::ShowToolpathDefaults(bool show) {
  // The box and its heading go with the fields they hold.
  for (int id : {kDefaultsLabel, kDefaultsFrame, kOffsetLabel, kOffsetLine, kStepoverLabel,
                 kRoughLabel, kFinishLabel, kStepover, kRough, kFinish})
    if (QWidget* w = common::FindControl(this, id)) w->setVisible(show);
}

void CSelToolDlg::OnRefillProps() {
  // Hands the panel the live properties of m_CurTool, so rows in the panel are indexes into
  // m_Props. After properties are added or removed this must run again for the two to agree.
  m_Panel->SetPropertyArray(&m_CurTool.m_Props, nullptr, nullptr, this);
  common::ReplaceChildsText(m_Panel, "Name", "Description", 0, 0);
  m_Scroller->UpdatePanel(m_Panel);
  // The fields show whole: the scroller is as wide as the panel beside its scroll bar.
  constexpr int kPanelInset = 4;
  // With a panel 200 pixels wide and a scroll bar of 16, the minimum is 200 + 4 + 16 = 220 pixels,
  // unless the basic panel size is wider.
  m_Scroller->setMinimumWidth(std::max(common::DluToPixels(kPanelSizeDlu, font()).width(),
                                       m_Panel->width() + kPanelInset + m_Scroller->VerticalBar()->sizeHint().width()));
}

void CSelToolDlg::MarkModified() {
  // The edit is recorded twice: as a mark on the row and as m_bToolModified here. The filter
  // controls are locked because they reload the list, and "Update Tool" is opened.
  m_List->MarkSelectedModified();
  m_bToolModified = 1;
  m_FavoritesCheck->setEnabled(false);
  m_ClearFilter->setEnabled(false);
  m_Find->setEnabled(false);
  m_UpdateTool->setEnabled(true);
}

// The name generated from the values in hand, saved or not. DefaultNameOfRecord asks for the
// stored record by its id instead, so the two differ while an edit is open. A failure gives an
// empty name without a message.
std::string CSelToolDlg::DefaultNameOfValues(const CCAMToolInfo& tool) const {
  std::string name;
  if (!m_pDb || tool.DBTableName.empty()) return name;
  Variant names, values;
  tool.GetPropArrays(&names, &values);
  try {
    m_pDb->GenerateDefToolName2(tool.DBTableName, names, values, name);
  } catch (const com::ComError&) {
    name.clear();
  }
  return name;
}

// The edited values in the argument play no part: table and id alone are sent to the database.
std::string CSelToolDlg::DefaultNameOfRecord(const CCAMToolInfo& tool) const {
  std::string name;
  if (!m_pDb) return name;
  try {
    m_pDb->GenerateDefToolName(tool.DBTableName, tool.DBToolID, name);
  } catch (const com::ComError&) {
    name.clear();
  }
  return name;
}

void CSelToolDlg::OnEditDescription() {
  if (showingTool_ || !SelectedNode()) return;
  const std::string typed = m_DescriptionEdit->text().toStdString();
  // A throwaway copy takes the table name of the selected node, so that the default name can be
  // asked for without changing m_CurTool. A typed text equal to that default is not stored as a
  // name.
  CCAMToolInfo probe;
  probe.CopyFrom(m_CurTool);
  probe.SetProps(m_CurTool.m_Props);
  probe.DBTableName = SelectedNode()->table;
  if (auto* name = m_CurTool.FindProp("Name"); name && typed != DefaultNameOfValues(probe)) {
    name->m_varValue = Variant(typed);
    m_CurTool.Name = typed;
    MarkModified();
  }
}

void CSelToolDlg::OnEditComment() {
  // Without the focus the change came from code, not from typing, and must not mark the tool.
  if (showingTool_ || !m_CommentEdit->hasFocus()) return;
  if (auto* comment = m_CurTool.FindProp("Comment")) {
    comment->m_varValue = Variant(m_CommentEdit->toPlainText().toStdString());
    MarkModified();
  }
}

bool CSelToolDlg::ReadControls() {
  bool ok = true;
  auto read = [&](QLineEdit* edit, double& value) {
    bool good = false;
    const double v = edit->text().toDouble(&good);
    if (good)
      value = v;
    else
      ok = false;
  };
  read(m_StepoverEdit, m_fStepover);
  read(m_RoughEdit, m_fRough);
  read(m_FinishEdit, m_fFinish);
  m_CurTool.StepoverOffset = m_fStepover;
  m_CurTool.RoughOffset = m_fRough;
  m_CurTool.FinishOffset = m_fFinish;
  m_Profile.m_bShowConfMsg = m_ConfirmCheck->isChecked() ? 1 : 0;
  return ok;
}

// ---- the property panel's requests --------------------------------------------------------

common::DWORD CSelToolDlg::GetSubItemType(const common::EditListRecord& record) {
  // The key's row is an index into m_Props and is checked first, as the property array may be
  // shorter by the time the panel asks. The answer is 5 for cells that offer a list (yes/no,
  // permissible values, tapping heads) and 0 for typed text.
  const int row = common::CellKeyRow(record.cellKey);
  if (row < 0 || row >= static_cast<int>(m_CurTool.m_Props.size())) return 0;
  const common::CCommonProperty& p = *m_CurTool.m_Props[row];
  if (p.m_vtType == common::VT_BOOL) return 5;
  Variant values;
  try {
    if (m_pDb)
      m_pDb->GetPermissibleValues(m_CurTool.DBTableName, p.m_strName,
                                  GetMetricTapDiameter(&m_CurTool), values);
  } catch (const com::ComError& e) {
    // Only which editor the cell opens with: a cell whose values cannot be listed is
    // edited as typed text, checked when stored, and the status line says why.
    TellNotShown("The choices of " + p.m_strName + " cannot be listed", e);
    values = Variant();
  }
  // "TappingHead" offers a list even when no head fits; GetSubItemList then fills it with the
  // single entry for an absent value.
  if (!IsBlankValue(values)) return 5;
  return p.m_strName == "TappingHead" ? 5 : 0;
}

std::string CSelToolDlg::GetSubItemList(const common::EditListRecord& record) {
  const int row = common::CellKeyRow(record.cellKey);
  const int column = common::CellKeyColumn(record.cellKey);
  if (row < 0 || row >= static_cast<int>(m_CurTool.m_Props.size())) return {};
  const common::CCommonProperty& p = *m_CurTool.m_Props[row];
  // Column 1 asks for the text of the value with its unit, such as "12.7 mm". The insert shape and
  // the tip angle have no length unit and go without. For the other columns the answer is the list
  // of choices.
  if (column == 1) {
    std::string text = UiText(m_pDb, p.m_varValue);
    if (p.m_strName == "TipAngle" || p.m_strName == "InsertType") return text;
    const auto* unit = m_CurTool.FindProp("ToolUnit");
    if (!unit) return {};
    return text + " " + UiText(m_pDb, unit->m_varValue);
  }
  if (p.m_vtType == common::VT_BOOL) return "No|Yes|";
  Variant values;
  try {
    if (m_pDb)
      m_pDb->GetPermissibleValues(m_CurTool.DBTableName, p.m_strName,
                                  GetMetricTapDiameter(&m_CurTool), values);
  } catch (const com::ComError& e) {
    // Only the choices the cell offers: a cell whose values cannot be listed offers none,
    // the values it takes are checked when they are stored, and the status line says why.
    TellNotShown("The choices of " + p.m_strName + " cannot be listed", e);
    values = Variant();
  }
  if (IsBlankValue(values))
    return p.m_strName == "TappingHead" ? ToolDbUiString(kStrAbsent) + "|" : std::string();
  // The cell offers names, but a head is read by its id. The map kept here lets EndEditItem turn
  // the chosen name back into an id, and the row number tells it which cell the map belongs to.
  if (IsTapTable(m_CurTool.DBTableName) && p.m_strName == "TappingHead") {
    m_nTapHeadRow = row;
    m_mapTapHeads.clear();
    const auto* unit = m_CurTool.FindProp("ToolUnit");
    const auto* diameter = m_CurTool.FindProp("Diameter");
    if (unit && diameter && m_pDb) {
      Variant names, ids;
      try {
        m_pDb->GetTappingHeadsForTap(UiText(m_pDb, unit->m_varValue),
                                     diameter->m_varValue.ToDouble(), names, ids);
      } catch (const com::ComError&) {
        names = ids = Variant();
      }
      const auto* n = ArrayElements(names);
      const auto* d = ArrayElements(ids);
      // Runs to the end of the shorter array, so a name without an id is left out.
      for (size_t i = 0; n && d && i < n->size() && i < d->size(); ++i)
        m_mapTapHeads[(*n)[i].ToString()] = (*d)[i].ToI4();
    }
  } else if (!IsTapTable(m_CurTool.DBTableName)) {
    m_nTapHeadRow = -1;
    m_mapTapHeads.clear();
  }
  // A lathe tool marked as a side tool has no neutral hand, so that choice is dropped. EndEditItem
  // keeps the same rule by turning "Neutral" into "Left" when IsSide becomes yes.
  const auto* side = m_CurTool.FindProp("IsSide");
  const bool sideTool = m_CurTool.DBTableName.find("LATHE") != std::string::npos &&
                        p.m_strName == "Hand" && side &&
                        side->m_varValue.Type() == com::VarType::Bool && side->m_varValue.ToBool();
  std::string list;
  // Each entry ends with the separator, the last one too, as in "Left|Right|". A value that is not
  // an array gives no entries.
  for (const Variant& v : values.IsArray() ? values.ArrayRef() : std::vector<Variant>{}) {
    std::string text = UiText(m_pDb, v);
    if (text.empty()) text = ToolDbUiString(kStrAbsent);
    if (sideTool && text == "Neutral") continue;
    list += text + "|";
  }
  return list;
}

// Takes a finished edit. Column 1 holds the values this dialog parses itself, with units and
// dependent fields; for other columns the panel stores the value and the dialog adds what follows
// from it. A value that cannot be read is noted in m_pendingInvalid, and OnFocusChanged complains
// when the focus leaves the panel.
long CSelToolDlg::EndEditItem(const common::EditListRecord& record, const std::string* text) {
  m_pendingInvalid = nullptr;
  const int row = common::CellKeyRow(record.cellKey);
  const int column = common::CellKeyColumn(record.cellKey);
  common::CCommonProperty* p = row >= 0 && row < static_cast<int>(m_CurTool.m_Props.size())
                                   ? m_CurTool.m_Props[row].get()
                                   : nullptr;
  if (p && text && column == 1) {
    if (p->m_strName == "InsertType") {
      static const std::map<std::string, double> kTipAngles = {
          {"35 Diamond", 35}, {"55 Diamond", 55}, {"80 Diamond", 80}, {"Square", 90},
          {"Triangle", 60},   {"Round", 0},       {"80 Trigon", 80}};
      p->m_varValue = Variant(*text);
      const std::vector<std::string> disabled = {"TipAngle"};
      if (*text != "Cust. Diamond") {
        // Choosing "Triangle", for instance, sets the tip angle to 60. A shape missing from the
        // table leaves the angle as it was.
        auto it = kTipAngles.find(*text);
        if (auto* tip = m_CurTool.FindProp("TipAngle"); tip && it != kTipAngles.end())
          tip->m_varValue = Variant(it->second);
        m_Panel->SetDisabledPropsNames(&disabled, 0);
      } else {
        m_Panel->SetDisabledPropsNames(nullptr, 0);
      }
      // Queued, so the panel is rebuilt after this call has returned to the editor that made it,
      // not underneath it.
      QMetaObject::invokeMethod(this, &CSelToolDlg::OnRefillProps, Qt::QueuedConnection);
      return 0;
    }
    if (p->m_strName == "IsSide") {
      auto* hand = m_CurTool.FindProp("Hand");
      if (hand) {
        // Accepts both the plain word and the text by which the database layer shows true.
        const bool yes = *text == "Yes" || *text == UiText(m_pDb, Variant(true));
        p->m_varValue = Variant(yes);
        if (yes && hand->m_varValue.IsString() && hand->m_varValue.StringRef() == "Neutral")
          hand->m_varValue = Variant("Left");
      }
      QMetaObject::invokeMethod(this, &CSelToolDlg::OnRefillProps, Qt::QueuedConnection);
      return 0;
    }
    if (const auto* unitProp = m_CurTool.FindProp("ToolUnit")) {
      const std::string unit = UiText(m_pDb, unitProp->m_varValue);
      std::string typedUnit;
      // The helper returns millimetres whatever unit was typed, and the unit separately. A result
      // of 1e100 or more stands for text that is not a number.
      const double mm = common::GetMetricNumValFromString2(text->c_str(), &typedUnit);
      if (mm >= 1e100) {
        m_pendingInvalid = m_Panel->GetItemCtrl(row);
      } else if (typedUnit == unit) {
        // Same unit as the tool: millimetres go back to the tool's unit. In an inch tool "1 in"
        // arrives as 25.4 and is stored as 1.
        p->m_varValue = Variant(unit == "in" ? mm / common::kMmPerInch : mm);
      } else {
        // The other unit was typed, so the whole tool changes to it. In an inch tool "10 mm" is
        // stored as 10; in a metric tool "1 in" arrives as 25.4 and is stored as 1. The value is
        // already in the new unit when the record is converted, which is why the field's name is
        // passed along.
        p->m_varValue = Variant(unit == "mm" ? mm / common::kMmPerInch : mm);
        bool changed = false;
        ConvertToolRecordUnits(&m_CurTool, typedUnit.c_str(), p->m_strName.c_str(), changed);
        if (m_List->m_pCurTool) m_List->m_pCurTool->SetProps(m_CurTool.m_Props);
        QMetaObject::invokeMethod(this, &CSelToolDlg::OnRefillProps, Qt::QueuedConnection);
      }
    }
  } else if (p && text) {
    if (!m_Panel->UpdatePropery(row, 1)) {
      m_pendingInvalid = m_Panel->GetItemCtrl(row);
    } else if (row == m_nTapHeadRow && m_mapTapHeads.count(*text) && m_pDb) {
      Variant names, values;
      if (DbCall(
              [&] { m_pDb->GetToolProps("TAPPING_HEAD", m_mapTapHeads[*text], names, values); })) {
        // Finds a field of the head by name in the two parallel arrays. A field that is not there
        // gives a blank value, which becomes 0 below.
        auto value = [&](const char* field) {
          const auto* n = ArrayElements(names);
          const auto* v = ArrayElements(values);
          for (size_t i = 0; n && v && i < n->size() && i < v->size(); ++i)
            if ((*n)[i].IsString() && (*n)[i].StringRef() == field) return (*v)[i];
          return Variant();
        };
        const Variant headUnit = value("ToolUnit");
        const std::string toolUnit = m_CurTool.GetToolUnit();
        const std::string head = IsBlankValue(headUnit) ? "" : headUnit.ToString();
        for (const char* field :
             {"Approach_Height", "Retraction_Height", "Retraction_Ratio", "Extra_Depth"}) {
          const Variant v = value(field);
          double d = IsBlankValue(v) ? 0.0 : v.ToDouble();
          // Lengths are converted to the tap's unit, but a ratio has none and is copied as it is.
          // A height of 0.5 from an inch head becomes 12.7 in a metric tap. A head without a unit
          // is taken to match the tool.
          if (std::string(field) != "Retraction_Ratio" && !head.empty() && head != toolUnit)
            d = head == "in" ? d * common::kMmPerInch : d / common::kMmPerInch;
          if (auto* target = m_CurTool.FindProp(field)) {
            target->m_varValue = Variant(d);
          } else {
            // A tap that lacks the field gets it, so the head's values are stored with the tool
            // even though ShowToolInfo hides them.
            auto added = std::make_unique<common::CCommonProperty>();
            added->m_strName = field;
            added->m_vtType = common::VT_R8;
            added->m_varValue = Variant(d);
            m_CurTool.m_Props.push_back(std::move(added));
          }
        }
      }
    }
  }
  MarkModified();
  return 0;
}

// ---- record commands ----------------------------------------------------------------------

bool CSelToolDlg::Confirm(int32_t textId, int32_t captionId) const {
  // With confirmations switched off the answer counts as yes.
  if (!m_ConfirmCheck->isChecked()) return true;
  return ui::MessageBox(ui::MessageBoxRequest::FromStyle(
             ToolDbUiString(textId), ToolDbUiString(captionId), ui::MB_YESNO)) == ui::IDYES;
}

// Runs a database call and turns a ComError into a message and a false result. Callers must stop
// on false and leave their state as it was before the call. Other exceptions pass through.
bool CSelToolDlg::DbCall(const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (const com::ComError& e) {
    ui::MessageBox(ui::MessageBoxRequest::FromStyle(
        e.Description(), ToolDbUiString(kStrApplicationTitle), ui::MB_OK | ui::MB_ICONSTOP));
    return false;
  }
}

// Tapping heads need a unique name. An unchanged name passes without a query. An empty or taken
// one is replaced by the default name, in the tool and on the screen, and false is returned so
// that the user can look at it and try again.
bool CSelToolDlg::CheckTapHeadName(const std::string& previous) {
  auto* name = m_CurTool.FindProp("Name");
  const std::string text =
      name && !IsBlankValue(name->m_varValue) ? name->m_varValue.ToString() : std::string();
  if (!text.empty() && text == previous) return true;
  bool unique = false;
  if (!text.empty() && !DbCall([&] { unique = IsToolNameUniqueInDb(m_pDb, m_strCurTable, text); }))
    return false;
  if (unique) return true;
  const std::string def =
      m_CurTool.DBToolID >= 0 ? DefaultNameOfRecord(m_CurTool) : DefaultNameOfValues(m_CurTool);
  if (name) name->m_varValue = Variant(def);
  m_CurTool.Name = def;
  showingTool_ = true;
  m_DescriptionEdit->setText(Q(def));
  showingTool_ = false;
  ui::MessageBox(ui::MessageBoxRequest::FromStyle(ToolDbUiString(kStrUniqueTapHead),
                                                  ToolDbUiString(kStrApplicationTitle),
                                                  ui::MB_OK | ui::MB_ICONSTOP));
  return false;
}

void CSelToolDlg::SelectNewRow(int32_t id, bool remember) {
  if (remember) m_List->m_nIdToSelect = id;
  // The row is negative when the tool is not in the list, for example because a filter leaves it
  // out; then nothing is selected.
  const int row = m_List->FindItemById(id);
  m_List->setFocus();
  if (row >= 0) m_List->SelectRow(row);
  m_Profile.m_LastSelTool = row;
}

// Stores or drops the edit when the user moves away from a tool. A negative row means the selected
// one, for callers that are about to reload the list.
void CSelToolDlg::SaveLeavingTool(int leavingRow) {
  // On the way back to a tool whose write failed nothing is written.
  if (!m_bToolModified || m_nReturnToTool >= 0) return;
  CCAMToolInfo* rec = m_List->RecordOf(leavingRow >= 0 ? leavingRow : m_List->GetSelectedIndex());
  // No record, or a selected row without its mark, means there is nothing to store.
  if (!rec || (leavingRow < 0 && !rec->EditState)) {
    m_bToolModified = 0;
    return;
  }
  // Only the edited tool is written. Leaving another row happens on the way back to the
  // edited one after its write failed: writing there would give that tool the edit.
  if (rec->DBToolID != m_CurTool.DBToolID) return;
  if (Confirm(kStrConfirmUpdate, kStrUpdateTool)) {
    // The default name is asked for before the write, while the database still has the old values.
    // If the tool's name equals it, the Name property is removed below, so a generated name is not
    // stored as a fixed one.
    const std::string def = DefaultNameOfRecord(m_CurTool);
    const int32_t id = rec->DBToolID;
    rec->CopyFrom(m_CurTool);
    rec->SetProps(m_CurTool.m_Props);
    // CopyFrom takes over the fields of the working copy; the id is put back so that the record
    // still stands for the same row.
    rec->DBToolID = id;
    if (auto* name = rec->FindProp("Name");
        name && !IsBlankValue(name->m_varValue) && name->m_varValue.ToString() == def)
      rec->m_Props.erase(std::find_if(rec->m_Props.begin(), rec->m_Props.end(),
                                      [](const auto& p) { return p->m_strName == "Name"; }));
    Variant names, values;
    rec->GetPropArrays(&names, &values);
    if (!DbCall([&] { m_pDb->SetToolProps(m_CurTool.DBTableName, id, names, values); })) {
      // The edit stays: the selection goes back to the tool, which keeps its mark.
      m_nReturnToTool = id;
      // The selection is about to move when this runs, so the way back is queued until that move
      // is done. m_nReturnToTool stays set through SelectRow, because selecting the row makes the
      // list leave another one and call this method again; it must then write nothing.
      QMetaObject::invokeMethod(
          this,
          [this, id] {
            const int row = m_List->FindItemById(id);
            m_List->SelectRow(row);
            m_nReturnToTool = -1;
            if (CCAMToolInfo* back = m_List->RecordOf(row)) {
              back->EditState = 1;
              m_bToolModified = 1;
              m_List->viewport()->update();
            }
          },
          Qt::QueuedConnection);
      return;
    }
    m_List->FillRow(m_List->FindItemById(id), rec);
  }
  // Also reached when the user declines: the record was not touched, so clearing the marks drops
  // the edit.
  m_bToolModified = 0;
  rec->EditState = 0;
  m_List->viewport()->update();
}

void CSelToolDlg::OnUpdateTool() {
  const int row = m_List->GetSelectedIndex();
  CCAMToolInfo* rec = m_List->RecordOf(row);
  if (!rec || !rec->EditState) return;
  if (!Confirm(kStrConfirmUpdate, kStrUpdateTool)) {
    // The marks go first, so that the reload does not ask about the same edit again; it then shows
    // the stored values.
    rec->EditState = 0;
    m_bToolModified = 0;
    OnToolTableChanged(false);
    return;
  }
  const std::string def = DefaultNameOfRecord(m_CurTool);
  const std::string previous = rec->Name;
  if (auto* name = m_CurTool.FindProp("Name")) {
    const std::string text = IsBlankValue(name->m_varValue) ? "" : name->m_varValue.ToString();
    // An ordinary tool whose name equals the generated one is stored without a name. A tapping
    // head keeps its name and must pass the check against the old one.
    if (m_strCurTable != "TAPPING_HEAD") {
      if (text == def)
        m_CurTool.m_Props.erase(std::find_if(m_CurTool.m_Props.begin(), m_CurTool.m_Props.end(),
                                             [](const auto& p) { return p->m_strName == "Name"; }));
    } else if (!CheckTapHeadName(previous)) {
      return;
    }
  }
  // The save works on the list's own working tool, which is made here if there is none yet. Its id
  // is kept across the copy so that the right record is written.
  if (!m_List->m_pCurTool) m_List->PrepareSelectedTool(true);
  if (!m_List->m_pCurTool) return;
  const int32_t id = m_List->m_pCurTool->DBToolID;
  m_List->m_pCurTool->CopyFrom(m_CurTool);
  m_List->m_pCurTool->SetProps(m_CurTool.m_Props);
  m_List->m_pCurTool->DBToolID = id;
  m_List->m_pCurTool->EditState = 0;
  if (!DbCall([&] { m_List->SaveWorkingTool(); })) {
    // Nothing the user typed is lost: the tool stays current and marked.
    rec->EditState = 1;
    m_bToolModified = 1;
    m_List->viewport()->update();
    return;
  }
  m_bToolModified = 0;
  rec->EditState = 0;
  OnToolTableChanged(false);
}

// Adds a record from the values on view. Blank values are left out, and so is a name equal to the
// generated one, except for tapping heads, which need theirs.
void CSelToolDlg::OnNewTool() {
  if (m_strCurTable.empty()) return;
  ReadControls();
  std::vector<Variant> names, values;
  if (m_strCurTable == "TAPPING_HEAD" && !CheckTapHeadName({})) return;
  const std::string def = DefaultNameOfValues(m_CurTool);
  for (const auto& p : m_CurTool.m_Props) {
    if (!p || IsBlankValue(p->m_varValue)) continue;
    if (p->m_strName == "Name" && m_strCurTable != "TAPPING_HEAD" &&
        p->m_varValue.ToString() == def)
      continue;
    names.emplace_back(p->m_strName);
    values.push_back(p->m_varValue);
  }
  // The new tool follows the favorites filter: with the filter on, a tool that is not a favorite
  // would be missing from the list after the reload.
  names.emplace_back("IsFavorite");
  values.emplace_back(m_FavoritesCheck->isChecked());
  int32_t id = -1;
  if (!DbCall([&] { m_pDb->AddNewRecord(m_strCurTable, Variant(names), Variant(values), id); }))
    return;
  // The edit now lives in the new record. Were the flag left set, the reload would offer to write
  // it to the tool it started from as well.
  m_bToolModified = 0;
  m_List->m_nIdToSelect = id;
  OnToolTableChanged(false);
  SelectNewRow(id, true);
}

void CSelToolDlg::OnCopyTool() {
  ToolTreeNode* node = SelectedNode();
  if (!node || !(node->flags & ToolTreeNode::kTable) || !m_pDb) return;
  const CCAMToolInfo* source = m_List->RecordOf(m_List->GetSelectedIndex());
  std::string name;
  if (!DbCall([&] { name = MakeUniqueToolName(m_pDb, m_strCurTable, source ? source->Name : ""); }))
    return;
  // Asks again, with the last typed name, until the name is free. Cancelling or a failed query
  // ends the copy with nothing added.
  for (bool unique = false; !unique;) {
    if (!m_askNewName || !m_askNewName(name)) return;
    if (!DbCall([&] { unique = IsToolNameUniqueInDb(m_pDb, m_strCurTable, name); })) return;
  }
  std::vector<Variant> names, values;
  // With no tool selected the new record gets just a name. Otherwise all properties are copied and
  // the name is exchanged, or added when the source had none.
  if (!source) {
    names.emplace_back("Name");
    values.emplace_back(name);
  } else {
    bool named = false;
    for (const auto& p : source->m_Props) {
      names.emplace_back(p->m_strName);
      values.push_back(p->m_strName == "Name" ? Variant(name) : p->m_varValue);
      named = named || p->m_strName == "Name";
    }
    if (!named) {
      names.emplace_back("Name");
      values.emplace_back(name);
    }
  }
  int32_t id = -1;
  if (!DbCall([&] { m_pDb->AddNewRecord(m_strCurTable, Variant(names), Variant(values), id); }))
    return;
  OnToolTableChanged(false);
  SelectNewRow(id, false);
}

void CSelToolDlg::OnDeleteTool() {
  if (!Confirm(kStrConfirmDelete, kStrDeleteTool)) return;
  const int row = m_List->GetSelectedIndex();
  const CCAMToolInfo* rec = m_List->RecordOf(row);
  if (!rec) return;
  const std::string table = rec->DBTableName;
  const int32_t id = rec->DBToolID;
  if (!DbCall([&] { m_pDb->DeleteTool(table, id); })) return;
  m_bToolModified = 0;
  m_Profile.m_LastSelTool = row;
  OnToolTableChanged(false);
  const int count = m_List->topLevelItemCount();
  // The selection stays at the same position, or moves to the new last row. Deleting row 4 of rows
  // 0 to 4 leaves four rows, and min(4, 3) selects row 3. An empty list gives -1 and no selection.
  const int select = std::min(row, count - 1);
  m_List->setFocus();
  if (select >= 0) m_List->SelectRow(select);
  m_Profile.m_LastSelTool = select;
}

void CSelToolDlg::OnToggleFavorite() {
  const CCAMToolInfo* rec = m_List->RecordOf(m_List->GetSelectedIndex());
  if (!rec) return;
  const std::string table = rec->DBTableName;
  const int32_t id = rec->DBToolID;
  const Variant names(std::vector<Variant>{Variant("IsFavorite")});
  // The filter decides the direction: with favorites shown alone, each tool in view is one, so the
  // command takes the mark away; otherwise it sets it. ContextMenuItems chooses its text by the
  // same test.
  const Variant values(std::vector<Variant>{Variant(!m_FavoritesCheck->isChecked())});
  if (!DbCall([&] { m_pDb->SetToolProps(table, id, names, values); })) return;
  OnToolTableChanged(false);
}

std::vector<std::pair<int, std::string>> CSelToolDlg::ContextMenuItems() const {
  std::vector<std::pair<int, std::string>> items;
  const ToolTreeNode* node = SelectedNode();
  if (!node || !(node->flags & ToolTreeNode::kTable)) return items;
  const CCAMToolInfo* rec = m_List->RecordOf(m_List->GetSelectedIndex());
  // A copy can be made without a selected tool, so it is offered for every table; the other
  // commands need a record.
  items.emplace_back(kCmdCopyTool, ToolDbUiString(kStrCopyToolMenu));
  if (!rec) return items;
  items.emplace_back(
      kCmdToggleFavorite,
      ToolDbUiString(m_FavoritesCheck->isChecked() ? kStrRemoveFavorite : kStrAddFavorite));
  // The update is offered when the working copy on view differs from the list's own tool.
  if (m_List->m_pCurTool && !m_CurTool.IsSameTool(*m_List->m_pCurTool))
    items.emplace_back(kCmdUpdateTool, ToolDbUiString(kStrUpdateTool));
  items.emplace_back(kCmdDeleteTool, ToolDbUiString(kStrDeleteToolMenu));
  return items;
}

void CSelToolDlg::RunCommand(int id) {
  switch (id) {
    case kCmdCopyTool:
      OnCopyTool();
      break;
    case kCmdUpdateTool:
      OnUpdateTool();
      break;
    case kCmdDeleteTool:
      OnDeleteTool();
      break;
    case kCmdToggleFavorite:
      OnToggleFavorite();
      break;
    case kNewTool:
      OnNewTool();
      break;
    case kCmdExportTable:
      OnExportTable();
      break;
    case kCmdExportAll:
      OnExportAllTables();
      break;
    case kCmdImportTable:
      OnImportTable();
      break;
    case kCmdImportFolder:
      OnImportFolder();
      break;
    default:
      break;
  }
}

// ---- hand-over and end --------------------------------------------------------------------

void CSelToolDlg::Apply() {
  // Typed offsets that have not been read yet must reach m_CurTool before it is handed over.
  ReadControls();
  std::shared_ptr<jobstore::CAMTool> tool = m_Inputs.tool ? *m_Inputs.tool : nullptr;
  ApplyDbToolToCamTool(m_strCurTable, m_strCurType, m_strCurSubType, tool, &m_CurTool,
                       m_pToolsSetList.get(), true, m_pDb);
  // Remembered so that OK does not add the same tool a second time after "Add Tool".
  m_strLastAddedTable = m_strCurTable;
  m_nLastAddedTool = m_CurTool.DBToolID;
}

void CSelToolDlg::OnAddTool() {
  Apply();
}

void CSelToolDlg::OnListDoubleClick() {
  if (!m_CurTool.Name.empty() && m_pToolsSetList && m_List->m_strCurTable != "TAPPING_HEAD")
    Apply();
}

void CSelToolDlg::accept() {
  // Closing with OK also adds the tool on view, unless it was the last one added or the table
  // holds tapping heads. A tool without a name is first stored as a new record, and then applied
  // to the set.
  if ((m_strCurTable != m_strLastAddedTable || m_CurTool.DBToolID != m_nLastAddedTool) &&
      m_List->m_strCurTable != "TAPPING_HEAD") {
    ReadControls();
    if (m_CurTool.Name.empty() && m_pToolsSetList) OnNewTool();
    if (m_pToolsSetList) Apply();
  }
  done(QDialog::Accepted);
}

void CSelToolDlg::reject() {
  closing_ = true;
  done(QDialog::Rejected);
}

// OK and Close both end here. The timers stop before the tree is emptied, so no hover tick meets a
// deleted item. The list is detached before the popup is deleted, because it belongs to the caller
// and must live on.
void CSelToolDlg::done(int result) {
  closing_ = true;
  m_hoverTimer.stop();
  m_hideTimer.stop();
  common::AdvancedToolTip_Hide(this, 0);
  m_Profile.SaveProfile();
  ResetToolTree();
  if (m_pPopup) {
    m_pPopup->DetachList();
    delete m_pPopup.data();
  }
  CResizingDialog::done(result);
}

bool CSelToolDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && !closing_) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The key's receiver holds the focus when the key arrives.
    if (m_List->RouteKey(key, qobject_cast<QWidget*>(watched), m_Tree)) return true;
  }
  return CResizingDialog::eventFilter(watched, event);
}

// ---- layout, default button, help ---------------------------------------------------------

void CSelToolDlg::ApplySplit() {
  // The splitter shares out its width in proportion to the sizes it is given.
  constexpr int kScale = 10000;
  // Adding 0.5 rounds to the nearest step: a factor of 0.375 gives 3750 and 6250.
  const int first = static_cast<int>(m_fSplitFactor * kScale + 0.5f);
  m_Splitter->setSizes({first, kScale - first});
}

void CSelToolDlg::SetDraggedSplitFactor(float factor) {
  m_fSplitFactor = std::clamp(factor, kMinSplit, kMaxSplit);
  m_Profile.SetSelToolDlgSplitFactor(m_fSplitFactor);
  // Sets the handle back to the limit when the drag went beyond it.
  ApplySplit();
}

void CSelToolDlg::resizeEvent(QResizeEvent* event) {
  CResizingDialog::resizeEvent(event);
  // Applied again on each resize, so both panes keep their share of the width instead of one
  // taking the gain.
  ApplySplit();
  if (m_pPopup && m_listWidget) PlacePopup();
}

void CSelToolDlg::moveEvent(QMoveEvent* event) {
  CResizingDialog::moveEvent(event);
  if (m_pPopup && m_listWidget) PlacePopup();
}

void CSelToolDlg::showEvent(QShowEvent* event) {
  CResizingDialog::showEvent(event);
  // After the store has mapped: the window manager then keeps the list above it.
  if (m_pPopup && m_listWidget) QTimer::singleShot(0, this, [this] { ShowPopup(); });
}

void CSelToolDlg::ShowPopup() {
  if (!m_pPopup || !isVisible()) return;
  PlacePopup();
  m_pPopup->show();
  m_pPopup->raise();
  PlacePopup();  // again with the frame the shown window has
}

// Puts the tool set list beside the store and keeps both on the screen, moving the store if
// needed. It runs on every move and resize of the store, so it must come to rest when the store
// already stands right.
void CSelToolDlg::PlacePopup() {
  const QScreen* shown = screen();
  if (!m_pPopup || !shown) return;
  const QRect room = shown->availableGeometry();
  // The popup's frame, known once it shows, is kept on the screen with it.
  const QRect inner = m_pPopup->geometry(), outer = m_pPopup->frameGeometry();
  // Before the popup shows, both rectangles are normally equal and the margins are zero.
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  // The pair is kept on the screen: the store first, when it and the list are too wide.
  QRect store = frameGeometry();
  const int width = std::min(inner.width() + frame.left() + frame.right(), room.width());
  const int height = std::min(store.height(), room.height());
  const int pairWidth = store.width() + width;
  // On a screen 1920 wide, a store of 1200 and a list of 300 may start at 420 at most, so a store
  // at 600 moves to 420. The inner max keeps the upper limit from falling below the lower one,
  // which std::clamp does not allow. The +1 is there because QRect::right() is the last pixel
  // inside.
  const int left = std::clamp(store.left(), room.left(), std::max(room.left(), room.right() + 1 - pairWidth));
  const int top = std::clamp(store.top(), room.top(), std::max(room.top(), room.bottom() + 1 - store.height()));
  if (QPoint(left, top) != store.topLeft()) {
    // The move brings moveEvent back into this method; the test above ends the round once the
    // store is in place.
    move(pos() + QPoint(left, top) - store.topLeft());
    store.moveTopLeft(QPoint(left, top));
  }
  // Beside the store on the right, or on its left where the right has no room.
  int x = store.right() + 1;
  // Where neither side has room, the list goes to the right edge and covers part of the store: for
  // a store of 1800 at 0 and a list of 300 on 1920 pixels, x is 1620.
  if (x + width - 1 > room.right()) x = store.left() - width >= room.left() ? store.left() - width : room.right() + 1 - width;
  const int y = std::clamp(store.top(), room.top(), room.bottom() + 1 - height);
  // setGeometry takes the area without the frame, while x, y, width and height include it.
  m_pPopup->setGeometry(QRect(x, y, width, height).marginsRemoved(frame));
}

QPushButton* CSelToolDlg::DefaultButton() const {
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->isDefault()) return b;
  return nullptr;
}

namespace {
void MakeDefault(QWidget* dialog, QPushButton* button) {
  // Takes the mark from all other buttons, so at most one is the default. A null button leaves
  // none.
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) b->setDefault(b == button);
}
}  // namespace

void CSelToolDlg::OnSearchFocus(QWidget* field, bool gained) {
  if (m_List->SearchFieldIndex(field) < 0) return;
  if (gained) {
    m_nSearchFocus = 1;
    MakeDefault(this, m_Find);
  } else if (--m_nSearchFocus <= 0) {
    m_nSearchFocus = 0;
    MakeDefault(this, m_Ok);
  }
}

void CSelToolDlg::OnFocusChanged(QWidget* old, QWidget* now) {
  if (closing_) return;
  // Leaving a toolpath default reads it, unless the user is leaving by "Close".
  for (QWidget* edit : {m_StepoverEdit, m_RoughEdit, m_FinishEdit})
    if (old == edit && now && now != m_Close) ReadControls();
  // Leaving the panel with a value it cannot read: say so and go back to it.
  if (old && m_Panel->isAncestorOf(old) && !(now && m_Panel->isAncestorOf(now)) &&
      m_pendingInvalid && now != m_Close) {
    // The message box runs its own event loop, in which the field may be deleted, hence the
    // guarded pointer. The pending mark is cleared meanwhile, because the box moves the focus and
    // would bring this method back with the same complaint. It is set again afterwards, so that
    // leaving without a correction is caught again; EndEditItem clears it with the next edit.
    QPointer<QWidget> field = m_pendingInvalid;
    m_pendingInvalid = nullptr;
    ui::MessageBox(ui::MessageBoxRequest::FromStyle(ToolDbUiString(kStrEnterCorrectValue),
                                                    ToolDbUiString(kStrApplicationTitle),
                                                    ui::MB_OK | ui::MB_ICONSTOP));
    if (field) {
      field->setFocus();
      if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    }
    m_pendingInvalid = field;
    return;
  }
  if (!now) return;
  // The viewport counts as the list, since it is a widget of its own that can be the one reported.
  // With "Add Tool" hidden the default stays as it was.
  if (now == m_List || m_List->viewport() == now) {
    if (m_AddTool->isVisible()) MakeDefault(this, m_AddTool);
  } else if (now == m_Tree) {
    MakeDefault(this, m_Ok);
  } else if (m_Panel->isAncestorOf(now) || m_CalcPlace->isAncestorOf(now)) {
    // Return in a value of the tool ends that value only: it adds no tool and closes nothing.
    MakeDefault(this, nullptr);
  } else if (now == m_DescriptionEdit || now == m_CommentEdit) {
    MakeDefault(this, m_AddTool->isVisible() ? m_AddTool : m_Ok);
  }
}

void CSelToolDlg::OnHelp() {
  if (m_showHelp) m_showHelp(kHelpTopic, kHelpContext);
}

void CSelToolDlg::keyPressEvent(QKeyEvent* event) {
  // Arrives here when the control with the focus has not used the key, as Qt passes unhandled keys
  // up to the parent.
  if (event->key() == Qt::Key_F1) {
    OnHelp();
    return;
  }
  CResizingDialog::keyPressEvent(event);
}

void RegisterToolStoreWindows() {
  // The database and the calculator are registered before the tool store's own windows, which work
  // with both.
  nctooldb::RegisterNcToolDb();
  ncfeedcalc::RegisterNcFeedCalc();
  ncfeedcalc::InstallCalculatorDialog();
  RegisterNcToolDbUi();
  InstallToolStoreDialog();
}

ToolSelectionRunner InstallToolStoreDialog() {
  return SetToolSelectionRunner([](CNcToolDbUiObj& owner, const ToolSelectionInputs& inputs) {
    // Over the window it was asked from, so that it opens there and is one of the program's.
    QWidget* over = QApplication::activeModalWidget();
    // The dialog lives on the stack and exec returns when it is closed, so owner and inputs need
    // to last no longer than this call. The active modal window is preferred as parent; with no
    // window at all the dialog opens without one.
    CSelToolDlg dialog(owner, inputs, over ? over : QApplication::activeWindow());
    dialog.exec();
  });
}

}  // namespace nctooldbui
