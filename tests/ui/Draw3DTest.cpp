// The view window: the panel and image inside its scrolling client area, and the raster they show.

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include "UiTestSupport.h"

using namespace kestrune;
using namespace kestrune::testing;

// Checks the view window through its widgets, its raster and a screenshot of what it shows. Qt
// Test calls init before and cleanup after each test function and each data row, so the panel is
// opened and closed around every case. Tests draw through the view's TDrawState, call RepaintView
// where the screen matters, then compare pixels of the grabbed window or the sizes of panel, image
// and raster.
class Draw3DTest : public TPanelTest {
  Q_OBJECT

 private:
  // Looked up by object name on every call, so the tests depend on the scroll area being named
  // "ScrollBox".
  QScrollArea& ScrollBox() { return *View().findChild<QScrollArea*>("ScrollBox"); }
  // RGB32 gives each pixel an alpha of 255, which makes it directly comparable with qRgb values.
  QImage Shown() { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

 private slots:
  void init() { OpenPanel(TPanelReady::Exposed); }

  void cleanup() { ClosePanel(); }

  void panelAndImageAfterStartUp() {
    auto* panel = qobject_cast<QFrame*>(&View().Panel());
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->objectName(), QStringLiteral("Panel"));
    QCOMPARE(panel->frameShape(), QFrame::Panel);
    QCOMPARE(panel->frameShadow(), QFrame::Raised);
    QCOMPARE(panel->lineWidth(), 1);
    QCOMPARE(panel->mapTo(&View(), QPoint(0, 0)), QPoint(0, 0));
    QCOMPARE(panel->size(), QSize(500, 500));
    QCOMPARE(View().Image().objectName(), QStringLiteral("Image"));
    QCOMPARE(View().Image().geometry(), QRect(1, 1, 500, 500));
    QVERIFY(View().Image().isVisible());
    QVERIFY(!ScrollBox().horizontalScrollBar()->isVisible());
    QVERIFY(!ScrollBox().verticalScrollBar()->isVisible());
    QCOMPARE(View().palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(View().font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(View().font().pixelSize(), 10);
  }

  // The image sits at 1,1, so raster pixel (x, y) shows at (x + 1, y + 1), and the raster's last
  // column and row fall outside the panel.
  void rasterShownAtOneOne() {
    TDrawState& state = View().State();
    // Ends at 498 because raster column 498 shows at x = 499, the last visible column; column 499
    // belongs to the red line.
    state.DrawLine({0, 0}, {498, 0}, 0, 0, 200);      // first row, blue
    state.DrawLine({499, 0}, {499, 499}, 200, 0, 0);  // last column, red
    state.DrawLine({0, 499}, {499, 499}, 200, 0, 0);  // last row, red
    View().RepaintView();
    const QImage shown = Shown();
    QCOMPARE(shown.size(), QSize(500, 500));
    for (int x = 1; x < 500; ++x) QCOMPARE(shown.pixel(x, 1), qRgb(0, 0, 200));
    // Red 200 occurs only in the two lines that must be cut off: the blue line has red 0 and white
    // has 255.
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x) QVERIFY(qRed(shown.pixel(x, y)) != 200);
  }

  void scrollBarsWhenClientAreaIsSmaller() {
    View().resize(300, 200);
    // Waits, because the scroll bars may appear only once events have been processed.
    QTRY_VERIFY(ScrollBox().horizontalScrollBar()->isVisible());
    QVERIFY(ScrollBox().verticalScrollBar()->isVisible());
    QCOMPARE(View().ClientWidth(), 300 - ScrollBox().verticalScrollBar()->width());
    QCOMPARE(View().ClientHeight(), 200 - ScrollBox().horizontalScrollBar()->height());
    QCOMPARE(View().Panel().size(), QSize(500, 500));
    QCOMPARE(View().Width(), 500);
    QCOMPARE(View().Height(), 500);
    // The scroll range comes from the panel's 500 pixels, not from the image's right edge at 501.
    QCOMPARE(ScrollBox().horizontalScrollBar()->maximum(), 500 - View().ClientWidth());
  }

  // A larger window shows the uncovered client area in the window's white.
  void largerWindowShowsWhite() {
    View().State().ClearImage(0, 0, 0);
    View().RepaintView();
    View().resize(700, 650);
    QTRY_COMPARE(View().ClientWidth(), 700);
    QVERIFY(!ScrollBox().horizontalScrollBar()->isVisible());
    const QImage shown = Shown();
    QCOMPARE(shown.pixel(250, 250), qRgb(0, 0, 0));
    // Right of the 500-pixel panel; the next two points lie below it and in the last corner of the
    // 700 x 650 window.
    QCOMPARE(shown.pixel(600, 100), qRgb(255, 255, 255));
    QCOMPARE(shown.pixel(100, 600), qRgb(255, 255, 255));
    QCOMPARE(shown.pixel(699, 649), qRgb(255, 255, 255));
    QCOMPARE(View().Panel().size(), QSize(500, 500));
  }

  void setImageSize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("smaller") << 200 << 100;
    QTest::newRow("larger") << 640 << 520;
    QTest::newRow("zero width") << 0 << 300;
    QTest::newRow("negative") << -5 << -5;
  }

  // Panel, image and raster all take the new size; a size of nothing draws nothing.
  void setImageSize() {
    QFETCH(int, width);
    QFETCH(int, height);
    TDrawState& state = View().State();
    state.SetImageSize(width, height);
    state.ClearImage(0, 200, 0);
    // Each side is clamped alone: 0 x 300 leaves the widgets 0 x 300, though Width and Height
    // below both report 0.
    const QSize expected(std::max(width, 0), std::max(height, 0));
    QCOMPARE(View().Panel().size(), expected);
    QCOMPARE(View().Image().size(), expected);
    const bool empty = width <= 0 || height <= 0;
    QCOMPARE(View().Width(), empty ? 0 : width);
    QCOMPARE(View().Height(), empty ? 0 : height);
    if (!empty) {
      QCOMPARE(View().Image().Raster().size(), expected);
      QCOMPARE(View().Image().Raster().pixel(width - 1, height - 1), qRgb(0, 200, 0));
    }
    // Nothing is compared after this; for the empty sizes, drawing and repainting just have to
    // return.
    state.DrawLine({0, 0}, {3, 3}, 200, 0, 0);
    View().RepaintView();
  }
};

QTEST_MAIN(Draw3DTest)
#include "Draw3DTest.moc"
