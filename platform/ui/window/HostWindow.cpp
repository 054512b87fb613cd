// The main window: menus, tabs, docks and the status line around the dispatcher.
#include "HostWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QWhatsThis>
#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>

#include "CamFolders.h"
#include "Drawings.h"
#include "ComError.h"
#include "Dialogs.h"
#include "DxfImport.h"
#include "EditForms.h"
#include "HandleTable.h"
#include "HelpRouter.h"
#include "Inspector.h"
#include "KeyMap.h"
#include "Mnemonics.h"
#include "Palette.h"
#include "QtMessageSink.h"
#include "UserWords.h"
#include "Settings.h"
#include "ViewWidget.h"
#include "WindowServices.h"
#include "QtText.h"

namespace hostwin {

namespace {

// Tells the window of drawing changes.
struct ChangeListener : host::IApplicationEvents {
  std::function<void()> changed;
  void OnGraphicAdded(const std::shared_ptr<host::Graphic>&) override { changed(); }
  void OnGraphicDeleted(const std::shared_ptr<host::Graphic>&) override { changed(); }
  void OnGraphicChanged(const std::shared_ptr<host::Graphic>&) override { changed(); }
  void OnUndoChanged(const std::shared_ptr<host::Drawing>&) override { changed(); }
};

// The settings key of the host's own values ("Units": "in" for inch drawings).
constexpr const char* kHostKey = "Software\\Kelvor\\CAM\\Host";
// Zoom In and Zoom Out, about the window centre.
constexpr double kZoomStep = 1.25;
// The host command of the drawing-units dialog.
constexpr int32_t kDrawingUnitsCommand = 39254;
// The size a window takes without a saved one, and the least size a saved one may have.
constexpr QSize kDefaultWindowSize(1000, 700);
constexpr QSize kLeastWindowSize(480, 360);

std::vector<std::string> Levels(const std::string& path) {
  std::vector<std::string> levels;
  size_t start = 0;
  while (true) {
    size_t bar = path.find('|', start);
    levels.push_back(path.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return levels;
}

using ui::Q;

// Shift+F1 and the click of What's This, seen in every widget of the application (the
// dialogs of the window too, which a window shortcut would not reach).
class ContextHelpFilter : public QObject {
 public:
  explicit ContextHelpFilter(HostWindow* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::WhatsThis) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    if (event->type() == QEvent::KeyPress && !QWhatsThis::inWhatsThisMode()) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::ShiftModifier) return false;
      if (!Owned(widget)) return false;
      window_->EnterWhatsThisMode();
      return true;
    }
    if (event->type() == QEvent::WhatsThis && QWhatsThis::inWhatsThisMode() && Owned(widget)) {
      event->accept();
      window_->WhatsThisClick(widget);
      return true;
    }
    return false;
  }

 private:
  bool Owned(const QWidget* w) const { return window_->Owns(w); }
  HostWindow* window_;
};

// How long after a window shows its frame is known.
constexpr int kFrameKnownMs = 100;

// Every window of the program as it first shows: its texts' mnemonic markers settled and
// the window kept on the screen it opens on; the same markers of each page of a sheet as it
// shows.
class ShownWindowFilter : public QObject {
 public:
  explicit ShownWindowFilter(HostWindow* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A page of a sheet or of tabs may be built when it is first turned to.
    if (widget && !widget->isWindow() && widget->parentWidget() &&
        widget->parentWidget()->inherits("QStackedWidget")) {
      SettleMnemonics(widget);
      return false;
    }
    // Every window of the program, also a dialog opened without a parent.
    if (!widget || !widget->isWindow() || widget->windowType() == Qt::Popup ||
        widget->windowType() == Qt::ToolTip)
      return false;
    SettleMnemonics(widget);
    if (widget != window_) {
      KeepOnScreen(widget);
      // The window manager adds the frame once the window maps: the title bar is kept on
      // the screen too.
      QTimer::singleShot(kFrameKnownMs, widget, [widget] { KeepOnScreen(widget); });
    }
    return false;
  }

 private:
  HostWindow* window_;
};

}  // namespace

int32_t HelpIdAt(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    bool ok = false;
    const int id = w->property(kHelpIdProperty).toInt(&ok);
    if (ok) return id;
  }
  return -1;
}

HostWindow::HostWindow(std::shared_ptr<host::Application> app, QWidget* parent)
    : QMainWindow(parent), app_(app ? std::move(app) : host::Application::Create()) {
  setObjectName("KcamHost");
  app_->SetHostUi(this);
  SetPaletteHost(this);
  host_ = std::make_unique<host::InteractiveHost>(app_);
  sink_ = std::make_shared<QtMessageSink>(this);
  previousSink_ = ui::InstallSink(sink_);
  handles_[app_->Windows().MainWindow()] = this;
  auto listener = std::make_shared<ChangeListener>();
  listener->changed = [this] { RefreshSoon(); };
  changes_ = listener;
  changesCookie_ = app_->Connect(changes_, host::EventGraphicAdded | host::EventGraphicDeleted |
                                               host::EventGraphicChanged | host::EventUndoChanged);

  mdi_ = new QMdiArea(this);
  mdi_->setViewMode(QMdiArea::TabbedView);
  mdi_->setTabsClosable(true);
  mdi_->setTabsMovable(true);
  setCentralWidget(mdi_);
  connect(mdi_, &QMdiArea::subWindowActivated, this, &HostWindow::OnTabActivated);

  inspector_ = new Inspector(this);
  addDockWidget(Qt::RightDockWidgetArea, inspector_);
  handles_[host_->PropertyDisplayWindow()] = inspector_;

  BuildMenus();
  RegisterMoveForm();
  BuildStatusBar();
  resize(kDefaultWindowSize);
  UpdateTitle();
  // The main window answers What's This like any frame: the widgets inside it and its
  // dialogs without an id of their own take its 0, the help index.
  setProperty(kHelpIdProperty, 0);
  contextHelp_ = new ContextHelpFilter(this);
  qApp->installEventFilter(contextHelp_);
  shownWindows_ = new ShownWindowFilter(this);
  qApp->installEventFilter(shownWindows_);
}

HostWindow::~HostWindow() {
  // The children die in the base destructors, when this object is no longer a HostWindow:
  // their signals then (the MDI area activating the next tab, a dock hiding) must not reach it.
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
  qApp->removeEventFilter(contextHelp_);
  qApp->removeEventFilter(shownWindows_);
  if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
  if (PaletteHost() == this) SetPaletteHost(nullptr);
  // The children die after this object's members: they must not reach the handle table.
  for (const auto& [h, w] : handles_)
    if (w) QObject::disconnect(w, &QObject::destroyed, this, nullptr);
  app_->Disconnect(changesCookie_);
  app_->SetHostUi(nullptr);
  if (ui::CurrentSink() == sink_) ui::InstallSink(previousSink_);
}

// ---------------------------------------------------------------- menus

