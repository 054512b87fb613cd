// Reference pictures of three windows whose faults geometry cannot see: the property
// panel with a heading and a disabled row, the editable list with a changed cell and its
// mini tool bar, and the property sheet with its tree, title band and page picture.
//
// Rendering settings: the offscreen platform at scale 1, the Fusion style, DejaVu Sans
// 9 pt (WidgetApp.h). Run with KCAM_UPDATE_REFERENCES=1 to write the pictures again,
// then check them by eye before committing them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdlib>

#include "CommonProperty.h"
#include "EditListCtrl.h"
#include "PropertySheet.h"
#include "PropsPanel.h"
#include "WidgetApp.h"

namespace common {
namespace {

// A channel may differ by this much (anti-aliasing), and a few pixels may differ more.
constexpr int kChannelTolerance = 24;
constexpr int kPixelsAllowedOff = 12;

std::string ReferencePath(const char* name) {
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  return std::string(source ? source : ".") + "/common/tests/data/" + name + ".png";
}

void CompareWithReference(const QImage& shot, const char* name) {
  const QImage actual = shot.convertToFormat(QImage::Format_RGB32);
  const std::string path = ReferencePath(name);
  if (std::getenv("KCAM_UPDATE_REFERENCES")) {
    ASSERT_TRUE(actual.save(QString::fromStdString(path)));
    return;
  }
  const QImage expected =
      QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << path;
  ASSERT_EQ(actual.size(), expected.size());
  int off = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      const QColor a = actual.pixelColor(x, y), e = expected.pixelColor(x, y);
      off += std::abs(a.red() - e.red()) > kChannelTolerance ||
             std::abs(a.green() - e.green()) > kChannelTolerance ||
             std::abs(a.blue() - e.blue()) > kChannelTolerance;
    }
  EXPECT_LE(off, kPixelsAllowedOff) << name;
}

TEST(Screenshot, PropertyPanelWithHeadingAndDisabledRow) {
  testing::WidgetApp();
  CPropsPanel panel;
  panel.resize(300, 10);
  panel.setAutoFillBackground(true);
  CPropertyArray props;
  for (const char* stored : {"Depth VT_R8 12.5", "Step VT_R8 1", "Feed VT_I4 1200",
                             "Speed VT_I4 8000", "Passes VT_I4 3"}) {
    props.push_back(std::make_unique<CCommonProperty>());
    props.back()->SetFormat(stored);
  }
  const std::vector<DWORD> headings{2};
  const std::vector<std::string> titles{"Cutting"};
  panel.SetPropertyArray(&props, &headings, &titles);
  const std::vector<std::string> disabled{"Speed"};
  panel.SetDisabledPropsNames(&disabled, 1);
  panel.show();
  QApplication::processEvents();
  // No blinking text cursor in the picture.
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  QApplication::processEvents();
  CompareWithReference(panel.grab().toImage(), "props-panel");
}

TEST(Screenshot, EditableListWithAChangedCellAndTheMiniBar) {
  testing::WidgetApp();
  QWidget window;
  auto* list = new CEditListCtrl(&window);
  IEditListOwner owner;
  list->SetOwner(&owner);
  list->setColumnCount(2);
  list->setHeaderLabels({"Property", "Value"});
  for (auto [name, value] : {std::pair{"Depth", "12.5"}, {"Step", "1"}, {"Feed", "1200"}})
    new QTreeWidgetItem(list, {name, value});
  list->m_bUseMiniBar = 1;
  list->setGeometry(0, 0, 240, 120);
  window.resize(240, 120);
  window.show();
  QApplication::processEvents();
  list->EditSubItem(1, 1);
  auto* edit = qobject_cast<QLineEdit*>(list->ItemControl());
  ASSERT_NE(edit, nullptr);
  edit->setText("2");
  QTest::keyClick(edit, Qt::Key_Return);
  list->clearSelection();
  list->setCurrentItem(nullptr);
  // The mini tool bar is placed when the list paints.
  list->viewport()->repaint();
  list->repaint();
  QApplication::processEvents();
  CompareWithReference(window.grab().toImage(), "edit-list");
}

TEST(Screenshot, PropertySheetWithTreeBandAndPicture) {
  testing::WidgetApp();
  CNewPropSheet sheet("Operation");
  for (const char* name : {"General", "Tool", "Feeds"}) sheet.AddPage(new CNewPropPage(name));
  QImage picture(100, 60, QImage::Format_RGB32);
  picture.fill(QColor(40, 120, 200));
  {
    QPainter p(&picture);
    p.fillRect(QRect(20, 15, 60, 30), QColor(250, 200, 40));
  }
  std::vector<QImage> pictures{picture, picture, picture};
  sheet.SetSplashList(&pictures);
  sheet.show();
  QApplication::processEvents();
  CompareWithReference(sheet.grab().toImage(), "property-sheet");
}

}  // namespace
}  // namespace common
