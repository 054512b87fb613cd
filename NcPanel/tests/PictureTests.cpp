// The palette's pictures come from its resources: each with its cell size and number of
// cells, and the tree, the toolbars, the tools box and the palette's own picture show them.
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <functional>

#include "Commands.h"
#include "NcPanelDlg.h"
#include "PaletteFixture.h"
#include "Pictures.h"
#include "ToolBarEx.h"
#include "ToolsBox.h"

namespace ncpanel::testing {
namespace {

// Both sides of a comparison go through this one format, since QImage equality also looks at the
// format and pictures with equal pixels could otherwise differ.
QImage Pixels(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Pixels(const QIcon& icon, QSize size) {
  return Pixels(icon.pixmap(size));
}

// Zeros in a command list are separators, which take a place in the bar but no cell: a list of 5,
// 0, 6 needs a strip of two cells.
int CommandCount(const std::vector<uint32_t>& commands) {
  return static_cast<int>(
      std::count_if(commands.begin(), commands.end(), [](uint32_t c) { return c != 0; }));
}

struct PictureCase {
  int id;
  QSize cell;
  int cells;
};

// The expected strips. Bar and fly-out cell counts come from the command lists, so adding a
// command without drawing its cell fails the test, while the tree's 66 and the tool kinds' 19 are
// fixed here and must change together with their pictures. A fly-out's group number doubles as its
// picture number.
std::vector<PictureCase> Pictures() {
  std::vector<PictureCase> cases = {
      {picture::kTree, kTreeCellSize, 66},
      {picture::kViewBar, kButtonCellSize, CommandCount(ViewBarCommands())},
      {picture::kOperationsBar, kButtonCellSize, CommandCount(OperationsBarCommands())},
      {picture::kTreeMarker, kTreeCellSize, 1},
      {picture::kNoGeometry, QSize(32, 32), 1},
      {picture::kSmall, QSize(16, 15), 1},
      {picture::kLarge, QSize(24, 24), 1},
      {picture::kToolKinds, QSize(kToolImageSize, kToolImageSize), 19},
  };
  for (const FlyOutSpec& f : FlyOuts())
    cases.push_back({static_cast<int>(f.group), kButtonCellSize, CommandCount(f.commands)});
  return cases;
}

TEST(PictureTest, EachPictureLoadsWithItsCellSizeAndOneCellForEachEntry) {
  App();
  for (const PictureCase& c : Pictures()) {
    const QPixmap whole = LoadPicture(c.id);
    // Cells lie side by side in one row: three cells of 24 by 24 would make a strip of 72 by 24.
    EXPECT_EQ(whole.size(), QSize(c.cell.width() * c.cells, c.cell.height())) << c.id;
    const auto cells = PictureCells(c.id, c.cell);
    ASSERT_EQ(cells.size(), static_cast<size_t>(c.cells)) << c.id;
    for (const QPixmap& cell : cells) EXPECT_EQ(cell.size(), c.cell) << c.id;
  }
  // The Part's group and bar numbers, each once.
  std::vector<int> ids;
  for (const PictureCase& c : Pictures()) ids.push_back(c.id);
  std::sort(ids.begin(), ids.end());
  // Eight numbers from the table and six from the fly-outs make fourteen; a number used twice
  // would appear twice in the sorted list and fail here.
  EXPECT_EQ(ids, (std::vector<int>{219, 1002, 1006, 1039, 1040, 1041, 1044, 1045, 1049, 1050, 1051,
                                   2000, 2001, 2003}));
}

// On a screen of twice the density the toolbar strips, being line drawings, are drawn at
// twice the pixels: the same cells at the same size in pixels of the window, each drawn
// anew rather than blown up from the plain one, and a toolbar button takes its own cell.
TEST(PictureTest, TheToolbarStripsAreDrawnAtTwiceTheDensity) {
  App();
  std::vector<PictureCase> strips = {{picture::kViewBar, kButtonCellSize, CommandCount(ViewBarCommands())},
                                     {picture::kOperationsBar, kButtonCellSize, CommandCount(OperationsBarCommands())}};
  for (const FlyOutSpec& f : FlyOuts())
    strips.push_back({static_cast<int>(f.group), kButtonCellSize, CommandCount(f.commands)});
  for (const PictureCase& c : strips) {
    SCOPED_TRACE(c.id);
    const QPixmap whole = LoadPicture(c.id, 2);
    EXPECT_EQ(whole.devicePixelRatio(), 2);
    EXPECT_EQ(whole.deviceIndependentSize().toSize(), QSize(c.cell.width() * c.cells, c.cell.height()));
    const auto plain = PictureCells(c.id, c.cell, 1);
    const auto dense = PictureCells(c.id, c.cell, 2);
    ASSERT_EQ(dense.size(), plain.size());
    int redrawn = 0;
    for (size_t i = 0; i < dense.size(); ++i) {
      // At ratio 2 a cell of 20 by 20 holds 40 by 40 pixels but still counts as 20 by 20 in the
      // window, so the pixel size and the device-independent size are checked apart.
      EXPECT_EQ(dense[i].size(), c.cell * 2);
      EXPECT_EQ(dense[i].deviceIndependentSize().toSize(), c.cell);
      // Fast scaling turns each plain pixel into a 2 by 2 block of the same colour, which is just
      // what a cell enlarged from the plain one would look like; a dense cell equal to it was not
      // redrawn.
      const QImage blownUp = Pixels(plain[i]).scaled(c.cell * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      if (Pixels(dense[i]) != blownUp) ++redrawn;
    }
    EXPECT_EQ(redrawn, static_cast<int>(dense.size()));
    if (c.id == picture::kViewBar || c.id == picture::kOperationsBar) continue;
    // A fly-out group's button cuts its cell out of the dense strip.
    const FlyOutSpec* flyOut = nullptr;
    for (const FlyOutSpec& f : FlyOuts())
      if (static_cast<int>(f.group) == c.id) flyOut = &f;
    ASSERT_NE(flyOut, nullptr);
    // Registration goes by group number, so the dense strip now serves this group. The button icon
    // is then asked for at ratio 2 and must supply all the pixels of the dense cell.
    common::RegisterToolBarGroup(flyOut->group, flyOut->commands, whole);
    const QIcon icon = common::CToolBarEx::GetToolBarButtonIcon(flyOut->group, flyOut->commands[0], c.cell.width());
    ASSERT_FALSE(icon.isNull());
    const QPixmap shown = icon.pixmap(c.cell, 2.0);
    EXPECT_EQ(shown.size(), c.cell * 2);
    // The registered strips are reached through calls that need no toolbar object and outlast this
    // test, so the plain strip is put back for whoever asks for a button icon next.
    common::RegisterToolBarGroup(flyOut->group, flyOut->commands, LoadPicture(c.id, 1));
  }
}

// A tool without a geometry picture of its own shows its kind: a lathe tool its insert
// (never the milling cutter), each kind its own drawing; any other tool the cutter.
TEST(PictureTest, ALatheToolStandsInWithItsOwnKindOfInsert) {
  App();
  // The type must be a lathe, with or without the word Tool and in small or capital letters; then
  // the sub-type picks the insert, and an unknown one such as Knurling falls back to turning.
  // Other types, and empty ones, get the general picture.
  const struct {
    const char* type;
    const char* subType;
    int picture;
  } cases[] = {
      {"Lathe", "Turning", picture::kLatheTurning},     {"Lathe Tool", "Groove", picture::kLatheGroove},
      {"Lathe", "Threading", picture::kLatheThread},    {"lathe tool", "threading", picture::kLatheThread},
      {"Lathe", "Cut", picture::kLatheCut},             {"Lathe Tool", "Twist Drill", picture::kLatheDrill},
      {"Lathe", "Knurling", picture::kLatheTurning},    {"End Mill", "Flat End Mill", picture::kNoGeometry},
      {"", "", picture::kNoGeometry},
  };
  for (const auto& c : cases) EXPECT_EQ(GeometryStandIn(c.type, c.subType), c.picture) << c.type << " " << c.subType;
  std::vector<QImage> drawn;
  for (int id : {picture::kLatheTurning, picture::kLatheGroove, picture::kLatheThread, picture::kLatheCut,
                 picture::kLatheDrill}) {
    const QPixmap one = LoadPicture(id, 1);
    ASSERT_FALSE(one.isNull()) << id;
    EXPECT_EQ(one.size(), QSize(32, 32)) << id;
    // Each picture is compared with those already drawn, so the five give ten pairs and no two may
    // be alike.
    for (const QImage& other : drawn) EXPECT_NE(Pixels(one), other) << id;
    EXPECT_NE(Pixels(one), Pixels(LoadPicture(picture::kNoGeometry))) << id;
    drawn.push_back(Pixels(one));
  }
}

TEST(PictureTest, AnUnknownNumberGivesNoPictureAndNoCells) {
  App();
  EXPECT_TRUE(LoadPicture(4242).isNull());
  EXPECT_TRUE(PictureCells(4242, kTreeCellSize).empty());
  // A default QSize is -1 by -1, an invalid cell that has to give an empty result rather than be
  // used to cut up the strip.
  EXPECT_TRUE(PictureCells(picture::kTree, QSize()).empty());
  EXPECT_TRUE(PictureCells(picture::kTree, QSize(16, 17)).empty());  // taller than the strip
}

TEST(PictureTest, WhiteIsTransparentInTheCells) {
  App();
  // The tree's pictures keep their corners clear, the tool-kind pictures leave "none" empty.
  for (const QPixmap& cell : PictureCells(picture::kTree, kTreeCellSize))
    EXPECT_EQ(qAlpha(Pixels(cell).pixel(0, 0)), 0);
  const QImage none = Pixels(PictureCells(picture::kToolKinds, QSize(11, 11))[0]);
  for (int y = 0; y < none.height(); ++y)
    for (int x = 0; x < none.width(); ++x) EXPECT_EQ(qAlpha(none.pixel(x, y)), 0);
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the tests that need the palette
// get an empty subclass of their own.
class PalettePictureTest : public PaletteTest {};

TEST_F(PalettePictureTest, ThePalettesOwnPictureIsTheResourcesInBothSizes) {
  EXPECT_EQ(Pixels(Palette().Picture(true)), Pixels(LoadPicture(picture::kLarge)));
  EXPECT_EQ(Pixels(Palette().Picture(false)), Pixels(LoadPicture(picture::kSmall)));
  EXPECT_EQ(Palette().Picture(true).size(), QSize(24, 24));
  EXPECT_EQ(Palette().Picture(false).size(), QSize(16, 15));
}

TEST_F(PalettePictureTest, TheTreeShowsTheCellOfEachItemsPictureNumber) {
  ASSERT_NE(OpenPlate(), nullptr);
  Dlg().Refresh();
  Pump();
  const auto cells = PictureCells(picture::kTree, kTreeCellSize);
  std::vector<int> shown;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    const int image = item->data(0, Qt::UserRole + 1).toInt();
    shown.push_back(image);
    // The cast turns a negative number into a huge one, so this bound catches both ends. A failed
    // ASSERT leaves only this lambda, and the walk goes on with the children.
    ASSERT_LT(static_cast<size_t>(image), cells.size());
    EXPECT_EQ(Pixels(item->icon(0), kTreeCellSize), Pixels(cells[static_cast<size_t>(image)]))
        << item->text(0).toStdString();
  };
  // Parents come before their children, top to bottom, so the places in shown that are checked
  // below are places in this depth-first order.
  std::function<void(QTreeWidgetItem*)> all = [&](QTreeWidgetItem* item) {
    walk(item);
    for (int i = 0; i < item->childCount(); ++i) all(item->child(i));
  };
  for (int i = 0; i < Dlg().Tree()->topLevelItemCount(); ++i) all(Dlg().Tree()->topLevelItem(i));
  // The part, two tool groups, two operation groups, the side milling and the pocket.
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0], 30);
  EXPECT_EQ(shown[2], 44);
  EXPECT_EQ(shown[3], 8);
  EXPECT_EQ(shown[6], 7);
  // The marker beside the selected operation is the marker picture.
  ASSERT_EQ(Dlg().Tree()->m_imlMarker.size(), 1u);
  QPixmap marker = LoadPicture(picture::kTreeMarker);
  // White becomes transparent in the loaded marker, as in the tree's own copy; without the mask
  // the white pixels would differ in alpha.
  marker.setMask(marker.createMaskFromColor(Qt::white));
  EXPECT_EQ(Pixels(Dlg().Tree()->m_imlMarker[0]), Pixels(marker));
}

TEST_F(PalettePictureTest, ToolbarButtonsShowTheirBarsAndGroupsCells) {
  struct Bar {
    common::CToolBarEx* bar;
    const std::vector<uint32_t>& commands;
    int picture;
  };
  for (const Bar& b :
       {Bar{Dlg().ViewBar(), ViewBarCommands(), picture::kViewBar},
        Bar{Dlg().OperationsBar(), OperationsBarCommands(), picture::kOperationsBar}}) {
    ASSERT_NE(b.bar, nullptr);
    const auto cells = PictureCells(b.picture, kButtonCellSize);
    ASSERT_EQ(b.bar->GetButtonCount(), static_cast<int>(b.commands.size()));
    // Two counters run side by side: i counts buttons and separators, cell only the commands. In a
    // list of 5, 0, 6 the last command is button 2 but cell 1.
    size_t cell = 0;
    for (size_t i = 0; i < b.commands.size(); ++i) {
      if (!b.commands[i]) continue;
      const auto* button = b.bar->GetButton(static_cast<int>(i));
      ASSERT_NE(button, nullptr);
      const auto fly = std::find_if(FlyOuts().begin(), FlyOuts().end(),
                                    [&](const FlyOutSpec& f) { return f.parent == b.commands[i]; });
      // A fly-out button shows the picture of its group's shown command.
      const QPixmap expected =
          fly == FlyOuts().end() ? cells[cell]
                                 : common::CToolBarEx::GetToolBarButtonIcon(fly->group, fly->shown)
                                       .pixmap(kButtonCellSize);
      EXPECT_EQ(Pixels(button->icon(), kButtonCellSize), Pixels(expected)) << b.commands[i];
      ++cell;
    }
  }
  // Every command of a group finds its own cell, separators taking none.
  for (const FlyOutSpec& f : FlyOuts()) {
    const auto cells = PictureCells(static_cast<int>(f.group), kButtonCellSize);
    size_t cell = 0;
    for (uint32_t c : f.commands) {
      if (!c) continue;
      const QIcon icon = common::CToolBarEx::GetToolBarButtonIcon(f.group, c);
      ASSERT_FALSE(icon.isNull()) << c;
      EXPECT_EQ(Pixels(icon, kButtonCellSize), Pixels(cells[cell++])) << c;
    }
  }
}

TEST_F(PalettePictureTest, TheToolsBoxShowsToolKindCellsAndThePartsBoxNoPictures) {
  ASSERT_NE(OpenPlate(), nullptr);
  // The table named here gives the first tool a kind, so at least one entry has a picture to
  // compare and kinds[0] is above 0.
  Store()->GetToolSet()->GetToolByPosition(1)->SetPropByName("CAM_ToolDBTable",
                                                             com::Variant("FLAT_END_MILL"));
  Dlg().Refresh();
  Pump();
  auto* box = Dlg().ToolsCombo();
  ASSERT_NE(box, nullptr);
  const auto cells = PictureCells(picture::kToolKinds, QSize(kToolImageSize, kToolImageSize));
  const auto& kinds = box->ToolImageIndex();
  ASSERT_EQ(kinds.size(), static_cast<size_t>(box->count()));
  ASSERT_GT(kinds[0], 0);
  for (int i = 0; i < box->count(); ++i) {
    const int kind = kinds[static_cast<size_t>(i)];
    // Kind 0 means no picture: the entry has a null icon, not the empty cell 0 of the strip.
    if (kind == 0) {
      EXPECT_TRUE(box->itemIcon(i).isNull()) << i;
      continue;
    }
    const QSize size(kToolImageSize, kToolImageSize);
    EXPECT_EQ(Pixels(box->itemIcon(i), size), Pixels(cells[static_cast<size_t>(kind)])) << i;
  }
  auto* parts = Dlg().PartsBox();
  ASSERT_GE(parts->count(), 2);
  for (int i = 0; i < parts->count(); ++i) EXPECT_TRUE(parts->itemIcon(i).isNull()) << i;
}

}  // namespace
}  // namespace ncpanel::testing