void HostWindow::BuildMenus() {
  fileMenu_ = menuBar()->addMenu("&File");
  QMenu* file = fileMenu_;
  file->addAction("&New", QKeySequence::New, this, [this] { NewDrawing(); });
  file->addAction("&Open...", QKeySequence::Open, this, [this] {
    QString path = QFileDialog::getOpenFileName(this, "Open", {},
                                                "Drawings (*.kcd *.dxf);;Kelvor CAM drawings (*.kcd);;DXF files (*.dxf)");
    if (!path.isEmpty()) OpenFile(path.toStdString());
  });
  file->addAction("&Save", QKeySequence::Save, this, [this] { Save(); })->setObjectName("Save");
  file->addAction("Save &As...", this, [this] {
    QString path = QFileDialog::getSaveFileName(this, "Save As", {}, "Drawings (*.kcd)");
    if (!path.isEmpty()) SaveAs(path.toStdString());
  });
  file->addAction("&Close", this, [this] {
    if (auto* v = ActiveView()) CloseDrawing(v->Drawing());
  });
  file->addSeparator();
  file->addAction("E&xit", this, [this] { close(); });

  editMenu_ = menuBar()->addMenu("&Edit");
  undoAction_ = editMenu_->addAction("&Undo", this, [this] { Undo(); });
  undoAction_->setShortcut(QKeySequence("Ctrl+Z"));
  redoAction_ = editMenu_->addAction("&Redo", this, [this] { Redo(); });
  redoAction_->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
  editMenu_->addAction("&Select", this, [this] { host_->RunTool(host::kSelectionToolPath); });
  deleteAction_ = editMenu_->addAction("&Delete", this, [this] { DeleteSelection(); });
  deleteAction_->setShortcut(QKeySequence::Delete);
  moveAction_ = editMenu_->addAction("&Move...", this, [this] { MoveSelection(); });
  editMenu_->addSeparator();
  autoConstraintsAction_ =
      editMenu_->addAction("Auto Add &Constraints", this, [this](bool on) { SetAutoAddConstraints(on); });
  autoConstraintsAction_->setObjectName("AutoAddConstraints");
  autoConstraintsAction_->setCheckable(true);
  bool autoConstraints = true;
  try {
    autoConstraints = hostapi::LoadAutoAddConstraint();
  } catch (const com::ComError& e) {
    // An unreadable settings file: the setting's default for this run.
    hostapi::SetAutoAddConstraint(autoConstraints);
    std::cerr << "kcam-host: " << e.Description() << "\n";
  }
  autoConstraintsAction_->setChecked(autoConstraints);
  editMenu_->addSeparator();
  editMenu_->addAction("&Properties...", this, [this] {
    auto d = host_->ActiveDrawing();
    if (d && d->Selection().Count() == 1) host_->ShowProperties(d->Selection().Item(0));
  });
  connect(editMenu_, &QMenu::aboutToShow, this, &HostWindow::UpdateUndoActions);

  viewMenu_ = menuBar()->addMenu("&View");
  viewMenu_->addAction("Zoom &In", this, [this] { Zoom(kZoomStep); });
  viewMenu_->addAction("Zoom &Out", this, [this] { Zoom(1 / kZoomStep); });
  viewMenu_->addAction("Zoom &Window", this, [this] { StartZoomWindow(); });
  viewMenu_->addAction("&Fit", this, [this] { FitView(); });
  viewMenu_->addSeparator();
  const std::pair<const char*, StandardView> standards[] = {
      {"&Top", StandardView::Top},       {"F&ront", StandardView::Front}, {"&Right", StandardView::Right},
      {"Iso &SE", StandardView::IsoSE}, {"Iso S&W", StandardView::IsoSW}, {"&Lathe", StandardView::Lathe}};
  for (const auto& [name, v] : standards) viewMenu_->addAction(name, this, [this, v = v] { SetStandardView(v); });
  viewMenu_->addSeparator();
  viewMenu_->addAction("&Model", this, [this] { SetPaper(false); });
  paperAction_ = viewMenu_->addAction("&Paper", this, [this] { SetPaper(true); });
  viewMenu_->addSeparator();
  shadedAction_ = viewMenu_->addAction("S&haded", this, [this](bool on) { SetShaded(on); });
  shadedAction_->setCheckable(true);
  connect(viewMenu_, &QMenu::aboutToShow, this, [this] { SyncShadedAction(); });
  darkAction_ = viewMenu_->addAction("&Dark Background", this, [this](bool on) { SetDarkBackground(on); });
  darkAction_->setCheckable(true);
  viewMenu_->addSeparator();
  viewMenu_->addAction("La&yers...", this, [this] { LayersDialog(); });
  viewMenu_->addSeparator();
  viewMenu_->addAction(inspector_->toggleViewAction());

  formatMenu_ = menuBar()->addMenu("F&ormat");
  formatMenu_->addAction("Drawing &Units...", this, [this] { app_->HostCommand(kDrawingUnitsCommand); });

  helpMenu_ = menuBar()->addMenu("&Help");
  helpMenu_->addAction("&Help Topics", this, [this] { ShowHelpTopic("index.html"); });
  helpMenu_->addAction("&About", this, [this] {
    QMessageBox::about(this, "About Kelvor CAM",
                       QString("Kelvor CAM Version %1").arg(QCoreApplication::applicationVersion()));
  });
}

void HostWindow::BuildStatusBar() {
  prompt_ = new QLabel(this);
  prompt_->setObjectName("Prompt");
  coordinates_ = new QLabel(this);
  snap_ = new QComboBox(this);
  snap_->addItems({"Free", "Points", "Grid"});
  connect(snap_, &QComboBox::currentIndexChanged, this, [this](int i) {
    app_->SetSnapMode(i * 2);  // 0, 2, 4
    for (auto* v : Views()) v->update();
  });
  // Points by default: a click on a hole's circle takes its centre, on a profile its vertex,
  // as a CAM user expects of a point pick.
  snap_->setObjectName("Snap");
  snap_->setCurrentIndex(1);
  space_ = new QLabel("MODEL", this);
  statusBar()->addWidget(prompt_, 1);
  // Reports stand beside the prompt, where neither a prompt nor a menu's status tips
  // overwrite them, until their time is up.
  report_ = new QLabel(this);
  report_->setObjectName("StatusReport");
  report_->hide();
  reportTimer_ = new QTimer(this);
  reportTimer_->setSingleShot(true);
  connect(reportTimer_, &QTimer::timeout, report_, [this] {
    report_->clear();
    report_->hide();
  });
  statusBar()->addPermanentWidget(report_);
  statusBar()->addPermanentWidget(coordinates_);
  statusBar()->addPermanentWidget(snap_);
  statusBar()->addPermanentWidget(space_);
  prompt_->setText(Q(app_->ToolUi().StatusLine()));
}

void HostWindow::LoadTools() {
  app_->Tools().LoadRegistered();
  BuildToolMenus();
}

namespace {

// A menu title as a user reads it: without its mnemonic markers, in any case.
QString PlainTitle(const QString& title) { return QString(title).remove('&').trimmed().toCaseFolded(); }

}  // namespace

QMenu* HostWindow::HostMenuTitled(const std::string& title) const {
  const QString wanted = PlainTitle(Q(title));
  for (QMenu* menu : {fileMenu_, editMenu_, viewMenu_, formatMenu_, helpMenu_})
    if (menu && PlainTitle(menu->title()) == wanted) return menu;
  return nullptr;
}

