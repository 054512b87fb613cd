// The simulator in the program's window, offscreen, on the example plate with its 3D model:
// the pocket chosen in the palette and simulated from the CAM menu; what the view shows after
// steps in the top view, at the end point and rendered in the south-east view, read from
// the view's pictures at the places the tool and the moves project to; two of them against
// committed golden images; and the view as it was once the strip has closed.
#include <QApplication>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <optional>

#include "Commands.h"
#include "DrawnLines.h"
#include "GoldenImages.h"
#include "HostAppFixture.h"
#include "NcPanelDlg.h"
#include "OperationTypes.h"
#include "SimStock.h"
#include "SimWindow.h"
#include "SimulatorCommand.h"
#include "Solids.h"
#include "ViewPainter.h"
#include "ViewWidget.h"

namespace {

using hostapp::Pump;
namespace fs = std::filesystem;

constexpr const char* kSimulatorPath = "&CAM|Si&mulations|Simul&ator";
// The window's size for its pictures, as the other window pictures take it.
constexpr QSize kSimShotSize(1000, 700);
// How near (pixels) a drawn pixel must lie to a place to count as drawn there, and how far
// a place on the tool's outline must lie from every move to be read at all.
constexpr double kNearPixels = 2, kClearPixels = 4;
constexpr int kOutlinePlaces = 48;
// How far either side of a line its drawn width is read.
constexpr int kAcrossPixels = 5;

QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// Where a world point lands in the view's picture.
QPointF PixelOf(const host::View& view, const host::Point3& p) {
  double x = 0, y = 0;
  view.ViewToWindow(view.WorldToView(p), x, y);
  return {x, y};
}

bool ColourNear(const QImage& image, const QPointF& at, const QColor& colour) {
  const int r = static_cast<int>(kNearPixels);
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int x = static_cast<int>(std::lround(at.x())) + dx, y = static_cast<int>(std::lround(at.y())) + dy;
      if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour) return true;
    }
  return false;
}

bool ColourAt(const QImage& image, const QPointF& at, const QColor& colour) {
  const QPoint p(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
  return image.rect().contains(p) && image.pixelColor(p) == colour;
}

double DistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
  const QPointF d = b - a;
  const double len2 = QPointF::dotProduct(d, d);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0;
  const QPointF q = a + t * d - p;
  return std::hypot(q.x(), q.y());
}

// What the view shows, by its own rule: a graphic shows when it, its layer and the
// graphics above it do.
void CollectShown(const host::Drawing& d, const host::GraphicPtr& g, std::vector<host::GraphicPtr>& out) {
  if (!g->Visible() || g->Deleted()) return;
  if (auto layer = d.Layers().Item(g->Layer()); layer && !layer->Visible()) return;
  out.push_back(g);
  for (const auto& child : g->Graphics().Live())
    if (host::DrawsAsChild(*child)) CollectShown(d, child, out);
}
std::vector<host::GraphicPtr> ShownGraphics(const host::Drawing& d) {
  std::vector<host::GraphicPtr> out;
  for (const auto& g : d.Graphics().Live()) CollectShown(d, g, out);
  return out;
}

// The area a closed profile bounds, from the lines it is drawn with.
double ProfileArea(const host::Graphic& g) {
  std::vector<host::Point3> points;
  for (const auto& stroke : host::DrawnLines(g)) points.insert(points.end(), stroke.begin(), stroke.end());
  double twice = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    twice += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
  if (!points.empty()) twice += points.back().x * points.front().y - points.front().x * points.back().y;
  return std::fabs(twice) / 2;
}

// The area a profile drawn as several closed outlines bounds (the lathe stock shown while an
// operation plays), holes taken off.
double OutlinesArea(const host::Graphic& g) {
  double twice = 0;
  for (const auto& stroke : host::DrawnLines(g))
    for (size_t i = 0; i < stroke.size(); ++i) {
      const auto& a = stroke[i];
      const auto& b = stroke[(i + 1) % stroke.size()];
      twice += a.x * b.y - b.x * a.y;
    }
  return std::fabs(twice) / 2;
}

