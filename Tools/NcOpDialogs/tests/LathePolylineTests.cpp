// The Edit Lathe Polyline grid: loading and handing back the caller's arrays, cell checks,
// pasted blocks, Add and Delete, and the dialog server's call with arrays it cannot use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "LathePolylineDlg.h"
#include "MessageSink.h"
#include "NcOpDialogs.h"

namespace opdialogs {
namespace {

// Drives the lathe polyline dialog through its grid and through the dialog server's call. Rows are
// packed into the caller's two arrays, loaded into the dialog, changed by typing, pasting or the
// buttons, and read back as vertices or as the arrays handed back. Message boxes go to a recording
// sink, and a static show hook takes the user's place while the dialog runs modally. Qt allows one
// application object and keeps references to argc and argv, so these are static and the object is
// created when none exists.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "NcOpPolylineTests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// Z comes before X, as in the caller's array, while the grid shows X first. In the dialog's
// vertices `first` is Z and `second` is X.
struct Row {
  double z, x, radius;
  bool cw, sharp;
};

// The caller's two arrays for the rows, their first dimension from `lb`.
std::pair<com::Variant, com::Variant> Arrays(const std::vector<Row>& rows, int lb = 0) {
  const auto n = static_cast<int32_t>(rows.size());
  // Only the row index starts at `lb`; the columns count from 0. Three rows with lb = 1 fill At(1,
  // 0) to At(3, 2) of the coordinates and At(1, 0) to At(3, 1) of the arc flags.
  com::Variant c = com::Variant::Array2(n, 3, lb, 0), a = com::Variant::Array2(n, 2, lb, 0);
  for (int32_t i = 0; i < n; ++i) {
    c.At(lb + i, 0) = com::Variant(rows[i].z);
    c.At(lb + i, 1) = com::Variant(rows[i].x);
    c.At(lb + i, 2) = com::Variant(rows[i].radius);
    a.At(lb + i, 0) = com::Variant(rows[i].cw);
    a.At(lb + i, 1) = com::Variant(rows[i].sharp);
  }
  return {c, a};
}

// Only the third vertex has an arc, of radius 5 and clockwise. The first two have radius 0, so
// their arc cells show nothing.
const std::vector<Row> kThree = {
    {0, 10, 0, false, false}, {-20, 10, 0, false, false}, {-30, 15, 5, true, false}};

// Message boxes land in sink_, so a refused cell can be checked by its text and no box waits for a
// user.
class LathePolylineTest : public ::testing::Test {
 protected:
  LathePolylineTest() : sink_(std::make_shared<ui::RecordingSink>()), scoped_(sink_) {
    EnsureApplication();
  }
  // The hook is static and outlasts a dialog. One test's hook holds a reference to a local, so it
  // must not be left for a later test to run.
  ~LathePolylineTest() override { CLathePolylineDlg::SetShowHook(nullptr); }

  std::unique_ptr<CLathePolylineDlg> Open(const std::vector<Row>& rows, bool fixed = false) {
    auto dlg = std::make_unique<CLathePolylineDlg>(fixed, nullptr);
    auto [c, a] = Arrays(rows);
    EXPECT_TRUE(dlg->LoadVertices(c, a));
    // Shown without the modal loop: the hook runs the test's steps in exec() otherwise.
    CLathePolylineDlg::SetShowHook([](CLathePolylineDlg& d) { d.done(QDialog::Rejected); });
    dlg->exec();
    // The hook has ended exec() and hidden the dialog. Showing it again without a loop lets the
    // test send keys and check isVisible().
    dlg->show();
    return dlg;
  }
  // Row and column count from 1 here and in Type, while the grid's own calls count from 0. Cell(d,
  // 2, 1) is the X of the second vertex.
  static std::string Cell(CLathePolylineDlg& d, int row, int column) {
    auto* item = d.Grid()->item(row - 1, column - 1);
    return item ? item->text().toStdString() : std::string();
  }
  // Types a text into a cell's editor and presses Enter; the editor, or null once closed.
  static QLineEdit* Type(CLathePolylineDlg& d, int row, int column, const QString& text) {
    // A closed editor is deleted later, through the event queue. Without this step findChild below
    // could return the editor of the previous edit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // closed editors
    d.Grid()->setCurrentCell(row - 1, column - 1);
    d.Grid()->editItem(d.Grid()->item(row - 1, column - 1));
    auto* editor = d.Grid()->findChild<QLineEdit*>();
    if (!editor) return nullptr;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // An editor still open after Enter means that the text was refused, which is what callers read
    // from a non-null result.
    return d.Editing() ? editor : nullptr;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : sink_->Boxes()) out.push_back(b.request.text);
    return out;
  }

