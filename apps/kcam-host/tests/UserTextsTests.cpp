// The texts a user of kcam-host can be shown: every compiled-in text of every component the
// program registers, every menu and toolbar entry with its tips, the status line, and what
// the window, its palette and its Inspector show while a command runs. Each names the
// program "Kelvor CAM" and no other product, and none shows a mnemonic marker as a
// literal '&'.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <map>
#include <set>

#include "HostAppFixture.h"
#include "HostBuilders.h"
#include "Inspector.h"
#include "Lingo.h"
#include "Mnemonics.h"
#include "AdvancedToolTip.h"
#include "Commands.h"
#include "EditListCtrl.h"
#include "NcPanelDlg.h"
#include "Nodes.h"
#include "StoreAccess.h"
#include "UserWords.h"
#include "ResizingDialog.h"

namespace usertexts {

using hostapp::Pump;
namespace fs = std::filesystem;

// The names of the products this program grew out of, in any spelling a text has used.
const QRegularExpression kOtherProduct("wren(field|[-/ ]?cam)", QRegularExpression::CaseInsensitiveOption);

// One text a user sees, where it is shown, and whether Qt shows it as written (a marker
// there is a literal '&').
struct Shown {
  QString text;
  std::string where;
  bool literal;
};

std::string Where(const QWidget* w) {
  std::string at = w->metaObject()->className();
  if (!w->objectName().isEmpty()) at += " #" + w->objectName().toStdString();
  return at;
}

void AddItemTexts(const QWidget* w, std::vector<Shown>& out) {
  if (const auto* tree = qobject_cast<const QTreeWidget*>(w)) {
    std::vector<const QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) items.push_back(tree->topLevelItem(i));
    while (!items.empty()) {
      const QTreeWidgetItem* item = items.back();
      items.pop_back();
      for (int c = 0; c < item->columnCount(); ++c) out.push_back({item->text(c), Where(w), true});
      for (int i = 0; i < item->childCount(); ++i) items.push_back(item->child(i));
    }
  } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
    for (int r = 0; r < table->rowCount(); ++r)
      for (int c = 0; c < table->columnCount(); ++c)
        if (const QTableWidgetItem* cell = table->item(r, c)) out.push_back({cell->text(), Where(w), true});
  } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
    for (int i = 0; i < list->count(); ++i) out.push_back({list->item(i)->text(), Where(w), true});
  } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
    for (int i = 0; i < combo->count(); ++i) out.push_back({combo->itemText(i), Where(w), true});
  }
}

// What the visible widgets of `root` show: window titles, label and button texts, field
// texts, list entries and tips.
std::vector<Shown> TextsOf(const QWidget* root) {
  std::vector<Shown> out;
  std::vector<const QWidget*> widgets{root};
  for (const QWidget* w : root->findChildren<QWidget*>()) widgets.push_back(w);
  for (const QWidget* w : widgets) {
    if (!w->isVisible()) continue;
    if (w->isWindow()) out.push_back({w->windowTitle(), Where(w) + " title", true});
    if (!w->toolTip().isEmpty()) out.push_back({w->toolTip(), Where(w) + " tip", true});
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      const bool rich = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text());
      out.push_back({label->text(), Where(w), !label->buddy() && !rich});
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      out.push_back({button->text(), Where(w), false});
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
      out.push_back({edit->text(), Where(w), true});
    } else if (const auto* status = dynamic_cast<const common::CStatusCtrl*>(w)) {
      out.push_back({status->GetText(), Where(w), true});
    }
    AddItemTexts(w, out);
  }
  return out;
}

// The entries of a menu and of its submenus.
void AddMenuTexts(const QMenu* menu, const std::string& where, std::vector<Shown>& out) {
  for (const QAction* a : menu->actions()) {
    const std::string at = where + " > " + hostwin::WithoutMnemonic(a->text()).toStdString();
    out.push_back({a->text(), at, false});
    out.push_back({a->toolTip(), at + " tip", true});
    out.push_back({a->statusTip(), at + " status tip", true});
    if (a->menu()) AddMenuTexts(a->menu(), at, out);
  }
}

std::vector<std::string> Faults(const std::vector<Shown>& texts) {
  std::vector<std::string> faults;
  for (const Shown& s : texts) {
    if (s.text.contains(kOtherProduct))
      faults.push_back("another product name in \"" + s.text.toStdString() + "\" (" + s.where + ")");
    if (s.literal && hostwin::HasMnemonicMarker(s.text))
      faults.push_back("visible '&' in \"" + s.text.toStdString() + "\" (" + s.where + ")");
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const auto& f : faults) out += "\n  " + f;
  return out;
}