// Whether a point of the profile plane lies inside a drawn profile, each of its strokes
// taken as a closed outline, read even-odd.
bool InsideProfile(const host::Graphic& g, double x, double y) {
  bool in = false;
  for (const auto& stroke : host::DrawnLines(g))
    for (size_t i = 0, j = stroke.size() - 1; i < stroke.size(); j = i++) {
      const auto& a = stroke[i];
      const auto& b = stroke[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
  return in;
}

class SimulatorShotTest : public hostapp::HostAppTest {
 protected:
  // The plate with its 3D model on and every operation computed once (so the pocket has its
  // removed material), in the window at its picture size.
  void OpenPlate() {
    // A copy: the window may save the drawing when it closes.
    const fs::path copy = work / "plate.kcd";
    fs::copy_file(Plate(), copy, fs::copy_options::overwrite_existing);
    StartWindow({copy});
    window->showNormal();
    window->setGeometry(QRect(window->geometry().topLeft(), kSimShotSize));
    QTest::qWait(1200);
    Dlg().Refresh();
    Pump();
    Dlg().OnCommand(ncpanel::cmd::kCreate3D);
    Pump();
    for (QTreeWidgetItem* item : OperationItems()) {
      auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item));
      ASSERT_NE(node, nullptr);
      ASSERT_TRUE(ncpanel::RegenerateBlockSet(ncpanel::CreateJobStore()->GetBlockSetByID(node->m_nID)));
    }
    Dlg().Refresh();
    Pump();
  }
  std::vector<QTreeWidgetItem*> OperationItems() {
    std::vector<QTreeWidgetItem*> out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
      if (dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item))) out.push_back(item);
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < Dlg().Tree()->topLevelItemCount(); ++i) walk(Dlg().Tree()->topLevelItem(i));
    return out;
  }
  // The node of the part the operations belong to (the top of the tree above them).
  QTreeWidgetItem* PartItem() {
    std::vector<QTreeWidgetItem*> ops = OperationItems();
    if (ops.empty()) return nullptr;
    QTreeWidgetItem* item = ops.front();
    while (item->parent()) item = item->parent();
    return item;
  }
  // The pocket's item: the operation of the plate's second tool.
  QTreeWidgetItem* PocketItem() {
    for (QTreeWidgetItem* item : OperationItems()) {
      auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item));
      auto op = ncpanel::CreateJobStore()->GetBlockSetByID(node->m_nID);
      if (op && op->GetPropertyByName("OperationType").ToString() == "PocketMilling") return item;
    }
    return nullptr;
  }
  cutsim::Simulator& Command() {
    auto tool = host::Application::Instance()->Tools().Find(kSimulatorPath);
    EXPECT_NE(tool, nullptr);
    return *std::dynamic_pointer_cast<cutsim::Simulator>(tool->Command());
  }
  hostwin::ViewWidget& Viewed() { return *window->ActiveView(); }
  QImage Grab() {
    Pump();
    return Rgb(Viewed().grab().toImage());
  }
  void ExpectSimGolden(const QImage& image, const std::string& name) {
    const fs::path out = fs::path(KCAM_BINARY_DIR) / (name + ".actual.png");
    ASSERT_TRUE(image.save(QString::fromStdString(out.string()), "PNG"));
    goldenimages::ExpectGolden(image, out, KCAM_GOLDEN_DIR, name);
  }

  // The places on the circle of the tool's radius about `centre` that the picture `before`
  // shows as background and that lie clear of every move of the toolpath.
  std::vector<QPointF> ClearOutline(const QImage& before, const host::Point3& centre, double radius) {
    const host::View& view = *Viewed().View();
    std::vector<std::vector<QPointF>> moves;
    const auto trajectory = Command().State().SimOperationGraphic->Graphics().Find("Trajectory");
    for (const auto& move : trajectory->Graphics().Live()) {
      std::vector<QPointF> line;
      for (const auto& stroke : host::DrawnLines(*move))
        for (const auto& p : stroke) line.push_back(PixelOf(view, p));
      moves.push_back(line);
    }
    std::vector<QPointF> out;
    for (int i = 0; i < kOutlinePlaces; ++i) {
      const double a = 2 * std::acos(-1.0) * i / kOutlinePlaces;
      const QPointF at = PixelOf(view, {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z});
      bool clear = ColourAt(before, at, hostwin::kLightBackground);
      for (const auto& line : moves)
        for (size_t k = 1; clear && k < line.size(); ++k) clear = DistanceToSegment(at, line[k - 1], line[k]) > kClearPixels;
      if (clear) out.push_back(at);
    }
    return out;
  }
  // How many pixels across a move's drawn line, at its middle, show the colour (the line's
  // drawn width where nothing else of that colour lies beside it).
  int AcrossAtMiddle(const QImage& image, const host::Graphic& move, const QColor& colour) {
    std::vector<QPointF> points;
    for (const auto& stroke : host::DrawnLines(move))
      for (const auto& p : stroke) points.push_back(PixelOf(*Viewed().View(), p));
    if (points.size() < 2) return 0;
    const QPointF d = points.back() - points.front();
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0)) return 0;
    const QPointF normal(-d.y() / length, d.x() / length), middle = MiddleOf(move);
    int n = 0;
    for (int k = -kAcrossPixels; k <= kAcrossPixels; ++k)
      n += ColourAt(image, middle + k * normal, colour);
    return n;
  }
  // Where the middle of a move's drawn line lands in the picture.
  QPointF MiddleOf(const host::Graphic& move) {
    std::vector<host::Point3> points;
    for (const auto& stroke : host::DrawnLines(move)) points.insert(points.end(), stroke.begin(), stroke.end());
    if (points.empty()) return {};
    if (points.size() == 2) return (PixelOf(*Viewed().View(), points[0]) + PixelOf(*Viewed().View(), points[1])) / 2;
    return PixelOf(*Viewed().View(), points[points.size() / 2]);
  }
  // Most of the places show the body's colour.
  void ExpectBodyAt(const QImage& image, const std::vector<QPointF>& places, const QColor& body, const char* what) {
    ASSERT_GE(places.size(), 8u) << what;
    size_t shown = 0;
    for (const auto& p : places) shown += ColourNear(image, p, body);
    EXPECT_GE(shown * 4, places.size() * 3) << what << ": " << shown << " of " << places.size();
  }
};