QMenu* HostWindow::MenuFor(const std::vector<std::string>& levels) {
  std::string path;
  QMenu* parent = nullptr;
  for (size_t i = 0; i + 1 < levels.size(); ++i) {
    path += (i ? "|" : "") + levels[i];
    auto it = menusByPath_.find(path);
    if (it != menusByPath_.end()) {
      parent = it->second;
      continue;
    }
    // A tool's entry under one of the window's own menus ("&Help|...") joins that menu:
    // the menu bar has one Help menu.
    if (i == 0) {
      if (QMenu* own = HostMenuTitled(levels[i])) {
        if (!own->actions().isEmpty() && !own->actions().back()->isSeparator())
          hostMenuActions_.push_back(own->addSeparator());
        // F1 on the joined entries asks for their help, as in the tools' own menus.
        own->installEventFilter(this);
        menusByPath_[path] = own;
        parent = own;
        continue;
      }
    }
    QMenu* menu = new QMenu(Q(levels[i]), this);
    menu->setObjectName(Q(path));
    menu->setToolTipsVisible(true);
    menu->installEventFilter(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { PollMenu(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this] { prompt_->setText(Q(app_->ToolUi().StatusLine())); });
    if (parent)
      parent->addMenu(menu);
    else
      menuBar()->insertMenu(helpMenu_->menuAction(), menu);
    menusByPath_[path] = menu;
    toolMenus_.push_back(menu);
    parent = menu;
  }
  return parent;
}

void HostWindow::BuildToolMenus() {
  for (auto* m : toolMenus_) delete m;
  toolMenus_.clear();
  for (auto* a : hostMenuActions_) delete a;
  hostMenuActions_.clear();
  menusByPath_.clear();
  toolActions_.clear();
  actionTools_.clear();
  for (auto& [group, bar] : toolBars_) delete bar;
  toolBars_.clear();
  toolButtons_.clear();
  auto& tools = app_->Tools();
  std::map<std::string, std::vector<host::ToolPtr>> groups;
  std::vector<std::string> groupOrder;
  for (int32_t i = 0; i < tools.Count(); ++i) {
    host::ToolPtr tool = tools.Item(i);
    if (!tool->Command()) continue;  // the host's own tools have their own menus
    const auto& info = tool->Info();
    auto levels = Levels(info.path);
    QMenu* menu = MenuFor(levels);
    if (!menu) continue;
    QAction* action = menu->addAction(Q(levels.back()));
    if (std::find(toolMenus_.begin(), toolMenus_.end(), menu) == toolMenus_.end())
      hostMenuActions_.push_back(action);
    action->setStatusTip(Q(info.prompt));
    action->setToolTip(Q(info.tip));
    const int32_t id = tool->ID();
    connect(action, &QAction::triggered, this, [this, id, action] {
      host_->RunToolByID(id);
      SyncAfterInput();
      if (auto t = app_->Tools().ByID(id)) ShowChecked(action, app_->Tools().Current() == t);
    });
    connect(action, &QAction::hovered, this, [this, action] { prompt_->setText(action->statusTip()); });
    toolActions_[info.path] = action;
    actionTools_[action] = id;
    if (!info.group.empty()) {
      if (!groups.count(info.group)) groupOrder.push_back(info.group);
      groups[info.group].push_back(tool);
    }
  }
  for (const auto& group : groupOrder) {
    auto& list = groups[group];
    std::stable_sort(list.begin(), list.end(),
                     [](const host::ToolPtr& a, const host::ToolPtr& b) { return a->Info().order < b->Info().order; });
    QToolBar* bar = addToolBar(Q(group));
    bar->setObjectName(Q(group));
    handles_[app_->Windows().Open(host::WindowKind::Toolbar)] = bar;
    for (const auto& tool : list) {
      QAction* source = toolActions_[tool->Info().path];
      QAction* button = bar->addAction(source->text().remove('&'));
      button->setToolTip(Q(tool->Info().tip));
      button->setCheckable(true);
      // The button shows its command's cell of the tool's picture strip; without one, the caption.
      std::optional<host::Picture> picture;
      if (auto* hostTool = tool->HostTool())
        app_->Gate().Call(tool->Command().get(), "GetPicture", tool->Info().path,
                          [&] { picture = hostTool->GetPicture(false, false); });
      if (picture) {
        QIcon icon = PictureCell(*picture, tool->CommandIndex());
        if (!icon.isNull()) button->setIcon(icon);
      }
      const int32_t id = tool->ID();
      connect(button, &QAction::triggered, this, [this, id] {
        host_->RunToolByID(id);
        SyncAfterInput();
      });
      toolButtons_.emplace_back(button, id);
    }
    toolBars_[Q(group)] = bar;
  }
  SyncToolButtons();
}

QIcon HostWindow::PictureCell(const host::Picture& picture, int32_t index) {
  auto file = app_->Windows().FindPictureImage(picture.component, picture.resource);
  if (!file || picture.cell <= 0 || index < 0) return {};
  const int cell = picture.cell;
  if (IsDrawing(*file)) {
    // A drawn strip is rendered at each scale the screens may ask for, so it stays crisp.
    QIcon icon;
    for (qreal scale : {1.0, 2.0}) {
      QPixmap strip = RenderDrawing(*file, scale);
      const int side = static_cast<int>(cell * scale);
      if (strip.isNull() || (index + 1) * side > strip.width()) return {};
      QPixmap one = strip.copy(index * side, 0, side, std::min(side, strip.height()));
      one.setDevicePixelRatio(scale);
      icon.addPixmap(one);
    }
    return icon;
  }
  auto it = pictureStrips_.find(*file);
  if (it == pictureStrips_.end()) {
    QPixmap strip;
    if (!strip.load(Q(*file))) strip = QPixmap();
    it = pictureStrips_.emplace(*file, strip).first;
  }
  const QPixmap& strip = it->second;
  if (strip.isNull() || (index + 1) * cell > strip.width()) return {};
  return QIcon(strip.copy(index * cell, 0, cell, std::min(cell, strip.height())));
}

void HostWindow::SyncToolButtons() {
  for (auto& [button, id] : toolButtons_) {
    host::ToolPtr tool = app_->Tools().ByID(id);
    if (!tool) continue;
    button->setEnabled(tool->Enabled());
    // The running command is the one its poll last answered Checked for, or the one just run.
    button->setChecked(app_->Tools().Current() == tool);
  }
}

void HostWindow::PollMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    auto it = actionTools_.find(action);
    if (it == actionTools_.end()) continue;
    host::ToolPtr tool = app_->Tools().ByID(it->second);
    if (!tool) continue;
    bool enabled = app_->Tools().Poll(tool);
    action->setEnabled(enabled);
    ShowChecked(action, tool->Checked());
  }
}

// A command's menu entry shows a check mark only while it is checked: entries of commands
// that are no toggles show no empty box.
void HostWindow::ShowChecked(QAction* action, bool checked) {
  action->setCheckable(checked);
  action->setChecked(checked);
}

QAction* HostWindow::ToolAction(const std::string& path) const {
  auto it = toolActions_.find(path);
  return it == toolActions_.end() ? nullptr : it->second;
}