class UserTextsTest : public hostapp::HostAppTest {
 protected:
  // A copy of the plate: the window may save what a command changed when it closes.
  fs::path PlateCopy() {
    const fs::path copy = work / "plate.kcd";
    fs::copy_file(Plate(), copy, fs::copy_options::overwrite_existing);
    return copy;
  }
  // The menu bar's and the toolbars' entries.
  std::vector<Shown> CommandTexts() {
    std::vector<Shown> out;
    for (const QAction* top : window->menuBar()->actions())
      if (top->menu()) AddMenuTexts(top->menu(), hostwin::WithoutMnemonic(top->text()).toStdString(), out);
    for (const QToolBar* bar : window->findChildren<QToolBar*>())
      for (const QAction* a : bar->actions()) {
        out.push_back({a->toolTip(), Where(bar) + " tip", true});
        out.push_back({a->statusTip(), Where(bar) + " status tip", true});
      }
    return out;
  }
  QAction* FunctionEntry(const QString& name) {
    for (QAction* top : window->menuBar()->actions()) {
      if (!top->menu() || hostwin::WithoutMnemonic(top->text()) != "CAM") continue;
      for (QAction* group : top->menu()->actions()) {
        if (!group->menu()) continue;
        for (QAction* a : group->menu()->actions())
          if (hostwin::WithoutMnemonic(a->text()) == name) return a;
      }
    }
    return nullptr;
  }
};

// Every compiled-in text of every component kcam-host registers, once its window has
// loaded the tools and palettes.
TEST_F(UserTextsTest, OneProductNameInEveryTextOfTheProgram) {
  StartWindow({PlateCopy()});
  std::vector<std::string> faults;
  const auto texts = lingo::RegisteredTexts();
  ASSERT_FALSE(texts.empty());
  for (const auto& t : texts)
    if (QString::fromStdString(t.text).contains(kOtherProduct))
      faults.push_back(t.component + " #" + std::to_string(t.id) + ": \"" + t.text + "\"");
  for (const auto& f : Faults(CommandTexts())) faults.push_back(f);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// A command running on the plate: the window with its palette panel, Inspector and status
// line; then a command that cannot run now says so in words, not as its menu path.
TEST_F(UserTextsTest, OneProductNameAndNoVisibleAmpersandWhileACommandRuns) {
  StartWindow({PlateCopy()});
  QTest::qWait(1200);
  Pump();
  QAction* pocket = FunctionEntry("Pocket Milling");
  ASSERT_NE(pocket, nullptr);
  messages->Clear();
  pocket->trigger();
  Pump(200);
  std::vector<Shown> texts = TextsOf(window.get());
  texts.push_back({window->PromptText(), "status line", true});
  for (const auto& b : messages->Boxes()) {
    texts.push_back({QString::fromStdString(b.request.title), "box title", true});
    texts.push_back({QString::fromStdString(b.request.text), "box", true});
  }
  EXPECT_TRUE(Faults(texts).empty()) << Joined(Faults(texts));
  window->Host().Escape();
  Pump();

  // The plate has its job: starting one more is refused in the status line.
  auto& tools = host::Application::Instance()->Tools();
  host::ToolPtr start;
  for (int32_t i = 0; i < tools.Count(); ++i)
    if (tools.Item(i)->Info().path.ends_with("Start CAM &Job...")) start = tools.Item(i);
  ASSERT_NE(start, nullptr);
  tools.Refresh(true);
  EXPECT_FALSE(tools.Run(start));
  Pump();
  const QString line = window->PromptText();
  EXPECT_FALSE(hostwin::HasMnemonicMarker(line)) << line.toStdString();
  EXPECT_FALSE(line.contains('|')) << line.toStdString();
}

}  // namespace usertexts

