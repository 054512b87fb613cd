#pragma once
// The main window of kcam-host: drawings in tabs with one view each, the File, Edit,
// View, Format and Help menus, the menus and toolbars of the registered tools, the status
// line, the Inspector and palette docks. It shows what the dispatcher (InteractiveHost)
// reports through IHostUi and feeds every input to it; it calls no tool method itself.
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QMenu>
#include <QPointer>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Camera.h"
#include "InteractiveHost.h"
#include "MessageSink.h"
#include "Palette.h"
#include "ViewPainter.h"

class QLabel;
class QTimer;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QDockWidget;
class QToolBar;

namespace hostwin {

// The help id a widget carries for What's This (an int property of this name). A click
// in the mode takes the id of the widget under the cursor or of its nearest ancestor
// that has one; -1 when none has (the main window has 0, the help index).
inline constexpr const char* kHelpIdProperty = "helpId";
int32_t HelpIdAt(const QWidget* w);

// Moves a window (and shrinks it when it is larger) so that it lies wholly on the available
// part of its screen.
void KeepOnScreen(QWidget* window);

class ViewWidget;
class Inspector;
class IPalette;

class HostWindow : public QMainWindow, public host::IHostUi, public IPaletteHost {
  Q_OBJECT

 public:
  // The window shows `app` (a new application when null) and installs its message
  // sink for its lifetime.
  explicit HostWindow(std::shared_ptr<host::Application> app = nullptr, QWidget* parent = nullptr);
  ~HostWindow() override;

  host::Application& App() { return *app_; }
  host::InteractiveHost& Host() { return *host_; }

  // Shows the window at the place, size and maximised state of the last session, with its
  // docks and toolbars where they were; call it once the tools and palettes are loaded.
  void ShowWithLayout();

  // Loads the registered tool classes and builds their menus and toolbars (again).
  void LoadTools();
  void BuildToolMenus();

  // ---- drawings
  std::shared_ptr<host::Drawing> NewDrawing();
  // Opens a drawing in a new tab; a file that cannot be opened gives a message naming
  // the file and the place, and nothing else changes (null answered).
  // Opens a drawing file, or imports a DXF file (".dxf") as a new unsaved drawing and
  // shows the importer's report.
  std::shared_ptr<host::Drawing> OpenFile(const std::filesystem::path& path);
  void AdoptDrawing(const std::shared_ptr<host::Drawing>& d);
  // Saves the active drawing (a drawing without a file asks for one); false when nothing
  // was saved (a message says why).
  bool Save();
  bool SaveAs(const std::filesystem::path& path);
  // Closes a drawing, asking to save its changes; false when it stays open.
  bool CloseDrawing(const std::shared_ptr<host::Drawing>& d);
  // Asks about every changed drawing, then exits through the dispatcher; false when the
  // user cancelled.
  bool ExitHost();
  void ActivateDrawing(const std::shared_ptr<host::Drawing>& d);
  ViewWidget* ActiveView() const;
  ViewWidget* ViewOf(const host::Drawing* d) const;
  std::vector<ViewWidget*> Views() const;

  // ---- view commands (of the active view)
  void Zoom(double factor);
  void FitView();
  void SetStandardView(StandardView v);
  void StartZoomWindow();
  void SetPaper(bool paper);
  // Shows the active view rendered, or not, through its render job (the calls the
  // simulator's render buttons make, so the two never disagree).
  void SetShaded(bool on);
  void SetDarkBackground(bool on);
  // Edit > Auto Add Constraints: whether touching ends of imported drawings are bound
  // coincident; saved for the next run. A setting that cannot be saved is told and kept.
  void SetAutoAddConstraints(bool on);
  PaintStyle StyleOf(const ViewWidget* view) const;
  bool ShadedOf(const ViewWidget* view) const;

  void Undo();
  void Redo();
  // Edit > Delete (the Delete key) and Edit > Move (by an offset typed in the Move form):
  // the selected graphics, each edit one undo record; nothing while a command runs.
  void DeleteSelection();
  void MoveSelection();
  // Drawing Units... (host command 39254): a modal dialog.
  void DrawingUnitsDialog();
  void LayersDialog();

