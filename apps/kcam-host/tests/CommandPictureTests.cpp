// Every command of kcam-host shows pictures of its own: a cursor for each of its states,
// and a toolbar picture that no other command shares, each a drawing the window can render.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTimer>
#include <map>
#include <set>

#include "CommandBase.h"
#include "CommandPictures.h"
#include "Drawings.h"
#include "Forms.h"
#include "ViewWidget.h"
#include "NcPanelDlg.h"
#include "ToolBarEx.h"
#include "GoldenImages.h"
#include "HostAppFixture.h"
#include "LeadForm.h"
#include "OffsetForm.h"

namespace {

class CommandPictures : public hostapp::HostAppTest {};

QByteArray Contents(const std::string& file) {
  QFile f(QString::fromStdString(file));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts pictures one under the other, as one picture.
class Stack : public QWidget {
 public:
  void Add(const QPixmap& picture) {
    if (!layout()) {
      auto* column = new QVBoxLayout(this);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
    }
    auto* label = new QLabel(this);
    label->setPixmap(picture);
    layout()->addWidget(label);
    adjustSize();
  }
};

// The picture of a toolbar with all its buttons, as it shows when it has the room.
QPixmap WholeBar(QToolBar* bar) {
  const QSize before = bar->size();
  bar->resize(bar->sizeHint());
  hostapp::Pump(20);
  QPixmap picture = bar->grab();
  bar->resize(before);
  return picture;
}

// A picture of a window part, compared with its golden image.
void ExpectShot(QWidget* widget, const std::string& name) {
  goldenimages::ExpectSavedGolden(widget->grab().toImage(), KCAM_BINARY_DIR, KCAM_GOLDEN_DIR, name);
}

// How many pixels of the widget's picture are about this colour.
int PixelsOf(QWidget* widget, QColor colour) {
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - colour.red()) < 40 && std::abs(p.green() - colour.green()) < 40 &&
          std::abs(p.blue() - colour.blue()) < 40)
        ++n;
    }
  return n;
}

// The commands whose states each show a cursor of their own, and how many there are.
const std::map<std::string, size_t> kStateCursors = {
    {"NcLatheProfileCmd", 3},  // line, clockwise arc, counter-clockwise arc
    {"NcArrayCopyCmd", 4},     // move, add, select, copy
};

// The commands whose local menus show pictures: the picture's resource and its number of
// entries, one cell each. The simulator has no local menu.
struct MenuStrip {
  int32_t resource;
  int cells;
};
const std::map<std::string, MenuStrip> kMenuStrips = {
    {"NcLatheProfileCmd", {1001, 8}},  {"NcArrayCopyCmd", {1001, 5}},    {"NcChainMillCmd", {1001, 9}},
    {"NcContourChainCmd", {1003, 3}},  {"NcContourDirCmd", {1003, 5}},   {"NcContourJoinCmd", {1003, 5}},
    {"NcContourOffsetCmd", {1003, 4}}, {"NcLeadPathCmd", {1003, 4}},     {"NcMillingCmd", {1001, 9}},
    {"NcPocketMillCmd", {1001, 4}},    {"NcSideMillCmd", {1001, 4}},     {"NcTextMillCmd", {1001, 4}},
    {"NcToolMoveCmd", {1001, 5}},      {"NcDrillingCmd", {1001, 4}},     {"NcLatheProfileEditCmd", {1001, 2}},
    {"NcThreadMillCmd", {1001, 4}},    {"NcTurningCmd", {1001, 4}},      {"NcContourPickCmd", {1003, 2}},
    {"NcGroovingCmd", {1001, 4}},      {"NcLatheDrillCmd", {1001, 3}},   {"NcLatheThreadCmd", {1001, 4}},
    {"NcPartOffCmd", {1001, 3}},       {"NcTapHeadCmd", {1001, 4}},      {"NcTappingCmd", {1001, 4}}};

