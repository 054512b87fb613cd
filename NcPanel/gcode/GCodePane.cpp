// The G-code pane of the palette: filling it through the generator, the caret's link with
// the toolpath segments, its pop-up menu, Apply of edited code and Save to a file.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include "AsciiText.h"
#include "FileDialogs.h"
#include "Files.h"
#include "GCGenerator.h"
#include "GCodeRoutines.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcPanelDlg.h"
#include "ObjectFactory.h"
#include "Palette.h"
#include "PaletteFailures.h"
#include "PanelTexts.h"
#include "Paths.h"
#include "Profile.h"
#include "ProgramFileTypes.h"
#include "StoreAccess.h"

namespace ncpanel {

namespace {

using common::HTREEITEM;

constexpr const char* kCreateGCodeFormat = "\"%s\" - Create G-Code";
constexpr const char* kUnappliedNotSaved =
    "Unapplied edits in the G-code pane are not in the saved file.";
constexpr const char* kEmptyPaneQuestion = "The G-code pane is empty. Delete the operation \"%s\"?";
constexpr const char* kNotGenerated =
    "The G-code of \"%s\" could not be made; nothing was written.";
constexpr const char* kSavedPathKey = "strGCodeFilePath";

// The code system the job's programs are made for, or "" when the job names none.
std::string JobControl() {
  return ncpostgen::JobControl(CreateJobStore());
}

// The wait cursor for the life of the object.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Hides a visible pane while it grows, and shows it again at the end.
struct HiddenWhileFilling {
  explicit HiddenWhileFilling(QWidget* pane) : pane_(pane), shown_(pane && !pane->isHidden()) {
    if (shown_) pane_->hide();
  }
  ~HiddenWhileFilling() {
    if (shown_ && pane_) pane_->show();
  }
  QWidget* pane_;
  bool shown_;
};

// The operation of that ID; null for an ID the job does not hold, and null with the cause in
// `failure` when the store cannot answer: a program without the operation is no program.
jobstore::CAMBlockSetPtr BlockSetById(const StorePtr& store, int32_t id, std::string& failure) {
  failure.clear();
  if (!store) return nullptr;
  try {
    return store->GetBlockSetByID(id);
  } catch (const com::ComError& e) {
    failure = e.Description();
    return nullptr;
  }
}

// The same for a display: a store that cannot answer is noted on the status line.
jobstore::CAMBlockSetPtr BlockSetById(const StorePtr& store, int32_t id) {
  if (!store) return nullptr;
  try {
    return store->GetBlockSetByID(id);
  } catch (const com::ComError& e) {
    DisplayReadFailed(e);
    return nullptr;
  }
}

// Computes the operation again, as every program output does just before it writes the
// operation's code, so that the pane shows what `kcam gcode` writes and refuses what it
// refuses. Nothing when the operation could be computed (what the engine said is shown as
// it always is); otherwise the refusal as the command line gives it: what the engine said,
// its reasons, then the operation that could not be made.
// The operation's place in the job: the live top-level graphics of its method before it,
// counted without asking the store for each operation in turn (at 10,000 operations that
// was most of choosing one).
std::optional<int32_t> JobPlace(const jobstore::CAMBlockSetPtr& blockSet) {
  const host::GraphicPtr op = blockSet->GetGraphic();
  const auto d = op ? op->Drawing() : nullptr;
  if (!d || op->Parent() || op->Deleted()) return std::nullopt;
  int32_t place = 0;
  for (const auto& g : d->Graphics().All()) {
    if (g == op) return place;
    if (!g->Deleted() && g->RegenMethod() == op->RegenMethod()) ++place;
  }
  return std::nullopt;
}

std::optional<std::string> RegenerationRefusal(const StorePtr& store, const jobstore::CAMBlockSetPtr& blockSet) {
  int32_t index = 0;
  try {
    if (const auto place = JobPlace(blockSet))
      index = *place;
    else
      for (const int32_t count = store->GetBlockSetsCount(); index < count; ++index)
        if (const auto at = store->GetBlockSetByInd(index); at && at->ID() == blockSet->ID()) break;
  } catch (const com::ComError& e) {
    // The operation is numbered by the place the search reached; its ID names it.
    DisplayReadFailed(e);
  }
  std::vector<std::string> reasons;
  std::optional<std::string> refused;
  const auto said = std::make_shared<ui::RecordingSink>();
  {
    const ui::ScopedSink listening(said);
    // Showing a program is no change of the drawing the user must save.
    const KeepDrawingMark showing;
    refused = ncpostgen::RegenerateForProgram(index, blockSet, reasons);
  }
  if (!refused) {
    for (const auto& box : said->Boxes()) ui::MessageBox(box.request);
    return std::nullopt;
  }
  std::string text;
  for (const auto& box : said->Boxes())
    text += (box.request.title.empty() ? box.request.text : box.request.title + ": " + box.request.text) + "\n";
  for (const auto& reason : reasons) text += reason + "\n";
  return text + *refused + "\n";
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Opens the pane's menu on a right press in the control's text window.
class MenuFilter : public QObject {
 public:
  MenuFilter(QObject* parent, std::function<void(QPoint)> open)
      : QObject(parent), open_(std::move(open)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu) return false;
    open_(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }

 private:
  std::function<void(QPoint)> open_;
};

}  // namespace

// ---- filling the pane ----------------------------------------------------------------------

void CNcPanelDlg::ClearCodePane() {
  m_gcodeEditor.ClearAll();
  m_gcodeMap.RemoveAll();
}

CCAMBlockSet* CNcPanelDlg::SelectedNode() const {
  if (!tree_) return nullptr;
  HTREEITEM item = tree_->currentItem();
  return item ? dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item)) : nullptr;
}