QToolBar* HostWindow::ToolBar(const QString& group) const {
  auto it = toolBars_.find(group);
  return it == toolBars_.end() ? nullptr : it->second;
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose) {
    // After the window has handled its expose (and painted what it shows).
    if (!whenShown_.empty()) AskWaitingSoon();
    return false;
  }
  if (auto* menu = qobject_cast<QMenu*>(watched); menu && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 && menu->activeAction()) {
      auto it = actionTools_.find(menu->activeAction());
      // The help router sees the entry first (the CAM commands open their own topics);
      // only when it opened nothing does the window's own help run.
      if (it != actionTools_.end() &&
          !host::AskHelpRouter(app_.get(), host::HelpKind::Menu, it->second, {}))
        if (auto tool = app_->Tools().ByID(it->second)) OnHelp(tool->Info().helpId);
      return true;
    }
  }
  if (auto* sub = qobject_cast<QMdiSubWindow*>(watched); sub && event->type() == QEvent::Close) {
    auto* view = qobject_cast<ViewWidget*>(sub->widget());
    if (view && !exited_ && !CloseDrawing(view->Drawing())) {
      event->ignore();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- status

void HostWindow::ShowStatus(const QString& text) { prompt_->setText(text); }

void HostWindow::ShowStatusReport(const QString& report) {
  const QString text = InUserWords(report);
  report_->setText(text);
  report_->setToolTip(text);
  report_->setVisible(!text.isEmpty());
  reportTimer_->start(10000);
}

QString HostWindow::StatusReportText() const { return report_->text(); }

QString HostWindow::PromptText() const { return prompt_->text(); }
QString HostWindow::SpaceText() const { return space_->text(); }
QString HostWindow::CoordinatesText() const { return coordinates_->text(); }

void HostWindow::UpdatePointer(double x, double y) {
  auto d = host_->ActiveDrawing();
  std::string unit = d ? d->Properties().Get("LinearUnitName").IsString() ? d->Properties().Get("LinearUnitName").ToString() : "" : "";
  coordinates_->setText(QString("%1, %2 %3").arg(x, 0, 'f', 3).arg(y, 0, 'f', 3).arg(Q(unit)));
}

void HostWindow::UpdateTitle() {
  auto d = host_->ActiveDrawing();
  QString title = "Kelvor CAM";
  if (d) title += " - " + Q(d->Name()) + (d->Modified() ? "*" : "");
  setWindowTitle(title);
  for (auto* v : Views())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget()))
      sub->setWindowTitle(Q(v->Drawing()->Name()) + (v->Drawing()->Modified() ? "*" : ""));
  auto v = host_->ActiveView();
  space_->setText(v && v->SpaceMode() == 0 ? "PAPER" : "MODEL");
}

void HostWindow::UpdateUndoActions() {
  auto d = host_->ActiveDrawing();
  bool allowed = d && app_->Tools().UndoAllowed();
  undoAction_->setText(d && d->CanUndo() ? "&Undo " + Q(d->UndoName()) : "&Undo");
  redoAction_->setText(d && d->CanRedo() ? "&Redo " + Q(d->RedoName()) : "&Redo");
  undoAction_->setEnabled(allowed);
  redoAction_->setEnabled(d && app_->Tools().RedoAllowed());
  SyncEditActions();
}

void HostWindow::SyncEditActions() {
  // While a command runs its keys are its own (Delete included): the edits step aside.
  const bool free = !app_->Tools().CommandRunning();
  deleteAction_->setEnabled(free);
  moveAction_->setEnabled(free);
}

void HostWindow::RefreshSoon() {
  if (refreshQueued_ || exited_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    if (exited_) return;
    host_->Refresh();
    SyncAfterInput();
  });
}

void HostWindow::SyncAfterInput() {
  // A click that picked a graphic names it, and says when others lie under it.
  if (host_->PickCount() != picksShown_) {
    picksShown_ = host_->PickCount();
    ShowStatusReport(Q(host_->PickReport()));
  }
  UpdateTitle();
  SyncShadedAction();
  inspector_->Refresh();
  for (auto& [path, action] : toolActions_) {
    if (auto t = app_->Tools().Find(path)) ShowChecked(action, app_->Tools().Current() == t);
  }
  SyncToolButtons();
  // Undo and Redo follow every input, so that their keys work without the menu opened first.
  UpdateUndoActions();
}

// ---------------------------------------------------------------- IHostUi

void HostWindow::OnPrompt(const std::string&, const std::string&, const std::string& statusLine) {
  if (prompt_) prompt_->setText(Q(statusLine));
}

void HostWindow::OnPropertyDisplay(const std::shared_ptr<host::Tool>& tool) {
  if (inspector_) inspector_->ShowTool(tool);
}

void HostWindow::ApplyCursor(host::WindowHandle window) {
  QWidget* w = WidgetOf(window);
  auto* view = qobject_cast<ViewWidget*>(w);
  if (!view) return;
  auto& windows = app_->Windows();
  host::Cursor c = windows.CurrentCursor();
  if (c.IsNone() || c.shape == "arrow") {
    host::Cursor cls = windows.ClassCursor(window);
    if (!cls.IsNone()) c = cls;
  }
  if (!c.component.empty()) {
    auto image = windows.FindCursorImage(c.component, c.resource);
    QPixmap pixmap;
    if (image && IsDrawing(image->image))
      pixmap = RenderDrawing(image->image, view->devicePixelRatioF());
    else if (image && !pixmap.load(Q(image->image)))
      pixmap = QPixmap();
    if (!pixmap.isNull())
      view->setCursor(QCursor(pixmap, image->hotX, image->hotY));
    else
      view->setCursor(Qt::CrossCursor);
  } else if (c.shape == "cross") {
    view->setCursor(Qt::CrossCursor);
  } else {
    view->setCursor(Qt::ArrowCursor);
  }
}

