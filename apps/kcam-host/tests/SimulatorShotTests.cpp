// The simulator in the program's window, offscreen, on the example plate with its 3D model:
// the pocket chosen in the palette and simulated from the CAM menu; what the view shows after
// steps in the top view, at the end point and rendered in the south-east view, read from
// the view's pictures at the places the tool and the moves project to; two of them against
// committed golden images; and the view as it was once the strip has closed.
#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>

#include "Commands.h"
#include "DrawnLines.h"
#include "GoldenImages.h"
#include "HostAppFixture.h"
#include "NcPanelDlg.h"
#include "OperationTypes.h"
#include "SimWindow.h"
#include "SimulatorCommand.h"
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