void CNcPanelDlg::CreateOperationGCode(CCAMBlockSet* node) {
  WaitCursor wait;
  {
    HiddenWhileFilling hidden(codeView_);
    const auto generator = node ? CreateGCodeGenerator() : nullptr;
    if (generator) {
      m_gcodeMap.RemoveAll();
      GeneratorFinish(generator, nullptr);
      const int32_t id = static_cast<int32_t>(node->m_nID);
      const auto store = CreateJobStore();
      std::string failure;
      const auto blockSet = BlockSetById(store, id, failure);
      if (!failure.empty()) {
        ShowCodeRefusal(failure);
        return;
      }
      if (blockSet) {
        if (auto refusal = RegenerationRefusal(store, blockSet)) {
          ShowCodeRefusal(*refusal);
          return;
        }
        GCodeText text(std::string{});
        const bool written = GeneratorGetGCode(generator, blockSet, text, &failure);
        // A program the generator cannot write shows its reason, not its end alone.
        if (!written && !failure.empty()) {
          ShowCodeRefusal(failure);
          return;
        }
        if (written) m_gcodeEditor.AddText(text);
        GCodeText end(std::string{});
        // A written program the generator refuses to close (a tool change within reach of
        // the work) shows its reason, not its moves.
        std::string refused;
        if (GeneratorFinish(generator, &end, &refused)) {
          m_gcodeEditor.AddText(end);
        } else if (written && !refused.empty()) {
          ShowCodeRefusal(refused);
          return;
        }
        const int32_t last = m_gcodeEditor.LineCount() - 1;
        m_gcodeMap.Add({0, last, last, id});
      }
    }
    if (node && currentLine_.operationId == static_cast<int32_t>(node->m_nID)) {
      m_gcodeEditor.SelectText(-1, 0, 0);
      m_gcodeEditor.ScrollText(0);
    }
    state_.gcodeStale = false;
    m_gcodeEditor.SetReadOnly(false);
  }
}