void HostWindow::OnCursor(host::WindowHandle window, bool classCursor, const host::Cursor& cursor) {
  static bool waiting = false;
  if (!classCursor && cursor.shape == "wait") {
    if (!waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting = true;
    return;
  }
  if (!classCursor && waiting) {
    QApplication::restoreOverrideCursor();
    waiting = false;
  }
  if (window) ApplyCursor(window);
  else if (auto* v = ActiveView(); v && v->View()) ApplyCursor(v->View()->WindowHandle());
}

void HostWindow::OnFocus(host::WindowHandle window) {
  // A focus already inside the window (an Inspector editor being typed in) stays there.
  QWidget* w = WidgetOf(window);
  QWidget* focus = QApplication::focusWidget();
  if (w && !w->hasFocus() && !(focus && w->isAncestorOf(focus))) w->setFocus();
}

void HostWindow::OnPrepareForTool(host::WindowHandle view) {
  for (auto* v : Views()) v->EndTransientModes();
}

void HostWindow::OnHelp(int32_t helpId) {
  helpRequests_.push_back(helpId);
  ShowHelp(helpId);
}

void HostWindow::OnHostCommand(int32_t number) {
  if (number == kDrawingUnitsCommand) DrawingUnitsDialog();
}

void HostWindow::OnRepaint(const host::Drawing* drawing) {
  if (painting && painting->Drawing().get() == drawing) {
    painting->PaintImage();
    return;
  }
  for (auto* v : Views())
    if (!drawing || v->Drawing().get() == drawing) v->update();  // coalesced to one paint per turn
}

void HostWindow::OnError(const std::string& line) {
  std::cerr << line << std::endl;
  ShowStatus(InUserWords(Q(line)));
}

// ---------------------------------------------------------------- drawings

void HostWindow::AdoptDrawing(const std::shared_ptr<host::Drawing>& d) {
  activating_ = true;
  if (auto* old = ActiveView()) {
    (void)old;
    host_->DeactivateWindow();
  }
  host_->AdoptDrawing(d);
  auto* view = new ViewWidget(this, d);
  QMdiSubWindow* sub = mdi_->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->installEventFilter(this);
  sub->setWindowTitle(Q(d->Name()));
  sub->showMaximized();
  mdi_->setActiveSubWindow(sub);
  activating_ = false;
  if (auto v = d->ActiveView(); v && view->width() > 0 && view->height() > 0)
    v->SetWindow(view->width(), view->height(), v->Scale());
  Fit(*d, *d->ActiveView());
  view->FitUntilTouched();
  UpdateTitle();
}

std::shared_ptr<host::Drawing> HostWindow::NewDrawing() {
  activating_ = true;
  if (ActiveView()) host_->DeactivateWindow();
  auto d = host_->NewDrawing();
  activating_ = false;
  d->SetTitle("Drawing" + std::to_string(++drawingNumber_));
  const bool inch = settings::GetString(kHostKey, "Units") == "in";
  auto& p = d->Properties();
  p.Set("TileMode", int16_t{1});
  p.Set("LinearUnitName", inch ? "in" : "mm");
  p.Set("$LUNITSYS", int16_t{inch ? int16_t{1} : int16_t{2}});
  const double step = inch ? 0.5 : 10;
  p.Set("$GRIDMSORTHOSTEP", com::Variant(std::vector<com::Variant>{com::Variant(step), com::Variant(step)}));
  d->SetModified(false);
  auto* view = new ViewWidget(this, d);
  QMdiSubWindow* sub = mdi_->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->installEventFilter(this);
  sub->setWindowTitle("Drawing" + QString::number(drawingNumber_));
  sub->showMaximized();
  activating_ = true;
  mdi_->setActiveSubWindow(sub);
  activating_ = false;
  UpdateTitle();
  return d;
}

namespace {

// Whether two paths name one file (through links and relative parts).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace

namespace {

bool IsDxf(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".dxf";
}

}  // namespace

std::shared_ptr<host::Drawing> HostWindow::ImportDxfFile(const std::filesystem::path& path) {
  host::DxfImport imported;
  try {
    host::DxfImportOptions options;
    options.application = app_;
    options.recordCoincidences = hostapi::AutoAddConstraint();
    options.unitAdvice = "import it with kcam import --units ";
    imported = host::ImportDxf(path, options);
  } catch (const std::exception& e) {
    const auto* ce = dynamic_cast<const com::ComError*>(&e);
    ui::MessageBox("Cannot open " + path.string() + ":\n" + (ce ? ce->Description() : e.what()), "Open",
                   ui::Buttons::OK, ui::Icon::Error);
    return nullptr;
  }
  auto d = imported.drawing;
  // A new drawing that has no file yet: Save asks where to write it.
  d->SetTitle(path.stem().string());
  AdoptDrawing(d);
  const auto& r = imported.report;
  std::string text = path.string() + " was imported:";
  for (const auto& line : host::FormatDxfReport(r)) text += "\n" + line;
  bool attention = !r.warnings.empty() || !r.skipped.empty();
  for (const auto& [kind, n] : r.entities) {
    auto it = r.imported.find(kind);
    if (it == r.imported.end() || it->second < n) attention = true;
  }
  ui::MessageBox(text, "Open", ui::Buttons::OK, attention ? ui::Icon::Warning : ui::Icon::Information);
  return d;
}

std::shared_ptr<host::Drawing> HostWindow::OpenFile(const std::filesystem::path& path) {
  // A DXF file becomes a new drawing through the importer, as kcam import makes it.
  if (IsDxf(path)) return ImportDxfFile(path);
  // A drawing that is open already shows its tab: a second copy would let one save
  // overwrite the other's changes.
  for (auto* v : Views())
    if (!v->Drawing()->Path().empty() && SameFile(v->Drawing()->Path(), path)) {
      ActivateDrawing(v->Drawing());
      return v->Drawing();
    }
  std::shared_ptr<host::Drawing> d;
  try {
    d = host::OpenDrawing(path, app_);
  } catch (const std::exception& e) {
    ui::MessageBox("Cannot open " + path.string() + ":\n" + com::CauseText(e, path.string()), "Open", ui::Buttons::OK,
                   ui::Icon::Error);
    return nullptr;
  }
  AdoptDrawing(d);
  if (!d->OpenWarnings().empty()) {
    std::string text = path.string() + " was opened with these problems:";
    for (const auto& w : d->OpenWarnings()) text += "\n" + w;
    ui::MessageBox(text, "Open", ui::Buttons::OK, ui::Icon::Warning);
  }
  return d;
}

bool HostWindow::SaveDrawing(const std::shared_ptr<host::Drawing>& d, const std::filesystem::path& path) {
  if (host_->ActiveDrawing() != d) ActivateDrawing(d);
  try {
    if (!host_->SaveDrawing(path)) return false;
  } catch (const std::exception& e) {
    const std::string named = (path.empty() ? d->Path() : path).string();
    ui::MessageBox("Cannot save " + named + ":\n" + com::CauseText(e, named), "Save", ui::Buttons::OK,
                   ui::Icon::Error);
    UpdateTitle();
    return false;
  }
  UpdateTitle();
  return true;
}

bool HostWindow::Save() {
  auto d = host_->ActiveDrawing();
  if (!d) return false;
  if (d->Path().empty()) {
    QString path = QFileDialog::getSaveFileName(this, "Save As", Q(d->Name()) + ".kcd", "Drawings (*.kcd)");
    if (path.isEmpty()) return false;
    return SaveAs(path.toStdString());
  }
  return SaveDrawing(d, {});
}

bool HostWindow::SaveAs(const std::filesystem::path& path) {
  auto d = host_->ActiveDrawing();
  return d && SaveDrawing(d, path);
}

bool HostWindow::AskToSave(const std::shared_ptr<host::Drawing>& d) {
  if (!d->Modified()) return true;
  int answer = ui::MessageBox("Save changes to " + d->Name() + "?", "Kelvor CAM", ui::Buttons::YesNoCancel,
                              ui::Icon::Question);
  if (answer == ui::IDCANCEL) return false;
  if (answer == ui::IDNO) return true;
  if (d->Path().empty()) {
    if (host_->ActiveDrawing() != d) ActivateDrawing(d);
    return Save();
  }
  return SaveDrawing(d, {});
}

void HostWindow::RemoveTab(const host::Drawing* d) {
  if (auto* v = ViewOf(d)) {
    auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget());
    activating_ = true;
    if (sub) {
      sub->removeEventFilter(this);
      sub->close();
    }
    activating_ = false;
  }
}

bool HostWindow::CloseDrawing(const std::shared_ptr<host::Drawing>& d) {
  if (!d || !AskToSave(d)) return false;
  if (!host_->CloseDrawing(d)) return false;
  RemoveTab(d.get());
  if (auto next = host_->ActiveDrawing())
    if (auto* v = ViewOf(next.get())) {
      activating_ = true;
      mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(v->parentWidget()));
      activating_ = false;
    }
  UpdateTitle();
  return true;
}