TEST_F(SimulatorShotTest, StepsTheEndPointAndARenderedViewThenTheViewAsItWas) {
  OpenPlate();
  QTreeWidgetItem* pocket = PocketItem();
  ASSERT_NE(pocket, nullptr);
  Dlg().SelectNodeItem(pocket);
  Pump();
  const auto view = Viewed().View();
  const host::Matrix4 matrix = view->ViewMatrix();
  const double scale = view->Scale();
  messages->Clear();

  int opened = 0;
  QImage topBefore, steps, endPoint, rendered;
  std::vector<QPointF> atMove4, atStart, atEnd;
  QColor bodyColour;
  int32_t move3Pen = 0, move3PenAfter = 0, move4Pen = 0;
  double move3Width = 0, move3WidthAfter = 0, move4Width = 0;
  QPointF mid3;
  int move4Across = 0;
  std::string removedLayer;
  cutsim::SimWindow::SetOpenedHook([&](cutsim::SimWindow& w) {
    ++opened;
    w.SetDelayScale(0);
    const cutsim::SimulatorState& s = Command().State();
    const auto& moves = s.SimMoves;
    ASSERT_GT(moves.NumSegm, 6);
    const double radius = s.SimToolDiameter / 2;
    const auto point = [](const std::array<double, 3>& a) { return host::Point3{a[0], a[1], a[2]}; };
    w.Button("ImageTop")->click();
    // The top view without the body, to find the outline's places clear of everything else.
    s.SimToolBody->SetVisible(false);
    topBefore = Grab();
    s.SimToolBody->SetVisible(true);
    atMove4 = ClearOutline(topBefore, point(moves.Segm[4].xyEnd), radius);
    atStart = ClearOutline(topBefore, point(moves.Segm[0].xyBeg), radius);
    atEnd = ClearOutline(topBefore, point(moves.Segm[moves.NumSegm - 1].xyEnd), radius);
    const auto move3 = s.SimDrawingGraphics->GraphicByID(moves.Segm[3].SegID);
    const auto move4 = s.SimDrawingGraphics->GraphicByID(moves.Segm[4].SegID);
    ASSERT_TRUE(move3 && move4);
    move3Pen = move3->PenColor();
    move3Width = move3->PenWidth();
    mid3 = MiddleOf(*move3);
    for (int i = 0; i < 5; ++i) w.Button("ByStep")->click();
    bodyColour = hostwin::PenColour(s.SimToolBody->PenColor(), false);
    move3PenAfter = move3->PenColor();
    move3WidthAfter = move3->PenWidth();
    move4Pen = move4->PenColor();
    move4Width = move4->PenWidth();
    removedLayer = s.SimOperationGraphic->Graphics().Find("RemovedMaterial")->Layer();
    steps = Grab();
    move4Across = AcrossAtMiddle(steps, *move4, QColor(0, 255, 0));
    ExpectSimGolden(steps, "simulator-top-5-steps");
    w.Button("EndPoint")->click();
    endPoint = Grab();
    w.Button("ImageIsoSE")->click();
    w.Button("ImageRenderIn")->click();
    rendered = Grab();
    ExpectSimGolden(rendered, "simulator-isose-rendered");
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  const QImage before = Grab();
  QAction* entry = window->ToolAction(kSimulatorPath);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->isEnabled());
  entry->trigger();
  Pump();
  cutsim::SimWindow::SetOpenedHook({});
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // After five steps the body stands at the end of move 4 and no more at the start.
  ExpectBodyAt(steps, atMove4, bodyColour, "at the end of move 4");
  for (const auto& p : atStart) EXPECT_TRUE(ColourAt(steps, p, hostwin::kLightBackground));
  // Move 4 is highlighted in green and wider, move 3 has its own pen back. Seen from the
  // top, the pocket's next depth retraces move 4, and the highlight still shows over it.
  EXPECT_EQ(move4Pen, cutsim::kHighlightPen);
  EXPECT_DOUBLE_EQ(move4Width, cutsim::kHighlightWidth);
  EXPECT_EQ(move3PenAfter, move3Pen);
  EXPECT_DOUBLE_EQ(move3WidthAfter, move3Width);
  EXPECT_FALSE(ColourNear(steps, mid3, QColor(0, 255, 0)));
  EXPECT_GE(move4Across, 3);
  EXPECT_TRUE(ColourNear(steps, mid3, hostwin::PenColour(move3Pen, false)));
  // The removed material is hidden while the strip is open.
  EXPECT_EQ(removedLayer, "CAMHide3DBodies");
  // After the end point the body stands at the last move's end.
  ExpectBodyAt(endPoint, atEnd, bodyColour, "at the end point");
  EXPECT_FALSE(rendered.isNull());

  // The user's view put back as it was before the run: the picture is the one before.
  view->SetViewMatrix(matrix);
  view->SetWindow(view->Width(), view->Height(), scale);
  const QImage after = Grab();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(goldenimages::DifferentShare(after, before), 0.0);
  EXPECT_TRUE(after == before);

  // A second run, from the palette's Run Simulator.
  int again = 0;
  cutsim::SimWindow::SetOpenedHook([&](cutsim::SimWindow& w) {
    ++again;
    w.reject();
  });
  Dlg().OnCommand(ncpanel::cmd::kRunSimulator);
  Pump();
  cutsim::SimWindow::SetOpenedHook({});
  EXPECT_EQ(again, 1);
  EXPECT_TRUE(messages->Boxes().empty());
  EXPECT_TRUE(messages->Beeps().empty());
}

}  // namespace