namespace usertexts {

// A name that is a key, not words: a "CAM_" prefix, or a small letter followed by a capital
// within one word ("UnitsSystem", "StartPosZ").
const QRegularExpression kKeyLike("(^|\\s)CAM_|[a-z][A-Z]");

// What the user reads names things in words: no internal key in the Inspector while commands
// run, no engine class in the cause of an operation that cannot be computed, and none of
// the misspellings that texts once had.
TEST_F(UserTextsTest, MessagesNameNoInternalKeys) {
  std::vector<std::string> faults;
  for (const auto& t : lingo::RegisteredTexts())
    for (const char* typo :
         {"Z PLane", "Modal space", "  Setup", "The value First Pass Depth value"})
      if (t.text.find(typo) != std::string::npos)
        faults.push_back(t.component + " #" + std::to_string(t.id) + ": \"" + t.text + "\"");
  EXPECT_TRUE(faults.empty()) << Joined(faults);

  const struct {
    const char* drawing;
    const char* command;
    const char* tool;  // a word of the tool chosen in the palette first, or none
  } cases[] = {
      {"plate.kcd", "Pocket Milling", nullptr},  {"plate.kcd", "Chain-Offset Milling", nullptr},
      {"shaft.kcd", "Lathe PartOff", "Cut-off"}, {"shaft.kcd", "Lathe Turning", nullptr},
      {"shaft.kcd", "Lathe Groove", "grooving"}, {"shaft.kcd", "Lathe Threading", "thread"},
      {"shaft.kcd", "Lathe Drilling", "drill"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    StartOnExample(c.drawing);
    QTest::qWait(600);
    Pump();
    if (c.tool) ChooseTool(c.tool);
    if (HasFatalFailure()) return;
    QAction* entry = FunctionEntry(c.command);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    Pump(200);
    QTableWidget* table = window->findChild<hostwin::Inspector*>()->Table();
    ASSERT_GT(table->rowCount(), 0) << "the command attached no properties";
    for (int row = 0; row < table->rowCount(); ++row) {
      const QString name = table->item(row, 0)->text();
      EXPECT_FALSE(name.contains(kKeyLike)) << "the Inspector shows the key " << name.toStdString();
    }
    window->Host().Escape();
    Pump();
    CloseWindow();
  }

  // The pocket left without its contour: the cause it keeps names the operation in words.
  const fs::path copy = PlateCopy();
  StartWindow({copy});
  QTest::qWait(600);
  Pump();
  auto d = host::Application::Instance()->ActiveDrawing();
  ASSERT_TRUE(d);
  auto circle = d->GraphicByID(3);
  ASSERT_TRUE(circle);
  d->Selection().Clear();
  d->Selection().AddGraphic(circle);
  window->DeleteSelection();
  Pump();
  host::GraphicPtr pocket = d->GraphicByID(147);
  ASSERT_TRUE(pocket);
  const com::Variant cause = pocket->GetProperty("CAM_UpdateFailure");
  ASSERT_TRUE(cause.IsString());
  EXPECT_EQ(cause.StringRef().find("NcPocketMill."), std::string::npos) << cause.StringRef();
  EXPECT_NE(cause.StringRef().find("Pocket Milling"), std::string::npos) << cause.StringRef();
  for (const auto& b : messages->Boxes())
    for (const std::string& shown : {b.request.title, b.request.text})
      EXPECT_EQ(shown.find("NcPocketMill"), std::string::npos) << shown;
}

// A box the window shows: its title and text as the user reads them.
struct ShownBox {
  QString title, text;
};

// The boxes the window's own message sink shows while `act` runs, each closed as it shows.
std::vector<ShownBox> BoxesShownWhile(const std::shared_ptr<ui::MessageSink>& windowSink,
                                      const std::function<void()>& act) {
  std::vector<ShownBox> shown;
  ui::ScopedSink sink(windowSink);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    shown.push_back({box->windowTitle(), box->text()});
    box->done(0);
  });
  closer.start(20);
  act();
  Pump(200);
  return shown;
}

// The words of a shown text that are keys or internal names.
std::vector<std::string> KeysIn(const QString& text) {
  std::vector<std::string> keys;
  static const QRegularExpression word("[A-Za-z_][A-Za-z0-9_.]*");
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const QString w = it.next().captured();
    if (w.contains(kKeyLike)) keys.push_back(w.toStdString());
  }
  return keys;
}

class ShownWordsTest : public UserTextsTest {
 protected:
  // The palette's property pane on the operation of that ID.
  void ShowOperationInThePane(int32_t id) {
    Dlg().OnCommand(ncpanel::cmd::kViewProperties);
    Dlg().SelectNodeItem(Dlg().FindNodeItem(Dlg().Objects().FindObjectById(id)));
    Pump();
  }
  // The pane's row of a key, or -1.
  int PaneRow(const char* key) {
    auto* list = Dlg().PropList();
    for (int r = 0; r < list->GetItemCount(); ++r) {
      const size_t index = list->topLevelItem(r)->data(0, Qt::UserRole).toULongLong();
      if (index < Dlg().Rows().size() && Dlg().Rows()[index].key == key) return r;
    }
    return -1;
  }
  // Types `text` into the pane's row of the key and presses Return, as the user does.
  void TypeInThePane(const char* key, const QString& text) {
    auto* list = Dlg().PropList();
    const int row = PaneRow(key);
    ASSERT_GE(row, 0) << key;
    list->EditSubItem(row, 1);
    auto* edit = qobject_cast<QLineEdit*>(list->ItemControl());
    ASSERT_NE(edit, nullptr) << "no editor on " << key;
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    Pump(300);
  }
};