bool HostWindow::ExitHost() {
  if (exited_) return true;
  for (const auto& d : std::vector(app_->Drawings()))
    if (!AskToSave(d)) return false;
  if (!host_->Exit()) return false;
  exited_ = true;
  SaveLayout();
  for (auto* v : Views()) RemoveTab(v->Drawing().get());
  return true;
}

void HostWindow::closeEvent(QCloseEvent* event) {
  if (!ExitHost()) {
    event->ignore();
    return;
  }
  event->accept();
}

void HostWindow::ActivateDrawing(const std::shared_ptr<host::Drawing>& d) {
  if (auto* v = ViewOf(d.get())) mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(v->parentWidget()));
}

void HostWindow::OnTabActivated(QMdiSubWindow* w) {
  if (activating_ || !w) return;
  auto* view = qobject_cast<ViewWidget*>(w->widget());
  if (!view || view->Drawing() == host_->ActiveDrawing()) return;
  host_->DeactivateWindow();
  host_->ActivateDrawing(view->Drawing());
  UpdateTitle();
  SyncShadedAction();
  inspector_->Refresh();
}

ViewWidget* HostWindow::ActiveView() const {
  auto d = host_->ActiveDrawing();
  return d ? ViewOf(d.get()) : nullptr;
}

ViewWidget* HostWindow::ViewOf(const host::Drawing* d) const {
  for (auto* v : Views())
    if (v->Drawing().get() == d) return v;
  return nullptr;
}

std::vector<ViewWidget*> HostWindow::Views() const {
  std::vector<ViewWidget*> views;
  for (auto* sub : mdi_->subWindowList())
    if (auto* v = qobject_cast<ViewWidget*>(sub->widget())) views.push_back(v);
  return views;
}

// ---------------------------------------------------------------- view commands

void HostWindow::Zoom(double factor) {
  auto* v = ActiveView();
  if (!v) return;
  v->KeepView();
  auto view = v->View();
  ZoomAbout(*view, factor, view->Width() / 2.0, view->Height() / 2.0);
  v->update();
}

void HostWindow::FitView() {
  if (auto* v = ActiveView()) {
    Fit(*v->Drawing(), *v->View());
    v->update();
  }
}

void HostWindow::SetStandardView(StandardView sv) {
  auto* v = ActiveView();
  if (!v) return;
  v->KeepView();
  hostwin::SetStandardView(*v->View(), sv);
  standard_[v] = sv;
  v->update();
}

void HostWindow::StartZoomWindow() {
  if (auto* v = ActiveView()) {
    v->KeepView();
    v->StartZoomWindow();
  }
}

void HostWindow::SetPaper(bool paper) {
  auto d = host_->ActiveDrawing();
  if (!d) return;
  auto record = d->StartUndoRecord(paper ? "Paper" : "Model");
  record->SetDrawingProperty("TileMode", com::Variant(int16_t{paper ? int16_t{0} : int16_t{1}}));
  record->Close();
  host_->Refresh();
  SyncAfterInput();
  if (auto* v = ActiveView()) v->update();
}

void HostWindow::SetShaded(bool on) {
  if (auto* v = ActiveView(); v && v->View()) {
    try {
      SetRendered(*v->View(), *app_->RenderTypes()->Item(kShadedRenderType), on);
    } catch (const std::exception& e) {
      ShowStatus(Q(com::CauseText(e)));
    }
  }
  SyncShadedAction();
  if (auto* v = ActiveView()) v->update();
}

void HostWindow::SyncShadedAction() {
  shadedAction_->setChecked(ShadedOf(ActiveView()));
}

void HostWindow::SetAutoAddConstraints(bool on) {
  try {
    hostapi::SaveAutoAddConstraint(on);
  } catch (const com::ComError& e) {
    ui::MessageBox("Auto Add Constraints cannot be saved:\n" + e.Description(), "Auto Add Constraints", ui::Buttons::OK,
                   ui::Icon::Error);
  }
  autoConstraintsAction_->setChecked(hostapi::AutoAddConstraint());
}

void HostWindow::SetDarkBackground(bool on) {
  dark_ = on;
  darkAction_->setChecked(on);
  for (auto* v : Views()) v->update();
}

bool HostWindow::ShadedOf(const ViewWidget* view) const {
  return view && view->View() && IsRendered(*view->View());
}

PaintStyle HostWindow::StyleOf(const ViewWidget* view) const {
  PaintStyle s;
  s.dark = dark_;
  s.shaded = ShadedOf(view);
  auto it = standard_.find(view);
  s.lathe = it != standard_.end() && it->second == StandardView::Lathe;
  s.snapMode = app_->SnapMode();
  return s;
}

void HostWindow::Undo() {
  auto d = host_->ActiveDrawing();
  if (!d || !app_->Tools().UndoAllowed()) return;
  d->Undo();
  host_->Refresh();
  SyncAfterInput();
  if (auto* v = ActiveView()) v->update();
}

void HostWindow::Redo() {
  auto d = host_->ActiveDrawing();
  if (!d || !app_->Tools().RedoAllowed()) return;
  d->Redo();
  host_->Refresh();
  SyncAfterInput();
  if (auto* v = ActiveView()) v->update();
}

void HostWindow::DeleteSelection() {
  if (!host_->DeleteSelection()) return;
  SyncAfterInput();
  if (auto* v = ActiveView()) v->update();
}

void HostWindow::MoveSelection() {
  auto d = host_->ActiveDrawing();
  if (!d || d->Selection().Count() < 1 || app_->Tools().CommandRunning()) return;
  auto offset = AskMoveOffset();
  if (!offset || !host_->MoveSelection(offset->dx, offset->dy)) return;
  SyncAfterInput();
  if (auto* v = ActiveView()) v->update();
}

void HostWindow::DrawingUnitsDialog() {
  auto d = host_->ActiveDrawing();
  if (!d) return;
  com::Variant unit = d->Properties().Get("LinearUnitName");
  UnitsDialog dialog(unit.IsString() ? unit.ToString() : "mm", this);
  if (dialog.exec() != QDialog::Accepted) return;
  SetDrawingUnits(*d, dialog.Unit());
  SyncAfterInput();
}

void HostWindow::LayersDialog() {
  auto d = host_->ActiveDrawing();
  if (!d) return;
  hostwin::LayersDialog dialog(d, [this, d] {
    d->SetModified(true);
    UpdateTitle();
    if (auto* v = ViewOf(d.get())) v->update();
  }, this);
  dialog.exec();
}

// ---------------------------------------------------------------- docks and handles

QDockWidget* HostWindow::AddToolWindow(QWidget* widget, const QString& title, Qt::DockWidgetArea area) {
  auto* dock = new QDockWidget(title, this);
  dock->setObjectName(title);
  dock->setWidget(widget);
  addDockWidget(area, dock);
  viewMenu_->addAction(dock->toggleViewAction());
  HandleOf(widget);
  return dock;
}