namespace {

// A job of several operations with different tools, run from its part's node: the stock
// shown is the blank when the play starts, loses each operation's material when that
// operation has been played and not before, the tool changes between the operations, and
// the bar under the strip follows the whole run to its end once. A milling job shows its
// stock as a solid (measured by its volume), a lathe job as its profile (measured by its
// area); either loses material while an operation plays, not only when it ends.
struct WholeJob {
  const char* drawing;
  bool lathe;
  size_t operations;
};

TEST_F(SimulatorShotTest, SimulatorRunsTheWholeJob) {
  const WholeJob jobs[] = {{"plate.kcd", false, 2}, {"shaft.kcd", true, 5}};
  for (const WholeJob& job : jobs) {
    SCOPED_TRACE(job.drawing);
    const fs::path copy = work / job.drawing;
    fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / job.drawing, copy, fs::copy_options::overwrite_existing);
    StartWindow({copy});
    window->showNormal();
    window->setGeometry(QRect(window->geometry().topLeft(), kSimShotSize));
    QTest::qWait(600);
    Dlg().Refresh();
    Pump();
    if (!job.lathe) {
      // The plate's operations computed with the 3D model on, so each has its removed body.
      Dlg().OnCommand(ncpanel::cmd::kCreate3D);
      Pump();
      for (QTreeWidgetItem* item : OperationItems()) {
        auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item));
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(ncpanel::RegenerateBlockSet(ncpanel::CreateJobStore()->GetBlockSetByID(node->m_nID)));
      }
      Dlg().Refresh();
      Pump();
    }
    auto store = ncpanel::CreateJobStore();
    auto drawing = host::Application::Instance()->ActiveDrawing();
    ASSERT_TRUE(store && drawing);
    // The operations in program order, and the stock each leaves, as the job holds them.
    std::vector<jobstore::CAMBlockSetPtr> ops;
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) ops.push_back(store->GetBlockSetByInd(i));
    ASSERT_EQ(ops.size(), job.operations);
    const host::GraphicPtr partBlank = ops.front()->GetPart()->GetGraphic()->Graphics().Find("PartBlank");
    ASSERT_NE(partBlank, nullptr);
    // expected[k]: the stock once k operations are machined.
    std::vector<double> expected(ops.size() + 1);
    if (job.lathe) {
      for (size_t k = 0; k < ops.size(); ++k) {
        auto start = ops[k]->GetGraphic()->Graphics().Find("LastPartBlank");
        ASSERT_NE(start, nullptr) << k;
        expected[k] = ProfileArea(*start);
      }
      expected.back() = ProfileArea(*partBlank);
    } else {
      ASSERT_TRUE(solids::IsSolid(*partBlank));
      expected.back() = *solids::Volume(*partBlank);
      std::vector<double> removed;
      for (const auto& op : ops) {
        auto body = op->GetGraphic()->Graphics().Find("RemovedMaterial");
        ASSERT_NE(body, nullptr);
        removed.push_back(*solids::Volume(*body));
      }
      expected[0] = expected.back();
      for (double v : removed) expected[0] += v;
      for (size_t k = 0; k < ops.size(); ++k) expected[k + 1] = expected[k] - removed[k];
    }
    // Every operation removes material: no two stages look alike.
    for (size_t k = 0; k + 1 < expected.size(); ++k) ASSERT_GT(expected[k] - expected[k + 1], 1e-3 * expected[0]) << k;
    const double tolerance = 1e-3 * expected[0];

    QTreeWidgetItem* part = PartItem();
    ASSERT_NE(part, nullptr);
    Dlg().SelectNodeItem(part);
    Pump();
    ASSERT_EQ(Dlg().ChosenOperations().size(), job.operations);
    messages->Clear();

    // The stock the view shows now: the one shown solid (milling) or stock profile (lathe)
    // that is not the tool.
    // The stock the view shows now: the one shown solid (milling) or stock profile (lathe)
    // that is not the tool, with its volume or area.
    struct Shown {
      host::GraphicPtr graphic;
      double measure = 0;
    };
    const auto shownStock = [&](const cutsim::SimulatorState& s) -> std::optional<Shown> {
      std::vector<host::GraphicPtr> found;
      for (const auto& g : ShownGraphics(*drawing)) {
        if (g == s.SimToolBody) continue;
        if (job.lathe && (g->Name() == "LastPartBlank" || g->Name() == "PartBlank" ||
                          g->Name() == cutsim::kShownProfileName))
          found.push_back(g);
        if (!job.lathe && ((solids::DrawsAsSolid(*g) && g->Parent() == nullptr) || g == partBlank)) found.push_back(g);
      }
      if (found.size() != 1 || (!job.lathe && found.front() == partBlank)) return std::nullopt;
      const host::Graphic& g = *found.front();
      if (!job.lathe) return Shown{found.front(), *solids::Volume(g)};
      return Shown{found.front(), g.Name() == cutsim::kShownProfileName ? OutlinesArea(g) : ProfileArea(g)};
    };

    int opened = 0, reachedEnd = 0, ticks = 0;
    std::optional<Shown> atStart, atSecond, atEnd;
    // Every stock shown while the run plays, with the operation whose tool was on.
    std::vector<std::pair<size_t, double>> looks;
    bool alwaysOneStock = true;
    std::string firstTitle, secondTitle;
    int32_t firstTool = 0, secondTool = 0;
    double firstDiameter = 0, secondDiameter = 0;
    host::GraphicPtr firstBody, secondBody;
    bool secondSeen = false;
    int progressMax = 0, progressEnd = -1;
    const std::string name = job.lathe ? "lathe" : "mill";
    cutsim::SimWindow::SetOpenedHook([&](cutsim::SimWindow& w) {
      ++opened;
      const cutsim::SimulatorState& s = Command().State();
      ASSERT_EQ(s.SimOperations.size(), job.operations);
      w.Button(job.lathe ? "ImageTop" : "ImageIsoSE")->click();
      // The timer waits for ever: the test plays tick by tick.
      w.SetDelayScale(1e5);
      w.Button("Play")->click();
      Pump();
      atStart = shownStock(s);
      firstTitle = w.windowTitle().toStdString();
      firstTool = s.SimToolNumber;
      firstDiameter = s.SimToolDiameter;
      firstBody = s.SimToolBody;
      Grab().save(QString::fromStdString((fs::path(KCAM_BINARY_DIR) / ("simulator-run-" + name + "-start.png")).string()));
      progressMax = w.Progress()->maximum();
      int previous = w.Progress()->value();
      size_t op = 0;
      host::GraphicPtr last = atStart ? atStart->graphic : nullptr;
      int32_t tool = s.SimToolNumber;
      while (w.RunTick()) {
        ++ticks;
        if (s.SimToolNumber != tool) ++op;
        tool = s.SimToolNumber;
        const auto now = shownStock(s);
        alwaysOneStock = alwaysOneStock && now.has_value();
        if (now && now->graphic != last) looks.emplace_back(op, now->measure);
        if (now) last = now->graphic;
        const int value = w.Progress()->value();
        if (value == progressMax && previous != progressMax) ++reachedEnd;
        previous = value;
        if (!secondSeen && s.SimToolNumber != firstTool) {
          secondSeen = true;
          atSecond = shownStock(s);
          secondTitle = w.windowTitle().toStdString();
          secondTool = s.SimToolNumber;
          secondDiameter = s.SimToolDiameter;
          secondBody = s.SimToolBody;
          Grab().save(QString::fromStdString((fs::path(KCAM_BINARY_DIR) / ("simulator-run-" + name + "-middle.png")).string()));
        }
      }
      const int value = w.Progress()->value();
      if (value == progressMax && previous != progressMax) ++reachedEnd;
      progressEnd = value;
      atEnd = shownStock(s);
      Grab().save(QString::fromStdString((fs::path(KCAM_BINARY_DIR) / ("simulator-run-" + name + "-end.png")).string()));
      QTest::keyClick(&w, Qt::Key_Escape);
    });
    const bool modified = drawing->Modified();
    const auto before = ShownGraphics(*drawing);
    const bool partShown = std::find(before.begin(), before.end(), partBlank) != before.end();
    QAction* entry = window->ToolAction(kSimulatorPath);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    Pump();
    cutsim::SimWindow::SetOpenedHook({});
    ASSERT_EQ(opened, 1);
    for (const auto& box : messages->Boxes()) ADD_FAILURE() << box.request.text;

    // The blank at the start, not the finished part.
    ASSERT_TRUE(atStart.has_value());
    EXPECT_NEAR(atStart->measure, expected[0], tolerance);
    // When the second tool is on, the first operation's material is gone and the second's
    // is not.
    ASSERT_TRUE(secondSeen);
    ASSERT_TRUE(atSecond.has_value());
    EXPECT_NEAR(atSecond->measure, expected[1], tolerance);
    // The tool changed with its body, and the strip names the operation being played.
    EXPECT_NE(secondTool, firstTool);
    EXPECT_NE(secondBody, firstBody);
    EXPECT_FALSE(firstBody->InDrawing() && !firstBody->Deleted());
    EXPECT_NE(firstTitle, secondTitle);
    EXPECT_NE(firstTitle.find("1/" + std::to_string(job.operations)), std::string::npos) << firstTitle;
    EXPECT_NE(secondTitle.find("2/" + std::to_string(job.operations)), std::string::npos) << secondTitle;
    if (!job.lathe) {
      EXPECT_NE(secondDiameter, firstDiameter);
    }
    EXPECT_NE(firstBody, nullptr);
    EXPECT_NE(secondBody, nullptr);
    EXPECT_GT(ticks, static_cast<int>(job.operations) * 10);
    // At the end every operation's material is gone, and the bar stands full, reached once.
    ASSERT_TRUE(atEnd.has_value());
    EXPECT_NEAR(atEnd->measure, expected.back(), tolerance);
    // While an operation plays, the stock only loses material, and never more than that
    // operation removes; a milling operation's stock goes while its tool moves, not only
    // when it ends.
    EXPECT_TRUE(alwaysOneStock);
    double previousLook = expected[0];
    size_t within = 0;
    for (const auto& [k, measure] : looks) {
      ASSERT_LT(k, ops.size());
      EXPECT_LE(measure, previousLook + tolerance) << "operation " << k;
      EXPECT_GE(measure, expected[k + 1] - tolerance) << "operation " << k;
      EXPECT_LE(measure, expected[k] + tolerance) << "operation " << k;
      if (measure < expected[k] - tolerance && measure > expected[k + 1] + tolerance) ++within;
      previousLook = measure;
    }
    EXPECT_GE(within, 1u);
    EXPECT_EQ(reachedEnd, 1);
    EXPECT_EQ(progressEnd, progressMax);

    // Closed: the finished part shows as it did, and nothing the run made is left.
    const auto after = ShownGraphics(*drawing);
    EXPECT_EQ(std::find(after.begin(), after.end(), partBlank) != after.end(), partShown);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& g : drawing->Graphics().Live()) EXPECT_NE(g->Layer(), "CAMSimulation") << g->TypeName();
    EXPECT_EQ(drawing->Modified(), modified);
    EXPECT_TRUE(messages->Beeps().empty());
  }
}

}  // namespace