void CNcPanelDlg::CreatePartGCode(HTREEITEM item) {
  WaitCursor wait;
  HiddenWhileFilling hidden(codeView_);
  m_gcodeEditor.SetReadOnly(true);
  const auto generator = item && item->childCount() > 0 ? CreateGCodeGenerator() : nullptr;
  const auto store = generator ? CreateJobStore() : nullptr;
  if (generator) {
    m_gcodeMap.RemoveAll();
    GeneratorFinish(generator, nullptr);
  }
  if (store) {
    const std::vector<CCAMBlockSet*> nodes = NodesBelow(item);
    if (!nodes.empty()) {
      if (progress_) {
        progress_->RememberPrevText();
        progress_->SetText(
            QString::fromStdString(lingo::Format(kCreateGCodeFormat, item->text(0).toStdString())));
        progress_->setRange(0, static_cast<int>(nodes.size()));
      }
      GCKey key;
      int32_t lastId = 0;
      bool anyWritten = false;
      int done = 0;
      for (CCAMBlockSet* node : nodes) {
        lastId = static_cast<int32_t>(node->m_nID);
        std::string failure;
        const auto blockSet = BlockSetById(store, lastId, failure);
        // An operation the store cannot give, or the engine cannot compute, leaves no program
        // without it: the pane shows the reason.
        auto refuse = [&](const std::string& reason) {
          if (progress_) {
            progress_->setValue(0);
            progress_->RestorePrevText();
          }
          ShowCodeRefusal(reason);
        };
        if (!failure.empty()) return refuse(failure);
        if (blockSet) {
          if (auto refusal = RegenerationRefusal(store, blockSet)) return refuse(*refusal);
          GCodeText text(std::string{});
          if (GeneratorGetGCode(generator, blockSet, text, &failure)) {
            m_gcodeEditor.AddText(text);
            anyWritten = true;
          } else if (!failure.empty()) {
            // The pane shows the others' code; the status line says which is missing and why.
            NoteFailure("The G-code of operation ID " + std::to_string(lastId) + " is not shown",
                        com::ComError(com::E_FAIL, failure));
          }
          key.nLastLine = key.nSingleLine = m_gcodeEditor.LineCount() - 1;
          key.nBlockSetID = lastId;
          m_gcodeMap.Add(key);
          key.nFirstLine = key.nLastLine + 1;
        }
        if (progress_) progress_->setValue(++done);
      }
      if (lastId != 0) {
        GCodeText end(std::string{});
        std::string refused;
        if (GeneratorFinish(generator, &end, &refused)) {
          m_gcodeEditor.AddText(end);
        } else if (anyWritten && !refused.empty()) {
          if (progress_) {
            progress_->setValue(0);
            progress_->RestorePrevText();
          }
          ShowCodeRefusal(refused);
          return;
        }
        key.nLastLine = key.nSingleLine = m_gcodeEditor.LineCount() - 1;
        key.nBlockSetID = lastId;
        m_gcodeMap.Add(key);
      }
      if (progress_) {
        progress_->setValue(0);
        progress_->RestorePrevText();
      }
    }
  }
  state_.gcodeStale = false;
}

void CNcPanelDlg::ShowCodeRefusal(const std::string& refusal) {
  // No code of the job is shown in place of a program that cannot be made: the pane holds
  // the reason, and nothing in it can be applied.
  ClearCodePane();
  GCodeText text(std::vector<com::Variant>{com::Variant(refusal)});
  m_gcodeEditor.AddText(text);
  m_gcodeEditor.SetReadOnly(true);
  state_.gcodeStale = false;
}

// ---- caret and toolpath segments -----------------------------------------------------------

void CNcPanelDlg::OnCurrentLineChange(int32_t nLine, const std::string& cszLine) {
  const int32_t id = m_gcodeMap.GetBlockSetID(nLine);
  if (id != 0) {
    if (const auto blockSet = BlockSetById(CreateJobStore(), id)) {
      bool shown = false;
      try {
        blockSet->ShowToolPathSegment(nLine, shown);
      } catch (const com::ComError& e) {
        // The caret moves on; the views show no mark.
        NoteFailure("The toolpath segment of the line could not be marked", e);
      }
      // Marking a segment changes no graphic: the views are asked to show the new mark.
      if (const auto app = App() ? App() : host::Application::Instance())
        if (const auto d = app->ActiveDrawing()) d->RequestRepaint();
    }
    if (id != currentLine_.operationId) currentLine_.segmentId = 0;
    currentLine_.operationId = id;
    currentLine_.text = cszLine;
  }
  UpdateApplyButtons(m_gcodeEditor.CanUndo(), false);
}