namespace {

// F1 in a palette goes to the help router first, with the hooked command's id when a
// command takes keys; when it opened nothing and no hook takes keys, the palette's own help.
class PaletteHelpFilter : public QObject {
 public:
  PaletteHelpFilter(HostWindow* window, std::shared_ptr<IPalette> palette,
                    host::WindowHandle handle, QObject* parent)
      : QObject(parent), window_(window), palette_(std::move(palette)), handle_(handle) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
      return QObject::eventFilter(watched, event);
    const host::HostWindows& windows = window_->App().Windows();
    const int32_t hooked = windows.KeyHookReceiver() ? windows.KeyHookId() : 0;
    if (host::AskHelpRouter(&window_->App(), host::HelpKind::Key, hooked, handle_)) return true;
    const int32_t id = palette_->HelpID();
    if (windows.KeyHookReceiver() || id == 0) return QObject::eventFilter(watched, event);
    window_->OnHelp(id);
    return true;
  }

 private:
  HostWindow* window_;
  std::shared_ptr<IPalette> palette_;
  host::WindowHandle handle_;
};

}  // namespace

void HostWindow::LoadPalettes() {
  for (const auto& palette : Palettes()) {
    const std::string name = palette->Name();
    if (paletteDocks_.count(name)) continue;
    QWidget* widget = nullptr;
    try {
      palette->Query();
      widget = palette->CreateWindow(this, static_cast<int32_t>(paletteDocks_.size()) + 1);
    } catch (const std::exception& e) {
      ui::MessageBox("The palette \"" + name + "\" failed to open its window: " + e.what(), "Palettes",
                     ui::Buttons::OK, ui::Icon::Warning);
      paletteDocks_[name] = nullptr;
      continue;
    }
    if (!widget) {
      ui::MessageBox("The palette \"" + name + "\" did not open its window.", "Palettes", ui::Buttons::OK,
                     ui::Icon::Warning);
      paletteDocks_[name] = nullptr;
      continue;
    }
    auto* dock = new QDockWidget(Q(name), this);
    dock->setObjectName(Q(name));
    dock->setWindowIcon(palette->Picture(false));
    dock->setWidget(widget);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    viewMenu_->addAction(dock->toggleViewAction());
    paletteDocks_[name] = dock;
    paletteWidgets_[name] = widget;
    host::WindowHandle h = app_->Windows().Open(host::WindowKind::Palette);
    handles_[h] = widget;
    dock->installEventFilter(new PaletteHelpFilter(this, palette, h, dock));
    // A dock shown again gets a new window only when its palette's widget is gone.
    connect(dock, &QDockWidget::visibilityChanged, this, [this, palette, dock, name](bool visible) {
      if (!visible || paletteWidgets_[name]) return;
      QWidget* again = palette->CreateWindow(this, 1);
      if (!again) return;
      dock->setWidget(again);
      paletteWidgets_[name] = again;
    });
  }
  PlaceLayoutDocks();
}

QDockWidget* HostWindow::PaletteDock(const std::string& name) const {
  auto it = paletteDocks_.find(name);
  return it == paletteDocks_.end() ? nullptr : it->second;
}

host::WindowHandle HostWindow::HandleOf(QWidget* w) {
  if (!w) return 0;
  if (auto* view = qobject_cast<ViewWidget*>(w); view && view->View() && view->View()->WindowHandle()) {
    handles_[view->View()->WindowHandle()] = w;
    return view->View()->WindowHandle();
  }
  for (const auto& [h, widget] : handles_)
    if (widget == w) return h;
  host::WindowHandle h = app_->Windows().Open(qobject_cast<QLineEdit*>(w) ? host::WindowKind::PropertyDisplay
                                                                            : host::WindowKind::Other);
  handles_[h] = w;
  connect(w, &QObject::destroyed, this, [this, h] {
    app_->Windows().Close(h);
    handles_.erase(h);
  });
  return h;
}

QWidget* HostWindow::WidgetOf(host::WindowHandle h) const {
  auto it = handles_.find(h);
  return it == handles_.end() ? nullptr : it->second.data();
}

void HostWindow::SendKey(int32_t vk, bool down, host::WindowHandle focus) {
  // F1 that no help of a command took opens the host's own help: its contents.
  if (!host_->Key(vk, down, focus) && down && vk == host::kVkF1) ShowHelpTopic("index.html");
  SyncAfterInput();
}

// ---------------------------------------------------------------- local menus and help

void HostWindow::ShowLocalMenu(const host::LocalMenu& menu, const QPoint& globalPos) {
  QMenu* m = new QMenu(this);
  m->setObjectName("LocalMenu");
  m->setAttribute(Qt::WA_DeleteOnClose);
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const auto& item = menu.items[i];
    QAction* a = m->addAction(Q(item.caption));
    if (menu.picture) {
      QIcon icon = PictureCell(host::Picture{menu.picture->component, menu.picture->resource, 16},
                               static_cast<int32_t>(i));
      if (!icon.isNull()) a->setIcon(icon);
    }
    a->setEnabled(item.enabled);
    a->setCheckable(item.checked);
    a->setChecked(item.checked);
    a->setStatusTip(Q(item.text));
    const auto index = static_cast<int32_t>(i);
    connect(a, &QAction::triggered, this, [this, index] {
      host_->ChooseLocalMenu(index);
      SyncAfterInput();
    });
    connect(a, &QAction::hovered, this, [this, a] { prompt_->setText(a->statusTip()); });
  }
  connect(m, &QMenu::aboutToHide, this, [this] { prompt_->setText(Q(app_->ToolUi().StatusLine())); });
  localMenu_ = m;
  m->popup(globalPos);
}

void HostWindow::ShowHostMenu(const QPoint& globalPos) {
  QMenu* m = new QMenu(this);
  m->setObjectName("HostMenu");
  m->setAttribute(Qt::WA_DeleteOnClose);
  UpdateUndoActions();
  m->addAction(undoAction_);
  m->addAction(redoAction_);
  m->addAction("&Fit", this, [this] { FitView(); });
  // Properties... is always there, usable on one selected graphic that has a property page.
  QAction* properties = m->addAction("&Properties...");
  properties->setEnabled(false);
  auto d = host_->ActiveDrawing();
  if (d && d->Selection().Count() == 1) {
    auto g = d->Selection().Item(0);
    if (d->RegenMethodFor(*g)) {
      properties->setEnabled(true);
      connect(properties, &QAction::triggered, this, [this, g] { host_->ShowProperties(g); });
    }
  }
  localMenu_ = m;
  m->popup(globalPos);
}

// A page that cannot be shown is reported on the status line by the help itself.
void HostWindow::ShowHelp(int32_t helpId) {
  // Without a number of its own, the window's own help: its contents.
  if (helpId <= 0) return ShowHelpTopic("index.html");
  ui::ShowHelpPage(this, "", helpId);
}

void HostWindow::ShowHelpTopic(const std::string& topic) { ui::ShowHelpPage(this, topic, 0); }

bool HostWindow::Owns(const QWidget* w) const {
  for (; w; w = w->parentWidget())
    if (w == this) return true;
  return false;
}

void HostWindow::EnterWhatsThisMode() {
  if (!QWhatsThis::inWhatsThisMode()) QWhatsThis::enterWhatsThisMode();
}

host::WindowHandle HostWindow::PlaceWindow(QWidget* w) {
  host::HostWindows& windows = app_->Windows();
  const host::WindowHandle h = HandleOf(w);
  windows.SetText(h, w->windowTitle().toStdString());
  host::WindowHandle child = h;
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    const host::WindowHandle ph = HandleOf(p);
    windows.SetText(ph, p->windowTitle().toStdString());
    windows.SetParent(child, ph);
    child = ph;
  }
  windows.SetParent(child, 0);
  return h;
}