namespace {

// The shaft's first operation (turning) played tick by tick: each time the stock shown
// changes while the insert moves, it has lost the material at the places the insert's nose
// went through (the ends of the moves played, rapids among them) and still holds that
// operation's material where the insert has not come near yet; once the operation has
// ended, the stock shown is the very profile the next operation starts from.
TEST_F(SimulatorShotTest, TheLatheStockGoesWhereTheInsertMoves) {
  const fs::path copy = work / "shaft.kcd";
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "shaft.kcd", copy, fs::copy_options::overwrite_existing);
  StartWindow({copy});
  window->showNormal();
  window->setGeometry(QRect(window->geometry().topLeft(), kSimShotSize));
  QTest::qWait(600);
  Dlg().Refresh();
  Pump();
  auto store = ncpanel::CreateJobStore();
  auto drawing = host::Application::Instance()->ActiveDrawing();
  ASSERT_TRUE(store && drawing);
  ASSERT_GE(store->GetBlockSetsCount(), 2);
  ASSERT_EQ(store->GetBlockSetByInd(0)->GetPropertyByName("OperationType").ToString(), "Turning");
  QTreeWidgetItem* part = PartItem();
  ASSERT_NE(part, nullptr);
  Dlg().SelectNodeItem(part);
  Pump();
  messages->Clear();