// A refusal of the pocket as the window shows it: an offset amount so small that the pocket
// would take too many passes names the operation and the value by the names of the CAM menu
// and of the property pane, in its title and its text, not by the engine's or the key's.
TEST_F(ShownWordsTest, MessagesNameNoInternalKeysInTheWindowsBoxes) {
  StartWindow({PlateCopy()});
  QTest::qWait(600);
  Pump();
  ShowOperationInThePane(147);
  ASSERT_TRUE(Dlg().AutoapplyBox()->isChecked());
  const auto boxes = BoxesShownWhile(previous, [&] { TypeInThePane("CAM_MillOffsetAmount", "0.0001"); });
  ASSERT_FALSE(boxes.empty()) << "the pocket took an offset amount of 0.0001";
  bool engineBox = false;
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.title.toStdString() + ": " + box.text.toStdString());
    EXPECT_TRUE(KeysIn(box.title).empty()) << KeysIn(box.title).front();
    EXPECT_TRUE(KeysIn(box.text).empty()) << KeysIn(box.text).front();
    EXPECT_TRUE(box.text.contains("Offset Amount")) << "the box does not name the value to increase";
    // The engine's own box keeps its text with the operation's name in it.
    if (box.title == "Pocket Milling function cannot be performed.") engineBox = true;
  }
  EXPECT_TRUE(engineBox) << boxes.front().title.toStdString();
}

// Where the window shows an operation's kind: the Inspector of a selected operation reads
// its operation word as the CAM menu names the operation.
TEST_F(ShownWordsTest, TheOperationsKindReadsAsItsMenuEntry) {
  StartWindow({PlateCopy()});
  QTest::qWait(600);
  Pump();
  auto d = host::Application::Instance()->ActiveDrawing();
  ASSERT_TRUE(d);
  host::GraphicPtr pocket = d->GraphicByID(147);
  ASSERT_TRUE(pocket);
  d->Selection().Clear();
  d->Selection().AddGraphic(pocket);
  // What the window does after each input.
  window->findChild<hostwin::Inspector*>()->Refresh();
  Pump(200);
  QTableWidget* table = window->findChild<hostwin::Inspector*>()->Table();
  bool shown = false;
  for (int row = 0; row < table->rowCount(); ++row) {
    const QString value = table->item(row, 1) ? table->item(row, 1)->text() : QString();
    EXPECT_NE(value, "PocketMilling") << table->item(row, 0)->text().toStdString();
    if (value == "Pocket Milling") shown = true;
  }
  EXPECT_TRUE(shown) << "the Inspector shows no operation kind";
}


// The palette's property pane of an operation shows its kind as the CAM menu names it, and
// every property's name whole at the pane's first width.
TEST_F(ShownWordsTest, ThePalettesPaneShowsTheKindAndWholeNames) {
  StartWindow({PlateCopy()});
  QTest::qWait(600);
  Pump();
  ShowOperationInThePane(147);
  auto* list = Dlg().PropList();
  ASSERT_GT(list->GetItemCount(), 0);
  const int kind = PaneRow("OperationType");
  ASSERT_GE(kind, 0);
  EXPECT_EQ(list->topLevelItem(kind)->text(1), "Pocket Milling");
  for (int r = 0; r < list->GetItemCount(); ++r) {
    QTreeWidgetItem* row = list->topLevelItem(r);
    const QString name = row->text(0);
    // The text with the cell's margins, as the list lays it out.
    const int needed = list->fontMetrics().horizontalAdvance(name) + 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
    EXPECT_LE(needed, list->columnWidth(0)) << "\"" << name.toStdString() << "\" is cut";
    // A code system's variable ("#CoordinateOffset1") is written as the user writes it.
    if (!row->text(1).startsWith('#')) {
      EXPECT_TRUE(KeysIn(row->text(1)).empty()) << name.toStdString() << ": " << row->text(1).toStdString();
    }
  }
}