void HostWindow::WhatsThisClick(QWidget* clicked) {
  // The mode ends with the click; what it asks for opens after.
  QWhatsThis::leaveWhatsThisMode();
  const int32_t helpId = HelpIdAt(clicked);
  // Without a help id of its own under the click, the host's default help: its index.
  if (!host_->WhatsThis(PlaceWindow(clicked), helpId) && helpId <= 0) ShowHelpTopic("index.html");
  SyncAfterInput();
}

// ---------------------------------------------------------------- layout

namespace {
QString LayoutFile(const host::Application& app) { return Q((app.ConfigFolder() / "kcam-host-layout.ini").string()); }
}  // namespace

namespace {

// A saved normal geometry made to fit the screen it will show on: a window saved on a
// larger screen, or off its edge, comes back whole and on the screen.
QRect FittedGeometry(QRect saved, const QRect& screen) {
  if (!saved.isValid() || saved.width() < kLeastWindowSize.width() || saved.height() < kLeastWindowSize.height())
    saved = QRect(screen.topLeft(), kDefaultWindowSize);
  saved.setSize(saved.size().boundedTo(screen.size()));
  if (!screen.contains(saved)) {
    const int x = std::clamp(saved.left(), screen.left(), screen.right() + 1 - saved.width());
    const int y = std::clamp(saved.top(), screen.top(), screen.bottom() + 1 - saved.height());
    saved.moveTopLeft(QPoint(x, y));
  }
  return saved;
}

}  // namespace

void KeepOnScreen(QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  QRect frame = window->frameGeometry();
  const QSize inner = window->size().boundedTo(available.size() - (frame.size() - window->size()));
  if (inner != window->size()) {
    window->resize(inner.expandedTo(window->minimumSize()));
    frame = window->frameGeometry();
  }
  if (available.contains(frame)) return;
  const int x = std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() + 1 - frame.width()));
  const int y = std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height()));
  window->move(x, y);
}

void HostWindow::RestoreLayout() {
  QSettings s(LayoutFile(*app_), QSettings::IniFormat);
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kDefaultWindowSize);
  setGeometry(FittedGeometry(s.value("normal").toRect(), available));
  // The docks and toolbars exist now: their places and sizes come back with the state
  // (a state that cannot be read is ignored).
  const QByteArray state = s.value("state").toByteArray();
  if (!state.isEmpty()) restoreState(state);
  restoreMaximized_ = s.value("maximized").toBool();
}

void HostWindow::WhenShown(std::function<void()> ask) {
  if (isVisible() && !starting_ && windowHandle() && windowHandle()->isExposed()) {
    ask();
    return;
  }
  whenShown_.push_back(std::move(ask));
  if (isVisible()) AskWaitingSoon();
}

void HostWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!whenShown_.empty()) AskWaitingSoon();
}

void HostWindow::AskWaitingSoon() {
  QTimer::singleShot(0, this, [this] { AskWaiting(); });
}

void HostWindow::AskWaiting() {
  // A question asked earlier opens its own event loop inside the window's start: the docks
  // would be placed and the window painted only once it is answered, and the box itself
  // may be mapped over a window the screen does not show yet (drawn black). The start
  // asks again when it is done; an unexposed window when it is exposed.
  if (whenShown_.empty() || starting_ || !isVisible()) return;
  QWindow* handle = windowHandle();
  if (!handle || !handle->isExposed()) {
    if (handle && !exposeWatched_) {
      exposeWatched_ = true;
      handle->installEventFilter(this);
    }
    return;
  }
  std::vector<std::function<void()>> waiting;
  waiting.swap(whenShown_);
  for (auto& ask : waiting) ask();
}

void HostWindow::ShowWithLayout() {
  starting_ = true;
  RestoreLayout();
  if (restoreMaximized_) {
    showMaximized();
  } else {
    show();
    KeepOnScreen(this);  // the frame is known once shown
  }
  // The widths of a layout applied at this start hold once the window has its size.
  QApplication::processEvents();
  PlaceLayoutDocks();
  starting_ = false;
  // Questions waiting for the window (the first start's offer) open over it whole.
  if (!whenShown_.empty()) AskWaitingSoon();
}

bool HostWindow::ApplyLayout(const std::string& name) {
  // Only a plain name: the layout file lies in the CAM folder's config folder.
  if (name.empty() || name.size() > 64 ||
      !std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
      }))
    return false;
  QFile file(Q(files::CamRead("config/" + name + ".cfg").string()));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 64 * 1024) return false;
  std::vector<LayoutDock> docks;
  // Lines "dock <title> <left|right|top|bottom> <width>"; '#' begins a comment.
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  for (const QString& raw : lines) {
    const QString line = raw.section('#', 0, 0).trimmed();
    if (line.isEmpty()) continue;
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.size() != 4 || words[0] != "dock") return false;
    static const std::map<QString, Qt::DockWidgetArea> kAreas{
        {"left", Qt::LeftDockWidgetArea},
        {"right", Qt::RightDockWidgetArea},
        {"top", Qt::TopDockWidgetArea},
        {"bottom", Qt::BottomDockWidgetArea}};
    auto area = kAreas.find(words[2]);
    bool ok = false;
    const int width = words[3].toInt(&ok);
    if (area == kAreas.end() || !ok || width < 0 || width > 10000) return false;
    docks.push_back({words[1], area->second, width});
  }
  // The user's layout is kept before anything moves.
  {
    std::error_code ec;
    std::filesystem::create_directories(app_->ConfigFolder(), ec);
    QSettings s(LayoutFile(*app_), QSettings::IniFormat);
    s.setValue("Before_CAM", saveState());
    s.sync();
  }
  // A palette asks for its layout while it starts, before its dock exists: the docks not
  // there yet take their places as they are added.
  layoutDocks_ = docks;
  PlaceLayoutDocks();
  return true;
}

void HostWindow::PlaceLayoutDocks() {
  std::vector<LayoutDock> waiting;
  for (const LayoutDock& d : layoutDocks_) {
    auto* dock = findChild<QDockWidget*>(d.title, Qt::FindDirectChildrenOnly);
    // Until the window shows, a width may not hold yet: the dock is placed again then.
    if (!dock || !isVisible()) waiting.push_back(d);
    if (!dock) continue;
    addDockWidget(d.area, dock);
    dock->show();
    resizeDocks({dock}, {d.width}, Qt::Horizontal);
  }
  layoutDocks_ = std::move(waiting);
}

QByteArray HostWindow::StateBeforeCam() const {
  QSettings s(LayoutFile(*app_), QSettings::IniFormat);
  return s.value("Before_CAM").toByteArray();
}

void HostWindow::SaveLayout() {
  std::error_code ec;
  std::filesystem::create_directories(app_->ConfigFolder(), ec);
  QSettings s(LayoutFile(*app_), QSettings::IniFormat);
  // The normal geometry and the maximised flag apart: a maximised window's own geometry
  // is the screen's, which says nothing of the size it had before.
  s.remove("geometry");
  s.setValue("normal", normalGeometry());
  s.setValue("maximized", isMaximized());
  s.setValue("state", saveState());
}

}  // namespace hostwin
