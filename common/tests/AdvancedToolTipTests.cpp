// The advanced tip: the resting test, showing for one owner at a time, placement inside
// the screen and beside the area kept clear, the owner's picture; the plain text tip.
#include <gtest/gtest.h>

#include <QPainter>
#include <QScreen>
#include <QTest>

#include "AdvancedToolTip.h"
#include "WidgetApp.h"

namespace common {
namespace {

const QColor kInk(200, 30, 30);

class TipOwner : public QWidget, public AdvancedToolTipOwner {
 public:
  QSize size{120, 40};
  bool answerSize = true, answerDraw = true;
  int draws = 0;
  bool GetSize(QPainter*, QSize& s) override {
    s = size;
    return answerSize;
  }
  bool Draw(QPainter* painter, const QSize& s) override {
    ++draws;
    painter->fillRect(QRect(QPoint(0, 0), s).adjusted(4, 4, -4, -4), kInk);
    return answerDraw;
  }
};

// Every pixel of the image's outer ring has the colour.
void ExpectBorder(const QImage& image, const QColor& colour) {
  int wrong = 0;
  for (int x = 0; x < image.width(); ++x)
    wrong += (image.pixelColor(x, 0) != colour) + (image.pixelColor(x, image.height() - 1) != colour);
  for (int y = 0; y < image.height(); ++y)
    wrong += (image.pixelColor(0, y) != colour) + (image.pixelColor(image.width() - 1, y) != colour);
  EXPECT_EQ(wrong, 0) << "border pixels not in the tip's text colour";
}

// Pixels inside the border that differ from the background: the drawn text.
int InkInside(const QImage& image, const QColor& base) {
  int ink = 0;
  for (int y = 1; y < image.height() - 1; ++y)
    for (int x = 1; x < image.width() - 1; ++x) ink += image.pixelColor(x, y) != base;
  return ink;
}

// The window of a text tip at the anchor: the text, a space each side, 1 px above and below
// and the border.
QRect TextTipRect(const QWidget& tip, QPoint anchor, const QString& text) {
  const QFontMetrics fm(tip.font());
  return QRect(anchor, QSize(fm.horizontalAdvance(text) + 2 * fm.horizontalAdvance(' ') + 2,
                             fm.height() + 4));
}

class TipTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  TipTest() {
    AdvancedToolTip_Destroy();
    CToolTipEx& tip = g_AdvancedToolTip;
    tip.m_ptLast = tip.m_ptHide = QPoint(-1, -1);
    tip.m_nLastID = tip.m_nHideID = 0xFFFFFFFF;
    AdvancedToolTip_SetTimeOut(5);
    tip.m_nCountDown = 5;
    work = QGuiApplication::primaryScreen()->availableGeometry();
  }
  ~TipTest() override { AdvancedToolTip_Destroy(); }
  // The 1-based number of the first call that answers TRUE, or 0 within 20 calls.
  static int FirstTrue(QPoint p, DWORD id, BOOL countDown) {
    for (int call = 1; call <= 20; ++call)
      if (AdvancedToolTip_IsActivate(p, id, countDown)) return call;
    return 0;
  }
  QRect TipRect() {
    QRect r;
    AdvancedToolTip_GetCurrentRect(r);
    return r;
  }
  QRect work;
  TipOwner owner, other;
};

TEST_F(TipTest, TheRestingTestCountsCallsAtOnePointAndId) {
  EXPECT_EQ(FirstTrue({10, 10}, 7, 1), 6);
  EXPECT_EQ(AdvancedToolTip_SetTimeOut(8), 5);
  EXPECT_EQ(FirstTrue({11, 10}, 7, 1), 9);
  EXPECT_EQ(FirstTrue({12, 10}, 7, 0), 2);
  // A new id at the same point starts again.
  EXPECT_EQ(FirstTrue({12, 10}, 8, 0), 2);
}

TEST_F(TipTest, ADismissedTipStaysAwayUntilThePointOrIdChanges) {
  ASSERT_EQ(FirstTrue({30, 30}, 1, 0), 2);
  EXPECT_EQ(AdvancedToolTip_Show(&owner, QPoint(30, 30), 0, nullptr, 0), 1);
  AdvancedToolTip_Hide(&owner, 0);
  EXPECT_FALSE(AdvancedToolTip_IsVisible());
  EXPECT_EQ(FirstTrue({30, 30}, 1, 0), 0);
  EXPECT_EQ(FirstTrue({31, 30}, 1, 0), 2);
  EXPECT_EQ(FirstTrue({30, 30}, 1, 0), 2);
}

TEST_F(TipTest, ShowingBelongsToOneOwner) {
  EXPECT_EQ(AdvancedToolTip_Show(&owner, QPoint(50, 60), 0, nullptr, 0), 1);
  EXPECT_TRUE(AdvancedToolTip_IsVisible());
  EXPECT_EQ(TipRect(), QRect(50, 60, 120, 40));
  // Visible already: FALSE, even when it moves.
  EXPECT_EQ(AdvancedToolTip_Show(&owner, QPoint(70, 60), 0, nullptr, 0), 0);
  EXPECT_EQ(TipRect().topLeft(), QPoint(70, 60));
  // Right and bottom: the bottom-right corner is at the point.
  AdvancedToolTip_Show(&owner, QPoint(300, 200), ATT_RIGHT | ATT_BOTTOM, nullptr, 0);
  EXPECT_EQ(TipRect(), QRect(180, 160, 120, 40));
  AdvancedToolTip_Show(&owner, QPoint(300, 200), ATT_HCENTER | ATT_VCENTER, nullptr, 0);
  EXPECT_EQ(TipRect(), QRect(240, 180, 120, 40));
  // Another owner cannot hide it.
  AdvancedToolTip_Hide(&other, 0);
  EXPECT_TRUE(AdvancedToolTip_IsVisible());
  // An owner that answers no size hides it.
  owner.answerSize = false;
  EXPECT_EQ(AdvancedToolTip_Show(&owner, QPoint(50, 60), 0, nullptr, 0), 0);
  EXPECT_FALSE(AdvancedToolTip_IsVisible());
  // So does one that does not draw.
  owner.answerSize = true;
  owner.answerDraw = false;
  owner.size = QSize(90, 30);
  EXPECT_EQ(AdvancedToolTip_Show(&owner, QPoint(50, 60), 0, nullptr, 0), 0);
  EXPECT_FALSE(AdvancedToolTip_IsVisible());
  AdvancedToolTip_Destroy();
  EXPECT_EQ(TipRect(), QRect(0, 0, 0, 0));
}

TEST_F(TipTest, ATipStaysOnTheScreenAndOutOfTheAreaKeptClear) {
  const int right = work.left() + work.width();
  AdvancedToolTip_Show(&owner, QPoint(right - 50, 100), 0, nullptr, 0);
  EXPECT_EQ(TipRect(), QRect(right - 120, 100, 120, 40));
  // Shifted back inside, it would overlap the area: its right edge goes 1 px left of it.
  const QRect clear(right - 100, 50, 60, 200);
  AdvancedToolTip_Show(&owner, QPoint(right - 50, 100), 0, &clear, 0);
  EXPECT_EQ(TipRect().left() + TipRect().width(), clear.left() - 1);
  EXPECT_EQ(TipRect().size(), QSize(120, 40));
  // Left and top edges likewise.
  AdvancedToolTip_Show(&owner, QPoint(work.left() - 30, work.top() - 10), 0, nullptr, 0);
  EXPECT_EQ(TipRect().topLeft(), work.topLeft());
}

TEST_F(TipTest, TheOwnersPictureIsDrawnOnceAndCopied) {
  AdvancedToolTip_Show(&owner, QPoint(50, 60), 0, nullptr, 0);
  EXPECT_EQ(owner.draws, 1);
  QImage image = g_AdvancedToolTip.m_pWindow->grab().toImage();
  EXPECT_EQ(image.pixelColor(60, 20), kInk);
  EXPECT_EQ(image.pixelColor(1, 1),
            g_AdvancedToolTip.m_pWindow->palette().color(QPalette::ToolTipBase));
  AdvancedToolTip_Show(&owner, QPoint(60, 60), 0, nullptr, 0);
  EXPECT_EQ(owner.draws, 1);
  AdvancedToolTip_Show(&owner, QPoint(60, 60), 0, nullptr, 1);
  EXPECT_EQ(owner.draws, 2);
  owner.size = QSize(80, 30);
  AdvancedToolTip_Show(&owner, QPoint(60, 60), 0, nullptr, 0);
  EXPECT_EQ(owner.draws, 3);
  // Another owner takes the tip over.
  EXPECT_EQ(AdvancedToolTip_Show(&other, QPoint(60, 60), 0, nullptr, 0), 0);
  EXPECT_EQ(g_AdvancedToolTip.m_hOwner, &other);
  AdvancedToolTip_Hide(&owner, 0);
  EXPECT_TRUE(AdvancedToolTip_IsVisible());
}

TEST_F(TipTest, TheOwnersPictureSitsInsideABorder) {
  AdvancedToolTip_Show(&owner, QPoint(50, 60), 0, nullptr, 0);
  QWidget* window = g_AdvancedToolTip.m_pWindow;
  const QImage image = window->grab().toImage();
  ASSERT_EQ(image.size(), QSize(120, 40));
  ExpectBorder(image, window->palette().color(QPalette::ToolTipText));
  // The picture starts at the first pixel inside the border: its background ring, then ink.
  EXPECT_EQ(image.pixelColor(1, 1), window->palette().color(QPalette::ToolTipBase));
  EXPECT_EQ(image.pixelColor(5, 5), kInk);
  EXPECT_EQ(image.pixelColor(4, 4), window->palette().color(QPalette::ToolTipBase));
}

TEST_F(TipTest, ThePlainTextFormDrawsItsText) {
  CToolTipEx& tip = g_AdvancedToolTip;
  tip.m_ptText = QPoint(40, 50);
  tip.SetText("Drill and tap");
  QWidget* window = tip.m_pWindow;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->geometry(), TextTipRect(*window, QPoint(40, 50), "Drill and tap"));
  window->show();
  const QImage image = window->grab().toImage();
  ExpectBorder(image, window->palette().color(QPalette::ToolTipText));
  EXPECT_GT(InkInside(image, window->palette().color(QPalette::ToolTipBase)), 20);
  // No text, no ink; a long text is cut at 255 characters.
  tip.SetText("");
  EXPECT_EQ(InkInside(window->grab().toImage(), window->palette().color(QPalette::ToolTipBase)),
            0);
  tip.SetText(QString(300, 'x'));
  EXPECT_EQ(window->geometry(), TextTipRect(*window, QPoint(40, 50), QString(255, 'x')));
}