// A key named in quotes in a failure text is a key of the system, not a name the user gave:
// it reads by its shown name, quotes kept; other quoted words stay as written.
TEST_F(ShownWordsTest, AQuotedKeyReadsByItsShownName) {
  StartWindow({PlateCopy()});
  // The text, and the key in it that reads by its shown name (none: the text stays).
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"The tool set's \"CAM_CNCControl\" could not be read", "CAM_CNCControl"},
      {"The job's \"CAM_Create3DModel\" could not be read", "CAM_Create3DModel"},
      {"The tool's \"CAM_ToolPitch\" could not be read: no number", "CAM_ToolPitch"},
      // The user's own names and file names, quoted, are theirs.
      {"The operation \"PocketMilling\" of \"plate.kcd\" stays", nullptr},
      {"The part \"CAM_ and more\" stays", nullptr},
  };
  for (const auto& c : cases) {
    QString expected = QString::fromUtf8(c.text);
    if (c.key) expected.replace(QString(c.key), hostwin::ShownName(c.key));
    EXPECT_EQ(hostwin::InUserWords(QString::fromUtf8(c.text)).toStdString(), expected.toStdString());
    if (c.key) {
      EXPECT_FALSE(expected.contains("CAM_")) << expected.toStdString();
    }
  }
}


// The field of the running command's panel beside the label that reads `name` (without its
// colon), or none.
QLineEdit* PanelField(QWidget* panel, const QString& name) {
  if (!panel) return nullptr;
  for (QLabel* label : panel->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().remove(':').trimmed() != name) continue;
    for (QLineEdit* edit : panel->findChildren<QLineEdit*>()) {
      const QRect l(label->mapTo(panel, QPoint(0, 0)), label->size());
      const QRect e(edit->mapTo(panel, QPoint(0, 0)), edit->size());
      if (edit->isVisible() && e.left() >= l.right() && e.top() < l.bottom() && e.bottom() > l.top()) return edit;
    }
  }
  return nullptr;
}