void CNcPanelDlg::SelectSegmentLines(int32_t operationId, int32_t segmentGraphicId) {
  host::GraphicPtr segment;
  if (segmentGraphicId == 0 || com::Failed(GetGraphicByID(nullptr, segmentGraphicId, segment)) ||
      !segment) {
    m_gcodeEditor.SelectText(-1, 0, 0);
    currentLine_ = {};
    return;
  }
  host::GraphicPtr parent;
  if (com::Failed(GetGraphicParent(segment, parent)) || !parent) return;
  std::string parentName = parent->Name().substr(0, 255);
  if (!EqualsNoCase(parentName, "Trajectory")) return;
  // The generator writes the segment's code lines into its "Info".
  const com::Variant info = segment->GetProperty("Info");
  std::string name = info.IsString() ? info.StringRef() : segment->Name();
  if (name.size() > 1024) name.resize(1024);
  const auto lines = ReadSegmentName(name);
  if (!lines) return;
  const int32_t length = static_cast<int32_t>(QString::fromStdString(lines->text).size());
  m_gcodeEditor.SelectText(lines->firstLine, -1, length);
  m_gcodeEditor.ScrollText(lines->firstLine);
  if (operationId == currentLine_.operationId) currentLine_.segmentId = segmentGraphicId;
}

// ---- the pop-up menu -----------------------------------------------------------------------

QMenu* CNcPanelDlg::BuildGCodeMenu() {
  auto* menu = new QMenu(Window());
  auto add = [&](uint32_t id, const char* text) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setData(id);
    return a;
  };
  QAction* undo = add(kGCodeUndo, "&Undo");
  menu->addSeparator();
  QAction* cut = add(kGCodeCut, "Cu&t");
  QAction* copy = add(kGCodeCopy, "&Copy");
  QAction* paste = add(kGCodePaste, "&Paste");
  QAction* del = add(kGCodeDelete, "&Delete");
  menu->addSeparator();
  QAction* selectAll = add(kGCodeSelectAll, "Select &All");
  menu->addSeparator();
  QAction* save = add(kGCodeSave, "&Save G-Code to File...");

  undo->setEnabled(m_gcodeEditor.CanUndo());
  paste->setEnabled(m_gcodeEditor.CanPaste());
  const bool lines = m_gcodeEditor.LineCount() >= 2;
  selectAll->setEnabled(lines);
  save->setEnabled(lines);
  if (lines) {
    int32_t start = 0, end = 0;
    m_gcodeEditor.GetSelection(start, end);
    const bool selection = start != end;
    for (QAction* a : {cut, copy, del}) a->setEnabled(selection);
  }
  if (tree_ && tree_->currentItem() && tree_->currentItem() == tree_->topLevelItem(0))
    for (QAction* a : {cut, del}) a->setEnabled(false);
  QObject::connect(menu, &QMenu::triggered, menu,
                   [this](QAction* a) { OnGCodeCommand(a->data().toUInt()); });
  return menu;
}

void CNcPanelDlg::InstallGCodeMenu() {
  QWidget* text = codeView_ ? codeView_->findChild<QWidget*>("view") : nullptr;
  if (!text) return;
  text->setContextMenuPolicy(Qt::DefaultContextMenu);
  text->installEventFilter(new MenuFilter(text, [this](QPoint at) {
    QMenu* menu = BuildGCodeMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  }));
}