TEST_F(TipTest, AnOwnerDestroyedWhileItsTipShows) {
  auto* gone = new TipOwner;
  AdvancedToolTip_Show(gone, QPoint(50, 60), 0, nullptr, 0);
  ASSERT_TRUE(AdvancedToolTip_IsVisible());
  delete gone;
  EXPECT_FALSE(AdvancedToolTip_IsVisible());
  EXPECT_EQ(g_AdvancedToolTip.m_hOwner, nullptr);
  g_AdvancedToolTip.m_pWindow->repaint();
  QApplication::processEvents();
  EXPECT_EQ(AdvancedToolTip_Show(&owner, QPoint(50, 60), 0, nullptr, 0), 1);
  EXPECT_TRUE(AdvancedToolTip_IsVisible());
  // A null owner or a widget that draws no tip shows nothing.
  QWidget plain;
  AdvancedToolTip_Hide(&owner, 0);
  EXPECT_EQ(AdvancedToolTip_Show(&plain, QPoint(5, 5), 0, nullptr, 0), 1);
  EXPECT_EQ(AdvancedToolTip_Show(nullptr, QPoint(5, 5), 0, nullptr, 0), 1);
  EXPECT_FALSE(AdvancedToolTip_IsVisible());
}

TEST(PlainTip, SizesItselfToItsText) {
  testing::WidgetApp();
  AFX_TOOLTIP tip;
  tip.m_ptAnchor = QPoint(40, 50);
  for (const QString text : {"Drill", "Drill and tap a hole pattern"}) {
    tip.SetText(text);
    EXPECT_EQ(tip.geometry(), TextTipRect(tip, QPoint(40, 50), text));
  }
  tip.show();
  const QImage image = tip.grab().toImage();
  // Text on the tip background inside the border.
  ExpectBorder(image, tip.palette().color(QPalette::ToolTipText));
  EXPECT_GT(InkInside(image, tip.palette().color(QPalette::ToolTipBase)), 20);
}

}  // namespace
}  // namespace common