  // ---- docks, palettes and window handles
  QDockWidget* AddToolWindow(QWidget* widget, const QString& title, Qt::DockWidgetArea area);
  // Docks every registered palette not docked yet.
  void LoadPalettes();
  QDockWidget* PaletteDock(const std::string& name) const;
  bool ApplyLayout(const std::string& name) override;
  void WhenShown(std::function<void()> ask) override;
  void ReportStatus(const std::string& text) override { ShowStatusReport(QString::fromStdString(text)); }
  // The window state kept by the last ApplyLayout (empty when none was kept).
  QByteArray StateBeforeCam() const;
  Inspector* InspectorDock() const { return inspector_; }
  // The window handle of a widget (made on first use and closed with the widget), and
  // the widget of a handle.
  host::WindowHandle HandleOf(QWidget* w);
  QWidget* WidgetOf(host::WindowHandle h) const;

  // ---- help
  // The page context.map gives the number, or the topic "page#anchor", of the help
  // folder; one that is not there (or leads out of the folder) is named on the status line.
  // No number (0) opens the contents, index.html.
  void ShowHelp(int32_t helpId);
  void ShowHelpTopic(const std::string& topic);
  // What's This (Shift+F1 anywhere in the window or its dialogs): Qt's What's This mode,
  // which the next click ends on a widget. The click's window is the widget under the
  // cursor, made known to the host with its title and parents.
  void EnterWhatsThisMode();
  void WhatsThisClick(QWidget* clicked);
  // Whether a widget is this window, or in it or in one of its dialogs.
  bool Owns(const QWidget* w) const;
  const std::vector<int32_t>& HelpRequests() const { return helpRequests_; }

  // ---- what the window shows
  QString PromptText() const;
  QString SpaceText() const;
  QString CoordinatesText() const;
  QMenu* EditMenu() const { return editMenu_; }
  QAction* UndoAction() const { return undoAction_; }
  QAction* RedoAction() const { return redoAction_; }
  QAction* DeleteAction() const { return deleteAction_; }
  QAction* MoveAction() const { return moveAction_; }
  // The action of a tool's menu path, or null.
  QAction* ToolAction(const std::string& path) const;
  QToolBar* ToolBar(const QString& group) const;
  // The local menu while it is open (tests trigger its actions).
  QMenu* OpenLocalMenu() const { return localMenu_; }
  // Whether the focus is in a window whose keys go to the keyboard hook.
  void SendKey(int32_t vk, bool down, host::WindowHandle focus);
  void ShowStatus(const QString& text);
  // A report on the status line that neither the next prompt nor a menu's status tips
  // overwrite: it stands beside the prompt for ten seconds.
  void ShowStatusReport(const QString& text);
  QString StatusReportText() const;
  void UpdateTitle();
  void UpdatePointer(double x, double y);
  void ShowLocalMenu(const host::LocalMenu& menu, const QPoint& globalPos);
  void ShowHostMenu(const QPoint& globalPos);
  void SyncAfterInput();

  // ---- IHostUi
  void OnPrompt(const std::string& sink, const std::string& text, const std::string& statusLine) override;
  void OnLocalMenu(const std::string& sink, const host::LocalMenu* menu) override {}
  void OnPropertyDisplay(const std::shared_ptr<host::Tool>& tool) override;
  void OnCursor(host::WindowHandle window, bool classCursor, const host::Cursor& cursor) override;
  void OnFocus(host::WindowHandle window) override;
  void OnPrepareForTool(host::WindowHandle view) override;
  void OnHelp(int32_t helpId) override;
  void OnContextHelpMode() override { EnterWhatsThisMode(); }
  void OnHostCommand(int32_t number) override;
  void OnRepaint(const host::Drawing* drawing) override;
  void OnError(const std::string& line) override;