void CNcPanelDlg::OnGCodeCommand(uint32_t command) {
  switch (command) {
    case kGCodeUndo:
      m_gcodeEditor.Undo();
      break;
    case kGCodeCut:
      m_gcodeEditor.Cut();
      break;
    case kGCodeCopy:
      m_gcodeEditor.Copy();
      break;
    case kGCodePaste:
      m_gcodeEditor.Paste();
      break;
    case kGCodeDelete:
      m_gcodeEditor.Clear();
      break;
    case kGCodeSelectAll:
      m_gcodeEditor.SelectText(-1, 0, -1);
      break;
    case kGCodeSave:
    case kSaveGCode:
      OnSaveGCodeToFile();
      return;
    case kApplyGCodeChanges:
      OnApplyGCodeChanges();
      break;
    case kShowComments:
      profile_.m_bGCodeView_ShowComments = profile_.m_bGCodeView_ShowComments ? 0 : 1;
      ShowSelection();
      return;
    case kShowFull:
      profile_.m_bGCodeView_ShowFull = profile_.m_bGCodeView_ShowFull ? 0 : 1;
      ShowSelection();
      return;
    default:
      return;
  }
  if (CodePaneShown()) UpdateApplyButtons(m_gcodeEditor.CanUndo(), false);
}

void CNcPanelDlg::ResetGCode() {
  currentLine_ = {};
  ShowSelection();
  UpdateApplyButtons(false, false);
}

// ---- Apply G-code Changes ------------------------------------------------------------------

void CNcPanelDlg::OnApplyGCodeChanges() {
  // Whatever happens, the marker shows the store's selection afterwards; no record that
  // this command opens outlives it.
  struct Marker {
    CNcPanelDlg* dlg;
    ~Marker() { dlg->PlaceTreeMarker(); }
  } marker{this};
  CCAMBlockSet* node = SelectedNode();
  if (!node) return;
  const auto store = CreateJobStore();
  if (!store) return;
  WaitCursor wait;
  const std::string text = m_gcodeEditor.GetText();
  const int32_t id = static_cast<int32_t>(node->m_nID);
  std::string failure;
  const auto blockSet = BlockSetById(store, id, failure);
  if (!failure.empty()) {
    WarnOfFailure(PanelText(text::kApplyGCodeChanges), failure);
    return;
  }
  // An operation deleted meanwhile: nothing to replace.
  if (!blockSet) return;
  const std::string title = PanelText(text::kApplyGCodeChanges);
  if (text.empty()) {
    // A Select All and Delete is easily made by mistake: the deletion is confirmed.
    const int answer = ui::MessageBox(lingo::Format(kEmptyPaneQuestion, node->m_strName), title,
                                      ui::Buttons::YesNo, ui::Icon::Question);
    if (answer != ui::IDYES) return;
    const UndoRecordPtr record = OpenUndoRecord(store, title);
    DeleteBlockSetWithContours(store, id);
    CloseStoreUndoRecord(store, record);
    return;
  }
  // The new operations take the old one's place; without it nothing is replaced.
  int32_t index = -1;
  try {
    index = blockSet->Index() - 1;
  } catch (const com::ComError& e) {
    WarnOfFailure(title, e);
    return;
  }
  const UndoRecordPtr record = OpenUndoRecord(store, title);
  GraphicSetPtr contours;
  DeleteBlockSetWithContours(store, id, &contours);
  SelectOnlyBlockSetByInd(store, index, true);
  std::string error;
  if (CreateBlockSetsFromGCode(blockSet, index, text, record, error)) {
    CloseStoreUndoRecord(store, record);
  } else {
    RevertUndoRecordAndRestore(store, record, contours);
    // A record the revert could not end is closed without keeping it.
    if (record && record->IsOpen()) DiscardUndoRecord(store, record);
    std::string said = error.empty() ? PanelText(text::kUnknownError) : error;
    if (const auto graphic = blockSet->GetGraphic();
        graphic && com::Failed(SetGraphicDeleted(graphic, 0)))
      said += "\n\nThe operation could not be put back into the drawing.";
    ui::MessageBox(said, title, ui::Buttons::OK, ui::Icon::Error);
  }
  if (highlighted_ != 0) SelectOnlyBlockSetByID(store, highlighted_, true);
}

// ---- Save G-Code to File -------------------------------------------------------------------