TEST_F(CommandPictures, EveryCommandHasItsPictures) {
  StartWindow();
  auto app = host::Application::Instance();
  auto& windows = app->Windows();
  std::map<QByteArray, std::string> toolbarOwners;
  int commands = 0;
  for (int32_t i = 0; i < app->Tools().Count(); ++i) {
    auto tool = app->Tools().Item(i);
    auto* command = tool ? dynamic_cast<cmdkit::CommandBase*>(tool->HostTool()) : nullptr;
    if (!command || tool->CommandIndex() != 0) continue;
    ++commands;
    const cmdkit::CommandTable& table = command->Table();
    SCOPED_TRACE(table.component + " " + table.path);

    std::set<QByteArray> cursors;
    for (const auto& c : table.cursors) {
      auto image = windows.FindCursorImage(table.component, c.resource);
      ASSERT_TRUE(image) << "cursor " << c.resource;
      EXPECT_EQ(hostwin::RenderDrawing(image->image, 1).size(), QSize(32, 32)) << c.resource;
      cursors.insert(Contents(image->image));
    }
    EXPECT_TRUE(windows.FindCursorImage(table.component, table.cursor)) << "the command cursor";
    EXPECT_EQ(cursors.size(), table.cursors.size()) << "two states share a cursor";
    auto states = kStateCursors.find(table.component);
    EXPECT_EQ(table.cursors.size(), states == kStateCursors.end() ? 1u : states->second);

    auto menu = command->GetLMPicture();
    if (auto expected = kMenuStrips.find(table.component); expected != kMenuStrips.end()) {
      ASSERT_TRUE(menu);
      EXPECT_EQ(menu->resource, expected->second.resource);
      auto strip = windows.FindPictureImage(menu->component, menu->resource);
      ASSERT_TRUE(strip) << "no local-menu picture";
      const QPixmap drawn = hostwin::RenderDrawing(*strip, 1);
      EXPECT_EQ(drawn.width(), menu->cell * expected->second.cells);
      EXPECT_EQ(drawn.height(), 15);
    } else {
      EXPECT_EQ(table.component, "NcCutSim") << "a command without a local-menu picture";
      // A command without a local menu answers no picture rather than one never registered.
      EXPECT_FALSE(menu) << "answers local-menu picture " << menu->resource;
    }

    auto picture = command->GetPicture(false, false);
    ASSERT_TRUE(picture);
    auto file = windows.FindPictureImage(picture->component, picture->resource);
    ASSERT_TRUE(file) << "no toolbar picture";
    EXPECT_EQ(hostwin::RenderDrawing(*file, 2).size(), QSize(32, 32));
    auto [owner, alone] = toolbarOwners.emplace(Contents(*file), table.component);
    EXPECT_TRUE(alone) << "shares its toolbar picture with " << owner->second;
  }
  EXPECT_GE(commands, 25);
}