  // The view widget being painted runs its paint inside the dispatcher's Paint.
  ViewWidget* painting = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::shared_ptr<host::Drawing> ImportDxfFile(const std::filesystem::path& path);
  void BuildMenus();
  void BuildStatusBar();
  void RestoreLayout();
  void SaveLayout();
  // Puts the docks of the layout applied at this start in their areas at their widths.
  void PlaceLayoutDocks();
  // Asks the questions waiting for the window once it has started and is on the screen.
  void AskWaiting();
  void AskWaitingSoon();
  void UpdateUndoActions();
  void SyncEditActions();
  void PollMenu(QMenu* menu);
  // The cell of a picture strip, null when the picture or its image is missing.
  QIcon PictureCell(const host::Picture& picture, int32_t index);
  // Toolbar buttons follow their commands' last polled states.
  void SyncToolButtons();
  // View > Shaded shows whether the active view's render job runs.
  void SyncShadedAction();
  bool AskToSave(const std::shared_ptr<host::Drawing>& d);
  bool SaveDrawing(const std::shared_ptr<host::Drawing>& d, const std::filesystem::path& path);
  void RemoveTab(const host::Drawing* d);
  void OnTabActivated(QMdiSubWindow* w);
  void ApplyCursor(host::WindowHandle window);
  QMenu* MenuFor(const std::vector<std::string>& levels);
  // The window's own top-level menu of a title (mnemonics and case aside), or null.
  QMenu* HostMenuTitled(const std::string& title) const;
  static void ShowChecked(QAction* action, bool checked);
  // The handle of a widget whose text and parent chain the host knows, up to the top.
  host::WindowHandle PlaceWindow(QWidget* w);

  // Drawing changes ask for one status poll of the tools that want updates, at the next
  // turn of the event loop (a command rewrites its preview on every mouse move).
  void RefreshSoon();

  std::shared_ptr<host::Application> app_;
  std::unique_ptr<host::InteractiveHost> host_;
  std::shared_ptr<host::IApplicationEvents> changes_;
  uint32_t changesCookie_ = 0;
  bool refreshQueued_ = false;
  int32_t picksShown_ = 0;  // the host's picks already named on the status line
  std::vector<std::function<void()>> whenShown_;  // questions waiting for the window to show whole
  bool starting_ = false;                          // inside ShowWithLayout
  bool exposeWatched_ = false;                     // the native window's exposes are watched
  std::shared_ptr<ui::MessageSink> sink_;
  std::shared_ptr<ui::MessageSink> previousSink_;
  QMdiArea* mdi_ = nullptr;
  Inspector* inspector_ = nullptr;
  QLabel* prompt_ = nullptr;
  QLabel* report_ = nullptr;
  QTimer* reportTimer_ = nullptr;
  QLabel* coordinates_ = nullptr;
  QComboBox* snap_ = nullptr;
  QLabel* space_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* formatMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QAction* deleteAction_ = nullptr;
  QAction* moveAction_ = nullptr;
  QAction* shadedAction_ = nullptr;
  QAction* darkAction_ = nullptr;
  QAction* autoConstraintsAction_ = nullptr;
  QAction* paperAction_ = nullptr;
  QPointer<QMenu> localMenu_;
  std::vector<QMenu*> toolMenus_;
  // The tools' entries and separators in the window's own menus.
  std::vector<QAction*> hostMenuActions_;
  std::map<std::string, QMenu*> menusByPath_;
  std::map<std::string, QAction*> toolActions_;
  std::map<QString, QToolBar*> toolBars_;
  std::map<QAction*, int32_t> actionTools_;
  std::vector<std::pair<QAction*, int32_t>> toolButtons_;
  std::map<std::string, QPixmap> pictureStrips_;
  std::map<std::string, QDockWidget*> paletteDocks_;
  std::map<std::string, QPointer<QWidget>> paletteWidgets_;
  std::map<host::WindowHandle, QPointer<QWidget>> handles_;
  std::map<const ViewWidget*, StandardView> standard_;
  bool dark_ = false;
  bool restoreMaximized_ = false;
  struct LayoutDock {
    QString title;
    Qt::DockWidgetArea area;
    int width;
  };
  std::vector<LayoutDock> layoutDocks_;
  bool exited_ = false;
  bool activating_ = false;
  int drawingNumber_ = 0;
  std::vector<int32_t> helpRequests_;
  QPointF pointer_;
  QObject* contextHelp_ = nullptr;
  QObject* shownWindows_ = nullptr;
};

}  // namespace hostwin