bool CNcPanelDlg::GenerateProgram(std::string& program, std::string& refusal) {
  // Any step that fails fails the program with its cause: the save writes nothing, and no
  // failure leaves the menu that asked for it.
  try {
    return WriteProgramText(program, refusal);
  } catch (const std::exception& e) {
    program.clear();
    refusal = com::CauseText(e);
    return false;
  }
}

bool CNcPanelDlg::WriteProgramText(std::string& program, std::string& refusal) {
  program.clear();
  refusal.clear();
  HTREEITEM item = tree_ ? tree_->currentItem() : nullptr;
  if (!item) return false;
  // A generator that cannot be made says why in the save's message.
  const auto generator = com::ObjectFactory::Instance().Create(jobstore::kGCGeneratorClsid);
  const auto store = generator ? CreateJobStore() : nullptr;
  if (!store) return false;
  std::vector<CCAMBlockSet*> nodes;
  if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item)))
    nodes.push_back(node);
  else
    nodes = NodesBelow(item);
  if (nodes.empty() || !GeneratorFinish(generator, nullptr, &refusal)) return false;
  for (CCAMBlockSet* node : nodes) {
    // An operation the store cannot give fails the program with the cause: a file without
    // it would be a program that leaves it out.
    const auto blockSet = BlockSetById(store, static_cast<int32_t>(node->m_nID), refusal);
    if (!refusal.empty()) return false;
    if (!blockSet) continue;
    if (auto refused = RegenerationRefusal(store, blockSet)) {
      refusal = std::move(*refused);
      return false;
    }
    GCodeText text(std::string{});
    if (!GeneratorGetGCode(generator, blockSet, text, &refusal)) return false;
    program += TextOf(text);
  }
  GCodeText end(std::string{});
  if (!GeneratorFinish(generator, &end, &refusal)) return false;
  program += TextOf(end);
  program = ToLf(std::move(program));
  return true;
}

void CNcPanelDlg::OnSaveGCodeToFile() {
  std::string path;
  if (!ReadProfileValue(kSavedPathKey, path, kCommonSection) || path.empty())
    path = common::GetUserCAMFolder("GPrograms");
  std::error_code ec;
  const bool existing = std::filesystem::is_regular_file(path, ec);
  ui::FileDialogRequest request;
  request.save = true;
  const std::string control = JobControl();
  request.filters = ProgramFileFilters(control);
  request.defaultExtension = ProgramFileExtension(control);
  request.confirmOverwrite = true;
  request.folder = existing ? common::GetPath(path) : path;
  request.initialName = existing ? path : std::string();
  const auto chosen = ui::AskSaveFile(request);
  if (!chosen) return;
  // The program is made apart from the pane, so text the user typed and did not apply
  // stays in the pane with its undo steps; the file gets the generated program.
  std::string program, refusal;
  bool written = false;
  if (!GenerateProgram(program, refusal)) {
    const std::string name =
        tree_ && tree_->currentItem() ? tree_->currentItem()->text(0).toStdString() : std::string();
    std::string text = lingo::Format(kNotGenerated, name);
    if (!refusal.empty()) text += "\n" + refusal;
    ui::MessageBox(text, "Save G-Code to File", ui::Buttons::OK, ui::Icon::Error);
  } else {
    try {
      files::WriteFileAtomic(*chosen, program);
      written = true;
    } catch (const std::exception& e) {
      ui::MessageBox(lingo::Format(PanelText(text::kFileCannotBeCreated), *chosen) + "\n" +
                         com::CauseText(e),
                     {}, ui::Buttons::OK, ui::Icon::Error);
    }
  }
  if (written)
    if (hostwin::IPaletteHost* host = hostwin::PaletteHost()) host->ReportStatus(ncpostgen::SavedReport(*chosen));
  if (written && m_gcodeEditor.CanUndo() && progress_)
    progress_->SetText(QString::fromUtf8(kUnappliedNotSaved));
  WriteProfileValue(kSavedPathKey, *chosen, kCommonSection);
}

}  // namespace ncpanel