// The view shows each state cursor of the lathe polyline and of the offset copy as drawn,
// with its hot spot, and no two of a command's states look alike.
TEST_F(CommandPictures, TheViewShowsEachStatesCursor) {
  StartWindow();
  hostwin::ViewWidget* view = window->ActiveView();
  ASSERT_NE(view, nullptr);
  auto& windows = host::Application::Instance()->Windows();
  const host::WindowHandle h = view->View()->WindowHandle();
  const struct {
    const char* component;
    std::vector<int32_t> cursors;
    QPoint hotSpot;
  } cases[] = {{"NcLatheProfileCmd", {101, 102, 103}, {11, 11}}, {"NcArrayCopyCmd", {101, 102, 103, 104}, {1, 1}}};
  for (const auto& c : cases) {
    std::set<QByteArray> shown;
    for (int32_t resource : c.cursors) {
      SCOPED_TRACE(std::string(c.component) + " " + std::to_string(resource));
      windows.SetCursor(h, host::Cursor::Resource(c.component, resource));
      const QCursor cursor = view->cursor();
      ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
      EXPECT_EQ(cursor.pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
      EXPECT_EQ(cursor.hotSpot(), c.hotSpot);
      const QImage image = cursor.pixmap().toImage();
      shown.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(shown.size(), c.cursors.size()) << c.component;
  }
  windows.SetCursor(h, host::Cursor::Standard("arrow"));
}

// The CAM toolbars show each command's picture, crisp at twice the scale.
TEST_F(CommandPictures, ToolbarButtonsShowTheirCommandsPictures) {
  StartWindow();
  std::vector<QToolBar*> bars;
  int shown = 0, crisp = 0;
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    int icons = 0;
    for (QAction* action : bar->actions()) {
      if (action->icon().isNull()) continue;
      ++icons;
      // The commands' drawings are rendered anew at twice the scale; bitmaps are not.
      if (action->icon().pixmap(QSize(16, 16), 2.0).size() == QSize(32, 32)) ++crisp;
    }
    if (icons > 0) bars.push_back(bar);
    shown += icons;
  }
  EXPECT_GT(crisp, 10);
  EXPECT_GE(shown, crisp);
  Stack strip;
  for (QToolBar* bar : bars) {
    // The same buttons on a bar of their own: the window's bars share its width.
    QToolBar whole;
    whole.setIconSize(bar->iconSize());
    whole.setToolButtonStyle(bar->toolButtonStyle());
    whole.addActions(bar->actions());
    strip.Add(WholeBar(&whole));
  }
  ExpectShot(&strip, "cam-toolbars");
}

// Shows a registered form, lets `look` see it, and closes it with Cancel.
void LookAtForm(const ui::FormRequest& request, const std::string& component, QWidget* parent,
                const std::function<void(QDialog*)>& look) {
  QTimer::singleShot(200, [&] {
    QDialog* form = hostwin::BuiltForm(component, "Form1");
    if (!form) return;
    look(form);
    form->reject();
  });
  hostwin::AskRegisteredForm(request, parent, {}, {});
}

// The palette's two toolbars show a pictogram on every button, its caption as tool tip.
TEST_F(CommandPictures, ThePaletteToolbarsShowPictograms) {
  StartWindow({Plate()});
  Pump(300);
  Stack strip;
  for (common::CToolBarEx* bar : {Dlg().ViewBar(), Dlg().OperationsBar()}) {
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (auto* button : bar->findChildren<common::CToolBarButton*>()) {
      ++buttons;
      SCOPED_TRACE(button->toolTip().toStdString());
      EXPECT_FALSE(button->icon().isNull());
      EXPECT_FALSE(button->toolTip().isEmpty());
    }
    EXPECT_GE(buttons, 9);
    strip.Add(WholeBar(bar));
  }
  ExpectShot(&strip, "palette-toolbars");
}

// The offset form's frame round the corner options and the two corner sketches with their
// offsets in red, and the value box's tool tip.
TEST_F(CommandPictures, TheOffsetFormShowsItsFrameAndCornerSketches) {
  StartWindow();
  bool looked = false;
  LookAtForm(offsetcmd::OffsetFormRequest("mm", offsetcmd::CornerMode::Rounded), "NcContourOffsetCmd",
             window.get(), [&](QDialog* form) {
               looked = true;
               QWidget* sketch = form->findChild<QWidget*>("Sketch");
               ASSERT_NE(sketch, nullptr);
               EXPECT_GT(PixelsOf(sketch, Qt::red), 40);
               auto* value = form->findChild<QLineEdit*>("ToolRadius");
               ASSERT_NE(value, nullptr);
               EXPECT_EQ(value->toolTip().toStdString(), "Offset Value");
               ExpectShot(form, "offset-form");
             });
  EXPECT_TRUE(looked);
}

// The lead-style form's two pictures, of a line lead and of an arc lead, in their frames.
TEST_F(CommandPictures, TheLeadFormShowsItsTwoPictures) {
  StartWindow();
  bool looked = false;
  LookAtForm(leadcmd::LeadFormRequest("mm", leadcmd::LeadFormValues{}), "NcLeadPathCmd", window.get(),
             [&](QDialog* form) {
               looked = true;
               for (const char* name : {"Image1", "Image2"}) {
                 QWidget* picture = form->findChild<QWidget*>(name);
                 ASSERT_NE(picture, nullptr) << name;
                 EXPECT_GT(PixelsOf(picture, QColor(0xc6, 0x28, 0x28)), 20) << name;  // the lead
               }
               ExpectShot(form, "lead-form");
             });
  EXPECT_TRUE(looked);
}

}  // namespace