  // Declared before scoped_, which is built from it and is destroyed first.
  std::shared_ptr<ui::RecordingSink> sink_;
  ui::ScopedSink scoped_;
};

// The stored (-20, 10) must appear as X 10 and Z -20. The row headers count from 0, although
// messages and helpers here speak of rows from 1.
TEST_F(LathePolylineTest, ThreeVerticesLoadWithXBeforeZAndNoArcAtRadiusZero) {
  auto d = Open(kThree);
  auto* g = d->Grid();
  ASSERT_EQ(g->rowCount(), 3);
  ASSERT_EQ(g->columnCount(), 5);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(g->verticalHeaderItem(r)->text(), QString::number(r));
  const QStringList heads = {"X", "Z", "Radius", "Arc CW", "Arc Sharp"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(g->horizontalHeaderItem(c)->text(), heads[c]);
  EXPECT_EQ(Cell(*d, 2, 1), "10");
  EXPECT_EQ(Cell(*d, 2, 2), "-20");
  EXPECT_EQ(Cell(*d, 2, 4), "");  // radius 0: no direction, no corner
  EXPECT_EQ(Cell(*d, 2, 5), "");
  EXPECT_EQ(Cell(*d, 3, 3), "5");
  EXPECT_EQ(Cell(*d, 3, 4), "CW");
  EXPECT_EQ(Cell(*d, 3, 5), "N");
  // An arc needs a vertex before it, so the first row's arc columns are neither editable nor
  // accepted by the check itself.
  for (int c = 3; c <= 5; ++c) {
    EXPECT_FALSE(g->item(0, c - 1)->flags() & Qt::ItemIsEditable) << c;
    EXPECT_FALSE(d->CheckCell(1, c, "1", true)) << c;
  }
  // The second vertex has radius 0 too, yet its radius cell can be edited: being the first row is
  // what locks a cell, not the radius.
  EXPECT_TRUE(g->item(1, 2)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(sink_->Boxes().empty());
}

// A refused text raises one message, leaves its editor open and changes no stored value. An
// accepted one closes the editor without a message.
TEST_F(LathePolylineTest, CellEditsAreCheckedBeforeTheyAreStored) {
  struct Case {
    int row, column;
    const char* text;
    const char* message;  // empty: accepted
  } cases[] = {
      {2, 4, "cw", ""},
      {2, 4, "R", "Invalid Arc CW value. Could be :\"\"Y\"\", \"\"N\"\", \"\"CW\"\", \"\"CCW\"\""},
      {2, 5, "X", "Invalid Arc Sharp value. Could be :\"\"Y\"\", \"\"N\"\""},
      {2, 1, "abc", "Invalid double value"},
      {2, 5, "y", ""},
      {3, 4, "ccw", ""},
      {2, 2, "-25.5", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    // Each case gets a new dialog, so a refused edit left open cannot disturb the next one.
    auto d = Open(kThree);
    const auto before = d->Vertices();
    QLineEdit* open = Type(*d, k.row, k.column, k.text);
    if (*k.message) {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{k.message});
      EXPECT_NE(open, nullptr) << "the refused edit stays open";
      const auto& v = d->Vertices()[k.row - 1];
      EXPECT_EQ(v.second, before[k.row - 1].second);
      EXPECT_EQ(v.arcClockwise, before[k.row - 1].arcClockwise);
      EXPECT_EQ(v.sharpCorner, before[k.row - 1].sharpCorner);
    } else {
      EXPECT_TRUE(sink_->Boxes().empty());
      EXPECT_EQ(open, nullptr);
    }
    // The sink lives as long as the test, so it is emptied between cases.
    sink_->Clear();
  }
  // Now the accepted edits follow each other in one dialog. Column 2 is Z, so "-25.5" must end up
  // in `first` of the second vertex.
  auto d = Open(kThree);
  Type(*d, 2, 4, "cw");
  Type(*d, 2, 5, "y");
  Type(*d, 3, 4, "ccw");
  Type(*d, 2, 2, "-25.5");
  EXPECT_TRUE(d->Vertices()[1].arcClockwise);
  EXPECT_TRUE(d->Vertices()[1].sharpCorner);
  EXPECT_FALSE(d->Vertices()[2].arcClockwise);
  EXPECT_EQ(d->Vertices()[1].first, -25.5);
}

// Delete would leave an empty text, which is no number. The cell at grid position (1, 0) is the X
// of the second vertex and keeps its 10.
TEST_F(LathePolylineTest, DeleteOnANumberCellIsRefusedAndTheCellKeepsItsValue) {
  auto d = Open(kThree);
  d->Grid()->setCurrentCell(1, 0);
  QTest::keyClick(d->Grid(), Qt::Key_Delete);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid double value"});
  EXPECT_EQ(Cell(*d, 2, 1), "10");
  EXPECT_EQ(d->Vertices()[1].second, 10);
}

// The block starts at the current cell. The first line gives X 1 and Z 2, and its 9 is dropped
// because the first vertex has no arc. The second gives X 3 and radius 5, while its "x" is no
// number for Z. The good cells are stored all the same, and the bad one becomes the current cell.
TEST_F(LathePolylineTest, APastedNonNumberIsSelectedAndHoldsOkUntilCorrected) {
  auto d = Open(kThree);
  // Rows 1-2, columns 1-3; row 1's radius cell is no cell of the first vertex.
  QApplication::clipboard()->setText("1\t2\t9\n3\tx\t5\n");
  d->Grid()->setCurrentCell(0, 0);
  QTest::keyClick(d->Grid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Wrong value"});
  EXPECT_EQ(d->Grid()->currentRow(), 1);
  EXPECT_EQ(d->Grid()->currentColumn(), 1);
  EXPECT_EQ(d->Vertices()[0].second, 1);  // the valid cells are stored
  EXPECT_EQ(d->Vertices()[1].second, 3);
  EXPECT_EQ(d->Vertices()[1].radius, 5);
  EXPECT_EQ(d->Vertices()[0].radius, 0);
  auto colour = [&](int r, int c) { return d->Grid()->item(r, c)->background().color(); };
  EXPECT_EQ(colour(0, 0), QColor(192, 192, 192));
  EXPECT_EQ(colour(1, 0), QColor(128, 255, 252));
  EXPECT_EQ(colour(0, 1), QColor(128, 255, 255));
  EXPECT_EQ(colour(1, 1), QColor(255, 255, 128));
  EXPECT_EQ(colour(1, 2), QColor(255, 255, 128));

  sink_->Clear();
  // accept() checks again and repeats the message, so the dialog cannot be closed with OK while
  // the bad text stands.
  d->accept();
  EXPECT_TRUE(d->isVisible()) << "OK waits for the bad cell";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Wrong value"});
  Type(*d, 2, 2, "-22");
  d->accept();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->Vertices()[1].first, -22);
}

TEST_F(LathePolylineTest, AddCopiesTheCurrentRowAndDeleteFollowsTheCount) {
  auto one = Open({{0, 10, 0, false, false}});
  // The buttons carry their id as object name, which is how they are found here.
  auto button = [](CLathePolylineDlg& d, int id) {
    return d.findChild<QPushButton*>(QString::number(id));
  };
  // One vertex must remain, so Delete is off at a count of one while Add is on. With a fixed count
  // both are off.
  EXPECT_TRUE(button(*one, kIdPolylineAdd)->isEnabled());
  EXPECT_FALSE(button(*one, kIdPolylineDelete)->isEnabled());

  auto fixed = Open(kThree, true);
  EXPECT_FALSE(button(*fixed, kIdPolylineAdd)->isEnabled());
  EXPECT_FALSE(button(*fixed, kIdPolylineDelete)->isEnabled());

  auto d = Open(kThree);
  // The third vertex is current. Add puts its copy at the end as the fourth, arc included, and
  // moves the current cell to the copy's first column.
  d->Grid()->setCurrentCell(2, 1);
  QTest::mouseClick(button(*d, kIdPolylineAdd), Qt::LeftButton);
  ASSERT_EQ(d->Vertices().size(), 4u);
  EXPECT_EQ(d->Vertices()[3].first, -30);
  EXPECT_EQ(d->Vertices()[3].radius, 5);
  EXPECT_EQ(d->Grid()->currentRow(), 3);
  EXPECT_EQ(d->Grid()->currentColumn(), 0);
  EXPECT_EQ(Cell(*d, 4, 4), "CW");
  d->Grid()->setCurrentCell(0, 0);
  // The Z values are 0, -20, -30 and -30 at this point. Three deletions from the top leave one
  // vertex with -30, and Delete switches itself off.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(button(*d, kIdPolylineDelete), Qt::LeftButton);
  ASSERT_EQ(d->Vertices().size(), 1u);
  EXPECT_EQ(d->Vertices()[0].first, -30);
  EXPECT_FALSE(button(*d, kIdPolylineDelete)->isEnabled());
}

// The dialog server's call: OK hands back arrays from 0, Esc and Cancel change nothing.
TEST_F(LathePolylineTest, TheCallWritesTheArraysOnOkOnly) {
  auto server = std::make_shared<CCNcOpDialogs>();
  // The rows start at 1 here, so the shape check after OK shows that the arrays were built anew
  // from 0.
  auto [coords, arcs] = Arrays(kThree, 1);
  const com::Variant coordsBefore = coords, arcsBefore = arcs;
  // The last argument receives the result. It starts as true, so finding false after Escape proves
  // that the call wrote it.
  std::vector<com::Variant> args{coords, arcs, com::Variant(false), com::Variant(true)};

  CLathePolylineDlg::SetShowHook(
      [](CLathePolylineDlg& d) { QTest::keyClick(d.Grid(), Qt::Key_Escape); });
  server->Invoke("DoLathePolylineSetup", com::InvokeKind::Method, args);
  EXPECT_FALSE(args[3].ToBool());
  EXPECT_EQ(args[0], coordsBefore);
  EXPECT_EQ(args[1], arcsBefore);

  CLathePolylineDlg::SetShowHook([](CLathePolylineDlg& d) {
    Type(d, 3, 5, "Y");
    d.accept();
  });
  server->Invoke("DoLathePolylineSetup", com::InvokeKind::Method, args);
  EXPECT_TRUE(args[3].ToBool());
  const auto& c = args[0];
  const auto& a = args[1];
  // Each pair is a count and a lower bound: three rows from 0, with three coordinates or two flags
  // from 0.
  ASSERT_EQ(c.Shape(), (std::vector<com::ArrayDim>{{3, 0}, {3, 0}}));
  ASSERT_EQ(a.Shape(), (std::vector<com::ArrayDim>{{3, 0}, {2, 0}}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.At(i, 0), com::Variant(kThree[i].z));
    EXPECT_EQ(c.At(i, 1), com::Variant(kThree[i].x));
    EXPECT_EQ(c.At(i, 2), com::Variant(kThree[i].radius));
    EXPECT_EQ(a.At(i, 0), com::Variant(kThree[i].cw));
  }
  // The "Y" typed in row 3, column 5 is the corner flag at (2, 1). The flag of the row before
  // stays false.
  EXPECT_EQ(a.At(2, 1), com::Variant(true));
  EXPECT_EQ(a.At(1, 1), com::Variant(false));
}

TEST_F(LathePolylineTest, ArraysOfTheWrongTypeOrShapeAreRefusedAndNothingIsShown) {
  auto server = std::make_shared<CCNcOpDialogs>();
  bool shown = false;
  CLathePolylineDlg::SetShowHook([&](CLathePolylineDlg& d) {
    shown = true;
    d.reject();
  });
  auto [coords, arcs] = Arrays(kThree);
  com::Variant ints = coords;
  // One integer is enough to refuse the array, even though 4 could be converted to a double.
  ints.At(1, 1) = com::Variant(int32_t{4});
  com::Variant fourWide = com::Variant::Array2(3, 4);
  // Filled with doubles, so the width of four is the one thing wrong with it.
  for (auto& e : fourWide.ArrayRef()) e = com::Variant(1.0);
  auto [shortCoords, shortArcs] = Arrays({kThree[0], kThree[1]});
  auto [shifted, shiftedArcs] = Arrays(kThree, 1);
  // Nine doubles, as many as three rows of three, but in a single dimension.
  com::Variant flat(std::vector<com::Variant>(9, com::Variant(1.0)));
  struct Case {
    const char* what;
    com::Variant c, a;
  } cases[] = {
      {"not arrays", com::Variant(1.0), com::Variant(true)},
      {"an integer among the doubles", ints, arcs},
      {"four coordinates a row", fourWide, arcs},
      {"fewer parameter rows", coords, shortArcs},
      {"first bounds differ", shifted, arcs},
      {"one dimension", flat, arcs},
      {"parameters of doubles", coords, coords},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<com::Variant> args{k.c, k.a, com::Variant(false), com::Variant(true)};
    try {
      server->Invoke("DoLathePolylineSetup", com::InvokeKind::Method, args);
      ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
    }
    // A refused call still sets the result to false, from the true it was given, while both arrays
    // stay as the caller passed them.
    EXPECT_FALSE(args[3].ToBool());
    EXPECT_EQ(args[0], k.c);
    EXPECT_EQ(args[1], k.a);
  }
  EXPECT_FALSE(shown);
  // Storing into something that is not a pair of arrays is refused as well, and the value is left
  // as it was.
  CLathePolylineDlg d(false, nullptr);
  com::Variant c = com::Variant(1.0), a = arcs;
  EXPECT_FALSE(d.StoreVertices(c, a));
  EXPECT_EQ(c, com::Variant(1.0));
}

}  // namespace
}  // namespace opdialogs
