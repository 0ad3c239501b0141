// Zoom and scrolling of the view: steps in whole screen pixels about the mouse, by keys, wheel and
// menu, at any screen scale; none of it may change the raster, the drawing state or the client area
// SetY2 reads.

#include <QAction>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "ViewTestSupport.h"
#include "session/ViewRules.h"

using namespace kestrune;
using namespace kestrune::testing;

class ZoomAreaTest : public TViewTest {
  Q_OBJECT

 private slots:
  void init() { OpenView(); }

  void cleanup() { ClosePanel(); }

  void zoomKeepsClientAreaAndRaster_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("start-up size") << QSize(500, 500);
    QTest::newRow("smaller, with scroll bars") << QSize(300, 200);
    QTest::newRow("narrow") << QSize(300, 520);
    QTest::newRow("larger") << QSize(700, 650);
  }

  // Zoomed, scroll bars come and go, but the client area SetY2 reads is the one at actual
  // pixels, the raster is untouched, and actual pixels give back the same screen.
  void zoomKeepsClientAreaAndRaster() {
    QFETCH(QSize, window);
    Start();
    ResizeView(window);
    if (QTest::currentTestFailed()) return;
    const QSize client(View().ClientWidth(), View().ClientHeight());
    const QImage raster = RasterOf(View());
    const QImage before = Shown();
    for (int step = 2; step <= LargestZoom + 2; ++step) {
      View().Actions().ZoomInAction().trigger();
      QCOMPARE(View().ZoomArea().Zoom(), std::min(step, LargestZoom));
      QCOMPARE(QSize(View().ClientWidth(), View().ClientHeight()), client);
    }
    QTRY_VERIFY(ScrollBox().horizontalScrollBar()->isVisible());
    QCOMPARE(View().Width(), 500);
    QCOMPARE(View().Height(), 500);
    QCOMPARE(RasterOf(View()), raster);
    View().Actions().ActualPixelsAction().trigger();
    QCOMPARE(View().ZoomArea().Zoom(), 1);
    QCOMPARE(View().Panel().size(), QSize(500, 500));
    QCOMPARE(View().Image().geometry(), QRect(1, 1, 500, 500));
    QCOMPARE(QSize(View().ClientWidth(), View().ClientHeight()), client);
    ScrollBox().horizontalScrollBar()->setValue(0);
    ScrollBox().verticalScrollBar()->setValue(0);
    QCOMPARE(Shown(), before);
  }

  // SetY2 run while zoomed computes Y2 from the client area at actual pixels.
  void setY2WhileZoomed() {
    View().ZoomArea().ZoomTo(6, Viewport().rect().center());
    Activate(*panel_);
    TypeInto(Box(*panel_, "EditX2"), "7");
    Box(*panel_, "EditY1")->setFocus();
    QCOMPARE(Box(*panel_, "EditY2")->text(), QStringLiteral("7.00"));
  }

  void keysZoom_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("zoom");
    QTest::newRow("Ctrl+plus") << QKeyCombination(Qt::ControlModifier, Qt::Key_Plus) << 3;
    QTest::newRow("Ctrl+equals") << QKeyCombination(Qt::ControlModifier, Qt::Key_Equal) << 3;
    QTest::newRow("Ctrl+minus") << QKeyCombination(Qt::ControlModifier, Qt::Key_Minus) << 1;
    QTest::newRow("Ctrl+0") << QKeyCombination(Qt::ControlModifier, Qt::Key_0) << 1;
  }

  void keysZoom() {
    QFETCH(QKeyCombination, key);
    QFETCH(int, zoom);
    View().ZoomArea().ZoomTo(2, Viewport().rect().center());
    QTest::keyClick(&View(), key.key(), key.keyboardModifiers());
    QCOMPARE(View().ZoomArea().Zoom(), zoom);
  }

  // The wheel zooms about the mouse: the pixel under it stays under it, step after step, in and
  // out, until actual pixels, as long as the scroll bars do not stop at an end.
  void wheelKeepsPixelUnderMouse() {
    Start();
    const QPoint mouse(311, 187);
    const QPoint pixel = PixelAt(mouse);
    QCOMPARE(pixel, QPoint(310, 186));
    for (int notches : {1, 1, 1, 2, 5, -3, 4, -9, 2}) {
      const int expected =
          std::clamp(View().ZoomArea().Zoom() + notches, 1, LargestZoom);
      Wheel(mouse, notches);
      QCOMPARE(View().ZoomArea().Zoom(), expected);
      QCOMPARE(PixelAt(mouse), pixel);
      const QString differ = BlocksDiffer();
      QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }
    // Without Ctrl the wheel scrolls and leaves the zoom.
    QWheelEvent plain(mouse, Viewport().mapToGlobal(mouse), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Viewport(), &plain);
    QCOMPARE(View().ZoomArea().Zoom(), 5);
  }

  // On a scaled screen (run with QT_SCALE_FACTOR) a zoom of N shows each raster pixel as N x N of
  // the screen's own pixels.
  void blocksInScreenPixels() {
    Start();
    const double ratio = View().devicePixelRatioF();
    const QImage& raster = View().Image().Raster();
    for (int zoom = 2; zoom <= 6; ++zoom) {
      // About the middle of the picture, which keeps its place in the client area.
      View().ZoomArea().ZoomTo(
          zoom, View().Image().mapTo(&Viewport(), View().ZoomArea().PointOf(QPointF(250, 250))));
      // A part of the middle of the view, from a point that falls on a whole screen pixel.
      const int from = 4 * static_cast<int>((250 * zoom / ratio - 50) / 4);
      const QImage shown = View()
                               .Image()
                               .grab(QRect(from, from, 100, 100))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      const int first = static_cast<int>(std::lround(from * ratio));
      QCOMPARE(shown.size(), QSize(std::lround(100 * ratio), std::lround(100 * ratio)));
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
          const QPoint pixel((first + x) / zoom, (first + y) / zoom);
          if (shown.pixel(x, y) != raster.pixel(pixel))
            QFAIL(qPrintable(QStringLiteral("zoom %1, ratio %2: screen pixel %3,%4 of the part is "
                                            "not raster pixel %5,%6")
                                 .arg(zoom)
                                 .arg(ratio)
                                 .arg(x)
                                 .arg(y)
                                 .arg(pixel.x())
                                 .arg(pixel.y())));
        }
    }
  }

  void pointerPixelOnScaledScreen_data() {
    QTest::addColumn<int>("zoom");
    QTest::newRow("actual pixels") << 1;
    QTest::newRow("zoom 2") << 2;
    QTest::newRow("zoom 3") << 3;
    QTest::newRow("zoom 11") << 11;
  }

  // The readout names the raster pixel shown at the mouse's screen pixel, on a scaled screen
  // too, at every screen pixel of a part of the view.
  void pointerPixelOnScaledScreen() {
    QFETCH(int, zoom);
    Start();
    View().ZoomArea().ZoomTo(zoom, Viewport().rect().center());
    PaintPattern();
    const QImage screen = Painted();
    const QRect part = MiddleOfClientArea(24);
    QVERIFY2(screen.rect().contains(part),
             qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())));
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x) {
        Hover(ImagePointOf(QPoint(x, y)));
        const QPoint shown = PatternPixel(screen.pixel(x, y));
        const QString expected = QStringLiteral("column %1, row %2 ").arg(shown.x()).arg(shown.y());
        if (!View().Readout().Shown().startsWith(expected))
          QFAIL(
              qPrintable(QStringLiteral("screen pixel %1,%2 shows pixel %3,%4; the readout says %5")
                             .arg(x)
                             .arg(y)
                             .arg(shown.x())
                             .arg(shown.y())
                             .arg(View().Readout().Shown().section('\n', 0, 0))));
      }
  }

  // A step of the wheel keeps the raster pixel shown at the mouse's screen pixel there.
  void wheelKeepsPixelOnScaledScreen() {
    Start();
    PaintPattern();
    const QPoint viewportAt = Viewport().mapTo(&View(), QPoint(0, 0));
    for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(7, 3), QPoint(-5, 9)}) {
      View().ZoomArea().ActualPixels();
      // Over the picture where the scroll bars leave room to keep it under the mouse at the
      // first step in: on a screen of 1.5, where actual pixels are two thirds of the client area,
      // not beyond raster pixel 252.
      const QPointF shown =
          QPointF(View().Image().mapTo(&View(), View().ZoomArea().PointOf(QPointF(200, 200))));
      const QPoint screenPixel = (shown * View().devicePixelRatioF()).toPoint() + at;
      const QPoint before = PatternPixel(Painted().pixel(screenPixel));
      for (int notch = 0; notch < 4; ++notch) {
        const QPointF mouse =
            QPointF(screenPixel) / View().devicePixelRatioF() - QPointF(viewportAt);
        QWheelEvent wheel(mouse, Viewport().mapToGlobal(mouse), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Viewport(), &wheel);
        QCOMPARE(PatternPixel(Painted().pixel(screenPixel)), before);
      }
    }
  }

  // Repainting a part of the view, as when the readout goes away, paints exactly what a repaint
  // of all of it paints, wherever the part's corner falls among the screen's pixels.
  void partRepaintsAsWhole_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::newRow("zoom 2") << 2 << QPoint(101, 77);
    QTest::newRow("zoom 2, scrolled by one") << 2 << QPoint(102, 78);
    QTest::newRow("zoom 3") << 3 << QPoint(333, 201);
    QTest::newRow("zoom 5") << 5 << QPoint(1001, 999);
  }

  void partRepaintsAsWhole() {
    QFETCH(int, zoom);
    QFETCH(QPoint, scroll);
    Start();
    View().ZoomArea().ZoomTo(zoom, Viewport().rect().center());
    ScrollBox().horizontalScrollBar()->setValue(scroll.x());
    ScrollBox().verticalScrollBar()->setValue(scroll.y());
    View().repaint();
    const QImage whole = Screen();
    TImage& image = View().Image();
    const QPoint corner = image.mapFrom(&Viewport(), QPoint(0, 0));
    for (const QRect part : {QRect(3, 5, 40, 11), QRect(0, 480, 300, 19), QRect(17, 1, 1, 300)}) {
      image.repaint(part.translated(corner));
      QCOMPARE(Screen(), whole);
    }
    // The readout's strip, shown and gone again.
    Hover(QPointF(corner) + QPointF(250.3, 40.7));
    QVERIFY(!View().Readout().Shown().isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&image, &leave);
    QVERIFY(View().Readout().Shown().isEmpty());
    QTRY_COMPARE(Screen(), whole);
  }

  // Actual pixels on a scaled screen show the raster in whole screen pixels, a block of the
  // largest whole number of them not above the ratio with which the picture fits the screen: 1 at
  // 1.25 and 1.5, where Qt's own scaling would make a raster pixel 1.25 or 1.5 of them and a line
  // one pixel wide 1 or 2, and 2 at 2 on a screen with room for 1000. Every raster pixel in sight
  // is its block, and the image's last column and row, which the panel covers at its own size,
  // are not shown. The first step in is one screen pixel more.
  void actualPixelsWhole() {
    Start();
    View().ZoomArea().ZoomTo(3, Viewport().rect().center());
    View().ZoomArea().ActualPixels();
    PaintPattern();
    const double ratio = View().devicePixelRatioF();
    const int block = ratio >= 2 ? 2 : 1;
    QCOMPARE(View().ZoomArea().Block(), block);
    QCOMPARE(View().ZoomArea().ZoomedBy(1), block + 1);
    const QImage screen = Painted();
    const QPoint first = TZoomArea::FirstWholePixel(
        QPointF(View().Image().mapTo(&View(), QPoint(0, 0))) * ratio);
    const QSize inSight = View().Image().Raster().size() - QSize(1, 1);
    const QRect client(
        (QPointF(Viewport().mapTo(&View(), QPoint(0, 0))) * ratio).toPoint(),
        (QSizeF(Viewport().size()) * ratio).toSize());
    QVERIFY(client.contains(QRect(first, inSight * block)));
    for (int y = 0; y < inSight.height() * block; ++y)
      for (int x = 0; x < inSight.width() * block; ++x) {
        const QPoint expected(x / block, y / block);
        const QPoint shown = PatternPixel(screen.pixel(first + QPoint(x, y)));
        if (shown != expected)
          QFAIL(qPrintable(QStringLiteral("ratio %1: screen pixel %2,%3 of the picture shows "
                                          "raster pixel %4,%5, not %6,%7")
                               .arg(ratio)
                               .arg(x)
                               .arg(y)
                               .arg(shown.x())
                               .arg(shown.y())
                               .arg(expected.x())
                               .arg(expected.y())));
      }
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) {
        const QPoint shown = PatternPixel(screen.pixel(x, y));
        QVERIFY2(shown.x() != inSight.width() || shown.y() > inSight.height(),
                 qPrintable(QStringLiteral("the last column shows at %1,%2").arg(x).arg(y)));
        QVERIFY2(shown.y() != inSight.height() || shown.x() > inSight.width(),
                 qPrintable(QStringLiteral("the last row shows at %1,%2").arg(x).arg(y)));
      }
  }

  // A run while zoomed draws into the same raster, the picture of actual pixels, and shows it
  // in blocks.
  void runWhileZoomed() {
    View().ZoomArea().ZoomTo(5, Viewport().rect().center());
    Start();
    const QString differ = ComparePictures(RasterOf(View()), RenderedPicture(TEntries()),
                                           "runWhileZoomed", TEntries());
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
    const QString blocks = BlocksDiffer();
    QVERIFY2(blocks.isEmpty(), qPrintable(blocks));
  }

  // Ctrl + wheel over a scroll bar zooms, as over the picture, rather than turn a page.
  void wheelOverScrollBarZooms() {
    Start();
    View().resize(300, 200);
    QTRY_VERIFY(ScrollBox().verticalScrollBar()->isVisible());
    QScrollBar& bar = *ScrollBox().verticalScrollBar();
    const QPoint at = bar.rect().center();
    QWheelEvent wheel(at, bar.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &wheel);
    QCOMPARE(View().ZoomArea().Zoom(), 2);
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(ZoomAreaTest)
#include "ZoomAreaTest.moc"