  // The one stock profile the view shows.
  const auto shownProfile = [&]() -> host::GraphicPtr {
    host::GraphicPtr found;
    int count = 0;
    for (const auto& g : ShownGraphics(*drawing))
      if (g->Name() == "LastPartBlank" || g->Name() == "PartBlank" || g->Name() == cutsim::kShownProfileName) {
        found = g;
        ++count;
      }
    return count == 1 ? found : nullptr;
  };
  // The profile the first operation starts from and the one it leaves, as the run holds them.
  host::GraphicPtr start, end;
  // Material of the operation at a point: inside its start profile and outside the one it
  // leaves, a little way round the point too (no point on an outline counts).
  constexpr double kAround = 0.01;
  const auto removedHere = [&](double x, double y) {
    for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {kAround, 0.0}, {-kAround, 0.0}, {0.0, kAround}, {0.0, -kAround}})
      if (!InsideProfile(*start, x + dx, y + dy) || InsideProfile(*end, x + dx, y + dy)) return false;
    return true;
  };

  int opened = 0, looks = 0, gone = 0, kept = 0;
  bool endShown = false, nextBody = false;
  double areaAtEnd = -1;
  cutsim::SimWindow::SetOpenedHook([&](cutsim::SimWindow& w) {
    ++opened;
    const cutsim::SimulatorState& s = Command().State();
    ASSERT_GE(s.SimOperations.size(), 2u);
    const int32_t first = s.SimOperations[0].firstMove, count = s.SimOperations[0].moveCount;
    start = s.SimOperations[0].graphic->Graphics().Find("LastPartBlank");
    end = s.SimOperations[1].graphic->Graphics().Find("LastPartBlank");
    ASSERT_TRUE(start && end);
    w.Button("ImageTop")->click();
    w.SetDelayScale(1e5);
    w.Button("Play")->click();
    Pump();
    const int32_t tool = s.SimToolNumber;
    host::GraphicPtr last = shownProfile();
    while (w.RunTick()) {
      const host::GraphicPtr now = shownProfile();
      ASSERT_NE(now, nullptr);
      if (s.SimToolNumber != tool) {
        endShown = now == end;
        areaAtEnd = ProfileArea(*now);
        // The cutting ends the stock was made with never took the place of the body shown.
        nextBody = s.SimToolBody && s.SimToolBody->InDrawing() && !s.SimToolBody->Deleted() &&
                   s.SimToolBody->Visible() && !s.SimToolBody->BoundingBox().IsEmpty();
        break;
      }
      if (now == last || now->Name() != cutsim::kShownProfileName) continue;
      last = now;
      ++looks;
      // The move begun now; those before it are played, and the stock shown was made from them.
      const int32_t current = w.Progress()->value() - 1;
      ASSERT_GT(current, first);
      ASSERT_LT(current, first + count);
      for (int32_t i = first; i < current; ++i) {
        const auto& m = s.SimMoves.Segm[static_cast<size_t>(i)];
        if (!removedHere(m.xyEnd[0], m.xyEnd[1])) continue;
        ++gone;
        EXPECT_FALSE(InsideProfile(*now, m.xyEnd[0], m.xyEnd[1])) << "move " << i - first << " of " << current - first;
      }
      // Where the insert has not been yet: below the lowest point any part of the tool's
      // body reached along the moves played, the body standing now at the current move's
      // start with the nose there.
      const auto& now_move = s.SimMoves.Segm[static_cast<size_t>(current)];
      ASSERT_TRUE(s.SimToolBody != nullptr);
      const double below = now_move.xyBeg[1] - s.SimToolBody->BoundingBox().min.y;
      ASSERT_GE(below, 0);
      double lowest = now_move.xyBeg[1];
      for (int32_t i = first; i < current; ++i)
        lowest = std::min({lowest, s.SimMoves.Segm[static_cast<size_t>(i)].xyBeg[1], s.SimMoves.Segm[static_cast<size_t>(i)].xyEnd[1]});
      const double reached = lowest - below - kAround;
      for (int32_t j = current + 1; j < first + count; ++j) {
        const auto& m = s.SimMoves.Segm[static_cast<size_t>(j)];
        if (!(m.xyEnd[1] < reached) || !removedHere(m.xyEnd[0], m.xyEnd[1])) continue;
        ++kept;
        EXPECT_TRUE(InsideProfile(*now, m.xyEnd[0], m.xyEnd[1])) << "move " << j - first << " with " << current - first << " played";
      }
      if (looks == 2)
        Grab().save(QString::fromStdString((fs::path(KCAM_BINARY_DIR) / "simulator-lathe-turning-look.png").string()));
    }
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  QAction* entry = window->ToolAction(kSimulatorPath);
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  Pump();
  cutsim::SimWindow::SetOpenedHook({});
  ASSERT_EQ(opened, 1);
  for (const auto& box : messages->Boxes()) ADD_FAILURE() << box.request.text;
  EXPECT_GE(looks, 3);
  EXPECT_GE(gone, 1);
  EXPECT_GE(kept, 1);
  EXPECT_TRUE(endShown);
  EXPECT_TRUE(nextBody);
  EXPECT_NEAR(areaAtEnd, ProfileArea(*end), 1e-9);
  for (const auto& g : drawing->Graphics().Live()) EXPECT_NE(g->Name(), cutsim::kShownProfileName);
}

}  // namespace