// What a lathe command shows for its feeds and speeds is what its operation is written
// with. While each lathe command runs, every feed, speed and factor the Inspector lists
// reads as a number, and the palette's panel shows the same feed and speed; the turning
// command, finished on the shaft's profile through clicks in the view and its local menu,
// writes an operation that holds those very values (the post's S and F words) and whose
// cutting moves run at the feeds shown, nothing else.
TEST_F(ShownWordsTest, TheLatheCommandsShowTheFeedsAndSpeedsTheirOperationIsWrittenWith) {
  const struct {
    const char* command;
    const char* tool;
  } cases[] = {{"Lathe Turning", nullptr},   {"Lathe Groove", "grooving"}, {"Lathe PartOff", "Cut-off"},
               {"Lathe Drilling", "drill"},  {"Lathe Threading", "thread"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    StartOnExample("shaft.kcd");
    window->resize(1600, 1000);
    QTest::qWait(600);
    Pump();
    if (c.tool) ChooseTool(c.tool);
    if (HasFatalFailure()) return;
    QAction* entry = FunctionEntry(c.command);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    Pump(200);
    hostwin::Inspector* inspector = window->findChild<hostwin::Inspector*>();
    QTableWidget* table = inspector->Table();
    ASSERT_GT(table->rowCount(), 0) << "the command attached no properties";
    std::map<QString, double> shown;  // the Inspector's feeds, speeds and factors
    for (int row = 0; row < table->rowCount(); ++row) {
      const QString name = table->item(row, 0)->text();
      if (!name.contains("Feed") && !name.contains("Speed")) continue;
      const QString value = inspector->ValueOf(name);
      bool number = false;
      const double v = value.toDouble(&number);
      EXPECT_TRUE(number && v > 0) << name.toStdString() << " shows \"" << value.toStdString() << "\"";
      shown[name] = v;
    }
    for (const char* name : {"Feed", "Speed", "Feed Factor", "Speed Factor"})
      EXPECT_TRUE(shown.count(name)) << "the Inspector lists no " << name;
    for (const char* name : {"Feed", "Speed"}) {
      QLineEdit* field = PanelField(Dlg().Panel(), name);
      ASSERT_NE(field, nullptr) << "the panel has no " << name;
      EXPECT_DOUBLE_EQ(field->text().toDouble(), shown[name]) << name << " reads " << field->text().toStdString();
    }
    window->Host().Escape();
    Pump();
    window->Host().ActiveDrawing()->SetModified(false);
    CloseWindow();
  }

  // The shaft with one more step drawn on what its stock leaves, (20, 30)-(20, 22)-(45, 22),
  // crossing the stock's top at x 20 and its shoulder at x 40; the turning command runs on it
  // with the turning tool, which has no cutting data of its own.
  StartOnExample("shaft.kcd");
  window->resize(1600, 1000);
  QTest::qWait(600);
  Pump();
  auto d = host::Application::Instance()->ActiveDrawing();
  ASSERT_TRUE(d);
  host::testing::PolylineBuilder(d->Graphics()).MoveTo(20, 30).LineTo(20, 22).LineTo(45, 22);
  d->RequestRepaint();
  Pump();
  QAction* turning = FunctionEntry("Lathe Turning");
  ASSERT_NE(turning, nullptr);
  turning->trigger();
  Pump(200);
  hostwin::Inspector* inspector = window->findChild<hostwin::Inspector*>();
  std::map<QString, double> shown;
  for (const char* name : {"Feed", "Speed", "Feed Factor", "Speed Factor", "Semi-Finish Feed", "Finish Feed"}) {
    bool number = false;
    shown[name] = inspector->ValueOf(name).toDouble(&number);
    ASSERT_TRUE(number) << name << " shows \"" << inspector->ValueOf(name).toStdString() << "\"";
  }
  // The step, then the side to turn, then Finish.
  std::set<int32_t> before;
  for (const auto& g : d->Graphics().All())
    if (!g->Deleted() && g->TypeName() == "CAM.Operation") before.insert(g->ID());
  auto* view = window->ActiveView();
  auto pixel = [&](double x, double y) {
    auto v = view->View();
    double px = 0, py = 0;
    v->ViewToWindow(v->WorldToView(host::Point3{x, y, 0}), px, py);
    return QPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
  };
  for (const QPoint at : {pixel(20, 24), pixel(30, 24)}) {
    QTest::mouseMove(view, at);
    Pump(10);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    Pump(20);
  }
  QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, pixel(30, 24));
  Pump(20);
  QMenu* menu = window->findChild<QMenu*>("LocalMenu");
  ASSERT_NE(menu, nullptr) << "no local menu";
  QAction* finish = nullptr;
  for (QAction* a : menu->actions())
    if (hostwin::WithoutMnemonic(a->text()) == "Finish") finish = a;
  ASSERT_NE(finish, nullptr);
  ASSERT_TRUE(finish->isEnabled()) << "the picks left Finish greyed: " << window->PromptText().toStdString();
  finish->trigger();
  menu->close();
  Pump(200);
  host::GraphicPtr made;
  for (const auto& g : d->Graphics().All())
    if (!g->Deleted() && g->TypeName() == "CAM.Operation" && !before.count(g->ID())) made = g;
  ASSERT_TRUE(made) << "Finish made no operation";
  const std::pair<const char*, const char*> written[] = {
      {"Feed", "Feed"}, {"Speed", "Speed"}, {"Feed Factor", "CAM_FeedFactor"}, {"Speed Factor", "CAM_SpeedFactor"},
      {"Semi-Finish Feed", "CAM_TurningSemiFinishFeed"}, {"Finish Feed", "CAM_TurningFinishFeed"}};
  for (const auto& [name, key] : written) {
    const com::Variant value = made->GetProperty(key);
    ASSERT_TRUE(value.IsNumeric()) << key;
    EXPECT_DOUBLE_EQ(value.ToDouble(), shown[name]) << name;
  }
  // Every feed the operation's moves are cut at is one the Inspector showed.
  const std::set<double> feeds{shown["Feed"], shown["Semi-Finish Feed"], shown["Finish Feed"]};
  int cuts = 0;
  std::vector<host::GraphicPtr> graphics{made};
  while (!graphics.empty()) {
    const host::GraphicPtr g = graphics.back();
    graphics.pop_back();
    for (const auto& child : g->Graphics().All())
      if (!child->Deleted()) graphics.push_back(child);
    if (g == made) continue;
    const com::Variant feed = g->GetProperty("Feed");
    if (!feed.IsNumeric()) continue;
    ++cuts;
    EXPECT_TRUE(feeds.count(feed.ToDouble())) << "a move at F" << feed.ToDouble();
  }
  EXPECT_GT(cuts, 0) << "the operation has no cutting move";
  window->Host().Escape();
  Pump();
  window->Host().ActiveDrawing()->SetModified(false);
  CloseWindow();
}

}  // namespace usertexts
